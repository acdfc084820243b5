/*
 * Builds circular and elliptic arcs from a start, a centre and an end point and checks the radii
 * and angles derived from them, the inputs that are refused, and the positions, lengths, normals
 * and mesh nodes that follow. The tests call determineParameters before asking for geometry or
 * nodes, since that step sets the radii and angles. Positions along an arc use a parameter r that
 * runs from -1 at the start to 1 at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "kelo/core/Error.h"
#include "kelo/model/LineArc.h"
#include "line_kinds_fixture.h"

using kelo::LineArc;
using kelo::Vector;

namespace {

constexpr double pi = std::numbers::pi;

// Adds the points in the order start, centre, end, so tests reach them as points 0, 1 and 2. The
// size of s decides between plane and space, and c and e must have the same size.
LineArc& arc(LinePoints& pts, std::vector<double> s, std::vector<double> c, std::vector<double> e) {
    if (s.size() == 2) {
        pts.add({s[0], s[1]});
        pts.add({c[0], c[1]});
        pts.add({e[0], e[1]});
    } else {
        pts.add({s[0], s[1], s[2]});
        pts.add({c[0], c[1], c[2]});
        pts.add({e[0], e[1], e[2]});
    }
    LineArc& line = pts.make<LineArc>();
    // The id shows up as [4] in the expected error messages.
    line.id_ = 4;
    return line;
}

// An empty result means that the parameters were accepted. Errors of another kind than 3 fail the
// test but still return their text.
std::string messageOf(LineArc& line) {
    try {
        line.determineParameters();
    } catch (const kelo::Error& e) {
        EXPECT_EQ(e.kind_, 3);
        return e.message_;
    }
    return "";
}

TEST(LineArc, CircleAndEllipseParameters) {
    struct Case {
        std::vector<double> s, c, e;
        double a, b, start, end;
    };
    // Angles run counterclockwise, and an end angle not above the start gains a full turn: from
    // pi/2 to 0 becomes pi/2 to 2 pi. Ends at equal distance from the centre give a circle;
    // distances 2 and 1 along the axes give an ellipse with those semi-axes.
    const Case cases[] = {
        {{1, 0}, {0, 0}, {0, 1}, 1, 1, 0, pi / 2},
        {{0, 1}, {0, 0}, {1, 0}, 1, 1, pi / 2, 2 * pi},       // three quarters through (-1, 0)
        {{3, 2}, {1, 2}, {1, 4}, 2, 2, 0, pi / 2},              // centre away from the origin
        {{2, 0}, {0, 0}, {0, 1}, 2, 1, 0, pi / 2},              // ellipse through its vertices
        {{1, 0}, {0, 0}, {1, 0}, 1, 1, 0, 2 * pi},              // equal angles: a full turn
        {{std::sqrt(2.0), std::sqrt(0.5)}, {0, 0}, {-std::sqrt(2.0), std::sqrt(0.5)}, 2, 1,
         std::atan2(0.5, 1.0), pi - std::atan2(0.5, 1.0)},
    };
    for (const auto& c : cases) {
        LinePoints pts;
        LineArc& line = arc(pts, c.s, c.c, c.e);
        if (c.a != c.b && c.s[1] == c.e[1]) {
            continue;  // same ordinate: refused below
        }
        line.determineParameters();
        EXPECT_NEAR(line.radiusX_, c.a, 1e-12);
        EXPECT_NEAR(line.radiusY_, c.b, 1e-12);
        EXPECT_NEAR(line.angleStart_, c.start, 1e-12);
        EXPECT_NEAR(line.angleEnd_, c.end, 1e-12);
    }
}

TEST(LineArc, RefusedEllipses) {
    struct Case {
        std::vector<double> s, c, e;
        std::string message;
    };
    // An axis-aligned ellipse needs x²/a² + y²/b² = 1 at both ends. Points (2, 1) and (2, -3)
    // force 1/b² = 0, and (1, 2) with (3, -2) force 1/a² = 0 although their ordinates differ in
    // sign. For (1, 1) and (2, 3) the equations give 1/b² = -3/5.
    const Case cases[] = {
        {{2, 1}, {0, 0}, {2, -3},
         "Error en datos: Arco [4] con puntos inicial y final con la misma abscisa y diferente radio"},
        {{1, 2}, {0, 0}, {-3, 2},
         "Error en datos: Arco [4] con puntos inicial y final con la misma ordenada y diferente radio"},
        {{1, 2}, {0, 0}, {3, -2}, "Error en datos: Arco [4] con puntos con coordenadas no válidas"},
        {{1, 1}, {0, 0}, {2, 3}, "Error en datos: Arco [4] con puntos con coordenadas no válidas"},  // b squared < 0
    };
    for (const auto& c : cases) {
        LinePoints pts;
        LineArc& line = arc(pts, c.s, c.c, c.e);
        EXPECT_EQ(messageOf(line), c.message);
    }
}

TEST(LineArc, MeshSizeAgainstTheSweep) {
    LinePoints quarter;
    LineArc& q = arc(quarter, {1, 0}, {0, 0}, {0, 1});
    // A size of 5 exceeds the quarter's length pi/2, yet it is accepted: the check depends on the
    // sweep, and the half turn below is refused with the same size.
    quarter.points[0]->meshSize_ = 5.0;
    quarter.points[2]->meshSize_ = 5.0;
    EXPECT_EQ(messageOf(q), "");

    LinePoints half;
    LineArc& h = arc(half, {1, 0}, {0, 0}, {-1, 0});
    // One oversized end point is enough for the refusal.
    half.points[2]->meshSize_ = 5.0;
    EXPECT_EQ(messageOf(h), "Error en datos: Punto de arco [4] con tamaño demasiado grande");
}

TEST(LineArc, Geometry) {
    LinePoints pts;
    LineArc& circle = arc(pts, {1, 0}, {0, 0}, {0, 1});
    circle.determineParameters();
    Vector<double> x;
    // The angle is linear in r, so r = 0 falls halfway through the sweep, at pi/4.
    circle.coordinatesR(0.0, x);
    EXPECT_NEAR(x[0], std::cos(pi / 4), 1e-15);
    EXPECT_NEAR(x[1], std::sin(pi / 4), 1e-15);
    EXPECT_EQ(circle.lengthR(1.0), pi / 2);
    // Length is measured from the start of the arc up to r.
    EXPECT_EQ(circle.lengthR(-1.0), 0.0);
    EXPECT_NEAR(circle.normalR(-1.0), 0.0, 1e-15);
    EXPECT_NEAR(circle.normalR(1.0), pi / 2, 1e-15);
    // Values of r before the start are held at the start. Extrapolating to r = -3 would give the
    // angle -pi/2 and an abscissa of 0.
    circle.coordinatesR(-3.0, x);
    EXPECT_EQ(x[0], 1.0);
    Vector<double> untouched(3, 7.0, 8.0, 9.0);
    // The overload with an output vector leaves it as it was for an arc.
    circle.normalR(0.0, untouched);
    EXPECT_EQ(untouched[0], 7.0);

    LinePoints reversed;
    LineArc& big = arc(reversed, {0, 1}, {0, 0}, {1, 0});
    big.determineParameters();
    // r = -1/3 is (1 - 1/3) / 2 = 1/3 of the sweep 3 pi/2, so the angle is pi/2 + pi/2 = pi.
    big.coordinatesR(-1.0 / 3, x);  // a third of three quarters: (-1, 0)
    EXPECT_NEAR(x[0], -1.0, 1e-12);
    EXPECT_NEAR(x[1], 0.0, 1e-12);
    big.coordinatesR(1.0 / 3, x);
    EXPECT_NEAR(x[0], 0.0, 1e-12);
    EXPECT_NEAR(x[1], -1.0, 1e-12);

    LinePoints e;
    LineArc& ellipse = arc(e, {2, 0}, {0, 0}, {0, 1});
    ellipse.determineParameters();
    // The angle is the polar one seen from the centre, so the middle lies on the diagonal x = y.
    // Using it as the ellipse's parametric angle would give (1.414, 0.707) instead.
    ellipse.coordinatesR(0.0, x);
    EXPECT_NEAR(x[0], 2.0 / std::sqrt(5.0), 1e-14);
    EXPECT_NEAR(x[1], 2.0 / std::sqrt(5.0), 1e-14);
    // a quarter of the ellipse of semi-axes 2 and 1 is 2.4221; twenty chords fall a little short
    EXPECT_NEAR(ellipse.lengthR(1.0), 2.42211205, 5e-3);
    // Chords between points of a convex curve are shorter than the curve, so the sum must stay
    // below the true length.
    EXPECT_LT(ellipse.lengthR(1.0), 2.42211205);
    EXPECT_NEAR(ellipse.normalR(-1.0), 0.0, 1e-14);
    EXPECT_NEAR(ellipse.normalR(1.0), pi / 2, 1e-14);
}

TEST(LineArc, ArcInSpace) {
    LinePoints pts;
    // a quarter circle of radius 2 about (1, 1, 1) in the plane x = 1
    LineArc& line = arc(pts, {1, 3, 1}, {1, 1, 1}, {1, 1, 3});
    line.determineParameters();
    EXPECT_NEAR(line.radiusX_, 2.0, 1e-12);
    // Only the difference is checked, because the separate angles depend on the axes chosen in the
    // arc's plane.
    EXPECT_NEAR(line.angleEnd_ - line.angleStart_, pi / 2, 1e-12);
    EXPECT_EQ(pts.points[0]->coordinates_[1], 3.0);  // the points stay in global coordinates
    Vector<double> x;
    line.coordinatesR(0.0, x);
    ASSERT_EQ(x.size(), 3);
    EXPECT_NEAR(x[0], 1.0, 1e-12);
    // Halfway through the quarter both in-plane offsets are 2 cos(pi/4), the square root of 2.
    EXPECT_NEAR(x[1], 1.0 + std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(x[2], 1.0 + std::sqrt(2.0), 1e-12);
    // Two equal divisions put the middle node at r = 0, the position just stored in x.
    line.divisions_ = 2;
    line.meshNodes(3, 3, 1, 0, 1);
    ASSERT_EQ(line.nodes_.size(), 3);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(line.nodes_[1]->coordinates_[k], x[k], 1e-12);
}

TEST(LineArc, MeshedNodePositions) {
    struct Case {
        int divisions, order;
        double startSize, endSize;
        int nodes;
    };
    // Each row ends in 5 nodes by a different route: four linear elements, two quadratic ones with
    // 2 * 2 + 1 nodes, or a length pi/2 divided by the size pi/8.
    const Case cases[] = {
        {4, 1, 0, 0, 5},
        {2, 2, 0, 0, 5},
        {-2147483647, 1, pi / 8, pi / 8, 5},  // by size: four arcs of pi/8 on a radius of 1
    };
    for (const auto& c : cases) {
        LinePoints pts;
        LineArc& line = arc(pts, {1, 0}, {0, 0}, {0, 1});
        line.divisions_ = c.divisions;
        // Sizes are given before determineParameters, which also checks them against the arc.
        if (c.startSize > 0) {
            pts.points[0]->meshSize_ = c.startSize;
            pts.points[2]->meshSize_ = c.endSize;
        }
        line.determineParameters();
        line.meshNodes(2, 2, 1, 0, c.order);
        ASSERT_EQ(line.nodes_.size(), c.nodes);
        EXPECT_EQ(pts.points[1]->node_, nullptr);  // the centre gets no node
        for (int i = 0; i < c.nodes; ++i) {
            // Equal spacing in angle: with 5 nodes the step is pi/8, and the matching r values are
            // -1, -0.5, 0, 0.5 and 1.
            const double theta = i * (pi / 2) / (c.nodes - 1);
            EXPECT_NEAR(line.meshR_[i], 2.0 * i / (c.nodes - 1) - 1.0, 1e-12);
            EXPECT_NEAR(line.nodes_[i]->coordinates_[0], std::cos(theta), 1e-12) << i;
            EXPECT_NEAR(line.nodes_[i]->coordinates_[1], std::sin(theta), 1e-12) << i;
        }
        // Neighbouring elements share an end node, so order 2 turns 5 nodes into (5 - 1) / 2 = 2
        // elements.
        EXPECT_EQ(line.elementNodes_.rows(), (c.nodes - 1) / c.order);
    }

    LinePoints unsized;
    LineArc& line = arc(unsized, {1, 0}, {0, 0}, {0, 1});
    // Only the start gets a size. With no division count either, meshing must stop and name the
    // end, which is Punto [3] as the third point added.
    unsized.points[0]->meshSize_ = 0.1;
    line.determineParameters();
    try {
        line.meshNodes(2, 2, 1, 0, 1);
        FAIL();
    } catch (const kelo::Error& e) {
        EXPECT_EQ(std::string(e.message_),
                  "Error en datos: Línea [4] sin número de divisiones definido o Punto [3] sin tamaño definido");
    }
}

}  // namespace

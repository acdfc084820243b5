/*
 * Checks the geometry of polynomial lines through two or three points and the nodes made along
 * them. Positions are given by a natural coordinate r from -1 at the first point to 1 at the last;
 * the geometry tests evaluate coordinates, length and normal at chosen r. The meshing tests call
 * meshNodes or meshDivisions after setting divisions, required positions or point sizes, then
 * follow r through to node coordinates and element connectivity. A last test covers a coupling
 * line, which only gathers nodes its points already have.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "kelo/core/Error.h"
#include "kelo/model/LineCoupling.h"
#include "kelo/model/LinePolynomial.h"
#include "kelo/model/Property.h"
#include "line_kinds_fixture.h"

using kelo::LinePolynomial;
using kelo::Vector;

namespace {

constexpr double pi = std::numbers::pi;

TEST(LinePolynomial, StraightAndQuadraticGeometry) {
    struct Case {
        std::vector<std::vector<double>> points;
        double r;
        double x, y, length;
    };
    // On a straight line the fraction covered is (1 + r) / 2: from (0, 0) to (3, 4) at r = 0.5 it
    // is 0.75, giving (2.25, 3) and length 3.75. The three points give the parabola y = 1 - (x -
    // 1)^2, so x = 1.5 has y = 0.75. A length of -1 means it is not checked here, as a curve has
    // only an approximate one.
    const Case cases[] = {
        {{{0, 0}, {4, 0}}, 0.0, 2, 0, 2},
        {{{0, 0}, {4, 0}}, 1.0, 4, 0, 4},
        {{{0, 0}, {4, 0}}, 1.5, 4, 0, 4},    // beyond the end: the last point
        {{{0, 0}, {4, 0}}, -1.0, 0, 0, 0},
        {{{0, 0}, {4, 0}}, -2.0, 0, 0, 0},
        {{{0, 0}, {3, 4}}, 0.5, 2.25, 3, 3.75},
        {{{0, 0}, {1, 1}, {2, 0}}, 0.0, 1, 1, -1},
        {{{0, 0}, {1, 1}, {2, 0}}, 0.5, 1.5, 0.75, -1},
    };
    for (const auto& c : cases) {
        LinePoints pts;
        for (const auto& p : c.points) pts.add({p[0], p[1]});
        LinePolynomial& line = pts.make<LinePolynomial>();
        Vector<double> x;
        line.coordinatesR(c.r, x);
        ASSERT_EQ(x.size(), 2);
        EXPECT_NEAR(x[0], c.x, 1e-14) << c.r;
        EXPECT_NEAR(x[1], c.y, 1e-14) << c.r;
        if (c.length >= 0) {
            EXPECT_NEAR(line.lengthR(c.r), c.length, 1e-12) << c.r;
        }
    }
}

TEST(LinePolynomial, ParabolaLengthFromTwentyChords) {
    LinePoints pts;
    pts.add({0, 0});
    pts.add({1, 1});
    pts.add({2, 0});
    LinePolynomial& line = pts.make<LinePolynomial>();
    // y = 1 - (x - 1)^2 from 0 to 2: exact length 2.9578857; twenty chords fall short by little
    const double exact = std::sqrt(5.0) + std::asinh(2.0) / 2.0;
    // A chord is shorter than the arc it cuts, so the sum has to stay strictly below the exact
    // length.
    EXPECT_LT(line.lengthR(1.0), exact);
    EXPECT_NEAR(line.lengthR(1.0), exact, 2e-3);
    // The parabola is symmetric about x = 1, which is r = 0, so half the length lies before it.
    EXPECT_NEAR(line.lengthR(0.0), exact / 2.0, 1e-3);
}

TEST(LinePolynomial, NormalAngles) {
    struct Case {
        std::vector<std::vector<double>> points;
        double r, angle;
    };
    // The expected angle is that of the tangent plus a quarter turn to the left. At the start of
    // the parabola the slope is 2, so the tangent is (1, 2) and the angle atan2(2, 1) + pi / 2. A
    // downward line gives -pi / 2 + pi / 2 = 0.
    const Case cases[] = {
        {{{0, 0}, {4, 0}}, -1.0, pi / 2},
        {{{0, 0}, {4, 0}}, 0.3, pi / 2},
        {{{0, 0}, {0, 3}}, 0.0, pi},     // vertical upwards: exactly pi
        {{{0, 3}, {0, 0}}, 0.0, 0.0},    // vertical downwards: exactly 0
        {{{0, 0}, {1, 1}, {2, 0}}, 0.0, pi / 2},
        {{{0, 0}, {1, 1}, {2, 0}}, -1.0, std::atan2(2.0, 1.0) + pi / 2},
    };
    for (const auto& c : cases) {
        LinePoints pts;
        for (const auto& p : c.points) pts.add({p[0], p[1]});
        LinePolynomial& line = pts.make<LinePolynomial>();
        EXPECT_NEAR(line.normalR(c.r), c.angle, 1e-14) << c.points.size() << " " << c.r;
    }
    LinePoints pts;
    pts.add({0, 0});
    pts.add({0, 3});
    LinePolynomial& line = pts.make<LinePolynomial>();
    EXPECT_EQ(line.normalR(0.0), pi);
    // With the normal on the right the quarter turn is subtracted: pi / 2 - pi / 2 = 0 for this
    // upward line.
    line.normalLeft_ = false;
    EXPECT_EQ(line.normalR(0.0), 0.0);
}

TEST(LinePolynomial, VectorNormalIn3D) {
    LinePoints pts;
    pts.add({0, 0, 0});
    pts.add({1, 1, 0});
    pts.add({2, 0, 0});
    LinePolynomial& curved = pts.make<LinePolynomial>();
    Vector<double> n;
    curved.normalR(0.0, n);
    ASSERT_EQ(n.size(), 3);
    // in the plane of the points, perpendicular to the tangent (1, 0, 0) at the top
    EXPECT_NEAR(std::fabs(n[1]), 1.0, 1e-14);
    EXPECT_NEAR(n[0], 0.0, 1e-14);
    EXPECT_NEAR(n[2], 0.0, 1e-14);

    LinePoints straight;
    straight.add({0, 0, 0});
    straight.add({2, 0, 0});
    LinePolynomial& alongX = straight.make<LinePolynomial>();
    // Collinear points define no plane, so in 3D the result is the zero vector. n still holds the
    // curved line's normal, so the zeros must really be written.
    alongX.normalR(0.0, n);
    EXPECT_EQ(n[0], 0.0);
    EXPECT_EQ(n[1], 0.0);
    EXPECT_EQ(n[2], 0.0);
}

// Node positions of meshed lines: (points, divisions, order) -> natural coordinates and middle node use.
TEST(LinePolynomial, MeshedNodePositions) {
    struct Case {
        int points;
        int divisions, order;
        std::vector<double> r;
        bool middleNode;  // the node at r = 0 is the middle point's
    };
    // Each line gets divisions * order + 1 nodes at equal steps of r: 2 divisions of order 3 give
    // 7 nodes, a third apart. With three points, a node falls on r = 0 only when divisions * order
    // is even; 3 divisions of order 1 skip it.
    const Case cases[] = {
        {2, 4, 1, {-1, -0.5, 0, 0.5, 1}, false},
        {3, 4, 1, {-1, -0.5, 0, 0.5, 1}, true},
        {3, 3, 1, {-1, -1.0 / 3, 1.0 / 3, 1}, false},
        {3, 1, 2, {-1, 0, 1}, true},
        {2, 2, 3, {-1, -2.0 / 3, -1.0 / 3, 0, 1.0 / 3, 2.0 / 3, 1}, false},
    };
    for (const auto& c : cases) {
        LinePoints pts;
        pts.add({0, 0});
        if (c.points == 3) pts.add({2, 1});
        pts.add({4, 0});
        LinePolynomial& line = pts.make<LinePolynomial>();
        line.divisions_ = c.divisions;
        line.elementOrder_ = c.order;
        line.meshNodes(2, 2, 1, 0, c.order);
        ASSERT_EQ(line.nodes_.size(), int(c.r.size()));
        ASSERT_EQ(line.meshR_.size(), int(c.r.size()));
        EXPECT_EQ(line.nodes_[0], pts.points.front()->node_);
        EXPECT_EQ(line.nodes_[line.nodes_.size() - 1], pts.points.back()->node_);
        for (int i = 0; i < line.nodes_.size(); ++i) {
            EXPECT_NEAR(line.meshR_[i], c.r[i], 1e-12);
            Vector<double> x;
            line.coordinatesR(c.r[i], x);
            EXPECT_NEAR(line.nodes_[i]->coordinates_[0], x[0], 1e-12);
            EXPECT_NEAR(line.nodes_[i]->coordinates_[1], x[1], 1e-12);
            // Inner nodes created by the line record their r; the one belonging to the middle
            // point is left out. If the middle point has no node, the comparison is with null and
            // all inner nodes are checked.
            if (i > 0 && i + 1 < line.nodes_.size() && line.nodes_[i] != pts.points[1]->node_) {
                EXPECT_DOUBLE_EQ(line.nodes_[i]->coordinateR_, c.r[i]);
            }
        }
        if (c.points == 3) {
            bool found = false;
            for (int i = 0; i < line.nodes_.size(); ++i) found |= line.nodes_[i] == pts.points[1]->node_;
            EXPECT_EQ(found, c.middleNode) << c.divisions << " " << c.order;
            if (!c.middleNode) {
                // A middle point that the divisions miss must not get a node, as no element would
                // use it.
                EXPECT_EQ(pts.points[1]->node_, nullptr);
            }
        }
        const int rows = (int(c.r.size()) - 1) / c.order;
        ASSERT_EQ(line.elementNodes_.rows(), rows);
        for (int e = 0; e < rows; ++e) {
            // An element lists its two end nodes first and its inner nodes after them. For order 3
            // the second row holds nodes 3, 6, 4, 5 of the line.
            EXPECT_EQ(line.elementNodes_[e][0], line.nodes_[e * c.order]);
            EXPECT_EQ(line.elementNodes_[e][1], line.nodes_[e * c.order + c.order]);
            for (int k = 1; k < c.order; ++k) EXPECT_EQ(line.elementNodes_[e][k + 1], line.nodes_[e * c.order + k]);
        }
        // a second call keeps the nodes
        Vector<kelo::Node*> before = line.nodes_;
        // Pointers are compared, not positions: replaced nodes would leave the old ones out of
        // nodes_, and elements or points could still refer to them.
        line.meshNodes(0, 0, 0, 0, c.order);
        for (int i = 0; i < before.size(); ++i) EXPECT_EQ(line.nodes_[i], before[i]);
    }
}

// Required positions closer than 1e-9 drop a whole division, so the quadratic elements still take their nodes
// in threes along the line.
TEST(LinePolynomial, NearlyEqualRequiredPositionsKeepElementGrouping) {
    LinePoints pts;
    pts.add({0, 0});
    pts.add({4, 0});
    LinePolynomial& line = pts.make<LinePolynomial>();
    line.elementType_ = 2;
    line.divisions_ = 3;
    line.elementOrder_ = 2;
    // These bound three divisions, of which the one from 0 to 1e-10 is dropped whole. Two remain,
    // so order 2 gives 2 * 2 + 1 = 5 nodes. Dropping a single node instead would shift ends and
    // middles in the elements that follow.
    line.meshPoints_ = Vector<double>(4, -1.0, 0.0, 1e-10, 1.0);
    line.meshNodes(2, 2, 1, 0, 2);
    ASSERT_EQ(line.meshR_.size(), 5);
    const double want[] = {-1.0, -0.5, 0.0, 0.5, 1.0};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(line.meshR_[i], want[i], 1e-9) << i;
    ASSERT_EQ(line.elementNodes_.rows(), 2);
    // Column 1 is the far end of the element and column 2 its middle node, hence x = 2 before x =
    // 1.
    EXPECT_NEAR(line.elementNodes_[0][1]->coordinates_[0], 2.0, 1e-8);
    EXPECT_NEAR(line.elementNodes_[0][2]->coordinates_[0], 1.0, 1e-8);
    EXPECT_NEAR(line.elementNodes_[1][2]->coordinates_[0], 3.0, 1e-8);

    // the same near the end: the line still ends exactly at 1
    LinePolynomial& end = pts.make<LinePolynomial>();
    end.elementType_ = 2;
    end.divisions_ = 3;
    // Here the short division is the last one. The end kept must be 1 itself and not 1 - 1e-10, or
    // the line would stop short of its last point.
    end.meshPoints_ = Vector<double>(4, -1.0, 0.0, 1.0 - 1e-10, 1.0);
    Vector<double> r;
    end.meshDivisions(2, r);
    ASSERT_EQ(r.size(), 5);
    EXPECT_EQ(r[4], 1.0);
    EXPECT_NEAR(r[3], 0.5, 1e-9);
}

TEST(LinePolynomial, MeshedBySize) {
    LinePoints pts;
    pts.add({0, 0})->meshSize_ = 1.0;
    pts.add({10, 0})->meshSize_ = 1.0;
    // No divisions are set, so the number comes from the sizes at the points: length 10 at size 1
    // gives 10 divisions and 11 nodes.
    LinePolynomial& line = pts.make<LinePolynomial>();
    line.meshNodes(2, 2, 1, 0, 1);
    ASSERT_EQ(line.nodes_.size(), 11);
    for (int i = 0; i <= 10; ++i) EXPECT_NEAR(line.nodes_[i]->coordinates_[0], i, 1e-12);

    // three points: sizes per half, and the node at r = 0 is the middle point's
    LinePoints three;
    three.add({0, 0})->meshSize_ = 1.0;
    three.add({5, 0})->meshSize_ = 1.0;
    three.add({10, 0})->meshSize_ = 1.0;
    // Each half is 5 long and gets 5 divisions, which puts the middle point's node at index 5.
    LinePolynomial& curved = three.make<LinePolynomial>();
    curved.meshNodes(2, 2, 1, 0, 1);
    ASSERT_EQ(curved.nodes_.size(), 11);
    EXPECT_EQ(curved.nodes_[5], three.points[1]->node_);
    for (int i = 0; i <= 10; ++i) EXPECT_NEAR(curved.nodes_[i]->coordinates_[0], i, 1e-12);

    // a missing size names its point, even after a point that has one
    LinePoints missing;
    missing.add({0, 0}, 7)->meshSize_ = 1.0;
    missing.add({10, 0}, 8);
    LinePolynomial& unsized = missing.make<LinePolynomial>();
    unsized.id_ = 5;
    try {
        unsized.meshNodes(2, 2, 1, 0, 1);
        FAIL();
    } catch (const kelo::Error& e) {
        EXPECT_EQ(e.kind_, 3);
        EXPECT_EQ(std::string(e.message_),
                  "Error en datos: Línea [5] sin número de divisiones definido o Punto [8] sin tamaño definido");
    }
}

TEST(LinePolynomial, SectionsAlongTheLine) {
    // Declared before pts, so they outlive the line that holds pointers to them.
    kelo::Property a, b;
    a.values_ = Vector<double>(2, 1.0, 10.0);
    b.values_ = Vector<double>(2, 3.0, 30.0);
    LinePoints pts;
    pts.add({0, 0});
    pts.add({4, 0});
    LinePolynomial& line = pts.make<LinePolynomial>();
    line.divisions_ = 2;
    line.properties_.push_back(&a);
    line.properties_.push_back(&b);
    // The first property applies at the start and the second at the end, with linear values
    // between: the middle node gets (1 + 3) / 2 = 2 and (10 + 30) / 2 = 20.
    line.meshNodes(2, 2, 1, 2, 1);
    ASSERT_EQ(line.nodes_.size(), 3);
    EXPECT_DOUBLE_EQ(line.nodes_[0]->values_[0], 1.0);
    EXPECT_DOUBLE_EQ(line.nodes_[1]->values_[0], 2.0);
    EXPECT_DOUBLE_EQ(line.nodes_[2]->values_[0], 3.0);
    EXPECT_DOUBLE_EQ(line.nodes_[1]->values_[1], 20.0);
}

TEST(LineCoupling, CollectsThePointsNodes) {
    LinePoints pts;
    pts.add({0, 0});
    pts.add({1, 0});
    pts.add({2, 0});
    pts.points[0]->meshNode(2, 2, 1, 0);
    pts.points[2]->meshNode(2, 2, 1, 0);
    kelo::LineCoupling& line = pts.make<kelo::LineCoupling>();
    line.meshNodes(2, 2, 1, 0, 1);
    ASSERT_EQ(line.nodes_.size(), 3);
    EXPECT_EQ(line.nodes_[0], pts.points[0]->node_);
    // A point without a node leaves a null in its place, so indices still match the points.
    EXPECT_EQ(line.nodes_[1], nullptr);
    EXPECT_EQ(line.nodes_[2], pts.points[2]->node_);
    pts.points[1]->meshNode(2, 2, 1, 0);
    // Nodes are collected once: a point meshed after the first call is not picked up, so the
    // points must be meshed before the line.
    line.meshNodes(2, 2, 1, 0, 1);
    EXPECT_EQ(line.nodes_[1], nullptr);
    // A coupling line has no geometry of its own, so it has no natural coordinates and reports
    // zero length and normal.
    EXPECT_EQ(line.meshR_.size(), 0);
    EXPECT_EQ(line.lengthR(1.0), 0.0);
    EXPECT_EQ(line.normalR(0.5), 0.0);
}

}  // namespace

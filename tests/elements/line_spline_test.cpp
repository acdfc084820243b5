/*
 * Checks a cubic spline through given points: its coefficients, its coordinates, normal and length
 * at a natural coordinate r from -1 to 1, and the nodes it places when meshed. A test fills a
 * LinePoints, gets the line from it and calls determineParameters before any evaluation, since the
 * chords, abscissas and quadratic coefficients are read after that call. Meshing comes last,
 * driven by divisions_ when that is set and by the mesh sizes of the points otherwise.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "kelo/core/Error.h"
#include "kelo/model/LineSpline.h"
#include "line_kinds_fixture.h"

using kelo::LineSpline;
using kelo::Vector;

namespace {

constexpr double pi = std::numbers::pi;

// The id is fixed at 6 because an error message below quotes it. An entry of points needs at least
// two coordinates.
LineSpline& spline(LinePoints& pts, std::vector<std::vector<double>> points) {
    for (const auto& p : points) pts.add({p[0], p[1]});
    LineSpline& line = pts.make<LineSpline>();
    line.id_ = 6;
    return line;
}

TEST(LineSpline, ThroughThreePoints) {
    LinePoints pts;
    LineSpline& line = spline(pts, {{0, 0}, {1, 1}, {2, 0}});
    line.determineParameters();
    EXPECT_NEAR(line.chords_[0], std::sqrt(2.0), 1e-15);
    EXPECT_EQ(line.chords_[2], 1.0);
    EXPECT_EQ(line.quadraticX_[1], 0.0);
    // With u going from 0 to 1 along the first chord, y = 1.5u - 0.5u^3. This reaches 1 with zero
    // slope at the middle point, gives 11/16 at u = 0.5, and has half its second derivative equal
    // to -1.5 at u = 1.
    EXPECT_NEAR(line.quadraticY_[1], -1.5, 1e-14);
    struct Case {
        double r, x, y;
    };
    // r = -3 is held to the start of the line, not extrapolated.
    const Case cases[] = {
        {0.0, 1, 1}, {-0.5, 0.5, 11.0 / 16}, {0.5, 1.5, 11.0 / 16}, {-3.0, 0, 0}, {1.0, 2, 0}, {-1.0, 0, 0},
    };
    for (const auto& c : cases) {
        Vector<double> x;
        line.coordinatesR(c.r, x);
        EXPECT_NEAR(x[0], c.x, 1e-14) << c.r;
        EXPECT_NEAR(x[1], c.y, 1e-14) << c.r;
    }
    EXPECT_NEAR(line.normalR(0.0), pi / 2, 1e-14);
    EXPECT_EQ(line.lengthR(-1.0), 0.0);
    EXPECT_NEAR(line.lengthR(0.0), line.lengthR(1.0) / 2.0, 1e-3);  // symmetric, up to the chords
    Vector<double> untouched(2, 7.0, 8.0);
    line.normalR(0.0, untouched);
    EXPECT_EQ(untouched[0], 7.0);
}

TEST(LineSpline, PassesThroughEveryPoint) {
    LinePoints pts;
    const std::vector<std::vector<double>> points = {{0, 0}, {1, 2}, {3, 2.5}, {4, 0}, {7, -1}};
    LineSpline& line = spline(pts, points);
    line.determineParameters();
    for (int k = 0; k < 5; ++k) {
        // Maps the abscissa of a point to r: the first point gives -1, the last 1.
        const double r = 2.0 * line.abscissas_[k] / line.abscissas_[4] - 1.0;
        Vector<double> x;
        line.coordinatesR(r, x);
        EXPECT_NEAR(x[0], points[k][0], 1e-12) << k;
        EXPECT_NEAR(x[1], points[k][1], 1e-12) << k;
    }
}

TEST(LineSpline, CollinearPointsGiveTheStraightLine) {
    LinePoints pts;
    LineSpline& line = spline(pts, {{0, 0}, {1, 1}, {4, 4}, {5, 5}});
    line.determineParameters();
    // The chords are uneven, 1, 3 and 1 times sqrt(2), yet the coefficients vanish because x and y
    // are linear in chord length. The tangent lies at pi/4, so the normal, a quarter turn to its
    // left, is at 3 pi/4.
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(line.quadraticX_[k], 0.0, 1e-14);
        EXPECT_NEAR(line.quadraticY_[k], 0.0, 1e-14);
    }
    for (double r : {-0.9, -0.2, 0.4, 0.95}) {
        Vector<double> x;
        line.coordinatesR(r, x);
        EXPECT_NEAR(x[0], x[1], 1e-13);
        EXPECT_NEAR(line.normalR(r), 3 * pi / 4, 1e-14);
    }
    EXPECT_NEAR(line.lengthR(1.0), 5 * std::sqrt(2.0), 1e-12);
}

TEST(LineSpline, CoincidentConsecutivePointsAreRefused) {
    LinePoints pts;
    LineSpline& line = spline(pts, {{0, 0}, {1, 1}, {1, 1}, {2, 0}});
    try {
        line.determineParameters();
        FAIL();
    } catch (const kelo::Error& e) {
        EXPECT_EQ(e.kind_, 3);
        EXPECT_EQ(std::string(e.message_), "Error en datos: Puntos coincidentes [2 y 3]");
    }
}

TEST(LineSpline, MeshedNodesAndInteriorPoints) {
    // Four divisions on two segments: the bisection puts a node on the middle point, which adopts it.
    LinePoints pts;
    LineSpline& line = spline(pts, {{0, 0}, {1, 1}, {3, 0}});
    line.determineParameters();
    line.divisions_ = 4;
    line.meshNodes(2, 2, 1, 0, 1);
    ASSERT_EQ(line.nodes_.size(), 5);
    ASSERT_NE(pts.points[1]->node_, nullptr);
    // The point takes over the node of the line. That node keeps the coordinates of the curve at
    // meshR_, so it matches coordinatesR exactly but the point only within 1e-5.
    EXPECT_EQ(line.nodes_[2], pts.points[1]->node_);
    EXPECT_NEAR(line.nodes_[2]->coordinates_[0], 1.0, 1e-5);
    EXPECT_NEAR(line.nodes_[2]->coordinates_[1], 1.0, 1e-5);
    for (int i = 1; i < 4; ++i) {
        Vector<double> x;
        line.coordinatesR(line.meshR_[i], x);
        EXPECT_EQ(line.nodes_[i]->coordinates_[0], x[0]);
        EXPECT_EQ(line.nodes_[i]->coordinateR_, line.meshR_[i]);
    }
    EXPECT_EQ(line.elementNodes_.rows(), 4);

    // Three divisions: no node near the middle point, which keeps none.
    LinePoints far;
    LineSpline& odd = spline(far, {{0, 0}, {1, 1}, {3, 0}});
    odd.determineParameters();
    odd.divisions_ = 3;
    odd.meshNodes(2, 2, 1, 0, 1);
    EXPECT_EQ(odd.nodes_.size(), 4);
    EXPECT_EQ(far.points[1]->node_, nullptr);
}

TEST(LineSpline, MeshedBySizeNeedsEverySize) {
    LinePoints pts;
    LineSpline& line = spline(pts, {{0, 0}, {1, 1}, {2, 0}});
    pts.points[0]->meshSize_ = 0.5;
    pts.points[2]->meshSize_ = 0.5;
    // divisions_ is still unset, so the sizes decide, and the middle point lacks one. The refused
    // call leaves the line usable: it meshes below without new parameters.
    line.determineParameters();
    try {
        line.meshNodes(2, 2, 1, 0, 1);
        FAIL();
    } catch (const kelo::Error& e) {
        EXPECT_EQ(std::string(e.message_),
                  "Error en datos: Línea [6] sin número de divisiones definido o Punto [2] sin tamaño definido");
    }
    pts.points[1]->meshSize_ = 100.0;  // read only for its presence
    line.meshNodes(2, 2, 1, 0, 1);
    // sizes 0.5 on a chord of 2: four equal steps in r
    ASSERT_EQ(line.meshR_.size(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(line.meshR_[i], -1.0 + 0.5 * i, 1e-12);
}

}  // namespace

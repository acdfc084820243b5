#include <gtest/gtest.h>

#include <cmath>

#include "kelo/model/Geometry2D.h"

using kelo::intersection2D;

namespace {

struct PointOnSegment {
    double x, y, x1, y1, x2, y2;
    bool strict;
    bool expected;
    double r;
};

TEST(Intersection2D, PointOnSegment) {
    const PointOnSegment cases[] = {
        {1, 1, 0, 0, 2, 2, false, true, 0.5},
        {0, 0, 0, 0, 2, 2, false, true, 0.0},
        {0, 0, 0, 0, 2, 2, true, false, 0.0},   // an end is not strictly inside
        {1, 1.1, 0, 0, 2, 2, false, false, 0},  // off the line
        {0, 1.5, 0, 0, 0, 3, true, true, 0.5},  // vertical
        {3, 0, 0, 0, 2, 0, false, true, 1.5},   // horizontal, beyond the end: the line holds it
        {3, 0, 0, 0, 2, 0, true, false, 1.5},
        {2, 0, 2, 0, 2, 0, false, false, 0},    // zero length
        // every coordinate tiny: the tolerance is 1.0, the segment counts as vertical and of zero length
        {1e-8, 1e-8, 0, 0, 2e-7, 2e-7, false, false, 0},
    };
    for (const auto& c : cases) {
        double r = -7.0;
        EXPECT_EQ(intersection2D(c.x, c.y, c.x1, c.y1, c.x2, c.y2, r, c.strict), c.expected)
            << c.x << "," << c.y << " on " << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
        if (c.expected) {
            EXPECT_NEAR(r, c.r, 1e-12);
        }
    }
}

struct TwoSegments {
    double x1, y1, x2, y2, x3, y3, x4, y4;
    bool within;
    bool expected;
    double x, y;
};

TEST(Intersection2D, TwoSegments) {
    const TwoSegments cases[] = {
        {0, 0, 2, 2, 0, 2, 2, 0, false, true, 1, 1},
        {0, 0, 2, 2, 0, 2, 2, 0, true, true, 1, 1},
        {0, 0, 1, 1, 3, 0, 4, -1, false, true, 1.5, 1.5},   // meet on the extensions
        {0, 0, 1, 1, 3, 0, 4, -1, true, false, 2, 2},
        {0, 0, 2, 0, 1, 0, 3, 0, false, true, 2, 0},    // collinear horizontal: x2 lies inside the other
        {0, 0, 2, 0, 0, 1, 2, 1, false, false, 0, 0},   // parallel horizontal
        {0, 0, 0, 2, 0, 1, 0, 3, false, true, 0, 2},    // collinear vertical
        {0, 0, 0, 2, 1, 0, 1, 2, false, false, 0, 0},   // parallel vertical
        {0, 0, 0, 2, -1, 1, 1, 1, true, true, 0, 1},    // vertical and horizontal
        {0, 0, 2, 2, 1, -5, 1, 5, true, true, 1, 1},    // oblique and vertical
        {0, 0, 2, 2, -5, 1, 5, 1, true, true, 1, 1},    // oblique and horizontal
        {0, 0, 2, 2, 0, 1, 2, 3, false, false, 0, 0},   // parallel oblique
        {0, 0, 2, 2, 1, 1, 3, 3, false, true, 2, 2},    // collinear oblique: point 2 inside the other
        {0, 0, 2, 2, 0, 0, 3, 3, false, true, 2, 2},    // same start: point 2 inside 3-4
        {0, 0, 1, 1, 2, 2, 3, 3, false, false, 0, 0},   // collinear, no overlap
        // meeting exactly at an end is on both segments; a hair beyond it is not
        {0, 0, 2, 2, 2, 0, 2, 4, true, true, 2, 2},
        {0, 0, 2, 2, 2 + 1e-5, 0, 2 + 1e-5, 4, true, false, 0, 0},
    };
    for (const auto& c : cases) {
        double x = -7, y = -7;
        EXPECT_EQ(intersection2D(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, x, y, c.within), c.expected)
            << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2 << " / " << c.x3 << "," << c.y3 << "-" << c.x4
            << "," << c.y4;
        if (c.expected) {
            EXPECT_NEAR(x, c.x, 1e-9);
            EXPECT_NEAR(y, c.y, 1e-9);
        }
    }
}

TEST(Intersection2D, PointOnArc) {
    double r = 0;
    const double s = std::sqrt(0.5);
    // quarter circle from (1, 0) to (0, 1)
    EXPECT_TRUE(intersection2D(s, s, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, r));
    EXPECT_NEAR(r, 0.5, 1e-12);
    EXPECT_FALSE(intersection2D(s, -s, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, r));  // on the circle, off the arc
    EXPECT_FALSE(intersection2D(0.5, 0.5, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, r));
    // the lower half of the circle: start (-1, 0) to end (1, 0) counter-clockwise
    EXPECT_TRUE(intersection2D(0.0, -1.0, -1.0, 0.0, 0.0, 0.0, 1.0, 0.0, r));
    EXPECT_NEAR(r, 0.5, 1e-12);
    // ellipse a = 2, b = 1 from (2, 0) to (0, 1)
    const double x = std::sqrt(2.0), y = std::sqrt(0.5);
    EXPECT_TRUE(intersection2D(x, y, 2.0, 0.0, 0.0, 0.0, 0.0, 1.0, r));
    EXPECT_NEAR(r, std::atan2(y, x) / (M_PI / 2), 1e-12);
}

TEST(Intersection2D, SegmentAndArc) {
    double x = 0, y = 0;
    const double s = std::sqrt(0.5);
    EXPECT_TRUE(intersection2D(0.0, 0.0, 2.0, 2.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, x, y));
    EXPECT_NEAR(x, s, 1e-12);
    EXPECT_NEAR(y, s, 1e-12);
    EXPECT_FALSE(intersection2D(0.0, 0.0, -2.0, -2.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, x, y));  // circle, not arc
    EXPECT_TRUE(intersection2D(0.5, -3.0, 0.5, 3.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, x, y));   // vertical
    EXPECT_NEAR(x, 0.5, 1e-12);
    EXPECT_NEAR(y, std::sqrt(0.75), 1e-12);
    EXPECT_TRUE(intersection2D(-3.0, 0.5, 3.0, 0.5, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, x, y));   // horizontal
    EXPECT_NEAR(x, std::sqrt(0.75), 1e-12);
    EXPECT_NEAR(y, 0.5, 1e-12);
    EXPECT_FALSE(intersection2D(0.0, 0.0, 0.5, 0.5, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, x, y));   // segment too short
    // the horizontal y = 1 touches the ellipse (2, 0)-(0, 1) at its end
    EXPECT_TRUE(intersection2D(-1.0, 1.0, 1.0, 1.0, 2.0, 0.0, 0.0, 0.0, 0.0, 1.0, x, y));
    EXPECT_NEAR(x, 0.0, 1e-9);
    EXPECT_NEAR(y, 1.0, 1e-12);
}

TEST(Intersection2D, TwoCircularArcs) {
    double x = 0, y = 0;
    // unit circles about (0, 0) and (1, 0): upper halves cross at (0.5, sqrt(0.75))
    EXPECT_TRUE(intersection2D(1.0, 0.0, 0.0, 0.0, -1.0, 0.0, 2.0, 0.0, 1.0, 0.0, 0.0, 0.0, x, y));
    EXPECT_NEAR(x, 0.5, 1e-12);
    EXPECT_NEAR(y, std::sqrt(0.75), 1e-12);
    // lower halves meet at the other crossing
    EXPECT_TRUE(intersection2D(-1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 2.0, 0.0, x, y));
    EXPECT_NEAR(x, 0.5, 1e-12);
    EXPECT_NEAR(y, -std::sqrt(0.75), 1e-12);
    // circles too far apart
    EXPECT_FALSE(intersection2D(1.0, 0.0, 0.0, 0.0, -1.0, 0.0, 6.0, 0.0, 5.0, 0.0, 4.0, 0.0, x, y));
    // same circle, overlapping arcs: the start of arc 1 lies inside arc 2
    EXPECT_TRUE(intersection2D(0.0, 1.0, 0.0, 0.0, -1.0, 0.0, 1.0, 0.0, 0.0, 0.0, -1.0, 0.0, x, y));
    EXPECT_NEAR(x, 0.0, 1e-12);
    EXPECT_NEAR(y, 1.0, 1e-12);
    // concentric, different radii
    EXPECT_FALSE(intersection2D(1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 2.0, 0.0, 0.0, 0.0, 0.0, 2.0, x, y));
}

TEST(Transform, GlobalsUndoLocals) {
    const double c = std::cos(0.3), s = std::sin(0.3);
    kelo::Matrix<double> t(3, 3);
    double rows[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t[i][j] = rows[i][j];
    kelo::Vector<double> v(3, 1.0, 2.0, 3.0);
    kelo::transformLocals(t, v);
    EXPECT_NEAR(v[0], c + 2 * s, 1e-15);
    EXPECT_NEAR(v[1], -s + 2 * c, 1e-15);
    EXPECT_NEAR(v[2], 3.0, 1e-15);
    kelo::transformGlobals(t, v);
    EXPECT_NEAR(v[0], 1.0, 1e-14);
    EXPECT_NEAR(v[1], 2.0, 1e-14);
    EXPECT_NEAR(v[2], 3.0, 1e-14);
}

}  // namespace

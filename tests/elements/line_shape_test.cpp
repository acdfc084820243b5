/*
 * Checks which lines report themselves as straight or circular, with points placed on both sides
 * of each tolerance.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kelo/model/LineArc.h"
#include "kelo/model/LineCoupling.h"
#include "kelo/model/LinePolynomial.h"
#include "kelo/model/LineSpline.h"
#include "line_kinds_fixture.h"

namespace {

TEST(LineShape, Straightness) {
    struct Case {
        int kind;  // 0 coupling, 1 polynomial, 2 arc, 3 spline
        std::vector<std::vector<double>> points;
        bool straight;
    };
    // For polynomials the limit lies between 0.0005 and 0.002 of the chord, in the plane or out of
    // it. The spline point (1, 1.1) is 0.07 off a chord of 5.66, about 0.0125 of it. A coupling
    // line is not straight even with its points in a row.
    const Case cases[] = {
        {1, {{0, 0}, {10, 0}}, true},
        {1, {{0, 0}, {5, 0.005}, {10, 0}}, true},     // 0.0005 of the chord off it
        {1, {{0, 0}, {5, 0.02}, {10, 0}}, false},     // 0.002 of the chord
        {1, {{0, 0, 0}, {5, 0, 0.005}, {10, 0, 0}}, true},
        {1, {{0, 0, 0}, {5, 0, 0.02}, {10, 0, 0}}, false},
        {3, {{0, 0}, {1, 1}, {3, 3}, {4, 4}}, true},
        {3, {{0, 0}, {1, 1.1}, {3, 3}, {4, 4}}, false},
        {2, {{1, 0}, {0, 0}, {-1, 0}}, false},        // an arc never is
        {0, {{0, 0}, {1, 0}}, false},
    };
    for (const auto& c : cases) {
        LinePoints pts;
        for (const auto& p : c.points) {
            // add takes an initializer list, which cannot be built from a vector, so each
            // dimension is spelled out.
            if (p.size() == 2) pts.add({p[0], p[1]});
            else pts.add({p[0], p[1], p[2]});
        }
        kelo::Line* line = nullptr;
        switch (c.kind) {
            case 0: line = &pts.make<kelo::LineCoupling>(); break;
            case 1: line = &pts.make<kelo::LinePolynomial>(); break;
            case 2: line = &pts.make<kelo::LineArc>(); break;
            default: line = &pts.make<kelo::LineSpline>(); break;
        }
        EXPECT_EQ(line->isStraight(), c.straight) << c.kind << " " << c.points.size();
        EXPECT_EQ(line->isCircular(), c.kind == 2);
    }
}

TEST(LineShape, Circularity) {
    struct Case {
        double startRadius;
        bool circular;
    };
    // An arc's points are start, centre and end. The end radius is 1, so a start radius 0.0009
    // shorter still passes and one 0.002 shorter does not.
    const Case cases[] = {{1.0, true}, {1.0 - 0.0009, true}, {1.0 - 0.002, false}, {1.5, false}};
    for (const auto& c : cases) {
        LinePoints pts;
        pts.add({c.startRadius, 0});
        pts.add({0, 0});
        pts.add({0, 1});
        EXPECT_EQ(pts.make<kelo::LineArc>().isCircular(), c.circular) << c.startRadius;
    }
}

}  // namespace

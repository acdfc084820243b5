#include <gtest/gtest.h>

#include <cmath>

#include "kelo/elements/Element.h"
#include "kelo/elements/ElementMatrixBar.h"
#include "kelo/model/LinePolynomial.h"
#include "kelo/model/Material.h"
#include "line_kinds_fixture.h"

using kelo::Element;
using kelo::Vector;

namespace {

// A straight frame line from (0, 0) to (4, 0) in two elements whose end forces are set by hand for state 1:
// the bending moment falls linearly from 10 at the start to -10 at the end, crossing zero at the inner node.
struct Solved {
    LinePoints pts;
    kelo::Material material;
    kelo::LinePolynomial* line;
    Solved(double scale = 1.0) {
        pts.add({0, 0});
        pts.add({4, 0});
        line = &pts.make<kelo::LinePolynomial>();
        line->elementType_ = 3;
        line->divisions_ = 2;
        line->material_ = &material;
        line->mesh(2);
        // rows: first node, second node; columns: axial, shear, moment
        const double forces[2][2][3] = {{{0, -5, -10}, {0, 5, 0}}, {{0, -5, 0}, {0, 5, -10}}};
        for (int e = 0; e < 2; ++e) {
            Element* element = line->elements_[e];
            element->stresses_.resize(2);
            element->stresses_[1].resize(2, 3, 0.0);
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 3; ++c) element->stresses_[1][r][c] = scale * forces[e][r][c];
        }
    }
    ~Solved() {
        for (int e = 0; e < line->elements_.size(); ++e) delete line->elements_[e];
    }
};

TEST(LineResults, SectionForcesAlongTheLine) {
    Solved s;
    struct Case {
        double x, moment;
    };
    const Case cases[] = {{0, 10}, {1, 5}, {2, 0}, {3, -5}, {4, -10}, {-1, 10}, {5, -10}};
    for (const auto& c : cases) {
        Vector<double> out;
        s.line->stressX(1, c.x, out);
        EXPECT_NEAR(out[2], c.moment, 1e-12) << c.x;
    }
    Vector<double> values;
    s.line->propertiesX(3.0, values);
    EXPECT_EQ(values.size(), s.line->elements_[1]->values_.size());
}

TEST(LineResults, ZeroOfTheMomentAtTheInnerNode) {
    Solved s;
    Vector<double> values(4), positions(4);
    Vector<Element*> elements(4);
    s.line->stressNul(1, 2, values, positions, elements);
    EXPECT_NEAR(positions[0], 2.0, 1e-12);
    EXPECT_NE(elements[0], nullptr);
    for (int j = 1; j < 4; ++j) EXPECT_EQ(positions[j], -1.0) << j;
}

TEST(LineResults, ExtremesOfTheMoment) {
    Solved s;
    Vector<double> values(4), positions(4);
    Vector<Element*> elements(4);
    s.line->stressMax(1, 2, values, positions, elements);
    EXPECT_NEAR(std::fabs(values[0]), 10.0, 1e-12);
    EXPECT_TRUE(positions[0] == 0.0 || positions[0] == 4.0) << positions[0];
    // no interior extreme: the diagram is one straight line
    for (int j = 1; j < 4; ++j) EXPECT_EQ(positions[j], -1.0) << j;

    Solved tiny(1e-5);
    tiny.line->stressMax(1, 0, values, positions, elements);
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(values[j], 0.0);
        EXPECT_EQ(positions[j], -1.0);
        EXPECT_EQ(elements[j], nullptr);
    }
}

}  // namespace

namespace {

TEST(LineResults, TransverseDisplacementExtreme) {
    struct Case {
        double middle, end;
        double rotations[3];
        double extreme, position;
    };
    // Unloaded bars deflect along straight lines: a V with its tip at the inner node has an interior
    // extreme there, a steady descent has none.
    const Case cases[] = {{-1.0, 0.0, {-0.5, 0.5, 0.5}, -1.0, 2.0}, {-0.5, -1.0, {-0.25, -0.25, -0.25}, 0.0, -1.0}};
    for (const auto& c : cases) {
        Solved s(0.0);
        s.material.young_ = 1.0;
        for (int e = 0; e < 2; ++e) s.line->elements_[e]->values_ = Vector<double>(2, 1.0, 1.0);
        const double v[3] = {0.0, c.middle, c.end};
        for (int i = 0; i < 3; ++i) {
            kelo::Node* n = s.line->nodes_[i];
            n->displacements_[1][0] = 0.0;
            n->displacements_[1][1] = v[i];
            n->displacements_[1][2] = c.rotations[i];
        }
        double start = 7, end = 7, extreme = 7, position = 7;
        s.line->displacementMax(1, start, end, extreme, position);
        EXPECT_NEAR(start, 0.0, 1e-12);
        EXPECT_NEAR(end, c.end, 1e-12);
        EXPECT_NEAR(extreme, c.extreme, 1e-12);
        EXPECT_NEAR(position, c.position, 1e-12);
    }
}

}  // namespace

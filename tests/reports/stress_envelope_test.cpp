#include <gtest/gtest.h>

#include "report_models.h"

// The extreme of a section-force component over an envelope's states at one section of a bar line.

using namespace reporttest;

namespace {

// A frame line of three elements 1.0, 1.5 and 2.0 long whose end forces are set by hand for states 1 to 3:
// in state s the axial force is axial[s] everywhere and element i carries the bending moment
// M(x) = 10 i + s x along it (shear s), so that the element and the local distance show in the moment.
struct Envelope {
    Model m;
    Line* line;
    explicit Envelope(std::vector<double> axial) {
        m.material(2e11);
        auto* a = m.point(1, {0, 0});
        auto* b = m.point(2, {4.5, 0});
        line = m.line(1, 3, a, b, m.section("", {0.01, 1e-5}), 3);
        m.numStates_ = 4;
        m.mesh(nullptr);
        const double lengths[3] = {1.0, 1.5, 2.0};
        for (int i = 0; i < 3; ++i) {
            auto* bar = static_cast<kelo::ElementMatrixBar*>(line->elements_[i]);
            bar->length_ = lengths[i];
            bar->stresses_.resize(4);
            for (int s = 1; s < 4; ++s) {
                kelo::Matrix<double>& f = bar->stresses_[s];
                f.resize(2, 3, 0.0);
                // start: N = -f00, V = f01, M = -f02; end: N = f10, V = -f11, M = f12
                f[0][0] = -axial[s - 1];
                f[1][0] = axial[s - 1];
                f[0][1] = s;
                f[1][1] = -s;
                f[0][2] = -10.0 * i;
                f[1][2] = 10.0 * i + s * lengths[i];
            }
        }
        m.envelope(4, {2, 3});
        m.envelope(5, {3, 1, 2});
    }
};

}  // namespace

TEST(StressEnvelope, LargestAndSmallestOverTheStates) {
    struct Case {
        std::vector<double> axial;  // states 1, 2, 3
        int envelope;
        bool maximum;
        int state;
        double value;
    };
    const Case cases[] = {
        {{0, 5, 8}, 0, true, 3, 8},     // the larger of 5 and 8
        {{0, 5, 8}, 0, false, 0, 0},    // nothing below zero
        {{0, 8, 8}, 0, true, 2, 8},     // a tie keeps the state listed first
        {{0, 8, 8}, 1, true, 3, 8},     // ... in the envelope's own order
        {{-1, -4, -2}, 1, true, 0, 0},  // nothing above zero
        {{-1, -4, -2}, 1, false, 2, -4},
        {{0, 0, 0}, 0, true, 0, 0},     // zero never beats the start
    };
    for (const Case& c : cases) {
        Envelope env(c.axial);
        int state = -1;
        double position = 0.0;
        Vector<double> forces(3, 99.0);
        env.m.stressEnvelope(env.m.numStates_ + c.envelope, 0, env.line, 1, 0.5, c.maximum, state, position,
                             forces);
        EXPECT_EQ(state, c.state) << c.envelope << " " << c.maximum;
        EXPECT_EQ(forces[0], c.value);
        if (state == 0) {
            EXPECT_EQ(forces[1], 0.0);
            EXPECT_EQ(forces[2], 0.0);
        }
    }
}

TEST(StressEnvelope, SectionByElementOrByPosition) {
    Envelope env({1, 2, 3});
    int state;
    double position = 0.0;
    Vector<double> forces(3, 0.0);
    // Element 2 at 0.5: 0.5 past the 2.5 of the two elements before it; moment 20 + 3 x 0.5 in state 3.
    env.m.stressEnvelope(env.m.numStates_, 2, env.line, 2, 0.5, true, state, position, forces);
    EXPECT_DOUBLE_EQ(position, 3.0);
    EXPECT_EQ(state, 3);
    EXPECT_DOUBLE_EQ(forces[2], 21.5);
    EXPECT_DOUBLE_EQ(forces[1], 3.0);
    // Position 2.5 is the joint of elements 1 and 2: the end of element 1 (local 1.5), not the start of 2.
    position = 2.5;
    env.m.stressEnvelope(env.m.numStates_, 2, env.line, -1, 0.0, true, state, position, forces);
    EXPECT_DOUBLE_EQ(position, 2.5);
    EXPECT_DOUBLE_EQ(forces[2], 10.0 + 3.0 * 1.5);
    // Beyond the line: the end of the last element.
    position = 9.0;
    env.m.stressEnvelope(env.m.numStates_, 2, env.line, -1, 0.0, true, state, position, forces);
    EXPECT_DOUBLE_EQ(forces[2], 20.0 + 3.0 * 2.0);
}

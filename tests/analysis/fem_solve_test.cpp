#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "analysis_test_model.h"
#include "fem_test_support.h"
#include "kelo/analysis/AnalysisStaticLineal.h"

// Plane trusses read as points, supports and loads per state, solved from end to end by the linear static
// analysis on every solver path the build offers, against hand solutions.

using namespace femtest;
using analysistest::Path;

namespace {

constexpr double E = 2e11;
constexpr double A = 1e-3;
constexpr double EA = E * A;
constexpr double P = 1e4;

// Solves the model on a path; the bars' axial forces (tension positive) of a state by bar.
void solve(TestFem& fem, const Path& path) {
    fem.storage_ = path.storage;
    fem.iterative_ = path.iterative;
    kelo::AnalysisStaticLineal analysis(&fem);
    ASSERT_FALSE(analysis.analyze(nullptr, true, true, 0.0));
}

double axial(const TestFem& fem, int bar, int state) {
    auto* element = static_cast<kelo::ElementMatrixBar*>(fem.lines_[bar]->elements_[0]);
    Vector<double> out(3, 0.0);
    element->stressX(state, 0.0, out);
    return out[0];
}

double u(const Point* p, int state, int j) { return p->node_->displacements_[state][j]; }
double reaction(const Point* p, int state, int j) { return p->node_->forces_[state][j]; }

void near(double actual, double expected, const char* what) {
    EXPECT_NEAR(actual, expected, 1e-7 * std::abs(expected) + 1e-12) << what;
}

// Pinned at A (0, 0) and B (8, 0), bars of 5 m to C (4, 3).
struct TwoBar {
    TestFem fem;
    Point *a, *b, *c;
    TwoBar() {
        fem.material(E);
        a = fem.point({0, 0});
        b = fem.point({8, 0});
        c = fem.point({4, 3});
        fem.bar(a, c, A);
        fem.bar(b, c, A);
        for (Point* p : {a, b}) {
            fem.fix(p, 0, 0);
            fem.fix(p, 0, 1);
        }
    }
};

}  // namespace

TEST(FemSolve, TwoBarTruss) {
    for (const Path& path : analysistest::paths()) {
        SCOPED_TRACE(path.name);
        TwoBar m;
        m.fem.load(m.c, 1, {0.0, -P});
        solve(m.fem, path);
        // N = -P / (2 sin) with sin = 3/5; C sinks by P L / (2 EA sin^2).
        near(axial(m.fem, 0, 1), -P * 5.0 / 6.0, "N AC");
        near(axial(m.fem, 1, 1), -P * 5.0 / 6.0, "N BC");
        near(u(m.c, 1, 1), -P * 5.0 / (2.0 * EA * 0.36), "v C");
        near(u(m.c, 1, 0), 0.0, "u C");
        near(reaction(m.a, 1, 0), 2.0 * P / 3.0, "H A");
        near(reaction(m.a, 1, 1), P / 2.0, "V A");
        near(reaction(m.b, 1, 0), -2.0 * P / 3.0, "H B");
        near(reaction(m.b, 1, 1), P / 2.0, "V B");
        // The load stays where no support is.
        near(reaction(m.c, 1, 1), -P, "load C");
    }
}

TEST(FemSolve, FanOfThreeBars) {
    // O hangs from (-1, 1), (0, 1) and (1, 1): one vertical bar of 1 m, two diagonals of sqrt 2.
    const double share = 1.0 + 1.0 / std::numbers::sqrt2;
    for (const Path& path : analysistest::paths()) {
        SCOPED_TRACE(path.name);
        TestFem fem;
        fem.material(E);
        auto* o = fem.point({0, 0});
        for (double x : {-1.0, 0.0, 1.0}) {
            auto* top = fem.point({x, 1});
            fem.bar(o, top, A);
            fem.fix(top, 0, 0);
            fem.fix(top, 0, 1);
        }
        fem.load(o, 1, {0.0, -P});
        solve(fem, path);
        near(u(o, 1, 1), -P / (EA * share), "v O");
        near(u(o, 1, 0), 0.0, "u O");
        near(axial(fem, 1, 1), P / share, "N vertical");
        near(axial(fem, 0, 1), P / (2.0 * share), "N left");
        near(axial(fem, 2, 1), P / (2.0 * share), "N right");
    }
}

TEST(FemSolve, InclinedRoller) {
    // A pinned, B (1, 0) on a roller whose plane rises at 30 degrees: B moves along the plane only.
    const double angle = std::numbers::pi / 6;
    const double t = std::tan(angle);
    const double k = EA / 1.0;
    for (const Path& path : analysistest::paths()) {
        SCOPED_TRACE(path.name);
        TestFem fem;
        fem.material(E);
        auto* a = fem.point({0, 0});
        auto* b = fem.point({1, 0});
        fem.bar(a, b, A);
        fem.fix(a, 0, 0);
        fem.fix(a, 0, 1);
        fem.fix(b, 0, 1);  // the component across the support's plane
        b->angles_[0][0] = angle;
        fem.load(b, 1, {0.0, -P});
        solve(fem, path);
        near(axial(fem, 0, 1), -P * t, "N AB");
        near(u(b, 1, 0), -P * t / k, "u B");
        near(u(b, 1, 1), -P * t * t / k, "v B");
        // The support pushes across its plane: both global components of the reaction are written.
        near(reaction(b, 1, 0), -P * t, "Rx B");
        near(reaction(b, 1, 1), P, "Ry B");
    }
}

TEST(FemSolve, TwoStatesAndTheirCombination) {
    for (const Path& path : analysistest::paths()) {
        SCOPED_TRACE(path.name);
        TwoBar m;
        m.fem.load(m.c, 1, {0.0, -P});
        m.fem.load(m.c, 2, {P, 0.0});
        m.fem.combine(3, {{1, 1.5}, {2, -0.5}});
        solve(m.fem, path);
        // A horizontal load at C: N AC = 5H/8, N BC = -5H/8; C moves by H / (2 EA cos^2 / L).
        near(axial(m.fem, 0, 2), 5.0 * P / 8.0, "N AC 2");
        near(axial(m.fem, 1, 2), -5.0 * P / 8.0, "N BC 2");
        const double uh = P * 5.0 / (2.0 * EA * 0.64);
        const double vv = -P * 5.0 / (2.0 * EA * 0.36);
        near(u(m.c, 2, 0), uh, "u C 2");
        near(u(m.c, 2, 1), 0.0, "v C 2");
        near(axial(m.fem, 0, 3), 1.5 * (-P * 5.0 / 6.0) - 0.5 * (5.0 * P / 8.0), "N AC 3");
        near(axial(m.fem, 1, 3), 1.5 * (-P * 5.0 / 6.0) - 0.5 * (-5.0 * P / 8.0), "N BC 3");
        near(u(m.c, 3, 0), -0.5 * uh, "u C 3");
        near(u(m.c, 3, 1), 1.5 * vv, "v C 3");
        near(reaction(m.a, 3, 1), 1.5 * P / 2.0 - 0.5 * (-3.0 * P / 8.0), "V A 3");
    }
}

TEST(FemSolve, TheBaseStateLoadActsInEverySimpleState) {
    for (const Path& path : analysistest::paths()) {
        SCOPED_TRACE(path.name);
        TwoBar m;
        // The dead load in the base state; state 1 adds nothing, state 2 adds a horizontal load.
        m.fem.load(m.c, 0, {0.0, -P});
        m.fem.states(1);
        m.fem.load(m.c, 2, {P, 0.0});
        solve(m.fem, path);
        near(axial(m.fem, 0, 1), -P * 5.0 / 6.0, "N AC 1");
        near(u(m.c, 1, 1), -P * 5.0 / (2.0 * EA * 0.36), "v C 1");
        near(axial(m.fem, 0, 2), -P * 5.0 / 6.0 + 5.0 * P / 8.0, "N AC 2");
        near(axial(m.fem, 1, 2), -P * 5.0 / 6.0 - 5.0 * P / 8.0, "N BC 2");
        near(u(m.c, 2, 1), -P * 5.0 / (2.0 * EA * 0.36), "v C 2");
    }
}

TEST(FemSolve, ASettlementOfOneStateMovesTheStructureInThatStateOnly) {
    for (const Path& path : analysistest::paths()) {
        SCOPED_TRACE(path.name);
        TwoBar m;
        m.fem.load(m.c, 1, {0.0, -P});
        m.fem.fix(m.b, 2, 0, 0.002);  // B slides 2 mm outward in state 2
        solve(m.fem, path);
        near(u(m.b, 1, 0), 0.0, "u B 1");
        near(u(m.b, 2, 0), 0.002, "u B 2");
        // The two-bar truss is statically determinate: the settlement strains nothing, C follows the bars'
        // lengths and sinks by 0.002 x cos / (2 sin) = 0.002 x 0.8 / 1.2.
        near(u(m.c, 2, 1), -0.002 * 0.8 / 1.2, "v C 2");
        near(u(m.c, 2, 0), 0.001, "u C 2");
        near(axial(m.fem, 0, 2), 0.0, "N AC 2");
    }
}

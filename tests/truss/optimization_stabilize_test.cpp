// The clean-up, stabilisation and simplification of a truss: hand-made layouts cut from the ground structure,
// each showing one way the structure is mended.
#include <cmath>
#include <utility>
#include <vector>

#include "kelo/core/Error.h"
#include "optimization_run_support.h"
#include "optimization_test_support.h"

using namespace optimization_test;
using kelo::Element;
using kelo::Node;
using kelo::Optimization;

namespace {

kelo::Node* joint(Truss& run, int point) { return run.model.points_[point - 1]->node_; }

// Keeps active exactly the bars between the given points (1-based) and the joints they join, deletes the rest
// of the ground structure's bars and refreshes the measures.
void layout(Truss& run, const std::vector<std::pair<int, int>>& bars, double area = 1.0) {
    kelo::FemQor& model = run.model;
    for (int i = 0; i < model.elements_.size(); ++i) model.elements_[i]->active_ = false;
    for (int i = 0; i < model.nodes_.size(); ++i) model.nodes_[i]->active_ = false;
    for (const auto& b : bars) {
        kelo::ElementMatrixBarLinkQor* bar = run.barBetween(b.first, b.second);
        ASSERT_NE(bar, nullptr) << b.first << "-" << b.second;
        bar->active_ = true;
        bar->values_[0] = area;
        bar->nodes_[0]->active_ = bar->nodes_[1]->active_ = true;
    }
    model.EliminarElementosInactivos();
    model.CalcularLimitesMaximos();
}

bool joined(Truss& run, int a, int b) {
    kelo::ElementMatrixBarLinkQor* bar = run.barBetween(a, b);
    return bar != nullptr && bar->active_;
}

}  // namespace

TEST(OptimizationStabilize, CleanUpBypassesAJointBetweenParallelBarsKeepingTheArea) {
    // A tie 1-2-3 along a line with a free joint 2 in the middle; joint 4 is left without bars.
    Truss run(trussText({{0, 0, true, true}, {1, 0}, {2, 0, false, false, 1.0, 0.0}, {0, 1, true, true}, {5, 5}},
                        Steel(), 10));
    layout(run, {{1, 2}, {2, 3}, {4, 3}});
    run.barBetween(2, 3)->values_[0] = 0.7;
    run.model.CalcularLimitesMaximos();
    run.optimization->eliminateNodesUnstablesElementsInactives();
    EXPECT_EQ(run.model.elements_.size(), 2);
    ASSERT_TRUE(joined(run, 1, 3));
    EXPECT_EQ(run.barBetween(1, 3)->values_[0], 0.7);
    EXPECT_TRUE(joined(run, 4, 3));
    // The middle joint and the free joint without bars are deleted; the supports stay.
    EXPECT_EQ(run.model.nodes_.size(), 3);
}

TEST(OptimizationStabilize, NothingToDoForFewJointsOrAnIsostaticTruss) {
    Truss two(trussText({{0, 0, true, true}, {1, 0, false, false, 0, -1}}, Steel(), 10));
    layout(two, {{1, 2}});
    EXPECT_FALSE(two.optimization->EstabilizarEstructura());

    Truss run(trussText({{0, 0, true, true}, {2, 0, true, true}, {1, 1, false, false, 0, -1}}, Steel(), 10));
    layout(run, {{1, 3}, {2, 3}});
    EXPECT_FALSE(run.optimization->EstabilizarEstructura());
    EXPECT_EQ(run.model.elements_.size(), 2);
}

TEST(OptimizationStabilize, OneBarShortTakesTheFirstInactiveBarThatCanBeSized) {
    // Joint 4 hangs on the single bar 3-4: each inactive bar is tried in list order; those that leave the
    // truss unstable are switched off again, and the first that holds joint 4 stays.
    Truss run(trussText({{0, 0, true, true}, {2, 0, true, true}, {1, 1, false, false, 0, -1}, {1, 2}}, Steel(),
                        10));
    run.optimization->initialize();
    std::vector<Element*> inactive;
    for (int i = 0; i < run.model.elements_.size(); ++i) run.model.elements_[i]->active_ = false;
    for (auto b : std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 4}}) run.barBetween(b.first, b.second)->active_ = true;
    for (int i = 0; i < run.model.elements_.size(); ++i)
        if (!run.model.elements_[i]->active_) inactive.push_back(run.model.elements_[i]);
    ASSERT_EQ(run.model.GradoHiperestaticidad(1), -1);
    const int bars = run.model.elements_.size();
    EXPECT_TRUE(run.optimization->EstabilizarEstructura());
    EXPECT_EQ(run.model.elements_.size(), bars);   // no tiny bar
    EXPECT_EQ(run.model.GradoHiperestaticidad(1), 0);
    EXPECT_FALSE(kelo::Optimization::isInfeasible(run.optimization->objective_));
    // The bar that stayed is the first inactive one that reaches joint 4; the ones before it are off again.
    bool found = false;
    for (Element* e : inactive) {
        const bool reaches4 = e->nodes_[0] == joint(run, 4) || e->nodes_[1] == joint(run, 4);
        EXPECT_EQ(e->active_, reaches4 && !found);
        found = found || reaches4;
    }
}

TEST(OptimizationStabilize, UnstableTwoBarJointMergedOrGivenATinyBar) {
    // Joint 4 sits between two collinear bars; joint 5 hangs on one bar (degree -1, nothing to re-activate).
    // The stabilised truss is sized again; without the merge, joint 5 still hangs on one bar and cannot be.
    struct Case {
        bool collapse;
        int joints;
        std::pair<int, int> tiny;
        bool sized;
    };
    for (const Case& c : {Case{true, 4, {5, 1}, true}, Case{false, 5, {4, 3}, false}}) {
        SCOPED_TRACE(c.collapse);
        Truss run(trussText({{0, 0, true, true}, {2, 0, true, true}, {1, 1, false, false, 0, -1}, {1, 0}, {1, 2}},
                            Steel(), 10));
        layout(run, {{1, 3}, {2, 3}, {1, 4}, {4, 2}, {3, 5}});
        run.model.collapseJoints_ = c.collapse;
        ASSERT_EQ(run.model.GradoHiperestaticidad(1), -1);
        EXPECT_TRUE(run.optimization->EstabilizarEstructura());
        EXPECT_EQ(run.model.nodes_.size(), c.joints);
        EXPECT_EQ(run.model.GradoHiperestaticidad(1), 0);
        Element* last = run.model.elements_[run.model.elements_.size() - 1];
        EXPECT_EQ(last->nodes_[0], joint(run, c.tiny.first));
        EXPECT_EQ(last->nodes_[1], joint(run, c.tiny.second));
        EXPECT_EQ(kelo::Optimization::isInfeasible(run.optimization->objective_), !c.sized);
        if (c.sized) {
            // The tiny bar braces a joint that carries nothing across it: it is sized to nothing.
            EXPECT_LT(last->values_[0], 1e-12);
            EXPECT_TRUE(close(run.optimization->objective_, run.model.mass_));
        }
    }
}

TEST(OptimizationStabilize, TinyBarsFromUnstableJointsUntilTheDegreeIsZero) {
    // Joints 4 and 5 each hang on one bar (degree -2). Joint 4 gets tiny bars to the admissible joints in
    // list order: 1, then not 2 (the bar would run through joint 3), then 5; joint 5 then needs none.
    Truss run(trussText({{0, 0, true, true}, {2, 0, true, true}, {1, 1, false, false, 0, -1}, {0, 2}, {2, 2}},
                        Steel(), 10));
    layout(run, {{1, 3}, {2, 3}, {3, 4}, {3, 5}});
    ASSERT_EQ(run.model.GradoHiperestaticidad(1), -2);
    const int before = run.model.elements_.size();
    EXPECT_TRUE(run.optimization->EstabilizarEstructura());
    EXPECT_EQ(run.model.GradoHiperestaticidad(1), 0);
    ASSERT_EQ(run.model.elements_.size(), before + 2);
    const std::pair<int, int> tiny[] = {{4, 1}, {4, 5}};
    for (int i = 0; i < 2; ++i) {
        Element* bar = run.model.elements_[before + i];
        EXPECT_EQ(bar->nodes_[0], joint(run, tiny[i].first));
        EXPECT_EQ(bar->nodes_[1], joint(run, tiny[i].second));
        // Sized with the rest: joints 4 and 5 hang from joint 3 and the bracing carries nothing.
        EXPECT_LT(bar->values_[0], 1e-12);
    }
    EXPECT_FALSE(kelo::Optimization::isInfeasible(run.optimization->objective_));
    EXPECT_TRUE(close(run.optimization->objective_, run.model.mass_));
}

TEST(OptimizationStabilize, LostSupportDirectionReconnected) {
    // Both active supports restrain x only; the first inactive joint restraining y is reconnected: a roller
    // (y only) to its two nearest active joints, a fixed joint to its nearest only.
    struct Case {
        bool fixedX;
        int bars;
    };
    for (const Case& c : {Case{false, 2}, Case{true, 1}}) {
        SCOPED_TRACE(c.fixedX);
        Truss run(trussText({{0, 0, true, false}, {0, 1, true, false}, {1, 0, false, false, 0, -1},
                             {3, 0, c.fixedX, true}, {4, 0, true, true}},
                            Steel(), 10));
        layout(run, {{1, 3}, {2, 3}});
        const int before = run.model.elements_.size();
        EXPECT_TRUE(run.optimization->EstabilizarEstructuraEstaticamente());
        ASSERT_EQ(run.model.elements_.size(), before + c.bars);
        Element* first = run.model.elements_[before];
        EXPECT_EQ(first->nodes_[0], joint(run, 4));
        EXPECT_EQ(first->nodes_[1], joint(run, 3));   // nearest
        EXPECT_EQ(first->values_[0], 0.0001);          // the property's area, not a tiny bar
        if (c.bars == 2) {
            EXPECT_EQ(run.model.elements_[before + 1]->nodes_[1], joint(run, 1));
        }
        EXPECT_TRUE(joint(run, 4)->active_);
        EXPECT_FALSE(joint(run, 5)->active_);
        // Supported in both directions now: nothing more to do.
        EXPECT_FALSE(run.optimization->EstabilizarEstructuraEstaticamente());
    }
}

namespace {

// A truss with supports at points 1 (0, 0) and 2 (2, 0), the load at point 3 (1, 1) and a fourth joint, cut to
// the given bars (area 1, one bar thinner when asked) and ready for the simplification: a feasible objective,
// the zero-force relocation and the border re-cut left out.
struct SimplifyCase {
    const char* name;
    Joint fourth;
    std::vector<std::pair<int, int>> bars;
    std::pair<int, int> thin;        // bar given area 1e-8, {0, 0} none
    int joints;                      // joints left
    std::pair<int, int> vanishing;   // bar given area 1e-12, {0, 0} none
};

}  // namespace

TEST(OptimizationSimplify, ClutterLeftByAGeometryPassIsCleared) {
    const SimplifyCase cases[] = {
        // Free, unloaded joint between two bars: removed with both.
        {"two-bar joint", {0, 2}, {{1, 3}, {2, 3}, {1, 4}, {4, 3}}, {0, 0}, 3, {0, 0}},
        // Free, unloaded joint with three bars, two of them real: merged along the second real one.
        {"three-bar joint", {1, 2}, {{1, 3}, {2, 3}, {3, 4}, {1, 4}, {2, 4}}, {2, 4}, 3, {0, 0}},
        // Free, unloaded joint held by thin bars only: merged along its shortest bar.
        {"thin bars only", {1, 2}, {{1, 3}, {2, 3}, {3, 4}, {1, 4}, {2, 4}}, {0, 0}, 3, {0, 0}},
        // A roller on one thin bar: switched off with its bar (the supported joint stays in the list).
        {"roller on a thin bar", {0, 2, false, true}, {{1, 3}, {2, 3}, {3, 4}}, {3, 4}, 4, {0, 0}},
        // A very short bar from the loaded joint to a free one: the free joint goes into the loaded one.
        {"short bar", {1, 1.001}, {{1, 3}, {2, 3}, {3, 4}, {1, 4}, {2, 4}}, {0, 0}, 3, {0, 0}},
        // A joint 0.005 E from a support with no other support near: merged into it.
        {"near a support", {0.01, 0}, {{1, 4}, {4, 3}, {4, 2}, {2, 3}}, {0, 0}, 3, {0, 0}},
        // A free, unloaded joint of three bars, one real, one thin, one vanishing (too many thin ones for the
        // first stage): the vanishing bar goes with the joint, and the thin bar 2-4 becomes 2-3.
        {"vanishing bar", {1, 0.4}, {{1, 3}, {1, 4}, {2, 4}, {3, 4}}, {2, 4}, 3, {1, 4}},
    };
    for (const SimplifyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Truss run(trussText({{0, 0, true, true}, {2, 0, true, true}, {1, 1, false, false, 0, -1}, c.fourth},
                            Steel(), 10));
        run.optimization->initialize();
        layout(run, c.bars);
        if (std::string(c.name) == "thin bars only") {
            for (auto b : c.bars)
                if (b.second == 4) run.barBetween(b.first, b.second)->values_[0] = 1e-3;
        }
        if (c.thin.first != 0) run.barBetween(c.thin.first, c.thin.second)->values_[0] = 1e-8;
        if (c.vanishing.first != 0) run.barBetween(c.vanishing.first, c.vanishing.second)->values_[0] = 1e-12;
        // The free joint's bars carry nothing, as after a sizing of this truss.
        for (int i = 0; i < joint(run, 4)->elements_.size(); ++i)
            static_cast<kelo::ElementMatrixBarLinkQor*>(joint(run, 4)->elements_[i])->axialForce() = 0.0;
        run.model.CalcularLimitesMaximos();
        run.model.forceMax_ = 0.0;
        run.model.divideBars_ = false;
        run.optimization->objective_ = 1.0;
        EXPECT_TRUE(run.optimization->SimplificarEstructura());
        EXPECT_FALSE(kelo::Optimization::isInfeasible(run.optimization->objective_));
        EXPECT_EQ(run.model.nodes_.size(), c.joints);
        EXPECT_EQ(run.model.GradoHiperestaticidad(1), 0);
        EXPECT_TRUE(joined(run, 1, 3));
        EXPECT_TRUE(joined(run, 2, 3));
        EXPECT_EQ(run.activeBars(), 2);
    }
}

TEST(OptimizationSimplify, JointNearASupportStaysWhenAnotherSupportIsClose) {
    Truss run(trussText({{0, 0, true, true}, {2, 0, true, true}, {1, 1, false, false, 0, -1}, {0.01, 0},
                         {0, 0.1, true, true}},
                        Steel(), 10));
    run.optimization->initialize();
    layout(run, {{1, 4}, {4, 3}, {4, 2}, {2, 3}});
    joint(run, 5)->active_ = true;
    run.model.forceMax_ = 0.0;
    run.model.divideBars_ = false;
    run.optimization->objective_ = 1.0;
    EXPECT_FALSE(run.optimization->SimplificarEstructura());
    EXPECT_EQ(run.model.nodes_.size(), 5);
    EXPECT_EQ(run.activeBars(), 4);
}

TEST(OptimizationSimplify, ShortBarBetweenSupportedOrLoadedJointsIsAnError) {
    Truss run(trussText({{0, 0, true, true}, {2, 0, true, true}, {1, 1, false, false, 0, -1},
                         {0.001, 0, false, false, 1, 0}},
                        Steel(), 10));
    run.optimization->initialize();
    layout(run, {{1, 4}, {4, 3}, {4, 2}, {2, 3}});
    run.optimization->objective_ = 1.0;
    const kelo::Error e = femqor_test::errorOf([&] { run.optimization->SimplificarEstructura(); });
    EXPECT_EQ(e.kind_, 3);
    EXPECT_EQ(e.message_, "Error en optimización: Dos nudos muy cercanos con apoyos o cargas");
}

// A free joint that a geometry pass drove next to the loaded joint (1e-9 of the truss's size below it, as runs
// left it): a bar of that length, whose direction its joints give only to about 1e-7, carries the whole load.
// The two joints become one and the truss is sized again: D's bar
// to A joins A-C, D-B moves to C, D-C goes. At half the coincidence tolerance the same; at twice it, or when
// both joints are part of the problem (D loaded as well), nothing is merged; when the merged truss cannot be
// sized, the truss is left as it was.
TEST(OptimizationSimplify, CoincidentJointsBecomeOne) {
    const double tolerance = Optimization::coincidence_;   // the truss is 1 x 1
    const struct {
        const char* name;
        double below;       // D's distance below C
        double loadX;       // D's load
        bool sizingFails;   // the sizing after the merge finds no usable truss
        bool merged;
    } cases[] = {
        {"1e-9 below", 1e-9, 0.0, false, true},
        {"half the tolerance below", 0.5 * tolerance, 0.0, false, true},
        {"twice the tolerance below", 2.0 * tolerance, 0.0, false, false},
        {"both loaded", 1e-9, 1e-3, false, false},
        {"merged truss that cannot be sized", 1e-9, 0.0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Truss run(trussText({{0, 0, true, true}, {0, 1, true, true}, {1, 0.5, false, false, 0, -1},
                             {1, 0.25, false, false, c.loadX, 0}},
                            Steel(), 10));
        Scripted& o = *run.script();
        o.initialize();
        layout(run, {{1, 3}, {1, 4}, {2, 4}, {3, 4}});
        // The data cannot put two points that close: D is moved there, as a geometry pass moves it.
        joint(run, 4)->coordinates_[1] = 0.5 - c.below;
        for (int i = 0; i < run.model.elements_.size(); ++i) run.bar(i)->fullMatricesLocal(false, true);
        o.optimizeSize();
        ASSERT_FALSE(Optimization::isInfeasible(o.objective_));
        const double before = o.objective_;
        if (c.sizingFails) o.afterSizing = [](Scripted& s) { s.objective_ = Optimization::infeasible_; };
        kelo::FemQor& m = run.model;
        EXPECT_EQ(o.mergeCoincidentJoints(), c.merged);
        EXPECT_EQ(m.GradoHiperestaticidad(1), 0);
        if (!c.merged) {
            EXPECT_EQ(o.objective_, before);
            EXPECT_EQ(m.numNodosNetos(), 4);
            EXPECT_EQ(run.activeBars(), 4);
            continue;
        }
        EXPECT_EQ(joint(run, 4), nullptr) << "D is gone";
        EXPECT_EQ(run.activeBars(), 2);
        EXPECT_TRUE(joined(run, 1, 3));
        EXPECT_TRUE(joined(run, 2, 3));
        // Sized as it stands: C in equilibrium with its load, the mass that of its bars, and about the mass
        // of the truss before (the two joints were nearly one).
        double residual[2] = {0.0, -1.0}, mass = 0.0;
        const Node* C = joint(run, 3);
        for (int i = 0; i < m.elements_.size(); ++i) {
            kelo::ElementMatrixBarLinkQor* e = run.bar(i);
            if (!e->active_) continue;
            const double sign = e->nodes_[0] == C ? 1.0 : -1.0;
            for (int k = 0; k < 2; ++k) residual[k] += sign * e->axialForce() * e->rotation_[0][k];
            mass += 7850.0 * e->values_[0] * e->length_;
        }
        EXPECT_LT(std::fabs(residual[0]), 1e-12);
        EXPECT_LT(std::fabs(residual[1]), 1e-12);
        EXPECT_TRUE(close(o.objective_, mass, 1e-14));
        EXPECT_TRUE(close(o.objective_, before, 1e-4));
    }
}

TEST(OptimizationStabilize, MechanismOfStableJointsGetsTinyBarsFromItsSupports) {
    // Every joint is held by its own bars, yet each truss is one bar short: the tiny bar comes from a partly
    // supported joint, from a fully supported one, or, when every such pair crosses a bar, from a partly
    // supported joint across one bar. The stabilised truss is sized: the tiny bar takes the area of its force.
    struct Case {
        const char* name;
        std::vector<Joint> joints;
        std::vector<std::pair<int, int>> bars;
        std::pair<int, int> tiny;
        double force;   // of the tiny bar
    };
    const Case cases[] = {
        // Bar 1-2 holds the roller 2 of the V against the thrust.
        {"partly supported joint",
         {{0, 0, true, true}, {2, 0, false, true}, {1, 1, false, false, 0, -1}},
         {{1, 3}, {2, 3}},
         {2, 1},
         0.5},
        // Four bars from support to support: bar 1-4 makes the left panel a triangle.
        {"fully supported joint",
         {{0, 0, true, true}, {3, 0, true, true}, {1, 1, false, false, 0, -1}, {2, 1}},
         {{1, 3}, {3, 4}, {4, 2}},
         {1, 4},
         std::sqrt(5.0) / 3},
        // Joints 4 (1, -1) and 5 (2, 1) close every pair without a crossing: bar 2-1 crosses bar 3-4.
        {"across one bar",
         {{0, 0, true, true}, {2, 0, false, true}, {1, 1, false, false, 0, -1}, {1, -1}, {2, 1}},
         {{1, 3}, {1, 5}, {3, 4}, {2, 4}, {2, 5}, {1, 4}},
         {2, 1},
         -0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Truss run(trussText(c.joints, Steel(), 10));
        run.optimization->initialize();
        layout(run, c.bars);
        ASSERT_EQ(run.model.GradoHiperestaticidad(1), -1);
        const int before = run.model.elements_.size();
        EXPECT_TRUE(run.optimization->EstabilizarEstructura());
        EXPECT_EQ(run.model.GradoHiperestaticidad(1), 0);
        ASSERT_EQ(run.model.elements_.size(), before + 1);
        kelo::ElementMatrixBarLinkQor* tiny = run.bar(before);
        EXPECT_EQ(tiny->nodes_[0], joint(run, c.tiny.first));
        EXPECT_EQ(tiny->nodes_[1], joint(run, c.tiny.second));
        EXPECT_TRUE(close(tiny->axialForce(), c.force));
        EXPECT_TRUE(close(tiny->values_[0], std::fabs(c.force) / 260));
        EXPECT_TRUE(close(run.optimization->objective_, run.model.mass_));
    }
}

TEST(OptimizationStabilize, MergesThatLeaveABarTooManyAreSolvedAgain) {
    // Each leg of the V has a joint in its middle, and a third support 6 (0, 1) holds the load by a bar of its
    // own: one bar short. Merging the two middle joints leaves one bar too many, and the programme solves the
    // truss again: the V, twice the load per allowable, stays.
    Truss run(trussText({{0, 0, true, true}, {2, 0, true, true}, {1, 1, false, false, 0, -1}, {0.5, 0.5}, {1.5, 0.5},
                         {0, 1, true, true}},
                        Steel(), 10));
    run.optimization->initialize();
    layout(run, {{1, 4}, {4, 3}, {2, 5}, {5, 3}, {6, 3}});
    ASSERT_EQ(run.model.GradoHiperestaticidad(1), -1);
    EXPECT_TRUE(run.optimization->EstabilizarEstructura());
    EXPECT_EQ(run.model.GradoHiperestaticidad(1), 0);
    EXPECT_EQ(run.activeBars(), 2);
    EXPECT_TRUE(joined(run, 1, 3));
    EXPECT_TRUE(joined(run, 2, 3));
    EXPECT_TRUE(close(run.optimization->objective_, 2 * 7850.0 / 260.0));
}

TEST(OptimizationSimplify, HyperstaticTrussSolvedAgain) {
    // A third support 4 (0, 1) with a bar to the loaded joint: one bar too many. The programme keeps the two
    // diagonals, the lighter way down to the supports.
    Truss run(trussText({{0, 0, true, true}, {2, 0, true, true}, {1, 1, false, false, 0, -1}, {0, 1, true, true}},
                        Steel(), 10));
    run.optimization->initialize();
    layout(run, {{1, 3}, {2, 3}, {4, 3}});
    ASSERT_EQ(run.model.GradoHiperestaticidad(1), 1);
    run.model.forceMax_ = 0.0;
    run.model.divideBars_ = false;
    run.optimization->objective_ = 1.0;
    EXPECT_TRUE(run.optimization->SimplificarEstructura());
    EXPECT_EQ(run.model.GradoHiperestaticidad(1), 0);
    EXPECT_TRUE(joined(run, 1, 3));
    EXPECT_TRUE(joined(run, 2, 3));
    EXPECT_FALSE(joined(run, 4, 3));
    EXPECT_TRUE(close(run.optimization->objective_, 2 * 7850.0 / 260.0));
}

TEST(OptimizationSimplify, MechanismNothingCanStabiliseIsInfeasible) {
    // Only the support and the loaded joint are left, on one bar: two joints cannot be stabilised.
    Truss run(trussText({{0, 0, true, true}, {1, 1, false, false, 0, -1}, {2, 0}}, Steel(), 10));
    layout(run, {{1, 2}});
    run.model.EliminarNodosInactivos(true);
    ASSERT_EQ(run.model.nodes_.size(), 2);
    ASSERT_EQ(run.model.GradoHiperestaticidad(1), -1);
    run.optimization->objective_ = 1.0;
    EXPECT_TRUE(run.optimization->SimplificarEstructura());
    EXPECT_TRUE(kelo::Optimization::isInfeasible(run.optimization->objective_));
}

TEST(OptimizationSimplify, ZeroForceBarMovesWhereItBracesBest) {
    // Supports 1 (0, 0) and 2 (0, 1); joints 3 (1, 0) and 4 (1, 1) pulled along x, each by its own horizontal
    // bar; the bracing carries nothing. The first bracing bar w moves to the pair of joints where it crosses the
    // two heavy bars most squarely, 3-4, but never between the two supports (the analysis drops such a bar,
    // and the truss was left a mechanism) nor over the support 5 (1, 0.5). When the new place cannot carry
    // the load, w goes back and the truss is what it was, to the last bit.
    struct Case {
        const char* name;
        bool support5;
        std::vector<std::pair<int, int>> bars;
        std::pair<int, int> w, after;
        bool changed;
    };
    const Case cases[] = {
        {"moved across the heavy bars", false, {{1, 3}, {1, 4}, {2, 3}, {2, 4}}, {1, 4}, {3, 4}, true},
        {"never between two supports", false, {{1, 3}, {2, 3}, {2, 4}, {3, 4}}, {2, 3}, {2, 3}, false},
        {"never over a joint, put back whole", true, {{1, 3}, {2, 3}, {2, 4}, {4, 5}}, {2, 3}, {2, 3}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Joint> joints = {{0, 0, true, true}, {0, 1, true, true}, {1, 0, false, false, 1, 0},
                                     {1, 1, false, false, 1, 0}};
        if (c.support5) joints.push_back({1, 0.5, true, true});
        Truss run(trussText(joints, Steel(), 10));
        kelo::FemQor& m = run.model;
        Optimization& o = *run.optimization;
        o.initialize();
        layout(run, c.bars);
        for (int i = 0; i < m.nodes_.size(); ++i) static_cast<kelo::NodeQor*>(m.nodes_[i])->movable_.resize(2, false);
        o.optimizeSize();
        m.CalcularLimitesMaximos();
        m.divideBars_ = false;
        kelo::ElementMatrixBarLinkQor* w = run.barBetween(c.w.first, c.w.second);
        ASSERT_NE(w, nullptr);
        struct State {
            bool active;
            double area, force, stress;
        };
        std::vector<State> before;
        for (int i = 0; i < m.elements_.size(); ++i)
            before.push_back({run.bar(i)->active_, run.bar(i)->values_[0], run.bar(i)->axialForce(), run.bar(i)->stress()});
        const double objective = o.objective_;

        EXPECT_EQ(o.SimplificarEstructura(), c.changed);
        EXPECT_EQ(run.barBetween(c.after.first, c.after.second), w);
        EXPECT_TRUE(w->active_);
        EXPECT_EQ(m.GradoHiperestaticidad(1), 0);
        ASSERT_FALSE(Optimization::isInfeasible(o.objective_));
        EXPECT_TRUE(close(o.objective_, m.mass_));
        if (c.after == c.w) {
            ASSERT_EQ(m.elements_.size(), static_cast<int>(before.size()));
            for (int i = 0; i < m.elements_.size(); ++i) {
                EXPECT_EQ(run.bar(i)->active_, before[i].active) << i;
                EXPECT_EQ(run.bar(i)->values_[0], before[i].area) << i;
                EXPECT_EQ(run.bar(i)->axialForce(), before[i].force) << i;
                EXPECT_EQ(run.bar(i)->stress(), before[i].stress) << i;
            }
            EXPECT_EQ(o.objective_, objective);
        }
    }
}

TEST(OptimizationSimplify, BarOverAJointOnTheBorderIsCut) {
    // Joint 2 has drifted onto the border line x = 0, under the bar from the support 1 to the roller 3 above
    // it: the border pass cuts that bar at joint 2, unless dividing bars is switched off.
    for (bool divide : {true, false}) {
        SCOPED_TRACE(divide);
        Truss run(trussText({{0, 0, true, true}, {0.5, 1, false, false, 1, 0}, {0, 2, true, false},
                             {1, 1, false, false, 0, -1}},
                            Steel(), 10, lines({"RESTRICCIONES_OPTIMIZACIÓN", "   NUEVOS   BORDE   X 0 1   Y 0 2"})));
        kelo::FemQor& m = run.model;
        run.optimization->initialize();
        layout(run, {{1, 2}, {1, 3}, {2, 4}, {3, 4}, {1, 4}});
        m.coordinatesNode(joint(run, 2))[0] = 0.0;
        for (int i = 0; i < m.elements_.size(); ++i) run.bar(i)->fullMatricesLocal(false, true);
        run.optimization->optimizeSize();
        m.CalcularLimitesMaximos();
        m.forceMax_ = 0.0;
        m.divideBars_ = divide;
        kelo::ElementMatrixBarLinkQor* over = run.barBetween(1, 3);
        EXPECT_EQ(run.optimization->SimplificarEstructura(), divide);
        EXPECT_EQ(m.GradoHiperestaticidad(1), 0);
        EXPECT_FALSE(Optimization::isInfeasible(run.optimization->objective_));
        EXPECT_EQ(run.barBetween(2, 3) == over, divide);
        EXPECT_EQ(joined(run, 1, 3), !divide);
        EXPECT_TRUE(joined(run, 1, 2));
    }
}

TEST(OptimizationSimplify, TwoBarJointStaysWhileItsBarsCarryForce) {
    // The free, unloaded joint 4 (0, 2) between the bars 1-4 and 4-3 goes with them only when they carry
    // nothing, that is less than 1e-4 of the largest force: otherwise they hold a load path.
    struct Case {
        double force1, force2;
        bool kept;
    };
    for (const Case& c : {Case{0.0, 0.0, false}, Case{5e-5, -5e-5, false}, Case{0.5, 0.0, true}, Case{0.0, -0.5, true}}) {
        SCOPED_TRACE(testing::Message() << c.force1 << " " << c.force2);
        Truss run(trussText({{0, 0, true, true}, {2, 0, true, true}, {1, 1, false, false, 0, -1}, {0, 2}}, Steel(), 10));
        run.optimization->initialize();
        layout(run, {{1, 3}, {2, 3}, {1, 4}, {4, 3}});
        run.barBetween(1, 3)->axialForce() = 1.0;
        run.barBetween(2, 3)->axialForce() = 1.0;
        run.barBetween(1, 4)->axialForce() = c.force1;
        run.barBetween(4, 3)->axialForce() = c.force2;
        run.model.forceMax_ = 1.0;
        run.model.divideBars_ = false;
        run.optimization->objective_ = 1.0;
        EXPECT_EQ(run.optimization->SimplificarEstructura(), !c.kept);
        EXPECT_EQ(run.model.nodes_.size(), c.kept ? 4 : 3);
        EXPECT_EQ(joined(run, 1, 4), c.kept);
        EXPECT_EQ(joined(run, 4, 3), c.kept);
    }
}

TEST(OptimizationCheck, TopologyCheckSizesTheCleanOptimumOfADegenerateProgramme) {
    // A hanger on a 5 x 3 grid: the programme's optimum runs through the grid joints on the two diagonals, so
    // it is a mechanism, and the perturbed pass adds bars of no size. The clean-up leaves the two diagonals,
    // sized: twice the load times the length per allowable, 2 for the window's load.
    const optimization_run::Layout hanger = {"Hanger", 5, 3, 2, 1, {{0, 2, true, true}, {4, 2, true, true}},
                                             {{2, 0, 0, -260.0 / 7850.0}}, 10};
    Truss run(optimization_run::layoutText(hanger));
    Optimization& o = *run.optimization;
    o.initialize();
    o.iteration_ = 0;
    o.saveResultsMatrices();
    o.optimizeTopology();
    ASSERT_TRUE(Optimization::isInfeasible(o.objective_));
    EXPECT_NO_THROW(o.checkTopology());
    EXPECT_EQ(run.model.GradoHiperestaticidad(1), 0);
    EXPECT_EQ(run.activeBars(), 2);
    EXPECT_TRUE(close(o.objective_, 2.0));
}

TEST(OptimizationCheck, StabilisedTrussThatCannotBeSizedIsAMechanism) {
    // The V on a pin and a roller gets its tie from the stabiliser; when the sizing of the result fails, the
    // truss is still a mechanism, and the check says so instead of going on with a topology of no mass.
    for (bool sizingFails : {false, true}) {
        SCOPED_TRACE(sizingFails);
        Truss run(trussText({{0, 0, true, true}, {2, 0, false, true}, {1, 1, false, false, 0, -1}}, Steel(), 10));
        Scripted& o = *run.script();
        o.initialize();
        o.iteration_ = 0;
        o.saveResultsMatrices();
        layout(run, {{1, 3}, {2, 3}});
        ASSERT_EQ(run.model.GradoHiperestaticidad(1), -1);
        if (sizingFails) o.afterSizing = [](Scripted& s) { s.objective_ = Optimization::infeasible_; };
        if (!sizingFails) {
            EXPECT_NO_THROW(o.checkTopology());
            EXPECT_EQ(run.model.GradoHiperestaticidad(1), 0);
            EXPECT_TRUE(close(o.objective_, run.model.mass_));
            continue;
        }
        const kelo::Error e = femqor_test::errorOf([&] { o.checkTopology(); });
        EXPECT_EQ(e.kind_, 3);
        EXPECT_EQ(e.message_, "Error en optimización: La topología es un mecanismo");
        EXPECT_TRUE(run.model.failed_);
    }
}

TEST(OptimizationCheck, GeometryCheckUndoesASimplificationThatAddsMass) {
    // Joint 4 has drifted next to the support 1 and is merged into it. When the simplified truss weighs more
    // than 1e-7 above the truss before (the sizing is made to say so), the simplification is undone; the
    // answer still says it changed.
    for (double factor : {1 + 2e-7, 1 + 0.5e-7}) {
        SCOPED_TRACE(factor);
        const bool undone = factor > 1 + 1e-7;
        Truss run(trussText({{0, 0, true, true}, {2, 0, true, true}, {1, 1, false, false, 0, -1}, {0.015, 0.005}},
                            Steel(), 10));
        Scripted& o = *run.script();
        o.initialize();
        layout(run, {{1, 4}, {4, 3}, {4, 2}, {2, 3}});
        o.optimizeSize();
        run.model.CalcularLimitesMaximos();
        run.model.forceMax_ = 0.0;
        run.model.divideBars_ = false;
        const double mass = o.objective_;
        o.afterSizing = [&](Scripted& s) { s.objective_ = mass * factor; };
        EXPECT_TRUE(o.checkGeometry());
        EXPECT_EQ(run.model.nodes_.size(), undone ? 4 : 3);
        EXPECT_EQ(o.objective_, undone ? mass : mass * factor);
        EXPECT_EQ(run.model.GradoHiperestaticidad(1), 0);
    }
}

/*
 * Follows a model through construction, clear, resetSelect and destruction, and checks what each
 * leaves behind. CountedNode::alive, a count outside the models, shows whether the nodes of a mesh
 * were released, so it can still be read after its model is gone. The last two tests build a
 * coupled model with CouplingModel and take the coupling out again with eliminateLineCoupling.
 */
#include <gtest/gtest.h>

#include <memory>

#include "fem_test_support.h"
#include "kelo/model/LineCoupling.h"

using namespace femtest;

TEST(FemLifecycle, FreshModelHoldsItsDefaults) {
    kelo::Fem fem;
    EXPECT_EQ(fem.numDimensions(), 0);
    EXPECT_EQ(fem.numStates_, 0);
    EXPECT_EQ(fem.numDofs_, 0);
    EXPECT_TRUE(fem.stop_);
    EXPECT_TRUE(fem.renumber_);
    EXPECT_FALSE(fem.iterative_);
    EXPECT_FALSE(fem.results_);
#ifdef QORWIN_X86
    // Storage 2 is the skyline and 3 the sparse path, so the default depends on the platform.
    EXPECT_EQ(fem.storage_, 2);
#else
    EXPECT_EQ(fem.storage_, 3);
#endif
    EXPECT_EQ(fem.progressChannel_, -1);
    EXPECT_EQ(fem.stateShown_, -1);
    EXPECT_EQ(fem.pointSelected_, -1);
    EXPECT_EQ(fem.nodeSelection_[0], -1);
    EXPECT_EQ(fem.nodeSelection_[1], -1);
    for (int index : fem.elementSelection_) EXPECT_EQ(index, -1);
    EXPECT_EQ(fem.objectSelected_, nullptr);
    EXPECT_TRUE(fem.title_.empty());
}

TEST(FemLifecycle, ClearDropsEntitiesAndMeshThroughTheOverrideAndKeepsTheSolverSettings) {
    TestFem fem;
    fem.material(1.0);
    auto* a = fem.point({0, 0});
    auto* b = fem.point({1, 0});
    fem.bar(a, b);
    fem.numStates_ = 2;
    fem.mesh(nullptr);
    ASSERT_EQ(CountedNode::alive, 2);
    // From here on fields are moved off their defaults, so that their values after clear tell a
    // reset from a kept setting. Storage 1 is the default on no platform, which makes it a usable
    // mark.
    fem.title_ = "Modelo";
    fem.storage_ = 1;
    fem.iterative_ = true;
    fem.iterations_ = 37;
    fem.errorStart_ = 12;
    fem.renumber_ = false;
    fem.integrationOrder_ = 4;
    fem.progressChannel_ = 5;
    fem.results_ = true;
    fem.stop_ = false;
    fem.stateShown_ = 1;
    fem.mass_ = 3.0;
    fem.maxStress_ = 2.0;
    fem.designModel_ = true;
    fem.elementSelection_[1] = 4;
    fem.showStiffness_ = true;
    fem.accelerations_.resize(2);
    fem.statesDefined_.push_back(true);
    // Zeroed after meshing, so that the single call expected below is the one clear makes, and it
    // is counted only if clear reaches the override in TestFem.
    fem.clearMeshCalls = 0;

    fem.clear();

    EXPECT_EQ(fem.clearMeshCalls, 1);
    EXPECT_EQ(CountedNode::alive, 0);
    EXPECT_EQ(fem.nodes_.size(), 0);
    EXPECT_EQ(fem.elements_.size(), 0);
    EXPECT_EQ(fem.points_.size(), 0);
    EXPECT_EQ(fem.lines_.size(), 0);
    EXPECT_EQ(fem.materials_.size(), 0);
    EXPECT_EQ(fem.accelerations_.rows(), 0);
    EXPECT_EQ(fem.statesDefined_.size(), 0);
    EXPECT_TRUE(fem.title_.empty());
    EXPECT_EQ(fem.numStates_, 0);
    EXPECT_TRUE(fem.renumber_);
    EXPECT_EQ(fem.integrationOrder_, 0);
    EXPECT_EQ(fem.progressChannel_, -1);
    EXPECT_FALSE(fem.results_);
    EXPECT_TRUE(fem.stop_);
    EXPECT_EQ(fem.stateShown_, -1);
    EXPECT_EQ(fem.mass_, 0.0);
    EXPECT_EQ(fem.maxStress_, 0.0);
    EXPECT_FALSE(fem.designModel_);
    EXPECT_EQ(fem.elementSelection_[1], -1);
    EXPECT_FALSE(fem.showStiffness_);
    // Kept.
    EXPECT_EQ(fem.storage_, 1);
    EXPECT_TRUE(fem.iterative_);
    EXPECT_EQ(fem.iterations_, 37);
    EXPECT_EQ(fem.errorStart_, 12);
}

TEST(FemLifecycle, DestroyingTheModelReleasesItsMesh) {
    {
        // The inner block ends the model's life before the last check, which must find no node
        // alive.
        auto fem = std::make_unique<TestFem>();
        fem->material(1.0);
        fem->bar(fem->point({0, 0}), fem->point({1, 0}));
        fem->numStates_ = 2;
        fem->mesh(nullptr);
        EXPECT_EQ(CountedNode::alive, 2);
        EXPECT_GT(fem->bytes(), 0);
    }
    EXPECT_EQ(CountedNode::alive, 0);
}

TEST(FemLifecycle, ResetSelectClearsTheStiffnessPictureOnlyWhenAskedTo) {
    TestFem fem;
    auto* l = fem.bar(fem.point({0, 0}), fem.point({1, 0}));
    for (bool all : {false, true}) {
        fem.showStiffness_ = true;
        fem.pointSelected_ = 2;
        fem.nodeSelection_[1] = 3;
        fem.elementSelection_[2] = 4;
        fem.lineSelection_ = true;
        l->selected_ = true;
        fem.objectSelected_ = &fem;
        fem.resetSelect(all);
        // With false the selection goes but the stiffness picture stays; with true both go.
        EXPECT_EQ(fem.showStiffness_, !all);
        EXPECT_EQ(fem.pointSelected_, -1);
        EXPECT_EQ(fem.nodeSelection_[1], -1);
        EXPECT_EQ(fem.elementSelection_[2], -1);
        EXPECT_FALSE(fem.lineSelection_);
        EXPECT_FALSE(l->selected_);
        EXPECT_EQ(fem.objectSelected_, nullptr);
    }
}

// A positive setting such as 5 is used as it stands. With 0 the order depends on the shape, 2 for
// the quadrilateral and 1 for the triangle, and with -1 both get 2.
TEST(FemLifecycle, GaussIntegrationOrderFollowsTheSetting) {
    struct Case {
        int setting;
        int nodes;
        int expected;
    };
    // A 4-node quadrilateral and a 3-node triangle are both of order 1.
    const Case cases[] = {{0, 4, 2}, {0, 3, 1}, {-1, 4, 2}, {-1, 3, 2}, {5, 4, 5}, {5, 3, 5}};
    kelo::Fem fem;
    for (const Case& c : cases) {
        TestElement e(c.nodes, 2, 2, 15);
        fem.integrationOrder_ = c.setting;
        EXPECT_EQ(fem.GaussIntegrationOrder(&e), c.expected) << c.setting << " " << c.nodes;
    }
}

namespace {

// Two lines and a coupling of a semi-rigid end: the coupling's second point q stands in for p.
struct CouplingModel {
    TestFem fem;
    Point* p;
    Point* q;
    TestLine* line;
    CouplingModel(bool lineEndsOnQ) {
        p = fem.point({0, 0});
        Point* far = fem.point({1, 0});
        // Made by hand and put in couplingPoints_ instead of the model's ordinary points, because
        // that is the list the elimination must take it from.
        q = new TestPoint();
        q->coordinates_ = p->coordinates_;
        q->id_ = 10;
        fem.couplingPoints_.push_back(q);
        line = fem.line(far, lineEndsOnQ ? q : p, 3);
        auto* coupling = new kelo::LineCoupling();
        // The order counts: the first point is the one that stays, the second the one that is
        // removed.
        coupling->points_.push_back(p);
        coupling->points_.push_back(q);
        fem.couplings_.push_back(coupling);
    }
};

}  // namespace

TEST(FemLifecycle, EliminateLineCouplingMovesTheLineEndAndDeletesTheCouplingPoint) {
    CouplingModel model(true);
    // The line's second end goes from q to p, and q is deleted with the coupling, so model.q may
    // not be followed after this call.
    model.fem.eliminateLineCoupling(0);
    EXPECT_EQ(model.line->points_[1], model.p);
    EXPECT_EQ(model.fem.couplings_.size(), 0);
    EXPECT_EQ(model.fem.couplingPoints_.size(), 0);
}

TEST(FemLifecycle, EliminateLineCouplingWithoutALineOnTheSecondPointChangesNothing) {
    CouplingModel model(false);
    // The line already ends on p, so there is no end to move, and both the coupling and q must
    // survive.
    model.fem.eliminateLineCoupling(0);
    EXPECT_EQ(model.fem.couplings_.size(), 1);
    ASSERT_EQ(model.fem.couplingPoints_.size(), 1);
    EXPECT_EQ(model.fem.couplingPoints_[0], model.q);
    EXPECT_EQ(model.line->points_[1], model.p);
}

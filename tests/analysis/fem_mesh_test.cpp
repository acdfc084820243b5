/*
 * Checks the nodes and elements that mesh builds from points, lines and couplings, and what the
 * next steps write on them. applyLoads, imposeDisplacements and coloringNodesElements work on an
 * existing mesh, so mesh runs before each of them, whereas numDofsNode needs only the points and
 * lines. Tests whose models have no loads, supports or combinations set numStates_ by hand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fem_test_support.h"
#include "kelo/core/Clock.h"
#include "kelo/elements/ElementMatrixMass.h"
#include "kelo/model/LineCoupling.h"

using namespace femtest;

namespace {

// The time that fakeTicks hands to the clock; a test changes it between calls to see which call of
// mesh started the clock.
int ticks = 0;
int fakeTicks() { return ticks; }

}  // namespace

TEST(FemMesh, PointNodesComeFirstThenLineNodesAndFrameLinesMakeSharedNodesFirst) {
    TestFem fem;
    fem.material(1.0);
    auto* p1 = fem.point({0, 0});
    auto* p2 = fem.point({1, 0});
    auto* p3 = fem.point({2, 0});
    auto* mass = fem.point({3, 0});
    // Type 1 makes this a mass point, which gets a node and an element of its own although no line
    // meets it.
    mass->type_ = 1;
    mass->material_ = fem.materials_[0];
    fem.numStates_ = 2;
    // The link is listed first, yet the frame line makes the node they share, with frame DOFs.
    auto* link = fem.bar(p1, p2);
    auto* frame = fem.line(p2, p3, 3);
    fem.mesh(nullptr);

    ASSERT_EQ(fem.nodes_.size(), 4);
    EXPECT_EQ(fem.nodes_[0], p1->node_);
    EXPECT_EQ(fem.nodes_[1], p2->node_);
    EXPECT_EQ(fem.nodes_[2], p3->node_);
    EXPECT_EQ(fem.nodes_[3], mass->node_);
    // The shared node needs the rotation of the frame line besides the two displacements. Had the
    // link made it first, it would have only the 2 DOFs that p1 has, with none for the frame's
    // rotation.
    EXPECT_EQ(p2->node_->dofNumbers_.size(), 3);
    EXPECT_EQ(p1->node_->dofNumbers_.size(), 2);
    ASSERT_EQ(fem.elements_.size(), 3);
    EXPECT_EQ(fem.elements_[0], mass->massElement_);
    EXPECT_EQ(fem.elements_[1], link->elements_[0]);
    EXPECT_EQ(fem.elements_[2], frame->elements_[0]);
    // Every node collected once, with its element list in model order.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(fem.nodes_[i]->number_, -1);
    ASSERT_EQ(p2->node_->elements_.size(), 2);
    EXPECT_EQ(p2->node_->elements_[0], link->elements_[0]);
    EXPECT_EQ(p2->node_->elements_[1], frame->elements_[0]);
    EXPECT_EQ(p2->node_->degree_, 2);
}

TEST(FemMesh, AMeshedModelIsMeshedOnceUntilItsMeshIsCleared) {
    // The tick source is shared by the whole program, so the former one is put back at the end for
    // later tests.
    kelo::Clock::TickSource former = kelo::Clock::setTickSource(&fakeTicks);
    TestFem fem;
    fem.material(1.0);
    fem.bar(fem.point({0, 0}), fem.point({1, 0}));
    fem.numStates_ = 2;
    ticks = 1000;
    fem.mesh(nullptr);
    Node* first = fem.nodes_[0];
    ticks = 5000;
    fem.mesh(nullptr);
    EXPECT_EQ(fem.nodes_[0], first);
    EXPECT_EQ(fem.nodes_.size(), 2);
    // Still the tick of the first call: the second one, at 5000, found the mesh in place and did
    // not restart the clock.
    EXPECT_EQ(fem.clock_.startTick_, 1000);
    fem.clearMesh();
    EXPECT_EQ(CountedNode::alive, 0);
    // The nodes are gone, so a pointer left here would dangle.
    EXPECT_EQ(fem.points_[0]->node_, nullptr);
    EXPECT_EQ(fem.lines_[0]->elements_.size(), 0);
    fem.mesh(nullptr);
    EXPECT_EQ(fem.nodes_.size(), 2);
    EXPECT_EQ(fem.clock_.startTick_, 5000);
    kelo::Clock::setTickSource(former);
}

TEST(FemMesh, ACouplingPointTakesTheShapeOfTheLargestCoupledNode) {
    TestFem fem;
    fem.material(1.0);
    auto* a = fem.point({0, 0});
    auto* b = fem.point({1, 0});
    auto* c = fem.point({1, 1});
    fem.bar(a, b);
    fem.line(b, c, 3);
    // No line meets this point, so its DOFs can come only from the coupling. Of the coupled points
    // a has 2 and b, on the frame line, has 3, so it must take 3; b stands after it in the list,
    // so looking at the points before it is not enough.
    auto* extra = new TestPoint();
    extra->coordinates_ = a->coordinates_;
    extra->id_ = 9;
    fem.couplingPoints_.push_back(extra);
    fem.numStates_ = 2;
    couple(fem, {a, extra, b});
    fem.mesh(nullptr);
    ASSERT_NE(extra->node_, nullptr);
    EXPECT_EQ(extra->node_->dofNumbers_.size(), 3);
    EXPECT_EQ(fem.nodes_.size(), 4);
    EXPECT_EQ(fem.nodes_[3], extra->node_);
}

TEST(FemMesh, AFailedMeshLeavesNoMeshAndNothingBehind) {
    TestFem fem;
    fem.material(1.0);
    auto* a = fem.point({0, 0});
    auto* b = fem.point({1, 0});
    fem.bar(a, b);
    auto* mass = fem.point({2, 0});
    mass->type_ = 1;
    // A coupling of points that nothing meshes.
    auto* lone1 = fem.point({5, 5});
    auto* lone2 = fem.point({6, 5});
    lone1->id_ = 41;
    couple(fem, {lone1, lone2});
    fem.numStates_ = 2;
    try {
        fem.mesh(nullptr);
        FAIL() << "no error";
    } catch (kelo::Error& e) {
        EXPECT_EQ(e.message_, "Error en datos: Acoplamiento en punto [41] no mallado");
        EXPECT_EQ(e.kind_, 3);
    }
    // Whatever had been built when the error came must be released, and no point or line may keep
    // a pointer to it.
    EXPECT_EQ(CountedNode::alive, 0);
    EXPECT_EQ(fem.nodes_.size(), 0);
    EXPECT_EQ(fem.elements_.size(), 0);
    for (int i = 0; i < fem.points_.size(); ++i) {
        EXPECT_EQ(fem.points_[i]->node_, nullptr);
        EXPECT_EQ(fem.points_[i]->massElement_, nullptr);
    }
    EXPECT_EQ(fem.lines_[0]->nodes_.size(), 0);
    EXPECT_EQ(fem.lines_[0]->elements_.size(), 0);

    // Mended, the model meshes.
    fem.couplings_[0]->points_[0] = a;
    fem.mesh(nullptr);
    EXPECT_EQ(fem.nodes_.size(), 4);
}

TEST(FemMesh, LoadsStartFromZeroAndTheBaseStateActsInEveryState) {
    TestFem fem;
    fem.material(1.0);
    auto* a = fem.point({0, 0});
    auto* b = fem.point({1, 0});
    fem.bar(a, b);
    fem.load(a, 0, {3.0, 4.0});
    fem.load(b, 2, {-1.0});
    fem.mesh(nullptr);
    // The second round repeats the call on the same mesh: if loads were added to those already
    // there, a would hold 6.0 instead of 3.0.
    for (int round = 0; round < 2; ++round) {
        fem.applyLoads(nullptr);
        const Node* na = a->node_;
        const Node* nb = b->node_;
        ASSERT_EQ(na->loads_.rows(), 3);
        EXPECT_EQ(na->loads_[1][0], 3.0);
        EXPECT_EQ(na->loads_[1][1], 4.0);
        // Point a has no load of its own in state 2; this value comes from state 0.
        EXPECT_EQ(na->loads_[2][0], 3.0);
        EXPECT_EQ(nb->loads_[1][0], 0.0);
        EXPECT_EQ(nb->loads_[2][0], -1.0);
        EXPECT_EQ(na->forces_[0][0], 3.0);
    }
}

TEST(FemMesh, StateAccelerationsReachTheMassPoints) {
    TestFem fem;
    fem.material(1.0);
    auto* m = fem.point({0, 0});
    m->type_ = 1;
    m->material_ = fem.materials_[0];
    fem.numStates_ = 2;
    fem.accelerations_.resize(2);
    fem.accelerations_[1].resize(2);
    fem.accelerations_[1][0] = 0.0;
    fem.accelerations_[1][1] = -9.81;
    fem.mesh(nullptr);
    fem.applyLoads(nullptr);
    ASSERT_GE(m->accelerations_.rows(), 2);
    EXPECT_EQ(m->accelerations_[1][1], -9.81);
    ASSERT_GE(m->massElement_->bodyForces_.rows(), 2);
    EXPECT_EQ(m->massElement_->bodyForces_[1][1], -9.81);
}

TEST(FemMesh, ImposedDisplacementsOfEveryDirectStateReachTheNodes) {
    TestFem fem;
    fem.material(1.0);
    auto* a = fem.point({0, 0});
    auto* b = fem.point({1, 0});
    fem.bar(a, b);
    fem.fix(a, 0, 0);
    fem.fix(b, 1, 1, 0.5);
    fem.fix(b, 2, 0, 0.25);
    fem.combine(3, {{1, 1.0}, {2, 1.0}});
    fem.mesh(nullptr);
    // The texts are kept outside the test, so those of earlier runs must go before the comparison.
    Progress::reset(false);
    fem.imposeDisplacements(&Progress::hook);
    EXPECT_EQ(Progress::texts(), (std::vector<std::string>{"Imponiendo desplazamientos", "Impuestos desplazamientos"}));
    EXPECT_TRUE(a->node_->restrained_[0][0]);
    EXPECT_TRUE(b->node_->restrained_[1][1]);
    EXPECT_EQ(b->node_->displacements_[1][1], 0.5);
    EXPECT_EQ(b->node_->displacements_[2][0], 0.25);
    // State 3 is a combination, so no restraint is imposed for it, although states 1 and 2 that
    // make it up have theirs.
    EXPECT_FALSE(b->node_->restrained_[3][0]);
}

TEST(FemMesh, AChainOfThreeBarsTakesTwoColoursOfNodesAndOfElements) {
    TestFem fem;
    fem.material(1.0);
    auto* a = fem.point({0, 0});
    auto* b = fem.point({1, 0});
    auto* c = fem.point({2, 0});
    auto* d = fem.point({3, 0});
    fem.bar(a, b);
    fem.bar(b, c);
    fem.bar(c, d);
    fem.numStates_ = 2;
    fem.mesh(nullptr);
    int nodeColours = -1, elementColours = -1;
    // Nodes that share an element must differ in colour, and so must elements that share a node.
    // Along the chain the nodes alternate 0, 1, 0, 1 and the middle bar differs from its two
    // neighbours, so two colours are enough for each.
    fem.coloringNodesElements(nodeColours, elementColours);
    EXPECT_EQ(nodeColours, 2);
    EXPECT_EQ(elementColours, 2);
    EXPECT_EQ(a->node_->color_, 0);
    EXPECT_EQ(b->node_->color_, 1);
    EXPECT_EQ(c->node_->color_, 0);
    EXPECT_EQ(fem.elements_[1]->color_, 1);
}

TEST(FemMesh, DofsOfNodesFollowTheLinesAtAPointAndTheLineType) {
    TestFem fem;
    auto* isolated = fem.point({0, 0});
    auto* mass = fem.point({1, 0});
    mass->type_ = 1;
    auto* linkEnd = fem.point({2, 0});
    auto* frameEnd = fem.point({3, 0});
    auto* springEnd = fem.point({4, 0});
    // A second point on the same spot as springEnd. Its line below has no length, which turns the
    // type 13 spring into a rotational one that needs the third DOF, while the spring of length 1
    // at springEnd needs only 2.
    auto* coincident = fem.point({4, 0});
    auto* linkLine = fem.bar(linkEnd, fem.point({2, 1}));
    auto* frameLine = fem.line(frameEnd, fem.point({3, 1}), 3);
    fem.line(springEnd, fem.point({5, 0}), 13);
    auto* rotational = fem.line(coincident, fem.point({4, 0}), 13);
    auto* field = fem.line(fem.point({6, 0}), fem.point({6, 1}), 14);
    auto* none = fem.line(fem.point({7, 0}), fem.point({7, 1}), 0);

    EXPECT_EQ(fem.numDofsNode(isolated), 0);
    EXPECT_EQ(fem.numDofsNode(mass), 2);
    EXPECT_EQ(fem.numDofsNode(linkEnd), 2);
    EXPECT_EQ(fem.numDofsNode(frameEnd), 3);
    EXPECT_EQ(fem.numDofsNode(springEnd), 2);
    EXPECT_EQ(fem.numDofsNode(coincident), 3);

    struct Case {
        kelo::Line* line;
        int frame;
        int plain;
    };
    // For the first three lines the flag decides, not the type: even a link gives 3 with true, and
    // even a frame line gives 2 with false. Type 14 has 1 and type 0 none, whatever the flag.
    const Case cases[] = {{frameLine, 3, 2}, {linkLine, 3, 2}, {rotational, 3, 2}, {field, 1, 1}, {none, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(fem.numDofsNode(c.line, true), c.frame) << c.line->elementType_;
        EXPECT_EQ(fem.numDofsNode(c.line, false), c.plain) << c.line->elementType_;
    }
}

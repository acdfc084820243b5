// Topology clean-up on hand-counted layouts: the degree of static indeterminacy, the stability of single
// joints, isolated and unstable joints switched off or bypassed, merged joints, and the completion of the
// candidate bars.
#include "topology_test_support.h"

using namespace topology_test;
using kelo::FemQor;
using kelo::Node;

namespace {

TEST(TopologyStability, DegreeOfIndeterminacy) {
    struct Case {
        const char* layout;
        bool square;
        std::initializer_list<std::pair<int, int>> bars;
        int degree, freeDofs, totalDofs;
    };
    // Joints: 1 pinned at (0,0), 2 on a roller at (1,0), 3 free at (1,1) and, for the square, 4 free at (0,1).
    const Case cases[] = {
        {"triangle", false, {{1, 2}, {2, 3}, {1, 3}}, 0, 3, 6},
        {"square with one diagonal", true, {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 3}}, 0, 5, 8},
        {"square with two diagonals", true, {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 3}, {2, 4}}, 1, 5, 8},
        {"square without diagonal: a mechanism", true, {{1, 2}, {2, 3}, {3, 4}, {4, 1}}, -1, 5, 8},
    };
    for (const Case& c : cases) {
        FemQor model;
        if (c.square) buildJoints(model, {fixed(0, 0), roller(1, 0), at(1, 1), at(0, 1)});
        else buildJoints(model, {fixed(0, 0), roller(1, 0), at(1, 1)});
        addBars(model, c.bars);
        EXPECT_EQ(model.GradoHiperestaticidad(1), c.degree) << c.layout;
        EXPECT_EQ(model.freeDofs_, c.freeDofs) << c.layout;
        EXPECT_EQ(model.totalDofs_, c.totalDofs) << c.layout;
    }

    // Inactive bars do not count; without active joints the degree is the number of active bars.
    FemQor model;
    buildJoints(model, {fixed(0, 0), roller(1, 0), at(1, 1)});
    addBars(model, {{1, 2}, {2, 3}, {1, 3}});
    model.elements_[2]->active_ = false;
    EXPECT_EQ(model.GradoHiperestaticidad(1), -1);
    for (int i = 0; i < model.nodes_.size(); ++i) model.nodes_[i]->active_ = false;
    EXPECT_EQ(model.GradoHiperestaticidad(1), 2);
    EXPECT_EQ(model.freeDofs_, 0);
    EXPECT_EQ(model.totalDofs_, 0);
    FemQor empty;
    EXPECT_EQ(empty.GradoHiperestaticidad(1), 0);
}

TEST(TopologyStability, StabilityOfOneJoint) {
    FemQor model;
    // Joint 1 free with bars to joints 2 and 3, whose directions differ by a cross product of about 1e-5;
    // joint 4 on a roller (x free) with a bar along x to 5 and one along y to 6; joint 7 fixed, no bar.
    buildJoints(model, {at(0, 0), at(1, 0), at(1, 1e-5), roller(0, 5), at(1, 5), at(0, 6), fixed(3, 3)});
    addBars(model, {{1, 2}, {1, 3}, {4, 5}, {4, 6}});
    auto j = [&](int id) { return model.nodes_[id - 1]; };
    EXPECT_TRUE(model.HayEstabilidadNodo(j(1), 1e-8));
    EXPECT_FALSE(model.HayEstabilidadNodo(j(1), 1e-4));
    EXPECT_TRUE(model.HayEstabilidadNodo(j(1), model.elements_[0], model.elements_[1], 1e-8));
    EXPECT_FALSE(model.HayEstabilidadNodo(j(1), model.elements_[0], model.elements_[1], 1e-4));
    // A free joint with one bar, or whose second bar is switched off, is not held.
    model.elements_[1]->active_ = false;
    EXPECT_FALSE(model.HayEstabilidadNodo(j(1), 1e-8));

    // The roller is held by the bar along its free direction only.
    EXPECT_TRUE(model.HayEstabilidadNodo(j(4), 1e-8));
    EXPECT_TRUE(model.HayEstabilidadNodo(j(4), model.elements_[2], 1e-8));
    EXPECT_FALSE(model.HayEstabilidadNodo(j(4), model.elements_[3], 1e-8));
    model.elements_[2]->active_ = false;
    EXPECT_FALSE(model.HayEstabilidadNodo(j(4), 1e-8));

    // A fully restrained joint is stable whatever its bars.
    EXPECT_TRUE(model.HayEstabilidadNodo(j(7), 1e-8));
    // Three directions of a plane truss always lie in one plane.
    EXPECT_FALSE(model.HayEstabilidadNodo(model.elements_[0], model.elements_[1], model.elements_[3], 1e-12));
}

TEST(TopologyStability, IsolatedJointsSwitchedOff) {
    FemQor model;
    // 1, 2 pinned; 3 held by two bars; 4 free between thin bars; 5 an unloaded roller with one bar; 6 a loaded
    // roller with one bar; 7 free without bars; 8 pinned without bars.
    buildJoints(model, {fixed(0, 0), fixed(4, 0), at(2, 2), at(2, -2), roller(6, 0), {6, 2, "LIBRE 0", 1, 0},
                        at(8, 8), fixed(9, 9)});
    addBars(model, {{1, 3}, {2, 3}, {1, 4}, {2, 4}, {3, 5}, {3, 6}});
    model.elements_[2]->values_[0] = 0.9e-7;
    model.elements_[3]->values_[0] = 0.5e-7;
    model.disactivateNodesIsolated();
    const bool jointActive[8] = {true, true, true, false, false, true, false, false};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(model.nodes_[i]->active_, jointActive[i]) << "joint " << i + 1;
    const bool barActive[6] = {true, true, false, false, false, true};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(model.elements_[i]->active_, barActive[i]) << "bar " << i;
}

TEST(TopologyStability, UnstableJointsSwitchedOffOrBypassed) {
    {
        // A free, unloaded joint between two bars at an angle carries nothing: off with both bars.
        FemQor model;
        buildJoints(model, {fixed(0, 0), fixed(4, 0), at(2, 2)});
        addBars(model, {{1, 3}, {2, 3}});
        EXPECT_TRUE(model.DesactivarNodosInestables(true, false, false));
        EXPECT_FALSE(model.nodes_[2]->active_);
        EXPECT_EQ(activeBars(model), 0);
        EXPECT_TRUE(model.nodes_[0]->active_) << "supported joints are passed over";
    }
    {
        // A joint in the middle of a straight chain is bypassed by one bar, which keeps its own area.
        FemQor model;
        buildJoints(model, {fixed(0, 0), at(1, 0), fixed(3, 0)});
        addBars(model, {{1, 2}, {2, 3}});
        model.elements_[0]->values_[0] = 2.0;
        model.elements_[1]->values_[0] = 5.0;
        EXPECT_TRUE(model.DesactivarNodosInestables(true, false, false));
        EXPECT_FALSE(model.nodes_[1]->active_);
        EXPECT_FALSE(model.elements_[0]->active_);
        kelo::ElementMatrixBarLinkQor* kept = bar(model, 1);
        ASSERT_TRUE(kept->active_);
        EXPECT_EQ(kept->nodes_[0], model.nodes_[0]);
        EXPECT_EQ(kept->nodes_[1], model.nodes_[2]);
        EXPECT_EQ(kept->values_[0], 5.0);
        EXPECT_DOUBLE_EQ(kept->length_, 3.0);
        EXPECT_DOUBLE_EQ(kept->rotation_[0][0], 1.0);
        // The far joint's bar list now holds the bypassing bar in place of the dropped one.
        EXPECT_EQ(model.nodes_[0]->elements_[0], kept);
    }
    {
        // Two parallel bars from the joint to the same far joint, and one on the other side: the duplicate
        // goes, and one bar bypasses the joint.
        FemQor model;
        buildJoints(model, {fixed(0, 0), at(1, 0), fixed(3, 0)});
        addBars(model, {{2, 1}, {2, 1}, {2, 3}});
        EXPECT_TRUE(model.DesactivarNodosInestables(true, false, false));
        EXPECT_EQ(activeBars(model), 1);
        EXPECT_TRUE(model.elements_[2]->active_);
        EXPECT_EQ(model.elements_[2]->nodes_[0], model.nodes_[0]);
        EXPECT_EQ(model.elements_[2]->nodes_[1], model.nodes_[2]);
    }
    {
        // Three bars at angles hold the joint; loaded and supported joints are never examined.
        FemQor model;
        buildJoints(model, {fixed(0, 0), fixed(4, 0), at(2, 2), fixed(2, 5), loaded(6, 2, 0, -1), roller(8, 2)});
        addBars(model, {{1, 3}, {2, 3}, {3, 4}, {2, 5}, {5, 6}});
        EXPECT_FALSE(model.DesactivarNodosInestables(true, false, false));
        EXPECT_EQ(activeBars(model), 5);
        for (int i = 0; i < model.nodes_.size(); ++i) EXPECT_TRUE(model.nodes_[i]->active_) << i;
    }
    {
        // Thin bars do not hold a joint when they are ignored: the joint's thin bars go, and the joint then
        // lies between two collinear bars.
        FemQor model;
        buildJoints(model, {fixed(0, 0), at(1, 0), fixed(2, 0), fixed(1, 1)});
        addBars(model, {{1, 2}, {2, 3}, {2, 4}});
        model.elements_[2]->values_[0] = 1e-9;
        EXPECT_TRUE(model.DesactivarNodosInestables(true, false, false));
        EXPECT_FALSE(model.elements_[2]->active_);
        EXPECT_FALSE(model.nodes_[1]->active_);
        EXPECT_EQ(activeBars(model), 1);
    }
}

TEST(TopologyStability, MergedJointsKeepTheirBars) {
    {
        // a (joint 2) is merged into b (joint 3). Both have a bar to f (joint 1): a's goes and its area is added
        // to b-f. a's bar to g (joint 4) moves to b; the bar a-b goes. b keeps its bar to h (joint 5).
        FemQor model;
        buildJoints(model, {fixed(0, 0), at(2, 1), at(2, 1.2), fixed(4, 0), fixed(2, 3)});
        addBars(model, {{2, 1}, {3, 1}, {2, 4}, {3, 5}, {2, 3}});
        for (int i = 0; i < 5; ++i) model.elements_[i]->values_[0] = i + 1.0;
        Node* f = model.nodes_[0];
        Node* b = model.nodes_[2];
        Node* g = model.nodes_[3];
        Node* h = model.nodes_[4];
        model.ColapsarNodos(model.nodes_[1], b);
        ASSERT_EQ(model.nodes_.size(), 4);
        EXPECT_EQ(model.nodes_[1], b);
        ASSERT_EQ(model.elements_.size(), 3);
        kelo::Element* bf = barBetween(model, b, f);
        kelo::Element* bg = barBetween(model, b, g);
        kelo::Element* bh = barBetween(model, b, h);
        ASSERT_TRUE(bf && bg && bh);
        EXPECT_EQ(bf->values_[0], 3.0);
        EXPECT_EQ(bg->values_[0], 3.0);
        EXPECT_EQ(bh->values_[0], 4.0);
        EXPECT_EQ(bg->nodes_[0], b) << "the moved bar keeps its end slot";
        EXPECT_DOUBLE_EQ(static_cast<kelo::ElementMatrixBar*>(bg)->length_, std::sqrt(4.0 + 1.44));
        EXPECT_EQ(b->elements_.size(), 3);
        EXPECT_EQ(model.freeDofs_, 2);
        EXPECT_EQ(model.totalDofs_, 8);
    }
    {
        // Merging a free joint into a pinned one: the moved bar that now joins two pinned joints goes.
        FemQor model;
        buildJoints(model, {fixed(0, 0), at(0.001, 0), fixed(4, 0), loaded(2, 2, 0, -1)});
        addBars(model, {{2, 3}, {2, 4}, {1, 4}, {3, 4}});
        model.elements_[1]->values_[0] = 2.0;
        model.elements_[2]->values_[0] = 3.0;
        model.ColapsarNodos(model.nodes_[1], model.nodes_[0]);
        ASSERT_EQ(model.nodes_.size(), 3);
        ASSERT_EQ(model.elements_.size(), 2);
        EXPECT_EQ(barBetween(model, model.nodes_[0], model.nodes_[1]), nullptr);
        kelo::Element* bg = barBetween(model, model.nodes_[0], model.nodes_[2]);
        ASSERT_NE(bg, nullptr);
        EXPECT_EQ(bg->values_[0], 5.0);
    }
    {
        // After the merge a free, unloaded joint between exactly two bars is replaced by the first of them.
        FemQor model;
        buildJoints(model, {fixed(0, 0), at(0.001, 0.001), at(1, 1), roller(2, 0)});
        addBars(model, {{2, 3}, {3, 4}});
        model.elements_[0]->values_[0] = 1.5;
        model.elements_[1]->values_[0] = 7.0;
        Node* b = model.nodes_[0];
        Node* d = model.nodes_[3];
        model.ColapsarNodos(model.nodes_[1], b);
        ASSERT_EQ(model.nodes_.size(), 2);
        ASSERT_EQ(model.elements_.size(), 1);
        EXPECT_EQ(model.elements_[0]->nodes_[0], b);
        EXPECT_EQ(model.elements_[0]->nodes_[1], d);
        EXPECT_EQ(model.elements_[0]->values_[0], 1.5);
        EXPECT_DOUBLE_EQ(bar(model, 0)->length_, 2.0);
        EXPECT_EQ(model.freeDofs_, 1);
    }
}

// Every bar of the model ends at joints of the model, and each is in the bar lists of both its ends: what a
// merge moves, and what the deletion of a merged joint relies on.
::testing::AssertionResult barsEndAtLiveJoints(FemQor& model) {
    for (int i = 0; i < model.elements_.size(); ++i) {
        kelo::Element* e = model.elements_[i];
        for (int end = 0; end < 2; ++end) {
            const Node* n = e->nodes_[end];
            bool live = false;
            for (int k = 0; k < model.nodes_.size() && !live; ++k) live = model.nodes_[k] == n;
            if (!live) return ::testing::AssertionFailure() << "bar " << i << " ends at a joint that is gone";
            bool listed = false;
            for (int k = 0; k < n->elements_.size() && !listed; ++k) listed = n->elements_[k] == e;
            if (!listed) return ::testing::AssertionFailure() << "bar " << i << " is not in its end's bar list";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(TopologyStability, AMergedJointLeavesNoBarEndingAtIt) {
    {
        // J (joint 4) lies in a straight chain between F (joint 2) on one side and three rollers on the other:
        // it is bypassed, and the three bars that took its place all end at F and are all in F's list. F is
        // then merged into the support S (joint 1): the three bars move to S, F-S goes (no length left) and
        // F-T would join two supports. No bar is left at F, which is deleted.
        FemQor model;
        buildJoints(model, {fixed(0, 0), at(1, 0), fixed(1, 1), at(2, 0), roller(3, 0), roller(4, 0), roller(5, 0)});
        addBars(model, {{4, 2}, {4, 5}, {4, 6}, {4, 7}, {1, 2}, {2, 3}});
        Node* S = model.nodes_[0];
        Node* F = model.nodes_[1];
        EXPECT_TRUE(model.DesactivarNodosInestables(true, false, false));
        EXPECT_FALSE(model.nodes_[3]->active_);
        model.EliminarNodosElementosInactivos(false);
        ASSERT_EQ(model.elements_.size(), 5);
        EXPECT_EQ(F->elements_.size(), 5);
        EXPECT_TRUE(barsEndAtLiveJoints(model));
        model.ColapsarNodos(F, S);
        EXPECT_TRUE(barsEndAtLiveJoints(model));
        ASSERT_EQ(model.nodes_.size(), 5);
        ASSERT_EQ(model.elements_.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(model.elements_[i]->nodes_[0], S) << i;
            EXPECT_EQ(model.elements_[i]->nodes_[1], model.nodes_[2 + i]) << i;
            EXPECT_DOUBLE_EQ(bar(model, i)->length_, 3.0 + i) << i;
        }
    }
    {
        // A bar that ends at the merged joint without being in its list moves with the others.
        FemQor model;
        buildJoints(model, {fixed(0, 0), at(0.001, 0), fixed(2, 2), fixed(4, 0), loaded(2, -1, 0, -1)});
        addBars(model, {{2, 3}, {2, 4}, {2, 5}, {1, 5}});
        Node* a = model.nodes_[1];
        Node* b = model.nodes_[0];
        a->elements_.resize(2);   // the list has lost a-5
        model.ColapsarNodos(a, b);
        EXPECT_TRUE(barsEndAtLiveJoints(model));
        EXPECT_EQ(model.nodes_.size(), 4);
        // a-3 and a-4 would join two supports; a-5 is a duplicate of the bar b-5, which takes its area.
        ASSERT_EQ(model.elements_.size(), 1);
        EXPECT_EQ(model.elements_[0]->values_[0], 2.0);
    }
    {
        // Two bars from the merged joint to one far joint: the first moves, the second is a duplicate of it
        // once moved and gives it its area.
        FemQor model;
        buildJoints(model, {fixed(0, 0), at(0.001, 0), loaded(2, 1, 0, -1), fixed(0, 2)});
        addBars(model, {{2, 3}, {2, 3}, {3, 4}});
        model.elements_[0]->values_[0] = 2.0;
        model.elements_[1]->values_[0] = 3.0;
        model.ColapsarNodos(model.nodes_[1], model.nodes_[0]);
        EXPECT_TRUE(barsEndAtLiveJoints(model));
        ASSERT_EQ(model.elements_.size(), 2);
        EXPECT_EQ(model.elements_[0]->nodes_[0], model.nodes_[0]);
        EXPECT_EQ(model.elements_[0]->values_[0], 5.0);
    }
    {
        // A free, unloaded joint with two bars to one far joint (joint 3, bars to 4): the chain reduction after a
        // merge would replace it by a bar of no length; both bars go with it instead.
        FemQor model;
        buildJoints(model, {fixed(0, 0), at(0.001, 0), at(1, 1), fixed(2, 0), loaded(1, -1, 0, -1)});
        addBars(model, {{2, 5}, {4, 5}, {3, 4}, {3, 4}});
        model.ColapsarNodos(model.nodes_[1], model.nodes_[0]);
        EXPECT_TRUE(barsEndAtLiveJoints(model));
        ASSERT_EQ(model.nodes_.size(), 3);
        EXPECT_EQ(model.elements_.size(), 2);
        for (int i = 0; i < model.elements_.size(); ++i) EXPECT_GT(bar(model, i)->length_, 1.0) << i;
    }
}

TEST(TopologyStability, CompletingTheGroundStructure) {
    FemQor model;
    // Pinned 1 and 2 with a bar between them that 3-4 would cross; 1-3 joined already by an inactive bar;
    // 1-5 would run along 1-2 through joint 2.
    buildJoints(model, {fixed(0, 0), fixed(4, 0), at(2, 2), at(2, -2), at(6, 0)});
    addBars(model, {{1, 2}, {1, 3}});
    model.elements_[1]->active_ = false;
    model.crossings_ = 0;
    Node* J[5];
    for (int i = 0; i < 5; ++i) J[i] = model.nodes_[i];
    kelo::Vector<Node*> all;
    model.completeGround(all);
    const std::pair<int, int> added[] = {{2, 3}, {1, 4}, {2, 4}, {2, 5}, {3, 5}, {4, 5}};
    ASSERT_EQ(model.elements_.size(), 8);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(model.elements_[2 + k]->nodes_[0], J[added[k].first - 1]) << k;
        EXPECT_EQ(model.elements_[2 + k]->nodes_[1], J[added[k].second - 1]) << k;
        EXPECT_TRUE(model.elements_[2 + k]->active_);
    }
    EXPECT_EQ(J[2]->elements_.size(), 3) << "bar lists rebuilt";

    // With one crossing allowed, 3-4 is added, but only from a list that holds its first joint.
    model.crossings_ = 1;
    kelo::Vector<Node*> list(1, J[3]);
    model.completeGround(list);
    EXPECT_EQ(model.elements_.size(), 8);
    list[0] = J[2];
    model.completeGround(list);
    ASSERT_EQ(model.elements_.size(), 9);
    EXPECT_EQ(model.elements_[8]->nodes_[0], J[2]);
    EXPECT_EQ(model.elements_[8]->nodes_[1], J[3]);
    model.completeGround(all);
    EXPECT_EQ(model.elements_.size(), 9) << "nothing is left to add";
}

}  // namespace

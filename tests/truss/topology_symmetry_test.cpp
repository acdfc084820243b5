// Auxiliary joints along the symmetry lines: the worked example of a gap on the line x = 0 (spread evenly,
// drawn towards a common neighbour, thinned out and refilled), the corner joints at the domain limits, the
// lines y = const, and loads that switch the upkeep off.
#include <algorithm>
#include <vector>

#include "topology_test_support.h"

using namespace topology_test;
using kelo::FemQor;
using kelo::Node;

namespace {

// A 4 x 4 domain whose left edge x = 0 (or bottom edge y = 0) is a symmetry line.
std::string domain(const char* symmetry) {
    return std::string("MÉTODO_OPTIMIZACIÓN COMPLIANCE\r\nRESTRICCIONES_OPTIMIZACIÓN\r\n   NUEVOS BORDE X 0 4 Y 0 4\r\n") +
           "SIMETRÍA_OPTIMIZACIÓN " + symmetry + "\r\n";
}

// The joints on the line x = 0, or y = 0, in list order.
std::vector<Node*> onLine(FemQor& model, int across) {
    std::vector<Node*> found;
    for (int i = 0; i < model.nodes_.size(); ++i)
        if (model.nodes_[i]->coordinates_[across] == 0.0) found.push_back(model.nodes_[i]);
    return found;
}

// The positions along the line of its inactive joints, in list order.
std::vector<double> auxiliary(FemQor& model, int across) {
    std::vector<double> along;
    for (Node* n : onLine(model, across))
        if (!n->active_) along.push_back(n->coordinates_[1 - across]);
    return along;
}

TEST(TopologySymmetry, GapOnTheLineSpreadAndDrawnToCommonJoint) {
    {
        // Structural joints at y = 0 and y = 4, each with a bar to a different joint: one joint at y = 2.
        FemQor model;
        buildJoints(model, {fixed(0, 0), at(0, 4), at(2, 1), at(2, 3)}, domain("X0"));
        addBars(model, {{1, 3}, {2, 4}, {3, 4}});
        ASSERT_EQ(model.symmetryX_, 1);
        model.addNodesSymmetry(1);
        ASSERT_EQ(model.nodes_.size(), 5);
        Node* aux = model.nodes_[4];
        EXPECT_FALSE(aux->active_);
        EXPECT_EQ(aux->coordinates_[0], 0.0);
        EXPECT_EQ(aux->coordinates_[1], 2.0);
        EXPECT_TRUE(aux->restrained_[1][0]) << "the symmetry line fixes x";
        EXPECT_FALSE(aux->restrained_[1][1]);
        EXPECT_EQ(aux->number_, 4);
        EXPECT_EQ(static_cast<kelo::NodeQor*>(aux)->jointNumber_, 0);
        EXPECT_EQ(aux->elements_.size(), 0);
    }
    // Both structural joints have a single bar, to a common joint at y = 3.
    FemQor model;
    buildJoints(model, {fixed(0, 0), at(0, 4), at(2, 3)}, domain("X0"));
    addBars(model, {{1, 3}, {2, 3}});
    model.addNodesSymmetry(1);
    EXPECT_EQ(auxiliary(model, 0), std::vector<double>({2.5}));
    EXPECT_EQ(model.nodes_.size(), 4);
    model.addNodesSymmetry(1);
    EXPECT_EQ(auxiliary(model, 0), std::vector<double>({2.5})) << "a second call leaves it there";
    EXPECT_EQ(model.nodes_.size(), 4);
    model.addNodesSymmetry(0);
    EXPECT_TRUE(auxiliary(model, 0).empty()) << "mode 0 removes it";
    EXPECT_EQ(model.nodes_.size(), 3);
    model.addNodesSymmetry(3);
    std::vector<double> three = auxiliary(model, 0);
    std::sort(three.begin(), three.end());
    EXPECT_EQ(three, std::vector<double>({1.0, 2.0, 3.0}));
    EXPECT_EQ(model.nodes_.size(), 6);
    model.addNodesSymmetry(1);
    EXPECT_EQ(auxiliary(model, 0), std::vector<double>({2.5})) << "thinned out to one, drawn again";
}

TEST(TopologySymmetry, CornerJointsAtTheDomainLimits) {
    FemQor model;
    // The lowest joint on the line stands at y = 1, above the domain's lower limit y = 0.
    buildJoints(model, {at(0, 1), fixed(0, 4), at(2, 2)}, domain("X0"));
    addBars(model, {{1, 3}, {2, 3}});
    model.addNodesSymmetry(0);
    ASSERT_EQ(model.nodes_.size(), 4);
    Node* corner = model.nodes_[3];
    EXPECT_FALSE(corner->active_);
    EXPECT_EQ(corner->coordinates_[0], 0.0);
    EXPECT_EQ(corner->coordinates_[1], 0.0);
    EXPECT_TRUE(corner->restrained_[1][0]);
    model.addNodesSymmetry(0);
    EXPECT_EQ(model.nodes_.size(), 4) << "a second call finds the corner and adds none";
    // Mode 1 fills both gaps: between the corner and y = 1, and between y = 1 and y = 4, where the joint is
    // drawn from 2.5 halfway towards the common joint at y = 2.
    model.addNodesSymmetry(1);
    std::vector<double> along = auxiliary(model, 0);
    std::sort(along.begin(), along.end());
    EXPECT_EQ(along, std::vector<double>({0.0, 0.5, 2.25}));
}

TEST(TopologySymmetry, NoCornerWhereTheLineHasNoLimit) {
    // New joints are limited in x only: the line x = 0 has no end in y, so no corner joint is made (at the
    // no-limit value it would stand two thousand million units away).
    FemQor model;
    buildJoints(model, {at(0, 1), fixed(0, 4), at(2, 2)},
                "MÉTODO_OPTIMIZACIÓN COMPLIANCE\r\nRESTRICCIONES_OPTIMIZACIÓN\r\n   NUEVOS BORDE X 0 4\r\n"
                "SIMETRÍA_OPTIMIZACIÓN X0\r\n");
    addBars(model, {{1, 3}, {2, 3}});
    model.addNodesSymmetry(1);
    ASSERT_EQ(model.nodes_.size(), 4);
    EXPECT_EQ(model.nodes_[3]->coordinates_[0], 0.0);
    EXPECT_EQ(model.nodes_[3]->coordinates_[1], 2.25);
}

TEST(TopologySymmetry, LinesOfConstantY) {
    // Antisymmetry about y = 0 fixes x on the line; the gap between x = 0 and x = 4 gets its joint at x = 2.
    FemQor model;
    buildJoints(model, {fixed(0, 0), at(4, 0), at(1, 2), at(3, 2)}, domain("-X"));
    addBars(model, {{1, 3}, {2, 4}, {3, 4}});
    ASSERT_EQ(model.symmetryY_, 0x40);
    model.addNodesSymmetry(1);
    ASSERT_EQ(model.nodes_.size(), 5);
    Node* aux = model.nodes_[4];
    EXPECT_EQ(aux->coordinates_[0], 2.0);
    EXPECT_EQ(aux->coordinates_[1], 0.0);
    EXPECT_TRUE(aux->restrained_[1][0]);
    EXPECT_FALSE(aux->restrained_[1][1]);
}

TEST(TopologySymmetry, LoadsThatBreakTheSymmetry) {
    struct Case {
        const char* symmetry;
        double fx, fy;
        bool upkeep;
    };
    // The loaded joint stands on the line x = 0.
    const Case cases[] = {
        {"X0", 1.0, 0.0, false},  // symmetry about x = 0 forbids a load across the line
        {"X0", 0.0, -1.0, true},
        {"-X0", 0.0, -1.0, false},  // antisymmetry forbids one along it
        {"-X0", 1.0, 0.0, true},
    };
    for (const Case& c : cases) {
        FemQor model;
        buildJoints(model, {fixed(0, 0), loaded(0, 4, c.fx, c.fy), at(2, 2)}, domain(c.symmetry));
        addBars(model, {{1, 3}, {2, 3}});
        model.addNodesSymmetry(1);
        EXPECT_EQ(model.nodes_.size(), c.upkeep ? 4 : 3) << c.symmetry << " " << c.fx << " " << c.fy;
    }
}

// A joint of the data on the line, without bars and held in one component only, is no auxiliary joint: when
// it is supported or loaded it stands for the structure there. It stays where the data puts it, its point
// keeps it, and the gaps on either side of it get their auxiliary joints. A plain point's joint goes as an
// auxiliary one does.
TEST(TopologySymmetry, SupportedOrLoadedJointsOfTheDataStay) {
    struct Case {
        const char* name;
        Joint joint;   // at (0, 1), on the line x = 0
        bool stays;
    };
    const Case cases[] = {
        {"on a roller along the line", {0, 1, "0 LIBRE", 0, 0}, true},
        {"loaded along the line", loaded(0, 1, 0, -1), true},
        {"neither", at(0, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FemQor model;
        buildJoints(model, {fixed(0, 0), at(0, 4), c.joint, at(2, 2)}, domain("X0"));
        addBars(model, {{1, 4}, {2, 4}});
        Node* joint = model.points_[2]->node_;
        model.addNodesSymmetry(0);
        if (!c.stays) {
            EXPECT_EQ(model.points_[2]->node_, nullptr);
            EXPECT_EQ(model.nodes_.size(), 3);
            model.addNodesSymmetry(1);
            EXPECT_EQ(auxiliary(model, 0), std::vector<double>({2.0}));
            continue;
        }
        ASSERT_EQ(model.points_[2]->node_, joint);
        EXPECT_EQ(model.nodes_.size(), 4);
        model.addNodesSymmetry(1);
        EXPECT_EQ(joint->coordinates_[0], 0.0);
        EXPECT_EQ(joint->coordinates_[1], 1.0);
        EXPECT_EQ(auxiliary(model, 0), std::vector<double>({0.5, 2.5}));
        model.addNodesSymmetry(3);
        std::vector<double> along = auxiliary(model, 0);
        std::sort(along.begin(), along.end());
        EXPECT_EQ(along, std::vector<double>({0.25, 0.5, 0.75, 1.75, 2.5, 3.25}));
        model.addNodesSymmetry(0);
        EXPECT_TRUE(auxiliary(model, 0).empty());
        EXPECT_EQ(model.points_[2]->node_, joint);
        EXPECT_EQ(joint->coordinates_[1], 1.0);
    }
}

TEST(TopologySymmetry, MobileJointOnTheLine) {
    FemQor model;
    buildJoints(model, {fixed(0, 0), roller(1, 0), {2, 0, "0 LIBRE", 0, 3}, at(3, 0)});
    auto j = [&](int id) { return model.nodes_[id - 1]; };
    EXPECT_FALSE(model.nodeMobileAxeSymmetry(j(1)));
    EXPECT_TRUE(model.nodeMobileAxeSymmetry(j(2)));
    EXPECT_FALSE(model.nodeMobileAxeSymmetry(j(3))) << "x restrained, y loaded";
    EXPECT_TRUE(model.nodeMobileAxeSymmetry(j(4)));
}

}  // namespace

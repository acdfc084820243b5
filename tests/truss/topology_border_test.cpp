// Border lines and collinear input points: overlapping collinear bars on a border line re-cut into a chain,
// close joints near a border merged by the documented preference, snapping onto the line, and the joints
// placed off three collinear input points.
#include <cmath>
#include <vector>

#include "topology_test_support.h"

using namespace topology_test;
using kelo::FemQor;
using kelo::Node;

namespace {

std::string borders(const char* limits) {
    return std::string("MÉTODO_OPTIMIZACIÓN COMPLIANCE\r\nRESTRICCIONES_OPTIMIZACIÓN\r\n   NUEVOS BORDE ") + limits + "\r\n";
}

// A joint that meshes no point, with both coordinates movable.
Node* extraJoint(FemQor& model, double x, double y) {
    kelo::Vector<double> place(2);
    place[0] = x;
    place[1] = y;
    kelo::NodeQor* joint = model.addNodeQor(model.nodes_.size(), -1, place);
    joint->movable_.resize(2, true);
    return joint;
}

TEST(TopologyBorder, CollinearBarsOnBorderLineRecut) {
    {
        // A, B, C on the line x = 0; the only bars are A-C (over B) and A-B. The first of them in the bar list
        // becomes A-B, the second B-C, each keeping its area.
        FemQor model;
        buildJoints(model, {fixed(0, 0), at(0, 1), at(0, 3), at(3, 2)}, borders("X 0 4 Y 0 4"));
        addBars(model, {{1, 3}, {1, 2}});
        model.elements_[0]->values_[0] = 2.0;
        model.elements_[1]->values_[0] = 3.0;
        Node* A = model.nodes_[0];
        Node* B = model.nodes_[1];
        Node* C = model.nodes_[2];
        EXPECT_TRUE(model.DividirElementosSuperpuestos(1e-5, true));
        ASSERT_EQ(model.elements_.size(), 2);
        EXPECT_EQ(bar(model, 0)->nodes_[0], A);
        EXPECT_EQ(bar(model, 0)->nodes_[1], B);
        EXPECT_EQ(bar(model, 0)->values_[0], 2.0);
        EXPECT_DOUBLE_EQ(bar(model, 0)->length_, 1.0);
        EXPECT_EQ(bar(model, 1)->nodes_[0], B);
        EXPECT_EQ(bar(model, 1)->nodes_[1], C);
        EXPECT_EQ(bar(model, 1)->values_[0], 3.0);
        EXPECT_DOUBLE_EQ(bar(model, 1)->length_, 2.0);
        EXPECT_EQ(B->elements_.size(), 2) << "bar lists rebuilt";
        // Nothing is left to re-cut.
        EXPECT_FALSE(model.DividirElementosSuperpuestos(1e-5, true));
    }
    {
        // With B-C as well every pair of the three is joined: a triangle of bars, nothing is re-cut.
        FemQor model;
        buildJoints(model, {fixed(0, 0), at(0, 1), at(0, 3)}, borders("X 0 4 Y 0 4"));
        addBars(model, {{1, 3}, {1, 2}, {2, 3}});
        kelo::Vector<Node*> onLine;
        bool merged = false;
        const double line[3] = {0.0, 1.0, 0.0};
        EXPECT_FALSE(model.NodosRecta(line, 1e-5, true, onLine, merged));
        EXPECT_EQ(onLine.size(), 3);
        EXPECT_FALSE(merged);
        EXPECT_FALSE(model.DividirElementosSuperpuestos(1e-5, true));
        EXPECT_EQ(model.elements_[0]->nodes_[1], model.nodes_[2]);
    }
}

TEST(TopologyBorder, DividingNeedsBarsOverJoints) {
    FemQor model;
    buildJoints(model, {at(0, 0), at(1, 1), at(2, 2), at(3, 3)});
    addBars(model, {{1, 2}, {2, 3}, {3, 4}});
    // Given out of order; the direction from the first joint to the second orders them.
    kelo::Vector<Node*> joints(4);
    joints[0] = model.nodes_[1];
    joints[1] = model.nodes_[2];
    joints[2] = model.nodes_[0];
    joints[3] = model.nodes_[3];
    // A chain without a bar over a joint is left alone (the joints are sorted along the line all the same).
    EXPECT_FALSE(model.DividirElementos(joints));
    EXPECT_EQ(joints[0], model.nodes_[0]);
    EXPECT_EQ(joints[3], model.nodes_[3]);
    // Coincident first joints, or a single bar among the joints, change nothing.
    kelo::Vector<Node*> same(2, model.nodes_[0]);
    EXPECT_FALSE(model.DividirElementos(same));
    model.elements_[1]->active_ = false;
    model.elements_[2]->active_ = false;
    EXPECT_FALSE(model.DividirElementos(joints));
    // Fewer bars than gaps: 4-1 spans 2 and 3, and the two bars go to the first two gaps from the lowest joint.
    FemQor chain;
    buildJoints(chain, {at(0, 0), at(1, 1), at(2, 2), at(3, 3)});
    addBars(chain, {{4, 1}, {2, 3}});
    kelo::Vector<Node*> all(4);
    for (int i = 0; i < 4; ++i) all[i] = chain.nodes_[i];
    EXPECT_TRUE(chain.DividirElementos(all));
    ASSERT_EQ(chain.elements_.size(), 2);
    EXPECT_EQ(chain.elements_[0]->nodes_[0], chain.nodes_[0]);
    EXPECT_EQ(chain.elements_[0]->nodes_[1], chain.nodes_[1]);
    EXPECT_EQ(chain.elements_[1]->nodes_[0], chain.nodes_[1]);
    EXPECT_EQ(chain.elements_[1]->nodes_[1], chain.nodes_[2]);
}

TEST(TopologyBorder, CloseJointsMerged) {
    // Joints B (a point's, at (0, 2)) and Q (no point's, 0.0005 of the extent 4 above it) near the line x = 0;
    // C and D are pinned, A is pinned at the origin and A-B runs along the line.
    struct Case {
        const char* what;
        int barsOfB, barsOfQ;  // bars to C, then to D
        bool qSupported;
        bool survivorIsB;
    };
    const Case cases[] = {
        {"more bars survive", 2, 1, false, true},
        {"equal bar counts: the second of the pair survives", 1, 2, false, false},
        {"a supported joint survives whatever the bars", 2, 1, true, false},
    };
    for (const Case& c : cases) {
        FemQor model;
        buildJoints(model, {fixed(0, 0), at(0, 2), fixed(2, 1), fixed(2, 3)}, borders("X 0 4 Y 0 4"));
        Node* Q = extraJoint(model, 0.0, 2.002);
        if (c.qSupported) Q->restrained_[1][0] = true;
        Node* B = model.nodes_[1];
        addBars(model, {{1, 2}});
        if (c.barsOfB > 0) addBars(model, {{2, 3}});
        if (c.barsOfB > 1) addBars(model, {{2, 4}});
        if (c.barsOfQ > 0) addBars(model, {{5, 3}});
        if (c.barsOfQ > 1) addBars(model, {{5, 4}});
        EXPECT_TRUE(model.DividirElementosSuperpuestos(1e-5, false)) << c.what;
        ASSERT_EQ(model.nodes_.size(), 4) << c.what;
        const bool bLeft = model.nodes_[1] == B;
        EXPECT_EQ(bLeft, c.survivorIsB) << c.what;
        EXPECT_EQ(model.points_[1]->node_ == B, c.survivorIsB) << c.what << ": the point loses a merged joint";
        Node* survivor = c.survivorIsB ? B : Q;
        // The survivor holds every bar to the pinned joints, one each.
        EXPECT_NE(barBetween(model, survivor, model.nodes_[0]), nullptr) << c.what;
        EXPECT_NE(barBetween(model, survivor, model.nodes_[2]), nullptr) << c.what;
    }

    // Two joints that both mesh input points are never merged, however close.
    FemQor model;
    buildJoints(model, {fixed(0, 0), at(0, 2), at(0, 2.002), fixed(2, 1)}, borders("X 0 4 Y 0 4"));
    addBars(model, {{1, 2}, {2, 4}, {3, 4}});
    EXPECT_FALSE(model.DividirElementosSuperpuestos(1e-5, false));
    EXPECT_EQ(model.nodes_.size(), 4);
}

// Every bar's stored length and direction are those its joints give where they stand now.
::testing::AssertionResult barsMeasuredFromTheirJoints(FemQor& model) {
    for (int i = 0; i < model.elements_.size(); ++i) {
        const kelo::ElementMatrixBarLinkQor* e = bar(model, i);
        const double dx = e->nodes_[1]->coordinates_[0] - e->nodes_[0]->coordinates_[0];
        const double dy = e->nodes_[1]->coordinates_[1] - e->nodes_[0]->coordinates_[1];
        const double length = std::sqrt(dx * dx + dy * dy);
        if (e->length_ != length || e->rotation_[0][0] != dx / length || e->rotation_[0][1] != dy / length)
            return ::testing::AssertionFailure() << "bar " << i << " measured " << e->length_ << " long, stands "
                                                 << length;
    }
    return ::testing::AssertionSuccess();
}

TEST(TopologyBorder, SnappingOntoBorderLine) {
    FemQor model;
    // A (a point's joint) and Q (no point's) lie 1e-5 above the line y = 0, joined to B along it.
    buildJoints(model, {at(0, 0.00001), fixed(4, 0), fixed(2, 2)}, borders("X 0 4 Y 0 4"));
    Node* A = model.nodes_[0];
    static_cast<kelo::NodeQor*>(A)->movable_.resize(2, true);
    Node* Q = extraJoint(model, 2.0, 0.00001);
    addBars(model, {{1, 3}, {4, 2}, {1, 2}});
    kelo::Vector<Node*> onLine;
    bool merged = false;
    const double bottom[3] = {-0.0, 0.0, 1.0};
    // Without `move` nothing is touched.
    model.NodosRecta(bottom, 1e-5, false, onLine, merged);
    EXPECT_EQ(onLine.size(), 3);
    EXPECT_EQ(A->coordinates_[1], 0.00001);
    model.NodosRecta(bottom, 1e-5, true, onLine, merged);
    EXPECT_EQ(A->coordinates_[1], 0.0);
    EXPECT_EQ(Q->coordinates_[1], 0.0);
    // The bars of the joints that moved are measured from where they stand: the truss is sized as it is.
    EXPECT_TRUE(barsMeasuredFromTheirJoints(model));
    EXPECT_FALSE(static_cast<kelo::NodeQor*>(Q)->movable_[1]) << "held on the horizontal line";
    EXPECT_TRUE(static_cast<kelo::NodeQor*>(Q)->movable_[0]);
    EXPECT_TRUE(static_cast<kelo::NodeQor*>(A)->movable_[1]) << "an input point's joint stays movable";
    EXPECT_FALSE(merged);
    // Farther than the tolerance from the line: not gathered.
    Q->coordinates_[1] = 0.0001;
    model.NodosRecta(bottom, 1e-5, false, onLine, merged);
    EXPECT_EQ(onLine.size(), 2);
    // A degenerate line gathers nothing.
    const double none[3] = {1.0, 0.0, 0.0};
    EXPECT_FALSE(model.NodosRecta(none, 1e-5, true, onLine, merged));
    EXPECT_EQ(onLine.size(), 0);
}

TEST(TopologyBorder, JointsOffCollinearInputPoints) {
    struct Case {
        const char* limits;
        std::vector<std::pair<double, double>> added;
    };
    const Case cases[] = {
        {"X -1 3 Y -1 1", {{1, -1}, {1, 1}}},  // equal margins 0: both, the first at (1, -1)
        {"X -1 3 Y -1 2", {{1, 1}}},           // (1, 1) is further inside
    };
    for (const Case& c : cases) {
        FemQor model;
        buildJoints(model, {fixed(0, 0), at(1, 0), roller(2, 0)}, borders(c.limits));
        addBars(model, {{1, 2}, {2, 3}});
        model.ComprobarAlineacionPuntos();
        const int n = static_cast<int>(c.added.size());
        ASSERT_EQ(model.nodes_.size(), 3 + n) << c.limits;
        ASSERT_EQ(model.elements_.size(), 2 + 3 * n) << c.limits;
        for (int k = 0; k < n; ++k) {
            Node* apex = model.nodes_[3 + k];
            EXPECT_EQ(apex->coordinates_[0], c.added[k].first) << c.limits;
            EXPECT_EQ(apex->coordinates_[1], c.added[k].second) << c.limits;
            EXPECT_TRUE(static_cast<kelo::NodeQor*>(apex)->groundNode_);
            // Joined by a bar from each input joint, in list order.
            for (int i = 0; i < 3; ++i) {
                kelo::Element* e = model.elements_[2 + 3 * k + i];
                EXPECT_EQ(e->nodes_[0], model.nodes_[i]) << c.limits;
                EXPECT_EQ(e->nodes_[1], apex) << c.limits;
            }
            EXPECT_EQ(apex->elements_.size(), 3) << c.limits;
        }
        EXPECT_EQ(model.freeDofs_, 3 + 2 * n) << c.limits;
    }
}

TEST(TopologyBorder, InputPointsOffOneLineLeftAlone) {
    struct Case {
        const char* what;
        double y3;
        const char* extra;
        bool added;
    };
    const Case cases[] = {
        {"within 1e-6 of the line", 0.9e-6, "", true},
        {"1e-6 off the line", 1e-6, "", false},
        {"any symmetry", 0.0, "SIMETRÍA_OPTIMIZACIÓN X0\r\n", false},
    };
    for (const Case& c : cases) {
        FemQor model;
        buildJoints(model, {fixed(0, 0), at(1, 0), roller(2, c.y3)}, borders("X -1 3 Y -1 2") + c.extra);
        addBars(model, {{1, 2}, {2, 3}});
        model.ComprobarAlineacionPuntos();
        EXPECT_EQ(model.nodes_.size(), c.added ? 4 : 3) << c.what;
    }
    // A single input point spans no line: nothing is added.
    FemQor single;
    buildJoints(single, {fixed(0, 0)}, borders("X -1 3 Y -1 2"));
    single.CalcularLimitesMaximos();
    single.ComprobarAlineacionPuntos();
    EXPECT_EQ(single.nodes_.size(), 1);
    EXPECT_EQ(single.elements_.size(), 0);
}

}  // namespace

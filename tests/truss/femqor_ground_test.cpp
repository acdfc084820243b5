// The ground structure: candidate bars between the joints, overlapping candidates removed, loads and supports
// on the joints, free degrees of freedom; symmetry restraints of new joints and deletions.
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "femqor_test_support.h"
#include "kelo/elements/Element.h"
#include "truss/ElementMatrixBarLinkQor.h"
#include "truss/NodeQor.h"

using namespace femqor_test;
using kelo::FemQor;
using kelo::NodeQor;

namespace {

class FemQorGround : public testing::Test {
protected:
    void SetUp() override { useTrussVocabulary(); }
};

// A model of the given point lines, supports and loads (state 1), meshed and prepared.
void build(FemQor& model, std::initializer_list<const char*> points, std::initializer_list<const char*> supports,
           std::initializer_list<const char*> loads) {
    std::string text = "PUNTOS\r\n";
    for (const char* p : points) text += std::string(p) + "\r\n";
    text += lines({"MATERIALES", "1 YOUNG 210000 DENSIDAD 7850 TENSIÓN 260", "PROPIEDADES", "1 0.0001",
                   "ELEMENTOS_NODOS", "ARTICULADO 1 1", "DESPLAZAMIENTOS_GLOBALES_PUNTOS"});
    for (const char* s : supports) text += std::string(s) + "\r\n";
    text += "CARGAS_GLOBALES_PUNTOS\r\n";
    for (const char* l : loads) text += std::string(l) + "\r\n";
    ASSERT_FALSE(readText(model, text));
    model.fem(nullptr, false);
}

// The bars as pairs of point identifiers, the earlier joint first.
std::set<std::pair<int, int>> bars(const FemQor& model) {
    std::set<std::pair<int, int>> result;
    for (int e = 0; e < model.elements_.size(); ++e) {
        const kelo::Element* bar = model.elements_[e];
        int ids[2] = {0, 0};
        for (int k = 0; k < 2; ++k)
            for (int p = 0; p < model.points_.size(); ++p)
                if (model.points_[p]->node_ == bar->nodes_[k]) ids[k] = model.points_[p]->id_;
        result.insert({ids[0], ids[1]});
    }
    return result;
}

TEST_F(FemQorGround, CandidateCountsAndFreeDofs) {
    // Grids of 3 x 2 joints numbered 1 2 3 (y = 0) and 4 5 6 (y = 1): 15 pairs, of which the rows' long bars
    // (1-3, 4-6) pass through the middle joints.
    const char* grid[] = {"1 0 0", "2 1 0", "3 2 0", "4 0 1", "5 1 1", "6 2 1"};
    const struct {
        const char* name;
        std::initializer_list<const char*> supports;
        int bars;
        int freeDofs;
    } cases[] = {
        // No pins: 15 pairs, 2 overlaps.
        {"no pins", {"1 1 LIBRE 0"}, 13, 11},
        // Pins side by side (1, 2): pair 1-2 is not made; at joint 3, bar 3-1 overlaps 3-2.
        {"pins side by side", {"1:2 1 0 0"}, 12, 8},
        // Pins apart (1, 3): pair 1-3 is not made; 1-2 and 2-3 stay.
        {"pins apart", {"1,3 1 0 0"}, 13, 8},
        // Every joint of the lower row pinned: none of their pairs.
        {"lower row pinned", {"1:3 1 0 0"}, 11, 6},
    };
    for (const auto& c : cases) {
        FemQor model;
        std::string text = "PUNTOS\r\n";
        for (const char* p : grid) text += std::string(p) + "\r\n";
        text += lines({"MATERIALES", "1 YOUNG 1 DENSIDAD 1 TENSIÓN 1", "PROPIEDADES", "1 1", "ELEMENTOS_NODOS",
                       "ARTICULADO 1 1", "DESPLAZAMIENTOS_GLOBALES_PUNTOS"});
        for (const char* s : c.supports) text += std::string(s) + "\r\n";
        text += "CARGAS_GLOBALES_PUNTOS\r\n5 1 0 -1\r\n";
        ASSERT_FALSE(readText(model, text));
        model.fem(nullptr, false);
        EXPECT_EQ(model.nodes_.size(), 6) << c.name;
        EXPECT_EQ(model.elements_.size(), c.bars) << c.name;
        model.GradosLibertad(1);
        EXPECT_EQ(model.freeDofs_, c.freeDofs) << c.name;
        EXPECT_EQ(model.totalDofs_, 12) << c.name;
    }
}

TEST_F(FemQorGround, CollinearJoints) {
    // None fixed: the long bar passes through the middle joint.
    FemQor free;
    build(free, {"1 0 0", "2 1 0", "3 2 0"}, {}, {"2 1 0 -1"});
    EXPECT_EQ(bars(free), (std::set<std::pair<int, int>>{{1, 2}, {2, 3}}));
    // Both ends pinned: their pair is never made; the middle joint hangs between them.
    FemQor pinned;
    build(pinned, {"1 0 0", "2 1 0", "3 2 0"}, {"1 1 0 0", "3 1 0 0"}, {"2 1 0 -1"});
    EXPECT_EQ(bars(pinned), (std::set<std::pair<int, int>>{{1, 2}, {2, 3}}));
    pinned.GradosLibertad(1);
    EXPECT_EQ(pinned.freeDofs_, 2);
    EXPECT_EQ(pinned.totalDofs_, 6);
    // Four on a line in shuffled order: only neighbours stay joined, each bar from the earlier point.
    FemQor four;
    build(four, {"1 3 0", "2 0 0", "3 2 0", "4 1 0"}, {}, {"1 1 0 -1"});
    EXPECT_EQ(bars(four), (std::set<std::pair<int, int>>{{1, 3}, {2, 4}, {3, 4}}));
    // The overlap found at a joint whose two bars leave it at the angle pi from either side (one bar runs
    // towards the joint, the other away from it): 2-1 and 2-3 both point to -x from joint 2. The pins 1 and 3
    // have no bar between them, so joint 2 is where the long bar 1-2 is met first.
    FemQor across;
    build(across, {"1 0 0", "2 2 0", "3 1 0", "4 1 1"}, {"1 1 0 0", "3 1 0 0"}, {"4 1 0 -1"});
    EXPECT_EQ(bars(across), (std::set<std::pair<int, int>>{{1, 4}, {2, 3}, {2, 4}, {3, 4}}));
}

TEST_F(FemQorGround, TwoFreeJointsAndAFixedOne) {
    FemQor model;
    build(model, {"1 0 0", "2 1 0", "3 0 1"}, {"1 1 0 0"}, {"3 1 0 -1"});
    EXPECT_EQ(model.elements_.size(), 3);
    model.GradosLibertad(1);
    EXPECT_EQ(model.freeDofs_, 4);
    EXPECT_EQ(model.totalDofs_, 6);
    // The pipeline numbered the free and fixed components alike and put the supports and loads on the joints.
    EXPECT_EQ(model.numDofs_, 6);
    EXPECT_TRUE(model.nodes_[0]->restrained_[1][0] && model.nodes_[0]->restrained_[1][1]);
    EXPECT_EQ(model.loadNode(model.nodes_[2])[1], -1.0);
    EXPECT_EQ(model.nodes_[2]->loads_[1][1], -1.0);
    EXPECT_FALSE(model.imposedNode(model.nodes_[1])[0]);
    // Bars weigh with the tension density until an analysis gives them forces.
    double mass = 0.0;
    for (int e = 0; e < model.elements_.size(); ++e) mass += 0.0001 * model.lengthElement(model.elements_[e]) * 7850;
    EXPECT_DOUBLE_EQ(model.mass_, mass);
    for (int e = 0; e < model.elements_.size(); ++e) {
        const kelo::Element* bar = model.elements_[e];
        EXPECT_EQ(bar->material_, model.materials_[0]);
        EXPECT_EQ(bar->values_.size(), 5);
        EXPECT_EQ(bar->values_[0], 0.0001);
        EXPECT_TRUE(bar->active_);
    }
    // The joints' bar lists.
    EXPECT_EQ(model.nodes_[0]->elements_.size(), 2);
}

TEST_F(FemQorGround, AllFixedJointsAndNoState) {
    // Two fully fixed joints get no bar; a fixed and a free one get one.
    FemQor fixed;
    build(fixed, {"1 0 0", "2 1 0", "3 0 1"}, {"1:2 1 0 0"}, {"3 1 0 -1"});
    EXPECT_EQ(bars(fixed), (std::set<std::pair<int, int>>{{1, 3}, {2, 3}}));
    // Without a load state 1 every joint counts as fixed: no bar at all.
    FemQor stateless;
    ASSERT_FALSE(readText(stateless, lines({"PUNTOS", "1 0 0", "2 1 0", "MATERIALES", "1 YOUNG 1", "PROPIEDADES",
                                            "1 1", "ELEMENTOS_NODOS", "ARTICULADO 1 1"})));
    stateless.mesh(nullptr);
    EXPECT_EQ(stateless.nodes_.size(), 2);
    EXPECT_EQ(stateless.elements_.size(), 0);
    // Without pin-jointed elements no point gets a joint.
    FemQor none;
    ASSERT_FALSE(readText(none, lines({"PUNTOS", "1 0 0", "2 1 0"})));
    none.mesh(nullptr);
    EXPECT_EQ(none.nodes_.size(), 0);
    EXPECT_EQ(none.points_[0]->node_, nullptr);
    EXPECT_FALSE(none.isThereLink());
    EXPECT_TRUE(fixed.isThereLink());
}

TEST_F(FemQorGround, MeshingAgainChangesNothing) {
    FemQor model;
    build(model, {"1 0 0", "2 1 0", "3 0 1"}, {"1 1 0 0"}, {"3 1 0 -1"});
    model.elements_[0]->active_ = false;
    kelo::Node* first = model.nodes_[0];
    model.mesh(nullptr);
    EXPECT_EQ(model.nodes_[0], first);
    EXPECT_EQ(model.elements_.size(), 3);
    EXPECT_FALSE(model.elements_[0]->active_);
    // After clearing the mesh it is built afresh.
    model.clearMesh();
    EXPECT_EQ(model.nodes_.size(), 0);
    EXPECT_EQ(model.points_[0]->node_, nullptr);
    model.mesh(nullptr);
    EXPECT_EQ(model.elements_.size(), 3);
    EXPECT_TRUE(model.elements_[0]->active_);
}

TEST_F(FemQorGround, MaximumLength) {
    FemQor model;
    model.maximumLength_ = 1.2;
    build(model, {"1 0 0", "2 1 0", "3 0 1", "4 1 1"}, {"1 1 0 0"}, {"4 1 0 -1"});
    // The two diagonals (1.414) go.
    EXPECT_EQ(bars(model), (std::set<std::pair<int, int>>{{1, 2}, {1, 3}, {2, 4}, {3, 4}}));
}

TEST_F(FemQorGround, EqualBarsInOneDirection) {
    // Joints b and c coincide: bars a-b and a-c leave joint a in one direction with equal lengths, and the
    // later one in a's list goes. Bars b-d and c-e give b and c the second bar the clean-up asks for.
    FemQor model;
    ASSERT_FALSE(readText(model, headText() + "CARGAS_GLOBALES_PUNTOS\r\n1 1 0 1\r\n"));
    auto joint = [&model](double x, double y, int number) {
        kelo::Vector<double> c(2, 0.0);
        c[0] = x;
        c[1] = y;
        return model.addNodeQor(-1, number, c);
    };
    NodeQor* a = joint(0, 0, 0);
    NodeQor* b = joint(1, 0, 1);
    NodeQor* c = joint(1, 0, 2);
    NodeQor* d = joint(0, 1, 3);
    NodeQor* e = joint(0, -1, 4);
    model.elements_.resize(4);
    model.addElementLinkQor(model.elements_[0], a, b);
    model.addElementLinkQor(model.elements_[1], a, c);
    model.addElementLinkQor(model.elements_[2], b, d);
    model.addElementLinkQor(model.elements_[3], c, e);
    kelo::Element* kept = model.elements_[0];
    model.EliminarElementosSuperpuestos();
    ASSERT_EQ(model.elements_.size(), 3);
    EXPECT_EQ(model.elements_[0], kept);
    EXPECT_EQ(model.elements_[1]->nodes_[0], b);
    EXPECT_EQ(a->elements_.size(), 1);
    EXPECT_EQ(c->elements_.size(), 1);
    EXPECT_EQ(model.nodes_.size(), 5);
}

TEST_F(FemQorGround, PairsKeptAreThoseNoJointInterrupts) {
    // On joints at whole coordinates the overlap clean-up keeps exactly the pairs with no third joint inside
    // their segment, leaving out the pairs of two fully held joints.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> joints;
        std::vector<int> held;  // points fixed in both directions
        int roller;             // a point held vertically only, 0 none
    };
    auto grid = [](int nx, int ny) {
        std::vector<std::pair<int, int>> g;
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j) g.push_back({i, j});
        return g;
    };
    const Case cases[] = {
        {"grid 4 x 4", grid(4, 4), {}, 1},
        {"grid 5 x 3, left column held", grid(5, 3), {1, 2, 3}, 0},
        {"slanted line and scattered joints", {{0, 0}, {3, 1}, {6, 2}, {9, 3}, {1, 5}, {2, -1}, {4, 4}, {8, 0}, {5, 2}},
         {2, 6}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> points, supports;
        for (std::size_t i = 0; i < c.joints.size(); ++i)
            points.push_back(std::to_string(i + 1) + " " + std::to_string(c.joints[i].first) + " " +
                             std::to_string(c.joints[i].second));
        for (int h : c.held) supports.push_back(std::to_string(h) + " 1 0 0");
        if (c.roller > 0) supports.push_back(std::to_string(c.roller) + " 1 LIBRE 0");
        std::string text = "PUNTOS\r\n";
        for (const std::string& p : points) text += p + "\r\n";
        text += lines({"MATERIALES", "1 YOUNG 210000 DENSIDAD 7850 TENSIÓN 260", "PROPIEDADES", "1 0.0001",
                       "ELEMENTOS_NODOS", "ARTICULADO 1 1", "DESPLAZAMIENTOS_GLOBALES_PUNTOS"});
        for (const std::string& h : supports) text += h + "\r\n";
        text += "CARGAS_GLOBALES_PUNTOS\r\n" + std::to_string(c.joints.size()) + " 1 0 -1\r\n";
        FemQor model;
        ASSERT_FALSE(readText(model, text));
        model.fem(nullptr, false);

        std::set<std::pair<int, int>> expected;
        const int n = static_cast<int>(c.joints.size());
        auto held = [&c](int id) { return std::find(c.held.begin(), c.held.end(), id) != c.held.end(); };
        for (int a = 0; a < n; ++a)
            for (int b = a + 1; b < n; ++b) {
                if (held(a + 1) && held(b + 1)) continue;
                const long long ax = c.joints[a].first, ay = c.joints[a].second;
                const long long dx = c.joints[b].first - ax, dy = c.joints[b].second - ay;
                bool interrupted = false;
                for (int k = 0; k < n && !interrupted; ++k) {
                    if (k == a || k == b) continue;
                    const long long kx = c.joints[k].first - ax, ky = c.joints[k].second - ay;
                    const long long along = kx * dx + ky * dy;
                    interrupted = kx * dy - ky * dx == 0 && along > 0 && along < dx * dx + dy * dy;
                }
                if (!interrupted) expected.insert({a + 1, b + 1});
            }
        EXPECT_EQ(bars(model), expected);
        EXPECT_EQ(model.elements_.size(), static_cast<int>(expected.size()));
    }
}

TEST_F(FemQorGround, SymmetryRestraintsOfNewJoints) {
    // Border limits x in [0, 10], y in [0, 4]; each case: symmetry words, the joint's place, the restraints.
    const struct {
        int symmetryX, symmetryY;
        double x, y;
        bool fixX, fixY;
        int axes;
    } cases[] = {
        {0x01, 0, 0.0, 2.0, true, false, 0},
        {0x10, 0, 0.0, 2.0, false, true, 0},
        {0x01, 0, 0.0 + 2e-6, 2.0, false, false, -1},
        {0x01, 0, 0.0 + 5e-7, 2.0, true, false, 0},
        {0x02, 0, 10.0, 2.0, true, false, 0},
        {0x20, 0, 10.0, 2.0, false, true, 0},
        {0x02, 0, 0.0, 2.0, false, false, -1},
        {0x01, 0x04, 0.0, 0.0, true, true, 2},
        {0x21, 0, 0.0, 2.0, true, true, 0},
        {0, 0x04, 5.0, 0.0, false, true, 1},
        {0, 0x40, 5.0, 0.0, true, false, 1},
        {0, 0x80, 5.0, 4.0, true, false, 1},
        {0, 0x80, 5.0, 0.0, false, false, -1},
        {0x10, 0x04, 0.0, 0.0, false, true, 2},
        {0x01, 0x40, 0.0, 0.0, true, false, 2},
    };
    for (const auto& c : cases) {
        FemQor model;
        ASSERT_FALSE(readText(model, headText() + lines({"CARGAS_GLOBALES_PUNTOS", "1 1 0 1",
                                                        "RESTRICCIONES_OPTIMIZACIÓN", "NUEVOS BORDE X 0 10 Y 0 4"})));
        model.symmetryX_ = c.symmetryX;
        model.symmetryY_ = c.symmetryY;
        kelo::Vector<double> x(2, 0.0);
        x[0] = c.x;
        x[1] = c.y;
        NodeQor* joint = model.addNodeQor(3, 12, x);
        EXPECT_EQ(model.nodes_[model.nodes_.size() - 1], joint);
        EXPECT_EQ(joint->number_, 3);
        EXPECT_EQ(joint->jointNumber_, 12);
        // Once both components are restrained the joint no longer counts as lying on a line.
        EXPECT_EQ(model.nodeAxeSymmetry(joint), c.fixX && c.fixY ? -1 : c.axes)
            << c.symmetryX << " " << c.symmetryY << " " << c.x;
        EXPECT_EQ(joint->restrained_[1][0], c.fixX) << c.symmetryX << " " << c.symmetryY << " " << c.x;
        EXPECT_EQ(joint->restrained_[1][1], c.fixY) << c.symmetryX << " " << c.symmetryY << " " << c.x;
    }
}

TEST_F(FemQorGround, HeldJointIsOnNoSymmetryLine) {
    FemQor model;
    ASSERT_FALSE(readText(model, headText() + lines({"CARGAS_GLOBALES_PUNTOS", "1 1 0 1",
                                                    "RESTRICCIONES_OPTIMIZACIÓN", "NUEVOS BORDE X 0 10 Y 0 4"})));
    model.symmetryX_ = 0x01;
    kelo::Vector<double> x(2, 0.0);
    NodeQor* joint = model.addNodeQor(-1, 0, x);
    joint->restrained_[1] = false;
    joint->forces_[1][0] = 2.0;
    joint->forces_[1][1] = -1.0;
    EXPECT_EQ(model.nodeAxeSymmetry(joint), -1);
    model.imposeSymmetryNode(joint);
    EXPECT_FALSE(joint->restrained_[1][0]);
    joint->forces_[1][1] = 0.0;
    EXPECT_EQ(model.nodeAxeSymmetry(joint), 0);
}

TEST_F(FemQorGround, DeletingSwitchedOffJointsAndBars) {
    FemQor model;
    build(model, {"1 0 0", "2 1 0", "3 0 1", "4 1 1"}, {"1 1 0 0"}, {"4 1 0 -1"});
    ASSERT_EQ(model.elements_.size(), 6);
    // Switch off joint 1 (restrained) and joint 2 (free), and the bars that end at them.
    kelo::Node* j1 = model.nodes_[0];
    kelo::Node* j3 = model.nodes_[2];
    model.nodes_[0]->active_ = false;
    model.nodes_[1]->active_ = false;
    for (int e = 0; e < model.elements_.size(); ++e) {
        kelo::Element* bar = model.elements_[e];
        if (!bar->nodes_[0]->active_ || !bar->nodes_[1]->active_) bar->active_ = false;
    }
    model.EliminarNodosElementosInactivos(false);
    // The restrained joint stays, the free one goes and its point loses it.
    ASSERT_EQ(model.nodes_.size(), 3);
    EXPECT_EQ(model.nodes_[0], j1);
    EXPECT_EQ(model.nodes_[1], j3);
    EXPECT_EQ(model.points_[1]->node_, nullptr);
    EXPECT_EQ(model.points_[0]->node_, j1);
    EXPECT_EQ(bars(model), (std::set<std::pair<int, int>>{{3, 4}}));
    EXPECT_EQ(j1->elements_.size(), 0);
    EXPECT_EQ(j3->elements_.size(), 1);
    // With `all` the restrained one goes too.
    model.EliminarNodosInactivos(true);
    EXPECT_EQ(model.nodes_.size(), 2);
    EXPECT_EQ(model.points_[0]->node_, nullptr);
}

}  // namespace

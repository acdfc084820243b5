// Lines in the truss model: the truss line kinds mesh into truss joints (and bars), and the ground structure
// takes the lines' joints and bars before the pairs of joints.
#include <cmath>
#include <vector>

#include "femqor_test_support.h"
#include "kelo/elements/ElementMatrixSpring.h"
#include "kelo/model/Property.h"
#include "kelo/model/Undefined.h"
#include "truss/ElementMatrixBarLinkQor.h"
#include "truss/LineQor.h"
#include "truss/NodeQor.h"

using namespace femqor_test;
using kelo::FemQor;
using kelo::NodeQor;

namespace {

class FemQorLines : public testing::Test {
protected:
    void SetUp() override { useTrussVocabulary(); }
};

// A model of these points (identifiers 1, 2, ...), one material and one property; with `bars` the pin-jointed
// bars of the ground structure, and the supports and loads of load state 1.
void build(FemQor& model, std::initializer_list<const char*> points, bool bars,
           std::initializer_list<const char*> supports = {}, std::initializer_list<const char*> loads = {}) {
    std::string text = "PUNTOS\r\n";
    for (const char* p : points) text += std::string(p) + "\r\n";
    text += lines({"MATERIALES", "1 YOUNG 210000 DENSIDAD 7850 TENSIÓN 260", "PROPIEDADES", "1 0.0001"});
    if (bars) text += lines({"ELEMENTOS_NODOS", "ARTICULADO 1 1"});
    text += "DESPLAZAMIENTOS_GLOBALES_PUNTOS\r\n";
    for (const char* s : supports) text += std::string(s) + "\r\n";
    text += "CARGAS_GLOBALES_PUNTOS\r\n";
    for (const char* l : loads) text += std::string(l) + "\r\n";
    ASSERT_FALSE(readText(model, text));
    // The truss load state, also where no support or load made it.
    if (model.numStates_ < 2) model.numStates_ = 2;
}

// A line of the model through the points of these identifiers, with the model's material and property.
template <class L>
L* addLine(FemQor& model, std::initializer_list<int> points, int type, int divisions) {
    L* line = new L;
    model.lines_.push_back(line);
    line->id_ = model.lines_.size();
    for (int id : points) line->points_.push_back(model.points_[id - 1]);
    line->elementType_ = type;
    line->divisions_ = divisions;
    line->material_ = model.materials_[0];
    line->properties_.push_back(model.properties_[0]);
    line->determineParameters();
    return line;
}

void expectAt(const kelo::Node* joint, double x, double y, double tolerance = 1e-12) {
    ASSERT_NE(joint, nullptr);
    EXPECT_NEAR(joint->coordinates_[0], x, tolerance);
    EXPECT_NEAR(joint->coordinates_[1], y, tolerance);
}

int indexOf(const FemQor& model, const kelo::Node* joint) {
    for (int i = 0; i < model.nodes_.size(); ++i)
        if (model.nodes_[i] == joint) return i;
    return -1;
}

}  // namespace

// The polynomial line's own meshing: truss joints at the divisions, and bars between consecutive joints only
// when it has a link span; a line fixed whole in the truss load state has none.
TEST_F(FemQorLines, PolynomialLineMeshesJointsAndItsOwnBars) {
    const struct {
        const char* name;
        int span;          // undefined, 1 or 3
        bool fixedWhole;
        int bars;
    } cases[] = {{"no span", kelo::Undefined::integer_, false, 0},
                 {"span 1", 1, false, 4},
                 {"span 3: still consecutive joints only", 3, false, 4},
                 {"fixed whole", 1, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FemQor model;
        build(model, {"1 0 0", "2 4 0"}, false);
        auto* line = addLine<kelo::LinePolynomialQor>(model, {1, 2}, 2, 4);
        EXPECT_EQ(line->linkSpan_, kelo::Undefined::integer_);
        EXPECT_FALSE(line->ownMesh_);
        line->ownMesh_ = true;
        line->linkSpan_ = c.span;
        if (c.fixedWhole) {
            line->restrained_.resize(2);
            line->restrained_[1].resize(2, true);
        }
        model.mesh(nullptr);

        ASSERT_EQ(line->nodes_.size(), 5);
        EXPECT_EQ(line->nodes_[0], model.points_[0]->node_);
        EXPECT_EQ(line->nodes_[4], model.points_[1]->node_);
        ASSERT_EQ(model.nodes_.size(), 5);
        for (int i = 0; i < 5; ++i) {
            ASSERT_NE(dynamic_cast<NodeQor*>(line->nodes_[i]), nullptr) << i;
            expectAt(line->nodes_[i], i, 0.0);
            if (i > 0 && i < 4) {
                EXPECT_EQ(line->nodes_[i]->coordinateR_, -1.0 + i * 0.5) << i;
            }
        }
        ASSERT_EQ(line->elementNodes_.rows(), 4);
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(line->elementNodes_[s][0], line->nodes_[s]);
            EXPECT_EQ(line->elementNodes_[s][1], line->nodes_[s + 1]);
        }
        ASSERT_EQ(model.elements_.size(), c.bars);
        for (int b = 0; b < c.bars; ++b) {
            auto* bar = dynamic_cast<kelo::ElementMatrixBarLinkQor*>(model.elements_[b]);
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->nodes_[0], line->nodes_[b]);
            EXPECT_EQ(bar->nodes_[1], line->nodes_[b + 1]);
            EXPECT_EQ(bar->material_, model.materials_[0]);
            EXPECT_EQ(bar->values_[0], 0.0001);
            EXPECT_DOUBLE_EQ(bar->length_, 1.0);
            for (int v = 0; v < bar->nodes_[0]->values_.size(); ++v) EXPECT_EQ(bar->nodes_[0]->values_[v], 0.0);
        }
    }
}

// A three-point polynomial line meets its middle point at r = 0 only with an even division count: then that
// joint is the middle point's; with an odd count the middle point gets no joint.
TEST_F(FemQorLines, MiddlePointOfAThreePointLine) {
    for (int divisions : {3, 4}) {
        SCOPED_TRACE(divisions);
        FemQor model;
        build(model, {"1 0 0", "2 1 1", "3 2 0"}, false);
        auto* line = addLine<kelo::LinePolynomialQor>(model, {1, 2, 3}, 2, divisions);
        line->ownMesh_ = true;
        model.mesh(nullptr);
        ASSERT_EQ(line->nodes_.size(), divisions + 1);
        EXPECT_EQ(model.nodes_.size(), divisions + 1);
        if (divisions % 2 == 1) {
            EXPECT_EQ(model.points_[1]->node_, nullptr);
        } else {
            EXPECT_EQ(line->nodes_[2], model.points_[1]->node_);
            expectAt(line->nodes_[2], 1.0, 1.0);
        }
        // Joints on the parabola through the three points.
        for (int i = 0; i <= divisions; ++i) {
            const double x = line->nodes_[i]->coordinates_[0];
            EXPECT_NEAR(line->nodes_[i]->coordinates_[1], x * (2.0 - x), 1e-12) << i;
        }
    }
}

// With the base meshing (no own mesh) the line's elements are the library's kind for its element type, on
// the truss joints.
TEST_F(FemQorLines, PolynomialLineWithoutOwnMeshUsesTheLinesElements) {
    FemQor model;
    build(model, {"1 0 0", "2 3 0"}, false);
    auto* line = addLine<kelo::LinePolynomialQor>(model, {1, 2}, 2, 3);
    model.mesh(nullptr);
    ASSERT_EQ(model.elements_.size(), 3);
    EXPECT_EQ(dynamic_cast<kelo::ElementMatrixBarLinkQor*>(model.elements_[0]), nullptr);
    EXPECT_NE(dynamic_cast<kelo::ElementMatrixBarLink*>(model.elements_[0]), nullptr);
    EXPECT_EQ(model.elements_[2]->nodes_[1], model.points_[1]->node_);
    EXPECT_NE(dynamic_cast<NodeQor*>(line->nodes_[1]), nullptr);
}

// A spline's division joint that falls on an interior defining point becomes that point's joint.
TEST_F(FemQorLines, SplineGivesADefiningPointTheJointOnIt) {
    FemQor model;
    // Collinear points: the spline is the straight line, and with 4 equal divisions a joint falls on (1, 0).
    build(model, {"1 0 0", "2 1 0", "3 2 0"}, false);
    auto* line = addLine<kelo::LineSplineQor>(model, {1, 2, 3}, 2, 4);
    model.mesh(nullptr);
    ASSERT_EQ(line->nodes_.size(), 5);
    for (int i = 0; i < 5; ++i) expectAt(line->nodes_[i], 0.5 * i, 0.0, 1e-9);
    EXPECT_EQ(model.points_[1]->node_, line->nodes_[2]);
    EXPECT_EQ(model.nodes_.size(), 5);
}

TEST_F(FemQorLines, ArcJointsOnCircleAndEllipse) {
    {
        // A quarter circle of radius 2 about (1, 1) in four divisions.
        FemQor model;
        build(model, {"1 3 1", "2 1 1", "3 1 3"}, false);
        auto* arc = addLine<kelo::LineArcQor>(model, {1, 2, 3}, 2, 4);
        model.mesh(nullptr);
        ASSERT_EQ(arc->nodes_.size(), 5);
        EXPECT_EQ(model.points_[1]->node_, nullptr);   // the centre
        for (int i = 0; i < 5; ++i) {
            const double theta = i * 3.141592653589793 / 8;
            expectAt(arc->nodes_[i], 1 + 2 * std::cos(theta), 1 + 2 * std::sin(theta));
        }
    }
    {
        // A quarter ellipse of semi-axes 2 (x) and 1 (y): the joint at the polar angle of 45 degrees lies on it
        // where y = x.
        FemQor model;
        build(model, {"1 2 0", "2 0 0", "3 0 1"}, false);
        auto* arc = addLine<kelo::LineArcQor>(model, {1, 2, 3}, 2, 2);
        model.mesh(nullptr);
        ASSERT_EQ(arc->nodes_.size(), 3);
        expectAt(arc->nodes_[1], 2 / std::sqrt(5.0), 2 / std::sqrt(5.0));
    }
    {
        // 30 divisions of a half circle: 31 joints, of which the 14 next to each end move out, the first and
        // last interior ones most, so that the end chords do not cut inside the circle.
        FemQor model;
        build(model, {"1 1 0", "2 0 0", "3 -1 0.0000000001"}, false);
        auto* arc = addLine<kelo::LineArcQor>(model, {1, 2, 3}, 2, 30);
        model.mesh(nullptr);
        ASSERT_EQ(arc->nodes_.size(), 31);
        const double step = arc->angleEnd_ - arc->angleStart_;
        const double push = 1.0 / std::cos(step / 30) - 1.0;
        for (int i = 1; i <= 29; ++i) {
            const double rho = std::hypot(arc->nodes_[i]->coordinates_[0], arc->nodes_[i]->coordinates_[1]);
            double expected = 1.0;
            if (i <= 14) expected = 1.0 + (15.0 - i) / 14.0 * push;
            if (i >= 16) expected = 1.0 + (i - 15.0) / 14.0 * push;
            EXPECT_NEAR(rho, expected, 1e-12) << i;
        }
    }
}

// Lines lead the ground structure: the points' joints come first in point order, then each line's own
// joints; the lines' bars open the bar list and the pairs follow. A pair that doubles a line bar goes in the
// overlap clean-up.
TEST_F(FemQorLines, GroundStructureTakesTheLinesFirst) {
    FemQor model;
    build(model, {"1 0 0", "2 4 0", "3 2 2"}, true, {"1 1 0 0"}, {"3 1 0 -1"});
    auto* line = addLine<kelo::LinePolynomialQor>(model, {1, 2}, 2, 2);
    line->ownMesh_ = true;
    line->linkSpan_ = 1;
    model.mesh(nullptr);

    kelo::Node* p1 = model.points_[0]->node_;
    kelo::Node* p2 = model.points_[1]->node_;
    kelo::Node* p3 = model.points_[2]->node_;
    kelo::Node* middle = line->nodes_[1];
    ASSERT_EQ(model.nodes_.size(), 4);
    EXPECT_EQ(model.nodes_[0], p1);
    EXPECT_EQ(model.nodes_[1], p2);
    EXPECT_EQ(model.nodes_[2], p3);
    EXPECT_EQ(model.nodes_[3], middle);
    expectAt(middle, 2.0, 0.0);

    // Line bars 1-m and m-2 first; of the pairs 1-2 passes over m and 1-m, 2-m double the line's bars.
    const int expected[5][2] = {{0, 3}, {3, 1}, {0, 2}, {1, 2}, {2, 3}};
    ASSERT_EQ(model.elements_.size(), 5);
    for (int b = 0; b < 5; ++b) {
        EXPECT_EQ(indexOf(model, model.elements_[b]->nodes_[0]), expected[b][0]) << b;
        EXPECT_EQ(indexOf(model, model.elements_[b]->nodes_[1]), expected[b][1]) << b;
        EXPECT_TRUE(model.elements_[b]->active_) << b;
    }
    EXPECT_EQ(model.elements_[0], line->elements_[0]);
    EXPECT_EQ(model.elements_[1], line->elements_[1]);
    // Every joint knows its bars, and the supports reached the joints.
    EXPECT_EQ(middle->elements_.size(), 3);
    EXPECT_TRUE(p1->restrained_[1][0]);
}

// A spring line ties the structure to a joint outside it: the spring's end without loads leaves the ground
// structure (the first end, unless it carries loads), and no candidate bar reaches it.
TEST_F(FemQorLines, SpringLineKeepsItsUnloadedEndOutOfTheGroundStructure) {
    const struct {
        const char* name;
        std::initializer_list<const char*> loads;
        int outside;   // point whose joint leaves the ground structure
    } cases[] = {{"first end unloaded", {"3 1 0 -1"}, 4}, {"first end loaded", {"4 1 1 0"}, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FemQor model;
        build(model, {"1 0 0", "2 2 0", "3 1 1", "4 1 3"}, true, {"1:2 1 0 0"}, c.loads);
        addLine<kelo::LinePolynomialQor>(model, {4, 3}, 13, 1);
        model.mesh(nullptr);
        ASSERT_EQ(model.nodes_.size(), 4);
        kelo::Node* out = model.points_[c.outside - 1]->node_;
        EXPECT_FALSE(static_cast<NodeQor*>(out)->groundNode_);
        ASSERT_NE(dynamic_cast<kelo::ElementMatrixSpring*>(model.elements_[0]), nullptr);
        // The spring, then the pairs that avoid the outside joint (1-2 is fixed at both ends).
        EXPECT_EQ(model.elements_.size(), 3);   // the spring and 1-3, 2-3 (or 1-4, 2-4)
        for (int b = 1; b < model.elements_.size(); ++b) {
            EXPECT_NE(model.elements_[b]->nodes_[0], out) << b;
            EXPECT_NE(model.elements_[b]->nodes_[1], out) << b;
        }
    }
}

// An arc's centre is no joint of the structure; a line without elements but with supports still gives its
// joints to the ground structure.
TEST_F(FemQorLines, SupportedArcWithoutElementsGivesJointsButNotItsCentre) {
    FemQor model;
    build(model, {"1 1 0", "2 0 0", "3 0 1", "4 2 2"}, true, {"1 1 0 0", "3 1 0 0"}, {"4 1 0 -1"});
    auto* arc = addLine<kelo::LineArcQor>(model, {1, 2, 3}, 0, 2);
    arc->restrained_.resize(2);
    arc->restrained_[1].resize(2, false);
    model.mesh(nullptr);
    EXPECT_EQ(model.points_[1]->node_, nullptr);
    ASSERT_EQ(arc->nodes_.size(), 3);
    ASSERT_EQ(model.nodes_.size(), 4);
    EXPECT_EQ(model.nodes_[3], arc->nodes_[1]);
    expectAt(arc->nodes_[1], std::sqrt(0.5), std::sqrt(0.5));
    // Pairs among 1, 3, 4 and the arc's joint (1-3 both fixed): five.
    EXPECT_EQ(model.elements_.size(), 5);
}

// Without pin-jointed bars only the lines mesh: their joints and bars, and no point gets a joint.
TEST_F(FemQorLines, WithoutPairBarsOnlyTheLinesMesh) {
    FemQor model;
    build(model, {"1 0 0", "2 2 0", "3 1 1"}, false);
    auto* line = addLine<kelo::LinePolynomialQor>(model, {1, 2}, 2, 2);
    line->ownMesh_ = true;
    line->linkSpan_ = 1;
    model.mesh(nullptr);
    EXPECT_EQ(model.nodes_.size(), 3);
    EXPECT_EQ(model.elements_.size(), 2);
    EXPECT_EQ(model.points_[2]->node_, nullptr);
    // A second call finds the joints in place and changes nothing.
    model.mesh(nullptr);
    EXPECT_EQ(model.nodes_.size(), 3);
    EXPECT_EQ(model.elements_.size(), 2);
}

// The loads of a line reach the truss joints as the library's own load step gives them: distributed and
// punctual, next to the points' loads of the same state.
TEST_F(FemQorLines, LineLoadsReachTheJointsAsTheLibraryGivesThem) {
    auto distributed = [](kelo::Line& line) {
        kelo::Matrix<double> slot(4, 1, 0.0);
        slot[1][0] = -5.0;   // y component, over the whole line (start and end distances 0)
        line.distributedGlobal_.resize(2, 50);
        line.distributedGlobal_[1][0] = slot;
    };
    auto punctual = [](kelo::Line& line) {
        kelo::Vector<double> slot(3, 0.0);
        slot[1] = -5.0;
        slot[2] = 1.0;   // at the middle of the line
        line.loadsGlobal_.resize(2, 50);
        line.loadsGlobal_[1][0] = slot;
    };
    const struct {
        const char* name;
        std::function<void(kelo::Line&)> load;
    } cases[] = {{"distributed", distributed}, {"punctual", punctual}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FemQor model;
        build(model, {"1 0 0", "2 2 0", "3 1 1"}, true, {"1 1 0 0", "2 1 LIBRE 0"}, {"3 1 0 -1"});
        auto* line = addLine<kelo::LinePolynomialQor>(model, {1, 2}, 2, 2);
        line->ownMesh_ = true;
        line->linkSpan_ = 1;
        model.mesh(nullptr);
        c.load(*line);
        ASSERT_EQ(line->nodes_.size(), 3);

        model.applyLoads(nullptr);
        std::vector<double> truss;
        for (int i = 0; i < model.nodes_.size(); ++i)
            for (int k = 0; k < 2; ++k) truss.push_back(model.nodes_[i]->loads_[1][k]);
        EXPECT_NEAR(line->nodes_[1]->loads_[1][1], -5.0, 1e-12);
        EXPECT_EQ(model.points_[2]->node_->loads_[1][1], -1.0);

        model.kelo::Fem::applyLoads(nullptr);
        for (int i = 0; i < model.nodes_.size(); ++i)
            for (int k = 0; k < 2; ++k) EXPECT_EQ(truss[2 * i + k], model.nodes_[i]->loads_[1][k]) << i << " " << k;
    }
}

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kelo/core/Error.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"
#include "kelo/model/Property.h"

using kelo::Error;
using kelo::Node;
using kelo::Point;

namespace {

// A plane point with state rows 0 and 1, meshed into a node of `dofs` components.
struct Fixture {
    Point p;
    explicit Fixture(int dofs = 2) {
        p.id_ = 7;
        p.coordinates_.resize(2);
        p.coordinates_[0] = 1.0;
        p.coordinates_[1] = 2.0;
        p.meshNode(dofs, dofs, 2, 0);
        p.imposed_.resize(2);
        p.restrained_.resize(2);
        p.angles_.resize(2);
    }
    ~Fixture() { delete p.node_; }
    void restrain(int state, int component, double value, double angle) {
        p.imposed_[state].resize(2, 0.0);
        p.restrained_[state].resize(2, false);
        p.imposed_[state][component] = value;
        p.restrained_[state][component] = true;
        p.angles_[state].resize(1, angle);
    }
};

std::string messageOf(Point& p, int state) {
    try {
        p.imposeDisplacement(state);
    } catch (const Error& e) {
        EXPECT_EQ(e.kind_, 3);
        return e.message_;
    }
    return "";
}

}  // namespace

TEST(Point, FreshPointIsUnmeshedWithUndefinedIdAndSize) {
    Point p;
    EXPECT_EQ(p.id_, -2147483647);
    EXPECT_EQ(p.type_, 0);
    EXPECT_EQ(p.meshSize_, -2147483647.0);
    EXPECT_FALSE(p.allLinkEnd_);
    EXPECT_EQ(p.material_, nullptr);
    EXPECT_EQ(p.property_, nullptr);
    EXPECT_EQ(p.node_, nullptr);
    EXPECT_EQ(p.massElement_, nullptr);
    EXPECT_EQ(p.coordinates_.size(), 0);
}

TEST(Point, MeshNodeMakesOneNodeWithCoordinatesAndPropertyValues) {
    kelo::Property property;
    property.values_.resize(2);
    property.values_[0] = 3.0;
    property.values_[1] = 4.0;
    Point p;
    p.coordinates_.resize(3, 0.0);
    p.coordinates_[2] = 5.0;
    p.meshNode(3, 3, 2, 0);
    ASSERT_NE(p.node_, nullptr);
    Node* node = p.node_;
    EXPECT_EQ(node->coordinates_.size(), 3);
    EXPECT_EQ(node->coordinates_[2], 5.0);
    EXPECT_EQ(node->dofNumbers_.size(), 3);
    EXPECT_EQ(node->values_.size(), 0);
    EXPECT_EQ(node->displacements_.rows(), 2);
    p.property_ = &property;
    p.meshNode(3, 3, 2, 0);
    EXPECT_EQ(p.node_, node);
    ASSERT_EQ(node->values_.size(), 2);
    EXPECT_EQ(node->values_[1], 4.0);
    delete node;
}

TEST(Point, CopySharesNodeAndMassElement) {
    Fixture f;
    f.restrain(1, 0, 0.5, 0.0);
    Point q;
    q = f.p;
    EXPECT_EQ(q.node_, f.p.node_);
    EXPECT_EQ(q.id_, 7);
    ASSERT_EQ(q.imposed_.rows(), 2);
    EXPECT_EQ(q.imposed_[1][0], 0.5);
    f.p.imposed_[1][0] = 1.0;
    EXPECT_EQ(q.imposed_[1][0], 0.5);
    Point r(q);
    EXPECT_EQ(r.node_, f.p.node_);
}

TEST(Point, RestraintsOfAStateReachTheNodeWithTheirAngle) {
    Fixture f;
    f.p.node_->displacements_[1][1] = 0.3;   // a value another point left there
    f.restrain(1, 0, 0.01, 0.25);
    f.p.imposeDisplacement(1);
    Node* n = f.p.node_;
    EXPECT_TRUE(n->restrained_[1][0]);
    EXPECT_EQ(n->displacements_[1][0], 0.01);
    EXPECT_FALSE(n->restrained_[1][1]);
    EXPECT_EQ(n->displacements_[1][1], 0.3);
    ASSERT_GE(n->angles_.rows(), 2);
    ASSERT_EQ(n->angles_[1].size(), 1);
    EXPECT_EQ(n->angles_[1][0], 0.25);
    // State 0 untouched.
    EXPECT_FALSE(n->restrained_[0][0]);
}

TEST(Point, SkewSupportMetAgainTurnsTheValueAlreadyImposed) {
    Fixture f;
    Node* n = f.p.node_;
    // The node already carries a skew support at 0.3 rad, restrained in X with 0.02, Y holding 0.005.
    n->angles_.resize(2);
    n->angles_[1].push_back(0.3);
    n->restrained_[1][0] = true;
    n->displacements_[1][0] = 0.02;
    n->displacements_[1][1] = 0.005;
    f.restrain(1, 1, -0.04, 0.1);   // this point restrains Y only, at 0.1 rad
    f.p.imposeDisplacement(1);
    const double a = 0.3 - 0.1;
    EXPECT_DOUBLE_EQ(n->displacements_[1][0], std::cos(a) * 0.02 - std::sin(a) * 0.005);
    EXPECT_TRUE(n->restrained_[1][0]);
    EXPECT_EQ(n->displacements_[1][1], -0.04);
    EXPECT_TRUE(n->restrained_[1][1]);
    EXPECT_EQ(n->angles_[1][0], 0.1);

    // Restraining X only: Y is turned when the node restrains it already.
    Fixture g;
    Node* m = g.p.node_;
    m->angles_.resize(2);
    m->angles_[1].push_back(0.0);
    m->restrained_[1][1] = true;
    m->displacements_[1][0] = 0.01;
    m->displacements_[1][1] = 0.02;
    g.restrain(1, 0, 0.5, 0.0);
    g.p.imposeDisplacement(1);
    // Angle 0: sn = 0 and cs = 1, so Y keeps sn x0 + cs y0 = 0.02 and stays restrained.
    EXPECT_EQ(m->displacements_[1][1], 0.02);
    EXPECT_TRUE(m->restrained_[1][1]);
    EXPECT_EQ(m->displacements_[1][0], 0.5);
}

TEST(Point, EmptyOrMissingRowsImposeNothing) {
    Fixture f;
    f.p.imposed_[1].resize(2, 0.0);   // values but no restrained component
    f.p.restrained_[1].resize(2, false);
    f.p.imposeDisplacement(1);
    f.p.imposeDisplacement(0);
    f.p.imposeDisplacement(5);        // a state beyond the point's rows
    EXPECT_FALSE(f.p.node_->restrained_[1][0]);
    EXPECT_EQ(f.p.node_->angles_.rows(), 0);
}

TEST(Point, DataErrorsNameThePoint) {
    Point p;
    p.id_ = 12;
    p.coordinates_.resize(2, 0.0);
    p.imposed_.resize(2);
    p.imposeDisplacement(1);   // empty row, no node: nothing to do
    p.imposed_[1].resize(2, 0.0);
    EXPECT_EQ(messageOf(p, 1), "Error en datos: Punto no mallado [12] con desplazamiento global");

    // A restrained component the node does not have is refused before anything changes.
    Fixture f;
    f.p.imposed_[1].resize(3, 0.0);
    f.p.restrained_[1].resize(3, false);
    f.p.restrained_[1][0] = true;
    f.p.restrained_[1][2] = true;
    f.p.angles_[1].resize(1, 0.0);
    EXPECT_EQ(messageOf(f.p, 1), "Error en datos: Punto [7] con desplazamiento global no válido");
    EXPECT_FALSE(f.p.node_->restrained_[1][0]);
    // So is a restrained component without its imposed value.
    Fixture g;
    g.p.imposed_[1].resize(1, 0.0);
    g.p.restrained_[1].resize(2, true);
    EXPECT_EQ(messageOf(g.p, 1), "Error en datos: Punto [7] con desplazamiento global no válido");
}

TEST(Point, HingedFrameEndFixesTheRotationInEveryCall) {
    Fixture f(3);
    f.p.allLinkEnd_ = true;
    f.p.node_->displacements_[0][2] = 0.7;
    f.p.imposeDisplacement(0);
    EXPECT_TRUE(f.p.node_->restrained_[0][2]);
    EXPECT_EQ(f.p.node_->displacements_[0][2], 0.0);
    EXPECT_FALSE(f.p.node_->restrained_[0][0]);
    f.restrain(1, 1, 0.2, 0.0);
    f.p.imposeDisplacement(1);
    EXPECT_TRUE(f.p.node_->restrained_[1][2]);
    EXPECT_TRUE(f.p.node_->restrained_[1][1]);

    // In space the three rotations are fixed.
    Point q;
    q.coordinates_.resize(3, 0.0);
    q.allLinkEnd_ = true;
    q.meshNode(6, 6, 1, 0);
    q.node_->displacements_[0] = 1.0;
    q.imposeDisplacement(0);
    for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(q.node_->restrained_[0][j], j >= 3) << j;
        EXPECT_EQ(q.node_->displacements_[0][j], j >= 3 ? 0.0 : 1.0) << j;
    }
    delete q.node_;
}

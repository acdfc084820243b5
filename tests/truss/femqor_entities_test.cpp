// The truss entities and the model's lifecycle: defaults, copies, the joint a point meshes, the mass rule of
// the bars, clearing and the status text.
#include <cmath>
#include <limits>

#include "femqor_test_support.h"
#include "truss/ElementMatrixBarLinkQor.h"
#include "truss/MaterialQor.h"
#include "truss/NodeQor.h"
#include "truss/PointQor.h"

using namespace femqor_test;
using kelo::ElementMatrixBarLinkQor;
using kelo::FemQor;
using kelo::MaterialQor;
using kelo::NodeQor;
using kelo::PointQor;

namespace {

TEST(FemQorEntities, JointDefaultsAndCopies) {
    NodeQor joint(2, 2);
    EXPECT_EQ(joint.coordinates_.size(), 2);
    EXPECT_EQ(joint.dofNumbers_.size(), 2);
    EXPECT_EQ(joint.values_.size(), 5);
    EXPECT_EQ(joint.restrained_.rows(), 2);
    // A fresh joint links to itself, so the link checks after the copies below can tell a copied
    // address from one set anew.
    EXPECT_EQ(joint.link_, &joint);
    EXPECT_EQ(joint.jointNumber_, -1);
    EXPECT_TRUE(joint.groundNode_);
    EXPECT_EQ(joint.freeDofIndex_.size(), 2);
    EXPECT_EQ(joint.freeDofIndex_[1], -1);
    EXPECT_EQ(joint.variableIndex_.size(), 2);
    EXPECT_EQ(joint.variableIndex_[0], -1);
    EXPECT_EQ(joint.movable_.size(), 0);
    EXPECT_EQ(joint.stresses_[1].size(), 2);
    EXPECT_EQ(joint.stresses_[1][1], 0.0);

    NodeQor other(2, 2);
    other.coordinates_[0] = 3.0;
    other.jointNumber_ = 7;
    other.movable_.resize(2, true);
    // The source differs from a fresh joint in its coordinate, its number and the size of
    // movable_, so each check below fails if that field was skipped.
    joint = other;
    // Assignment copies everything, the link too: the target links where the source links.
    EXPECT_EQ(joint.link_, &other);
    EXPECT_EQ(joint.jointNumber_, 7);
    EXPECT_EQ(joint.coordinates_[0], 3.0);
    EXPECT_EQ(joint.identity_, other.identity_);
    NodeQor copy(other);
    EXPECT_EQ(copy.link_, &other);
    EXPECT_TRUE(copy.movable_[1]);
    // Two joints built alike still get different identities, so the equal identity after the
    // assignment above can only have been copied.
    EXPECT_NE(NodeQor(2, 2).identity_, NodeQor(2, 2).identity_);
}

TEST(FemQorEntities, PointMeshesOneJointOfItsOwnDimension) {
    PointQor point;
    point.coordinates_.resize(3, 0.0);
    // The third coordinate shows where the joint's size comes from: no argument of meshNode is 3,
    // so the joint must take the point's own three coordinates.
    point.coordinates_[2] = 4.0;
    point.meshNode(2, 1, 2, 5);
    auto* joint = dynamic_cast<NodeQor*>(point.node_);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->coordinates_.size(), 3);
    EXPECT_EQ(joint->coordinates_[2], 4.0);
    // A second call with the same arguments keeps the joint already there, so addresses held
    // elsewhere stay valid and nothing is made twice.
    point.meshNode(2, 1, 2, 5);
    EXPECT_EQ(point.node_, joint);
    // The test deletes the joint itself; from here on node_ holds a dead address and must not be
    // followed.
    delete joint;

    // Assigning points copies the point's data, not its limits.
    PointQor a, b;
    b.id_ = 4;
    b.lowerLimits_.resize(2, 1.0);
    a = b;
    EXPECT_EQ(a.id_, 4);
    EXPECT_EQ(a.lowerLimits_.size(), 0);
}

TEST(FemQorEntities, MaterialValuesStartUndefined) {
    MaterialQor material;
    // The start value is a negative sentinel, which tells a property that was never given from one
    // given as zero.
    EXPECT_EQ(material.youngCompression_, -2147483647.0);
    EXPECT_EQ(material.densityCompression_, -2147483647.0);
    EXPECT_EQ(material.stressTension_, -2147483647.0);
    EXPECT_EQ(material.stressCompression_, -2147483647.0);
    material.stressCompression_ = 130.0;
    material.young_ = 5.0;
    // The copy is taken after two fields changed, so it must carry their present values and not
    // the start values of a new material.
    MaterialQor copy(material);
    EXPECT_EQ(copy.stressCompression_, 130.0);
    EXPECT_EQ(copy.young_, 5.0);
}

// A bar of area 2 and length 5 between two joints, in a material with densities 10 (tension) and 30.
struct Bar {
    NodeQor a{2, 2}, b{2, 2};
    MaterialQor material;
    ElementMatrixBarLinkQor bar{2, 2};
    // The offsets 3 and 4 give the length 5. The matrices come last because they take the length
    // from the joints already attached. The bar points into its own Bar object, so a copied Bar
    // would still refer to the joints and material of its source.
    Bar() {
        b.coordinates_[0] = 3.0;
        b.coordinates_[1] = 4.0;
        material.density_ = 10.0;
        material.densityCompression_ = 30.0;
        bar.material_ = &material;
        bar.nodes_[0] = &a;
        bar.nodes_[1] = &b;
        bar.values_[0] = 2.0;
        bar.fullMatricesLocal(false, true);
    }
};

// The volume is 2 * 5 = 10, so the mass is 10 * 10 = 100 in tension and 10 * 30 = 300 in
// compression. There is no tolerance around zero: -1e-300 already counts as compression. A force
// that is not a number also takes the compression density, so the rule acts like "tension if force
// >= 0, else compression". An inactive bar weighs nothing, whatever its force.
TEST(FemQorEntities, BarMassByTheSignOfItsForce) {
    const struct {
        double force;
        bool active;
        double mass;
    } cases[] = {
        {0.0, true, 100.0},  // never analysed: tension density
        {5.0, true, 100.0},
        {-1e-300, true, 300.0},
        {std::numeric_limits<double>::quiet_NaN(), true, 300.0},
        {-5.0, false, 0.0},
    };
    for (const auto& c : cases) {
        Bar b;
        EXPECT_EQ(b.bar.type_, 2);
        EXPECT_EQ(b.bar.values_.size(), 5);
        EXPECT_EQ(b.bar.axialForce(), 0.0);
        EXPECT_EQ(b.bar.activeIndex_, -1);
        EXPECT_EQ(b.bar.length_, 5.0);
        // The force is written through the reference that axialForce() returns, which stands in
        // for an analysis.
        b.bar.axialForce() = c.force;
        b.bar.active_ = c.active;
        b.bar.calculateMass();
        EXPECT_EQ(b.bar.mass_, c.mass) << c.force;
        EXPECT_EQ(b.bar.volume_, c.active ? 10.0 : 0.0);
    }
}

TEST(FemQorEntities, BarCopyAndCoincidentJoints) {
    Bar b;
    b.bar.activeIndex_ = 4;
    b.bar.axialForce() = -2.0;
    ElementMatrixBarLinkQor copy(b.bar);
    EXPECT_EQ(copy.activeIndex_, 4);
    EXPECT_EQ(copy.axialForce(), -2.0);
    // A copied bar shares the joints of its source and does not clone them, so the joints must
    // outlive both bars.
    EXPECT_EQ(copy.nodes_[1], &b.b);
    ElementMatrixBarLinkQor assigned(2, 2);
    assigned = b.bar;
    EXPECT_EQ(assigned.activeIndex_, 4);
    EXPECT_FALSE(b.bar.fullMatricesLocal(false, true));
    // One value is assigned to all coordinates, which moves this joint onto the other at the
    // origin.
    b.b.coordinates_ = 0.0;
    EXPECT_TRUE(b.bar.fullMatricesLocal(false, true));
    // Coincident joints give the tiny length 1e-12 instead of 0, so a division by the length stays
    // finite; the returned true is what reports the case.
    EXPECT_EQ(b.bar.length_, 1e-12);
}

TEST(FemQorEntities, ModelDefaults) {
    FemQor model;
    EXPECT_EQ(model.numDimensions(), 2);
    EXPECT_EQ(model.numDimensionsDomain(), 2);
    EXPECT_FALSE(model.results_);
    EXPECT_TRUE(model.stop_);
    EXPECT_TRUE(model.stopped_);
    EXPECT_EQ(model.iterationLimit_, 1);
    EXPECT_EQ(model.crossings_, 2);
    EXPECT_EQ(model.redundancy_, 2);
    EXPECT_EQ(model.reportDoubling_, -1);
    EXPECT_EQ(model.slopeRule_, 3.0);
    // The flags share one check, so a failure here does not tell which of the four is off.
    EXPECT_TRUE(model.crossingsPreferred_ && model.divideBars_ && model.collapseJoints_ && model.jointsShown_);
    EXPECT_EQ(model.gridShown_, 1);
    EXPECT_EQ(model.maximumLength_, 2147483647.0);
    EXPECT_EQ(model.drawScale_, 1.0);
    EXPECT_EQ(model.timeScale_, 100);
    EXPECT_EQ(model.iterationShown_, -1);
    EXPECT_EQ(model.iterationsStored_, 0);
    EXPECT_EQ(model.statusText_[0], '\0');
    // Three slots hold saved topologies, with indices 0 to 2.
    EXPECT_EQ(model.savedNodes_.rows(), 3);
    EXPECT_EQ(model.savedElements_.rows(), 3);
    EXPECT_EQ(model.domain_.rows(), 0);
}

TEST(FemQorEntities, ClearKeepsTextBorderAndHistory) {
    useTrussVocabulary();
    FemQor model;
    // This must succeed before anything else is worth checking, since the border and domain values
    // expected at the end come from this text.
    ASSERT_FALSE(readText(model, windowText() + "CRUCES_OPTIMIZACIÓN 5\r\n"));
    model.text_ = "texto";
    // fem runs before the saves because saveTopology copies the model as it stands at that moment.
    model.fem(nullptr, false);
    model.saveTopology(0);
    model.saveTopology(1);
    // The history is filled by hand with values unlike the defaults, so that what clear resets can
    // be told from what it leaves alone.
    model.iterationsStored_ = 3;
    model.iterationShown_ = 2;
    model.historyCounts_[0][2] = 9;
    model.historyAreas_[2].resize(4, 1.0);
    model.started_ = true;
    model.clear();
    EXPECT_EQ(model.points_.size(), 0);
    EXPECT_EQ(model.nodes_.size(), 0);
    EXPECT_EQ(model.elements_.size(), 0);
    EXPECT_EQ(model.nodeElementKind_, 0);
    EXPECT_EQ(model.method_, 0);
    EXPECT_EQ(model.crossings_, 2);
    EXPECT_EQ(model.iterationLimit_, 1);
    EXPECT_FALSE(model.started_);
    // Only the counters are reset while the history tables keep their old entries, so
    // iterationsStored_ and not the size of a table tells how much history is valid.
    EXPECT_EQ(model.iterationsStored_, 0);
    EXPECT_EQ(model.iterationShown_, -1);
    EXPECT_EQ(model.savedNodes_[0].size(), 0);
    EXPECT_EQ(model.savedElements_[1].size(), 0);
    // What clearing keeps.
    EXPECT_EQ(model.text_, "texto");
    EXPECT_EQ(model.borderUpper_[0], 1.5);
    EXPECT_EQ(model.historyCounts_[0][2], 9);
    EXPECT_EQ(model.historyAreas_[2].size(), 4);
    // A new model has no domain rows, so these four were read from the text and survived the
    // clearing.
    EXPECT_EQ(model.domain_.rows(), 4);
}

TEST(FemQorEntities, StatusTextIsCutToItsRoom) {
    FemQor model;
    // The text is built by printf rules; %0.9g drops trailing zeros, hence 1.5.
    model.setStatusText("Optimizando topología (nudos/total=%i/%i, masa=%0.9g)", 3, 10, 1.5);
    EXPECT_STREQ(model.statusText_, "Optimizando topología (nudos/total=3/10, masa=1.5)");
    const std::string longText(400, 'a');
    // The long text goes in as an argument and not as the format, so a percent sign in such a text
    // would stay plain.
    model.setStatusText("%s", longText.c_str());
    // One place of statusSize_ is kept for the closing null. The 400 letters must exceed that
    // room, or the check would pass without any cut.
    EXPECT_EQ(std::string(model.statusText_), longText.substr(0, FemQor::statusSize_ - 1));
}

}  // namespace

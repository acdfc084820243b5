/*
 * Tests what the matrix element base provides whatever the element type: default values, order and
 * shape from the node count, assignment, gathering of nodal displacements and memory counting.
 * Plain stands in for a real element; its calculations are empty except for a stiffness filled
 * with ones, so any node count can be tried. Real bar elements appear where bytes, node relations,
 * type codes or counts depend on the class. Elements and nodes refer to each other by plain
 * pointers to local objects of the test.
 */
#include <gtest/gtest.h>

#include "kelo/elements/ElementMatrix.h"
#include "kelo/elements/ElementMatrixBarLink.h"
#include "kelo/elements/ElementMatrixBarRigid.h"
#include "kelo/elements/ElementMatrixBarRigidEnvironment.h"
#include "kelo/model/Node.h"

using kelo::Element;
using kelo::Node;
using kelo::Vector;

namespace {

// A concrete element of any node count for the base's own operations.
class Plain : public kelo::ElementMatrix {
public:
    // As many unknowns per node as dimensions, then 3 stress components, 2 load states and 2
    // element values.
    Plain(int nodes, int dimensions) : ElementMatrix(nodes, dimensions, dimensions, 3, 2, 2) {}
    void calculateStiffness(int) override {
        // The order is nodes x unknowns per node. Two plane nodes give order 4 and, with symmetric
        // packed storage, 4 x 5 / 2 = 10 entries.
        stiffness_.resize(nodes_.size() * dofsPerNode_);
        stiffness_ = 1.0;
    }
    void calculateLoad(int) override {}
    void calculateStress(int) override {}
    void calculateMass() override {}
};

}  // namespace

TEST(Element, FreshElementHasItsDefaults) {
    Plain e(4, 2);
    EXPECT_EQ(e.type_, 0);
    EXPECT_EQ(e.number_, -1);
    EXPECT_EQ(e.color_, -1);
    EXPECT_EQ(e.exportType_, 0);
    EXPECT_TRUE(e.active_);
    EXPECT_TRUE(e.stressEnabled_);
    EXPECT_EQ(e.volume_, 0.0);
    EXPECT_EQ(e.mass_, 0.0);
    EXPECT_EQ(e.material_, nullptr);
    ASSERT_EQ(e.values_.size(), 2);
    EXPECT_EQ(e.values_[0], 0.0);
    EXPECT_EQ(e.values_[1], 0.0);
    EXPECT_EQ(e.nodes_.size(), 4);
    EXPECT_EQ(e.dimensionCount_, 2);
    EXPECT_EQ(e.dofsPerNode_, 2);
    EXPECT_EQ(e.stressComponents_, 3);
    EXPECT_EQ(e.loadStates_, 2);
    // Load and result tables start without rows, so an element that is never loaded or solved
    // holds no storage for them.
    EXPECT_EQ(e.initialStrains_.rows(), 0);
    EXPECT_EQ(e.bodyForces_.rows(), 0);
    EXPECT_EQ(e.fixedEndForces_.rows(), 0);
    EXPECT_EQ(e.strains_.size(), 0);
    EXPECT_EQ(e.stresses_.size(), 0);
    EXPECT_EQ(e.equivalentStresses_.rows(), 0);
    EXPECT_EQ(e.stiffness_.rows(), 0);
    // The base version ignores its argument and returns 0.
    Vector<double> any(3, 4.0);
    EXPECT_EQ(e.calculateEquivalentStress(any), 0.0);
}

TEST(Element, OrderAndTriangularFollowTheNodeCount) {
    // The node count alone does not settle the shape: 8 nodes mean order 2 in the plane but order
    // 1 in space, and 10 nodes a cubic triangle in the plane but order 1 in space. Counts without
    // a matching shape, such as 2 in the plane or 6 in space, give order 0.
    struct Case {
        int nodes, dims, order;
        bool triangular;
    } cases[] = {{2, 2, 0, false}, {3, 2, 1, true},  {6, 2, 2, true},   {10, 2, 3, true}, {4, 2, 1, false},
                 {8, 2, 2, false}, {12, 2, 3, false}, {8, 3, 1, false}, {20, 3, 2, false}, {32, 3, 3, false},
                 {3, 3, 0, false}, {6, 3, 0, false},  {10, 3, 1, false}};
    for (const Case& c : cases) {
        Plain e(c.nodes, c.dims);
        EXPECT_EQ(e.order(), c.order) << c.nodes << " nodes in " << c.dims;
        EXPECT_EQ(e.triangular(), c.triangular) << c.nodes << " nodes in " << c.dims;
    }
}

TEST(Element, AssignmentCopiesAllButTheColour) {
    Plain a(2, 2), b(2, 2);
    Node n(2, 2, 1, 2, 0);
    a.nodes_[1] = &n;
    a.type_ = 13;
    a.number_ = 5;
    a.active_ = false;
    a.stressEnabled_ = false;
    a.volume_ = 2.0;
    a.mass_ = 3.0;
    a.exportType_ = -2;
    a.color_ = 7;
    a.values_[1] = 4.0;
    a.calculateStiffness(0);
    a.bodyForces_.resize(2);
    a.bodyForces_[1].resize(2, 9.0);
    a.stresses_.resize(2);
    a.stresses_[1].resize(2, 3, 1.5);
    a.equivalentStresses_.resize(1);
    a.equivalentStresses_[0].resize(2, 0.5);
    // A colour that differs from the source's 7, so that an overwritten one would show.
    b.color_ = 2;
    b = a;
    EXPECT_EQ(b.color_, 2);
    EXPECT_EQ(b.type_, 13);
    EXPECT_EQ(b.number_, 5);
    EXPECT_FALSE(b.active_);
    EXPECT_FALSE(b.stressEnabled_);
    EXPECT_EQ(b.volume_, 2.0);
    EXPECT_EQ(b.mass_, 3.0);
    EXPECT_EQ(b.exportType_, -2);
    EXPECT_EQ(b.values_[1], 4.0);
    // The node is shared by pointer, not cloned.
    EXPECT_EQ(b.nodes_[1], &n);
    ASSERT_EQ(b.stiffness_.rows(), 4);
    EXPECT_EQ(b.stiffness_(3, 2), 1.0);
    EXPECT_EQ(b.bodyForces_[1][1], 9.0);
    ASSERT_EQ(b.stresses_.size(), 2);
    EXPECT_EQ(b.stresses_[1][1][2], 1.5);
    EXPECT_EQ(b.equivalentStresses_[0][1], 0.5);
    // Altering the source after the assignment shows that the stress tables were copied deeply.
    a.stresses_[1][1][2] = 0.0;
    EXPECT_EQ(b.stresses_[1][1][2], 1.5);
}

TEST(Element, DisplacementGathersTheNodesOfAState) {
    Plain e(2, 2);
    Node a(2, 2, 1, 2, 0), b(2, 2, 1, 2, 0);
    e.nodes_[0] = &a;
    e.nodes_[1] = &b;
    a.displacements_[1][0] = 1.0;
    a.displacements_[1][1] = 2.0;
    b.displacements_[1][0] = 3.0;
    b.displacements_[1][1] = 4.0;
    // Sized by the caller as nodes x unknowns. The values arrive node by node, here 1, 2 from a
    // and 3, 4 from b.
    Vector<double> u(4, 0.0);
    e.displacement(1, u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(u[i], i + 1.0);
}

TEST(Element, BytesGrowByEightPerStiffnessEntry) {
    Plain e(2, 2);
    // Only the difference is compared, which keeps the object's own size out of the expected
    // number.
    long long before = e.bytes();
    e.calculateStiffness(0);
    EXPECT_EQ(e.bytes() - before, 10 * 8);
    kelo::ElementMatrixBarLink bar(2, 3, 1);
    long long barBefore = bar.bytes();
    // The bar was built with 3 load states, so this adds a fourth matrix to the three already
    // counted.
    bar.projectedLoads_.resize(4, 2, 2);
    // One more matrix of two rows of two values, each matrix and row counted with its own size.
    EXPECT_EQ(bar.bytes() - barBefore,
              static_cast<long long>(sizeof(kelo::Matrix<double>)) + 2 * static_cast<long long>(sizeof(Vector<double>)) +
                  4 * 8);
}

TEST(Element, NodeRelationsAreTheMostStressComponentsOfItsElements) {
    Node n(2, 3, 3, 1, 0);
    EXPECT_EQ(n.numRelations(), 0);
    kelo::ElementMatrixBarLink link(2, 1, 1);
    kelo::ElementMatrixBarRigid frame(2, 1, 2);
    n.elements_.push_back(&link);
    EXPECT_EQ(n.numRelations(), 1);
    n.elements_.push_back(&frame);
    // The largest count wins: 1 and 3 give 3, not their sum 4.
    EXPECT_EQ(n.numRelations(), 3);
}

TEST(Element, FrameBarsAreBuiltWithTheirCodesAndCounts) {
    // The arguments are dimension, load states and number of values. Three unknowns per node in
    // the plane and six in space are the translations plus the rotations.
    kelo::ElementMatrixBarRigid plane(2, 2, 2), space(3, 2, 4);
    EXPECT_EQ(plane.type_, 3);
    EXPECT_EQ(plane.dofsPerNode_, 3);
    EXPECT_EQ(plane.stressComponents_, 3);
    EXPECT_EQ(plane.values_.size(), 2);
    EXPECT_EQ(space.dofsPerNode_, 6);
    // Takes no number of values and comes with three of them.
    kelo::ElementMatrixBarRigidEnvironment winkler(2, 1);
    EXPECT_EQ(winkler.type_, 12);
    EXPECT_EQ(winkler.values_.size(), 3);
    EXPECT_EQ(winkler.dofsPerNode_, 3);
}

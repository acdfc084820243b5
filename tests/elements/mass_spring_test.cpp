/*
 * Checks two elements that take their property from a nodal value: a point mass, which turns
 * acceleration into nodal load, and a spring between two nodes. Both are used in the same order:
 * fill the node, attach it to the element, call fullMatrices to bring the value into the element,
 * then calculate. Stiffness is symmetric and data_ holds its lower triangle row by row, so a
 * matrix of 2 rows has 3 entries.
 */
#include <gtest/gtest.h>

#include "kelo/elements/ElementMatrixMass.h"
#include "kelo/elements/ElementMatrixSpring.h"
#include "kelo/model/Node.h"

using kelo::ElementMatrixMass;
using kelo::ElementMatrixSpring;
using kelo::Node;

TEST(PointMass, TurnsAccelerationIntoANodalLoad) {
    Node node(2, 2, 2, 2, 1);
    node.values_[0] = 10.0;
    ElementMatrixMass m(2, 2);
    EXPECT_EQ(m.type_, 1);
    EXPECT_EQ(m.nodes_.size(), 1);
    EXPECT_EQ(m.stressComponents_, 0);
    m.nodes_[0] = &node;
    m.fullMatrices(false);
    EXPECT_EQ(m.values_[0], 10.0);

    m.bodyForces_.resize(2);
    m.bodyForces_[0].resize(2, 0.0);       // an all-zero row: nothing
    m.bodyForces_[1].resize(2, 0.0);
    m.bodyForces_[1][1] = -9.81;
    m.calculateLoad(0);
    // A state with zero acceleration does not even size fixedEndForces_.
    EXPECT_EQ(m.fixedEndForces_.rows(), 0);
    m.calculateLoad(1);
    ASSERT_EQ(m.fixedEndForces_.rows(), 2);
    ASSERT_EQ(m.fixedEndForces_[1].size(), 2);
    EXPECT_EQ(m.fixedEndForces_[1][0], 0.0);
    // The fixed-end force opposes mass times acceleration: -(10 * -9.81) = 98.1.
    EXPECT_DOUBLE_EQ(m.fixedEndForces_[1][1], 98.1);

    m.calculateStiffness(0);
    ASSERT_EQ(m.stiffness_.rows(), 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m.stiffness_.data_[i], 0.0);
    m.calculateMass();
    EXPECT_EQ(m.mass_, 10.0);
    EXPECT_EQ(m.volume_, 0.0);
}

namespace {

struct Spring {
    Node a, b;
    ElementMatrixSpring spring;
    // k goes into the value of a alone, and the spring takes it whole. Coordinates and k are set
    // before fullMatrices and calculateStiffness need them. The spring points to a and b, so a
    // Spring must not be copied.
    Spring(int d, int dofs, double k, const double* xa, const double* xb)
        : a(d, dofs, 0, 1, 1), b(d, dofs, 0, 1, 1), spring(d, dofs, 1) {
        for (int i = 0; i < d; ++i) {
            a.coordinates_[i] = xa[i];
            b.coordinates_[i] = xb[i];
        }
        a.values_[0] = k;
        spring.nodes_[0] = &a;
        spring.nodes_[1] = &b;
        spring.fullMatrices(false);
        spring.calculateStiffness(0);
    }
};

}  // namespace

TEST(Spring, TranslationalSpringActsAlongItsNodes) {
    const double a[2] = {0, 0}, b[2] = {3, 4};
    Spring s(2, 2, 1.0, a, b);
    EXPECT_EQ(s.spring.type_, 13);
    EXPECT_EQ(s.spring.values_[0], 1.0);
    // The 3-4-5 triangle gives the direction (0.6, 0.8). Its products 0.36, 0.48 and 0.64 appear
    // with a plus sign within a node and a minus sign between the two nodes.
    const double stored[10] = {0.36, 0.48, 0.64, -0.36, -0.48, 0.36, -0.48, -0.64, 0.48, 0.64};
    ASSERT_EQ(s.spring.stiffness_.rows(), 4);
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(s.spring.stiffness_.data_[i], stored[i], 1e-15) << i;

    const double c[3] = {0, 0, 0}, d[3] = {2, 3, 6};
    Spring t(3, 3, 49.0, c, d);
    // (2, 3, 6) has length 7, so k = 49 makes the entries whole: (0, 1) is 49 * 2/7 * 3/7 = 6.
    const double dir[3] = {2.0 / 7, 3.0 / 7, 6.0 / 7};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            double v = 49.0 * dir[i % 3] * dir[j % 3] * ((i < 3) == (j < 3) ? 1.0 : -1.0);
            EXPECT_NEAR(t.spring.stiffness_(i, j), v, 1e-12) << i << j;
        }
}

TEST(Spring, PlaneRotationalSpringJoinsTheTwoRotations) {
    const double p[2] = {1, 1};
    // Coincident nodes give no direction, and with three dofs the spring acts on the rotations:
    // dof 2 for the first node and dof 5 for the second. The other 18 of the 21 stored entries
    // stay zero.
    Spring s(2, 3, 5.0, p, p);
    ASSERT_EQ(s.spring.stiffness_.rows(), 6);
    int nonZero = 0;
    for (int i = 0; i < 21; ++i)
        if (s.spring.stiffness_.data_[i] != 0.0) ++nonZero;
    EXPECT_EQ(nonZero, 3);
    EXPECT_EQ(s.spring.stiffness_(2, 2), 5.0);
    EXPECT_EQ(s.spring.stiffness_(5, 2), -5.0);
    EXPECT_EQ(s.spring.stiffness_(5, 5), 5.0);
}

TEST(Spring, SpaceRotationalSpringJoinsLikeAxesOnly) {
    const double p[3] = {0, 1, 2};
    Spring s(3, 6, 2.0, p, p);
    ASSERT_EQ(s.spring.stiffness_.rows(), 12);
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j <= i; ++j) {
            double v = 0.0;
            // Dofs 3 to 5 of a node are its rotations, so the first node has them at 3 to 5 and
            // the second at 9 to 11.
            bool ri = i % 6 >= 3, rj = j % 6 >= 3;
            if (ri && rj && i % 6 == j % 6) v = i == j ? 2.0 : -2.0;
            EXPECT_EQ(s.spring.stiffness_(i, j), v) << i << "," << j;
        }
    // A relative twist about x alone is resisted; turning both nodes together is not.
    double twist[12] = {0}, rigid[12] = {0};
    twist[3] = 1.0;
    for (int axis = 3; axis < 6; ++axis) rigid[axis] = rigid[6 + axis] = 1.0;
    for (int i = 0; i < 12; ++i) {
        double ft = 0.0, fr = 0.0;
        for (int j = 0; j < 12; ++j) {
            ft += s.spring.stiffness_(i, j) * twist[j];
            fr += s.spring.stiffness_(i, j) * rigid[j];
        }
        // A unit twist of the first node about x gives 2 there and the opposite at dof 9, the same
        // axis of the second node.
        EXPECT_EQ(ft, i == 3 ? 2.0 : i == 9 ? -2.0 : 0.0) << i;
        EXPECT_EQ(fr, 0.0) << i;
    }
}

TEST(Spring, HasNoLoadsStressesOrMass) {
    const double a[2] = {0, 0}, b[2] = {1, 0};
    Spring s(2, 2, 1.0, a, b);
    s.spring.bodyForces_.resize(1);
    s.spring.bodyForces_[0].resize(2, 1.0);
    s.spring.calculateLoad(0);
    s.spring.calculateStress(0);
    s.spring.calculateMass();
    EXPECT_EQ(s.spring.fixedEndForces_.rows(), 0);
    EXPECT_EQ(s.spring.stresses_.size(), 0);
    EXPECT_EQ(s.spring.mass_, 0.0);
}

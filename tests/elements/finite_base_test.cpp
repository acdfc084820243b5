/*
 * Checks what the finite elements share whatever their physics: volume and mass, refusal of bad
 * geometry, load rows, integration rules, averaged nodal values, corner angles, interpolation,
 * recovery at the nodes, copying and memory. Plane, axisymmetric, solid and field classes serve as
 * carriers, each wrapped in a Piece that holds nodes, material and element. Cases that compute
 * start with ready(), form the stiffness before loads or stresses, and impose displacements from a
 * function of the coordinates instead of solving. Expected numbers come from closed forms on
 * simple shapes. Load rows carry the opposite sign of the applied load.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "finite_support.h"
#include "kelo/core/Error.h"
#include "kelo/elements/ElementFiniteElasticityAxisymmetric.h"
#include "kelo/elements/ElementFiniteElasticityPlanestrain.h"
#include "kelo/elements/ElementFiniteElasticityPlanestress.h"
#include "kelo/elements/ElementFiniteElasticitySolid.h"
#include "kelo/elements/ElementFiniteField.h"

using finite_test::Coordinates;
using finite_test::Piece;
using finite_test::product;
using kelo::ElementFiniteElasticityAxisymmetric;
using kelo::ElementFiniteElasticityPlanestrain;
using kelo::ElementFiniteElasticityPlanestress;
using kelo::ElementFiniteElasticitySolid;
using kelo::ElementFiniteField;
using kelo::Vector;

namespace {

// The order of the nodes matters: counterclockwise in the plane, and the lower face before the
// upper in the cube. The reverse order gives a negative volume, which the elements refuse.
const Coordinates kUnitSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const Coordinates kUnitCube = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                               {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

constexpr double kPi = 3.141592653589793;

void setRow(kelo::MatrixProf<double>& table, int state, std::vector<double> values) {
    // Grows the table when the state has no row yet but never shrinks it, so rows of later states
    // survive.
    if (table.rows() < state + 1) table.resize(state + 1);
    table[state].resize(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) table[state][static_cast<int>(i)] = values[i];
}

}  // namespace

TEST(ElementFinite, VolumeAndMass) {
    Piece<ElementFiniteElasticityPlanestress> plane(kUnitSquare, 2, 1.0, 0.0);
    plane.material.density_ = 3.0;
    // The argument acts as the thickness: 1 x 1 x 2 gives volume 2, and density 3 makes the mass
    // 6.
    plane.ready(2.0);
    plane.element->calculateMass();
    EXPECT_NEAR(plane.element->volume_, 2.0, 1e-14);
    EXPECT_NEAR(plane.element->mass_, 6.0, 1e-14);

    Piece<ElementFiniteElasticityAxisymmetric> ring(kUnitSquare, 2, 1.0, 0.0);
    ring.ready();
    ring.element->mass_ = 42.0;   // no density: the mass stays as it was
    ring.element->calculateMass();
    // The unit square turned about the axis is a cylinder of radius 1 and height 1, hence a volume
    // of pi.
    EXPECT_NEAR(ring.element->volume_, kPi, 1e-14);
    EXPECT_EQ(ring.element->mass_, 42.0);

    Coordinates box = kUnitCube;
    // Stretching the cube threefold in z gives volume 3 and, with density 2, mass 6.
    for (auto& p : box) p[2] *= 3.0;
    Piece<ElementFiniteElasticitySolid> solid(box, 2, 1.0, 0.0);
    solid.material.density_ = 2.0;
    solid.ready();
    solid.element->calculateMass();
    EXPECT_NEAR(solid.element->volume_, 3.0, 1e-14);
    EXPECT_NEAR(solid.element->mass_, 6.0, 1e-14);
}

// Elements that are collapsed or numbered against the node order have no positive volume at their integration
// points: they are refused as data errors instead of giving stiffness and mass of the wrong sign.
TEST(ElementFinite, DegenerateElementsAreRefused) {
    // The third case lies on y = 2x, but its decimals are not exact in binary, so its determinant
    // may come out tiny instead of 0 and must be refused all the same. In the bow tie the
    // determinant is positive at the first two corners and negative at the other two, so looking
    // at one point would not be enough.
    struct Case {
        const char* name;
        Coordinates x;
    } cases[] = {
        {"clockwise square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
        {"collinear triangle", {{0, 0}, {1, 0}, {2, 0}}},
        {"triangle on a line with rounding", {{0.1, 0.2}, {0.4, 0.8}, {0.7, 1.4}}},
        {"square collapsed to a point", {{1, 1}, {1, 1}, {1, 1}, {1, 1}}},
        {"quadrilateral folded into a bow tie", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
    };
    for (const auto& c : cases) {
        Piece<ElementFiniteElasticityPlanestress> piece(c.x, 2, 1.0, 0.0);
        // A set number lets the message show which element was refused.
        piece.element->number_ = 7;
        piece.ready();
        try {
            piece.element->calculateStiffness(0);
            ADD_FAILURE() << c.name << ": stiffness accepted";
        } catch (const kelo::Error& e) {
            EXPECT_EQ(e.kind_, 3) << c.name;
            EXPECT_EQ(e.message_, "Error en datos: Elemento [7] con jacobiano nulo o negativo") << c.name;
        }
        EXPECT_THROW(piece.element->calculateMass(), kelo::Error) << c.name;
    }
    Coordinates mirrored = kUnitCube;
    // Flipping z turns the cube inside out, which tests the same refusal for the determinant in
    // space.
    for (auto& p : mirrored) p[2] = -p[2];
    Piece<ElementFiniteElasticitySolid> solid(mirrored, 2, 1.0, 0.0);
    solid.ready();
    EXPECT_THROW(solid.element->calculateStiffness(0), kelo::Error);
    EXPECT_THROW(solid.element->calculateMass(), kelo::Error);
}

TEST(ElementFinite, UniformBodyForceOnAUnitSquare) {
    Piece<ElementFiniteElasticityPlanestress> piece(kUnitSquare, 3, 1.0, 0.0);
    piece.ready(1.0);
    piece.element->calculateStiffness(0);
    // Area and thickness are 1, so each of the four nodes takes a quarter of the force, 0.5 and
    // -2, entered with the opposite sign.
    setRow(piece.element->bodyForces_, 1, {2.0, -8.0});
    piece.element->calculateLoad(1);
    ASSERT_GE(piece.element->fixedEndForces_.rows(), 2);
    const Vector<double>& row = piece.element->fixedEndForces_[1];
    ASSERT_EQ(row.size(), 8);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(row[2 * k], -0.5, 1e-14) << k;
        EXPECT_NEAR(row[2 * k + 1], 2.0, 1e-14) << k;
    }
}

TEST(ElementFinite, UnloadedStateLeavesTheFixedEndForces) {
    Piece<ElementFiniteElasticityAxisymmetric> piece(kUnitSquare, 3, 1.0, 0.0);
    piece.ready();
    piece.element->calculateStiffness(0);
    // A marker of the wrong length: if the call resized the row or added to it, the size 1 or the
    // 5.0 would change.
    setRow(piece.element->fixedEndForces_, 1, {5.0});
    // Rows that exist but hold only zeros, and a zero angular velocity, must count as no load.
    setRow(piece.element->initialStrains_, 1, {0.0, 0.0, 0.0, 0.0});
    setRow(piece.element->bodyForces_, 1, {0.0, 0.0});
    piece.element->angularVelocities_.push_back(0.0);
    piece.element->angularVelocities_.push_back(0.0);
    piece.element->calculateLoad(1);
    piece.element->calculateLoad(2);   // no rows and no angular velocity at all
    // State 2 must not have added a third row either.
    EXPECT_EQ(piece.element->fixedEndForces_.rows(), 2);
    ASSERT_EQ(piece.element->fixedEndForces_[1].size(), 1);
    EXPECT_EQ(piece.element->fixedEndForces_[1][0], 5.0);
}

// Initial strains alone: the load row is -K u for the displacements u whose strain is the initial strain.
TEST(ElementFinite, InitialStrainLoadBalancesTheMatchingDisplacement) {
    // A distorted quadrilateral, so the determinant varies from one integration point to the next
    // and the integration is really put to work.
    Coordinates x = {{0, 0}, {2, 0.3}, {2.2, 1.9}, {-0.2, 1.4}};
    Piece<ElementFiniteElasticityPlanestrain> piece(x, 2, 30.0, 0.2);
    piece.ready();
    piece.element->calculateStiffness(0);
    // Four components in the order x, y, z and shear. The displacements below have these
    // derivatives: 0.001 in x, -0.002 in y, and 0.0005 as the sum of the cross terms.
    setRow(piece.element->initialStrains_, 1, {0.001, -0.002, 0.0, 0.0005});
    piece.element->calculateLoad(1);
    piece.impose(1, [](const Vector<double>& p) {
        return std::vector<double>{0.001 * p[0] + 0.0005 * p[1], -0.002 * p[1]};
    });
    Vector<double> u(8);
    piece.element->displacement(1, u);
    // Multiplies the element's stiffness by the gathered displacements, a route to the load that
    // does not use calculateLoad.
    std::vector<double> Ku = product(*piece.element, std::vector<double>(u.data_, u.data_ + 8));
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(piece.element->fixedEndForces_[1][i], -Ku[i], 1e-13) << i;
}

// An unrestrained element whose only initial strain is in the base state follows it freely in state 1:
// total strain = initial strain, no stress.
TEST(ElementFinite, BaseStateInitialStrainActsInEveryState) {
    Piece<ElementFiniteElasticityPlanestress> piece(kUnitSquare, 2, 10.0, 0.3);
    piece.ready();
    piece.element->calculateStiffness(0);
    setRow(piece.element->initialStrains_, 0, {0.003, 0.003, 0.0});
    piece.impose(1, [](const Vector<double>& p) { return std::vector<double>{0.003 * p[0], 0.003 * p[1]}; });
    piece.element->calculateStress(1);
    for (int k = 0; k < 4; ++k) {
        // strains_ keeps the total strain of 0.003. The initial strain is taken off only for the
        // stresses, which therefore vanish.
        EXPECT_NEAR(piece.element->strains_[1][k][0], 0.003, 1e-15);
        EXPECT_NEAR(piece.element->strains_[1][k][1], 0.003, 1e-15);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(piece.element->stresses_[1][k][c], 0.0, 1e-14);
        EXPECT_NEAR(piece.element->equivalentStresses_[1][k], 0.0, 1e-14);
    }
}

// The centrifugal load of a spinning ring: the radial loads sum to minus the integral of w^2 rho r over the
// volume, with the volume element 2 pi r dr dz.
TEST(ElementFinite, AngularVelocityGivesTheCentrifugalLoad) {
    Coordinates ring = {{1, 0}, {2, 0}, {2, 1}, {1, 1}};
    Piece<ElementFiniteElasticityAxisymmetric> piece(ring, 2, 1.0, 0.0);
    piece.material.density_ = 4.0;
    piece.ready();
    piece.element->calculateStiffness(0);
    // One value per load state, and only state 1 spins.
    piece.element->angularVelocities_.resize(2, 0.0);
    piece.element->angularVelocities_[1] = 3.0;
    piece.element->calculateLoad(1);
    const Vector<double>& row = piece.element->fixedEndForces_[1];
    double radial = 0.0, axial = 0.0;
    for (int k = 0; k < 4; ++k) {
        radial += row[2 * k];
        axial += row[2 * k + 1];
    }
    // With r from 1 to 2 and height 1, the integral of r squared is 7/3. This gives 9 x 4 x 2 pi x
    // 7/3, negative like the other load entries.
    EXPECT_NEAR(radial, -9.0 * 4.0 * 2.0 * kPi * 7.0 / 3.0, 1e-10);
    EXPECT_NEAR(axial, 0.0, 1e-12);
}

// The default rule of a linear triangle is one point, but two for the axisymmetric one, whose 1/r term is not
// constant over the element.
TEST(ElementFinite, DefaultRuleOfLinearTriangles) {
    Coordinates x = {{1, 0}, {3, 0.5}, {1.5, 2}};
    // Copies the packed entries out, because the next call with another order overwrites the
    // element's stiffness.
    auto stiffness = [&](auto& piece, int order) {
        piece.element->calculateStiffness(order);
        return std::vector<double>(piece.element->stiffness_.data_,
                                   piece.element->stiffness_.data_ + piece.element->stiffness_.count_);
    };
    Piece<ElementFiniteElasticityAxisymmetric> ring(x, 2, 5.0, 0.3);
    ring.ready();
    auto byDefault = stiffness(ring, 0);
    // The same rule must repeat the same arithmetic, so the comparison is exact and needs no
    // tolerance.
    EXPECT_EQ(byDefault, stiffness(ring, 2));
    EXPECT_EQ(byDefault, stiffness(ring, -1));
    // Shows that the order has an effect on the ring; without this, the equalities above would
    // prove little.
    EXPECT_NE(byDefault, stiffness(ring, 1));
    Piece<ElementFiniteElasticityPlanestrain> plane(x, 2, 5.0, 0.3);
    plane.ready();
    auto one = stiffness(plane, 0);
    EXPECT_EQ(one, stiffness(plane, 1));
    auto two = stiffness(plane, -1);
    // The strains of a plane linear triangle are constant, so another rule may differ only by
    // rounding; hence the tolerance.
    for (std::size_t i = 0; i < one.size(); ++i) EXPECT_NEAR(one[i], two[i], 1e-12);
}

// The element values are the mean over the nodes that carry them; nodes without values do not count.
TEST(ElementFinite, ValuesAveragedOverTheNodesThatCarryThem) {
    Piece<ElementFiniteElasticityPlanestress> piece(kUnitSquare, 2, 1.0, 0.0);
    piece.nodes[0]->values_[0] = 2.0;
    piece.nodes[1]->values_[0] = 4.0;
    piece.nodes[2]->values_.resize(0);
    piece.nodes[3]->values_.resize(2, 9.0);
    piece.element->values_[0] = 100.0;
    // Neither the empty node 2 nor node 3, left with two values, enters the mean: (2 + 4) / 2 = 3
    // replaces the 100. Unlike in the bar link, passing true does not keep the values from being
    // averaged.
    piece.element->fullMatrices(true);
    EXPECT_EQ(piece.element->values_[0], 3.0);
    // The element points into the nodes' own storage, so a node's coordinates must not be
    // reallocated while the element uses them.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(piece.element->coordinates_[k], piece.nodes[k]->coordinates_.data_);

    piece.nodes[0]->values_.resize(0);
    piece.nodes[1]->values_.resize(0);
    piece.element->fullMatrices(false);
    // With no node left to average, the result is 0 and not the earlier 3.
    EXPECT_EQ(piece.element->values_[0], 0.0);
}

TEST(ElementFinite, AnglesAtTheCorners) {
    Piece<ElementFiniteField> square(kUnitSquare, 1, 1.0, 0.0, 2);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(square.element->angleNode(k), kPi / 2, 1e-15) << k;
    // Index 4 is past the four corners, and such a node counts as lying on a straight side.
    EXPECT_EQ(square.element->angleNode(4), kPi);
    Piece<ElementFiniteField> triangle({{0, 0}, {1, 0}, {0, 1}}, 1, 1.0, 0.0, 2);
    EXPECT_NEAR(triangle.element->angleNode(0), kPi / 2, 1e-15);
    EXPECT_NEAR(triangle.element->angleNode(1), kPi / 4, 1e-15);
    EXPECT_EQ(triangle.element->angleNode(3), kPi);
    // The middle node lies on the line between its neighbours, which makes a straight angle.
    Piece<ElementFiniteField> flat({{0, 0}, {1, 0}, {2, 0}}, 1, 1.0, 0.0, 2);
    EXPECT_EQ(flat.element->angleNode(1), kPi);
    // Two nodes coincide, so one side has no length and no angle can be formed; the result is 0
    // instead of an undefined number.
    Piece<ElementFiniteField> point({{0, 0}, {0, 0}, {2, 0}}, 1, 1.0, 0.0, 2);
    EXPECT_EQ(point.element->angleNode(0), 0.0);
}

// Interpolation of coordinates and displacements at natural coordinates, and the nodes' own natural
// coordinates for stress recovery (a quadratic field is reproduced exactly at every node of a quadratic or
// cubic element, so each node must be evaluated at its own place).
TEST(ElementFinite, InterpolationAndNodalRecovery) {
    // The four corners come first, then the midpoints of the sides, on a square of side 2.
    Coordinates q8 = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {2, 1}, {1, 2}, {0, 1}};
    Piece<ElementFiniteField> piece(q8, 2, 1.0, 0.0, 2);
    piece.material.conductivity_ = 1.0;
    piece.ready();
    Vector<double> x(2);
    // Natural coordinates run from -1 to 1, so on this square x = 1 + 0.5 = 1.5 and y = 1 - 0.5 =
    // 0.5.
    piece.element->coordinatesRST(0.5, -0.5, 0.0, x);
    EXPECT_NEAR(x[0], 1.5, 1e-15);
    EXPECT_NEAR(x[1], 0.5, 1e-15);
    piece.impose(1, [](const Vector<double>& p) { return std::vector<double>{p[0] * p[0] + 3 * p[1]}; });
    Vector<double> u(1);
    piece.element->displacementRST(1, 0.5, -0.5, 0.0, u);
    // The imposed field x squared + 3y at (1.5, 0.5) is 2.25 + 1.5 = 3.75.
    EXPECT_NEAR(u[0], 1.5 * 1.5 + 1.5, 1e-14);
    piece.element->calculateStiffness(0);
    piece.element->calculateStress(1);
    for (int k = 0; k < 8; ++k) {
        // For a field element strains_ holds the negative gradient: -2x and -3. As -2x changes
        // from node to node, a value taken at the wrong place would show.
        EXPECT_NEAR(piece.element->strains_[1][k][0], -2 * q8[k][0], 1e-13) << k;
        EXPECT_NEAR(piece.element->strains_[1][k][1], -3.0, 1e-13) << k;
    }

    Coordinates h20 = kUnitCube;
    // Corner pairs of the lower face, the upper face and the uprights. Their midpoints become
    // nodes 8 to 19 in this order, which must match the numbering of the 20-node element; the
    // first is (0.5, 0, 0).
    int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (auto& e : edges) {
        std::vector<double> m(3);
        for (int i = 0; i < 3; ++i) m[i] = (kUnitCube[e[0]][i] + kUnitCube[e[1]][i]) / 2;
        h20.push_back(m);
    }
    Piece<ElementFiniteField> brick(h20, 2, 1.0, 0.0, 3);
    brick.material.conductivity_ = 1.0;
    brick.ready();
    brick.element->calculateStiffness(0);
    brick.impose(1, [](const Vector<double>& p) { return std::vector<double>{p[2] * p[2] - p[0]}; });
    brick.element->calculateStress(1);
    for (int k = 0; k < 20; ++k) {
        // The field is z squared - x, so the negative gradient is 1 in x and -2z in z.
        EXPECT_NEAR(brick.element->strains_[1][k][0], 1.0, 1e-12) << k;
        EXPECT_NEAR(brick.element->strains_[1][k][2], -2 * h20[k][2], 1e-12) << k;
    }
}

TEST(ElementFinite, CopyAndMemory) {
    Piece<ElementFiniteElasticitySolid> solid(kUnitCube, 2, 1.0, 0.2);
    solid.ready();
    ASSERT_EQ(solid.element->faceFlags_.size(), 6);
    // A solid has one flag for each of its six faces, all unset at first; the plane element at the
    // end has none.
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(solid.element->faceFlags_[i]);
    long long before = solid.element->bytes();
    solid.element->calculateStiffness(0);
    // Eight nodes with 3 unknowns give order 24 and 24 x 25 / 2 = 300 packed entries. The
    // symmetric 6 x 6 elasticity adds 21, so forming the stiffness may leave exactly 2400 + 168 =
    // 2568 bytes more.
    EXPECT_EQ(solid.element->bytes() - before, 8LL * (24 * 25 / 2) + 8LL * 21);
    EXPECT_EQ(solid.element->geometry_.rows(), 0);

    ElementFiniteElasticitySolid copy(*solid.element);
    // Compares pointers: the copy refers to the same nodal coordinates as the original, so the
    // nodes must outlive both.
    EXPECT_EQ(copy.coordinates_[3], solid.element->coordinates_[3]);
    EXPECT_EQ(copy.elasticity_.count_, 21);
    EXPECT_EQ(copy.elasticity_(3, 3), solid.element->elasticity_(3, 3));
    EXPECT_EQ(copy.shape_.determinant_, 1.0);
    EXPECT_EQ(copy.type_, 18);

    Piece<ElementFiniteElasticityPlanestress> plane(kUnitSquare, 2, 1.0, 0.2);
    EXPECT_EQ(plane.element->faceFlags_.size(), 0);
}

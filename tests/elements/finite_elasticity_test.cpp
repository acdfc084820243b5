/*
 * Checks plane stress, plane strain, axisymmetric and solid elements against answers that can be
 * worked out by hand. Most tests build a Piece, call ready, calculate the stiffness, and put
 * displacements into state 1 of the nodes, either from a formula through impose or from a small
 * solved system. From there the path splits: gather and product turn those displacements into
 * nodal forces, while calculateStress(1) fills the strains and stresses of state 1 at the nodes.
 * The displacements must be in the nodes before either path runs, since both start from state 1.
 * The remaining tests call the stress measures directly or compare copied elements.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "finite_support.h"
#include "kelo/core/Error.h"
#include "kelo/elements/ElementFiniteElasticityAxisymmetric.h"
#include "kelo/elements/ElementFiniteElasticityPlanestrain.h"
#include "kelo/elements/ElementFiniteElasticityPlanestress.h"
#include "kelo/elements/ElementFiniteElasticitySolid.h"

using finite_test::Coordinates;
using finite_test::Piece;
using finite_test::product;
using kelo::ElementFinite;
using kelo::ElementFiniteElasticity;
using kelo::ElementFiniteElasticityAxisymmetric;
using kelo::ElementFiniteElasticityPlanestrain;
using kelo::ElementFiniteElasticityPlanestress;
using kelo::ElementFiniteElasticitySolid;
using kelo::Vector;

namespace {

// Nodes 0 and 3 lie on x = 0. The tension test holds that edge, and the axisymmetric test uses it
// as the axis of rotation, so a new node order would break both.
const Coordinates kUnitSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Element shapes in the plane, each numbered counter-clockwise, some of them distorted.
struct PlaneShape {
    // Appears only in failure messages, to tell which shape broke.
    const char* name;
    Coordinates x;
};

const std::vector<PlaneShape>& planeShapes() {
    // Corners come first, then the edge nodes in the order of the edges. With two nodes per edge,
    // the first third points of all edges precede the second ones: in the 10 node triangle (1,0),
    // (2,1), (0,2) come before (2,0), (1,2), (0,1), and the centre node is last.
    static const std::vector<PlaneShape> shapes = {
        {"triangle 3", {{0, 0}, {2, 0.3}, {0.4, 1.5}}},
        {"triangle 6", {{0, 0}, {2, 0}, {0, 2}, {1, 0}, {1, 1}, {0, 1}}},
        {"triangle 10",
         {{0, 0}, {3, 0}, {0, 3}, {1, 0}, {2, 1}, {0, 2}, {2, 0}, {1, 2}, {0, 1}, {1, 1}}},
        {"quadrilateral 4", {{0, 0}, {2, 0.2}, {2.3, 1.7}, {-0.1, 1.2}}},
        {"quadrilateral 8", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {2, 1}, {1, 2}, {0, 1}}},
        {"quadrilateral 12",
         {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {1, 0}, {3, 1}, {2, 3}, {0, 2}, {2, 0}, {3, 2}, {1, 3}, {0, 1}}},
    };
    return shapes;
}

// Displacement fields of a rigid motion in the plane: two translations and a small rotation.
const std::vector<std::function<std::vector<double>(const Vector<double>&)>> kPlaneRigid = {
    [](const Vector<double>&) { return std::vector<double>{1.0, 0.0}; },
    [](const Vector<double>&) { return std::vector<double>{0.0, 1.0}; },
    [](const Vector<double>& x) { return std::vector<double>{-x[1], x[0]}; },
};

// Collects the nodal displacements of one state into a flat vector that product can multiply. Its
// length comes from the rows of the stiffness, so the callers calculate the stiffness first.
template <class El>
std::vector<double> gather(Piece<El>& piece, int state) {
    Vector<double> u(piece.element->stiffness_.rows(), 0.0);
    piece.element->displacement(state, u);
    return std::vector<double>(u.data_, u.data_ + u.size());
}

// Largest absolute entry, or 0 for an empty vector. Taking the magnitude keeps a large negative
// force from passing an upper bound.
double largest(const std::vector<double>& v) {
    double m = 0.0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

}  // namespace

// With E = 1, nu = 0 and thickness 1 the elasticity is diag(1, 1, 0.5), so the entries follow from
// integrals of the bilinear shape functions.
TEST(ElementFiniteElasticity, UnitSquareStiffnessEntries) {
    Piece<ElementFiniteElasticityPlanestress> piece(kUnitSquare, 2, 1.0, 0.0);
    piece.ready(1.0);
    piece.element->calculateStiffness(0);
    const auto& K = piece.element->stiffness_;
    ASSERT_EQ(K.rows(), 8);
    // The integrals of Nx^2 and Ny^2 are both 1/3, which gives 1/3 + 0.5 * 1/3 = 0.5.
    EXPECT_NEAR(K(0, 0), 0.5, 1e-14);
    // Only shear couples u and v of the same node when nu = 0: 0.5 * 1/4 = 0.125.
    EXPECT_NEAR(K(1, 0), 0.125, 1e-14);
    // Between u of nodes 0 and 1: -1/3 from stretching plus 0.5 * 1/6 from shear, together -0.25.
    EXPECT_NEAR(K(2, 0), -0.25, 1e-14);
    for (int i = 0; i < 8; ++i) {
        double sx = 0.0, sy = 0.0;
        // Even columns belong to x displacements and odd ones to y. Each sum is the force from
        // moving all nodes by 1 in that direction, which must vanish.
        for (int k = 0; k < 4; ++k) {
            sx += K(i, 2 * k);
            sy += K(i, 2 * k + 1);
        }
        EXPECT_NEAR(sx, 0.0, 1e-14) << i;
        EXPECT_NEAR(sy, 0.0, 1e-14) << i;
    }
}

// Every plane kind on every shape: the rigid motions lie in the null space of the stiffness, and the stiffness
// has no further zero modes on a proper element (a pure stretch costs energy).
TEST(ElementFiniteElasticity, RigidMotionsAreFreeOfStrainEnergy) {
    for (const auto& shape : planeShapes()) {
        // The numbers are element types: 15 is plane stress, 16 plane strain and 17 axisymmetric,
        // as the branches at the end of the loop show.
        for (int kind = 15; kind <= 17; ++kind) {
            Coordinates x = shape.x;
            if (kind == 17)
                for (auto& p : x) p[0] += 1.0;   // away from the axis
            std::unique_ptr<ElementFinite> keep;
            // A generic lambda, because every element kind gives a different Piece type. The body
            // is compiled once for each of them.
            auto check = [&](auto& piece) {
                piece.ready(0.5);
                piece.element->calculateStiffness(0);
                // Axisymmetric: only the axial translation is rigid (a radial shift strains the hoop).
                int modes = kind == 17 ? 1 : 3;
                for (int m = 0; m < modes; ++m) {
                    // Index 1 is the translation along the second coordinate, which is the axial
                    // direction of the axisymmetric element.
                    piece.impose(1, kind == 17 ? kPlaneRigid[1] : kPlaneRigid[m]);
                    std::vector<double> f = product(*piece.element, gather(piece, 1));
                    EXPECT_LT(largest(f), 1e-9) << shape.name << " type " << kind << " mode " << m;
                }
                // The stretch u = x has unit strain in x and so must cost energy. A stiffness of
                // zeros would pass the rigid checks above but fails here.
                piece.impose(1, [](const Vector<double>& p) { return std::vector<double>{p[0], 0.0}; });
                std::vector<double> u = gather(piece, 1);
                std::vector<double> f = product(*piece.element, u);
                // Sums u * K * u, twice the strain energy. For the 8 node square of side 2 in
                // plane stress this is 200 / 0.91 * 4 * 0.5, about 440, far above the bound.
                double energy = 0.0;
                for (std::size_t i = 0; i < u.size(); ++i) energy += u[i] * f[i];
                EXPECT_GT(energy, 1e-3) << shape.name << " type " << kind;
            };
            if (kind == 15) {
                Piece<ElementFiniteElasticityPlanestress> piece(x, 2, 200.0, 0.3);
                check(piece);
            } else if (kind == 16) {
                Piece<ElementFiniteElasticityPlanestrain> piece(x, 2, 200.0, 0.3);
                check(piece);
            } else {
                Piece<ElementFiniteElasticityAxisymmetric> piece(x, 2, 200.0, 0.3);
                check(piece);
            }
        }
    }
}

TEST(ElementFiniteElasticity, SolidHasSixRigidModes) {
    // Nodes 2, 5 and 7 are moved off the regular box, so the mapping from natural coordinates
    // varies inside the element.
    Coordinates x = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0.1}, {0, 1, 0}, {0, 0, 1}, {2, 0, 1.2}, {2, 1, 1}, {0, 1.3, 1}};
    Piece<ElementFiniteElasticitySolid> piece(x, 2, 100.0, 0.25);
    piece.ready();
    piece.element->calculateStiffness(0);
    // Three translations and three linearised rotations. In each rotation the two displacement
    // gradients cancel in the shear strain: for (-y, x, 0) it is -1 + 1 = 0.
    std::vector<std::function<std::vector<double>(const Vector<double>&)>> modes = {
        [](const Vector<double>&) { return std::vector<double>{1, 0, 0}; },
        [](const Vector<double>&) { return std::vector<double>{0, 1, 0}; },
        [](const Vector<double>&) { return std::vector<double>{0, 0, 1}; },
        [](const Vector<double>& p) { return std::vector<double>{-p[1], p[0], 0}; },
        [](const Vector<double>& p) { return std::vector<double>{-p[2], 0, p[0]}; },
        [](const Vector<double>& p) { return std::vector<double>{0, -p[2], p[1]}; },
    };
    for (std::size_t m = 0; m < modes.size(); ++m) {
        piece.impose(1, modes[m]);
        EXPECT_LT(largest(product(*piece.element, gather(piece, 1))), 1e-9) << m;
    }
}

// A unit square of thickness 0.5 held at its left edge (the lower corner in both directions) and pulled by a
// uniform stress on its right edge: the solved displacements give that stress at every node.
TEST(ElementFiniteElasticity, UniformTensionGivesTheExactStress) {
    const double E = 1000.0, nu = 0.3, thickness = 0.5, sigma = 7.0;
    Piece<ElementFiniteElasticityPlanestress> piece(kUnitSquare, 2, E, nu);
    piece.ready(thickness);
    piece.element->calculateStiffness(0);
    // Free dofs: v of node 3 is free too; u0, v0, u3 held.
    std::vector<int> free = {2, 3, 4, 5, 7};
    std::vector<double> load(8, 0.0);
    // The edge has length 1, so its total force 7 * 0.5 = 3.5 is shared equally by nodes 1 and 2,
    // giving 1.75 at each x dof.
    load[2] = load[4] = sigma * thickness / 2.0;
    std::vector<std::vector<double>> A(free.size(), std::vector<double>(free.size()));
    std::vector<double> b(free.size());
    for (std::size_t i = 0; i < free.size(); ++i) {
        b[i] = load[free[i]];
        // Rows and columns of the held dofs are left out. Their displacements are zero, so they
        // add nothing to the right side.
        for (std::size_t j = 0; j < free.size(); ++j) A[i][j] = piece.element->stiffness_(free[i], free[j]);
    }
    std::vector<double> x = finite_test::solve(A, b);
    // A dof number splits into node and direction: dof 7 is node 3, direction 1. The held
    // components are not written here and must already be zero for the stresses to come out right.
    for (std::size_t i = 0; i < free.size(); ++i)
        piece.nodes[free[i] / 2]->displacements_[1][free[i] % 2] = x[i];
    piece.element->calculateStress(1);
    // Expected values are stress 7, strain 0.007 along the pull and -0.0021 across it. For a
    // single normal stress the equivalent stress equals that stress.
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(piece.element->stresses_[1][k][0], sigma, 1e-10) << k;
        EXPECT_NEAR(piece.element->stresses_[1][k][1], 0.0, 1e-10) << k;
        EXPECT_NEAR(piece.element->stresses_[1][k][2], 0.0, 1e-10) << k;
        EXPECT_NEAR(piece.element->strains_[1][k][0], sigma / E, 1e-12) << k;
        EXPECT_NEAR(piece.element->strains_[1][k][1], -nu * sigma / E, 1e-12) << k;
        EXPECT_NEAR(piece.element->equivalentStresses_[1][k], sigma, 1e-10) << k;
    }
}

// Patch test: four distorted quadrilaterals around one interior node, the outer nodes moved by a linear field;
// the solved interior node follows the field and every element shows the same constant stress at its nodes.
TEST(ElementFiniteElasticity, PatchTestOfDistortedQuadrilaterals) {
    const double E = 250.0, nu = 0.25;
    // Node 4 sits at (2.4, 1.7) instead of the middle (2, 2), which distorts all four
    // quadrilaterals at once.
    Coordinates points = {{0, 0}, {2, 0}, {4, 0}, {0, 2}, {2.4, 1.7}, {4, 2}, {0, 4}, {2, 4}, {4, 4}};
    std::vector<std::vector<int>> quads = {{0, 1, 4, 3}, {1, 2, 5, 4}, {3, 4, 7, 6}, {4, 5, 8, 7}};
    auto field = [](const Vector<double>& p) {
        // The shear strain is the sum of the two cross terms, 0.0005 + 0.001 = 0.0015.
        return std::vector<double>{0.001 + 0.002 * p[0] + 0.0005 * p[1], -0.003 + 0.001 * p[0] - 0.0015 * p[1]};
    };
    // The pieces outlive the assembly loop because their stresses are calculated only after the
    // interior node has been solved.
    std::vector<std::unique_ptr<Piece<ElementFiniteElasticityPlanestress>>> pieces;
    // Interior node 4: assemble its 2 x 2 block and the forces of the moved outer nodes.
    std::vector<std::vector<double>> A(2, std::vector<double>(2, 0.0));
    std::vector<double> b(2, 0.0);
    for (const auto& q : quads) {
        Coordinates x;
        for (int i : q) x.push_back(points[i]);
        auto piece = std::make_unique<Piece<ElementFiniteElasticityPlanestress>>(x, 2, E, nu);
        piece->ready(1.0);
        piece->element->calculateStiffness(0);
        piece->impose(1, field);
        // Finds the place of node 4 in this element: 2, 3, 1 and 0 for the four quads. The search
        // has no bound and relies on every quad containing node 4.
        int local = 0;
        while (q[local] != 4) ++local;
        // Imposing the field also moved the interior node. Resetting it leaves only the outer
        // nodes in the product, so f holds just the forces they cause.
        piece->nodes[local]->displacements_[1][0] = piece->nodes[local]->displacements_[1][1] = 0.0;
        std::vector<double> f = product(*piece->element, gather(*piece, 1));
        for (int i = 0; i < 2; ++i) {
            // Equilibrium at the free node reads K u4 + f = 0 summed over the elements, hence the
            // minus sign.
            b[i] -= f[2 * local + i];
            for (int j = 0; j < 2; ++j) A[i][j] += piece->element->stiffness_(2 * local + i, 2 * local + j);
        }
        pieces.push_back(std::move(piece));
    }
    std::vector<double> u4 = finite_test::solve(A, b);
    // Must repeat the coordinates of points[4], since the exact answer is the field at that node.
    Vector<double> p4(2, 2.4, 1.7);
    EXPECT_NEAR(u4[0], field(p4)[0], 1e-13);
    EXPECT_NEAR(u4[1], field(p4)[1], 1e-13);
    // Strains 0.002, -0.0015, 0.0015 of that field, under plane stress.
    double f = E / (1 - nu * nu);
    // With f = 266.67 the stresses are about 0.4333, -0.2667 and 0.15.
    double expected[3] = {f * (0.002 - nu * 0.0015), f * (nu * 0.002 - 0.0015), f * (1 - nu) / 2 * 0.0015};
    for (std::size_t e = 0; e < quads.size(); ++e) {
        int local = 0;
        while (quads[e][local] != 4) ++local;
        // Every piece has its own nodes, so the solved displacement goes into each one's copy of
        // node 4.
        pieces[e]->nodes[local]->displacements_[1][0] = u4[0];
        pieces[e]->nodes[local]->displacements_[1][1] = u4[1];
        pieces[e]->element->calculateStress(1);
        for (int k = 0; k < 4; ++k)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(pieces[e]->element->stresses_[1][k][c], expected[c], 1e-10) << e << " " << k << " " << c;
    }
}

TEST(ElementFiniteElasticity, ConstitutiveMatrices) {
    Piece<ElementFiniteElasticityPlanestress> stress(kUnitSquare, 2, 1.0, 0.25);
    stress.ready();
    stress.element->calculateElasticity();
    double f = 16.0 / 15.0;
    // One triangle of the symmetric 3 x 3 matrix, packed as 00, 01, 11, 02, 12, 22. The factor is
    // 1 / (1 - 0.25^2) = 16/15 and the shear term uses (1 - 0.25) / 2 = 0.375.
    double expected[6] = {f, f * 0.25, f, 0.0, 0.0, f * 0.375};
    ASSERT_EQ(stress.element->elasticity_.count_, 6);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(stress.element->elasticity_.data_[i], expected[i], 1e-15) << i;

    // Plane strain under ex = 1: sx 1.2, sy = sz = 0.4 (sz from nu (sx + sy)).
    Piece<ElementFiniteElasticityPlanestrain> strain(kUnitSquare, 2, 1.0, 0.25);
    strain.ready();
    strain.element->calculateStiffness(0);
    strain.impose(1, [](const Vector<double>& p) { return std::vector<double>{p[0], 0.0}; });
    strain.element->calculateStress(1);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(strain.element->stresses_[1][k][0], 1.2, 1e-14);
        EXPECT_NEAR(strain.element->stresses_[1][k][1], 0.4, 1e-14);
        EXPECT_NEAR(strain.element->stresses_[1][k][2], 0.4, 1e-14);
        EXPECT_NEAR(strain.element->stresses_[1][k][3], 0.0, 1e-14);
        // Component 2 is the direction out of the plane. Its strain is exactly zero although its
        // stress is 0.4, so no tolerance is needed.
        EXPECT_EQ(strain.element->strains_[1][k][2], 0.0);
    }
}

TEST(ElementFiniteElasticity, EquivalentStresses) {
    Piece<ElementFiniteElasticityPlanestress> ps(kUnitSquare, 1, 1.0, 0.0);
    Piece<ElementFiniteElasticityPlanestrain> pe(kUnitSquare, 1, 1.0, 0.0);
    Piece<ElementFiniteElasticityAxisymmetric> ax(kUnitSquare, 1, 1.0, 0.0);
    Piece<ElementFiniteElasticitySolid> so({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1},
                                            {1, 1, 1}, {0, 1, 1}},
                                           1, 1.0, 0.0);
    struct Case {
        // A base pointer lets one table hold all four element kinds. It does not own the element,
        // which belongs to the Piece declared above.
        kelo::Element* element;
        // Component order depends on the kind: three values end in the shear, four have the third
        // normal stress before the shear, six have three normal stresses and then three shears.
        std::vector<double> stress;
        double expected;
    } cases[] = {
        {ps.element.get(), {100, 0, 0}, 100.0},
        {pe.element.get(), {100, 0, 0, 0}, 100.0},
        {ax.element.get(), {100, 0, 0, 0}, 100.0},
        {so.element.get(), {100, 0, 0, 0, 0, 0}, 100.0},
        {ps.element.get(), {0, 0, 10}, std::sqrt(300.0)},
        {so.element.get(), {0, 0, 0, 10, 0, 0}, std::sqrt(300.0)},
        {pe.element.get(), {0, 0, 0, 10}, std::sqrt(300.0)},
        {so.element.get(), {50, 50, 50, 0, 0, 0}, 0.0},
        // Small stresses, where the principal stresses are tiny roots of the characteristic cubic.
        {so.element.get(), {0.001, 0, 0, 0, 0, 0}, 0.001},
        {so.element.get(), {1e-4, 2e-4, -3e-4, 1e-4, 0, 5e-5}, std::sqrt((1e-8 + 25e-8 + 16e-8 + 6 * (1e-8 + 0.25e-8)) / 2)},
    };
    for (const auto& c : cases) {
        Vector<double> s(static_cast<int>(c.stress.size()));
        for (int i = 0; i < s.size(); ++i) s[i] = c.stress[i];
        // Relative to the expected value, so the small stresses are tested as sharply as the large
        // ones: 0.001 gets 1e-12. An expected zero needs an absolute bound instead.
        double tolerance = c.expected > 0 ? 1e-9 * c.expected : 1e-9;
        EXPECT_NEAR(c.element->calculateEquivalentStress(s), c.expected, tolerance)
            << c.element->type_ << " " << c.stress[0];
    }
}

TEST(ElementFiniteElasticity, PrincipalStresses) {
    // Normal stresses 3 and -1 with shear 2 give a circle with centre 1 and radius sqrt(2^2 + 2^2)
    // = sqrt(8).
    Vector<double> three(3, 3.0, -1.0, 2.0);
    Vector<double> four(4, 3.0, -1.0, 7.0, 2.0);
    Vector<double> two(2, 3.0, -1.0);
    struct Case {
        // Counts from 1. Numbers 1 and 2 are the larger and smaller stress in the plane, and 3 is
        // the one out of it. They are not sorted by size: 7 stays third although it exceeds 1 +
        // sqrt(8).
        int which;
        Vector<double>* stress;
        double expected;
    } cases[] = {
        {1, &three, 1 + std::sqrt(8.0)}, {2, &three, 1 - std::sqrt(8.0)}, {3, &three, 0.0},
        {3, &four, 7.0},                 {1, &four, 1 + std::sqrt(8.0)},  {4, &four, 0.0},
        {1, &two, 0.0},
    };
    // Zero is expected for a number past the third and for a vector of only two components.
    for (const auto& c : cases)
        EXPECT_NEAR(ElementFiniteElasticity::principalStress(c.which, *c.stress), c.expected, 1e-14) << c.which;
}

// Hoop strain is u / r, which is 0 / 0 at nodes 0 and 3 because both have r = 0. A single
// undefined value there would spread into the stresses.
TEST(ElementFiniteElasticity, AxisymmetricCornerOnTheAxisHasFiniteStress) {
    Piece<ElementFiniteElasticityAxisymmetric> piece(kUnitSquare, 2, 100.0, 0.3);
    piece.ready();
    piece.element->calculateStiffness(0);
    piece.impose(1, [](const Vector<double>& p) { return std::vector<double>{0.01 * p[0], 0.0}; });
    piece.element->calculateStress(1);
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(piece.element->stresses_[1][k][c])) << k << c;
    // u = 0.01 r: every strain er = etheta = 0.01, also at the nodes on the axis.
    EXPECT_NEAR(piece.element->strains_[1][0][2], 0.01, 1e-14);
    EXPECT_NEAR(piece.element->strains_[1][3][2], 0.01, 1e-14);
}

// Covers both ways of copying, the constructor and the assignment. Equal values at different
// addresses show that the copy has storage of its own.
TEST(ElementFiniteElasticity, AxisymmetricCopyOwnsItsAngularVelocities) {
    Piece<ElementFiniteElasticityAxisymmetric> piece(kUnitSquare, 2, 100.0, 0.3);
    piece.element->angularVelocities_.push_back(0.0);
    piece.element->angularVelocities_.push_back(3.0);
    ElementFiniteElasticityAxisymmetric copy(*piece.element);
    ASSERT_EQ(copy.angularVelocities_.size(), 2);
    EXPECT_EQ(copy.angularVelocities_[1], 3.0);
    EXPECT_NE(copy.angularVelocities_.data_, piece.element->angularVelocities_.data_);
    EXPECT_EQ(copy.type_, 17);
    // Starts as a separate element with no velocities added, so the 3.0 read below can only have
    // come through the assignment.
    ElementFiniteElasticityAxisymmetric other(4, 1);
    other = copy;
    EXPECT_EQ(other.angularVelocities_[1], 3.0);
}

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "finite_support.h"
#include "kelo/elements/ElementFiniteField.h"

using finite_test::Coordinates;
using finite_test::Piece;
using kelo::ElementFiniteField;
using kelo::Vector;

namespace {

const Coordinates kUnitSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

}  // namespace

// With D = k I the flux is -k grad u: u = x on a unit square gives strain (-1, 0) and flux (-k, 0) at every node.
TEST(ElementFiniteField, LinearPotentialOnAUnitSquare) {
    for (double k : {1.0, 2.5}) {
        Piece<ElementFiniteField> piece(kUnitSquare, 2, 0.0, 0.0, 2);
        piece.material.conductivity_ = k;
        piece.ready();
        EXPECT_EQ(piece.element->type_, 14);
        EXPECT_EQ(piece.element->values_.size(), 0);
        piece.element->calculateStiffness(0);
        const auto& D = piece.element->elasticity_;
        ASSERT_EQ(D.count_, 3);
        EXPECT_EQ(D.data_[0], k);
        EXPECT_EQ(D.data_[1], 0.0);
        EXPECT_EQ(D.data_[2], k);
        piece.impose(1, [](const Vector<double>& p) { return std::vector<double>{p[0]}; });
        piece.element->calculateStress(1);
        for (int n = 0; n < 4; ++n) {
            EXPECT_NEAR(piece.element->strains_[1][n][0], -1.0, 1e-15) << n;
            EXPECT_NEAR(piece.element->strains_[1][n][1], 0.0, 1e-15) << n;
            EXPECT_NEAR(piece.element->stresses_[1][n][0], -k, 1e-15) << n;
            EXPECT_NEAR(piece.element->stresses_[1][n][1], 0.0, 1e-15) << n;
            EXPECT_NEAR(piece.element->equivalentStresses_[1][n], k, 1e-15) << n;
        }
        EXPECT_NEAR(piece.element->calculatePotentialAverage(1), 0.5, 1e-15);
    }
}

// The conduction matrix of a unit square with k = 1 (bilinear element): 2/3 on the diagonal, -1/6 to the
// neighbours along an edge, -1/3 across.
TEST(ElementFiniteField, UnitSquareConductionMatrix) {
    Piece<ElementFiniteField> piece(kUnitSquare, 1, 0.0, 0.0, 2);
    piece.material.conductivity_ = 1.0;
    piece.ready();
    piece.element->calculateStiffness(0);
    const auto& K = piece.element->stiffness_;
    EXPECT_NEAR(K(0, 0), 2.0 / 3.0, 1e-15);
    EXPECT_NEAR(K(1, 0), -1.0 / 6.0, 1e-15);
    EXPECT_NEAR(K(2, 0), -1.0 / 3.0, 1e-15);
    EXPECT_NEAR(K(3, 0), -1.0 / 6.0, 1e-15);
}

// A constant potential makes no flux: every row of the stiffness sums to zero, on every shape.
TEST(ElementFiniteField, StiffnessRowsSumToZero) {
    std::vector<Coordinates> shapes = {
        {{0, 0}, {2, 0.3}, {0.4, 1.5}},
        {{0, 0}, {2, 0}, {0, 2}, {1, 0}, {1, 1}, {0, 1}},
        {{0, 0}, {3, 0}, {0, 3}, {1, 0}, {2, 1}, {0, 2}, {2, 0}, {1, 2}, {0, 1}, {1, 1}},
        {{0, 0}, {2, 0.2}, {2.3, 1.7}, {-0.1, 1.2}},
        {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {2, 1}, {1, 2}, {0, 1}},
        {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {1, 0}, {3, 1}, {2, 3}, {0, 2}, {2, 0}, {3, 2}, {1, 3}, {0, 1}},
        {{0, 0, 0}, {1, 0, 0}, {1.2, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1.3}, {0, 1, 1}},
    };
    for (const auto& x : shapes) {
        int d = static_cast<int>(x[0].size());
        Piece<ElementFiniteField> piece(x, 1, 0.0, 0.0, d);
        piece.material.conductivity_ = 3.0;
        piece.ready();
        piece.element->calculateStiffness(0);
        const auto& K = piece.element->stiffness_;
        for (int i = 0; i < K.rows(); ++i) {
            double sum = 0.0;
            for (int j = 0; j < K.rows(); ++j) sum += K(i, j);
            EXPECT_NEAR(sum, 0.0, 1e-12) << x.size() << " nodes, row " << i;
        }
        if (d == 3) {
            EXPECT_EQ(piece.element->elasticity_.count_, 6);
        }
    }
}

// A uniform source s: the load row is -s times the share of each node and sums to -s times the volume.
TEST(ElementFiniteField, UniformSource) {
    Coordinates x = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    Piece<ElementFiniteField> piece(x, 2, 0.0, 0.0, 2);
    piece.material.conductivity_ = 1.0;
    piece.ready();
    piece.element->calculateStiffness(0);
    piece.element->bodyForces_.resize(2);
    piece.element->bodyForces_[1].resize(2);
    piece.element->bodyForces_[1][0] = 5.0;
    piece.element->bodyForces_[1][1] = 99.0;   // only the first value is the source
    piece.element->calculateLoad(1);
    const Vector<double>& row = piece.element->fixedEndForces_[1];
    ASSERT_EQ(row.size(), 4);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(row[k], -2.5, 1e-14) << k;
}

TEST(ElementFiniteField, EquivalentStressIsTheFluxMagnitude) {
    ElementFiniteField element(4, 2, 1);
    Vector<double> q(2, 3.0, 4.0);
    EXPECT_EQ(element.calculateEquivalentStress(q), 5.0);
    Vector<double> none;
    EXPECT_EQ(element.calculateEquivalentStress(none), 0.0);
}

namespace {

// The nodes of a hexahedron of side 3 at the origin: 8 corners, then for 20 nodes the edge midpoints, for 32
// the one-third points of every edge and then the two-thirds points.
Coordinates hexahedron(int nodes) {
    Coordinates corners = {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}, {0, 0, 3}, {3, 0, 3}, {3, 3, 3}, {0, 3, 3}};
    int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    Coordinates x = corners;
    std::vector<double> fractions = nodes == 20 ? std::vector<double>{0.5} : std::vector<double>{1.0 / 3, 2.0 / 3};
    if (nodes == 8) fractions.clear();
    for (double f : fractions)
        for (auto& e : edges) {
            std::vector<double> p(3);
            for (int i = 0; i < 3; ++i) p[i] = corners[e[0]][i] + f * (corners[e[1]][i] - corners[e[0]][i]);
            x.push_back(p);
        }
    return x;
}

}  // namespace

// Nodal recovery evaluates every node at its own natural coordinates: a potential that the element reproduces
// exactly (linear, quadratic or cubic by its order) gives the exact gradient at each node.
TEST(ElementFiniteField, NodalGradientsOfEveryShape) {
    struct Case {
        Coordinates x;
        int order;
    } cases[] = {
        {{{0, 0}, {3, 0}, {0, 3}}, 1},
        {{{0, 0}, {3, 0}, {0, 3}, {1.5, 0}, {1.5, 1.5}, {0, 1.5}}, 2},
        {{{0, 0}, {3, 0}, {0, 3}, {1, 0}, {2, 1}, {0, 2}, {2, 0}, {1, 2}, {0, 1}, {1, 1}}, 3},
        {{{0, 0}, {3, 0}, {3, 3}, {0, 3}}, 1},
        {{{0, 0}, {3, 0}, {3, 3}, {0, 3}, {1.5, 0}, {3, 1.5}, {1.5, 3}, {0, 1.5}}, 2},
        {{{0, 0}, {3, 0}, {3, 3}, {0, 3}, {1, 0}, {3, 1}, {2, 3}, {0, 2}, {2, 0}, {3, 2}, {1, 3}, {0, 1}}, 3},
        {hexahedron(8), 1},
        {hexahedron(20), 2},
        {hexahedron(32), 3},
    };
    for (const auto& c : cases) {
        int d = static_cast<int>(c.x[0].size());
        Piece<ElementFiniteField> piece(c.x, 2, 0.0, 0.0, d);
        piece.material.conductivity_ = 1.0;
        piece.ready();
        piece.element->calculateStiffness(0);
        int p = c.order;
        // u = x^p + y (+ z^p): gradient (p x^(p-1), 1, p z^(p-1)).
        piece.impose(1, [p, d](const Vector<double>& x) {
            double u = std::pow(x[0], p) + x[1] + (d == 3 ? std::pow(x[2], p) : 0.0);
            return std::vector<double>{u};
        });
        piece.element->calculateStress(1);
        for (int k = 0; k < static_cast<int>(c.x.size()); ++k) {
            const auto& q = piece.element->strains_[1][k];
            EXPECT_NEAR(q[0], -p * std::pow(c.x[k][0], p - 1), 1e-11) << c.x.size() << " nodes, node " << k;
            EXPECT_NEAR(q[1], -1.0, 1e-11) << c.x.size() << " nodes, node " << k;
            if (d == 3) {
                EXPECT_NEAR(q[2], -p * std::pow(c.x[k][2], p - 1), 1e-11) << c.x.size() << " nodes, node " << k;
            }
        }
    }
}

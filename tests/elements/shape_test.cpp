/*
 * Checks the shape functions of line, triangle, quadrilateral and hexahedron elements, their
 * derivatives and the mapping to global coordinates. The number of natural coordinates passed
 * gives the dimension, and the size of the output selects the element, so a caller has to size the
 * output before the call. The node lists below fix the order of the functions, and the first two
 * tests run over all of them. Derivative matrices have a row per coordinate and a column per node.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kelo/elements/Shape.h"

using kelo::Matrix;
using kelo::Shape;
using kelo::Vector;

namespace {

using Points = std::vector<std::vector<double>>;
const double t = 1.0 / 3.0;

// The node orders of every supported element, written out as the element library numbers them.
const Points kLine2 = {{-1}, {1}};
// The ends come first and the interior nodes after them, not in order along the line.
const Points kLine3 = {{-1}, {1}, {0}};
const Points kLine4 = {{-1}, {1}, {-t}, {t}};
const Points kTri3 = {{0, 0}, {1, 0}, {0, 1}};
const Points kTri6 = {{0, 0}, {1, 0}, {0, 1}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}};
// After the corners comes the node one third along each edge, going round from corner to corner,
// then the node two thirds along each edge, and last the centre.
const Points kTri10 = {{0, 0},     {1, 0},     {0, 1},         {t, 0},        {2 * t, t},
                       {0, 2 * t}, {2 * t, 0}, {t, 2 * t},     {0, t},        {t, t}};
const Points kQuad4 = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
const Points kQuad8 = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};
const Points kQuad12 = {{-1, -1}, {1, -1}, {1, 1},  {-1, 1}, {-t, -1}, {1, -t},
                        {t, 1},   {-1, t}, {t, -1}, {1, t},  {-t, 1},  {-1, -t}};

// Builds the nodes of a hexahedron of 8, 20 or 32 nodes: the corners, then one node per edge at
// each fraction, 8 + 12 = 20 or 8 + 2 * 12 = 32. The direction of an edge matters with 32 nodes,
// because the first third is measured from its first corner: edge {2, 3} starts at x = 1 and gives
// x = 1/3.
Points hexahedron(int n) {
    Points corners = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                      {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    Points p = corners;
    std::vector<double> fractions = n == 20 ? std::vector<double>{0.5} : n == 32 ? std::vector<double>{t, 2 * t}
                                                                                : std::vector<double>{};
    for (double f : fractions)
        for (auto& e : edges) {
            std::vector<double> x(3);
            for (int j = 0; j < 3; ++j) x[j] = corners[e[0]][j] + f * (corners[e[1]][j] - corners[e[0]][j]);
            p.push_back(x);
        }
    return p;
}

// Calls the overload that matches the dimension of x. N has to come in with one entry per node.
void evaluate(const Shape& s, const std::vector<double>& x, Vector<double>& N) {
    if (x.size() == 1) s.function(x[0], N);
    else if (x.size() == 2) s.function(x[0], x[1], N);
    else s.function(x[0], x[1], x[2], N);
}

void differentiate(const Shape& s, const std::vector<double>& x, Matrix<double>& D) {
    if (x.size() == 1) s.derivative(x[0], D);
    else if (x.size() == 2) s.derivative(x[0], x[1], D);
    else s.derivative(x[0], x[1], x[2], D);
}

std::vector<Points> allShapes() {
    return {kLine2, kLine3, kLine4, kTri3, kTri6, kTri10, kQuad4, kQuad8, kQuad12, hexahedron(8), hexahedron(20),
            hexahedron(32)};
}

}  // namespace

TEST(Shape, EachFunctionIsOneAtItsNodeAndZeroAtTheOthers) {
    Shape s;
    for (const Points& nodes : allShapes()) {
        const int n = static_cast<int>(nodes.size());
        Vector<double> N(n);
        for (int k = 0; k < n; ++k) {
            evaluate(s, nodes[k], N);
            for (int m = 0; m < n; ++m)
                EXPECT_NEAR(N[m], k == m ? 1.0 : 0.0, 1e-14) << n << " nodes in " << nodes[0].size() << "-D, node " << k;
        }
        // The functions sum to one anywhere.
        std::vector<double> x = {0.13, 0.27, -0.41};
        // Drops the coordinates that the element does not have.
        x.resize(nodes[0].size());
        evaluate(s, x, N);
        double sum = 0.0;
        for (int m = 0; m < n; ++m) sum += N[m];
        EXPECT_NEAR(sum, 1.0, 1e-14) << n;
    }
}

TEST(Shape, DerivativesAgreeWithDifferencesOfTheFunctions) {
    Shape s;
    // Central differences err by about h^2 = 1e-12 from truncation and 1e-10 from rounding, well
    // within the tolerance of 1e-7.
    const double h = 1e-6;
    for (const Points& nodes : allShapes()) {
        const int n = static_cast<int>(nodes.size());
        const int dim = static_cast<int>(nodes[0].size());
        for (std::vector<double> x : {std::vector<double>{0.21, 0.33, -0.57}, std::vector<double>{-0.8, 0.1, 0.6}}) {
            x.resize(dim);
            Matrix<double> D(dim, n);
            differentiate(s, x, D);
            for (int i = 0; i < dim; ++i) {
                std::vector<double> up = x, down = x;
                up[i] += h;
                down[i] -= h;
                Vector<double> Nu(n), Nd(n);
                evaluate(s, up, Nu);
                evaluate(s, down, Nd);
                for (int k = 0; k < n; ++k)
                    EXPECT_NEAR(D[i][k], (Nu[k] - Nd[k]) / (2 * h), 1e-7) << n << " nodes, coordinate " << i << ", node " << k;
            }
        }
    }
}

TEST(Shape, KnownValuesAndUnsupportedSizes) {
    Shape s;
    Vector<double> N(3);
    s.function(0.5, N);
    // At r = 0.5 the three functions are r(r - 1)/2 = -0.125, r(r + 1)/2 = 0.375 and 1 - r^2 =
    // 0.75, the last for the middle node.
    EXPECT_DOUBLE_EQ(N[0], -0.125);
    EXPECT_DOUBLE_EQ(N[1], 0.375);
    EXPECT_DOUBLE_EQ(N[2], 0.75);
    Matrix<double> D(1, 4);
    s.derivative(0.5, D);
    // The end function of the four-node line is -9/16 (r^2 - 1/9)(r - 1), with derivative 1/16 +
    // 9/8 r - 27/16 r^2.
    EXPECT_DOUBLE_EQ(D[0][0], 0.0625 + 1.125 * 0.5 - 1.6875 * 0.25);
    EXPECT_DOUBLE_EQ(D[0][2], -1.6875 - 1.125 * 0.5 + 5.0625 * 0.25);
    Matrix<double> T(2, 3);
    s.derivative(0.2, 0.3, T);
    // The functions are 1 - r - s, r and s, so these derivatives are the same at any point.
    EXPECT_EQ(T[0][0], -1.0);
    EXPECT_EQ(T[0][1], 1.0);
    EXPECT_EQ(T[0][2], 0.0);
    EXPECT_EQ(T[1][0], -1.0);
    EXPECT_EQ(T[1][2], 1.0);
    // Sizes no element has leave the output as it was.
    Vector<double> five(5, 7.0), seven(7, 7.0);
    s.function(0.1, five);
    s.function(0.1, 0.2, seven);
    s.function(0.1, 0.2, 0.3, five);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(five[i], 7.0);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(seven[i], 7.0);
    Matrix<double> M(2, 5, 7.0);
    s.derivative(0.1, 0.2, M);
    EXPECT_EQ(M[1][4], 7.0);
}

TEST(Shape, JacobianOfAUnitSquareAndItsOrientation) {
    Shape s;
    double x[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    Vector<double*> X(4);
    for (int k = 0; k < 4; ++k) X[k] = x[k];
    for (double r : {-0.7, 0.0, 0.4})
        for (double q : {-0.2, 0.9}) EXPECT_DOUBLE_EQ(s.detJacobian(r, q, X), 0.25);
    Vector<double*> clockwise(4);
    clockwise[0] = x[0];
    clockwise[1] = x[3];
    clockwise[2] = x[2];
    clockwise[3] = x[1];
    // Numbering the corners the other way round changes the sign and not the size.
    EXPECT_DOUBLE_EQ(s.detJacobian(0.3, 0.1, clockwise), -0.25);
    Matrix<double> rows(4, 2);
    for (int k = 0; k < 4; ++k) {
        rows[k][0] = x[k][0];
        rows[k][1] = x[k][1];
    }
    EXPECT_DOUBLE_EQ(s.detJacobian(0.3, 0.1, rows), 0.25);
    Matrix<double> J(2, 2);
    s.jacobian(0.3, 0.1, X, J);
    EXPECT_DOUBLE_EQ(J[0][0], 0.5);
    EXPECT_DOUBLE_EQ(J[0][1], 0.0);
    EXPECT_DOUBLE_EQ(J[1][1], 0.5);
}

TEST(Shape, LineJacobianReadsTheColumnsItIsGiven) {
    Shape s;
    double a[3] = {0, 0, 0}, b[3] = {0, 2, 0};
    Vector<double*> X(2);
    X[0] = a;
    X[1] = b;
    EXPECT_EQ(s.detJacobian(0.3, X), 0.0);   // only x is read
    Matrix<double> tangent(1, 2);
    // The column count of the output sets how many coordinates are read. With two, dy/dr = 2 / 2 =
    // 1 shows up, which the determinant above did not see.
    s.jacobian(0.3, X, tangent);
    EXPECT_DOUBLE_EQ(tangent[0][0], 0.0);
    EXPECT_DOUBLE_EQ(tangent[0][1], 1.0);
    Matrix<double> rows(2, 1);
    rows[0][0] = 1.0;
    rows[1][0] = 5.0;
    // The nodes are the rows here: (5 - 1) / 2 = 2.
    EXPECT_DOUBLE_EQ(s.detJacobian(-0.5, rows), 2.0);
}

TEST(Shape, GlobalDerivativesAndTheStoredDeterminant) {
    Shape s;
    EXPECT_EQ(s.determinant_, 1.0);
    // A 2 x 4 rectangle: dN/dx = dN/dr / 1, dN/dy = dN/ds / 2.
    double x[4][3] = {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {0, 4, 0}};
    Vector<double*> X(4);
    for (int k = 0; k < 4; ++k) X[k] = x[k];
    Matrix<double> G(2, 4), D(2, 4);
    s.globalDerivative(0.2, -0.4, X, G);
    // determinant_ is also a request: a nonzero value is left alone, while 0.0 makes
    // globalDerivative store the determinant, here 1 * 2 = 2. Set it to zero before the call to
    // get a new one.
    EXPECT_EQ(s.determinant_, 1.0);
    s.derivative(0.2, -0.4, D);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(G[0][k], D[0][k], 1e-15);
        EXPECT_NEAR(G[1][k], D[1][k] / 2.0, 1e-15);
    }
    s.determinant_ = 0.0;
    s.globalDerivative(0.2, -0.4, X, G);
    EXPECT_DOUBLE_EQ(s.determinant_, 2.0);

    // A cube of side 2 scaled by 3 in z.
    Shape c;
    c.determinant_ = 0.0;
    double y[8][3] = {{-1, -1, -3}, {1, -1, -3}, {1, 1, -3}, {-1, 1, -3}, {-1, -1, 3}, {1, -1, 3}, {1, 1, 3}, {-1, 1, 3}};
    Vector<double*> Y(8);
    for (int k = 0; k < 8; ++k) Y[k] = y[k];
    Matrix<double> H(3, 8), E(3, 8);
    c.globalDerivative(0.1, 0.2, 0.3, Y, H);
    c.derivative(0.1, 0.2, 0.3, E);
    EXPECT_DOUBLE_EQ(c.determinant_, 3.0);
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(H[2][k], E[2][k] / 3.0, 1e-15);
    // The sides of 2, 2 and 6 give the factors 1, 1 and 3.
    EXPECT_DOUBLE_EQ(c.detJacobian(0.0, 0.0, 0.0, Y), 3.0);

    // A singular mapping gives the inverse's failure value, and a zero determinant when asked for.
    double z[4][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    Vector<double*> Z(4);
    for (int k = 0; k < 4; ++k) Z[k] = z[k];
    Shape flat;
    flat.determinant_ = 0.0;
    flat.globalDerivative(0.0, 0.0, Z, G);
    EXPECT_EQ(flat.determinant_, 0.0);
    EXPECT_GT(std::fabs(G[1][0]), 1e8);
}

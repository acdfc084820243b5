#include "kelo/elements/Shape.h"

namespace kelo {

namespace {

constexpr int kMaxNodes = 32;

// Values and natural derivatives of one element's shape functions at one point.
struct Values {
    double N[kMaxNodes];
    double d[3][kMaxNodes];
};

// ---- lines -------------------------------------------------------------------------------------------------

bool line(double r, int n, Values& v) {
    switch (n) {
        case 2:
            v.N[0] = 0.5 * (1.0 - r);
            v.N[1] = 0.5 * (1.0 + r);
            v.d[0][0] = -0.5;
            v.d[0][1] = 0.5;
            return true;
        case 3:
            v.N[0] = -0.5 * r * (1.0 - r);
            v.N[1] = 0.5 * r * (1.0 + r);
            v.N[2] = 1.0 - r * r;
            v.d[0][0] = r - 0.5;
            v.d[0][1] = r + 0.5;
            v.d[0][2] = -2.0 * r;
            return true;
        case 4: {
            double q = 9.0 * r * r - 1.0, p = 1.0 - r * r;
            v.N[0] = 0.0625 * (1.0 - r) * q;
            v.N[1] = 0.0625 * (1.0 + r) * q;
            v.N[2] = 0.5625 * p * (1.0 - 3.0 * r);
            v.N[3] = 0.5625 * p * (1.0 + 3.0 * r);
            v.d[0][0] = 0.0625 + 1.125 * r - 1.6875 * r * r;
            v.d[0][1] = -0.0625 + 1.125 * r + 1.6875 * r * r;
            v.d[0][2] = -1.6875 - 1.125 * r + 5.0625 * r * r;
            v.d[0][3] = 1.6875 - 1.125 * r - 5.0625 * r * r;
            return true;
        }
        default:
            return false;
    }
}

// ---- triangles ---------------------------------------------------------------------------------------------

// Area coordinates L0 = 1 - r - s, L1 = r, L2 = s and their derivatives with respect to r and s.
struct Area {
    double L[3];
    double dr[3] = {-1.0, 1.0, 0.0};
    double ds[3] = {-1.0, 0.0, 1.0};
    Area(double r, double s) : L{1.0 - r - s, r, s} {}
};

void put(Values& v, int k, double N, double dr, double ds) {
    v.N[k] = N;
    v.d[0][k] = dr;
    v.d[1][k] = ds;
}

bool triangle(double r, double s, int n, Values& v) {
    Area a(r, s);
    const double* L = a.L;
    if (n == 3) {
        for (int i = 0; i < 3; ++i) put(v, i, L[i], a.dr[i], a.ds[i]);
        return true;
    }
    if (n == 6) {
        for (int i = 0; i < 3; ++i) {
            double f = 4.0 * L[i] - 1.0;
            put(v, i, L[i] * (2.0 * L[i] - 1.0), f * a.dr[i], f * a.ds[i]);
        }
        const int edges[3][2] = {{0, 1}, {1, 2}, {2, 0}};
        for (int e = 0; e < 3; ++e) {
            int p = edges[e][0], q = edges[e][1];
            put(v, 3 + e, 4.0 * L[p] * L[q], 4.0 * (a.dr[p] * L[q] + L[p] * a.dr[q]),
                4.0 * (a.ds[p] * L[q] + L[p] * a.ds[q]));
        }
        return true;
    }
    if (n == 10) {
        for (int i = 0; i < 3; ++i) {
            double x = L[i];
            double f = 0.5 * (27.0 * x * x - 18.0 * x + 2.0);
            put(v, i, 0.5 * x * (3.0 * x - 1.0) * (3.0 * x - 2.0), f * a.dr[i], f * a.ds[i]);
        }
        // Edge node where La = 2/3 and Lb = 1/3: (9/2) La Lb (3 La - 1).
        const int edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {1, 0}, {2, 1}, {0, 2}};
        for (int e = 0; e < 6; ++e) {
            int p = edges[e][0], q = edges[e][1];
            double la = L[p], lb = L[q];
            double fa = 4.5 * (6.0 * la * lb - lb), fb = 4.5 * (3.0 * la * la - la);
            put(v, 3 + e, 4.5 * la * lb * (3.0 * la - 1.0), fa * a.dr[p] + fb * a.dr[q], fa * a.ds[p] + fb * a.ds[q]);
        }
        put(v, 9, 27.0 * L[0] * r * s, 27.0 * (-r * s + L[0] * s), 27.0 * (-r * s + L[0] * r));
        return true;
    }
    return false;
}

// ---- quadrilaterals and hexahedra --------------------------------------------------------------------------

const double kQuadCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
const int kQuadEdges[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
const double kHexCorners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                  {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
const int kHexEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// Natural coordinates of node k of a quadrilateral (dim 2) or hexahedron (dim 3) of n nodes.
void nodeAt(int dim, int n, int k, double* c) {
    const int corners = dim == 2 ? 4 : 8, edges = dim == 2 ? 4 : 12;
    auto corner = [dim](int i, int j) { return dim == 2 ? kQuadCorners[i][j] : kHexCorners[i][j]; };
    if (k < corners) {
        for (int j = 0; j < dim; ++j) c[j] = corner(k, j);
        return;
    }
    int e = (k - corners) % edges;
    // Quadratic elements: edge midpoints; cubic ones: every edge's third point, then its two-thirds point.
    const double f = n == corners + edges ? 0.5 : (k - corners < edges ? 1.0 / 3.0 : 2.0 / 3.0);
    int a = dim == 2 ? kQuadEdges[e][0] : kHexEdges[e][0];
    int b = dim == 2 ? kQuadEdges[e][1] : kHexEdges[e][1];
    for (int j = 0; j < dim; ++j) c[j] = corner(a, j) + f * (corner(b, j) - corner(a, j));
}

// Serendipity and Lagrange shape functions of quadrilaterals (dim 2) and hexahedra (dim 3) from their node
// coordinates: the corner, edge-midpoint and third-point formulas.
bool brick(int dim, const double* x, int n, Values& v) {
    const int corners = dim == 2 ? 4 : 8, edges = dim == 2 ? 4 : 12;
    int degree;
    if (n == corners) degree = 1;
    else if (n == corners + edges) degree = 2;
    else if (n == corners + 2 * edges) degree = 3;
    else return false;
    const double scale = dim == 2 ? 0.25 : 0.125;
    for (int k = 0; k < n; ++k) {
        double c[3] = {0.0, 0.0, 0.0};
        nodeAt(dim, n, k, c);
        // Factors (1 + x_j c_j) and their derivatives.
        double f[3], df[3];
        for (int j = 0; j < dim; ++j) {
            f[j] = 1.0 + x[j] * c[j];
            df[j] = c[j];
        }
        double N = 0.0, d[3] = {0.0, 0.0, 0.0};
        if (k < corners) {
            double P = 1.0;
            for (int j = 0; j < dim; ++j) P *= f[j];
            double dP[3];
            for (int j = 0; j < dim; ++j) {
                dP[j] = df[j];
                for (int m = 0; m < dim; ++m)
                    if (m != j) dP[j] *= f[m];
            }
            if (degree == 1) {
                N = scale * P;
                for (int j = 0; j < dim; ++j) d[j] = scale * dP[j];
            } else if (degree == 2) {
                // (r ri + s si [+ t ti] - (dim - 1))
                double Q = -(dim - 1.0), dQ[3];
                for (int j = 0; j < dim; ++j) {
                    Q += x[j] * c[j];
                    dQ[j] = c[j];
                }
                N = scale * P * Q;
                for (int j = 0; j < dim; ++j) d[j] = scale * (dP[j] * Q + P * dQ[j]);
            } else {
                // 9 (r^2 + s^2 [+ t^2]) - 10 (plane) or - 19 (space), over 32 or 64
                double w = dim == 2 ? 1.0 / 32.0 : 1.0 / 64.0;
                double Q = dim == 2 ? -10.0 : -19.0, dQ[3];
                for (int j = 0; j < dim; ++j) {
                    Q += 9.0 * x[j] * x[j];
                    dQ[j] = 18.0 * x[j];
                }
                N = w * P * Q;
                for (int j = 0; j < dim; ++j) d[j] = w * (dP[j] * Q + P * dQ[j]);
            }
        } else {
            // The edge node's own direction a is the one whose coordinate is not +-1.
            int a = 0;
            for (int j = 0; j < dim; ++j)
                if (c[j] != 1.0 && c[j] != -1.0) a = j;
            double P = 1.0, dP[3];
            for (int j = 0; j < dim; ++j)
                if (j != a) P *= f[j];
            for (int j = 0; j < dim; ++j) {
                if (j == a) continue;
                dP[j] = df[j];
                for (int m = 0; m < dim; ++m)
                    if (m != j && m != a) dP[j] *= f[m];
            }
            double xa = x[a];
            double g, dg;   // the factor in the edge direction
            double w;
            if (degree == 2) {
                g = 1.0 - xa * xa;
                dg = -2.0 * xa;
                w = dim == 2 ? 0.5 : 0.25;
            } else {
                double h = 1.0 + 9.0 * xa * c[a];
                g = (1.0 - xa * xa) * h;
                dg = -2.0 * xa * h + (1.0 - xa * xa) * 9.0 * c[a];
                w = dim == 2 ? 9.0 / 32.0 : 9.0 / 64.0;
            }
            N = w * g * P;
            for (int j = 0; j < dim; ++j) d[j] = j == a ? w * dg * P : w * g * dP[j];
        }
        v.N[k] = N;
        for (int j = 0; j < dim; ++j) v.d[j][k] = d[j];
    }
    return true;
}

bool surface(double r, double s, int n, Values& v) {
    if (n == 3 || n == 6 || n == 10) return triangle(r, s, n, v);
    double x[2] = {r, s};
    return brick(2, x, n, v);
}

bool solid(double r, double s, double t, int n, Values& v) {
    double x[3] = {r, s, t};
    return brick(3, x, n, v);
}

// Natural derivatives of an element of n nodes at a point of `dim` natural coordinates (zeros when the count
// is not supported).
void derivatives(int dim, const double* p, int n, Values& v) {
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < kMaxNodes; ++k) v.d[i][k] = 0.0;
    if (n > kMaxNodes) return;
    if (dim == 1) line(p[0], n, v);
    else if (dim == 2) surface(p[0], p[1], n, v);
    else solid(p[0], p[1], p[2], n, v);
}

double determinant(int dim, const double J[3][3]) {
    if (dim == 1) return J[0][0];
    if (dim == 2) return J[0][0] * J[1][1] - J[0][1] * J[1][0];
    return J[0][0] * J[1][1] * J[2][2] + J[0][1] * J[1][2] * J[2][0] + J[0][2] * J[1][0] * J[2][1] -
           J[0][2] * J[1][1] * J[2][0] - J[0][0] * J[1][2] * J[2][1] - J[0][1] * J[1][0] * J[2][2];
}

// Square Jacobian from node coordinates reached by coordinate(k, j).
template <class Coordinate>
double squareJacobian(int dim, const double* p, int n, Coordinate coordinate, Values& v, double J[3][3]) {
    derivatives(dim, p, n, v);
    for (int i = 0; i < dim; ++i)
        for (int j = 0; j < dim; ++j) {
            double sum = 0.0;
            for (int k = 0; k < n; ++k) sum += v.d[i][k] * coordinate(k, j);
            J[i][j] = sum;
        }
    return determinant(dim, J);
}

void fill(const Values& v, int n, Vector<double>& N) {
    for (int k = 0; k < n; ++k) N[k] = v.N[k];
}

void fill(const Values& v, int dim, int n, Matrix<double>& D) {
    for (int i = 0; i < dim; ++i)
        for (int k = 0; k < n; ++k) D[i][k] = v.d[i][k];
}

void jacobianOf(int dim, const double* p, const Vector<double*>& X, Matrix<double>& J) {
    Values v;
    derivatives(dim, p, X.size(), v);
    for (int i = 0; i < J.rows(); ++i)
        for (int j = 0; j < J.cols(); ++j) {
            double sum = 0.0;
            for (int k = 0; k < X.size(); ++k) sum += v.d[i][k] * X[k][j];
            J[i][j] = sum;
        }
}

void globalOf(int dim, const double* p, const Vector<double*>& X, Matrix<double>& G, double& stored) {
    Values v;
    double J[3][3];
    double det = squareJacobian(dim, p, X.size(), [&X](int k, int j) { return X[k][j]; }, v, J);
    if (stored == 0.0) stored = det;
    Matrix<double> a(dim, dim), inverse(dim, dim);
    for (int i = 0; i < dim; ++i)
        for (int j = 0; j < dim; ++j) a[i][j] = J[i][j];
    inverse.inverse(a);
    for (int i = 0; i < G.rows(); ++i)
        for (int k = 0; k < G.cols(); ++k) {
            double sum = 0.0;
            for (int m = 0; m < dim; ++m) sum += inverse[i][m] * v.d[m][k];
            G[i][k] = sum;
        }
}

}  // namespace

Shape::Shape() : determinant_(1.0) {}

void Shape::function(double r, Vector<double>& N) const {
    Values v;
    if (line(r, N.size(), v)) fill(v, N.size(), N);
}

void Shape::function(double r, double s, Vector<double>& N) const {
    Values v;
    if (surface(r, s, N.size(), v)) fill(v, N.size(), N);
}

void Shape::function(double r, double s, double t, Vector<double>& N) const {
    Values v;
    if (solid(r, s, t, N.size(), v)) fill(v, N.size(), N);
}

void Shape::derivative(double r, Matrix<double>& D) const {
    Values v;
    if (line(r, D.cols(), v)) fill(v, 1, D.cols(), D);
}

void Shape::derivative(double r, double s, Matrix<double>& D) const {
    Values v;
    if (surface(r, s, D.cols(), v)) fill(v, 2, D.cols(), D);
}

void Shape::derivative(double r, double s, double t, Matrix<double>& D) const {
    Values v;
    if (solid(r, s, t, D.cols(), v)) fill(v, 3, D.cols(), D);
}

void Shape::jacobian(double r, const Vector<double*>& X, Matrix<double>& J) const {
    double p[3] = {r, 0.0, 0.0};
    jacobianOf(1, p, X, J);
}

void Shape::jacobian(double r, double s, const Vector<double*>& X, Matrix<double>& J) const {
    double p[3] = {r, s, 0.0};
    jacobianOf(2, p, X, J);
}

void Shape::jacobian(double r, double s, double t, const Vector<double*>& X, Matrix<double>& J) const {
    double p[3] = {r, s, t};
    jacobianOf(3, p, X, J);
}

double Shape::detJacobian(double r, const Vector<double*>& X) const {
    Values v;
    double J[3][3], p[3] = {r, 0.0, 0.0};
    return squareJacobian(1, p, X.size(), [&X](int k, int j) { return X[k][j]; }, v, J);
}

double Shape::detJacobian(double r, double s, const Vector<double*>& X) const {
    Values v;
    double J[3][3], p[3] = {r, s, 0.0};
    return squareJacobian(2, p, X.size(), [&X](int k, int j) { return X[k][j]; }, v, J);
}

double Shape::detJacobian(double r, double s, double t, const Vector<double*>& X) const {
    Values v;
    double J[3][3], p[3] = {r, s, t};
    return squareJacobian(3, p, X.size(), [&X](int k, int j) { return X[k][j]; }, v, J);
}

double Shape::detJacobian(double r, const Matrix<double>& X) const {
    Values v;
    double J[3][3], p[3] = {r, 0.0, 0.0};
    return squareJacobian(1, p, X.rows(), [&X](int k, int j) { return X[k][j]; }, v, J);
}

double Shape::detJacobian(double r, double s, const Matrix<double>& X) const {
    Values v;
    double J[3][3], p[3] = {r, s, 0.0};
    return squareJacobian(2, p, X.rows(), [&X](int k, int j) { return X[k][j]; }, v, J);
}

void Shape::globalDerivative(double r, const Vector<double*>& X, Matrix<double>& G) {
    double p[3] = {r, 0.0, 0.0};
    globalOf(1, p, X, G, determinant_);
}

void Shape::globalDerivative(double r, double s, const Vector<double*>& X, Matrix<double>& G) {
    double p[3] = {r, s, 0.0};
    globalOf(2, p, X, G, determinant_);
}

void Shape::globalDerivative(double r, double s, double t, const Vector<double*>& X, Matrix<double>& G) {
    double p[3] = {r, s, t};
    globalOf(3, p, X, G, determinant_);
}

}  // namespace kelo

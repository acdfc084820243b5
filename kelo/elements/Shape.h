#pragma once

#include "kelo/core/Matrix.h"
#include "kelo/core/Vector.h"

namespace kelo {

// Isoparametric shape functions of the library's elements in natural coordinates: lines (2, 3, 4 nodes),
// triangles (3, 6, 10) in the area coordinates L1 = r, L2 = s, L0 = 1 - r - s, quadrilaterals (4, 8, 12) and
// hexahedra (8, 20, 32) on [-1, 1]; their derivatives, the Jacobian of the mapping to global coordinates,
// its determinant and the derivatives with respect to the global coordinates. The element kind follows from
// the size of the output (or of the node list); an unsupported size leaves the output as it was.
//
// Node order: corners first (counter-clockwise in r-s; for hexahedra the face t = -1, then t = 1), then the
// edge nodes edge by edge (triangle 0-1, 1-2, 2-0; quadrilateral 0-1, 1-2, 2-3, 3-0; hexahedron 0-1, 1-2,
// 2-3, 3-0, 4-5, 5-6, 6-7, 7-4, 0-4, 1-5, 2-6, 3-7), a cubic element giving every edge its one-third point
// (from the first-named corner) first and then every edge its two-thirds point; the 10-node triangle ends
// with its centroid. Lines: -1, 1, then 0 (3 nodes) or -1/3, 1/3 (4 nodes).
class Shape {
public:
    double determinant_;   // written by globalDerivative when it is 0.0 on entry

    Shape();

    void function(double r, Vector<double>& N) const;
    void function(double r, double s, Vector<double>& N) const;
    void function(double r, double s, double t, Vector<double>& N) const;

    // D(i, k) = dN_k / d(natural coordinate i); D has one row per natural coordinate, one column per node.
    void derivative(double r, Matrix<double>& D) const;
    void derivative(double r, double s, Matrix<double>& D) const;
    void derivative(double r, double s, double t, Matrix<double>& D) const;

    // J(i, j) = sum over nodes k of D(i, k) X[k][j] over the rows and columns J is given.
    void jacobian(double r, const Vector<double*>& X, Matrix<double>& J) const;
    void jacobian(double r, double s, const Vector<double*>& X, Matrix<double>& J) const;
    void jacobian(double r, double s, double t, const Vector<double*>& X, Matrix<double>& J) const;

    // Determinant of the square Jacobian (1 x 1 from x, 2 x 2 from x and y, 3 x 3 from x, y and z).
    double detJacobian(double r, const Vector<double*>& X) const;
    double detJacobian(double r, double s, const Vector<double*>& X) const;
    double detJacobian(double r, double s, double t, const Vector<double*>& X) const;
    double detJacobian(double r, const Matrix<double>& X) const;
    double detJacobian(double r, double s, const Matrix<double>& X) const;

    // G(i, k) = dN_k / dx_i over the rows and columns G is given. When determinant_ is exactly 0.0 on entry,
    // the determinant of the Jacobian is stored in it.
    void globalDerivative(double r, const Vector<double*>& X, Matrix<double>& G);
    void globalDerivative(double r, double s, const Vector<double*>& X, Matrix<double>& G);
    void globalDerivative(double r, double s, double t, const Vector<double*>& X, Matrix<double>& G);
};

}  // namespace kelo

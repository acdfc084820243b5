#pragma once

#include "kelo/core/Matrix.h"
#include "kelo/core/MatrixSym.h"
#include "kelo/core/Vector.h"
#include "kelo/core/VectorExpr.h"

namespace kelo {

// The numeric operations on vectors. Each works on an existing vector and never changes its size; results go
// into the vector given first and are returned by reference. Sizes are not checked: the caller gives a result
// with enough elements and operands of matching sizes. Sums are formed in increasing index from 0.

// Every element times x, divided by x, plus w's element, or'ed with w's element.
template <class T>
Vector<T>& operator*=(Vector<T>& v, double x) {
    for (int i = 0; i < v.size_; ++i) v.data_[i] = static_cast<T>(x * v.data_[i]);
    return v;
}
template <class T>
Vector<T>& operator/=(Vector<T>& v, double x) {
    for (int i = 0; i < v.size_; ++i) v.data_[i] = static_cast<T>(v.data_[i] / x);
    return v;
}
template <class T>
Vector<T>& operator+=(Vector<T>& v, const Vector<T>& w) {
    for (int i = 0; i < v.size_; ++i) v.data_[i] += w.data_[i];
    return v;
}
inline Vector<bool>& operator|=(Vector<bool>& v, const Vector<bool>& w) {
    for (int i = 0; i < v.size_; ++i) v.data_[i] = v.data_[i] || w.data_[i];
    return v;
}

// Sum of the elements; 0 for an empty vector.
template <class T>
T sum(const Vector<T>& v) {
    T s = 0;
    for (int i = 0; i < v.size_; ++i) s += v.data_[i];
    return s;
}

// Smallest and largest element; 0 for an empty vector.
template <class T>
T min(const Vector<T>& v) {
    if (v.size_ == 0) return 0;
    T m = v.data_[0];
    for (int i = 1; i < v.size_; ++i)
        if (v.data_[i] < m) m = v.data_[i];
    return m;
}
template <class T>
T max(const Vector<T>& v) {
    if (v.size_ == 0) return 0;
    T m = v.data_[0];
    for (int i = 1; i < v.size_; ++i)
        if (v.data_[i] > m) m = v.data_[i];
    return m;
}

// Scalar product over v's count.
double dot(const Vector<double>& v, const Vector<double>& w);

// Euclidean norm.
double norm(const Vector<double>& v);

// Scales v to unit length; a vector of zeros (or an empty one) is left as it is.
void normalize(Vector<double>& v);

// The triple product into r: with three elements in r, (a × b) × c; with two, c × (a × b) in the plane,
// that is r = (w c1, -w c0) with w = a0 b1 - a1 b0.
Vector<double>& vectorial(Vector<double>& r, const Vector<double>& a, const Vector<double>& b,
                          const Vector<double>& c);

// The cross product e × f of two expressions (such as a - b and c - d) into the three elements of r; for plane
// operands (e of two elements) only the third component is formed and the first two are 0.
template <class E, class F>
Vector<double>& vectorial(Vector<double>& r, const VectorExpr<E, double>& e, const VectorExpr<F, double>& f) {
    if (e.size() == 2) {
        r.data_[0] = 0;
        r.data_[1] = 0;
        r.data_[2] = e[0] * f[1] - e[1] * f[0];
    } else {
        r.data_[0] = e[1] * f[2] - e[2] * f[1];
        r.data_[1] = e[2] * f[0] - e[0] * f[2];
        r.data_[2] = e[0] * f[1] - e[1] * f[0];
    }
    return r;
}

// r[i] = Σ A(i, j) x[j] over A's order, for every i below r's count.
Vector<double>& matmul(Vector<double>& r, const MatrixSym1<double>& A, const Vector<double>& x);

// r = xᵀ A B (= Bᵀ A x): r[i] = Σ_j (Σ_k A(j, k) B(k, i)) x[j], j over A's order and k over B's rows.
Vector<double>& matmul(Vector<double>& r, const Vector<double>& x, const MatrixSym1<double>& A,
                       const Matrix<double>& B);

// r[i] = Σ x[j] M(i, j) over x's count: M x.
Vector<double>& matmul(Vector<double>& r, const Matrix<double>& M, const Vector<double>& x);

// r[i] = Σ x[j] M(j, i) over M's rows: xᵀ M.
Vector<double>& matmul(Vector<double>& r, const Vector<double>& x, const Matrix<double>& M);

// The eigenvalues of the symmetric M of order 1, 2 or 3 into r's first elements, as the roots of its
// characteristic polynomial in the places polynomial() gives them (0 where a place holds no root). Any other
// order leaves r as it is.
Vector<double>& eigen(Vector<double>& r, const MatrixSym<double>& M);

}  // namespace kelo

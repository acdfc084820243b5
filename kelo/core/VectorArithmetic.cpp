#include "kelo/core/VectorArithmetic.h"

#include "kelo/core/Condense.h"

#include <cmath>

namespace kelo {

double dot(const Vector<double>& v, const Vector<double>& w) {
    double s = 0.0;
    for (int i = 0; i < v.size_; ++i) s += v.data_[i] * w.data_[i];
    return s;
}

double norm(const Vector<double>& v) { return std::sqrt(dot(v, v)); }

void normalize(Vector<double>& v) {
    double s = dot(v, v);
    if (s > 0) v /= std::sqrt(s);
}

Vector<double>& vectorial(Vector<double>& r, const Vector<double>& a, const Vector<double>& b,
                          const Vector<double>& c) {
    if (r.size_ == 2) {
        double w = a[0] * b[1] - a[1] * b[0];
        r[0] = w * c[1];
        r[1] = -w * c[0];
        return r;
    }
    double p0 = a[1] * b[2] - a[2] * b[1];
    double p1 = a[2] * b[0] - a[0] * b[2];
    double p2 = a[0] * b[1] - a[1] * b[0];
    r[0] = p1 * c[2] - p2 * c[1];
    r[1] = p2 * c[0] - p0 * c[2];
    r[2] = p0 * c[1] - p1 * c[0];
    return r;
}

Vector<double>& matmul(Vector<double>& r, const MatrixSym1<double>& A, const Vector<double>& x) {
    int n = A.n_;
    for (int i = 0; i < r.size_; ++i) {
        double s = 0.0;
        for (int j = 0; j < n; ++j) s += A(i, j) * x[j];
        r[i] = s;
    }
    return r;
}

Vector<double>& matmul(Vector<double>& r, const Vector<double>& x, const MatrixSym1<double>& A,
                       const Matrix<double>& B) {
    int n = A.n_;
    int rows = B.rows_;
    for (int i = 0; i < r.size_; ++i) {
        double s = 0.0;
        for (int j = 0; j < n; ++j) {
            double inner = 0.0;
            for (int k = 0; k < rows; ++k) inner += A(j, k) * B[k][i];
            s += inner * x[j];
        }
        r[i] = s;
    }
    return r;
}

Vector<double>& matmul(Vector<double>& r, const Matrix<double>& M, const Vector<double>& x) {
    for (int i = 0; i < r.size_; ++i) {
        double s = 0.0;
        for (int j = 0; j < x.size_; ++j) s += x[j] * M[i][j];
        r[i] = s;
    }
    return r;
}

Vector<double>& matmul(Vector<double>& r, const Vector<double>& x, const Matrix<double>& M) {
    for (int i = 0; i < r.size_; ++i) {
        double s = 0.0;
        for (int j = 0; j < M.rows_; ++j) s += x[j] * M[j][i];
        r[i] = s;
    }
    return r;
}

Vector<double>& eigen(Vector<double>& r, const MatrixSym<double>& M) {
    int n = M.rows_;
    if (n == 3) {
        double m00 = M(0, 0), m10 = M(1, 0), m11 = M(1, 1), m20 = M(2, 0), m21 = M(2, 1), m22 = M(2, 2);
        double t = m00 + m11 + m22;
        double s = m00 * m11 + m00 * m22 + m11 * m22 - m10 * m10 - m20 * m20 - m21 * m21;
        double d = m00 * m11 * m22 + 2 * m10 * m20 * m21 - m11 * m20 * m20 - m00 * m21 * m21 - m22 * m10 * m10;
        double roots[3];
        bool found[3];
        polynomial<double>(1.0, -t, s, -d, roots, found);
        for (int k = 0; k < 3; ++k) r[k] = roots[k];
    } else if (n == 2) {
        double m00 = M(0, 0), m10 = M(1, 0), m11 = M(1, 1);
        double roots[2];
        bool found[2];
        polynomial<double>(1.0, -(m00 + m11), m00 * m11 - m10 * m10, roots, found);
        r[0] = roots[0];
        r[1] = roots[1];
    } else if (n == 1) {
        r[0] = M(0, 0);
    }
    return r;
}

}  // namespace kelo

#include "kelo/core/VectorArithmetic.h"

#include "kelo/core/Condense.h"

namespace kelo {

template <class T>
Vector<T>& Vector<T>::matmul(const MatrixSym1<double>& A, const Vector<double>& x)
    requires std::is_same_v<T, double>
{
    int n = A.n_;
    for (int i = 0; i < size_; ++i) {
        double s = 0.0;
        for (int j = 0; j < n; ++j) s += A(i, j) * x[j];
        data_[i] = s;
    }
    return *this;
}

template <class T>
Vector<T>& Vector<T>::matmul(const Vector<double>& x, const MatrixSym1<double>& A, const Matrix<double>& B)
    requires std::is_same_v<T, double>
{
    int n = A.n_;
    int rows = B.rows_;
    for (int i = 0; i < size_; ++i) {
        double s = 0.0;
        for (int j = 0; j < n; ++j) {
            double inner = 0.0;
            for (int k = 0; k < rows; ++k) inner += A(j, k) * B[k][i];
            s += inner * x[j];
        }
        data_[i] = s;
    }
    return *this;
}

template <class T>
Vector<T>& Vector<T>::matmul(const Matrix<double>& M, const Vector<double>& x)
    requires std::is_same_v<T, double>
{
    for (int i = 0; i < size_; ++i) {
        double s = 0.0;
        for (int j = 0; j < x.size_; ++j) s += x[j] * M[i][j];
        data_[i] = s;
    }
    return *this;
}

template <class T>
Vector<T>& Vector<T>::matmul(const Vector<double>& x, const Matrix<double>& M)
    requires std::is_same_v<T, double>
{
    for (int i = 0; i < size_; ++i) {
        double s = 0.0;
        for (int j = 0; j < M.rows_; ++j) s += x[j] * M[j][i];
        data_[i] = s;
    }
    return *this;
}

template <class T>
Vector<T>& Vector<T>::eigen(const MatrixSym<double>& M)
    requires std::is_same_v<T, double>
{
    int n = M.rows_;
    if (n == 3) {
        double m00 = M(0, 0), m10 = M(1, 0), m11 = M(1, 1), m20 = M(2, 0), m21 = M(2, 1), m22 = M(2, 2);
        double t = m00 + m11 + m22;
        double s = m00 * m11 + m00 * m22 + m11 * m22 - m10 * m10 - m20 * m20 - m21 * m21;
        double d = m00 * m11 * m22 + 2 * m10 * m20 * m21 - m11 * m20 * m20 - m00 * m21 * m21 - m22 * m10 * m10;
        double roots[3];
        bool found[3];
        polynomial<double>(1.0, -t, s, -d, roots, found);
        for (int k = 0; k < 3; ++k) data_[k] = roots[k];
    } else if (n == 2) {
        double m00 = M(0, 0), m10 = M(1, 0), m11 = M(1, 1);
        double roots[2];
        bool found[2];
        polynomial<double>(1.0, -(m00 + m11), m00 * m11 - m10 * m10, roots, found);
        data_[0] = roots[0];
        data_[1] = roots[1];
    } else if (n == 1) {
        data_[0] = M(0, 0);
    }
    return *this;
}

template Vector<double>& Vector<double>::matmul(const MatrixSym1<double>&, const Vector<double>&);
template Vector<double>& Vector<double>::matmul(const Vector<double>&, const MatrixSym1<double>&,
                                                const Matrix<double>&);
template Vector<double>& Vector<double>::matmul(const Matrix<double>&, const Vector<double>&);
template Vector<double>& Vector<double>::matmul(const Vector<double>&, const Matrix<double>&);
template Vector<double>& Vector<double>::eigen(const MatrixSym<double>&);

}  // namespace kelo

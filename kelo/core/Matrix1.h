#pragma once

#include "kelo/core/Allocation.h"
#include "kelo/core/Error.h"
#include "kelo/core/Matrix.h"

#include <climits>
#include <type_traits>

namespace kelo {

// A rows × columns array of fixed size in one row-major block: element (i, j) is m[i][j], at i × cols + j.
// For the small numerical matrices that are built once: Gauss-Jordan inverse and the rotation tᵀ k t.
// It has a copy constructor but no assignment from another matrix; `m = value` starts the comma fill.
template <class T>
class Matrix1 {
public:
    int rows_;
    int cols_;
    int count_;         // rows_ × cols_
    T* data_;           // count_ elements, row-major; null when count_ is 0
    int rowCapacity_;   // rows_ from construction on
    int colCapacity_;   // cols_ from construction on
    int cursor_;        // position of the comma fill

    // Elements are left unset.
    Matrix1(int rows, int cols)
        : rows_(0), cols_(0), count_(0), data_(nullptr), rowCapacity_(0), colCapacity_(0), cursor_(0) {
        if (rows < 0 || cols < 0) detail::matrixSizeError(rows, cols);
        long long count = static_cast<long long>(rows) * cols;
        // The element count must fit an int.
        if (count > INT_MAX) detail::matrixAllocationError(rows, cols, sizeof(T));
        if (count > 0) data_ = allocate(count, rows, cols);
        rows_ = rowCapacity_ = rows;
        cols_ = colCapacity_ = cols;
        count_ = static_cast<int>(count);
    }

    Matrix1(const Matrix1& other)
        : rows_(0), cols_(0), count_(0), data_(nullptr), rowCapacity_(0), colCapacity_(0), cursor_(0) {
        if (other.count_ > 0) {
            T* storage = allocate(other.count_, other.rows_, other.cols_);
            for (int i = 0; i < other.count_; ++i) storage[i] = other.data_[i];
            data_ = storage;
        }
        rows_ = rowCapacity_ = other.rows_;
        cols_ = colCapacity_ = other.cols_;
        count_ = other.count_;
    }

    // The size is fixed and an element-wise assignment was never part of this matrix: a copy is made by the
    // copy constructor. (A member-wise assignment would share and then free the block twice.)
    Matrix1& operator=(const Matrix1&) = delete;

    ~Matrix1() { delete[] data_; }

    int rows() const { return rows_; }
    int cols() const { return cols_; }

    // Row i as a pointer to its first element, so that element (i, j) is m[i][j]. Unchecked.
    T* operator[](int i) { return data_ + static_cast<long long>(i) * cols_; }
    const T* operator[](int i) const { return data_ + static_cast<long long>(i) * cols_; }

    // Starts the comma fill: every element gets the value.
    Matrix1& operator=(T value) {
        cursor_ = 0;
        for (int i = 0; i < count_; ++i) data_[i] = value;
        return *this;
    }

    // Continues the comma fill in row-major order; at the last element it stays. Nothing happens without elements.
    Matrix1& operator,(T value) {
        if (count_ == 0) return *this;
        if (cursor_ < count_ - 1) ++cursor_;
        else cursor_ = count_ - 1;
        data_[cursor_] = value;
        return *this;
    }

    // Sets this matrix (already n × n) to the inverse of a by Gauss-Jordan elimination with row exchanges.
    // a is the work space: its values are overwritten. When no inverse is found every element becomes
    // 2147483647.0; nothing is thrown.
    Matrix1& inverse(const Matrix1<double>& a)
        requires std::is_same_v<T, double>
    {
        double* work = a.data_;
        int workCols = a.cols_;
        bool found = detail::gaussJordan(
            [work, workCols](int i, int j) -> double& { return work[static_cast<long long>(i) * workCols + j]; },
            [this](int i, int j) -> double& { return data_[static_cast<long long>(i) * cols_ + j]; }, rows_,
            cols_);
        if (!found) *this = detail::inverseFailed;
        return *this;
    }

    // Sets this matrix (m × m) to tᵀ k t, where t has n rows and at least m columns and k is n × n.
    Matrix1& rotation(const Matrix1<double>& k, const Matrix<double>& t)
        requires std::is_same_v<T, double>
    {
        int n = t.rows_;
        for (int i = 0; i < rows_; ++i) {
            double* row = (*this)[i];
            for (int l = 0; l < cols_; ++l) row[l] = 0.0;
            for (int j = 0; j < n; ++j) {
                double s = 0.0;
                for (int q = 0; q < n; ++q) s += t.data_[q].data_[i] * k[q][j];
                const double* tj = t.data_[j].data_;
                for (int l = 0; l < cols_; ++l) row[l] += s * tj[l];
            }
        }
        return *this;
    }

private:
    static T* allocate(long long count, int rows, int cols) {
        try {
            return Allocation::array<T>(count);
        } catch (...) {
            detail::matrixAllocationError(rows, cols, sizeof(T));
        }
    }
};

}  // namespace kelo

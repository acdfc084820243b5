#pragma once

#include "kelo/core/Allocation.h"
#include "kelo/core/Error.h"
#include "kelo/core/Matrix.h"
#include "kelo/core/Vector.h"

#include <string>
#include <type_traits>

namespace kelo {

namespace detail {

// The words of both profile containers when the count of rows (matrices) asked for cannot be had.
[[noreturn]] inline void profileRowsError(int n) {
    throw Error("Error en asignación de memoria: Matriz en perfil con ", n, " filas", 4, nullptr);
}

}  // namespace detail

// A matrix whose rows have lengths of their own: a list of rows, each an ordinary kelo::Vector that its users
// size and fill (m[i].resize(..), m[i].push_back(..)); element (i, j) is m[i][j].
// resize() keeps the rows that remain with their lengths and values and adds empty rows; rows dropped by a
// smaller count keep their storage, but come back empty when the count grows again.
// There is a copy constructor but no assignment from another matrix.
template <class T>
class MatrixProf {
public:
    int rows_;            // rows in use
    Vector<T>* rowArray_; // capacity_ rows; null while nothing is allocated
    int capacity_;        // rows the array has room for

    constexpr MatrixProf() noexcept : rows_(0), rowArray_(nullptr), capacity_(0) {}

    // r rows of c values each, unset.
    MatrixProf(int r, int c) : MatrixProf() { build(r, c, nullptr); }

    // r rows of c values each, all equal to value.
    MatrixProf(int r, int c, T value) : MatrixProf() { build(r, c, &value); }

    // A copy row by row; each row's storage holds exactly its length.
    MatrixProf(const MatrixProf& other) : MatrixProf() {
        Vector<T>* rows = nullptr;
        try {
            if (other.rows_ > 0) rows = Allocation::array<Vector<T>>(other.rows_);
            for (int i = 0; i < other.rows_; ++i) copyRow(rows[i], other.rowArray_[i]);
        } catch (...) {
            delete[] rows;
            long long total = 0;
            for (int i = 0; i < other.rows_; ++i) total += other.rowArray_[i].size_;
            elementsError(other.rows_, total);
        }
        rowArray_ = rows;
        rows_ = capacity_ = other.rows_;
    }

    // One row per element of lengths, row i of length lengths[i], filled in row order from first, second and
    // the further values (converted to T); values beyond the sum of the lengths are ignored.
    template <class... Rest>
        requires(std::is_convertible_v<Rest, T> && ...)
    MatrixProf(const Vector<int>& lengths, T first, T second, Rest... rest) : MatrixProf() {
        int r = lengths.size_;
        long long total = 0;
        for (int i = 0; i < r; ++i) total += lengths.data_[i];
        Vector<T>* rows = nullptr;
        try {
            if (r > 0) rows = Allocation::array<Vector<T>>(r);
            for (int i = 0; i < r; ++i) rows[i].resize(lengths.data_[i]);
        } catch (...) {
            delete[] rows;
            elementsError(r, total);
        }
        rowArray_ = rows;
        rows_ = capacity_ = r;
        const T values[] = {first, second, static_cast<T>(rest)...};
        long long given = static_cast<long long>(sizeof(values) / sizeof(values[0]));
        long long position = 0;
        for (int i = 0; i < r && position < given; ++i)
            for (int j = 0; j < rowArray_[i].size_ && position < given; ++j) rowArray_[i].data_[j] = values[position++];
    }

    MatrixProf& operator=(const MatrixProf&) = delete;

    ~MatrixProf() { delete[] rowArray_; }

    int rows() const { return rows_; }

    // Row i. Unchecked.
    Vector<T>& operator[](int i) { return rowArray_[i]; }
    const Vector<T>& operator[](int i) const { return rowArray_[i]; }

    // Sets the number of rows: rows that remain keep their contents, rows added are empty.
    // A failure leaves the matrix as it was.
    void resize(int n) {
        if (n < 0) detail::profileRowsError(n);
        if (n <= capacity_) {
            for (int i = rows_; i < n; ++i) rowArray_[i].resize(0);
            rows_ = n;
            return;
        }
        Vector<T>* rows = nullptr;
        try {
            rows = Allocation::array<Vector<T>>(n);
            for (int i = 0; i < rows_; ++i) copyRow(rows[i], rowArray_[i]);
        } catch (...) {
            delete[] rows;
            detail::profileRowsError(n);
        }
        delete[] rowArray_;
        rowArray_ = rows;
        rows_ = capacity_ = n;
    }

private:
    [[noreturn]] static void elementsError(int r, long long total) {
        throw Error("Error en asignación de memoria: Matriz en perfil con ", r,
                    " filas y " + std::to_string(total) + " elementos (" + Allocation::bytes(total, sizeof(T)) +
                        " bytes)",
                    4, nullptr);
    }

    // An empty row `to` takes the length and elements of `from`, with storage for exactly that length.
    static void copyRow(Vector<T>& to, const Vector<T>& from) {
        to.resize(from.size_);
        for (int j = 0; j < from.size_; ++j) to.data_[j] = from.data_[j];
    }

    void build(int r, int c, const T* value) {
        if (r < 0 || c < 0)
            throw Error("Error en asignación de memoria: Matriz en perfil con ", r, " filas y ", c, " columnas", 4);
        Vector<T>* rows = nullptr;
        try {
            if (r > 0) rows = Allocation::array<Vector<T>>(r);
            for (int i = 0; i < r; ++i) {
                rows[i].resize(c);
                if (value) rows[i] = *value;
            }
        } catch (...) {
            delete[] rows;
            throw Error("Error en asignación de memoria: Matriz en perfil con ", r, " filas y ", c,
                        " columnas (" + Allocation::bytes(static_cast<long long>(r) * c, sizeof(T)) + " bytes)", 4);
        }
        rowArray_ = rows;
        rows_ = capacity_ = r;
    }
};

// A list of dense matrices, each with its own size: m[i] is a kelo::Matrix. resize() keeps the matrices that
// remain with their sizes and values and adds 0 × 0 matrices. It is not copied.
template <class T>
class MatrixProf3 {
public:
    int size_;                // matrices in use
    Matrix<T>* matrixArray_;  // capacity_ matrices; null while nothing is allocated
    int capacity_;            // matrices the array has room for

    constexpr MatrixProf3() noexcept : size_(0), matrixArray_(nullptr), capacity_(0) {}

    MatrixProf3(const MatrixProf3&) = delete;
    MatrixProf3& operator=(const MatrixProf3&) = delete;

    ~MatrixProf3() { delete[] matrixArray_; }

    int size() const { return size_; }

    // Matrix i. Unchecked.
    Matrix<T>& operator[](int i) { return matrixArray_[i]; }
    const Matrix<T>& operator[](int i) const { return matrixArray_[i]; }

    // Sets the number of matrices: matrices that remain keep their sizes and values, matrices added are 0 × 0.
    // A failure leaves the list as it was.
    void resize(int n) {
        if (n < 0) detail::profileRowsError(n);
        if (n <= capacity_) {
            for (int i = size_; i < n; ++i) matrixArray_[i].resize(0, 0);
            size_ = n;
            return;
        }
        Matrix<T>* matrices = nullptr;
        try {
            matrices = Allocation::array<Matrix<T>>(n);
            for (int i = 0; i < size_; ++i) matrices[i] = matrixArray_[i];
        } catch (...) {
            delete[] matrices;
            detail::profileRowsError(n);
        }
        delete[] matrixArray_;
        matrixArray_ = matrices;
        size_ = capacity_ = n;
    }
};

}  // namespace kelo

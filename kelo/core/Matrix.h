#pragma once

#include "kelo/core/Allocation.h"
#include "kelo/core/Error.h"
#include "kelo/core/Vector.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

namespace kelo {

namespace detail {

// Gauss-Jordan inversion shared by the dense matrices: r = inverse of a, where a(i, j) and r(i, j) give
// references to the elements, n is r's row count and m its column count. a is the work space and is
// overwritten. The pivot is the largest magnitude at or below the diagonal (the earlier row on a tie); a pivot
// row below the diagonal is exchanged with the diagonal row. (Adding it to the diagonal row instead, so that
// the diagonal becomes 1, mixes the two rows through 1 - a(c, c), a number with no relation to the matrix's
// scale: a well-conditioned matrix of small entries then loses every digit.) Returns false when a column has
// no non-zero pivot (or r has fewer columns than rows); r then holds partial values.
template <class A, class R>
bool gaussJordan(A&& a, R&& r, int n, int m) {
    // With fewer columns than rows the elimination would fail at column m after writing past r's rows.
    if (m < n) return false;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < m; ++k) r(i, k) = i == k ? 1.0 : 0.0;
    for (int c = 0; c < n; ++c) {
        if (c >= m) return false;
        double best = 0.0;
        int e = -1;
        for (int j = c; j < m; ++j) {
            double magnitude = std::fabs(a(j, c));
            if (magnitude > best) {
                best = magnitude;
                e = j;
            }
        }
        if (e < 0) return false;
        if (e != c) {
            // Columns left of c are never read again.
            for (int k = c; k < n; ++k) std::swap(a(c, k), a(e, k));
            for (int k = 0; k < n; ++k) std::swap(r(c, k), r(e, k));
        }
        double p = a(c, c);
        for (int k = c + 1; k < n; ++k) a(c, k) /= p;
        for (int k = 0; k < n; ++k) r(c, k) /= p;
        for (int j = 0; j < m; ++j) {
            if (j == c) continue;
            double f = a(j, c);
            if (f != 0.0) {
                for (int k = c + 1; k < n; ++k) a(j, k) -= f * a(c, k);
                for (int k = 0; k < n; ++k) r(j, k) -= f * r(c, k);
            }
        }
    }
    return true;
}

// The value every element of a failed inverse takes.
inline constexpr double inverseFailed = 2147483647.0;

// The kind-4 errors of a two-dimensional matrix that cannot have the sizes asked for: a negative size, or
// storage refused for rows × cols elements of elementSize bytes.
[[noreturn]] inline void matrixSizeError(int rows, int cols) {
    throw Error("Error en asignación de memoria: Matriz con ", rows, " filas y ", cols, " columnas", 4);
}

[[noreturn]] inline void matrixAllocationError(int rows, int cols, std::size_t elementSize) {
    throw Error("Error en asignación de memoria: Matriz con ", rows, " filas y ", cols,
                " columnas (" + Allocation::bytes(static_cast<long long>(rows) * cols, elementSize) + " bytes)", 4);
}

}  // namespace detail

// A rows × columns table held as one kelo::Vector per row: row i is a complete vector (m[i]) and element (i, j)
// is m[i][j]. Copies and assignment carry each row's own length. Storage follows the containers' rules: exact
// sizes, never shrinking; rows dropped by a smaller resize keep their storage for reuse.
// Comma fill in row-major order: `m = a, b, c, d;` on 2 × 2 gives [[a, b], [c, d]].
template <class T>
class Matrix {
public:
    int rows_;
    int cols_;
    Vector<T>* data_;   // rowCapacity_ rows; null when rowCapacity_ is 0
    int rowCapacity_;
    int colCapacity_;   // largest column count asked for since the row array was allocated
    int cursorRow_;     // position of the comma fill
    int cursorCol_;

    constexpr Matrix() noexcept
        : rows_(0), cols_(0), data_(nullptr), rowCapacity_(0), colCapacity_(0), cursorRow_(0), cursorCol_(0) {}

    // Scalars and pointers are left unset; class elements are default-constructed.
    Matrix(int rows, int cols) : Matrix() {
        if (rows < 0 || cols < 0) detail::matrixSizeError(rows, cols);
        data_ = newRows(rows, cols, rows, cols);
        rows_ = rowCapacity_ = rows;
        cols_ = colCapacity_ = cols;
    }

    Matrix(int rows, int cols, T value) : Matrix(rows, cols) {
        for (int i = 0; i < rows_; ++i) data_[i] = value;
    }

    // Values in row-major order: (0, 0) takes first, the next position second, the rest the further values;
    // values beyond rows × cols are ignored. The further values are converted to T.
    template <class... Rest>
        requires(std::is_convertible_v<Rest, T> && ...)
    Matrix(int rows, int cols, T first, T second, Rest... rest) : Matrix(rows, cols) {
        long long count = static_cast<long long>(rows) * cols;
        if (count == 0) return;
        put(0, first);
        if (count > 1) put(1, second);
        if constexpr (sizeof...(Rest) > 0) {
            const T values[] = {static_cast<T>(rest)...};
            for (long long k = 0; k < static_cast<long long>(sizeof...(Rest)) && k + 2 < count; ++k)
                put(k + 2, values[k]);
        }
    }

    Matrix(const Matrix& other) : Matrix() {
        Vector<T>* rows = nullptr;
        try {
            if (other.rows_ > 0) rows = Allocation::array<Vector<T>>(other.rows_);
            for (int i = 0; i < other.rows_; ++i) {
                const Vector<T>& source = other.data_[i];
                rows[i].resize(std::max(other.cols_, source.size_));
                rows[i].resize(source.size_);
                for (int j = 0; j < source.size_; ++j) rows[i].data_[j] = source.data_[j];
            }
        } catch (...) {
            delete[] rows;
            detail::matrixAllocationError(other.rows_, other.cols_, sizeof(T));
        }
        data_ = rows;
        rows_ = rowCapacity_ = other.rows_;
        cols_ = colCapacity_ = other.cols_;
    }

    // Takes the other's size, then each row takes the length and elements of the other's row. A failed
    // resize of the matrix reports the matrix; a failed resize of a single row afterwards reports that row.
    Matrix& operator=(const Matrix& other) {
        resize(other.rows_, other.cols_);
        for (int i = 0; i < rows_; ++i) {
            const Vector<T>& source = other.data_[i];
            data_[i].resize(source.size_);
            for (int j = 0; j < source.size_; ++j) data_[i].data_[j] = source.data_[j];
        }
        return *this;
    }

    ~Matrix() { delete[] data_; }

    int rows() const { return rows_; }
    int cols() const { return cols_; }

    // Row i; element (i, j) is m[i][j]. Unchecked.
    Vector<T>& operator[](int i) { return data_[i]; }
    const Vector<T>& operator[](int i) const { return data_[i]; }

    // Keeps the overlap of the old and new sizes; added elements are unset (class elements empty).
    void resize(int rows, int cols) { resizeTo(rows, cols, nullptr); }

    // As resize(rows, cols), and every element that was not part of the matrix before gets the value.
    void resize(int rows, int cols, T value) { resizeTo(rows, cols, &value); }

    // Empties the matrix to 0 × 0; with release it also frees every row's storage and the row array.
    void clear(bool release) {
        if (release) {
            delete[] data_;
            data_ = nullptr;
            rows_ = cols_ = rowCapacity_ = colCapacity_ = 0;
            return;
        }
        for (int i = 0; i < rows_; ++i) data_[i].resize(0);
        resize(0, 0);
    }

    // Removes row i (0 to rows() - 1): later rows move up; the storage stays.
    void erase(int i) {
        for (int a = i + 1; a < rows_; ++a) data_[a - 1] = data_[a];
        --rows_;
    }

    // Adds s × other(i, j) to every element; other has at least this matrix's rows and columns.
    Matrix& addScaled(double s, const Matrix<double>& other)
        requires std::is_same_v<T, double>
    {
        for (int i = 0; i < rows_; ++i)
            for (int j = 0; j < cols_; ++j) data_[i].data_[j] += s * other.data_[i].data_[j];
        return *this;
    }

    // Sets this matrix (already n × n) to the inverse of a by Gauss-Jordan elimination with row exchanges.
    // a is the work space: its values are overwritten (a caller that needs them passes a copy). When no
    // inverse is found every element becomes 2147483647.0; nothing is thrown.
    Matrix& inverse(const Matrix<double>& a)
        requires std::is_same_v<T, double>
    {
        Vector<double>* work = a.data_;
        bool found = detail::gaussJordan([work](int i, int j) -> double& { return work[i].data_[j]; },
                                         [this](int i, int j) -> double& { return data_[i].data_[j]; }, rows_,
                                         cols_);
        if (!found) *this = detail::inverseFailed;
        return *this;
    }

    // Starts the comma fill: every element of every row (whatever the row's length) gets the value.
    Matrix& operator=(T value) {
        cursorRow_ = cursorCol_ = 0;
        for (int i = 0; i < rows_; ++i) data_[i] = value;
        return *this;
    }

    // Continues the comma fill along the row, then to the start of the next; at the last element it stays.
    // Nothing happens on a matrix without elements.
    Matrix& operator,(T value) {
        if (rows_ == 0 || cols_ == 0) return *this;
        // A position left beyond a size since reduced comes back inside the matrix.
        cursorRow_ = std::min(cursorRow_, rows_ - 1);
        cursorCol_ = std::min(cursorCol_, cols_ - 1);
        if (cursorCol_ < cols_ - 1) {
            ++cursorCol_;
        } else if (cursorRow_ < rows_ - 1) {
            ++cursorRow_;
            cursorCol_ = 0;
        }
        data_[cursorRow_].data_[cursorCol_] = value;
        return *this;
    }

private:
    void put(long long position, const T& value) {
        data_[position / cols_].data_[position % cols_] = value;
    }

    // A new row array of `rows` rows, each with length and storage exactly cols (null for no rows).
    // A failure reports the matrix with the sizes asked for.
    static Vector<T>* newRows(int rows, int cols, int reportRows, int reportCols) {
        if (rows == 0) return nullptr;
        Vector<T>* array = nullptr;
        try {
            array = Allocation::array<Vector<T>>(rows);
            for (int i = 0; i < rows; ++i) array[i].resize(cols);
        } catch (...) {
            delete[] array;
            detail::matrixAllocationError(reportRows, reportCols, sizeof(T));
        }
        return array;
    }

    void resizeTo(int rows, int cols, const T* value) {
        if (rows < 0 || cols < 0) detail::matrixSizeError(rows, cols);
        if (rows <= rowCapacity_) {
            try {
                for (int i = 0; i < rows; ++i) {
                    if (value) data_[i].resize(cols, *value);
                    else data_[i].resize(cols);
                }
            } catch (...) {
                detail::matrixAllocationError(rows, cols, sizeof(T));
            }
            for (int i = rows; i < rows_; ++i) data_[i].resize(0);
            rows_ = rows;
            cols_ = cols;
            colCapacity_ = std::max(colCapacity_, cols);
            return;
        }
        Vector<T>* array = newRows(rows, cols, rows, cols);
        try {
            int keep = std::min(cols_, cols);
            for (int i = 0; i < rows_; ++i) {
                for (int j = 0; j < keep; ++j) array[i].data_[j] = data_[i].data_[j];
                if (value)
                    for (int j = cols_; j < cols; ++j) array[i].data_[j] = *value;
            }
            if (value)
                for (int i = rows_; i < rows; ++i) array[i] = *value;
        } catch (...) {
            delete[] array;
            detail::matrixAllocationError(rows, cols, sizeof(T));
        }
        delete[] data_;
        data_ = array;
        rows_ = rowCapacity_ = rows;
        cols_ = colCapacity_ = cols;
    }
};

}  // namespace kelo

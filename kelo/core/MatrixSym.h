#pragma once

#include "kelo/core/Allocation.h"
#include "kelo/core/Error.h"
#include "kelo/core/Matrix.h"
#include "kelo/core/Vector.h"

#include <climits>
#include <string>
#include <type_traits>

namespace kelo {

namespace detail {

[[noreturn]] inline void symmetricSizeError(int n) {
    throw Error("Error en asignación de memoria: Matriz simétrica con ", n, " filas", 4, nullptr);
}

[[noreturn]] inline void symmetricAllocationError(int n, std::size_t valueSize) {
    long long count = static_cast<long long>(n) * (static_cast<long long>(n) + 1) / 2;
    throw Error("Error en asignación de memoria: Matriz simétrica con ", n,
                " filas (" + Allocation::bytes(count, valueSize) + " bytes)", 4, nullptr);
}

}  // namespace detail

// A symmetric matrix of order n held by its lower triangle packed row by row in one block: entry (i, j) with
// i >= j is at i(i + 1)/2 + j, and (j, i) is the same stored value. The storage holds exactly
// capacity_(capacity_ + 1)/2 values and never shrinks: a smaller order keeps it, and values written at a larger
// order come back when the order grows again within it.
//
// Comma fill in storage order: `k = a, b, c;` on order 2 sets (0, 0) = a, (1, 0) = b, (1, 1) = c.
// There is a copy constructor but no assignment from another matrix.
template <class T>
class MatrixSym1 {
public:
    int n_;          // order
    int count_;      // stored values, n_(n_ + 1)/2
    T* data_;        // the packed lower triangle; null while nothing is allocated
    int capacity_;   // largest order the storage holds
    int cursor_;     // position of the comma fill

    constexpr MatrixSym1() noexcept : n_(0), count_(0), data_(nullptr), capacity_(0), cursor_(0) {}

    // Order n, values left unset.
    explicit MatrixSym1(int n) : MatrixSym1() {
        int count = countFor(n);
        if (count > 0) data_ = allocate(count, n);
        n_ = capacity_ = n;
        count_ = count;
    }

    MatrixSym1(int n, T value) : MatrixSym1(n) {
        for (int i = 0; i < count_; ++i) data_[i] = value;
    }

    // Same order and values; the storage holds exactly the values in use.
    MatrixSym1(const MatrixSym1& other) : MatrixSym1() {
        if (other.count_ > 0) {
            T* storage = allocate(other.count_, other.n_);
            for (int i = 0; i < other.count_; ++i) storage[i] = other.data_[i];
            data_ = storage;
        }
        n_ = capacity_ = other.n_;
        count_ = other.count_;
    }

    // A member-wise assignment would share the block and free it twice; a copy is made by the copy constructor.
    MatrixSym1& operator=(const MatrixSym1&) = delete;

    ~MatrixSym1() { delete[] data_; }

    int rows() const { return n_; }

    // Entry (i, j) in either order. Unchecked.
    T& operator()(int i, int j) { return data_[index(i, j)]; }
    const T& operator()(int i, int j) const { return data_[index(i, j)]; }

    // Changes the order, keeping the stored values: the rows of the smaller order keep theirs.
    // Values added are unset (or show what the storage held at a larger order before).
    void resize(int n) { resizeTo(n, nullptr); }

    // As resize(n), and every value beyond the old count gets the value.
    void resize(int n, T value) { resizeTo(n, &value); }

    // Sets this matrix, already of its order n, to tᵀ k t; t has as many rows as k's order and at least n columns.
    MatrixSym1& rotation(const MatrixSym1<double>& k, const Matrix<double>& t)
        requires std::is_same_v<T, double>
    {
        int m = t.rows_;
        for (int i = 0; i < n_; ++i) {
            double* row = data_ + rowStart(i);
            for (int l = 0; l <= i; ++l) row[l] = 0.0;
            for (int a = 0; a < m; ++a) {
                double s = 0.0;
                for (int q = 0; q < m; ++q) s += t.data_[q].data_[i] * k(a, q);
                const double* ta = t.data_[a].data_;
                for (int l = 0; l <= i; ++l) row[l] += ta[l] * s;
            }
        }
        return *this;
    }

    // Sets this matrix to x v vᵀ over its order; v has at least n elements.
    MatrixSym1& outer(double x, const Vector<double>& v)
        requires std::is_same_v<T, double>
    {
        for (int i = 0; i < n_; ++i) {
            double* row = data_ + rowStart(i);
            for (int j = 0; j <= i; ++j) row[j] = x * v.data_[i] * v.data_[j];
        }
        return *this;
    }

    // Starts the comma fill: every stored value gets the value.
    MatrixSym1& operator=(T value) {
        cursor_ = 0;
        for (int i = 0; i < count_; ++i) data_[i] = value;
        return *this;
    }

    // Continues the comma fill in storage order; at the last value it stays. Nothing happens without values.
    MatrixSym1& operator,(T value) {
        if (count_ == 0) return *this;
        if (cursor_ < count_ - 1) ++cursor_;
        else cursor_ = count_ - 1;
        data_[cursor_] = value;
        return *this;
    }

private:
    static long long rowStart(int i) { return static_cast<long long>(i) * (i + 1) / 2; }

    static long long index(int i, int j) { return i >= j ? rowStart(i) + j : rowStart(j) + i; }

    // The value count of order n; a negative order is refused, and so is one whose count does not fit an int.
    static int countFor(int n) {
        if (n < 0) detail::symmetricSizeError(n);
        long long count = rowStart(n);
        if (count > INT_MAX) detail::symmetricAllocationError(n, sizeof(T));
        return static_cast<int>(count);
    }

    static T* allocate(long long count, int n) {
        try {
            return Allocation::array<T>(count);
        } catch (...) {
            detail::symmetricAllocationError(n, sizeof(T));
        }
    }

    void resizeTo(int n, const T* value) {
        int count = countFor(n);
        if (n > capacity_) {
            T* storage = allocate(count, n);
            for (int i = 0; i < count_; ++i) storage[i] = data_[i];
            delete[] data_;
            data_ = storage;
            capacity_ = n;
        }
        if (value)
            for (int i = count_; i < count; ++i) data_[i] = *value;
        n_ = n;
        count_ = count;
    }
};

// A symmetric matrix of order n held as rows of growing length: row i is a vector of the i + 1 values
// (i, 0) .. (i, i). It is made once from its list of values and not copied.
template <class T>
class MatrixSym {
public:
    int rows_;            // order
    Vector<T>* rowArray_; // rows_ rows; null for order 0
    int capacity_;        // rows the row array has room for

    // Order n from its n(n + 1)/2 values in row order of the triangle: (0, 0), (1, 0), (1, 1), (2, 0), ...
    // first and second take the first two places, the rest the further values (converted to T); values
    // beyond the triangle are ignored.
    template <class... Rest>
        requires(std::is_convertible_v<Rest, T> && ...)
    MatrixSym(int n, T first, T second, Rest... rest) : rows_(0), rowArray_(nullptr), capacity_(0) {
        if (n < 0) detail::symmetricSizeError(n);
        if (n > 0) {
            Vector<T>* rows = nullptr;
            try {
                if (static_cast<long long>(n) * (static_cast<long long>(n) + 1) / 2 > INT_MAX)
                    throw std::bad_alloc();
                rows = Allocation::array<Vector<T>>(n);
                for (int i = 0; i < n; ++i) rows[i].resize(i + 1);
            } catch (...) {
                delete[] rows;
                detail::symmetricAllocationError(n, sizeof(T));
            }
            rowArray_ = rows;
        }
        rows_ = capacity_ = n;
        const T values[] = {first, second, static_cast<T>(rest)...};
        long long given = static_cast<long long>(sizeof(values) / sizeof(values[0]));
        long long position = 0;
        for (int i = 0; i < n && position < given; ++i)
            for (int j = 0; j <= i && position < given; ++j) rowArray_[i].data_[j] = values[position++];
    }

    MatrixSym(const MatrixSym&) = delete;
    MatrixSym& operator=(const MatrixSym&) = delete;

    ~MatrixSym() { delete[] rowArray_; }

    int rows() const { return rows_; }

    // Row i with the values (i, 0) .. (i, i). Unchecked.
    Vector<T>& operator[](int i) { return rowArray_[i]; }
    const Vector<T>& operator[](int i) const { return rowArray_[i]; }

    // Entry (i, j) in either order. Unchecked.
    T& operator()(int i, int j) { return i >= j ? rowArray_[i].data_[j] : rowArray_[j].data_[i]; }
    const T& operator()(int i, int j) const { return i >= j ? rowArray_[i].data_[j] : rowArray_[j].data_[i]; }
};

}  // namespace kelo

#pragma once

#include "kelo/core/Allocation.h"
#include "kelo/core/Error.h"
#include "kelo/core/MatrixCsr.h"
#include "kelo/core/Vector.h"

#include <algorithm>
#include <string>

namespace kelo {

// Symmetric matrix stored as its lower triangle, row after row in one array, each row from its first stored
// column up to and including the diagonal (skyline storage).
//
// Row i occupies values_[starts_[i]] .. values_[starts_[i + 1] - 1]; with h_i = starts_[i + 1] - starts_[i]
// its height and first_i = i + 1 - h_i its first stored column, entry (i, c) for first_i <= c <= i lies at
// starts_[i] + (c - first_i), the diagonal last. Entries left of first_i are zero and not stored; a row of
// height 0 stores nothing, not even its diagonal.
//
// The layout decides how the heights asked for are used: 0 full (row i holds columns 0 to i), 1 band (every
// row holds its last min(i + 1, w) columns, w the largest height), 2 profile (each row its own height).
// The owner sets layout_ before shaping the matrix. The matrix is not copyable.
template <class T>
class MatrixSymProf1 {
public:
    int layout_;
    int rows_;
    long long count_;
    long long* starts_;
    T* values_;

    MatrixSymProf1() noexcept : layout_(2), rows_(0), count_(0), starts_(nullptr), values_(nullptr) {}
    MatrixSymProf1(const MatrixSymProf1&) = delete;
    MatrixSymProf1& operator=(const MatrixSymProf1&) = delete;
    ~MatrixSymProf1() { release(); }

    int rows() const { return rows_; }
    long long height(int i) const { return starts_[i + 1] - starts_[i]; }
    // First stored column of row i (i + 1 for a row that stores nothing).
    int first(int i) const { return static_cast<int>(i + 1 - height(i)); }
    // Unchecked: first(i) <= c <= i.
    T& operator()(int i, int c) { return values_[starts_[i + 1] - 1 - (i - c)]; }
    const T& operator()(int i, int c) const { return values_[starts_[i + 1] - 1 - (i - c)]; }
    // Pointer to the stored entry of column first(i) of row i.
    T* row(int i) { return values_ + starts_[i]; }
    const T* row(int i) const { return values_ + starts_[i]; }

    // Shapes the matrix for n = heights.size() rows as the layout says (see the class comment); heights are
    // clipped to 0 .. i + 1. When the matrix already has exactly these row lengths it keeps its storage and
    // values; otherwise the values are unset. Throws kind 4 when the storage cannot be had (the matrix is then
    // empty).
    void resize(const Vector<int>& heights) {
        int n = heights.size();
        int width = 0;
        if (layout_ == 1) {
            for (int i = 0; i < n; ++i) width = std::max(width, heights[i]);
        }
        auto length = [&](int i) -> long long {
            switch (layout_) {
                case 0: return i + 1;
                case 1: return std::min(i + 1, width);
                default: return std::clamp(heights[i], 0, i + 1);
            }
        };
        if (n == rows_ && starts_ != nullptr) {
            bool same = true;
            for (int i = 0; i < n && same; ++i) same = height(i) == length(i);
            if (same) return;
        }
        long long count = 0;
        for (int i = 0; i < n; ++i) count += length(i);
        release();
        if (n == 0) return;
        try {
            starts_ = Allocation::array<long long>(static_cast<long long>(n) + 1);
            values_ = Allocation::array<T>(std::max(count, 1LL));
        } catch (...) {
            release();
            throw Error("Error en asignación de memoria: Matriz en perfil simétrica con ", n,
                        " filas y " + std::to_string(count) + " elementos (" + Allocation::bytes(count, sizeof(T)) +
                            " bytes)",
                        4, nullptr);
        }
        rows_ = n;
        count_ = count;
        starts_[0] = 0;
        for (int i = 0; i < n; ++i) starts_[i + 1] = starts_[i] + length(i);
    }

    // Takes the lower triangle held in K (entries above the diagonal are not read): the heights come from the
    // first stored column of each row (a row without entries has height 0), the shape follows the layout, every
    // value is set to 0 and each stored entry of K is copied into its place.
    MatrixSymProf1& operator=(const MatrixCsr<T>& K) {
        Vector<int> heights(K.rows_);
        for (int i = 0; i < K.rows_; ++i) {
            long long s = K.rowStart_[i];
            long long u = K.used_[i];
            heights[i] = (u > 0 && K.slotColumn_[s] <= i) ? i + 1 - K.slotColumn_[s] : 0;
        }
        resize(heights);
        if (values_ != nullptr) std::fill(values_, values_ + std::max(count_, 1LL), T(0));
        for (int i = 0; i < K.rows_; ++i) {
            int f = first(i);
            long long s = K.rowStart_[i];
            for (long long q = s; q < s + K.used_[i]; ++q) {
                int c = K.slotColumn_[q];
                if (c >= f && c <= i) (*this)(i, c) = K.slotValue_[q];
            }
        }
        return *this;
    }

    // Order, count and arrays back to zero; the layout stays.
    void clear() { release(); }

private:
    void release() {
        delete[] starts_;
        delete[] values_;
        starts_ = nullptr;
        values_ = nullptr;
        rows_ = 0;
        count_ = 0;
    }
};

}  // namespace kelo

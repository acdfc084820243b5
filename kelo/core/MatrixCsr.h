#pragma once

#include "kelo/core/Allocation.h"
#include "kelo/core/Error.h"
#include "kelo/core/Vector.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kelo {

// Sparse matrix in compressed rows, built for assembly: reserve a fixed number of slots per row with resize(),
// add() terms one by one (a term at a position already present is summed into it), then compact() away the
// slots that stayed free and, if wished, prune() the entries negligible against the largest one.
//
// Row r owns the slots rowStart_[r] .. rowStart_[r + 1] - 1; its used_[r] entries come first, in strictly
// increasing column order, and its free slots hold the column marker INT_MAX. One extra slot at index count_
// holds the marker too while assembling, and column 0 with value 0.0 once the matrix is compacted or pruned.
// Readers of a finished matrix walk each row from rowStart_[r] to rowStart_[r + 1] - 1.
//
// The three arrays exist exactly when slotValue_ is not null. The matrix is not copyable.
template <class T>
class MatrixCsr {
public:
    static constexpr int freeSlot = INT_MAX;

    int rows_;
    long long count_;          // slots: the sum of the reservations, then the entries after compact()
    long long* rowStart_;      // rows_ + 1 starts
    int* slotColumn_;          // count_ + 1 columns
    T* slotValue_;             // count_ + 1 values
    Vector<int> used_;         // entries in use per row

    MatrixCsr() noexcept : rows_(0), count_(0), rowStart_(nullptr), slotColumn_(nullptr), slotValue_(nullptr) {}

    MatrixCsr(const MatrixCsr&) = delete;
    MatrixCsr& operator=(const MatrixCsr&) = delete;

    ~MatrixCsr() { release(); }

    // Drops all contents and sets up one row per reservation, row r with reservations[r] free slots.
    // Throws kind 4 when the storage cannot be had; the matrix is then empty and still usable.
    void resize(const Vector<int>& reservations) {
        release();
        rows_ = 0;
        count_ = 0;
        int rows = reservations.size();
        long long count = 0;
        for (int r = 0; r < rows; ++r) count += reservations[r];
        try {
            rowStart_ = Allocation::array<long long>(static_cast<long long>(rows) + 1);
            if (count < 0) throw std::bad_alloc();
            slotColumn_ = Allocation::array<int>(count + 1);
            slotValue_ = Allocation::array<T>(count + 1);
            used_.resize(rows);
        } catch (...) {
            release();
            used_.resize(0);
            throw Error("Error en asignación de memoria: Matriz CSR con ", rows,
                        " filas y " + std::to_string(count) + " elementos (" + Allocation::bytes(count, sizeof(T)) +
                            " bytes)",
                        4, nullptr);
        }
        rows_ = rows;
        count_ = count;
        rowStart_[0] = 0;
        for (int r = 0; r < rows; ++r) rowStart_[r + 1] = rowStart_[r] + reservations[r];
        std::fill(slotColumn_, slotColumn_ + count + 1, freeSlot);
        used_ = 0;
    }

    // Adds x to entry (i, j), creating the entry when row i has none at column j. Creating one in a row whose
    // reservation is full is refused with a kind-4 error and changes nothing: it would overwrite the next row.
    void add(int i, int j, T x) {
        long long s = rowStart_[i];
        long long u = used_[i];
        int* first = slotColumn_ + s;
        long long p = s + (std::lower_bound(first, first + u, j) - first);
        if (p < s + u && slotColumn_[p] == j) {
            slotValue_[p] += x;
            return;
        }
        if (s + u >= rowStart_[i + 1]) {
            throw Error("Error en asignación de memoria: Matriz CSR con ", rows_,
                        " filas y " + std::to_string(count_) + " elementos", 4, nullptr);
        }
        for (long long q = s + u; q > p; --q) {
            slotColumn_[q] = slotColumn_[q - 1];
            slotValue_[q] = slotValue_[q - 1];
        }
        slotColumn_[p] = j;
        slotValue_[p] = x;
        ++used_[i];
    }

    // Removes every free slot, keeping the entries and their order; the arrays are not reallocated.
    void compact() {
        long long gap = 0;
        for (int r = 0; r < rows_; ++r) {
            long long s = rowStart_[r];
            long long end = rowStart_[r + 1];
            long long u = used_[r];
            rowStart_[r] = s - gap;
            if (gap > 0) {
                for (long long q = s; q < s + u; ++q) {
                    slotColumn_[q - gap] = slotColumn_[q];
                    slotValue_[q - gap] = slotValue_[q];
                }
            }
            gap += end - s - u;
        }
        finish(gap);
    }

    // Removes the entries whose magnitude is strictly below tolerance times the largest magnitude of the whole
    // matrix (a NaN is never dropped and never the largest). Only the gaps it makes are closed.
    void prune(double tolerance) {
        T largest = 0;
        for (int r = 0; r < rows_; ++r) {
            for (long long q = rowStart_[r]; q < rowStart_[r] + used_[r]; ++q) {
                T magnitude = std::abs(slotValue_[q]);
                if (magnitude > largest) largest = magnitude;
            }
        }
        T threshold = largest * tolerance;
        long long gap = 0;
        for (int r = 0; r < rows_; ++r) {
            long long s = rowStart_[r];
            long long u = used_[r];
            rowStart_[r] = s - gap;
            for (long long q = s; q < s + u; ++q) {
                if (std::abs(slotValue_[q]) < threshold) {
                    --used_[r];
                    ++gap;
                } else if (gap > 0) {
                    slotColumn_[q - gap] = slotColumn_[q];
                    slotValue_[q - gap] = slotValue_[q];
                }
            }
        }
        finish(gap);
    }

    // Empties the matrix; with release it also frees all storage, without it the arrays stay until the next
    // resize() or the destructor.
    void clear(bool release) {
        rows_ = 0;
        count_ = 0;
        if (release) {
            this->release();
            freeVector(used_);
        } else {
            used_.resize(0);
        }
    }

private:
    void finish(long long gap) {
        if (slotValue_ == nullptr) return;
        count_ -= gap;
        rowStart_[rows_] = count_;
        slotColumn_[count_] = 0;
        slotValue_[count_] = 0;
    }

    void release() {
        // The arrays are allocated together; a failed resize may leave only the first ones.
        delete[] rowStart_;
        delete[] slotColumn_;
        delete[] slotValue_;
        rowStart_ = nullptr;
        slotColumn_ = nullptr;
        slotValue_ = nullptr;
    }
};

}  // namespace kelo

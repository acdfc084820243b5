#pragma once

#include "kelo/core/Matrix.h"
#include "kelo/core/Vector.h"

namespace kelo {

// Memory estimates of the containers as the model's figures count them: a container's own size plus the
// storage of its current elements (their sizes, not the capacities); a table of rows counts each row's own
// size as well, a list of matrices each matrix's.
struct MemorySize {
    template <class T>
    static long long of(const Vector<T>& v) {
        return static_cast<long long>(sizeof(v)) + static_cast<long long>(v.size()) * sizeof(T);
    }

    template <class T>
    static long long of(const Matrix<T>& m) {
        long long total = sizeof(m);
        for (int i = 0; i < m.rows(); ++i) total += of(m[i]);
        return total;
    }

    // Any table whose rows are vectors reached by operator[] (the per-state profile tables).
    template <class Table>
    static long long ofRows(const Table& t, int rows) {
        long long total = sizeof(t);
        for (int i = 0; i < rows; ++i) total += of(t[i]);
        return total;
    }
};

}  // namespace kelo

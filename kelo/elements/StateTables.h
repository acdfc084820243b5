#pragma once

#include "kelo/core/Matrix3.h"
#include "kelo/core/MatrixProf.h"

namespace kelo::detail {

// Whether a per-state row exists and holds a non-zero entry (a NaN counts as non-zero).
inline bool loaded(const MatrixProf<double>& table, int state) {
    if (state >= table.rows()) return false;
    const Vector<double>& row = table[state];
    for (int i = 0; i < row.size(); ++i)
        if (!(row[i] == 0.0)) return true;
    return false;
}

// Whether the state's matrix of a load-intensity table holds a non-zero entry.
inline bool loaded(const Matrix3<double>& table, int state) {
    if (state >= table.rows()) return false;
    const Matrix<double>& m = table[state];
    for (int i = 0; i < m.rows_; ++i)
        for (int j = 0; j < m.cols_; ++j)
            if (!(m[i][j] == 0.0)) return true;
    return false;
}

}  // namespace kelo::detail

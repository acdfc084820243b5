#pragma once

#include "kelo/core/Vector.h"

// Safe reads of the per-state tables of points, lines and nodes: a state row that a table does not hold
// reads as empty, a component beyond a row reads as unset.
namespace kelo::rows {

template <class Table>
bool has(const Table& table, int state) {
    return state >= 0 && state < table.rows() && table[state].size() > 0;
}

template <class Table>
int size(const Table& table, int state) {
    return state >= 0 && state < table.rows() ? table[state].size() : 0;
}

inline bool flag(const Vector<bool>& row, int k) { return k < row.size() && row[k]; }

inline double at(const Vector<double>& v, int k) { return k < v.size() ? v[k] : 0.0; }

inline bool sameCoordinates(const Vector<double>& a, const Vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (int k = 0; k < a.size(); ++k)
        if (!(a[k] == b[k])) return false;
    return true;
}

}  // namespace kelo::rows

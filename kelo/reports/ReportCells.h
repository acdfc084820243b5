#pragma once

// The pieces every text report is made of, so that widths, marks and the small-value rules live in one
// place. A data cell is the column mark followed by its value right-aligned in the rest of the column; a
// heading cell is its blanks, the mark and the text; a rule is a run of dashes. Lines end with CR LF.

#include <cmath>
#include <string>

#include "kelo/core/MatrixProf.h"
#include "kelo/core/Str.h"

namespace kelo::report {

inline constexpr char kMark = Str::columnMark_;
inline constexpr const char* kEnd = "\r\n";

// Column width and number layout of the result tables: 12 characters and 4 decimals, or 16 and 8.
struct Layout {
    int width;
    int digits;
    explicit Layout(bool precise) : width(precise ? 16 : 12), digits(precise ? 8 : 4) {}
    int field() const { return width - 1; }
};

// A run of dashes and the line end.
inline std::string rule(int dashes) { return Str::format(std::string(), dashes, '-') + kEnd; }

// The mark and a real in scientific notation; nothing is cut when the number is wider than its field.
inline std::string real(const Layout& layout, double value) {
    return kMark + Str::format(value, layout.digits, layout.field(), 2, 0);
}

// A real written as zero (a positive zero) when its magnitude is below the limit.
inline std::string real(const Layout& layout, double value, double limit) {
    return real(layout, std::fabs(value) < limit ? 0.0 : value);
}

// The mark and blanks: a column with nothing in it.
inline std::string blank(int width) { return kMark + Str::format(std::string(), width - 1, ' '); }

// The mark and an integer right-aligned in the rest of the column.
inline std::string integer(int value, int width) { return kMark + Str::format(value, width - 1); }

// A heading right-aligned with its mark in a column of the given width.
inline std::string heading(const std::string& text, int width) {
    return Str::textTab(kMark, true, width, width, 1, text.c_str());
}

// Entry j of row r of a per-state table; a row or an entry the table does not hold reads as zero (false).
template <class Table>
auto at(const Table& table, int r, int j) -> decltype(table[0][0] + 0) {
    if (r < 0 || r >= table.rows()) return 0;
    const auto& row = table[r];
    return j >= 0 && j < row.size() ? row[j] : 0;
}

// Row r is held and has at least one entry.
template <class Table>
bool present(const Table& table, int r) {
    return r >= 0 && r < table.rows() && table[r].size() > 0;
}

}  // namespace kelo::report

#pragma once

#include <cstddef>

#include "kelo/core/Matrix.h"

namespace kelo::detail {

// Builds a vocabulary table from its texts in row-major order. The table points at the texts, which live
// for the whole run; it never owns them.
template <std::size_t N>
void fillLanguageTable(Matrix<const char*>& table, const char* const (&cells)[N], int cols)
{
    static_assert(N > 0);
    const int rows = static_cast<int>(N) / cols;
    table.resize(rows, cols);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            table[i][j] = cells[i * cols + j];
}

}  // namespace kelo::detail

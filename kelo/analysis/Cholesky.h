#pragma once

#include "kelo/analysis/MatrixSymProf1.h"
#include "kelo/analysis/ProgressCallback.h"
#include "kelo/core/Vector.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kelo {

namespace detail {

// Sends "<head><row><tail>" when the callback, asked first, says a report is due.
inline void reportRow(ProgressCallback progress, int channel, const char* head, int row, const char* tail) {
    if (progress != nullptr && progress(-1, std::string())) {
        progress(channel, head + std::to_string(row) + tail);
    }
}

}  // namespace detail

// With the factor L that cholesky leaves in A, solves L Lt u = f over the free equations (f already holding the
// prescribed values' part); the prescribed entries of u are left as they are. Progress as cholesky reports it.
template <class T>
void choleskySubstitute(const MatrixSymProf1<T>& A, const Vector<T>& f, Vector<T>& u, const Vector<bool>& prescribed,
                        ProgressCallback progress, int channel) {
    const int n = A.rows();
    // Forward elimination: L y = f.
    for (int i = 0; i < n; ++i) {
        if (!prescribed[i]) {
            const int fi = A.first(i);
            const T* ri = A.row(i);
            T sum = f[i];
            for (int c = fi; c < i; ++c) {
                if (!prescribed[c]) sum -= ri[c - fi] * u[c];
            }
            u[i] = sum / ri[i - fi];
        }
        detail::reportRow(progress, channel, "Eliminando adelante sistema de ecuaciones (", i + 1, ")");
    }

    // Back substitution: Lt u = y, taking each finished row's part out of the rows above it.
    for (int i = n - 1; i >= 0; --i) {
        if (!prescribed[i]) {
            const int fi = A.first(i);
            const T* ri = A.row(i);
            T ui = u[i] / ri[i - fi];
            u[i] = ui;
            for (int c = fi; c < i; ++c) {
                if (!prescribed[c]) u[c] -= ri[c - fi] * ui;
            }
        }
        detail::reportRow(progress, channel, "Sustituyendo atrás sistema de ecuaciones (", i + 1, ")");
    }
}

// Solves A u = f over the free equations by a Cholesky factorisation on the skyline, the prescribed entries of
// u being known values. Prescribed equations are skipped in place: their values are moved to the right-hand
// side of the free rows and their rows and columns take no part in the factor.
//
// A is overwritten by its factor L (the prescribed rows and columns off the diagonal become 0), f by the reduced
// right-hand side, the free entries of u by the solution; the prescribed entries of u are left as they are.
//
// With limit > 0 the condition is estimated as the trace of the free part over the square of the smallest pivot
// of the factor, and a larger estimate than the limit fails; condition receives the estimate (0 without a limit
// and after a pivot that is not positive). A free equation without a stored diagonal (a row of the profile with
// no entries) is a singular system too. Returns true on failure; u is then unchanged.
template <class T>
bool cholesky(MatrixSymProf1<T>& A, Vector<T>& f, Vector<T>& u, const Vector<bool>& prescribed, double limit,
              double& condition, ProgressCallback progress, int channel) {
    const int n = A.rows();
    bool anyPrescribed = false;
    bool anyFree = false;
    for (int i = 0; i < n; ++i) {
        if (prescribed[i]) anyPrescribed = true;
        else anyFree = true;
    }

    // The last row whose profile reaches each column.
    Vector<int> last(n);
    for (int c = 0; c < n; ++c) last[c] = c;
    for (int i = 0; i < n; ++i) {
        for (int c = A.first(i); c < i; ++c) last[c] = i;
    }

    // Prescribed values onto the right-hand side of the free rows.
    bool anyValue = false;
    for (int i = 0; i < u.size() && !anyValue; ++i) anyValue = u[i] != T(0);
    if (anyValue && anyPrescribed) {
        for (int i = 0; i < n; ++i) {
            if (!prescribed[i]) {
                T fi = f[i];
                for (int c = A.first(i); c <= last[i]; ++c) {
                    if (!prescribed[c]) continue;
                    if (c <= i) fi -= A(i, c) * u[c];
                    else if (A.first(c) <= i) fi -= A(c, i) * u[c];
                }
                f[i] = fi;
            }
            detail::reportRow(progress, channel, "Modificando sistema de ecuaciones (", i + 1, ")");
        }
    }

    // From here on the prescribed rows and columns take no part: their entries off the diagonal become 0, so
    // that every sum below may run over the whole stored row.
    if (anyPrescribed) {
        for (int i = 0; i < n; ++i) {
            if (A.height(i) == 0) continue;
            T* row = A.row(i);
            int first = A.first(i);
            if (prescribed[i]) {
                std::fill(row, row + (i - first), T(0));
            } else {
                for (int c = first; c < i; ++c) {
                    if (prescribed[c]) row[c - first] = T(0);
                }
            }
        }
    }

    condition = 0.0;
    double trace = 0.0;
    const bool estimate = limit > 0.0 && anyFree;
    if (estimate) {
        for (int i = 0; i < n; ++i) {
            if (!prescribed[i] && A.height(i) > 0) trace += A(i, i);
        }
    }

    auto fail = [&]() {
        condition = 0.0;
        if (progress != nullptr) progress(channel, "Factorizando sistema de ecuaciones");
        return true;
    };

    // Factorisation, row by row: entry (i, c) of the factor from the rows i and c above it, then the pivot.
    for (int i = 0; i < n; ++i) {
        if (!prescribed[i]) {
            if (A.height(i) == 0) return fail();
            const int fi = A.first(i);
            T* ri = A.row(i);
            for (int c = fi; c < i; ++c) {
                if (prescribed[c]) continue;
                const int fc = A.first(c);
                const int from = std::max(fi, fc);
                const T* rc = A.row(c);
                T sum = ri[c - fi];
                for (int k = from; k < c; ++k) sum -= ri[k - fi] * rc[k - fc];
                ri[c - fi] = sum / rc[c - fc];
            }
            T s = T(0);
            for (int c = fi; c < i; ++c) s += ri[c - fi] * ri[c - fi];
            T pivot = ri[i - fi] - s;
            // A NaN pivot fails too: the solution would be meaningless.
            if (!(pivot > T(0))) return fail();
            ri[i - fi] = std::sqrt(pivot);
        }
        detail::reportRow(progress, channel, "Factorizando sistema de ecuaciones (", i + 1, ")");
    }

    if (estimate) {
        double smallest = 2147483647.0;
        for (int i = 0; i < n; ++i) {
            if (!prescribed[i] && A(i, i) < smallest) smallest = A(i, i);
        }
        condition = trace / (smallest * smallest);
        if (condition > limit) {
            if (progress != nullptr) progress(channel, "Factorizando sistema de ecuaciones");
            return true;
        }
    }

    choleskySubstitute(A, f, u, prescribed, progress, channel);
    return false;
}

}  // namespace kelo

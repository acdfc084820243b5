#ifndef QORWIN_X86

#include "kelo/analysis/SolveEigen.h"

#include "kelo/analysis/Fem.h"

#include <vector>

namespace kelo {

SolveEigen::SolveEigen(Fem* model, bool symmetric)
    : Solve(model, symmetric), matrix_(model->numDofs_, model->numDofs_), rhs_(model->numDofs_),
      solution_(model->numDofs_) {}

SolveEigen::~SolveEigen() = default;

void SolveEigen::copySystem() {
    copyReduced(stiffnessMatrix_, symmetric_, forceVector_, displacementVector_, restrainedVector_, matrix_, rhs_,
                solution_);
}

void SolveEigen::readSystem() {
    for (int i = 0; i < displacementVector_.size(); ++i) {
        if (!restrainedVector_[i]) displacementVector_[i] = solution_[i];
    }
}

void SolveEigen::copyReduced(const MatrixCsr<double>& K, bool symmetric, const Vector<double>& loads,
                             const Vector<double>& prescribedValues, const Vector<bool>& prescribed,
                             SparseMatrix& matrix, Eigen::VectorXd& rhs, Eigen::VectorXd& solution) {
    const int n = prescribed.size();
    if (matrix.rows() != n || matrix.cols() != n) matrix.resize(n, n);
    rhs.resize(n);
    solution.resize(n);

    // Entries per column, so that the matrix fills without reallocation. The prescribed values are all in
    // place before any row uses them (a full matrix reads values of later columns too).
    Eigen::VectorXi counts = Eigen::VectorXi::Zero(n);
    for (int b = 0; b < n; ++b) {
        rhs[b] = prescribed[b] ? 0.0 : loads[b];
        solution[b] = prescribed[b] ? prescribedValues[b] : 0.0;
        if (prescribed[b]) {
            ++counts[b];
            continue;
        }
        for (long long q = K.rowStart_[b]; q < K.rowStart_[b] + K.used_[b]; ++q) {
            const int c = K.slotColumn_[q];
            if (c <= b && !prescribed[c]) ++counts[c];
        }
    }
    // The rows come in increasing order, so every column receives its entries in increasing row order: the
    // compressed arrays are written directly, each column from its start.
    long long total = 0;
    for (int b = 0; b < n; ++b) total += counts[b];
    matrix.resize(n, n);  // empty and compressed, whatever it held
    matrix.resizeNonZeros(static_cast<Eigen::Index>(total));
    int* starts = matrix.outerIndexPtr();
    int* rowsOf = matrix.innerIndexPtr();
    double* valuesOf = matrix.valuePtr();
    std::vector<int> next(static_cast<std::size_t>(n));
    starts[0] = 0;
    for (int b = 0; b < n; ++b) {
        starts[b + 1] = starts[b] + counts[b];
        next[static_cast<std::size_t>(b)] = starts[b];
    }
    auto put = [&](int row, int column, double v) {
        const int at = next[static_cast<std::size_t>(column)]++;
        rowsOf[at] = row;
        valuesOf[at] = v;
    };

    for (int b = 0; b < n; ++b) {
        const bool rowFree = !prescribed[b];
        if (!rowFree) put(b, b, 1.0);
        for (long long q = K.rowStart_[b]; q < K.rowStart_[b] + K.used_[b]; ++q) {
            const int c = K.slotColumn_[q];
            const double v = K.slotValue_[q];
            const bool colFree = !prescribed[c];
            if (rowFree && !colFree) {
                rhs[b] -= v * solution[c];
            } else if (!rowFree && colFree) {
                // The mirrored entry above the diagonal; a full matrix holds it in row c itself.
                if (symmetric && c < b) rhs[c] -= v * solution[b];
            } else if (rowFree && colFree && c <= b) {
                put(b, c, v);
            }
        }
    }
}

}  // namespace kelo

#endif

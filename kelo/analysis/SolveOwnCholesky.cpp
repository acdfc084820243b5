#include "kelo/analysis/SolveOwnCholesky.h"

#include "kelo/analysis/Cholesky.h"
#include "kelo/analysis/Fem.h"

#include <algorithm>

namespace kelo {

bool SolveOwnCholesky::solver(ProgressCallback progress, double conditionLimit) {
    const bool failed = cholesky<double>(profile_, forceCopy_, displacementCopy_, restrainedVector_, conditionLimit,
                                         model_->conditionNumber_, progress, model_->progressChannel_);
    factored_ = !failed;
    return failed;
}

bool SolveOwnCholesky::resolve(Vector<double>& r) {
    if (!factored_ || profile_.rows() != r.size()) return false;
    const int n = r.size();
    Vector<double> x(n, 0.0);
    choleskySubstitute(profile_, r, x, restrainedVector_, nullptr, 0);
    for (int i = 0; i < n; ++i) r[i] = restrainedVector_[i] ? 0.0 : x[i];
    return true;
}

double SolveOwnCholesky::pivotRatio() const {
    if (!factored_) return 1.0;
    // The diagonal a pivot came from is the last entry of its row in the matrix as assembled.
    const MatrixCsr<double>& K = stiffnessMatrix_;
    double smallest = 1.0;
    for (int i = 0; i < profile_.rows() && i < K.rows_; ++i) {
        if (restrainedVector_[i] || profile_.height(i) == 0 || K.used_[i] == 0) continue;
        const long long last = K.rowStart_[i] + K.used_[i] - 1;
        if (K.slotColumn_[last] != i) continue;
        const double diagonal = K.slotValue_[last];
        const double pivot = profile_(i, i) * profile_(i, i);
        if (diagonal > 0.0) smallest = std::min(smallest, pivot / diagonal);
    }
    return smallest;
}

void SolveOwnCholesky::releaseFactor() {
    factored_ = false;
    SolveOwn::releaseFactor();
}

}  // namespace kelo

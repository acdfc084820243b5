#include "kelo/analysis/SolveOwnCholesky.h"

#include "kelo/analysis/Cholesky.h"
#include "kelo/analysis/Fem.h"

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

void SolveOwnCholesky::releaseFactor() {
    factored_ = false;
    SolveOwn::releaseFactor();
}

}  // namespace kelo

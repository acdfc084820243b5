#include "kelo/analysis/SolveOwnCholesky.h"

#include "kelo/analysis/Cholesky.h"
#include "kelo/analysis/Fem.h"

namespace kelo {

bool SolveOwnCholesky::solver(ProgressCallback progress, double conditionLimit) {
    return cholesky<double>(profile_, forceCopy_, displacementCopy_, restrainedVector_, conditionLimit,
                            model_->conditionNumber_, progress, model_->progressChannel_);
}

}  // namespace kelo

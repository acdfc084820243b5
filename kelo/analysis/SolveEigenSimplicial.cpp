#ifndef QORWIN_X86

#include "kelo/analysis/SolveEigenSimplicial.h"

#include "kelo/analysis/Fem.h"

#include <Eigen/SparseCholesky>

namespace kelo {

bool SolveEigenSimplicial::solver(ProgressCallback, double conditionLimit) {
    return factorise(matrix_, rhs_, solution_, restrainedVector_, conditionLimit, model_->conditionNumber_);
}

bool SolveEigenSimplicial::factorise(const SparseMatrix& matrix, const Eigen::VectorXd& rhs,
                                     Eigen::VectorXd& solution, const Vector<bool>& prescribed, double limit,
                                     double& condition) {
    condition = 0.0;
    Eigen::SimplicialLLT<SparseMatrix, Eigen::Lower> llt;
    llt.compute(matrix);
    if (llt.info() != Eigen::Success) return true;

    const int n = static_cast<int>(matrix.rows());
    bool anyFree = false;
    for (int i = 0; i < n && !anyFree; ++i) anyFree = !prescribed[i];
    if (limit > 0.0 && anyFree) {
        // The factor is that of P A Pt: equation i has its pivot at place P(i).
        const SparseMatrix& L = llt.matrixL().nestedExpression();
        const auto& place = llt.permutationP().indices();
        double trace = 0.0;
        double smallest = 2147483647.0;
        for (int i = 0; i < n; ++i) {
            if (prescribed[i]) continue;
            trace += matrix.coeff(i, i);
            const int p = place.size() == n ? place[i] : i;
            const double pivot = L.coeff(p, p);
            if (pivot < smallest) smallest = pivot;
        }
        condition = trace / (smallest * smallest);
        if (condition > limit) return true;
    }

    solution = llt.solve(rhs);
    return false;
}

}  // namespace kelo

#endif

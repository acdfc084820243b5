#ifndef QORWIN_X86

#include "kelo/analysis/SolveEigenSimplicial.h"

#include "kelo/analysis/Fem.h"

#include <Eigen/SparseCholesky>

#include <algorithm>
#include <vector>

namespace kelo {

namespace {

using Factor = Eigen::SimplicialLLT<SolveEigen::SparseMatrix, Eigen::Lower>;

// The factor object and the pattern (column starts and row indices) whose symbolic analysis it holds.
class SimplicialMemory : public SolveMemory {
public:
    Factor factor;
    std::vector<int> starts;
    std::vector<int> indices;
    bool analysed = false;

    // Analyses the matrix's pattern unless it is the one analysed last.
    void analyse(const SolveEigen::SparseMatrix& matrix) {
        const int n = static_cast<int>(matrix.cols());
        const int* outer = matrix.outerIndexPtr();
        const int* inner = matrix.innerIndexPtr();
        const int count = static_cast<int>(matrix.nonZeros());
        const bool same = analysed && static_cast<int>(starts.size()) == n + 1 &&
                          static_cast<int>(indices.size()) == count &&
                          std::equal(outer, outer + n + 1, starts.begin()) &&
                          std::equal(inner, inner + count, indices.begin());
        if (same) return;
        analysed = false;
        factor.analyzePattern(matrix);
        starts.assign(outer, outer + n + 1);
        indices.assign(inner, inner + count);
        analysed = true;
    }
};

// After a factorisation: the condition test and the solve (see factorise).
bool finish(const Factor& llt, const SolveEigen::SparseMatrix& matrix, const Eigen::VectorXd& rhs,
            Eigen::VectorXd& solution, const Vector<bool>& prescribed, double limit, double& condition) {
    if (llt.info() != Eigen::Success) return true;

    const int n = static_cast<int>(matrix.rows());
    bool anyFree = false;
    for (int i = 0; i < n && !anyFree; ++i) anyFree = !prescribed[i];
    if (limit > 0.0 && anyFree) {
        // The factor is that of P A Pt: equation i has its pivot at place P(i).
        const SolveEigen::SparseMatrix& L = llt.matrixL().nestedExpression();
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

}  // namespace

bool SolveEigenSimplicial::solver(ProgressCallback, double conditionLimit) {
    double& condition = model_->conditionNumber_;
    if (memory_ == nullptr) return factorise(matrix_, rhs_, solution_, restrainedVector_, conditionLimit, condition);
    SimplicialMemory* memory = dynamic_cast<SimplicialMemory*>(memory_->get());
    if (memory == nullptr) {
        memory_->reset();
        auto made = std::make_unique<SimplicialMemory>();
        memory = made.get();
        *memory_ = std::move(made);
    }
    condition = 0.0;
    memory->analyse(matrix_);
    memory->factor.factorize(matrix_);
    return finish(memory->factor, matrix_, rhs_, solution_, restrainedVector_, conditionLimit, condition);
}

bool SolveEigenSimplicial::factorise(const SparseMatrix& matrix, const Eigen::VectorXd& rhs,
                                     Eigen::VectorXd& solution, const Vector<bool>& prescribed, double limit,
                                     double& condition) {
    condition = 0.0;
    Factor llt;
    llt.compute(matrix);
    return finish(llt, matrix, rhs, solution, prescribed, limit, condition);
}

}  // namespace kelo

#endif

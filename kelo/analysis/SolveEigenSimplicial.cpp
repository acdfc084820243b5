#ifndef QORWIN_X86

#include "kelo/analysis/SolveEigenSimplicial.h"

#include "kelo/analysis/Fem.h"

#include <Eigen/SparseCholesky>

#include <algorithm>
#include <memory>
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

// After a factorisation: the solve, unless the factorisation failed.
bool finish(const Factor& llt, const Eigen::VectorXd& rhs, Eigen::VectorXd& solution) {
    if (llt.info() != Eigen::Success) return true;
    solution = llt.solve(rhs);
    return false;
}

}  // namespace

bool SolveEigenSimplicial::solver(ProgressCallback, double) {
    double& condition = model_->conditionNumber_;
    std::unique_ptr<SolveMemory>& slot = memory_ != nullptr ? *memory_ : own_;
    SimplicialMemory* memory = dynamic_cast<SimplicialMemory*>(slot.get());
    if (memory == nullptr) {
        slot.reset();
        auto made = std::make_unique<SimplicialMemory>();
        memory = made.get();
        slot = std::move(made);
    }
    condition = 0.0;
    factor_ = nullptr;
    memory->analyse(matrix_);
    memory->factor.factorize(matrix_);
    if (finish(memory->factor, rhs_, solution_)) return true;
    factor_ = memory;
    return false;
}

bool SolveEigenSimplicial::resolve(Vector<double>& r) {
    const SimplicialMemory* memory = dynamic_cast<const SimplicialMemory*>(factor_);
    if (memory == nullptr) return false;
    const int n = r.size();
    Eigen::VectorXd b(n);
    for (int i = 0; i < n; ++i) b[i] = restrainedVector_[i] ? 0.0 : r[i];
    Eigen::VectorXd x = memory->factor.solve(b);
    for (int i = 0; i < n; ++i) r[i] = restrainedVector_[i] ? 0.0 : x[i];
    return true;
}

double SolveEigenSimplicial::pivotRatio() const {
    const SimplicialMemory* memory = dynamic_cast<const SimplicialMemory*>(factor_);
    if (memory == nullptr) return 1.0;
    // Each column of the factor starts at its diagonal, and so does each column of the copied system: the
    // pivot of equation i sits where the ordering put it.
    const auto& L = memory->factor.matrixL().nestedExpression();
    const auto& order = memory->factor.permutationP().indices();
    const int n = static_cast<int>(matrix_.cols());
    double smallest = 1.0;
    for (int i = 0; i < n; ++i) {
        const int start = matrix_.outerIndexPtr()[i];
        if (start == matrix_.outerIndexPtr()[i + 1] || matrix_.innerIndexPtr()[start] != i) continue;
        const double diagonal = matrix_.valuePtr()[start];
        const int j = order[i];
        const double pivot = L.valuePtr()[L.outerIndexPtr()[j]];
        if (diagonal > 0.0) smallest = std::min(smallest, pivot * pivot / diagonal);
    }
    return smallest;
}

// The factor stays in the memory for the next state's pattern; it is only no longer this state's.
void SolveEigenSimplicial::releaseFactor() { factor_ = nullptr; }

bool SolveEigenSimplicial::factorise(const SparseMatrix& matrix, const Eigen::VectorXd& rhs,
                                     Eigen::VectorXd& solution, double& condition) {
    condition = 0.0;
    Factor llt;
    llt.compute(matrix);
    return finish(llt, rhs, solution);
}

}  // namespace kelo

#endif

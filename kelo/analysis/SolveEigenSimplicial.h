#pragma once

#ifndef QORWIN_X86

#include "kelo/analysis/SolveEigen.h"

namespace kelo {

// Sparse Cholesky (Eigen's SimplicialLLT on the lower triangle, approximate minimum degree ordering). With a
// condition limit the same estimate as the skyline back-end is tested: the trace of the free part over the
// square of the smallest pivot of the factor, so that both builds refuse the same nearly singular systems.
class SolveEigenSimplicial : public SolveEigen {
public:
    using SolveEigen::SolveEigen;

    // Writes the model's conditionNumber_ (0 without a limit or after a failed factorisation); true on failure.
    // With a memory (memory_) the symbolic analysis of the last pattern is kept there and reused while the
    // pattern stays the same; the factor and the solution are those of factorise.
    bool solver(ProgressCallback progress, double conditionLimit) override;

    // Factorises matrix, tests the estimate when limit > 0 and solves for rhs into solution; prescribed names
    // the equations that take no part in the estimate. True on failure.
    static bool factorise(const SparseMatrix& matrix, const Eigen::VectorXd& rhs, Eigen::VectorXd& solution,
                          const Vector<bool>& prescribed, double limit, double& condition);
};

}  // namespace kelo

#endif

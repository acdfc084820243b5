#pragma once

#ifndef QORWIN_X86

#include "kelo/analysis/SolveEigen.h"

namespace kelo {

// Sparse Cholesky (Eigen's SimplicialLLT on the lower triangle, approximate minimum degree ordering). It tests
// no condition limit: the skyline back-end's estimate (trace over the square of the smallest pivot) depends on
// the elimination order, and the fill-reducing order gives the same system another score, so one limit would
// give one system two verdicts. A failed factorisation reads as a singular system; a system that factorises
// but is too nearly singular to be solved is caught by the driver's check of the solution against its loads.
class SolveEigenSimplicial : public SolveEigen {
public:
    using SolveEigen::SolveEigen;

    // Leaves the model's conditionNumber_ at 0 (whatever an earlier skyline factorisation left there), so that a
    // failure reads as a singular system; true on failure.
    // With a memory (memory_) the symbolic analysis of the last pattern is kept there and reused while the
    // pattern stays the same; the factor and the solution are those of factorise.
    bool solver(ProgressCallback progress, double conditionLimit) override;

    // Factorises matrix and solves for rhs into solution; condition is set to 0. True on failure.
    static bool factorise(const SparseMatrix& matrix, const Eigen::VectorXd& rhs, Eigen::VectorXd& solution,
                          double& condition);
};

}  // namespace kelo

#endif

#pragma once

#ifndef QORWIN_X86

#include "kelo/analysis/SolveEigen.h"

namespace kelo {

// Sparse Cholesky (Eigen's SimplicialLLT on the lower triangle, approximate minimum degree ordering). It tests
// no condition limit: the skyline back-end's estimate (trace over the square of the smallest pivot) depends on
// the elimination order, and the fill-reducing order gives the same system another score, so one limit would
// give one system two verdicts. A failed factorisation is taken up by the driver (the skyline in the model's own
// order, a mechanism); a system that factorises but is too nearly singular to be solved is caught by the
// driver's checks of the solution (its error on this factor, the balance of its reactions).
class SolveEigenSimplicial : public SolveEigen {
public:
    using SolveEigen::SolveEigen;

    // Leaves the model's conditionNumber_ at 0 (whatever an earlier skyline factorisation left there), so that a
    // failure is not read as the skyline's estimate beyond its limit; true on failure.
    // The symbolic analysis of the last pattern is kept in the memory (memory_, or the solver's own without
    // one) and reused while the pattern stays the same; the factor and the solution are those of factorise.
    bool solver(ProgressCallback progress, double conditionLimit) override;
    // Solves again with the factor of the last successful solver() call.
    bool resolve(Vector<double>& r) override;
    void releaseFactor() override;
    bool factored() const override { return factor_ != nullptr; }
    double pivotRatio() const override;

    // Factorises matrix and solves for rhs into solution; condition is set to 0. True on failure.
    static bool factorise(const SparseMatrix& matrix, const Eigen::VectorXd& rhs, Eigen::VectorXd& solution,
                          double& condition);

private:
    std::unique_ptr<SolveMemory> own_;  // the factor's holder without a memory
    SolveMemory* factor_ = nullptr;     // the holder of the last successful factorisation
};

}  // namespace kelo

#endif

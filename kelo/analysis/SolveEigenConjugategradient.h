#pragma once

#ifndef QORWIN_X86

#include "kelo/analysis/SolveEigen.h"

namespace kelo {

// Jacobi-preconditioned conjugate gradient on the lower triangle read as a symmetric matrix: relative residual
// 1e-8, at most 100000 iterations, every unknown starting at 1.
class SolveEigenConjugategradient : public SolveEigen {
public:
    using SolveEigen::SolveEigen;

    // Writes the model's iterations_; true when the iteration does not converge.
    bool solver(ProgressCallback progress, double conditionLimit) override;

    static bool iterate(const SparseMatrix& matrix, const Eigen::VectorXd& rhs, Eigen::VectorXd& solution,
                        int& iterations);
};

}  // namespace kelo

#endif

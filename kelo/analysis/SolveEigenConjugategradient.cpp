#ifndef QORWIN_X86

#include "kelo/analysis/SolveEigenConjugategradient.h"

#include "kelo/analysis/Fem.h"

#include <Eigen/IterativeLinearSolvers>

namespace kelo {

bool SolveEigenConjugategradient::solver(ProgressCallback, double) {
    // No condition estimate here: a failure must read as a singular system, whatever an earlier skyline
    // factorisation left in the model.
    model_->conditionNumber_ = 0.0;
    return iterate(matrix_, rhs_, solution_, model_->iterations_);
}

bool SolveEigenConjugategradient::iterate(const SparseMatrix& matrix, const Eigen::VectorXd& rhs,
                                          Eigen::VectorXd& solution, int& iterations) {
    Eigen::ConjugateGradient<SparseMatrix, Eigen::Lower, Eigen::DiagonalPreconditioner<double>> cg;
    cg.setTolerance(1e-8);
    cg.setMaxIterations(100000);
    cg.compute(matrix);
    Eigen::VectorXd guess = Eigen::VectorXd::Ones(matrix.rows());
    solution = cg.solveWithGuess(rhs, guess);
    iterations = static_cast<int>(cg.iterations());
    return cg.info() != Eigen::Success;
}

}  // namespace kelo

#endif

#pragma once

// The sparse back-ends exist only in the default (x86-64) build; the x86 build has no Eigen.
#ifndef QORWIN_X86

#include "kelo/analysis/Solve.h"

#include <Eigen/Sparse>

namespace kelo {

// Back-ends on an Eigen compressed sparse matrix. The copied system keeps every equation: a free equation has
// its row of the stiffness matrix restricted to free equations (lower triangle) and the load minus the stiffness
// times the prescribed values on its right-hand side; a prescribed equation has a unit diagonal, nothing else in
// its row and column, and a zero right-hand side. The solution is therefore 0 at the prescribed equations, which
// readSystem does not copy back.
class SolveEigen : public Solve {
public:
    using SparseMatrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

    SparseMatrix matrix_;       // the copied system
    Eigen::VectorXd rhs_;       // its right-hand side
    Eigen::VectorXd solution_;  // the prescribed values while copying, then the solution

    SolveEigen(Fem* model, bool symmetric);
    ~SolveEigen() override;

    void copySystem() override;
    void readSystem() override;

    // The eliminated system of K (its lower triangle when symmetric, else read as a full matrix) with the loads,
    // prescribed values and flags given. matrix keeps its storage between calls.
    static void copyReduced(const MatrixCsr<double>& K, bool symmetric, const Vector<double>& loads,
                            const Vector<double>& prescribedValues, const Vector<bool>& prescribed,
                            SparseMatrix& matrix, Eigen::VectorXd& rhs, Eigen::VectorXd& solution);
};

}  // namespace kelo

#endif

#pragma once

#include "kelo/core/Matrix.h"
#include "kelo/core/Vector.h"
#include "truss/Numerical.h"

namespace kelo {

// A linear programme as it travels through the optimization: sizes, cost rows, bounds of columns and rows, the
// constraint matrix as triplets, and the results of the last solve. A subclass supplies the solver.
//
// The user fills costs_ row 0, columnTypes_, the column bounds its types use, rowTypes_, the row bounds and
// all nonZeros_ triplets, then calls IniciarSimplex and ResolverSimplex and reads error_, objective_,
// solution_ and duals_.
//
// Bound types of columns and rows: 0 free column / equality row (at the upper value), 1 upper bound only,
// 2 lower bound only, 3 both bounds; a row of any other type is free. A column bound that is absent holds its
// sentinel: lower +2147483647.0, upper -2147483647.0.
//
// columnLimits_, minimumCosts_, initialBasis_, basis_, linearCompression_ and cost rows 1 to 3 belong to the
// own dense tableau solver; the GLPK holder leaves them alone.
class Simplex {
public:
    int columns_;                    // number of columns (variables)
    int rows_;                       // number of rows (constraints)
    int nonZeros_;                   // number of constraint-matrix entries
    bool linearCompression_;         // own tableau solver only
    Matrix<double> costs_;           // cost rows × columns_; row 0 is the objective
    Vector<int> columnTypes_;        // columns_
    Vector<double> columnLower_;     // columns_; +2147483647.0 = none
    Vector<double> columnUpper_;     // columns_; -2147483647.0 = none
    Vector<double> columnLimits_;    // columns_; own tableau solver only, 2147483647.0 after construction
    Matrix<double> minimumCosts_;    // 2 × columns_; own tableau solver only, 0 after construction
    Vector<int> initialBasis_;       // rows_; entry i = columns_ - rows_ + i (the last columns)
    Vector<int> rowTypes_;           // rows_
    Vector<double> rowLower_;        // rows_
    Vector<double> rowUpper_;        // rows_; also the right-hand side of the own tableau solver
    Vector<int> matrixRows_;         // nonZeros_; 1-based row of each entry
    Vector<int> matrixColumns_;      // nonZeros_; 1-based column of each entry
    Vector<double> matrixValues_;    // nonZeros_
    bool error_;                     // the last initialisation or solve failed
    double objective_;               // objective value of the last solve
    Vector<double> solution_;        // columns_; primal value of each column
    Vector<double> duals_;           // rows_; dual value of each row
    Vector<int> basis_;              // rows_; own tableau solver only

    // Allocates every member with its size; the arrays the user fills keep unspecified contents.
    Simplex(int columns, int rows, int nonZeros, int costRows);
    virtual ~Simplex() = default;

    Simplex(const Simplex&) = delete;
    Simplex& operator=(const Simplex&) = delete;

    // Prepares a filled holder for solving.
    virtual void IniciarSimplex(int) = 0;

    // Solves; the outcome is in error_, objective_, solution_ and duals_.
    virtual void ResolverSimplex() = 0;
};

// The holder solved by GLPK through Numerical::simplex.
class SimplexSparse : public Simplex {
public:
    SimplexSparse(int columns, int rows, int nonZeros) : Simplex(columns, rows, nonZeros, 1) {}

    // Sets the sentinel on every bound a type does not use (the lower bound of types 0 and 1, the upper bound
    // of types 0 and 2), puts the lower bound of every equality row at its upper value and clears error_.
    // The argument is not used.
    void IniciarSimplex(int) override;

    // error_ = the gateway's failure flag; the programme is solved afresh, with a GLPK problem of its own.
    void ResolverSimplex() override;
};

}  // namespace kelo

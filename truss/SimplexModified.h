#pragma once

#include "kelo/core/Matrix.h"
#include "kelo/core/Vector.h"
#include "truss/Simplex.h"

namespace kelo {

// The library's own solver of the equilibrium form of truss design: the columns are bar forces, free in sign,
// the rows equality constraints (joint equilibrium, right-hand side rowUpper_), and each column costs by the
// sign of its value (cost rows 0 to 3, floors in minimumCosts_). It keeps a dense tableau and exchanges one
// basic column at a time, always the exchange that lowers the total cost most, until none does.
//
// Cost of column v at value x: c0 x for x >= 0; for x < 0, -c1 x with linearCompression_, else c2 sqrt(-x)
// below columnLimits_[v] and c3 - c1 x beyond. With a floor m0[v] != 0 the cost is at least m0[v] (x >= 0) or
// m1[v] (x < 0). duals_ stay zero: the solver gives no duals.
class SimplexModified : public Simplex {
public:
    int lastLeaving_;          // column that left the basis at the last exchange, -1 none
    int lastEntering_;         // column that entered it, -1 none
    Vector<bool> inBasis_;     // columns_: the column is basic
    Matrix<double> tableau_;   // rows_ x (columns_ + 1); the last column is the right-hand side

    SimplexModified(int columns, int rows, int nonZeros, bool linearCompression);
    ~SimplexModified() override;

    // Solves the system on initialBasis_, its right-hand side perturbed by `seed` (unperturbed when there
    // are as many columns as rows); error_ tells whether the basis could be solved.
    void IniciarSimplex(int seed) override;
    // Exchanges until no exchange lowers the cost, then (with more columns than rows) solves the final basis
    // again unperturbed, and sets solution_.
    void ResolverSimplex() override;

    // The tableau from the triplets and rowUpper_; with seed > 0 every right-hand side is raised by up to
    // 1e-10 of the largest one, by the program's generator seeded with `seed`.
    void LlenarMatrizCoeficientes(int seed);
    // Brings the listed columns (one per row) into a unit basis, largest pivot first; true on failure (a zero
    // pivot, pivots spread wider than 1e12, or a column that is not there).
    bool GaussJordan(Vector<int> list);
    // LlenarMatrizCoeficientes, GaussJordan and the cost of the basic solution; true on failure.
    bool ResolverSistemaEcuaciones(int seed, Vector<int> list);
    // The exchange that lowers the cost most (never the one undoing the last); true when one was made.
    bool CambiarBase();
    void Pivote(int row, int column);
    double CostoVariable(int column, double x);
    // solution_ from the basis; values below 1e-12 of the largest become 0.
    void DeterminarSolucion();
};

}  // namespace kelo

// The own dense tableau solver: a basic solution of the equilibrium rows, improved by single exchanges.
#include "truss/SimplexModified.h"

#include <cmath>

#include "truss/Random.h"

namespace kelo {

SimplexModified::SimplexModified(int columns, int rows, int nonZeros, bool linearCompression)
    : Simplex(columns, rows, nonZeros, 4),
      lastLeaving_(-1),
      lastEntering_(-1),
      inBasis_(columns, false),
      tableau_(rows, columns + 1, 0.0) {
    linearCompression_ = linearCompression;
    for (int i = 0; i < rows; ++i) duals_[i] = 0.0;
}

SimplexModified::~SimplexModified() = default;

void SimplexModified::IniciarSimplex(int seed) {
    lastLeaving_ = -1;
    lastEntering_ = -1;
    error_ = ResolverSistemaEcuaciones(columns_ == rows_ ? 0 : seed, initialBasis_);
}

void SimplexModified::ResolverSimplex() {
    while (CambiarBase()) {
    }
    // The exchanges ran on the perturbed right-hand side: the values come from the true one.
    if (columns_ > rows_ && ResolverSistemaEcuaciones(0, basis_)) return;
    DeterminarSolucion();
}

void SimplexModified::LlenarMatrizCoeficientes(int seed) {
    for (int i = 0; i < rows_; ++i) {
        tableau_[i] = 0.0;
        tableau_[i][columns_] = rowUpper_[i];
    }
    for (int k = 0; k < nonZeros_; ++k) tableau_[matrixRows_[k] - 1][matrixColumns_[k] - 1] = matrixValues_[k];
    if (seed <= 0) return;
    Random::srand(seed);
    double largest = 0.0;
    for (int i = 0; i < rows_; ++i) largest = std::fmax(largest, std::fabs(tableau_[i][columns_]));
    for (int i = 0; i < rows_; ++i) tableau_[i][columns_] += largest * 1e-10 * Random::rand() / 32767.0;
}

bool SimplexModified::GaussJordan(Vector<int> list) {
    Vector<bool> rowTaken(rows_, false);
    Vector<bool> entryTaken(list.size(), false);
    inBasis_ = false;
    double smallest = 0.0, largest = 0.0;
    bool failed = false;
    for (int step = 0; step < rows_ && !failed; ++step) {
        int row = -1, entry = -1;
        double best = 0.0;
        for (int i = 0; i < rows_; ++i) {
            if (rowTaken[i]) continue;
            for (int j = 0; j < list.size(); ++j) {
                if (entryTaken[j]) continue;
                // A list that names no column of the programme cannot be a basis.
                if (list[j] < 0 || list[j] >= columns_) {
                    failed = true;
                    break;
                }
                const double magnitude = std::fabs(tableau_[i][list[j]]);
                if (magnitude > best) {
                    best = magnitude;
                    row = i;
                    entry = j;
                }
            }
            if (failed) break;
        }
        if (failed || best == 0.0) {
            failed = true;
            break;
        }
        if (step == 0) {
            smallest = largest = best;
        } else if (best > largest) {
            largest = best;
        } else if (best < smallest) {
            smallest = best;
        }
        if (smallest / largest < 1e-12) {
            failed = true;
            break;
        }
        Pivote(row, list[entry]);
        basis_[row] = list[entry];
        inBasis_[list[entry]] = true;
        rowTaken[row] = true;
        entryTaken[entry] = true;
    }
    error_ = failed;
    return failed;
}

bool SimplexModified::ResolverSistemaEcuaciones(int seed, Vector<int> list) {
    LlenarMatrizCoeficientes(seed);
    if (GaussJordan(list)) return true;
    objective_ = 0.0;
    for (int i = 0; i < rows_; ++i) objective_ += CostoVariable(basis_[i], tableau_[i][columns_]);
    return false;
}

void SimplexModified::Pivote(int r, int c) {
    Vector<double>& pivotRow = tableau_[r];
    const double pivot = pivotRow[c];
    for (int b = 0; b <= columns_; ++b) pivotRow[b] /= pivot;
    for (int i = 0; i < rows_; ++i) {
        if (i == r) continue;
        Vector<double>& row = tableau_[i];
        const double f = row[c];
        if (f == 0.0) continue;
        for (int b = 0; b <= columns_; ++b)
            if (pivotRow[b] != 0.0) row[b] = row[b] - pivotRow[b] * f;
    }
}

double SimplexModified::CostoVariable(int v, double x) {
    double cost;
    if (x >= 0.0) {
        cost = costs_[0][v] * x;
    } else if (linearCompression_) {
        cost = -costs_[1][v] * x;
    } else if (-x < columnLimits_[v]) {
        cost = costs_[2][v] * std::sqrt(-x);
    } else {
        cost = costs_[3][v] - costs_[1][v] * x;
    }
    if (minimumCosts_[0][v] != 0.0) {
        const double floor = x >= 0.0 ? minimumCosts_[0][v] : minimumCosts_[1][v];
        if (cost < floor) cost = floor;
    }
    return cost;
}

bool SimplexModified::CambiarBase() {
    if (columns_ == rows_) return false;
    double best = 0.0;
    int bestRow = -1, bestColumn = -1;
    for (int v = 0; v < columns_; ++v) {
        if (inBasis_[v]) continue;
        for (int j = 0; j < rows_; ++j) {
            const double entry = tableau_[j][v];
            if (entry == 0.0) continue;
            if (v == lastLeaving_ && basis_[j] == lastEntering_) continue;
            const double theta = tableau_[j][columns_] / entry;
            double delta = CostoVariable(v, theta) - objective_;
            if (delta >= best) continue;
            for (int q = 0; q < rows_ && delta < best; ++q)
                if (q != j) delta += CostoVariable(basis_[q], tableau_[q][columns_] - tableau_[q][v] * theta);
            if (delta < best) {
                best = delta;
                bestRow = j;
                bestColumn = v;
            }
        }
    }
    if (objective_ == 0.0 || best > -1e-15 * objective_ || bestRow < 0) return false;
    Pivote(bestRow, bestColumn);
    lastLeaving_ = basis_[bestRow];
    lastEntering_ = bestColumn;
    inBasis_[lastLeaving_] = false;
    inBasis_[bestColumn] = true;
    basis_[bestRow] = bestColumn;
    objective_ += best;
    return true;
}

void SimplexModified::DeterminarSolucion() {
    solution_ = 0.0;
    double largest = 0.0;
    for (int i = 0; i < rows_; ++i) {
        solution_[basis_[i]] = tableau_[i][columns_];
        largest = std::fmax(largest, std::fabs(tableau_[i][columns_]));
    }
    for (int i = 0; i < rows_; ++i)
        if (std::fabs(solution_[basis_[i]]) < 1e-12 * largest) solution_[basis_[i]] = 0.0;
}

}  // namespace kelo

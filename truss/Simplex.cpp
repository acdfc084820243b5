#include "truss/Simplex.h"

#include "truss/Numerical.h"

namespace kelo {

Simplex::Simplex(int columns, int rows, int nonZeros, int costRows)
    : columns_(columns),
      rows_(rows),
      nonZeros_(nonZeros),
      linearCompression_(false),
      costs_(costRows, columns),
      columnTypes_(columns),
      columnLower_(columns),
      columnUpper_(columns),
      columnLimits_(columns, 2147483647.0),
      minimumCosts_(2, columns, 0.0),
      initialBasis_(rows),
      rowTypes_(rows),
      rowLower_(rows),
      rowUpper_(rows),
      matrixRows_(nonZeros),
      matrixColumns_(nonZeros),
      matrixValues_(nonZeros),
      error_(false),
      objective_(0.0),
      solution_(columns),
      duals_(rows),
      basis_(rows) {
    for (int i = 0; i < rows; ++i) initialBasis_[i] = columns - rows + i;
}

void SimplexSparse::IniciarSimplex(int) {
    for (int j = 0; j < columns_; ++j) {
        int type = columnTypes_[j];
        if (type == 0 || type == 1) columnLower_[j] = 2147483647.0;
        if (type == 0 || type == 2) columnUpper_[j] = -2147483647.0;
    }
    for (int i = 0; i < rows_; ++i)
        if (rowTypes_[i] == 0) rowLower_[i] = rowUpper_[i];
    error_ = false;
}

void SimplexSparse::ResolverSimplex() {
    error_ = Numerical::simplex(matrixValues_, matrixRows_, matrixColumns_, rowLower_, rowUpper_, costs_[0],
                                rowTypes_, columnLower_, columnUpper_, objective_, solution_, duals_);
}

}  // namespace kelo

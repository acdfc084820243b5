#pragma once

// Everything the numeric members of a vector take: the vector with its element-wise formulas, and the dense and
// symmetric matrices of its products (r.matmul(A, x), r.eigen(M)). The members themselves are declared in
// Vector.h; the products and the eigenvalues are built in VectorArithmetic.cpp.
#include "kelo/core/Matrix.h"
#include "kelo/core/MatrixSym.h"
#include "kelo/core/Vector.h"
#include "kelo/core/VectorExpr.h"

#pragma once

#include "kelo/core/MatrixSym.h"

namespace kelo {

// The stiffness of an axial member between two nodes of d (2 or 3) translations, in global axes: with the
// unit direction c (d entries read) and the axial stiffness k, K = k c cᵀ in the pattern [K -K; -K K].
// s must already have the order 2 d.
inline void fillAxialStiffness(MatrixSym1<double>& s, int d, double k, const double* c) {
    double s00 = k * c[0] * c[0], s10 = k * c[1] * c[0], s11 = k * c[1] * c[1];
    if (d == 3) {
        double s20 = k * c[2] * c[0], s21 = k * c[2] * c[1], s22 = k * c[2] * c[2];
        s = s00, s10, s11, s20, s21, s22,
        -s00, -s10, -s20, s00,
        -s10, -s11, -s21, s10, s11,
        -s20, -s21, -s22, s20, s21, s22;
    } else {
        s = s00, s10, s11, -s00, -s10, s00, -s10, -s11, s10, s11;
    }
}

}  // namespace kelo

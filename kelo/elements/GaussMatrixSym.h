#pragma once

#include "kelo/core/MatrixSym.h"

namespace kelo {

// Integration (the rules of kelo::Gauss) of integrands that fill a packed symmetric kelo::MatrixSym1<double> of the result's order. The caller sizes the result; it is
// set to zero, then at every point the integrand fills a work container of the same shape and the result
// gains the point's weight times it. The integrand sets every entry that is to contribute at every call.
class GaussMatrixSym {
public:
    GaussMatrixSym() = delete;

    static void integral(void (*f)(double r, MatrixSym1<double>& value), int n, MatrixSym1<double>& result);
    static void integral(void (*f)(double r, double s, MatrixSym1<double>& value), int n, MatrixSym1<double>& result, bool triangle);
    static void integral(void (*f)(double r, double s, double t, MatrixSym1<double>& value), int n, MatrixSym1<double>& result);
    static void integral(void (*f)(double r, MatrixSym1<double>& value, void* data, int tag), int n, MatrixSym1<double>& result,
                         void* data, int tag);
    static void integral(void (*f)(double r, double s, MatrixSym1<double>& value, void* data, int tag), int n,
                         MatrixSym1<double>& result, void* data, int tag, bool triangle);
    static void integral(void (*f)(double r, double s, double t, MatrixSym1<double>& value, void* data, int tag), int n,
                         MatrixSym1<double>& result, void* data, int tag);
};

}  // namespace kelo

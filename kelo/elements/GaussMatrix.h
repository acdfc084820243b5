#pragma once

#include "kelo/core/Matrix.h"

namespace kelo {

// Integration (the rules of kelo::Gauss) of integrands that fill a kelo::Matrix<double> of the result's rows and columns. The caller sizes the result; it is
// set to zero, then at every point the integrand fills a work container of the same shape and the result
// gains the point's weight times it. The integrand sets every entry that is to contribute at every call.
class GaussMatrix {
public:
    GaussMatrix() = delete;

    static void integral(void (*f)(double r, Matrix<double>& value), int n, Matrix<double>& result);
    static void integral(void (*f)(double r, double s, Matrix<double>& value), int n, Matrix<double>& result, bool triangle);
    static void integral(void (*f)(double r, double s, double t, Matrix<double>& value), int n, Matrix<double>& result);
    static void integral(void (*f)(double r, Matrix<double>& value, void* data, int tag), int n, Matrix<double>& result,
                         void* data, int tag);
    static void integral(void (*f)(double r, double s, Matrix<double>& value, void* data, int tag), int n,
                         Matrix<double>& result, void* data, int tag, bool triangle);
    static void integral(void (*f)(double r, double s, double t, Matrix<double>& value, void* data, int tag), int n,
                         Matrix<double>& result, void* data, int tag);
};

}  // namespace kelo

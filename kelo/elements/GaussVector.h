#pragma once

#include "kelo/core/Vector.h"

namespace kelo {

// Integration (the rules of kelo::Gauss) of integrands that fill a kelo::Vector<double> of the result's size. The caller sizes the result; it is
// set to zero, then at every point the integrand fills a work container of the same shape and the result
// gains the point's weight times it. The integrand sets every entry that is to contribute at every call.
class GaussVector {
public:
    GaussVector() = delete;

    static void integral(void (*f)(double r, Vector<double>& value), int n, Vector<double>& result);
    static void integral(void (*f)(double r, double s, Vector<double>& value), int n, Vector<double>& result, bool triangle);
    static void integral(void (*f)(double r, double s, double t, Vector<double>& value), int n, Vector<double>& result);
    static void integral(void (*f)(double r, Vector<double>& value, void* data, int tag), int n, Vector<double>& result,
                         void* data, int tag);
    static void integral(void (*f)(double r, double s, Vector<double>& value, void* data, int tag), int n,
                         Vector<double>& result, void* data, int tag, bool triangle);
    static void integral(void (*f)(double r, double s, double t, Vector<double>& value, void* data, int tag), int n,
                         Vector<double>& result, void* data, int tag);
};

}  // namespace kelo

/*
 * Builds the integration tables once from the included constants and sums scalar integrands over
 * them. Each integral overload passes a small lambda to line, square, triangle or cube, which
 * checks the rule index and supplies weights and coordinates. The forms with data and tag differ
 * only in what they hand to the integrand.
 */
#include "kelo/elements/Gauss.h"

#include <utility>

#include "kelo/core/Error.h"

namespace kelo {

namespace {

#include "kelo/elements/GaussTables.inc"

// Points per triangle rule, 1 to 10. They add up to 290, the length checked below for each
// triangle table.
constexpr int kTriangleCounts[10] = {1, 4, 7, 13, 19, 27, 37, 48, 61, 73};

// Unpacks the flat array into constructor arguments. Row n-1 holds n values, so ten rows take 1 +
// 2 + ... + 10 = 55.
template <std::size_t... I>
MatrixSym<double> lineTable(const double* values, std::index_sequence<I...>) {
    return MatrixSym<double>(10, values[I]...);
}

// The position runs on across rows, so the flat table must list the rules in order: rule 3 starts
// at entry 1 + 4 = 5.
void triangleTable(MatrixProf<double>& table, const double* values) {
    table.resize(10);
    int position = 0;
    for (int row = 0; row < 10; ++row) {
        table[row].resize(kTriangleCounts[row]);
        for (int p = 0; p < kTriangleCounts[row]; ++p) table[row][p] = values[position++];
    }
}

// A table of another length would shift the rows or be read past its end, so the build stops here
// instead.
static_assert(sizeof(kLinePoints) / sizeof(double) == 55 && sizeof(kLineWeights) / sizeof(double) == 55);
static_assert(sizeof(kTriangleR) / sizeof(double) == 290 && sizeof(kTriangleS) / sizeof(double) == 290 &&
              sizeof(kTriangleW) / sizeof(double) == 290);

}  // namespace

Gauss::Tables::Tables()
    : points(lineTable(kLinePoints, std::make_index_sequence<55>())),
      weights(lineTable(kLineWeights, std::make_index_sequence<55>())) {
    triangleTable(triangle0, kTriangleR);
    triangleTable(triangle1, kTriangleS);
    triangleTable(triangleWeights, kTriangleW);
}

// The local static is built on the first call, which lets the inline references in the header bind
// to it during static initialisation in whatever unit comes first.
Gauss::Tables& Gauss::tables() {
    static Tables tables;
    return tables;
}

void Gauss::check(int n) {
    // The tables hold rules 1 to 10; an order from the data outside them must not read past them.
    if (n < 1 || n > 10) throw Error("Error en datos: Orden de integración incorrecto [", n, "]", 3, nullptr);
}

double Gauss::integral(double (*f)(double), int n) {
    double sum = 0.0;
    line(n, [&](double w, double r) { sum += f(r) * w; });
    return sum;
}

double Gauss::integral(double (*f)(double, double), int n, bool triangle) {
    double sum = 0.0;
    // The parameter hides the method of the same name, hence the qualified call.
    if (triangle) Gauss::triangle(n, [&](double w, double r, double s) { sum += f(r, s) * w; });
    else square(n, [&](double w, double r, double s) { sum += f(r, s) * w; });
    return sum;
}

double Gauss::integral(double (*f)(double, double, double), int n) {
    double sum = 0.0;
    cube(n, [&](double w, double r, double s, double t) { sum += f(r, s, t) * w; });
    return sum;
}

double Gauss::integral(double (*f)(double, void*, int), int n, void* data, int tag) {
    double sum = 0.0;
    line(n, [&](double w, double r) { sum += f(r, data, tag) * w; });
    return sum;
}

double Gauss::integral(double (*f)(double, double, void*, int), int n, void* data, int tag, bool triangle) {
    double sum = 0.0;
    if (triangle) Gauss::triangle(n, [&](double w, double r, double s) { sum += f(r, s, data, tag) * w; });
    else square(n, [&](double w, double r, double s) { sum += f(r, s, data, tag) * w; });
    return sum;
}

double Gauss::integral(double (*f)(double, double, double, void*, int), int n, void* data, int tag) {
    double sum = 0.0;
    cube(n, [&](double w, double r, double s, double t) { sum += f(r, s, t, data, tag) * w; });
    return sum;
}

}  // namespace kelo

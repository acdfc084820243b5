// The container forms of the Gauss integration: one pattern for vectors, dense and packed symmetric matrices.
#include "kelo/elements/Gauss.h"
#include "kelo/elements/GaussMatrix.h"
#include "kelo/elements/GaussMatrixSym.h"
#include "kelo/elements/GaussVector.h"

namespace kelo {

namespace {

// A work container of the result's shape, and the weighted addition of it into the result.
struct VectorShape {
    // Only the size is taken from the result. The integrand needs storage of its own, since the
    // result is holding the running sum while the integrand writes.
    static Vector<double> work(const Vector<double>& result) { return Vector<double>(result.size()); }
    static void add(Vector<double>& result, double w, const Vector<double>& value) {
        for (int i = 0; i < result.size(); ++i) result[i] += w * value[i];
    }
};

struct MatrixShape {
    static Matrix<double> work(const Matrix<double>& result) { return Matrix<double>(result.rows(), result.cols()); }
    // Both loops run over the result's shape, which work() gave to the value too, so the two agree
    // entry by entry.
    static void add(Matrix<double>& result, double w, const Matrix<double>& value) {
        for (int i = 0; i < result.rows(); ++i)
            for (int j = 0; j < result.cols(); ++j) result[i][j] += w * value[i][j];
    }
};

struct PackedShape {
    static MatrixSym1<double> work(const MatrixSym1<double>& result) { return MatrixSym1<double>(result.rows()); }
    // Adds over the packed storage directly, so a symmetric pair is handled as the one entry that
    // stores it and not weighted twice.
    static void add(MatrixSym1<double>& result, double w, const MatrixSym1<double>& value) {
        for (int i = 0; i < result.count_; ++i) result.data_[i] += w * value.data_[i];
    }
};

template <class S, class C, class Call>
void onLine(int n, C& result, Call call) {
    // Checked here although Gauss::line checks again: a bad rule index then throws before the
    // result is cleared, and the caller's container keeps its contents.
    Gauss::check(n);
    // One work container serves all the points and is not cleared between them. An entry that the
    // integrand skips at one point would still carry the previous point's value into the sum.
    C value = S::work(result);
    result = 0.0;
    Gauss::line(n, [&](double w, double r) {
        call(r, value);
        S::add(result, w, value);
    });
}

// Same steps as onLine, with the flag choosing the unit triangle or the square. Rule 2 calls the
// integrand 4 times on either, but on the triangle the weights add up to half as much area as 1,
// on the square to 4.
template <class S, class C, class Call>
void onSurface(int n, C& result, bool triangle, Call call) {
    Gauss::check(n);
    C value = S::work(result);
    result = 0.0;
    // A single visitor for both regions keeps the fill-then-add order the same in each.
    auto visit = [&](double w, double r, double s) {
        call(r, s, value);
        S::add(result, w, value);
    };
    if (triangle) Gauss::triangle(n, visit);
    else Gauss::square(n, visit);
}

// The cost grows with the cube of the rule index: n = 3 means 27 calls of the integrand and 27
// additions of the whole container.
template <class S, class C, class Call>
void onCube(int n, C& result, Call call) {
    Gauss::check(n);
    C value = S::work(result);
    result = 0.0;
    Gauss::cube(n, [&](double w, double r, double s, double t) {
        call(r, s, t, value);
        S::add(result, w, value);
    });
}

}  // namespace

// Defines the six overloads of one class. The lambdas bring both kinds of integrand, with and
// without data and tag, to the one call form that the helpers expect, so the summing is written
// once. The pointer in data is passed on as it is and must stay valid until the call returns.
#define KELO_GAUSS_CONTAINER(Class, Type, Shape)                                                                \
    void Class::integral(void (*f)(double, Type&), int n, Type& result) {                                      \
        onLine<Shape>(n, result, [f](double r, Type& v) { f(r, v); });                                         \
    }                                                                                                          \
    void Class::integral(void (*f)(double, double, Type&), int n, Type& result, bool triangle) {               \
        onSurface<Shape>(n, result, triangle, [f](double r, double s, Type& v) { f(r, s, v); });               \
    }                                                                                                          \
    void Class::integral(void (*f)(double, double, double, Type&), int n, Type& result) {                      \
        onCube<Shape>(n, result, [f](double r, double s, double t, Type& v) { f(r, s, t, v); });                \
    }                                                                                                          \
    void Class::integral(void (*f)(double, Type&, void*, int), int n, Type& result, void* data, int tag) {     \
        onLine<Shape>(n, result, [f, data, tag](double r, Type& v) { f(r, v, data, tag); });                   \
    }                                                                                                          \
    void Class::integral(void (*f)(double, double, Type&, void*, int), int n, Type& result, void* data,        \
                         int tag, bool triangle) {                                                             \
        onSurface<Shape>(n, result, triangle,                                                                  \
                         [f, data, tag](double r, double s, Type& v) { f(r, s, v, data, tag); });              \
    }                                                                                                          \
    void Class::integral(void (*f)(double, double, double, Type&, void*, int), int n, Type& result,            \
                         void* data, int tag) {                                                                \
        onCube<Shape>(n, result, [f, data, tag](double r, double s, double t, Type& v) { f(r, s, t, v, data, tag); }); \
    }

// Each class is paired with the shape whose work() and add() match its container; a new container
// needs a shape struct and one more line here.
KELO_GAUSS_CONTAINER(GaussVector, Vector<double>, VectorShape)
KELO_GAUSS_CONTAINER(GaussMatrix, Matrix<double>, MatrixShape)
KELO_GAUSS_CONTAINER(GaussMatrixSym, MatrixSym1<double>, PackedShape)

#undef KELO_GAUSS_CONTAINER

}  // namespace kelo

#pragma once

#include "kelo/core/MatrixProf.h"
#include "kelo/core/MatrixSym.h"

namespace kelo {

// Numerical integration of scalar integrands over the line [-1, 1], the square [-1, 1]^2, the unit triangle
// (r >= 0, s >= 0, r + s <= 1) and the cube [-1, 1]^3. n is the rule index, 1 to 10: points per direction on
// the line, square and cube (exact for polynomials of degree 2n - 1 in each direction), and for the triangle
// the symmetric rule of degree 2n - 1. Any other n is refused as a data error. The pass-through pair (data,
// tag) reaches the integrand unchanged at every point.
class Gauss {
public:
    // The rule tables, built before first use whatever the link order, read-only afterwards.
    static const MatrixSym<double>& points_;             // row n-1: the n Gauss-Legendre abscissae, ascending
    static const MatrixSym<double>& weights_;            // row n-1: their weights (summing to 2)
    static const MatrixProf<double>& pointsTriangular0_; // row n-1: first area coordinate r of each point
    static const MatrixProf<double>& pointsTriangular1_; // row n-1: second area coordinate s
    static const MatrixProf<double>& weightsTriangular_; // row n-1: weights (summing to 1)

    Gauss() = delete;

    static double integral(double (*f)(double r), int n);
    static double integral(double (*f)(double r, double s), int n, bool triangle);
    static double integral(double (*f)(double r, double s, double t), int n);
    static double integral(double (*f)(double r, void* data, int tag), int n, void* data, int tag);
    static double integral(double (*f)(double r, double s, void* data, int tag), int n, void* data, int tag,
                           bool triangle);
    static double integral(double (*f)(double r, double s, double t, void* data, int tag), int n, void* data,
                           int tag);

    // Refuses a rule index outside 1 to 10 (kind 3).
    static void check(int n);

    // Visit every point of rule n with its weight (the product of the line weights, or the triangle weight
    // times the triangle's area 0.5), in the order the sums are taken: the first coordinate in the outer loop.
    template <class Visit>
    static void line(int n, Visit visit) {
        check(n);
        const Vector<double>& x = points_[n - 1];
        const Vector<double>& w = weights_[n - 1];
        for (int i = 0; i < n; ++i) visit(w[i], x[i]);
    }
    template <class Visit>
    static void square(int n, Visit visit) {
        check(n);
        const Vector<double>& x = points_[n - 1];
        const Vector<double>& w = weights_[n - 1];
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) visit(w[i] * w[j], x[i], x[j]);
    }
    template <class Visit>
    static void triangle(int n, Visit visit) {
        check(n);
        const Vector<double>& r = pointsTriangular0_[n - 1];
        const Vector<double>& s = pointsTriangular1_[n - 1];
        const Vector<double>& w = weightsTriangular_[n - 1];
        for (int p = 0; p < w.size(); ++p) visit(w[p] * 0.5, r[p], s[p]);
    }
    template <class Visit>
    static void cube(int n, Visit visit) {
        check(n);
        const Vector<double>& x = points_[n - 1];
        const Vector<double>& w = weights_[n - 1];
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                for (int k = 0; k < n; ++k) visit(w[i] * w[j] * w[k], x[i], x[j], x[k]);
    }

private:
    struct Tables {
        MatrixSym<double> points;
        MatrixSym<double> weights;
        MatrixProf<double> triangle0;
        MatrixProf<double> triangle1;
        MatrixProf<double> triangleWeights;
        Tables();
    };
    static Tables& tables();
};

inline const MatrixSym<double>& Gauss::points_ = Gauss::tables().points;
inline const MatrixSym<double>& Gauss::weights_ = Gauss::tables().weights;
inline const MatrixProf<double>& Gauss::pointsTriangular0_ = Gauss::tables().triangle0;
inline const MatrixProf<double>& Gauss::pointsTriangular1_ = Gauss::tables().triangle1;
inline const MatrixProf<double>& Gauss::weightsTriangular_ = Gauss::tables().triangleWeights;

}  // namespace kelo

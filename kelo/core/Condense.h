#pragma once

#include "kelo/core/MatrixProf.h"
#include "kelo/core/MatrixSym.h"
#include "kelo/core/Vector.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace kelo {

// Static condensation: removes every released degree of freedom i (released[i] true), in increasing order, from
// the packed symmetric k of order n and from every load row of `loads` longer than i. A released degree of
// freedom whose diagonal is exactly 0 is skipped. The condensed ones stay in place as zero rows and columns of k
// and zero entries of the load rows, so k keeps its order and the loads their lengths.
template <class T>
void condense(MatrixSym1<T>& k, MatrixProf<T>& loads, const Vector<bool>& released) {
    int n = k.n_;
    for (int i = 0; i < n; ++i) {
        if (!released[i]) continue;
        T p = k(i, i);
        if (p == 0) continue;
        for (int j = 0; j < n; ++j) {
            if (j == i) continue;
            T q = k(i, j) / p;
            for (int r = j; r < n; ++r)
                if (r != i) k(r, j) -= k(r, i) * q;
        }
        for (int row = 0; row < loads.rows_; ++row) {
            Vector<T>& f = loads[row];
            if (f.size_ <= i) continue;
            int length = std::min(n, f.size_);  // never past the row, whatever its length
            for (int j = 0; j < length; ++j)
                if (j != i) f.data_[j] -= k(j, i) / p * f.data_[i];
        }
        for (int j = 0; j < n; ++j) k(i, j) = 0;
        for (int row = 0; row < loads.rows_; ++row)
            if (loads[row].size_ > i) loads[row].data_[i] = 0;
    }
}

namespace detail {

// A coefficient counts as zero when its magnitude is below this fraction of what it is compared with.
inline constexpr double polynomialTolerance = 1e-6;

// Whether the leading coefficient of a polynomial of degree n (lead, then lower[0..n-1] from the next highest
// down to the constant) is negligible: its term is compared with the rest of the polynomial at the size s of
// the rest's roots (at least 1), so that neither a common factor of the coefficients nor the units of x change
// the answer when the roots are large.
template <class T>
bool negligibleLead(T lead, const T* lower, int n) {
    if (lead == 0) return true;
    T size = 0;  // size of the roots of the rest: the largest |lower[k]/lower[0]|^(1/k) of its leading term
    int top = 0;
    while (top < n && lower[top] == 0) ++top;
    for (int k = top + 1; k < n; ++k) size = std::max(size, std::pow(std::abs(lower[k] / lower[top]), T(1) / (k - top)));
    T s = std::max(T(1), size);
    T rest = 0;  // the rest's terms at x = s, divided by s^n
    T power = 1;
    for (int k = 0; k < n; ++k) {
        power /= s;
        rest += std::abs(lower[k]) * power;
    }
    return std::abs(lead) < polynomialTolerance * rest;
}

}  // namespace detail

// Real roots of a x² + b x + c = 0 into roots[0..1], found[i] telling whether roots[i] holds one; both places
// start at 0 and a place whose flag is false holds 0. A double root is given once, in place 0.
//
// Tolerances are relative, so that a common factor of the coefficients or the units of x do not change the
// answer: a leading coefficient is negligible when its term is, against the rest, at the size of the rest's roots
// (at least 1); otherwise, with x = ρ y and ρ the size of the roots (the largest of |b/a| and √|c/a|), the
// constant term and the discriminant count as zero below 1e-6, so a root below a millionth of the other is 0
// and two roots closer than about a thousandth of their size are one double root.
template <class T>
void polynomial(T a, T b, T c, T* roots, bool* found) {
    const T eps = detail::polynomialTolerance;
    roots[0] = roots[1] = 0;
    found[0] = found[1] = false;
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) return;
    const T lower[2] = {b, c};
    if (detail::negligibleLead(a, lower, 2)) {
        // b x + c
        if (b == 0 || std::abs(b) < eps * std::abs(c)) return;  // a constant: no root
        roots[0] = c == 0 ? T(0) : -c / b;
        found[0] = true;
        return;
    }
    T B = b / a;
    T C = c / a;
    T rho = std::max(std::abs(B), std::sqrt(std::abs(C)));
    if (rho == 0 || std::abs(C) < eps * rho * rho) {
        // x = 0 is a root, the other one is -b/a.
        roots[0] = 0;
        roots[1] = -B;
        found[0] = found[1] = true;
        return;
    }
    T Bn = B / rho;
    T discriminant = Bn * Bn - 4 * (C / rho / rho);
    if (std::abs(discriminant) < eps) {
        roots[0] = -0.5 * B;
        found[0] = true;
        return;
    }
    if (discriminant < 0) return;  // a complex pair
    T s = rho * std::sqrt(discriminant);
    // (s - B)/2 and (-B - s)/2, the one of larger magnitude formed directly, the other from their product C.
    T plus, minus;
    if (B < 0) {
        plus = 0.5 * (s - B);
        minus = C / plus;
    } else {
        minus = -0.5 * (B + s);
        plus = C / minus;
    }
    // In the order of (√Δ − b)/(2a) and (−b − √Δ)/(2a): with a negative a the two trade places.
    roots[0] = a > 0 ? plus : minus;
    roots[1] = a > 0 ? minus : plus;
    found[0] = found[1] = true;
}

// Real roots of a x³ + b x² + c x + d = 0 into roots[0..2], found[i] telling whether roots[i] holds one; every
// place starts at 0 and a place whose flag is false holds 0. Roots are neither sorted nor packed.
//
// Tolerances are relative as for the quadratic. A negligible cubic term leaves the quadratic b x² + c x + d for
// places 0 and 1. Otherwise, with x = ρ y and ρ the size of the roots (the largest of |b/a|, √|c/a| and ∛|d/a|):
// a negligible constant term puts the root 0 in place 0 and the quadratic a x² + b x + c in places 1 and 2; else
// Cardano's formula in complex arithmetic gives three candidates for places 0 to 2, each taken when its
// imaginary part is negligible. When the usual sign of the square root makes Cardano's z vanish, the other sign
// is taken (x³ + 8 gives -2); when both vanish the root is triple and -b/(3a) fills the three places.
template <class T>
void polynomial(T a, T b, T c, T d, T* roots, bool* found) {
    const T eps = detail::polynomialTolerance;
    for (int k = 0; k < 3; ++k) {
        roots[k] = 0;
        found[k] = false;
    }
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(d)) return;
    const T lower[3] = {b, c, d};
    if (detail::negligibleLead(a, lower, 3)) {
        polynomial(b, c, d, roots, found);
        found[2] = false;
        return;
    }
    T B = b / a;
    T C = c / a;
    T D = d / a;
    T rho = std::max({std::abs(B), std::sqrt(std::abs(C)), std::cbrt(std::abs(D))});
    if (rho == 0 || std::abs(D / rho / rho / rho) < eps) {
        roots[0] = 0;
        found[0] = true;
        polynomial(a, b, c, roots + 1, found + 1);
        return;
    }
    T Bn = B / rho;
    T Cn = C / rho / rho;
    T Dn = D / rho / rho / rho;
    using Complex = std::complex<T>;
    T delta = 12 * Bn * Bn * Bn * Dn + 81 * Dn * Dn - 54 * Bn * Cn * Dn - 3 * Bn * Bn * Cn * Cn + 12 * Cn * Cn * Cn;
    Complex root = std::sqrt(Complex(delta, 0));
    T rest = -108 * Dn + 36 * Bn * Cn - 8 * Bn * Bn * Bn;
    Complex z = T(12) * root + rest;
    if (std::abs(z) < eps) z = T(-12) * root + rest;
    if (std::abs(z) < eps) {
        for (int k = 0; k < 3; ++k) {
            roots[k] = -B / 3;
            found[k] = true;
        }
        return;
    }
    // A real z has the principal cube root of angle 0 or +60 degrees, whatever the sign of its zero imaginary part.
    if (z.imag() == 0) z = Complex(z.real(), 0);
    Complex u = std::pow(z, T(1) / T(3));
    Complex w = (Cn - Bn * Bn / 3) / u;
    const Complex i(0, 1);
    const T halfRoot3 = 0.8660254037844386;
    const Complex candidates[3] = {
        u / T(6) - T(2) * w - Bn / 3,
        -u / T(12) + w - Bn / 3 + i * halfRoot3 * (u / T(6) + T(2) * w),
        -u / T(12) + w - Bn / 3 - i * halfRoot3 * (u / T(6) + T(2) * w),
    };
    for (int k = 0; k < 3; ++k) {
        if (std::abs(candidates[k].imag()) / (std::abs(candidates[k].real()) + 1) < eps) {
            roots[k] = rho * candidates[k].real();
            found[k] = true;
        }
    }
}

}  // namespace kelo

#pragma once

// Small symmetric positive definite systems for the solver tests: built as spring networks (so that their
// profile has rows of different heights), held densely for a reference solution and as the lower triangle in
// compressed sparse rows, the form the assembly gives the solvers.

#include "kelo/core/MatrixCsr.h"
#include "kelo/core/Vector.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace solvetest {

struct System {
    int n = 0;
    std::vector<std::vector<double>> a;  // full symmetric matrix
    std::vector<double> f;               // loads
    std::vector<double> u;               // prescribed values at the prescribed equations, 0 elsewhere
    std::vector<bool> prescribed;

    explicit System(int size)
        : n(size), a(size, std::vector<double>(size, 0.0)), f(size, 0.0), u(size, 0.0), prescribed(size, false) {}

    // A spring of stiffness k between equations i and j (j < 0: to the ground).
    void spring(int i, int j, double k) {
        a[i][i] += k;
        if (j >= 0) {
            a[j][j] += k;
            a[i][j] -= k;
            a[j][i] -= k;
        }
    }

    // The lower triangle in compressed rows, exact reservations, zeros left out; compacted like the assembly.
    void toCsr(kelo::MatrixCsr<double>& K) const {
        kelo::Vector<int> counts(n, 0);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j)
                if (a[i][j] != 0.0) ++counts[i];
        K.resize(counts);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j)
                if (a[i][j] != 0.0) K.add(i, j, a[i][j]);
        K.compact();
    }

    kelo::Vector<double> loads() const { return vec(f); }
    kelo::Vector<double> values() const { return vec(u); }
    kelo::Vector<bool> flags() const {
        kelo::Vector<bool> v(n);
        for (int i = 0; i < n; ++i) v[i] = prescribed[i];
        return v;
    }

    // Reference: the free equations solved densely (Gauss with partial pivoting), prescribed values kept.
    std::vector<double> reference() const {
        std::vector<int> free;
        for (int i = 0; i < n; ++i)
            if (!prescribed[i]) free.push_back(i);
        int m = static_cast<int>(free.size());
        std::vector<std::vector<double>> r(m, std::vector<double>(m + 1, 0.0));
        for (int p = 0; p < m; ++p) {
            int i = free[p];
            double rhs = f[i];
            for (int c = 0; c < n; ++c)
                if (prescribed[c]) rhs -= a[i][c] * u[c];
            for (int q = 0; q < m; ++q) r[p][q] = a[i][free[q]];
            r[p][m] = rhs;
        }
        for (int c = 0; c < m; ++c) {
            int best = c;
            for (int p = c + 1; p < m; ++p)
                if (std::abs(r[p][c]) > std::abs(r[best][c])) best = p;
            std::swap(r[c], r[best]);
            for (int p = c + 1; p < m; ++p) {
                double t = r[p][c] / r[c][c];
                for (int q = c; q <= m; ++q) r[p][q] -= t * r[c][q];
            }
        }
        std::vector<double> x(m);
        for (int p = m - 1; p >= 0; --p) {
            double s = r[p][m];
            for (int q = p + 1; q < m; ++q) s -= r[p][q] * x[q];
            x[p] = s / r[p][p];
        }
        std::vector<double> out = u;
        for (int p = 0; p < m; ++p) out[free[p]] = x[p];
        return out;
    }

private:
    static kelo::Vector<double> vec(const std::vector<double>& s) {
        kelo::Vector<double> v(static_cast<int>(s.size()));
        for (int i = 0; i < v.size(); ++i) v[i] = s[i];
        return v;
    }
};

// Deterministic pseudo-random numbers for the generated systems.
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed) {}
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
    double uniform(double lo, double hi) { return lo + (hi - lo) * (next() % 100000) / 100000.0; }

private:
    std::uint32_t next() {
        state_ = state_ * 1103515245u + 12345u;
        return (state_ / 65536u) % 32768u;
    }
    std::uint32_t state_;
};

// A chain of n equations with springs to the next and, now and then, to one a few places back, grounded at
// some equations; `prescribedEvery` > 0 prescribes every such equation (value `value`), loads on the rest.
inline System springNetwork(int n, std::uint32_t seed, int prescribedEvery, double value) {
    System s(n);
    Random random(seed);
    for (int i = 1; i < n; ++i) {
        s.spring(i, i - 1, random.uniform(1.0, 3.0));
        if (i >= 4 && random.below(3) == 0) s.spring(i, i - 2 - random.below(3), random.uniform(0.5, 2.0));
    }
    s.spring(0, -1, 2.0);
    for (int i = 0; i < n; i += 5) s.spring(i, -1, random.uniform(0.1, 1.0));
    for (int i = 0; i < n; ++i) {
        if (prescribedEvery > 0 && i % prescribedEvery == prescribedEvery - 1) {
            s.prescribed[i] = true;
            s.u[i] = value * (1 + i % 3);
        } else {
            s.f[i] = random.uniform(-1.0, 1.0);
        }
    }
    return s;
}

}  // namespace solvetest

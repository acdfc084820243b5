/*
 * Checks the real roots that polynomial() finds for quadratics and cubics, and the elimination of
 * released degrees of freedom by condense(). Both parts run tables of cases. For the polynomials
 * the place of a root in the output counts as well as its value, so expectRoots compares place by
 * place and does not sort. For condense() the helpers packed() and rows() turn plain nested
 * vectors into the library's matrices, which the call then changes in place.
 */
#include "kelo/core/Condense.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

using Root = std::optional<double>;  // empty: the place holds no root

// Compares as many places as `expected` has. A place without a root must be marked false and also
// hold exactly 0.0, so stale output is caught. The tolerance is 1e-9 relative for roots above 1 in
// size and 1e-9 absolute below that: 2e6 may be off by 0.002, 1e-4 by 1e-9.
void expectRoots(const double* roots, const bool* found, const std::vector<Root>& expected) {
    for (size_t k = 0; k < expected.size(); ++k) {
        if (expected[k]) {
            EXPECT_TRUE(found[k]) << "place " << k;
            EXPECT_NEAR(roots[k], *expected[k], 1e-9 * std::max(1.0, std::abs(*expected[k]))) << "place " << k;
        } else {
            EXPECT_FALSE(found[k]) << "place " << k;
            EXPECT_EQ(roots[k], 0.0) << "place " << k;
        }
    }
}

// Coefficients run from the highest power down: a x² + b x + c. The roots are listed in the order
// of the output places.
struct QuadraticCase {
    const char* name;
    double a, b, c;
    std::vector<Root> roots;
};

// The root with the plus sign before the square root comes first: for 1, -3, 2 that is (3 + 1) / 2
// = 2, then (3 - 1) / 2 = 1. With -1, 3, -2 the division by -2 turns this round, (-3 + 1) / -2 = 1
// and then 2. A zero root takes place 0 whatever the signs. A double root fills one place, but x
// squared fills both with 0.
TEST(Polynomial, QuadraticRoots) {
    const QuadraticCase cases[] = {
        {"two roots", 1, -3, 2, {2.0, 1.0}},
        {"double root given once", 1, -2, 1, {1.0, {}}},
        {"complex pair", 1, 0, 1, {{}, {}}},
        {"linear", 0, 2, -4, {2.0, {}}},
        {"negligible square term", 1e-7, 2, -4, {2.0, {}}},
        {"square term negligible only against the constant", 1e-9, 0, 7, {{}, {}}},
        {"root at zero", 1, -5, 0, {0.0, 5.0}},
        {"constant", 0, 0, 7, {{}, {}}},
        {"nothing at all", 0, 0, 0, {{}, {}}},
        {"x squared", 2, 0, 0, {0.0, 0.0}},
        {"negative leading coefficient swaps the places", -1, 3, -2, {1.0, 2.0}},
        // The same polynomials at other scales give the same roots.
        {"two roots, tiny coefficients", 1e-7, -3e-7, 2e-7, {2.0, 1.0}},
        {"double root, tiny coefficients", 1e-8, -2e-8, 1e-8, {1.0, {}}},
        {"small roots", 1, -3e-4, 2e-8, {2e-4, 1e-4}},
        {"small double root", 1, -2e-4, 1e-8, {1e-4, {}}},
        {"large roots", 1, -3e6, 2e12, {2e6, 1e6}},
        {"large roots, negative leading coefficient", -2, 6e6, -4e12, {1e6, 2e6}},
        {"roots far apart", 1, -100, 1, {99.98999899979995, 0.010001000200050014}},
        // A root below a millionth of the roots' size counts as zero, as an exact zero does.
        {"a negligible root", 1, -1e4, 1, {0.0, 1e4}},
    };
    for (const QuadraticCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with values that no case expects, so that a place the call fails to write shows
        // up.
        double roots[2] = {-9, -9};
        bool found[2] = {true, true};
        kelo::polynomial<double>(c.a, c.b, c.c, roots, found);
        expectRoots(roots, found, c.roots);
    }
}

struct CubicCase {
    const char* name;
    double a, b, c, d;
    std::vector<Root> roots;
};

// The places are part of the result and must stay as they are. For 1, -6, 11, -6 the shift x = t +
// 2 leaves t³ - t = 0 with t = 1, -1, 0 in that order, hence 3, 1, 2. A single real root may stand
// in place 0 or 1, so a caller has to look at `found`. Unlike in the quadratic, a double root is
// given twice: 2, 1, 1.
TEST(Polynomial, CubicRoots) {
    const CubicCase cases[] = {
        {"three roots in Cardano's places", 1, -6, 11, -6, {3.0, 1.0, 2.0}},
        {"one real root in place 0", 1, 0, 0, -8, {2.0, {}, {}}},
        {"one real root in place 1", 1, 0, -1, 1, {{}, -1.324717957244746, {}}},
        {"root at zero, then the quadratic", 1, -1, 0, 0, {0.0, 0.0, 1.0}},
        {"no cubic term", 0, 1, -3, 2, {2.0, 1.0, {}}},
        {"negligible cubic term", 1e-9, 1, -3, 2, {2.0, 1.0, {}}},
        {"a constant", 0, 0, 0, 5, {{}, {}, {}}},
        {"x cubed", 1, 0, 0, 0, {0.0, 0.0, 0.0}},
        // z vanishes with the usual square root: the other sign finds the root.
        {"x cubed plus 8", 1, 0, 0, 8, {{}, -2.0, {}}},
        {"x cubed plus 8, scaled", 3, 0, 0, 24, {{}, -2.0, {}}},
        // z vanishes with either sign: a triple root.
        {"triple root", 1, -3, 3, -1, {1.0, 1.0, 1.0}},
        {"triple root at 5", 1, -15, 75, -125, {5.0, 5.0, 5.0}},
        {"triple root at -0.002", 1, 0.006, 1.2e-5, 8e-9, {-0.002, -0.002, -0.002}},
        {"double root", 1, -4, 5, -2, {2.0, 1.0, 1.0}},
        // The same polynomials at other scales give the same roots in the same places.
        {"tiny coefficients", 1e-9, -6e-9, 11e-9, -6e-9, {3.0, 1.0, 2.0}},
        {"small roots", 1, -0.006, 1.1e-5, -6e-9, {0.003, 0.001, 0.002}},
        {"large roots", 1, -6e3, 11e6, -6e9, {3000.0, 1000.0, 2000.0}},
        {"roots in the hundred millions", 1, -6e8, 11e16, -6e24, {3e8, 1e8, 2e8}},
    };
    for (const CubicCase& c : cases) {
        SCOPED_TRACE(c.name);
        double roots[3] = {-9, -9, -9};
        bool found[3] = {true, true, true};
        kelo::polynomial<double>(c.a, c.b, c.c, c.d, roots, found);
        expectRoots(roots, found, c.roots);
    }
}

TEST(Polynomial, NonFiniteCoefficientsGiveNoRoot) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Left without values on purpose: the call has to write each place itself, even when it finds
    // no root.
    double roots[3];
    bool found[3];
    kelo::polynomial<double>(1.0, nan, 2.0, roots, found);
    expectRoots(roots, found, {{}, {}});
    kelo::polynomial<double>(1.0, 0.0, inf, -1.0, roots, found);
    expectRoots(roots, found, {{}, {}, {}});
}

using Dense = std::vector<std::vector<double>>;

// Reads the lower triangle only (j <= i), so the upper half of a table entry has no effect on the
// matrix.
kelo::MatrixSym1<double> packed(const Dense& k) {
    int n = static_cast<int>(k.size());
    kelo::MatrixSym1<double> m(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) m(i, j) = k[i][j];
    return m;
}

// Each row gets its own length, which lets a table hold a load row shorter than the matrix. The
// outer resize must come first, since it creates the rows that are sized next.
kelo::MatrixProf<double> rows(const Dense& loads) {
    kelo::MatrixProf<double> m;
    m.resize(static_cast<int>(loads.size()));
    for (int r = 0; r < m.rows_; ++r) {
        m[r].resize(static_cast<int>(loads[r].size()));
        for (int j = 0; j < m[r].size(); ++j) m[r][j] = loads[r][j];
    }
    return m;
}

struct CondenseCase {
    const char* name;
    Dense k;
    Dense loads;
    std::vector<bool> released;
    Dense condensedK;
    Dense condensedLoads;
};

// In the first case index 1 is released with the pivot 2: K becomes 4 - 2·2/2 = 2, the load 3 -
// 2·1/2 = 2, and the released row, column and load become 0. A zero pivot cannot be divided by, so
// that release changes nothing.
TEST(Condense, EliminatesTheReleasedDegreesOfFreedom) {
    // The last case step by step, index 0 first with pivot 4: K11 = 3 - 1/4 = 2.75, K21 = 0 - 2/4
    // = -0.5, K22 = 5 - 4/4 = 4, f1 = 2 - 1/4 = 1.75, f2 = 3 - 2/4 = 2.5. Then index 2 with its
    // new pivot 4: K11 = 2.75 - 0.25/4 = 2.6875 and f1 = 1.75 + 0.5·2.5/4 = 2.0625. The second
    // step has to use the values the first one left.
    const CondenseCase cases[] = {
        {"one release; a load row too short is left alone",
         {{4, 2}, {2, 2}}, {{3, 1}, {5}}, {false, true}, {{2, 0}, {0, 0}}, {{2, 0}, {5}}},
        {"nothing released", {{4, 2}, {2, 2}}, {{3, 1}}, {false, false}, {{4, 2}, {2, 2}}, {{3, 1}}},
        {"a zero diagonal is skipped", {{4, 2}, {2, 0}}, {{3, 1}}, {false, true}, {{4, 2}, {2, 0}}, {{3, 1}}},
        {"no load rows", {{4, 2}, {2, 2}}, {}, {true, false}, {{0, 0}, {0, 1}}, {}},
        // Against elimination by hand: K11 - K1r Krr⁻¹ Kr1 = 3 - 5/16 and f1 - K1r Krr⁻¹ fr = 2 + 1/16.
        {"two releases one after the other",
         {{4, 1, 2}, {1, 3, 0}, {2, 0, 5}}, {{1, 2, 3}, {0, 0}}, {true, false, true},
         {{0, 0, 0}, {0, 2.6875, 0}, {0, 0, 0}}, {{0, 2.0625, 0}, {0, 0}}},
    };
    for (const CondenseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Built afresh for each case, because condense() overwrites both the matrix and the loads.
        kelo::MatrixSym1<double> k = packed(c.k);
        kelo::MatrixProf<double> loads = rows(c.loads);
        kelo::Vector<bool> released(static_cast<int>(c.released.size()));
        for (int i = 0; i < released.size(); ++i) released[i] = c.released[i];
        kelo::condense<double>(k, loads, released);
        int n = static_cast<int>(c.k.size());
        ASSERT_EQ(k.n_, n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j) EXPECT_DOUBLE_EQ(k(i, j), c.condensedK[i][j]) << i << "," << j;
        ASSERT_EQ(loads.rows_, static_cast<int>(c.condensedLoads.size()));
        for (int r = 0; r < loads.rows_; ++r) {
            // The length is checked before the elements: condensing must not shorten or lengthen a
            // load row.
            ASSERT_EQ(loads[r].size(), static_cast<int>(c.condensedLoads[r].size()));
            for (int j = 0; j < loads[r].size(); ++j) EXPECT_DOUBLE_EQ(loads[r][j], c.condensedLoads[r][j]);
        }
    }
}

}  // namespace

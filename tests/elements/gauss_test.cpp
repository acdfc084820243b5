/*
 * Compares numerical integrals over a line, a square, a triangle and a cube with values known in
 * closed form, after checking the tables of points and weights behind them. The integrands take
 * only coordinates, so the exponents of the monomials travel through file-level variables that a
 * test sets before it calls the integral, often by using them as loop counters. The same rules are
 * then run with vector, matrix and symmetric-matrix results, where the integrand fills a container
 * at each point. A rule index from 1 to 10 selects the row; other indices must raise an error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kelo/core/Error.h"
#include "kelo/elements/Gauss.h"
#include "kelo/elements/GaussMatrix.h"
#include "kelo/elements/GaussMatrixSym.h"
#include "kelo/elements/GaussVector.h"

using kelo::Gauss;

namespace {

// Exponents and the call count are shared by all tests here and keep their last value, so a test
// has to set those its integrand reads.
int gPower = 0, gPowerS = 0, gPowerT = 0, gCalls = 0;
double gMinR = 1.0;

double one(double) { return 1.0; }
double one2(double, double) { return 1.0; }
double one3(double, double, double) { return 1.0; }
double power(double r) { return std::pow(r, gPower); }
double power2(double r, double s) { return std::pow(r, gPower) * std::pow(s, gPowerS); }
double power3(double r, double s, double t) { return std::pow(r, gPower) * std::pow(s, gPowerS) * std::pow(t, gPowerT); }
// Used for its side effects: it counts the points visited and keeps the smallest first coordinate.
// Reset gCalls and gMinR before a measurement, or the earlier run leaks into it.
double lowest(double r, double) {
    ++gCalls;
    if (r < gMinR) gMinR = r;
    return 1.0;
}
// The data pointer must refer to a live double, because the cast is unchecked; the counted
// integrand below takes an int instead.
double withData(double r, void* data, int tag) { return *static_cast<double*>(data) * tag * r * r; }
double withData2(double r, double s, void* data, int tag) { return *static_cast<double*>(data) * tag * r * s; }
double withData3(double r, double s, double t, void* data, int tag) {
    return *static_cast<double*>(data) * tag * (1.0 + r * s * t);
}

// Works in double because the triangle test reaches 22!, and 21! already overflows a 64-bit
// integer.
double factorial(int n) { return n <= 1 ? 1.0 : n * factorial(n - 1); }
// Integral of x^p over [-1, 1].
double lineIntegral(int p) { return p % 2 ? 0.0 : 2.0 / (p + 1); }

}  // namespace

TEST(Gauss, TablesHoldTheRulesOfOneToTenPoints) {
    ASSERT_EQ(Gauss::points_.rows(), 10);
    // Point counts of the triangle rules. Here the rule index is not the number of points, unlike
    // on the line: rule 4 has 13.
    const int counts[10] = {1, 4, 7, 13, 19, 27, 37, 48, 61, 73};
    for (int n = 1; n <= 10; ++n) {
        ASSERT_EQ(Gauss::points_[n - 1].size(), n);
        double sum = 0.0;
        for (int i = 0; i < n; ++i) {
            sum += Gauss::weights_[n - 1][i];
            // Strictly ascending points also rule out duplicates.
            if (i > 0) {
                EXPECT_LT(Gauss::points_[n - 1][i - 1], Gauss::points_[n - 1][i]);
            }
        }
        // The line weights add up to the length of [-1, 1].
        EXPECT_NEAR(sum, 2.0, 1e-15);
        // An odd rule has its middle point at exactly zero; for n = 5 that is index 2.
        if (n % 2) {
            EXPECT_EQ(Gauss::points_[n - 1][n / 2], 0.0);
        }
        ASSERT_EQ(Gauss::weightsTriangular_[n - 1].size(), counts[n - 1]);
        ASSERT_EQ(Gauss::pointsTriangular0_[n - 1].size(), counts[n - 1]);
        ASSERT_EQ(Gauss::pointsTriangular1_[n - 1].size(), counts[n - 1]);
        double total = 0.0;
        for (int p = 0; p < counts[n - 1]; ++p) total += Gauss::weightsTriangular_[n - 1][p];
        // Triangle weights add up to 1 and not to the area 1/2, so the integral has to bring in
        // the factor 1/2 itself.
        EXPECT_NEAR(total, 1.0, 1e-14) << n;
    }
    EXPECT_EQ(Gauss::points_[1][0], -0.5773502691896258);
    EXPECT_EQ(Gauss::points_[2][2], 0.7745966692414834);
    EXPECT_NEAR(Gauss::weights_[2][1], 0.888888888888889, 1e-15);
    // Rows 2 and 3 of the triangle rules as published.
    EXPECT_EQ(Gauss::weightsTriangular_[1][0], -0.5625);
    // The coordinates of a point lie in two arrays under the same index: point 1 of rule 2 is
    // (0.6, 0.2) and point 2 is (0.2, 0.6).
    EXPECT_EQ(Gauss::pointsTriangular0_[1][1], 0.6);
    EXPECT_EQ(Gauss::pointsTriangular1_[1][1], 0.2);
    EXPECT_EQ(Gauss::pointsTriangular0_[1][2], 0.2);
    EXPECT_EQ(Gauss::pointsTriangular1_[1][2], 0.6);
    EXPECT_NEAR(Gauss::weightsTriangular_[1][3], 0.5208333333333333, 1e-16);
    EXPECT_EQ(Gauss::weightsTriangular_[2][0], 0.225);
    EXPECT_NEAR(Gauss::pointsTriangular0_[2][1], 0.0597158717897698, 1e-16);
    EXPECT_EQ(Gauss::pointsTriangular1_[2][1], 0.4701420641051151);
    EXPECT_EQ(Gauss::weightsTriangular_[2][1], 0.1323941527885062);
    EXPECT_EQ(Gauss::pointsTriangular0_[2][4], 0.7974269853530873);
    EXPECT_EQ(Gauss::pointsTriangular1_[2][4], 0.1012865073234563);
    EXPECT_EQ(Gauss::weightsTriangular_[2][4], 0.1259391805448272);
    EXPECT_NEAR(Gauss::weightsTriangular_[3][0], -0.149570044467682, 1e-15);
}

TEST(Gauss, ConstantsIntegrateToTheDomainSizes) {
    for (int n = 1; n <= 10; ++n) {
        EXPECT_NEAR(Gauss::integral(one, n), 2.0, 1e-14) << n;
        EXPECT_NEAR(Gauss::integral(one2, n, false), 4.0, 1e-13) << n;
        // The flag selects the triangle with unit legs, area 1/2, instead of the square of side 2.
        EXPECT_NEAR(Gauss::integral(one2, n, true), 0.5, 1e-14) << n;
        EXPECT_NEAR(Gauss::integral(one3, n), 8.0, 1e-13) << n;
    }
}

TEST(Gauss, LineRulesAreExactUpToDegreeTwoNMinusOne) {
    for (int n = 1; n <= 10; ++n) {
        // The loop counter is the exponent that power reads, so it has to be the global and not a
        // local variable.
        for (gPower = 0; gPower <= 2 * n - 1; ++gPower)
            EXPECT_NEAR(Gauss::integral(power, n), lineIntegral(gPower), 1e-14) << n << " points, degree " << gPower;
        gPower = 2 * n;
        // The first degree beyond the exact range must show an error. With n = 3, r^6 gives 0.24
        // instead of 2/7. The gap shrinks with n to about 2.9e-6 at n = 10, which is why the bound
        // is as low as 1e-6.
        EXPECT_GT(std::fabs(Gauss::integral(power, n) - lineIntegral(gPower)), 1e-6) << n;
    }
}

TEST(Gauss, SquareAndCubeRulesAreExactPerDirection) {
    for (int n = 1; n <= 10; n += 3) {
        // Steps by 3 to save time, except for n = 1, where the only degrees are 0 and 1.
        for (gPower = 0; gPower <= 2 * n - 1; gPower += 2 * n - 1 > 2 ? 3 : 1)
            for (gPowerS = 0; gPowerS <= 2 * n - 1; ++gPowerS) {
                double want = lineIntegral(gPower) * lineIntegral(gPowerS);
                EXPECT_NEAR(Gauss::integral(power2, n, false), want, 1e-13) << n;
                // The highest even degree within the limit; an odd one would make the expected
                // value zero whatever the other factors are.
                gPowerT = 2 * n - 2;
                EXPECT_NEAR(Gauss::integral(power3, n), want * lineIntegral(gPowerT), 1e-13) << n;
            }
    }
}

TEST(Gauss, TriangleRulesAreExactForTheirDegree) {
    for (int n = 1; n <= 10; ++n) {
        const int degree = 2 * n - 1;
        for (gPower = 0; gPower <= degree; ++gPower)
            for (gPowerS = 0; gPower + gPowerS <= degree; ++gPowerS) {
                // Exact integral of r^p s^q over the unit triangle is p! q! / (p + q + 2)!; for r
                // s it is 1/24.
                double want = factorial(gPower) * factorial(gPowerS) / factorial(gPower + gPowerS + 2);
                // The tolerance is relative for large values; below 0.01 the floor of 1e-15 takes
                // over.
                EXPECT_NEAR(Gauss::integral(power2, n, true), want, 1e-15 + 1e-13 * want)
                    << "rule " << n << ": r^" << gPower << " s^" << gPowerS;
            }
        // One degree more is no longer exact for every monomial.
        double worst = 0.0;
        for (gPower = 0; gPower <= degree + 1; ++gPower) {
            gPowerS = degree + 1 - gPower;
            double want = factorial(gPower) * factorial(gPowerS) / factorial(degree + 3);
            // Keeps the largest relative error, since a single monomial that fails is enough to
            // show the limit of the rule.
            worst = std::max(worst, std::fabs(Gauss::integral(power2, n, true) - want) / want);
        }
        EXPECT_GT(worst, 1e-12) << n;
    }
}

TEST(Gauss, OneAndTwoPointRulesAndPointsOutsideTheTriangle) {
    gPower = 2;
    // The single point lies at r = 0, so r squared gives 0 although the exact integral is 2/3.
    EXPECT_EQ(Gauss::integral(power, 1), 0.0);
    gCalls = 0;
    gMinR = 1.0;
    Gauss::integral(lowest, 6, true);
    EXPECT_EQ(gCalls, 27);
    // Some points of rules 6 and 8 have a negative coordinate, so an integrand must be defined
    // slightly outside the triangle too.
    EXPECT_NEAR(gMinR, -0.069222096541517, 1e-15);
    gCalls = 0;
    gMinR = 1.0;
    Gauss::integral(lowest, 8, true);
    EXPECT_EQ(gCalls, 48);
    EXPECT_NEAR(gMinR, -0.013945833716486, 1e-15);
    gCalls = 0;
    Gauss::integral(lowest, 3, false);
    EXPECT_EQ(gCalls, 9);
}

TEST(Gauss, PassThroughReachesTheIntegrand) {
    double factor = 1.5;
    EXPECT_NEAR(Gauss::integral(withData, 2, &factor, 2), 1.5 * 2 * 2.0 / 3.0, 1e-15);
    // r s is odd in each direction and cancels on the square, while the triangle gives 1.5 * 4 /
    // 24 = 0.25.
    EXPECT_NEAR(Gauss::integral(withData2, 2, &factor, 4, false), 0.0, 1e-15);
    EXPECT_NEAR(Gauss::integral(withData2, 2, &factor, 4, true), 1.5 * 4 / 24.0, 1e-15);
    // The one point is the origin, where r s t vanishes, leaving 1.5 * 3 times the volume 8, which
    // is 36.
    EXPECT_NEAR(Gauss::integral(withData3, 1, &factor, 3), 1.5 * 3 * 8.0, 1e-14);
}

TEST(Gauss, RuleIndexOutsideTheTablesIsRefused) {
    for (int n : {0, -1, 11, 100}) {
        try {
            Gauss::integral(one, n);
            FAIL() << n;
        } catch (const kelo::Error& e) {
            EXPECT_EQ(e.kind_, 3);
            EXPECT_EQ(e.message_, "Error en datos: Orden de integración incorrecto [" + std::to_string(n) + "]");
        }
        EXPECT_THROW(Gauss::integral(one2, n, true), kelo::Error);
        EXPECT_THROW(Gauss::integral(one3, n), kelo::Error);
        kelo::Vector<double> v(2);
        // The container version must refuse the index as well, even with an integrand that writes
        // nothing.
        EXPECT_THROW(kelo::GaussVector::integral([](double, kelo::Vector<double>&) {}, n, v), kelo::Error);
    }
}

namespace {

void moments(double r, kelo::Vector<double>& v) {
    v[0] = 1.0;
    v[1] = r * r;
}
void tensor(double r, double s, kelo::Matrix<double>& m) {
    m[0][0] = 1.0;
    m[0][1] = r;
    m[0][2] = s * s;
    m[1][0] = r * s;
    m[1][1] = r * r * s * s;
    m[1][2] = 2.0;
}
// Fills just the lower triangle; the test reads k(0, 1) to see the same entry from the other side.
void packed(double r, double s, double t, kelo::MatrixSym1<double>& k) {
    k(0, 0) = 1.0;
    k(1, 0) = r * s * t;
    k(1, 1) = t * t;
}
void counted(double, double, kelo::Vector<double>&, void* data, int tag) { *static_cast<int*>(data) += tag; }

}  // namespace

TEST(Gauss, ContainerIntegrals) {
    // The 9.0 is stale content that the integral must discard; adding to it would give 11 instead
    // of 2.
    kelo::Vector<double> v(2, 9.0);
    kelo::GaussVector::integral(moments, 3, v);
    EXPECT_NEAR(v[0], 2.0, 1e-15);
    EXPECT_NEAR(v[1], 2.0 / 3.0, 1e-15);

    kelo::Matrix<double> m(2, 3, 9.0);
    kelo::GaussMatrix::integral(tensor, 2, m, false);
    // Products of line integrals: s squared gives 2 * 2/3 = 4/3, r squared s squared gives 4/9,
    // and the constant 2 gives 8.
    const double square[2][3] = {{4.0, 0.0, 4.0 / 3.0}, {0.0, 4.0 / 9.0, 8.0}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], square[i][j], 1e-14) << i << j;
    // Reuses the matrix with the square's results still in it. Rule 3 is needed because r squared
    // s squared has degree 4 and rule 2 is exact only up to 3.
    kelo::GaussMatrix::integral(tensor, 3, m, true);
    EXPECT_NEAR(m[0][0], 0.5, 1e-15);
    EXPECT_NEAR(m[0][1], 1.0 / 6.0, 1e-15);
    EXPECT_NEAR(m[1][0], 1.0 / 24.0, 1e-15);
    EXPECT_NEAR(m[1][1], 4.0 / 720.0, 1e-15);
    EXPECT_NEAR(m[1][2], 1.0, 1e-15);

    kelo::MatrixSym1<double> k(2);
    kelo::GaussMatrixSym::integral(packed, 2, k);
    EXPECT_NEAR(k(0, 0), 8.0, 1e-14);
    EXPECT_NEAR(k(0, 1), 0.0, 1e-15);
    EXPECT_NEAR(k(1, 1), 8.0 / 3.0, 1e-14);

    // An empty result still calls the integrand at every point.
    kelo::Vector<double> empty;
    int calls = 0;
    kelo::GaussVector::integral(counted, 4, empty, &calls, 1, true);
    EXPECT_EQ(calls, 13);
    EXPECT_EQ(empty.size(), 0);
    calls = 0;
    kelo::GaussVector::integral(counted, 4, empty, &calls, 2, false);
    // The tag is added per call, so 4 x 4 points with tag 2 make 32.
    EXPECT_EQ(calls, 32);
}

/*
 * Checks the in-place arithmetic of Vector against results worked out by hand: scaling, sums,
 * extremes, cross products, matrix products and eigenvalues. Inputs are built from braced lists,
 * and results are copied into a std::vector so that one comparison covers both count and values.
 * Most expected values are exact in binary and are compared with plain equality; roots and
 * eigenvalues get a tolerance. Several results start with filler values, so an element that was
 * never written shows up.
 */
#include "kelo/core/VectorArithmetic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using kelo::Vector;

// A braced list gives the compiler nothing to deduce T from, so it falls back to double and
// make({1, -2, 3}) is a vector of doubles. Other element types must be named, as in make<bool>.
template <class T = double>
Vector<T> make(std::vector<T> values) {
    Vector<T> v(static_cast<int>(values.size()));
    for (int i = 0; i < v.size(); ++i) v[i] = values[i];
    return v;
}

// Copies size() elements from the start of the storage; spare capacity behind them is not
// compared.
std::vector<double> contents(const Vector<double>& v) { return std::vector<double>(v.data_, v.data_ + v.size()); }

TEST(VectorArithmetic, CompoundAssignments) {
    Vector<double> v = make({1, -2, 3});
    v *= 2.0;
    EXPECT_EQ(contents(v), (std::vector<double>{2, -4, 6}));
    v /= 4.0;
    EXPECT_EQ(contents(v), (std::vector<double>{0.5, -1, 1.5}));
    // The fourth element, 99, is ignored: the left side sets the count and does not grow.
    v += make({1, 1, 1, 99});  // over v's own count
    EXPECT_EQ(contents(v), (std::vector<double>{1.5, 0, 2.5}));

    Vector<bool> a = make<bool>({true, false, false}), b = make<bool>({false, false, true});
    a |= b;
    EXPECT_TRUE(a[0]);
    EXPECT_FALSE(a[1]);
    EXPECT_TRUE(a[2]);
}

TEST(VectorArithmetic, Reductions) {
    // An empty vector gives 0 for all three reductions instead of an error, so a caller cannot
    // tell it from a vector of zeros.
    EXPECT_EQ(Vector<double>().sum(), 0.0);
    EXPECT_EQ(Vector<double>().max(), 0.0);
    EXPECT_EQ(Vector<double>().min(), 0.0);
    // With only negative values, a search for the maximum that started from 0 would wrongly give
    // 0.
    EXPECT_EQ(make({-3, -1, -2}).max(), -1.0);
    EXPECT_EQ(make({-3, -1, -2}).min(), -3.0);
    EXPECT_EQ(make({0.5, 0.25, 1}).sum(), 1.75);
    EXPECT_EQ(make<int>({4, 9, 2}).max(), 9);
    // The sum stays in the element type; accumulating in a 32-bit int would overflow here.
    EXPECT_EQ(make<long long>({5000000000LL, 1}).sum(), 5000000001LL);
    EXPECT_EQ(make<long long>({-5000000000LL, -7}).max(), -7);

    // 4 + 10 + 18 = 32. The count is that of the left vector, so the 100 is not read.
    EXPECT_DOUBLE_EQ(make({1, 2, 3}).dot(make({4, 5, 6, 100})), 32.0);
    EXPECT_DOUBLE_EQ(make({3, 4}).norm(), 5.0);
    EXPECT_DOUBLE_EQ(Vector<double>().norm(), 0.0);
}

TEST(VectorArithmetic, NormalizeScalesToUnitLength) {
    Vector<double> v = make({3, 4});
    v.normalize();
    EXPECT_DOUBLE_EQ(v[0], 0.6);
    EXPECT_DOUBLE_EQ(v[1], 0.8);
    // A length of 0 must skip the division, or both components would become NaN.
    Vector<double> zero = make({0, 0});
    zero.normalize();
    EXPECT_EQ(contents(zero), (std::vector<double>{0, 0}));
    Vector<double> empty;
    empty.normalize();
    EXPECT_EQ(empty.size(), 0);
}

TEST(VectorArithmetic, CrossProductOfTwoDifferences) {
    // The 9s prove that all three components are written, even when the operands have only two.
    Vector<double> r(3, 9.0);
    Vector<double> o2 = make({0, 0}), o3 = make({0, 0, 0});
    // Operands in the plane give a vector along z: 1·1 - 0·0 = 1, with x and y set to 0.
    r.vectorial(make({1, 0}) - o2, make({0, 1}) - o2);
    EXPECT_EQ(contents(r), (std::vector<double>{0, 0, 1}));
    r.vectorial(make({1, 0, 0}) - o3, make({0, 1, 0}) - o3);
    EXPECT_EQ(contents(r), (std::vector<double>{0, 0, 1}));
    // A face normal from two edges: (x1 - x0) × (x2 - x0).
    Vector<double> x0 = make({1, 1, 1}), x1 = make({2, 1, 1}), x2 = make({1, 1, 3});
    // The edges are (1, 0, 0) and (0, 0, 2), so y is 0·0 - 1·2 = -2. Swapping them would turn the
    // normal round.
    r.vectorial(x1 - x0, x2 - x0);
    EXPECT_EQ(contents(r), (std::vector<double>{0, -2, 0}));
}

// The product is grouped as (a × b) × c. The second case settles this, since a × (b × c) would
// give (-5, -5, 5) there.
TEST(VectorArithmetic, TripleProduct) {
    Vector<double> r3(3);
    r3.vectorial(make({1, 0, 0}), make({0, 1, 0}), make({1, 0, 0}));
    EXPECT_EQ(contents(r3), (std::vector<double>{0, 1, 0}));
    r3.vectorial(make({1, 2, 3}), make({-1, 0, 2}), make({0, 1, 1}));  // (4, -5, 2) × (0, 1, 1)
    EXPECT_EQ(contents(r3), (std::vector<double>{-7, -4, 4}));
    Vector<double> r2(2);
    // In space the same three vectors gave (0, 1, 0), here the result is (0, -1).
    r2.vectorial(make({1, 0}), make({0, 1}), make({1, 0}));  // the plane form has the opposite sign
    EXPECT_EQ(contents(r2), (std::vector<double>{0, -1}));
}

TEST(VectorArithmetic, ProductsWithMatrices) {
    // The values fill the matrix row by row, [[1, 2], [3, 4]], so the two argument orders differ:
    // M x = (3, 7) and xᵀ M = (4, 6).
    kelo::Matrix<double> M(2, 2, 1.0, 2.0, 3.0, 4.0);
    Vector<double> x = make({1, 1});
    Vector<double> r(2);
    // The result is the vector itself, which lets calls be chained.
    EXPECT_EQ(&r.matmul(M, x), &r);
    EXPECT_EQ(contents(r), (std::vector<double>{3, 7}));
    r.matmul(x, M);
    EXPECT_EQ(contents(r), (std::vector<double>{4, 6}));

    kelo::MatrixSym1<double> A(3);
    // The list runs through the lower triangle by rows; the upper half follows from symmetry.
    A = 2.0, 1.0, 3.0, 0.0, -1.0, 4.0;  // [[2, 1, 0], [1, 3, -1], [0, -1, 4]]
    Vector<double> y = make({1, 2, 3});
    Vector<double> full(3);
    full.matmul(A, y);
    EXPECT_EQ(contents(full), (std::vector<double>{4, 4, 10}));
    Vector<double> first(2, 9.0);  // a shorter result gets only its own rows
    first.matmul(A, y);
    EXPECT_EQ(contents(first), (std::vector<double>{4, 4}));
    // A matrix of order 0 adds nothing, yet the result is still cleared: the earlier (4, 4) must
    // not survive.
    kelo::MatrixSym1<double> none(0);
    first.matmul(none, y);
    EXPECT_EQ(contents(first), (std::vector<double>{0, 0}));

    // xᵀ A B = Bᵀ (A x) with B of 3 rows and 2 columns: A x = (4, 4, 10).
    kelo::Matrix<double> B(3, 2, 1.0, 0.0, 0.0, 1.0, 1.0, -1.0);
    Vector<double> r2(2);
    // The columns of B are (1, 0, 1) and (0, 1, -1), so the result is 4 + 10 = 14 and 4 - 10 = -6.
    r2.matmul(y, A, B);
    EXPECT_EQ(contents(r2), (std::vector<double>{14, -6}));
}

struct EigenCase {
    const char* name;
    int order;
    std::vector<double> triangle;  // row by row, (0,0), (1,0), (1,1), ...
    std::vector<double> values;    // in any order
};

// The triangle must hold order·(order + 1)/2 numbers. Any order other than 1 or 2 is built as
// order 3 and reads six of them.
kelo::MatrixSym<double> symmetric(int order, const std::vector<double>& t) {
    switch (order) {
        case 1: return kelo::MatrixSym<double>(1, t[0], 0.0);
        case 2: return kelo::MatrixSym<double>(2, t[0], t[1], t[2]);
        default: return kelo::MatrixSym<double>(3, t[0], t[1], t[2], t[3], t[4], t[5]);
    }
}

TEST(VectorArithmetic, EigenvaluesOfSymmetricMatrices) {
    const EigenCase cases[] = {
        {"order 1", 1, {7}, {7}},
        {"order 2", 2, {2, 1, 2}, {3, 1}},
        {"order 2, a double eigenvalue is given once", 2, {4, 0, 4}, {4, 0}},
        {"distinct", 3, {2, 1, 2, 0, 0, 5}, {3, 1, 5}},
        {"identity", 3, {1, 0, 1, 0, 0, 1}, {1, 1, 1}},
        {"hydrostatic stress", 3, {-2.5e7, 0, -2.5e7, 0, 0, -2.5e7}, {-2.5e7, -2.5e7, -2.5e7}},
        {"small values", 3, {0.001, 0, 0.002, 0, 0, 0.003}, {0.001, 0.002, 0.003}},
        {"stresses in pascals", 3, {1e8, 0, 2e8, 0, 0, 3e8}, {1e8, 2e8, 3e8}},
        {"two equal", 3, {1, 0, 1, 0, 0, 2}, {1, 1, 2}},
        {"a zero eigenvalue", 3, {1, 1, 1, 0, 0, 3}, {0, 2, 3}},
        {"pure shear", 3, {0, 5, 0, 0, 0, 0}, {5, -5, 0}},
        {"full tensor", 3, {3, 1, 3, 1, 1, 3}, {5, 2, 2}},
    };
    for (const EigenCase& c : cases) {
        SCOPED_TRACE(c.name);
        kelo::MatrixSym<double> M = symmetric(c.order, c.triangle);
        // No case has -99 as an eigenvalue, so a place that eigen leaves unwritten makes the
        // comparison fail.
        Vector<double> r(c.order, -99.0);
        r.eigen(M);
        std::vector<double> got = contents(r), expected = c.values;
        // This test does not care which place holds which eigenvalue, so both lists are sorted
        // before they are paired.
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        // After sorting, the largest magnitude is at one end or the other. The tolerance follows
        // it: 0.3 for stresses up to 3e8, but 3e-12 for values up to 0.003. An expected 0 is
        // judged on that scale too.
        double scale = std::max(std::abs(expected.front()), std::abs(expected.back()));
        for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(got[k], expected[k], 1e-9 * scale) << k;
    }
}

TEST(VectorArithmetic, EigenvaluesKeepThePlacesOfTheRootFinder) {
    Vector<double> r(2);
    r.eigen(kelo::MatrixSym<double>(2, 2.0, 1.0, 2.0));
    // Unsorted on purpose: the roots 2 ± 1 must arrive with the larger one first.
    EXPECT_DOUBLE_EQ(r[0], 3.0);
    EXPECT_DOUBLE_EQ(r[1], 1.0);
    // An order without eigenvalues leaves the vector as it is.
    Vector<double> four(4, 8.0);
    // This is the unit matrix of order 4. Its eigenvalues are 1, so any write would show against
    // the 8s.
    four.eigen(kelo::MatrixSym<double>(4, 1.0, 0.0, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0));
    EXPECT_EQ(contents(four), (std::vector<double>{8, 8, 8, 8}));
}

}  // namespace

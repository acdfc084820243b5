#include "kelo/core/MatrixSym.h"
#include "tests/core/core_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Sym1 = kelo::MatrixSym1<double>;

std::vector<double> stored(const Sym1& k) { return std::vector<double>(k.data_, k.data_ + k.count_); }

TEST(MatrixSym1, PacksTheLowerTriangleRowByRow) {
    Sym1 empty(0);
    EXPECT_EQ(empty.n_, 0);
    EXPECT_EQ(empty.count_, 0);
    EXPECT_EQ(empty.data_, nullptr);

    Sym1 one(1, 4.0);
    EXPECT_EQ(one.count_, 1);
    EXPECT_EQ(one(0, 0), 4.0);

    Sym1 k(4);
    EXPECT_EQ(k.count_, 10);
    EXPECT_EQ(k.capacity_, 4);
    k = 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0;
    EXPECT_EQ(k(0, 2), 3.0);  // both read index 3
    EXPECT_EQ(k(2, 0), 3.0);
    EXPECT_EQ(k(3, 1), 7.0);
    EXPECT_EQ(k(1, 3), 7.0);
    EXPECT_EQ(k(3, 3), 9.0);
    k(1, 2) = -5.0;
    EXPECT_EQ(k.data_[4], -5.0);

    // Values beyond the triangle keep landing on its last value.
    Sym1 small(2);
    small = 1.0, 2.0, 3.0, 4.0, 5.0;
    EXPECT_EQ(stored(small), (std::vector<double>{1.0, 2.0, 5.0}));

    kelo::MatrixSym1<bool> flags(3, true);
    EXPECT_EQ(flags.count_, 6);
    EXPECT_TRUE(flags(2, 1));
}

TEST(MatrixSym1, ResizeKeepsTheStoredValues) {
    Sym1 k;
    k.resize(5, 0.0);
    EXPECT_EQ(stored(k), std::vector<double>(15, 0.0));
    for (int i = 0; i < 15; ++i) k.data_[i] = i;
    double* storage = k.data_;

    k.resize(3);  // the storage stays
    EXPECT_EQ(k.count_, 6);
    EXPECT_EQ(k.capacity_, 5);
    EXPECT_EQ(k.data_, storage);
    k.resize(5);  // the old values come back
    EXPECT_EQ(k.data_, storage);
    EXPECT_EQ(stored(k), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));

    k.resize(3);
    k.resize(5, 1.0);  // the rows added get the value, the first three rows keep theirs
    EXPECT_EQ(stored(k), (std::vector<double>{0, 1, 2, 3, 4, 5, 1, 1, 1, 1, 1, 1, 1, 1, 1}));

    k.resize(6, 2.0);  // beyond the storage: copied, and the new row gets the value
    EXPECT_NE(k.data_, storage);
    EXPECT_EQ(k.capacity_, 6);
    EXPECT_EQ(k.count_, 21);
    EXPECT_EQ(k(4, 4), 1.0);
    EXPECT_EQ(k(2, 1), 4.0);
    for (int j = 0; j < 6; ++j) EXPECT_EQ(k(5, j), 2.0);

    k.resize(2, 7.0);  // a smaller order only sets the order
    EXPECT_EQ(stored(k), (std::vector<double>{0, 1, 2}));
}

TEST(MatrixSym1, CopyHoldsExactlyItsValues) {
    Sym1 k(5, 3.0);
    k.resize(2);
    k(1, 0) = 8.0;
    Sym1 copy(k);
    EXPECT_EQ(copy.n_, 2);
    EXPECT_EQ(copy.capacity_, 2);
    EXPECT_EQ(stored(copy), (std::vector<double>{3.0, 8.0, 3.0}));
    EXPECT_NE(copy.data_, k.data_);
    Sym1 none;
    Sym1 emptyCopy(none);
    EXPECT_EQ(emptyCopy.data_, nullptr);
}

TEST(MatrixSym1, NegativeOrdersAndFailedAllocationsAreKind4) {
    struct {
        const char* name;
        std::function<void()> call;
        std::string message;
    } const cases[] = {
        {"negative order", [] { Sym1 k(-2); }, "Error en asignación de memoria: Matriz simétrica con -2 filas"},
        {"negative resize", [] { Sym1 k(2); k.resize(-1, 0.0); },
         "Error en asignación de memoria: Matriz simétrica con -1 filas"},
        {"refused storage", [] { kelo::AllocationLimit limit(100); Sym1 k(10); },
         "Error en asignación de memoria: Matriz simétrica con 10 filas (440 bytes)"},
        {"refused flags", [] { kelo::AllocationLimit limit(10); kelo::MatrixSym1<bool> k(10, false); },
         "Error en asignación de memoria: Matriz simétrica con 10 filas (55 bytes)"},
        {"a count beyond an int", [] { Sym1 k(70000); },
         "Error en asignación de memoria: Matriz simétrica con 70000 filas (19600280000 bytes)"},
        {"refused copy", [] { Sym1 k(3); kelo::AllocationLimit limit(0, 0); Sym1 copy(k); },
         "Error en asignación de memoria: Matriz simétrica con 3 filas (48 bytes)"},
        {"list of values", [] { kelo::MatrixSym<double> m(-1, 1.0, 2.0); },
         "Error en asignación de memoria: Matriz simétrica con -1 filas"},
        {"refused rows", [] { kelo::AllocationLimit limit(UINT64_MAX, 2); kelo::MatrixSym<double> m(3, 1.0, 2.0); },
         "Error en asignación de memoria: Matriz simétrica con 3 filas (48 bytes)"},
    };
    for (const auto& c : cases) {
        kelo::Error e = errorOf(c.call);
        EXPECT_EQ(e.kind_, 4) << c.name;
        EXPECT_EQ(e.message_, c.message) << c.name;
        EXPECT_EQ(e.object_, nullptr) << c.name;
    }
}

TEST(MatrixSym1, FailedResizeLeavesTheMatrixUnchanged) {
    Sym1 k(2, 1.0);
    {
        kelo::AllocationLimit limit(0, 0);
        EXPECT_THROW(k.resize(4, 0.0), kelo::Error);
        EXPECT_THROW(k.resize(-4), kelo::Error);
    }
    EXPECT_EQ(k.n_, 2);
    EXPECT_EQ(k.capacity_, 2);
    EXPECT_EQ(stored(k), std::vector<double>(3, 1.0));
}

// tᵀ k t worked out densely, for comparison.
std::vector<std::vector<double>> congruence(const std::vector<std::vector<double>>& k,
                                            const std::vector<std::vector<double>>& t) {
    size_t m = t.size(), n = t[0].size();
    std::vector<std::vector<double>> r(n, std::vector<double>(n, 0.0));
    for (size_t i = 0; i < n; ++i)
        for (size_t l = 0; l < n; ++l)
            for (size_t a = 0; a < m; ++a)
                for (size_t b = 0; b < m; ++b) r[i][l] += t[a][i] * k[a][b] * t[b][l];
    return r;
}

TEST(MatrixSym1, RotationGivesTheCongruence) {
    const std::vector<std::vector<double>> k = {{4, 1, 0, 2}, {1, 3, -1, 0}, {0, -1, 5, 1}, {2, 0, 1, 6}};
    Sym1 packed(4);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j <= i; ++j) packed(i, j) = k[i][j];

    struct {
        const char* name;
        std::vector<std::vector<double>> t;
    } const cases[] = {
        {"identity", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {"4 rows, 2 columns", {{0.6, -0.8}, {0.8, 0.6}, {1, 2}, {-1, 0.5}}},
        {"plane bar direction", {{0.6, 0.8, 0, 0}, {-0.8, 0.6, 0, 0}, {0, 0, 0.6, 0.8}, {0, 0, -0.8, 0.6}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int n = static_cast<int>(c.t[0].size());
        kelo::Matrix<double> t(4, n);
        for (int a = 0; a < 4; ++a)
            for (int i = 0; i < n; ++i) t[a][i] = c.t[a][i];
        Sym1 r(n, 99.0);
        r.rotation(packed, t);
        auto expected = congruence(k, c.t);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j) EXPECT_NEAR(r(i, j), expected[i][j], 1e-12) << i << "," << j;
    }
}

TEST(MatrixSym1, OuterProductOverwritesEveryValue) {
    kelo::Vector<double> v(3, 0.6, -0.8, 2.0);
    Sym1 k(2, 99.0);
    k.outer(5.0, v);  // only the first two elements of v are read
    const double expected[] = {1.8, -2.4, 3.2};
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(k.data_[i], expected[i]) << i;
}

TEST(MatrixSym, BuiltFromItsListOfValues) {
    kelo::MatrixSym<double> m(3, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0);
    ASSERT_EQ(m.rows_, 3);
    EXPECT_EQ(m.capacity_, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m[i].size(), i + 1);
        EXPECT_EQ(m[i].capacity(), i + 1);
    }
    EXPECT_EQ(m[0][0], 1.0);
    EXPECT_EQ(m[1][0], 2.0);
    EXPECT_EQ(m[1][1], 3.0);
    EXPECT_EQ(m[2][0], 4.0);
    EXPECT_EQ(m[2][2], 6.0);
    EXPECT_EQ(m(0, 2), 4.0);

    kelo::MatrixSym<double> one(1, 7.0, 8.0);
    EXPECT_EQ(one.rows_, 1);
    EXPECT_EQ(one[0].size(), 1);
    EXPECT_EQ(one[0][0], 7.0);

    kelo::MatrixSym<double> none(0, 7.0, 8.0);
    EXPECT_EQ(none.rowArray_, nullptr);
}

}  // namespace

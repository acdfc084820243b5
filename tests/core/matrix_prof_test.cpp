#include "kelo/core/MatrixProf.h"
#include "tests/core/core_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Prof = kelo::MatrixProf<double>;
using Rows = std::vector<std::vector<double>>;

template <class T>
std::vector<std::vector<T>> contents(const kelo::MatrixProf<T>& m) {
    std::vector<std::vector<T>> rows;
    for (int i = 0; i < m.rows_; ++i) rows.emplace_back(m[i].data_, m[i].data_ + m[i].size());
    return rows;
}

kelo::Vector<int> lengths(std::vector<int> values) {
    kelo::Vector<int> v(static_cast<int>(values.size()));
    for (int i = 0; i < v.size(); ++i) v[i] = values[i];
    return v;
}

TEST(MatrixProf, ConstructorsGiveRowsOfTheirOwnLengths) {
    Prof two(2, 0);
    EXPECT_EQ(two.rows_, 2);
    EXPECT_EQ(two[0].data_, nullptr);
    EXPECT_EQ(two[1].size(), 0);

    Prof none(0, 5);
    EXPECT_EQ(none.rows_, 0);
    EXPECT_EQ(none.rowArray_, nullptr);

    kelo::MatrixProf<bool> flags(2, 3, true);
    EXPECT_EQ(contents(flags), (std::vector<std::vector<bool>>{{true, true, true}, {true, true, true}}));

    struct {
        std::vector<int> lengths;
        Rows rows;
    } const lists[] = {
        {{1, 2}, {{1}, {2, 3}}},
        {{0, 3}, {{}, {1, 2, 3}}},
        {{2, 0, 1}, {{1, 2}, {}, {3}}},
        {{}, {}},
    };
    for (const auto& c : lists) {
        Prof m(lengths(c.lengths), 1.0, 2.0, 3.0);
        EXPECT_EQ(contents(m), c.rows);
        EXPECT_EQ(m.capacity_, static_cast<int>(c.lengths.size()));
        for (int i = 0; i < m.rows_; ++i) EXPECT_EQ(m[i].capacity(), c.lengths[i]);
    }
}

TEST(MatrixProf, ResizeKeepsRowsAndAddsEmptyOnes) {
    Prof m(lengths({3, 1}), 1.0, 2.0, 3.0, 4.0);
    m[0].push_back(9.0);  // rows grow on their own: length 4, capacity 4
    m[0].resize(3);

    m.resize(4);  // beyond the capacity: rows copied with storage for their length only
    EXPECT_EQ(m.capacity_, 4);
    EXPECT_EQ(contents(m), (Rows{{1, 2, 3}, {4}, {}, {}}));
    EXPECT_EQ(m[0].capacity(), 3);
    EXPECT_EQ(m[1].capacity(), 1);
    EXPECT_EQ(m[2].data_, nullptr);

    m[3].push_back(5.0);
    m.resize(1);  // within the capacity: the rows beyond keep their storage ...
    EXPECT_EQ(m.rows_, 1);
    EXPECT_EQ(m[3].capacity(), 1);
    m.resize(4);  // ... but come back empty
    EXPECT_EQ(contents(m), (Rows{{1, 2, 3}, {}, {}, {}}));
    EXPECT_EQ(m[1].capacity(), 1);

    m.resize(0);
    EXPECT_EQ(m.rows_, 0);
    EXPECT_NE(m.rowArray_, nullptr);
}

TEST(MatrixProf, RowsOfVectorsAreCopiedDeeply) {
    kelo::MatrixProf<kelo::Vector<double>> m;
    m.resize(1);
    m[0].resize(2);
    m[0][0] = kelo::Vector<double>(2, 1.5);
    m[0][1] = kelo::Vector<double>(1, 2.5);
    double* inner = m[0][0].data_;
    m.resize(3);
    ASSERT_EQ(m[0].size(), 2);
    EXPECT_NE(m[0][0].data_, inner);
    EXPECT_EQ(m[0][0].size(), 2);
    EXPECT_EQ(m[0][0][1], 1.5);
    EXPECT_EQ(m[0][1][0], 2.5);
}

TEST(MatrixProf, CopyTakesEveryRowWithItsLength) {
    Prof m(lengths({2, 0, 1}), 1.0, 2.0, 3.0);
    m.resize(2);
    Prof copy(m);
    EXPECT_EQ(copy.rows_, 2);
    EXPECT_EQ(copy.capacity_, 2);
    EXPECT_EQ(contents(copy), (Rows{{1, 2}, {}}));
    EXPECT_NE(copy[0].data_, m[0].data_);
    Prof none;
    Prof emptyCopy(none);
    EXPECT_EQ(emptyCopy.rowArray_, nullptr);
}

TEST(MatrixProf, FailuresAreKind4InTheProfileWords) {
    const std::string prefix = "Error en asignación de memoria: Matriz en perfil con ";
    struct {
        const char* name;
        std::function<void()> call;
        std::string message;
    } const cases[] = {
        {"negative rows", [] { Prof m(-1, 2); }, "-1 filas y 2 columnas"},
        {"negative columns", [] { Prof m(2, -3, 0.0); }, "2 filas y -3 columnas"},
        {"refused rows", [] { kelo::AllocationLimit limit(UINT64_MAX, 2); Prof m(3, 4); },
         "3 filas y 4 columnas (96 bytes)"},
        {"refused flags", [] { kelo::AllocationLimit limit(UINT64_MAX, 1); kelo::MatrixProf<bool> m(3, 4, false); },
         "3 filas y 4 columnas (12 bytes)"},
        {"refused copy", [] { Prof m(lengths({2, 3}), 1.0, 2.0); kelo::AllocationLimit limit(0, 2); Prof c(m); },
         "2 filas y 5 elementos (40 bytes)"},
        {"refused list", [] {
             kelo::Vector<int> rows = lengths({4, 2});
             kelo::AllocationLimit limit(UINT64_MAX, 0);
             Prof m(rows, 1.0, 2.0);
         },
         "2 filas y 6 elementos (48 bytes)"},
        {"negative length", [] { Prof m(lengths({2, -1}), 1.0, 2.0); }, "2 filas y 1 elementos (8 bytes)"},
        {"negative resize", [] { Prof m; m.resize(-2); }, "-2 filas"},
        {"refused resize", [] { Prof m(1, 5); kelo::AllocationLimit limit(UINT64_MAX, 1); m.resize(2); }, "2 filas"},
        {"negative list", [] { kelo::MatrixProf3<double> m; m.resize(-1); }, "-1 filas"},
        {"refused list resize",
         [] { kelo::MatrixProf3<double> m; m.resize(1); m[0].resize(2, 2); kelo::AllocationLimit limit(0, 1); m.resize(3); },
         "3 filas"},
    };
    for (const auto& c : cases) {
        kelo::Error e = errorOf(c.call);
        EXPECT_EQ(e.kind_, 4) << c.name;
        EXPECT_EQ(e.message_, prefix + c.message) << c.name;
        EXPECT_EQ(e.object_, nullptr) << c.name;
    }
}

TEST(MatrixProf, FailedResizeLeavesTheMatrixUsable) {
    Prof m(lengths({2, 1}), 1.0, 2.0, 3.0);
    {
        kelo::AllocationLimit limit(UINT64_MAX, 2);  // the new row array and the first row, not the second
        EXPECT_THROW(m.resize(5), kelo::Error);
    }
    EXPECT_EQ(contents(m), (Rows{{1, 2}, {3}}));
    m.resize(5);
    EXPECT_EQ(contents(m), (Rows{{1, 2}, {3}, {}, {}, {}}));
}

TEST(MatrixProf3, ResizeKeepsTheMatricesAndAddsEmptyOnes) {
    kelo::MatrixProf3<double> m;
    EXPECT_EQ(m.size_, 0);
    EXPECT_EQ(m.matrixArray_, nullptr);
    m.resize(2);
    m[0].resize(2, 3, 1.5);
    m[1].resize(1, 1, 4.0);

    m.resize(4);  // beyond the capacity: matrices copied with their sizes and values
    EXPECT_EQ(m.capacity_, 4);
    EXPECT_EQ(m[0].rows(), 2);
    EXPECT_EQ(m[0].cols(), 3);
    EXPECT_EQ(m[0][1][2], 1.5);
    EXPECT_EQ(m[1][0][0], 4.0);
    EXPECT_EQ(m[2].rows(), 0);
    EXPECT_EQ(m[3].cols(), 0);

    m[3].resize(2, 2, 0.0);
    m.resize(1);
    m.resize(4);  // within the capacity the matrices come back 0 × 0
    EXPECT_EQ(m[0][1][0], 1.5);
    EXPECT_EQ(m[1].rows(), 0);
    EXPECT_EQ(m[1].cols(), 0);
    EXPECT_EQ(m[3].rows(), 0);
    EXPECT_EQ(m[3].cols(), 0);
}

}  // namespace

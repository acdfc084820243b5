#include "kelo/core/Matrix.h"
#include "kelo/core/Matrix1.h"

#include "kelo/core/Allocation.h"
#include "kelo/core/Error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

using kelo::AllocationLimit;
using kelo::Error;
using kelo::Matrix;
using kelo::Matrix1;

namespace {

constinit Matrix<const char*> emptyTable;

static_assert(!std::is_copy_assignable_v<Matrix1<double>>);

template <class F>
Error kind4(F call) {
    try {
        call();
    } catch (Error& e) {
        EXPECT_EQ(e.kind_, 4);
        EXPECT_EQ(e.object_, nullptr);
        return e;
    }
    ADD_FAILURE() << "no kelo::Error thrown";
    return Error(0);
}

using Rows = std::vector<std::vector<double>>;

Matrix<double> dense(const Rows& rows) {
    Matrix<double> m(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
    for (int i = 0; i < m.rows(); ++i)
        for (int j = 0; j < m.cols(); ++j) m[i][j] = rows[i][j];
    return m;
}

Matrix1<double> block(const Rows& rows) {
    Matrix1<double> m(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
    for (int i = 0; i < m.rows(); ++i)
        for (int j = 0; j < m.cols(); ++j) m[i][j] = rows[i][j];
    return m;
}

template <class M>
Rows values(const M& m) {
    Rows rows(m.rows(), std::vector<double>(m.cols()));
    for (int i = 0; i < m.rows(); ++i)
        for (int j = 0; j < m.cols(); ++j) rows[i][j] = m[i][j];
    return rows;
}

}  // namespace

TEST(Matrix, ConstructionAndSizeErrors) {
    EXPECT_EQ(emptyTable.rows(), 0);
    EXPECT_EQ(emptyTable.data_, nullptr);

    Matrix<double> wide(0, 5);
    EXPECT_EQ(wide.rows(), 0);
    EXPECT_EQ(wide.cols(), 5);
    EXPECT_EQ(wide.data_, nullptr);

    Matrix<double> narrow(3, 0);
    EXPECT_EQ(narrow.rows(), 3);
    EXPECT_NE(narrow.data_, nullptr);
    EXPECT_EQ(narrow[2].size(), 0);
    EXPECT_EQ(narrow[2].data_, nullptr);

    Matrix<int> filled(2, 3, 7);
    EXPECT_EQ(filled[1][2], 7);
    EXPECT_EQ(filled[0].capacity(), 3);

    const char* negative = "Error en asignación de memoria: Matriz con -1 filas y 2 columnas";
    EXPECT_EQ(kind4([] { Matrix<double> m(-1, 2); }).message_, negative);
    EXPECT_EQ(kind4([] { Matrix1<double> m(-1, 2); }).message_, negative);
    Matrix<double> m(1, 1);
    EXPECT_EQ(kind4([&] { m.resize(2, -4); }).message_,
              "Error en asignación de memoria: Matriz con 2 filas y -4 columnas");
    EXPECT_EQ(m.rows(), 1);
}

TEST(Matrix, AllocationFailuresNameTheMatrixWithItsBytes) {
    AllocationLimit limit(1u << 20);
    EXPECT_EQ(kind4([] { Matrix<double> m(10, 200000); }).message_,
              "Error en asignación de memoria: Matriz con 10 filas y 200000 columnas (16000000 bytes)");
    EXPECT_EQ(kind4([] { Matrix<int> m(2, 300000); }).message_,
              "Error en asignación de memoria: Matriz con 2 filas y 300000 columnas (2400000 bytes)");
    EXPECT_EQ(kind4([] { Matrix<bool> m(3, 2000000); }).message_,
              "Error en asignación de memoria: Matriz con 3 filas y 2000000 columnas (6000000 bytes)");
    EXPECT_EQ(kind4([] { Matrix1<double> m(1000, 1000); }).message_,
              "Error en asignación de memoria: Matriz con 1000 filas y 1000 columnas (8000000 bytes)");
    // An element count that no int holds, and a byte count beyond 32 bits written in full.
    EXPECT_EQ(kind4([] { Matrix1<double> m(100000, 100000); }).message_,
              "Error en asignación de memoria: Matriz con 100000 filas y 100000 columnas (80000000000 bytes)");
    EXPECT_EQ(kind4([] { Matrix<double> m(2000000000, 2000000000); }).message_,
              "Error en asignación de memoria: Matriz con 2000000000 filas y 2000000000 columnas "
              "(32000000000000000000 bytes)");

    // A row that cannot grow within the row capacity reports the matrix, and the old values stay.
    Matrix<double> m(2, 2, 1.5);
    EXPECT_EQ(kind4([&] { m.resize(2, 200000); }).message_,
              "Error en asignación de memoria: Matriz con 2 filas y 200000 columnas (3200000 bytes)");
    EXPECT_EQ(m.rows(), 2);
    EXPECT_EQ(m.cols(), 2);
    EXPECT_EQ(m[1][1], 1.5);
}

TEST(Matrix, CopiesReportTheSourceSizes) {
    Matrix<double> source(3, 4, 2.0);
    Matrix1<double> single(3, 4);
    AllocationLimit limit(UINT64_MAX, 2);  // the row array and one row
    EXPECT_EQ(kind4([&] { Matrix<double> copy(source); }).message_,
              "Error en asignación de memoria: Matriz con 3 filas y 4 columnas (96 bytes)");
    kelo::Allocation::remaining_ = 0;
    EXPECT_EQ(kind4([&] { Matrix1<double> copy(single); }).message_,
              "Error en asignación de memoria: Matriz con 3 filas y 4 columnas (96 bytes)");
}

TEST(Matrix, ResizeKeepsTheOverlapAndReusesRowStorage) {
    Matrix<double> m(2, 2, 0.0, 1.0, 2.0, 3.0);
    m.resize(3, 3, 9.0);
    EXPECT_EQ(values(m), (Rows{{0, 1, 9}, {2, 3, 9}, {9, 9, 9}}));

    Matrix<double> n(3, 3, 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0);
    const double* row2 = n[2].data_;
    n.resize(2, 3);
    EXPECT_EQ(n[2].size(), 0);
    n.resize(3, 3);
    EXPECT_EQ(n[2].data_, row2);
    EXPECT_EQ(values(n)[2], (std::vector<double>{6, 7, 8}));  // the old row comes back
    n.resize(2, 3);
    n.resize(3, 3, -1.0);
    EXPECT_EQ(values(n)[2], (std::vector<double>{-1, -1, -1}));

    Matrix<std::string> texts(1, 2, std::string("a"));
    texts.resize(3, 3);
    EXPECT_EQ(texts[0][0], "a");
    EXPECT_EQ(texts[0][1], "a");
    EXPECT_EQ(texts[0][2], "");
    EXPECT_EQ(texts[2][2], "");
}

TEST(Matrix, ColumnCapacityFollowsTheLargestRequest) {
    struct Step {
        int rows, cols, colCapacity;
    } steps[] = {
        {3, 4, 4},  // within the rows: smaller keeps, larger raises
        {3, 2, 4},
        {2, 6, 6},
        {5, 1, 1},  // beyond the rows: set, smaller or not
    };
    Matrix<int> m(3, 4);
    for (const auto& s : steps) {
        m.resize(s.rows, s.cols);
        EXPECT_EQ(m.colCapacity_, s.colCapacity) << s.rows << "x" << s.cols;
        for (int i = 0; i < s.rows; ++i) EXPECT_EQ(m[i].size(), s.cols);
    }
    kelo::Vector<int>* rowArray = m.data_;
    m.clear(false);
    EXPECT_EQ(m.rows(), 0);
    EXPECT_EQ(m.cols(), 0);
    m.resize(5, 1);
    EXPECT_EQ(m.data_, rowArray);  // no new row array
    m.clear(true);
    EXPECT_EQ(m.data_, nullptr);
    EXPECT_EQ(m.rowCapacity_, 0);
    EXPECT_EQ(m.colCapacity_, 0);

    Matrix<int> bare(0, 4);
    bare.clear(true);
    EXPECT_EQ(bare.cols(), 0);  // emptied to 0 × 0 with or without a row array
}

TEST(Matrix, CopyAndAssignmentCarryEachRowsLength) {
    Matrix<double> ragged(2, 3, 1.0);
    ragged[0].resize(5, 2.0);
    ragged[1].resize(1);

    Matrix<double> assigned(4, 4, 0.0);
    assigned = ragged;
    EXPECT_EQ(assigned.rows(), 2);
    EXPECT_EQ(assigned[0].size(), 5);
    EXPECT_EQ(assigned[1].size(), 1);
    EXPECT_EQ(assigned[0][4], 2.0);

    Matrix<double> copy(ragged);
    EXPECT_EQ(copy[0].size(), 5);
    EXPECT_EQ(copy[1].size(), 1);
    EXPECT_EQ(copy.rowCapacity_, 2);

    assigned.resize(2, 3);  // a resize gives every row the column count
    EXPECT_EQ(assigned[0].size(), 3);
    EXPECT_EQ(assigned[1].size(), 3);

    Matrix<Matrix<double>> nested(1, 2);
    nested[0][1] = Matrix<double>(2, 2, 4.0);
    Matrix<Matrix<double>> deep(nested);
    deep[0][1][0][0] = 0.0;
    EXPECT_EQ(nested[0][1][0][0], 4.0);
    EXPECT_EQ(deep[0][1].rows(), 2);
}

TEST(Matrix, EraseMovesRowsUpAndKeepsStorage) {
    Matrix<bool> flags(3, 2, true, false, false, true, true, true);
    flags.erase(0);
    EXPECT_EQ(flags.rows(), 2);
    EXPECT_EQ(flags.rowCapacity_, 3);
    EXPECT_FALSE(flags[0][0]);
    EXPECT_TRUE(flags[1][1]);
    EXPECT_EQ(flags.data_[2][0], true);  // the former last row stays behind

    Matrix<double> loads(2, 2, 1.0), extra(3, 3, 2.0);
    loads.addScaled(0.5, extra);
    EXPECT_EQ(values(loads), (Rows{{2, 2}, {2, 2}}));
}

TEST(Matrix, ListConstructorFillsRowMajorAndReadsNothingForNoElements) {
    EXPECT_EQ(values(Matrix<double>(2, 3, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0)), (Rows{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(values(Matrix<double>(3, 1, 1.0, 2.0, 3.0)), (Rows{{1}, {2}, {3}}));
    EXPECT_EQ(values(Matrix<double>(1, 1, 1.0, 2.0)), (Rows{{1}}));
    EXPECT_EQ(Matrix<double>(0, 3, 1.0, 2.0).rows(), 0);
    EXPECT_EQ(Matrix<double>(3, 0, 1.0, 2.0).rows(), 3);

    Matrix<const char*> table(2, 2, "PUNTOS", "POINTS", "", "");
    EXPECT_STREQ(table[0][1], "POINTS");
    EXPECT_STREQ(table[1][0], "");
}

TEST(Matrix, CommaFillRunsRowMajorAndStopsAtTheLastElement) {
    Matrix<double> m(2, 2);
    m = 1.0, 2.0, 3.0, 4.0;
    EXPECT_EQ(values(m), (Rows{{1, 2}, {3, 4}}));
    m = 1.0, 2.0, 3.0, 4.0, 5.0;
    EXPECT_EQ(m[1][1], 5.0);

    Matrix<double> wide(2, 3);
    wide = 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0;
    EXPECT_EQ(values(wide), (Rows{{0, 1, 2}, {3, 4, 6}}));

    wide[0].resize(4);
    wide = 7.0;  // the starting value reaches every element of every row
    EXPECT_EQ(wide[0][3], 7.0);

    Matrix<double> none(0, 3);
    none = 1.0, 2.0;  // nowhere to write
    EXPECT_EQ(none.rows(), 0);

    Matrix1<double> b(2, 2);
    b = 1.0, 2.0, 3.0, 4.0, 5.0;
    EXPECT_EQ(values(b), (Rows{{1, 2}, {3, 5}}));
}

// The inverse, for both dense forms.
TEST(Matrix, InverseWorkedExamples) {
    const double x = 2147483647.0;
    struct Case {
        const char* name;
        Rows a;
        Rows inverse;
    } cases[] = {
        {"pivot below the diagonal", {{0, 1}, {1, 0}}, {{0, 1}, {1, 0}}},
        {"diagonal", {{2, 0}, {0, 4}}, {{0.5, 0}, {0, 0.25}}},
        {"singular", {{1, 2}, {2, 4}}, {{x, x}, {x, x}}},
        {"zero column", {{0, 1, 2}, {0, 3, 4}, {0, 5, 7}}, {{x, x, x}, {x, x, x}, {x, x, x}}},
        {"no pivot before a NaN", {{NAN, 1}, {0, 1}}, {{x, x}, {x, x}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int n = static_cast<int>(c.a.size());
        Matrix<double> a = dense(c.a), r(n, n);
        r.inverse(a);
        EXPECT_EQ(values(r), c.inverse);
        Matrix1<double> a1 = block(c.a), r1(n, n);
        r1.inverse(a1);
        EXPECT_EQ(values(r1), c.inverse);
    }
}

TEST(Matrix, InverseOfAGeneralMatrixAndTheWorkSpace) {
    Rows a = {{4, -2, 1}, {3, 6, -4}, {2, 1, 8}};
    Matrix<double> work = dense(a), r(3, 3);
    r.inverse(work);
    EXPECT_NE(values(work), a);  // the argument is the work space
    Matrix1<double> work1 = block(a), r1(3, 3);
    r1.inverse(work1);
    EXPECT_EQ(values(r1), values(r));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0.0;
            for (int k = 0; k < 3; ++k) s += a[i][k] * r[k][j];
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-14) << i << "," << j;
        }

    Matrix<double> notSquare(2, 1), square = dense({{1, 0}, {0, 1}});
    notSquare.inverse(square);
    EXPECT_EQ(notSquare[1][0], 2147483647.0);  // fewer columns than rows
}

TEST(Matrix, InverseKeepsItsDigitsWhateverTheScale) {
    // s B with B = [0 0 1; 1 1 1; 1 0 0] (condition about 9 at every scale): the inverse is B⁻¹ / s, B⁻¹ =
    // [0 0 1; -1 1 -1; 1 0 0]. Pivots below the diagonal are exchanged, never mixed into the diagonal row
    // through 1 - a(c, c): at s = 1e-9 that mixing turned the -1 of row 1 into about 1e-9.
    const Rows B = {{0, 0, 1}, {1, 1, 1}, {1, 0, 0}};
    const Rows inverse = {{0, 0, 1}, {-1, 1, -1}, {1, 0, 0}};
    for (double scale : {1.0, 1e-3, 1e-6, 1e-9, 1e-12, 1e6}) {
        SCOPED_TRACE(scale);
        Rows a = B;
        for (auto& row : a)
            for (double& v : row) v *= scale;
        Matrix<double> work = dense(a), r(3, 3);
        r.inverse(work);
        Matrix1<double> work1 = block(a), r1(3, 3);
        r1.inverse(work1);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(r[i][j] * scale, inverse[i][j], 1e-15) << i << "," << j;
                EXPECT_EQ(r1[i][j], r[i][j]) << i << "," << j;
            }
    }
}

TEST(Matrix, RotationIsTTransposedKT) {
    Matrix1<double> k = block({{2, 1}, {1, 3}});
    Matrix<double> identity(2, 2, 1.0, 0.0, 0.0, 1.0);
    Matrix1<double> r(2, 2);
    r.rotation(k, identity);
    EXPECT_EQ(values(r), values(k));

    Matrix<double> column(2, 1, 1.0, 2.0);
    Matrix1<double> scalar(1, 1);
    scalar.rotation(k, column);
    EXPECT_EQ(scalar[0][0], 2 + 2 * 1 * 2 + 3 * 4);  // [1 2] k [1 2]ᵀ

    double c = std::cos(0.3), s = std::sin(0.3);
    Matrix<double> t(2, 2, c, s, -s, c);
    r.rotation(k, t);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            double expected = 0.0;
            for (int p = 0; p < 2; ++p)
                for (int q = 0; q < 2; ++q) expected += t[p][i] * k[p][q] * t[q][j];
            EXPECT_NEAR(r[i][j], expected, 1e-15);
        }
}

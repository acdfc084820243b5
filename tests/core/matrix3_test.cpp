/*
 * Checks Matrix3, an array of matrices in which m[i] is a matrix of cols_ rows by planes_ columns.
 * The tests follow its sizes and capacities through construction and resize, and then the
 * failures, which AllocationLimit brings about by refusing storage while it is in scope. number()
 * gives each element a value that tells its indices, so that a test can see whether an element
 * kept its place.
 */
#include "kelo/core/Matrix3.h"
#include "tests/core/core_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using M3 = kelo::Matrix3<double>;

// Writes i * 100 + j * 10 + k into every element.
void number(M3& m) {
    // Values stay distinct while j and k are below 10: element (1, 2, 1) holds 121.
    for (int i = 0; i < m.rows_; ++i)
        for (int j = 0; j < m.cols_; ++j)
            for (int k = 0; k < m.planes_; ++k) m(i, j, k) = i * 100 + j * 10 + k;
}

// Also looks into the inner matrices, since their sizes are kept apart from the outer three and
// could disagree with them.
void expectShape(const M3& m, int rows, int cols, int planes) {
    EXPECT_EQ(m.rows_, rows);
    EXPECT_EQ(m.cols_, cols);
    EXPECT_EQ(m.planes_, planes);
    for (int i = 0; i < rows; ++i) {
        EXPECT_EQ(m[i].rows(), cols) << "matrix " << i;
        EXPECT_EQ(m[i].cols(), planes) << "matrix " << i;
        for (int j = 0; j < cols; ++j) EXPECT_EQ(m[i][j].size(), planes) << "matrix " << i << " row " << j;
    }
}

TEST(Matrix3, ConstructionGivesMatricesOfColumnsByPlanes) {
    // The sizes are kept even when there is nothing to store, so 0 x 5 x 2 still reports 5 columns
    // and 2 planes.
    M3 none(0, 5, 2);
    EXPECT_EQ(none.data_, nullptr);
    expectShape(none, 0, 5, 2);

    M3 flat(3, 0, 2);
    expectShape(flat, 3, 0, 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(flat[i].data_, nullptr);

    M3 thin(3, 2, 0);
    expectShape(thin, 3, 2, 0);
    EXPECT_EQ(thin[1][1].data_, nullptr);

    M3 zeros(2, 3, 2, 0.0);
    expectShape(zeros, 2, 3, 2);
    int count = 0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 2; ++k) count += zeros(i, j, k) == 0.0;
    EXPECT_EQ(count, 12);
    EXPECT_EQ(zeros.rowCapacity_, 2);
    EXPECT_EQ(zeros.colCapacity_, 3);
    EXPECT_EQ(zeros.planeCapacity_, 2);
}

TEST(Matrix3, ResizeWithinTheCapacityKeepsTheOverlap) {
    M3 m(2, 3, 2);
    number(m);

    m.resize(1, 3, 2);
    expectShape(m, 1, 3, 2);
    EXPECT_EQ(m.rowCapacity_, 2);
    // Index 1 is past rows_ here but within rowCapacity_, so the matrix still exists and can be
    // read.
    EXPECT_EQ(m[1].rows(), 0);  // emptied but kept
    EXPECT_EQ(m[1].cols(), 0);
    EXPECT_EQ(m(0, 2, 1), 21);

    m.resize(2, 3, 2);
    expectShape(m, 2, 3, 2);

    m.resize(2, 5, 5);  // each matrix grows by its own resize
    expectShape(m, 2, 5, 5);
    EXPECT_EQ(m.rowCapacity_, 2);
    EXPECT_EQ(m.colCapacity_, 5);
    EXPECT_EQ(m.planeCapacity_, 5);
    // Looks at matrix 0 alone, because matrix 1 lost its values when the array shrank to one row.
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 2; ++k) EXPECT_EQ(m(0, j, k), j * 10 + k);

    m.resize(2, 1, 1);  // the capacities are never lowered
    EXPECT_EQ(m.colCapacity_, 5);
    EXPECT_EQ(m.planeCapacity_, 5);
    EXPECT_EQ(m(0, 0, 0), 0);
}

TEST(Matrix3, ResizeBeyondTheCapacityReallocates) {
    M3 m(2, 3, 2);
    number(m);
    // Three rows exceed the capacity of 2, so the storage is replaced and the capacities become
    // exactly the new sizes. That lowers the plane capacity from 2 to 1, which a resize within the
    // capacity does not do.
    m.resize(3, 4, 1);
    expectShape(m, 3, 4, 1);
    EXPECT_EQ(m.rowCapacity_, 3);
    EXPECT_EQ(m.colCapacity_, 4);
    EXPECT_EQ(m.planeCapacity_, 1);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(m(i, j, 0), i * 100 + j * 10);
}

// A negative size is reported without a byte count. Otherwise the count is that of the whole array
// asked for, 2·3·2·8 = 96 or 2·4·1·8 = 64, even if a later part was refused. The largest case
// needs more than 64 bits for it. With 3 allocations let through, the refusal comes while the
// array is partly built, as its six rows alone need more.
TEST(Matrix3, FailuresReportTheThreeSizes) {
    const std::string prefix = "Error en asignación de memoria: Matriz con ";
    struct {
        const char* name;
        std::function<void()> call;
        std::string message;
    } const cases[] = {
        {"negative rows", [] { M3 m(-1, 3, 2); }, "-1 filas, 3 columnas y 2 planos"},
        {"negative planes with a value", [] { M3 m(1, 3, -2, 0.0); }, "1 filas, 3 columnas y -2 planos"},
        {"negative resize", [] { M3 m(1, 1, 1); m.resize(2, -3, 2); }, "2 filas, -3 columnas y 2 planos"},
        {"refused storage", [] { kelo::AllocationLimit limit(UINT64_MAX, 3); M3 m(2, 3, 2); },
         "2 filas, 3 columnas y 2 planos (96 bytes)"},
        {"a thousand cubed", [] { kelo::AllocationLimit limit(UINT64_MAX, 0); M3 m(1000, 1000, 1000); },
         "1000 filas, 1000 columnas y 1000 planos (8000000000 bytes)"},
        {"beyond 64 bits", [] { kelo::AllocationLimit limit(0, 0); M3 m(2147483647, 2147483647, 2147483647); },
         "2147483647 filas, 2147483647 columnas y 2147483647 planos (79228162403583873202826248184 bytes)"},
        {"refused growth within the capacity", [] { M3 m(2, 1, 1); kelo::AllocationLimit limit(0, 0); m.resize(2, 4, 1); },
         "2 filas, 4 columnas y 1 planos (64 bytes)"},
    };
    for (const auto& c : cases) {
        // The limits live inside the lambdas, so they have ended before the messages are compared.
        kelo::Error e = errorOf(c.call);
        EXPECT_EQ(e.kind_, 4) << c.name;
        EXPECT_EQ(e.message_, prefix + c.message) << c.name;
        EXPECT_EQ(e.object_, nullptr) << c.name;
    }
}

// A resize either succeeds or leaves sizes and values unchanged, whether it fails on a negative
// size, on new storage or halfway through the matrices.
TEST(Matrix3, FailedResizeLeavesTheArrayAsItWas) {
    M3 m(2, 3, 2);
    number(m);
    {
        kelo::AllocationLimit limit(UINT64_MAX, 0);
        EXPECT_THROW(m.resize(2, -3, 2), kelo::Error);
        EXPECT_THROW(m.resize(4, 3, 2), kelo::Error);
    }
    {
        // Within the capacity: matrix 0 grows its rows, matrix 1 is refused; matrix 0 gets its old size back.
        kelo::AllocationLimit limit(UINT64_MAX, 7);  // a row array and six rows
        // Matrix 0 uses up the seven allocations, so the first request of matrix 1 fails when
        // matrix 0 already has six rows; it has to go back to three.
        EXPECT_THROW(m.resize(2, 6, 2), kelo::Error);
    }
    expectShape(m, 2, 3, 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 2; ++k) EXPECT_EQ(m(i, j, k), i * 100 + j * 10 + k);
    // With the limits gone the array must still be usable: it grows to a third matrix and keeps
    // its old values.
    m.resize(3, 3, 2);
    EXPECT_EQ(m(1, 2, 1), 121);
}

}  // namespace

#include "truss/Numerical.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr double NONE = 2147483647.0;

struct Outcome {
    bool failed;
    double x;
    double objective;
};

// One column x with cost c and bounds [lower, upper], one row "x" of the given type and bounds.
Outcome solveOne(double cost, double lower, double upper, int rowType = 4, double rowLower = 0.0,
                 double rowUpper = 0.0) {
    kelo::Vector<double> values(1, 1.0), rowLo(1, rowLower), rowUp(1, rowUpper), costs(1, cost);
    kelo::Vector<int> rows(1, 1), columns(1, 1), types(1, rowType);
    kelo::Vector<double> colLo(1, lower), colUp(1, upper), primal(1, -99.0), duals(1, -99.0);
    double objective = -99.0;
    bool failed = kelo::Numerical::simplex(values, rows, columns, rowLo, rowUp, costs, types, colLo, colUp, objective,
                                           primal, duals);
    return {failed, primal[0], objective};
}

// The kind of a column follows from its bounds; "none" is the sentinel itself (within 1e-15), and any other
// value, even the nearest double to a sentinel, is a bound. Minimising x and -x shows which ends hold.
TEST(NumericalSimplex, ColumnBoundsMapToEveryKind) {
    const double nearLower = std::nextafter(NONE, 0.0);
    const double nearUpper = std::nextafter(-NONE, 0.0);
    struct Case {
        const char* name;
        double lower, upper;
        bool minFails;   // min x unbounded
        double minX;
        bool maxFails;   // min -x unbounded
        double maxX;
    };
    const Case cases[] = {
        {"fixed", 3.0, 3.0, false, 3.0, false, 3.0},
        {"upper only", NONE, 7.0, true, 0.0, false, 7.0},
        {"lower only", 5.0, -NONE, false, 5.0, true, 0.0},
        {"double", 1.0, 4.0, false, 1.0, false, 4.0},
        {"free", NONE, -NONE, true, 0.0, true, 0.0},
        {"lower next to its sentinel", nearLower, -NONE, false, nearLower, true, 0.0},
        {"upper next to its sentinel", NONE, nearUpper, true, 0.0, false, nearUpper},
        {"sentinels given as ordinary values", -NONE, NONE, false, -NONE, false, NONE},
    };
    for (const Case& c : cases) {
        Outcome low = solveOne(1.0, c.lower, c.upper);
        EXPECT_EQ(low.failed, c.minFails) << c.name;
        if (!c.minFails) {
            EXPECT_EQ(low.x, c.minX) << c.name;
        }
        Outcome high = solveOne(-1.0, c.lower, c.upper);
        EXPECT_EQ(high.failed, c.maxFails) << c.name;
        if (!c.maxFails) {
            EXPECT_EQ(high.x, c.maxX) << c.name;
        }
    }
    // A free column is bounded by its row alone.
    Outcome rowBound = solveOne(1.0, NONE, -NONE, 3, -2.0, 6.0);
    EXPECT_FALSE(rowBound.failed);
    EXPECT_EQ(rowBound.x, -2.0);
    EXPECT_EQ(rowBound.objective, -2.0);
    // Crossed bounds are refused by the solver: a failure, not a solution.
    EXPECT_TRUE(solveOne(1.0, 4.0, 1.0).failed);
}

TEST(NumericalSimplex, RowTypesMapToEveryKind) {
    struct Case {
        int type;
        double lower, upper;
        bool minFails;
        double minX;
        bool maxFails;
        double maxX;
    };
    const Case cases[] = {
        {0, 2.0, 2.0, false, 2.0, false, 2.0},   // fixed
        {1, -5.0, 7.0, true, 0.0, false, 7.0},   // upper only: -5 is not a bound
        {2, 5.0, 1.0, false, 5.0, true, 0.0},    // lower only: 1 is not a bound
        {3, 1.0, 4.0, false, 1.0, false, 4.0},   // both
        {4, 1.0, 4.0, true, 0.0, true, 0.0},     // free
        {-1, 1.0, 4.0, true, 0.0, true, 0.0},    // free
        {7, 1.0, 4.0, true, 0.0, true, 0.0},     // free
    };
    for (const Case& c : cases) {
        Outcome low = solveOne(1.0, NONE, -NONE, c.type, c.lower, c.upper);
        EXPECT_EQ(low.failed, c.minFails) << c.type;
        if (!c.minFails) {
            EXPECT_EQ(low.x, c.minX) << c.type;
        }
        Outcome high = solveOne(-1.0, NONE, -NONE, c.type, c.lower, c.upper);
        EXPECT_EQ(high.failed, c.maxFails) << c.type;
        if (!c.maxFails) {
            EXPECT_EQ(high.x, c.maxX) << c.type;
        }
    }
}

// Sizes come from the output vectors and the entry-row vector; entries may be missing from a column.
TEST(NumericalSimplex, SizesComeFromTheOutputAndEntryVectors) {
    // min x1 + 2 x2 with x1 + x2 >= 3, x2 - x1 >= 1, x free; longer input vectors are not read beyond.
    kelo::Vector<double> values(5, 1.0, 1.0, -1.0, 1.0, 777.0);
    kelo::Vector<int> rows(4, 1, 1, 2, 2), columns(5, 1, 2, 1, 2, 9);
    kelo::Vector<double> rowLo(3, 3.0, 1.0, 0.0), rowUp(3, 0.0, 0.0, 0.0), costs(3, 1.0, 2.0, 5.0);
    kelo::Vector<int> types(3, 2, 2, 0);
    kelo::Vector<double> colLo(3, NONE, NONE, 0.0), colUp(3, -NONE, -NONE, 0.0);
    kelo::Vector<double> primal(2, 0.0), duals(2, 0.0);
    double objective = 0.0;
    ASSERT_FALSE(kelo::Numerical::simplex(values, rows, columns, rowLo, rowUp, costs, types, colLo, colUp, objective,
                                          primal, duals));
    EXPECT_DOUBLE_EQ(primal[0], 1.0);
    EXPECT_DOUBLE_EQ(primal[1], 2.0);
    EXPECT_DOUBLE_EQ(objective, 5.0);
    EXPECT_DOUBLE_EQ(duals[0], 1.5);
    EXPECT_DOUBLE_EQ(duals[1], 0.5);
}

TEST(NumericalSimplex, EmptyProgrammeIsAFailure) {
    kelo::Vector<double> none;
    kelo::Vector<int> noInts;
    kelo::Vector<double> one(1, 0.0);
    kelo::Vector<int> oneType(1, 3);
    double objective = 0.0;
    kelo::Vector<double> primal, duals(1, 0.0);
    EXPECT_TRUE(kelo::Numerical::simplex(none, noInts, noInts, one, one, none, oneType, none, none, objective, primal,
                                         duals));
    kelo::Vector<double> primal1(1, 0.0), duals0;
    EXPECT_TRUE(kelo::Numerical::simplex(none, noInts, noInts, none, none, one, noInts, one, one, objective, primal1,
                                         duals0));
}

TEST(NumericalInverse, InvertsACopyAndFlagsASingularMatrix) {
    kelo::Matrix1<double> a(2, 2);
    a = 4.0, 7.0, 2.0, 6.0;
    kelo::Matrix1<double> r(2, 2);
    EXPECT_FALSE(kelo::Numerical::inverse(a, r));
    EXPECT_DOUBLE_EQ(r[0][0], 0.6);
    EXPECT_DOUBLE_EQ(r[0][1], -0.7);
    EXPECT_DOUBLE_EQ(r[1][0], -0.2);
    EXPECT_DOUBLE_EQ(r[1][1], 0.4);
    // The argument is left as it was.
    EXPECT_EQ(a[0][0], 4.0);
    EXPECT_EQ(a[1][1], 6.0);

    // In place.
    EXPECT_FALSE(kelo::Numerical::inverse(a, a));
    EXPECT_DOUBLE_EQ(a[0][1], -0.7);

    kelo::Matrix1<double> s(2, 2);
    s = 1.0, 2.0, 2.0, 4.0;
    EXPECT_TRUE(kelo::Numerical::inverse(s, r));
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_EQ(r[i][j], 2147483647.0);

    kelo::Matrix1<double> empty(0, 0), emptyResult(0, 0);
    EXPECT_FALSE(kelo::Numerical::inverse(empty, emptyResult));
}

// A x = b by LU: a matrix that needs row exchanges (zero diagonal), repeated entries that add up, a singular
// matrix and entries out of range. With a memory the answers are the same, bit for bit, whether the pattern
// stays (new values) or changes.
TEST(NumericalSolve, SolvesWithRowExchangesAndRefusesSingularMatrices) {
    struct Case {
        const char* name;
        int n;
        std::vector<int> rows, columns;
        std::vector<double> values, b;
        bool failed;
        std::vector<double> x;
    } cases[] = {
        // [0 2 0; 1 0 0; 0 0 4] x = (4, 3, 8): no pivot on the diagonal at first.
        {"row exchanges", 3, {0, 1, 2}, {1, 0, 2}, {2.0, 1.0, 4.0}, {4.0, 3.0, 8.0}, false, {3.0, 2.0, 2.0}},
        // [1 1; 1 -1] given as 0.5 + 0.5 at (0, 0).
        {"entries add up", 2, {0, 0, 0, 1, 1}, {0, 0, 1, 0, 1}, {0.5, 0.5, 1.0, 1.0, -1.0}, {3.0, 1.0}, false,
         {2.0, 1.0}},
        {"singular", 2, {0, 0, 1, 1}, {0, 1, 0, 1}, {1.0, 2.0, 2.0, 4.0}, {1.0, 2.0}, true, {1.0, 2.0}},
        {"entry out of range", 2, {0, 2}, {0, 1}, {1.0, 1.0}, {1.0, 1.0}, true, {1.0, 1.0}},
        {"nothing to solve", 0, {}, {}, {}, {}, false, {}},
    };
    kelo::LuMemory memory;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> x = c.b;
        EXPECT_EQ(kelo::Numerical::solve(c.n, c.rows, c.columns, c.values, x), c.failed);
        ASSERT_EQ(x.size(), c.x.size());
        for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], c.x[i], 1e-15) << i;
        // Twice with the memory: a new pattern, then the same one with other values.
        for (double scale : {1.0, 3.0}) {
            std::vector<double> values = c.values, kept = c.b, fresh = c.b;
            for (double& v : values) v *= scale;
            EXPECT_EQ(kelo::Numerical::solve(c.n, c.rows, c.columns, values, kept, &memory), c.failed);
            kelo::Numerical::solve(c.n, c.rows, c.columns, values, fresh);
            for (std::size_t i = 0; i < x.size(); ++i)
                EXPECT_EQ(std::memcmp(&kept[i], &fresh[i], sizeof(double)), 0) << scale << " " << i;
        }
    }
}

TEST(NumericalMinimize, SizesXToTheStartAndMinimises) {
    // f = (x0 - 0.25)² + 3 (x1 + 0.5)², inside [-1, 1]².
    kelo::Dfpmin::Callback objective = [](int*, double* x, double* f) {
        *f = (x[0] - 0.25) * (x[0] - 0.25) + 3.0 * (x[1] + 0.5) * (x[1] + 0.5);
    };
    kelo::Dfpmin::Callback gradient = [](int*, double* x, double* g) {
        g[0] = 2.0 * (x[0] - 0.25);
        g[1] = 6.0 * (x[1] + 0.5);
    };
    kelo::Vector<double> start(2, 0.9, 0.9), lower(2, -1.0, -1.0), upper(2, 1.0, 1.0);
    kelo::Vector<double> x(7, 5.0);
    double f = -1.0;
    EXPECT_FALSE(kelo::Numerical::minimize(objective, gradient, start, lower, upper, x, f));
    ASSERT_EQ(x.size(), 2);
    EXPECT_NEAR(x[0], 0.25, 1e-7);
    EXPECT_NEAR(x[1], -0.5, 1e-7);
    EXPECT_GE(f, 0.0);
    EXPECT_LT(f, 1e-12);
    EXPECT_EQ(start[0], 0.9);
}

}  // namespace

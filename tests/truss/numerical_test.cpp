#include "truss/Numerical.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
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

namespace {

using Attempt = kelo::Numerical::Attempt;

// min sum c_i x_i with x_i + x_(i+1) >= 1 and x >= 0: n columns, n - 1 rows, every column in one or two rows.
kelo::LinearProgramme chain(int n) {
    kelo::LinearProgramme p;
    for (int i = 0; i < n; ++i) {
        p.costs.push_back(1.0 + 0.5 * (i % 3));
        p.columnLower.push_back(0.0);
        p.columnUpper.push_back(-NONE);
    }
    for (int r = 1; r < n; ++r) {
        p.rowTypes.push_back(2);
        p.rowLower.push_back(1.0);
        p.rowUpper.push_back(0.0);
        for (int c : {r, r + 1}) {
            p.entryRows.push_back(r);
            p.entryColumns.push_back(c);
            p.values.push_back(1.0);
        }
    }
    return p;
}

struct SeamScope {
    ~SeamScope() {
        kelo::Numerical::refuseAttempt_ = nullptr;
        kelo::Numerical::glpkMemoryLimit_ = 0;
    }
};

const char* name(Attempt a) {
    switch (a) {
        case Attempt::plain: return "plain";
        case Attempt::exact: return "exact";
        case Attempt::scaled: return "scaled";
        case Attempt::dual: return "dual";
        case Attempt::presolved: return "presolved";
    }
    return "?";
}

}  // namespace

// While the solver fails, the programme is tried again in other ways; exact arithmetic, whose cost has no
// useful bound, only on a small programme. A way that succeeds gives the programme's optimum; when every way
// fails the programme counts as not solved, and nothing waits on an unbounded solve.
TEST(NumericalSimplex, FailedSolvesAreRetriedInBoundedWays) {
    SeamScope scope;
    const struct {
        int n;
        std::vector<Attempt> refused;
        std::string attempts;   // the ways tried, in order
        bool fails;
    } cases[] = {
        {10, {}, "plain", false},
        {10, {Attempt::plain}, "plain exact", false},
        {10, {Attempt::plain, Attempt::exact}, "plain exact scaled", false},
        {300, {Attempt::plain}, "plain scaled", false},
        {300, {Attempt::plain, Attempt::scaled}, "plain scaled dual", false},
        {300, {Attempt::plain, Attempt::scaled, Attempt::dual}, "plain scaled dual presolved", false},
        {300, {Attempt::plain, Attempt::scaled, Attempt::dual, Attempt::presolved}, "plain scaled dual presolved",
         true},
        {10, {Attempt::plain, Attempt::exact, Attempt::scaled, Attempt::dual, Attempt::presolved},
         "plain exact scaled dual presolved", true},
    };
    for (const auto& c : cases) {
        const kelo::LinearProgramme p = chain(c.n);
        kelo::LinearSolution expected, none, solution, second;
        kelo::Numerical::simplex(p, {}, expected, none);
        ASSERT_FALSE(expected.failed);
        std::string attempts;
        kelo::Numerical::refuseAttempt_ = [&](Attempt a) {
            attempts += std::string(attempts.empty() ? "" : " ") + name(a);
            for (Attempt r : c.refused)
                if (r == a) return true;
            return false;
        };
        kelo::Numerical::simplex(p, {}, solution, second);
        kelo::Numerical::refuseAttempt_ = nullptr;
        SCOPED_TRACE(std::to_string(c.n) + ": " + attempts);
        EXPECT_EQ(attempts, c.attempts);
        EXPECT_EQ(solution.failed, c.fails);
        if (!c.fails) {
            EXPECT_NEAR(solution.objective, expected.objective, 1e-9 * expected.objective);
        }
    }
}

// A degenerate programme of a run's joint moves (an antisymmetric cantilever's third iteration, as the run gave
// it to the solver) on which the primal simplex method goes round among bases of equal cost for ever. The solve
// ends as a failure after a bounded number of iterations, and the next way of solving it gives the optimum; a
// programme that does not cycle is solved by the first way, as before.
TEST(NumericalSimplex, AProgrammeOnWhichTheSimplexMethodCyclesIsSolvedAnotherWay) {
    SeamScope scope;
    const struct {
        int row;
        int column;
        double value;
    } entries[] = {
        {12, 1, 0.4000000138}, {11, 1, 0.4705882489}, {10, 1, 0.500000008}, {5, 1, 12611566.036},
        {2, 1, -6534286.666}, {1, 1, 0.4000000138}, {12, 2, -0.199999998}, {11, 2, -0.117647049},
        {10, 2, 1.5574194e-8}, {5, 2, 12428392.337}, {2, 2, 12686713.446}, {1, 2, -0.199999998}, {15, 3, 0.4},
        {14, 3, 0.4705882353}, {13, 3, 0.5}, {6, 3, 12592919.792}, {3, 3, 11192976.235}, {2, 3, 6534286.6658},
        {15, 4, -0.2}, {14, 4, -0.117647059}, {6, 4, -3945273.697}, {2, 4, -12686713.45}, {18, 5, -0.200000014},
        {17, 5, -0.117647069}, {7, 5, -28203929.27}, {4, 5, -0.200000014}, {21, 6, -0.200000008},
        {20, 6, -0.117647064}, {8, 6, -23594391.81}, {24, 7, -0.200000011}, {23, 7, -0.117647067},
        {9, 7, -43780171.84}, {27, 8, -0.200000003}, {26, 8, -0.117647061}, {29, 9, -0.200000002},
        {9, 10, 43780171.835}, {8, 10, 23594391.811}, {7, 10, 28203929.266}, {6, 10, 3945273.6972},
        {5, 10, -12428392.34},
    };
    kelo::LinearProgramme cycling;
    for (int j = 1; j <= 10; ++j) {
        cycling.costs.push_back(j == 4 ? 0.0331210191 : 0.0);
        cycling.columnLower.push_back(NONE);
        cycling.columnUpper.push_back(-NONE);
    }
    for (int i = 1; i <= 29; ++i) {
        cycling.rowTypes.push_back(3);
        cycling.rowLower.push_back(-30.19230769);
        cycling.rowUpper.push_back(30.19230769);
    }
    for (const auto& e : entries) {
        cycling.entryRows.push_back(e.row);
        cycling.entryColumns.push_back(e.column);
        cycling.values.push_back(e.value);
    }
    const struct {
        const char* name;
        kelo::LinearProgramme programme;
        std::string attempts;
        double objective;
    } cases[] = {
        {"cycling", cycling, "plain exact", -5.0},
        {"chain", chain(10), "plain", 7.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string attempts;
        kelo::Numerical::refuseAttempt_ = [&](Attempt a) {
            attempts += std::string(attempts.empty() ? "" : " ") + name(a);
            return false;
        };
        kelo::LinearSolution solution, none;
        kelo::Numerical::simplex(c.programme, {}, solution, none);
        kelo::Numerical::refuseAttempt_ = nullptr;
        EXPECT_EQ(attempts, c.attempts);
        ASSERT_FALSE(solution.failed);
        EXPECT_NEAR(solution.objective, c.objective, 1e-6 * std::fabs(c.objective));
    }
}

// GLPK out of memory, on the caller's thread or a worker's, is the program's allocation failure
// (std::bad_alloc), never the end of the process; GLPK works again afterwards on the same thread.
TEST(NumericalSimplex, GlpkOutOfMemoryIsAnAllocationFailure) {
    SeamScope scope;
    const kelo::LinearProgramme big = chain(20000), small = chain(10);
    auto outcome = [&](const kelo::LinearProgramme& p) {
        kelo::LinearSolution first, second;
        try {
            kelo::Numerical::simplex(p, {}, first, second);
        } catch (const std::bad_alloc&) {
            return std::string("bad_alloc");
        }
        return std::string(first.failed ? "failed" : "solved");
    };
    kelo::Numerical::glpkMemoryLimit_ = 1;
    EXPECT_EQ(outcome(big), "bad_alloc");
    std::string onWorker;
    std::thread worker([&] {
        onWorker = outcome(big);
        onWorker += " " + outcome(small);
        kelo::Numerical::releaseThread();
    });
    worker.join();
    EXPECT_EQ(onWorker, "bad_alloc solved");
    EXPECT_EQ(outcome(small), "solved");
    // The holder's gateway too.
    kelo::Vector<double> values(2, 1.0, 1.0), rowLo(1, 1.0), rowUp(1, 0.0), costs(2, 1.0, 2.0);
    kelo::Vector<int> rows(2, 1, 1), columns(2, 1, 2), types(1, 2);
    kelo::Vector<double> colLo(2, 0.0, 0.0), colUp(2, -NONE, -NONE), primal(2, 0.0), duals(1, 0.0);
    double objective = 0.0;
    EXPECT_FALSE(kelo::Numerical::simplex(values, rows, columns, rowLo, rowUp, costs, types, colLo, colUp, objective,
                                          primal, duals));
    EXPECT_DOUBLE_EQ(objective, 1.0);
    kelo::Numerical::glpkMemoryLimit_ = 0;
    EXPECT_EQ(outcome(chain(2000)), "solved");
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

namespace {

// A programme shaped as a ground structure's: two free columns and many rows |a_r . x| <= 1 along directions
// spread over the half circle, with a load as the costs. Only the rows near the load's direction bind.
kelo::LinearProgramme fan(int rows) {
    kelo::LinearProgramme p;
    for (int r = 0; r < rows; ++r) {
        const double angle = 3.14159265358979 * (r + 0.5) / rows;
        const double length = 1.0 + 0.3 * std::sin(7.0 * angle);
        for (int j = 0; j < 2; ++j) {
            p.values.push_back((j == 0 ? std::cos(angle) : std::sin(angle)) / length);
            p.entryRows.push_back(r + 1);
            p.entryColumns.push_back(j + 1);
        }
        p.rowLower.push_back(-1.0 - 0.1 * (r % 3));
        p.rowUpper.push_back(1.0 + 0.05 * (r % 5));
        p.rowTypes.push_back(3);
    }
    p.costs = {-0.3, -1.0};
    p.columnLower.assign(2, NONE);
    p.columnUpper.assign(2, -NONE);
    return p;
}

}  // namespace

// A programme grown from a part of its rows ends at the whole programme's optimum with every row kept; rows
// left out have zero duals. Where the part cannot be solved (unbounded for want of rows), the whole programme
// is solved instead; a basis kept from either is an optimal basis of the whole programme.
TEST(NumericalSimplex, AGrownProgrammeEndsAtTheWholeOptimum) {
    const kelo::LinearProgramme p = fan(400);
    kelo::LinearSolution whole, none;
    kelo::Numerical::simplex(p, {}, whole, none);
    ASSERT_FALSE(whole.failed);
    std::vector<long long> rowKeys(400), columnKeys = {1, 2};
    for (int r = 0; r < 400; ++r) rowKeys[static_cast<std::size_t>(r)] = 100 + r;

    const struct {
        const char* name;
        std::vector<int> start;   // rows to start from
        std::size_t step;
        bool grown;
    } cases[] = {
        {"three rows around the circle", {0, 133, 266}, 5, true},
        {"one row at a time", {0, 133, 266}, 1, true},
        {"every row", {}, 10, true},
        {"no row: solved whole", {-1}, 10, false},
        {"one row, unbounded: solved whole", {200}, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> start(400, c.start.empty() ? 1 : 0);
        for (int r : c.start)
            if (r >= 0) start[static_cast<std::size_t>(r)] = 1;
        kelo::LinearSolution grown;
        kelo::LinearBasis basis;
        int rounds = -1;
        kelo::Numerical::simplexGrowing(p, start, c.step, grown, &rowKeys, &columnKeys, &basis, &rounds);
        ASSERT_FALSE(grown.failed);
        EXPECT_EQ(rounds > 0, c.grown);
        if (c.grown && !c.start.empty()) {
            EXPECT_GT(rounds, 1);
        }
        EXPECT_NEAR(grown.objective, whole.objective, 1e-12 * std::fabs(whole.objective));
        // Every row kept, and the duals balance the costs: the certificate of the whole programme's optimum.
        double balance[2] = {0.0, 0.0};
        for (std::size_t r = 0; r < 400; ++r) {
            double s = 0.0;
            for (std::size_t j = 0; j < 2; ++j) {
                s += p.values[2 * r + j] * grown.primal[j];
                balance[j] += p.values[2 * r + j] * grown.duals[r];
            }
            EXPECT_LE(s, p.rowUpper[r] * (1 + 1e-9)) << "row " << r;
            EXPECT_GE(s, p.rowLower[r] * (1 + 1e-9)) << "row " << r;
        }
        for (std::size_t j = 0; j < 2; ++j) EXPECT_NEAR(balance[j], p.costs[j], 1e-12);
        kelo::LinearSolution again;
        kelo::Numerical::simplexFrom(p, rowKeys, columnKeys, basis, again);
        ASSERT_FALSE(again.failed);
        EXPECT_NEAR(again.objective, whole.objective, 1e-12 * std::fabs(whole.objective));
    }
}

// Programmes of the usual sizes reach GLPK with their own numbers: bounds near 30 (density over allowable
// stress, 7850 / 260, or twice that with a weaker compression), costs of 1 or of the window's load. Far from
// them, bounds are brought to [16, 32) and costs to [1, 2) by a power of two.
TEST(NumericalSimplex, OnlyProgrammesFarFromTheUsualSizesAreScaled) {
    const struct {
        const char* name;
        double bound, cost;
        int bounds, costs;
    } cases[] = {
        {"written units, unit load", 7850.0 / 260.0, 1.0, 0, 0},
        {"written units, half compression, window load", 7850.0 / 130.0, 260.0 / 7850.0, 0, 0},
        {"unit material", 1.0, 1.0, 0, 0},
        {"window's edges", kelo::Numerical::BOUNDS_TO, kelo::Numerical::COSTS_FROM, 0, 0},
        {"no bounds, no costs", 0.0, 0.0, 0, 0},
        {"SI units", 7850.0 / 2.6e8, 1.0, 20, 0},
        {"just below the bounds' window", std::nextafter(1.0, 0.0), 1.0, 5, 0},
        {"just above the bounds' window", std::nextafter(65536.0, 1e9), 1.0, -12, 0},
        {"an allowable stress of 1e-300", 7850.0 / 1e-300, 1.0, -1005, 0},
        {"loads in meganewtons", 7850.0 / 260.0, 1e-6, 0, 20},
        {"just below the costs' window", 7850.0 / 260.0, std::nextafter(1.0 / 64.0, 0.0), 0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const kelo::ProgrammeScale s = kelo::Numerical::scaleOf(c.bound, c.cost);
        EXPECT_EQ(s.bounds, c.bounds);
        EXPECT_EQ(s.costs, c.costs);
        if (c.bounds != 0) {
            EXPECT_GE(std::ldexp(c.bound, s.bounds), 16.0);
            EXPECT_LT(std::ldexp(c.bound, s.bounds), 32.0);
        }
    }
}

// A programme whose bounds and costs are those of one of the usual sizes times small powers of two (as SI
// units make them) is solved as that one, on every way a programme is solved: its solution is the other's with
// the primal values, the duals and the objective divided by those powers, bit for bit.
TEST(NumericalSimplex, AProgrammeInSmallUnitsIsSolvedAsTheSameProgrammeInTheUsualOnes) {
    kelo::LinearProgramme usual = fan(400);
    for (double& b : usual.rowLower) b *= 16.0;   // largest bound 19.2: left as it is
    for (double& b : usual.rowUpper) b *= 16.0;
    kelo::LinearProgramme small = usual;
    for (double& b : small.rowLower) b = std::ldexp(b, -24);
    for (double& b : small.rowUpper) b = std::ldexp(b, -24);
    for (double& c : small.costs) c = std::ldexp(c, -26);
    ASSERT_EQ(kelo::Numerical::scaleOf(19.2, 1.0).bounds, 0);

    std::vector<long long> rowKeys(400), columnKeys = {1, 2};
    for (int r = 0; r < 400; ++r) rowKeys[static_cast<std::size_t>(r)] = 100 + r;
    std::vector<char> start(400, 0);
    start[0] = start[133] = start[266] = 1;
    using Solve = std::function<kelo::LinearSolution(const kelo::LinearProgramme&)>;
    const std::pair<const char*, Solve> ways[] = {
        {"afresh",
         [](const kelo::LinearProgramme& p) {
             kelo::LinearSolution out, none;
             kelo::Numerical::simplex(p, {}, out, none);
             return out;
         }},
        {"keeping its basis, then from it",
         [&](const kelo::LinearProgramme& p) {
             kelo::LinearSolution first, out;
             kelo::LinearBasis basis;
             kelo::Numerical::simplexKeeping(p, rowKeys, columnKeys, basis, first);
             kelo::Numerical::simplexFrom(p, rowKeys, columnKeys, basis, out);
             EXPECT_FALSE(first.failed);
             return out;
         }},
        {"grown",
         [&](const kelo::LinearProgramme& p) {
             kelo::LinearSolution out;
             int rounds = 0;
             kelo::Numerical::simplexGrowing(p, start, 5, out, nullptr, nullptr, nullptr, &rounds);
             EXPECT_GT(rounds, 1);
             return out;
         }},
        {"through a holder's arrays",
         [](const kelo::LinearProgramme& p) {
             auto vector = [](const auto& v) {
                 kelo::Vector<std::decay_t<decltype(v[0])>> out(static_cast<int>(v.size()));
                 for (std::size_t i = 0; i < v.size(); ++i) out[static_cast<int>(i)] = v[i];
                 return out;
             };
             kelo::LinearSolution out;
             kelo::Vector<double> primal(2), duals(400);
             out.failed = kelo::Numerical::simplex(vector(p.values), vector(p.entryRows), vector(p.entryColumns),
                                                   vector(p.rowLower), vector(p.rowUpper), vector(p.costs),
                                                   vector(p.rowTypes), vector(p.columnLower), vector(p.columnUpper),
                                                   out.objective, primal, duals);
             out.primal.assign(primal.data_, primal.data_ + 2);
             out.duals.assign(duals.data_, duals.data_ + 400);
             return out;
         }},
    };
    for (const auto& [name, solve] : ways) {
        SCOPED_TRACE(name);
        const kelo::LinearSolution a = solve(usual), b = solve(small);
        ASSERT_FALSE(a.failed);
        ASSERT_FALSE(b.failed);
        EXPECT_EQ(b.objective, std::ldexp(a.objective, -50));
        for (std::size_t j = 0; j < 2; ++j) EXPECT_EQ(b.primal[j], std::ldexp(a.primal[j], -24));
        for (std::size_t r = 0; r < 400; ++r) EXPECT_EQ(b.duals[r], std::ldexp(a.duals[r], -26)) << "row " << r;
    }
}

// A grown programme in SI units (limits about 3e-5) ends only when every row left out keeps its limit to a
// billionth of the limit itself: a row beyond it by a millionth of its size, which an absolute test of 1e-9
// lets pass, joins and holds the optimum where the whole programme has it.
TEST(NumericalSimplex, AGrownProgrammeKeepsEachRowToItsOwnSize) {
    const double b = 7850.0 / 2.6e8;
    kelo::LinearProgramme p;
    // Rows x <= b and y <= b to start from, and x <= b (1 - 1e-6) left out; maximise x + y.
    const double rows[3][3] = {{1.0, 0.0, b}, {0.0, 1.0, b}, {1.0, 0.0, b * (1.0 - 1e-6)}};
    for (int r = 0; r < 3; ++r) {
        for (int j = 0; j < 2; ++j) {
            if (rows[r][j] == 0.0) continue;
            p.values.push_back(rows[r][j]);
            p.entryRows.push_back(r + 1);
            p.entryColumns.push_back(j + 1);
        }
        p.rowTypes.push_back(1);
        p.rowLower.push_back(0.0);
        p.rowUpper.push_back(rows[r][2]);
    }
    p.costs = {-1.0, -1.0};
    p.columnLower.assign(2, NONE);
    p.columnUpper.assign(2, -NONE);
    kelo::LinearSolution whole, none, grown;
    kelo::Numerical::simplex(p, {}, whole, none);
    ASSERT_FALSE(whole.failed);
    int rounds = 0;
    kelo::Numerical::simplexGrowing(p, {1, 1, 0}, 1, grown, nullptr, nullptr, nullptr, &rounds);
    ASSERT_FALSE(grown.failed);
    EXPECT_EQ(rounds, 2);
    EXPECT_NEAR(grown.objective, whole.objective, 1e-12 * std::fabs(whole.objective));
    EXPECT_LE(grown.primal[0], rows[2][2] * (1 + 1e-9));
    EXPECT_LT(grown.duals[2], 0.0);   // the row joined holds x
}

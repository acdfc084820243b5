#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "kelo/analysis/Cholesky.h"
#include "kelo/core/Allocation.h"
#include "kelo/core/Error.h"
#include "solve_test_support.h"

using kelo::MatrixCsr;
using kelo::MatrixSymProf1;
using kelo::Vector;
using solvetest::System;

namespace {

std::vector<std::pair<int, std::string>> reports;
bool answer = true;

bool capture(int channel, std::string text) {
    reports.emplace_back(channel, text);
    return answer;
}

struct Result {
    bool failed;
    double condition;
    Vector<double> u;
};

Result solveSkyline(const System& s, int layout, double limit, kelo::ProgressCallback progress = nullptr) {
    MatrixCsr<double> K;
    s.toCsr(K);
    MatrixSymProf1<double> A;
    A.layout_ = layout;
    A = K;
    Vector<double> f = s.loads();
    Result r{false, -1.0, s.values()};
    Vector<bool> flags = s.flags();
    r.failed = kelo::cholesky(A, f, r.u, flags, limit, r.condition, progress, 7);
    return r;
}

TEST(MatrixSymProf1, ShapeFollowsTheLayout) {
    // Row heights of the pattern: 1, 2, 1, 3, 0 (the last row holds no entry).
    System s(5);
    s.a[0][0] = 1;
    s.a[1][0] = s.a[0][1] = 1;
    s.a[1][1] = 2;
    s.a[2][2] = 3;
    s.a[3][1] = s.a[1][3] = 1;
    s.a[3][3] = 4;
    MatrixCsr<double> K;
    s.toCsr(K);
    struct Case {
        int layout;
        std::vector<long long> heights;
    } cases[] = {{0, {1, 2, 3, 4, 5}}, {1, {1, 2, 3, 3, 3}}, {2, {1, 2, 1, 3, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        MatrixSymProf1<double> A;
        A.layout_ = c.layout;
        A = K;
        ASSERT_EQ(A.rows_, 5);
        long long total = 0;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(A.height(i), c.heights[i]) << "row " << i;
            total += c.heights[i];
        }
        EXPECT_EQ(A.count_, total);
        // Every entry of the lower triangle reads back, zeros included inside the profile.
        for (int i = 0; i < 5; ++i)
            for (int j = A.first(i); j <= i; ++j) EXPECT_EQ(A(i, j), s.a[i][j]) << i << "," << j;
        double* before = A.values_;
        A = K;  // same shape: the storage is kept
        EXPECT_EQ(A.values_, before);
        A.clear();
        EXPECT_EQ(A.rows_, 0);
        EXPECT_EQ(A.count_, 0);
        EXPECT_EQ(A.values_, nullptr);
        EXPECT_EQ(A.layout_, c.layout);
    }
}

TEST(MatrixSymProf1, StorageThatCannotBeHadIsAnError) {
    MatrixSymProf1<double> A;
    A.layout_ = 0;
    Vector<int> heights(3, 1);
    kelo::AllocationLimit limit(40);  // the 4 row starts fit, the 6 values do not
    try {
        A.resize(heights);
        FAIL() << "no error";
    } catch (const kelo::Error& e) {
        EXPECT_EQ(e.kind_, 4);
        EXPECT_EQ(e.message_, "Error en asignación de memoria: Matriz en perfil simétrica con 3 filas y 6 elementos "
                              "(48 bytes)");
    }
    EXPECT_EQ(A.rows_, 0);
    EXPECT_EQ(A.values_, nullptr);
}

// The same generated systems solved in full, band and profile storage, with and without prescribed equations
// and nonzero prescribed values, agree with a dense reference.
TEST(Cholesky, SolvesInEveryLayout) {
    struct Case {
        int n;
        unsigned seed;
        int prescribedEvery;
        double value;
    } cases[] = {{1, 1, 0, 0.0}, {12, 2, 0, 0.0}, {40, 3, 4, 0.0}, {40, 4, 3, 0.001}, {60, 5, 7, -0.25}};
    for (const Case& c : cases) {
        System s = solvetest::springNetwork(c.n, c.seed, c.prescribedEvery, c.value);
        std::vector<double> expected = s.reference();
        for (int layout = 0; layout <= 2; ++layout) {
            SCOPED_TRACE("n " + std::to_string(c.n) + " layout " + std::to_string(layout));
            Result r = solveSkyline(s, layout, 1e12);
            ASSERT_FALSE(r.failed);
            EXPECT_GT(r.condition, 0.0);
            for (int i = 0; i < c.n; ++i) {
                if (s.prescribed[i]) {
                    EXPECT_EQ(r.u[i], s.u[i]) << i;  // known values untouched
                } else {
                    EXPECT_NEAR(r.u[i], expected[i], 1e-10 * (1 + std::abs(expected[i]))) << i;
                }
            }
        }
    }
}

TEST(Cholesky, ConditionEstimateAndFailures) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> a;
        std::vector<bool> prescribed;
        double limit;
        bool failed;
        double condition;  // -1: not checked
    } cases[] = {
        // One free equation k = 4: u = 8 / 4, estimate 4 / 2².
        {"single", {{4}}, {false}, 1e10, false, 1.0},
        {"no limit", {{4}}, {false}, 0.0, false, 0.0},
        // Diagonal equal to the sum of the squares to its left: the second pivot is 0.
        {"singular", {{1, 1}, {1, 1}}, {false, false}, 1e10, true, 0.0},
        {"indefinite", {{1, 2}, {2, 1}}, {false, false}, 0.0, true, 0.0},
        // Trace (1 + 1e-12) over the smallest pivot squared (1e-12).
        {"ill-conditioned", {{1, 0}, {0, 1e-12}}, {false, false}, 1e10, true, (1 + 1e-12) / 1e-12},
        {"ill-conditioned, no limit", {{1, 0}, {0, 1e-12}}, {false, false}, 0.0, false, 0.0},
        {"ill-conditioned, wide limit", {{1, 0}, {0, 1e-12}}, {false, false}, 1e13, false, (1 + 1e-12) / 1e-12},
        // The singular part prescribed: nothing left to factorise there.
        {"singular part prescribed", {{1, 1}, {1, 1}}, {false, true}, 1e10, false, 1.0},
        {"all prescribed", {{0, 0}, {0, 0}}, {true, true}, 1e10, false, 0.0},
        // A free equation whose profile row holds nothing (no diagonal) is singular, prescribed it is harmless.
        {"empty free row", {{2, 0}, {0, 0}}, {false, false}, 1e10, true, 0.0},
        {"empty prescribed row", {{2, 0}, {0, 0}}, {false, true}, 1e10, false, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int n = static_cast<int>(c.a.size());
        System s(n);
        s.a = c.a;
        for (int i = 0; i < n; ++i) {
            s.prescribed[i] = c.prescribed[i];
            s.f[i] = c.prescribed[i] ? 0.0 : 8.0;
            s.u[i] = c.prescribed[i] ? 0.5 : 0.0;
        }
        for (int layout : {0, 2}) {
            Result r = solveSkyline(s, layout, c.limit);
            EXPECT_EQ(r.failed, c.failed) << layout;
            if (c.condition >= 0) {
                EXPECT_NEAR(r.condition, c.condition, 1e-9 * c.condition) << layout;
            }
            for (int i = 0; i < n; ++i) {
                if (c.prescribed[i] || r.failed) {
                    EXPECT_EQ(r.u[i], s.u[i]) << "u unchanged at " << i;
                }
            }
        }
    }
    Result single = solveSkyline([] {
        System s(1);
        s.a[0][0] = 4;
        s.f[0] = 8;
        return s;
    }(), 2, 1e10);
    EXPECT_EQ(single.u[0], 2.0);
}

TEST(Cholesky, ReportsRowsWhenAsked) {
    System s(2);
    s.spring(0, -1, 1.0);
    s.spring(0, 1, 1.0);
    std::vector<std::pair<int, std::string>> expected = {
        {-1, ""}, {7, "Factorizando sistema de ecuaciones (1)"},
        {-1, ""}, {7, "Factorizando sistema de ecuaciones (2)"},
        {-1, ""}, {7, "Eliminando adelante sistema de ecuaciones (1)"},
        {-1, ""}, {7, "Eliminando adelante sistema de ecuaciones (2)"},
        {-1, ""}, {7, "Sustituyendo atrás sistema de ecuaciones (2)"},
        {-1, ""}, {7, "Sustituyendo atrás sistema de ecuaciones (1)"},
    };
    reports.clear();
    answer = true;
    ASSERT_FALSE(solveSkyline(s, 2, 0.0, capture).failed);
    EXPECT_EQ(reports, expected);

    // Answered false: only the questions.
    reports.clear();
    answer = false;
    ASSERT_FALSE(solveSkyline(s, 2, 0.0, capture).failed);
    EXPECT_EQ(reports.size(), 6u);
    for (auto& r : reports) EXPECT_EQ(r, std::make_pair(-1, std::string()));

    // A nonzero prescribed value adds the pass that moves it to the right-hand side.
    s.prescribed[1] = true;
    s.u[1] = 0.001;
    reports.clear();
    answer = true;
    Result r = solveSkyline(s, 2, 0.0, capture);
    ASSERT_FALSE(r.failed);
    ASSERT_GE(reports.size(), 4u);
    EXPECT_EQ(reports[1].second, "Modificando sistema de ecuaciones (1)");
    EXPECT_EQ(reports[3].second, "Modificando sistema de ecuaciones (2)");
    EXPECT_DOUBLE_EQ(r.u[0], 0.0005);  // (0 + 1 · 0.001) / 2
    // The same with a zero value skips that pass.
    s.u[1] = 0.0;
    reports.clear();
    solveSkyline(s, 2, 0.0, capture);
    for (auto& rep : reports) EXPECT_EQ(rep.second.find("Modificando"), std::string::npos);

    // A failure sends the bare text, without a question.
    System singular(1);
    reports.clear();
    EXPECT_TRUE(solveSkyline(singular, 0, 0.0, capture).failed);
    EXPECT_EQ(reports, (std::vector<std::pair<int, std::string>>{{7, "Factorizando sistema de ecuaciones"}}));
}

}  // namespace

// The sparse back-ends exist only in the default build.
#ifndef QORWIN_X86

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kelo/analysis/Cholesky.h"
#include "kelo/analysis/SolveEigenConjugategradient.h"
#include "kelo/analysis/SolveEigenSimplicial.h"
#include "solve_test_support.h"

using kelo::MatrixCsr;
using kelo::SolveEigen;
using kelo::SolveEigenConjugategradient;
using kelo::SolveEigenSimplicial;
using kelo::Vector;
using solvetest::System;

namespace {

struct Copied {
    SolveEigen::SparseMatrix matrix;
    Eigen::VectorXd rhs, solution;
    Vector<bool> flags;

    explicit Copied(const System& s) : flags(s.flags()) {
        MatrixCsr<double> K;
        s.toCsr(K);
        SolveEigen::copyReduced(K, true, s.loads(), s.values(), flags, matrix, rhs, solution);
    }
};

// Displacements as the driver reads them back: free entries from the back-end, prescribed ones as given.
std::vector<double> readBack(const System& s, const Eigen::VectorXd& solution) {
    std::vector<double> u = s.u;
    for (int i = 0; i < s.n; ++i)
        if (!s.prescribed[i]) u[i] = solution[i];
    return u;
}

TEST(SolveEigen, CopyEliminatesThePrescribedEquations) {
    // 0 - 1 - 2 springs of 1, 2 grounded; equation 1 prescribed at 0.5.
    System s(3);
    s.spring(0, 1, 1.0);
    s.spring(1, 2, 2.0);
    s.spring(0, -1, 1.0);
    s.spring(2, -1, 1.0);
    s.prescribed[1] = true;
    s.u[1] = 0.5;
    s.f = {1.0, 7.0, 3.0};
    Copied c(s);
    Eigen::MatrixXd dense = Eigen::MatrixXd(c.matrix);
    Eigen::MatrixXd expected(3, 3);
    expected << 2, 0, 0,  //
        0, 1, 0,          //
        0, 0, 3;          // lower triangle only: row 2 keeps (2, 2) = 3, its coupling to 1 is gone
    EXPECT_TRUE(dense.isApprox(expected)) << dense;
    EXPECT_EQ(c.rhs[0], 1.0 + 1.0 * 0.5);  // load minus K(0, 1) times the value (mirrored entry)
    EXPECT_EQ(c.rhs[1], 0.0);
    EXPECT_EQ(c.rhs[2], 3.0 + 2.0 * 0.5);
    EXPECT_EQ(c.solution[1], 0.5);

    // Every equation prescribed: the identity and a zero right-hand side.
    for (int i = 0; i < 3; ++i) s.prescribed[i] = true;
    Copied all(s);
    EXPECT_TRUE(Eigen::MatrixXd(all.matrix).isIdentity());
    EXPECT_TRUE(all.rhs.isZero());
    double condition = -1;
    EXPECT_FALSE(SolveEigenSimplicial::factorise(all.matrix, all.rhs, all.solution, condition));
    EXPECT_EQ(condition, 0.0);
}

// The sparse Cholesky, the conjugate gradient and the skyline Cholesky in its three layouts give the same
// solution of the same systems, prescribed equations and values included.
TEST(SolveEigen, EveryPathGivesTheSameSolution) {
    struct Case {
        int n;
        unsigned seed;
        int prescribedEvery;
        double value;
    } cases[] = {{1, 11, 0, 0.0}, {30, 12, 0, 0.0}, {80, 13, 4, 0.0}, {80, 14, 5, 0.002}, {150, 15, 9, -1.5}};
    for (const Case& k : cases) {
        SCOPED_TRACE("n " + std::to_string(k.n) + " seed " + std::to_string(k.seed));
        System s = solvetest::springNetwork(k.n, k.seed, k.prescribedEvery, k.value);
        std::vector<double> expected = s.reference();
        auto check = [&](const std::vector<double>& u, double tolerance, const char* path) {
            for (int i = 0; i < k.n; ++i) {
                EXPECT_NEAR(u[i], expected[i], tolerance * (1 + std::abs(expected[i]))) << path << " at " << i;
            }
        };

        Copied direct(s);
        double condition = -1;
        ASSERT_FALSE(SolveEigenSimplicial::factorise(direct.matrix, direct.rhs, direct.solution, condition));
        EXPECT_EQ(condition, 0.0);
        check(readBack(s, direct.solution), 1e-10, "sparse Cholesky");

        Copied iterative(s);
        int iterations = 0;
        ASSERT_FALSE(SolveEigenConjugategradient::iterate(iterative.matrix, iterative.rhs, iterative.solution,
                                                          iterations));
        if (k.n > 1) {
            EXPECT_GT(iterations, 0);  // Eigen solves a single equation directly
        }
        check(readBack(s, iterative.solution), 1e-6, "conjugate gradient");

        for (int layout = 0; layout <= 2; ++layout) {
            MatrixCsr<double> K;
            s.toCsr(K);
            kelo::MatrixSymProf1<double> A;
            A.layout_ = layout;
            A = K;
            Vector<double> f = s.loads(), u = s.values();
            double skylineCondition = 0;
            ASSERT_FALSE(kelo::cholesky(A, f, u, direct.flags, 1e12, skylineCondition, nullptr, -1));
            std::vector<double> v(u.data_, u.data_ + u.size());
            check(v, 1e-10, "skyline");
        }
    }
}

// A mechanism fails the sparse Cholesky as it fails the skyline one (estimate 0: a singular system). A nearly
// singular system is refused only by the skyline back-end's condition limit: the sparse back-end tests no
// limit, since its fill-reducing order would give the same system another estimate and so another verdict.
TEST(SolveEigen, OnlyTheSkylineTestsTheConditionLimit) {
    struct Case {
        const char* name;
        double ground;  // spring to the ground at the last equation: 0 leaves a free rigid mode
        double limit;
        bool sparseRefused;
        bool skylineRefused;
        bool singular;  // refused with estimate 0
    } cases[] = {
        {"supported", 1.0, 1e10, false, false, false},
        {"mechanism", 0.0, 1e10, true, true, true},
        {"mechanism, no limit", 0.0, 0.0, true, true, true},
        {"nearly a mechanism", 1e-9, 1e10, false, true, false},
        {"nearly a mechanism, no limit", 1e-9, 0.0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A chain of springs of 1 with only a possible spring to the ground at its end.
        System s(20);
        for (int i = 1; i < 20; ++i) s.spring(i, i - 1, 1.0);
        if (c.ground > 0) s.spring(19, -1, c.ground);
        s.f[0] = 1.0;

        Copied sparse(s);
        double sparseCondition = -1;
        bool sparseRefused =
            SolveEigenSimplicial::factorise(sparse.matrix, sparse.rhs, sparse.solution, sparseCondition);
        MatrixCsr<double> K;
        s.toCsr(K);
        kelo::MatrixSymProf1<double> A;
        A = K;
        Vector<double> f = s.loads(), u = s.values();
        double skylineCondition = -1;
        bool skylineRefused = kelo::cholesky(A, f, u, sparse.flags, c.limit, skylineCondition, nullptr, -1);

        EXPECT_EQ(sparseRefused, c.sparseRefused);
        EXPECT_EQ(skylineRefused, c.skylineRefused);
        EXPECT_EQ(sparseCondition, 0.0);
        if (c.skylineRefused) {
            EXPECT_EQ(skylineCondition == 0.0, c.singular) << skylineCondition;
        }
        if (!c.sparseRefused && !c.skylineRefused) {
            // Both solved: the same solution.
            for (int i = 0; i < 20; ++i) EXPECT_NEAR(sparse.solution[i], u[i], 1e-6 * std::abs(u[i])) << i;
        }
    }
}

TEST(SolveEigen, ConjugateGradientCountsItsIterations) {
    System s = solvetest::springNetwork(60, 21, 6, 0.0);
    Copied c(s);
    int iterations = -1;
    ASSERT_FALSE(SolveEigenConjugategradient::iterate(c.matrix, c.rhs, c.solution, iterations));
    EXPECT_GT(iterations, 1);
    EXPECT_LE(iterations, 60);  // at most the order in exact arithmetic, give or take rounding
    // A zero right-hand side needs no iteration.
    c.rhs.setZero();
    ASSERT_FALSE(SolveEigenConjugategradient::iterate(c.matrix, c.rhs, c.solution, iterations));
    EXPECT_EQ(iterations, 0);
    EXPECT_TRUE(c.solution.isZero());
}

}  // namespace

#endif

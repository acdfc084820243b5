#include "truss/Dfpmin.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using kelo::Dfpmin;

constexpr double NONE = 2147483647.0;
constexpr double GTOL = 6.055454452393342e-08;

// A test function with counters of its calls, split by phase: n null (BFGS) or not (L-BFGS-B).
struct Problem {
    std::function<double(const double*)> value;
    std::function<void(const double*, double*)> slope;
    int objectiveCalls = 0;
    int gradientCalls = 0;
    int boundedCalls = 0;   // calls that passed a variable count
    int countSeen = -1;

    Dfpmin::Callback objective() {
        return [this](int* n, double* x, double* f) {
            ++objectiveCalls;
            if (n) {
                ++boundedCalls;
                countSeen = *n;
            }
            *f = value(x);
        };
    }
    Dfpmin::Callback gradient() {
        return [this](int* n, double* x, double* g) {
            ++gradientCalls;
            if (n) {
                ++boundedCalls;
                countSeen = *n;
            }
            slope(x, g);
        };
    }

    bool run(std::vector<double>& x, const std::vector<double>& lower, const std::vector<double>& upper, double& f) {
        Dfpmin::Callback o = objective();
        Dfpmin::Callback g = gradient();
        return Dfpmin::dfpminb(static_cast<int>(x.size()), x.data(), lower.data(), upper.data(), GTOL, f, o, g);
    }
};

// (x0 - a)² + (x1 - b)²
Problem bowl(double a, double b) {
    Problem p;
    p.value = [a, b](const double* x) { return (x[0] - a) * (x[0] - a) + (x[1] - b) * (x[1] - b); };
    p.slope = [a, b](const double* x, double* g) {
        g[0] = 2.0 * (x[0] - a);
        g[1] = 2.0 * (x[1] - b);
    };
    return p;
}

TEST(Dfpmin, ReachesAnInteriorMinimumWithoutTheFallback) {
    // A coupled quadratic in three variables, minimum at (1, -2, 0.5).
    Problem p;
    p.value = [](const double* x) {
        double a = x[0] - 1.0, b = x[1] + 2.0, c = x[2] - 0.5;
        return 3.0 * a * a + 10.0 * b * b + c * c + 2.0 * a * b - c * a + 7.0;
    };
    p.slope = [](const double* x, double* g) {
        double a = x[0] - 1.0, b = x[1] + 2.0, c = x[2] - 0.5;
        g[0] = 6.0 * a + 2.0 * b - c;
        g[1] = 20.0 * b + 2.0 * a;
        g[2] = 2.0 * c - a;
    };
    std::vector<double> x{0.0, 0.0, 0.0};
    double f = 0.0;
    EXPECT_FALSE(p.run(x, {-10.0, -10.0, -10.0}, {10.0, 10.0, 10.0}, f));
    EXPECT_NEAR(x[0], 1.0, 1e-7);
    EXPECT_NEAR(x[1], -2.0, 1e-7);
    EXPECT_NEAR(x[2], 0.5, 1e-7);
    EXPECT_NEAR(f, 7.0, 1e-12);
    EXPECT_FALSE(Dfpmin::border);
    EXPECT_EQ(p.boundedCalls, 0);

    // Rosenbrock's valley without limits (the sentinels as bounds).
    Problem r;
    r.value = [](const double* x) {
        return 100.0 * (x[1] - x[0] * x[0]) * (x[1] - x[0] * x[0]) + (1.0 - x[0]) * (1.0 - x[0]);
    };
    r.slope = [](const double* x, double* g) {
        g[0] = -400.0 * x[0] * (x[1] - x[0] * x[0]) - 2.0 * (1.0 - x[0]);
        g[1] = 200.0 * (x[1] - x[0] * x[0]);
    };
    std::vector<double> y{-1.2, 1.0};
    EXPECT_FALSE(r.run(y, {-NONE, -NONE}, {NONE, NONE}, f));
    EXPECT_NEAR(y[0], 1.0, 1e-6);
    EXPECT_NEAR(y[1], 1.0, 1e-6);
    EXPECT_GE(f, 0.0);
    EXPECT_LT(f, 1e-12);
    EXPECT_EQ(r.boundedCalls, 0);
}

TEST(Dfpmin, MinimumOnABoundIsReachedByTheFallbackWithFNegated) {
    // The free minimum (3, 1) lies outside [0, 2]²: the first accepted step lands on it, and L-BFGS-B starts
    // again from the start point and stops on the bound x0 = 2.
    Problem p = bowl(3.0, 1.0);
    std::vector<double> x{0.5, 0.5};
    double f = 0.0;
    EXPECT_FALSE(p.run(x, {0.0, 0.0}, {2.0, 2.0}, f));
    EXPECT_TRUE(Dfpmin::border);
    EXPECT_DOUBLE_EQ(x[0], 2.0);
    EXPECT_NEAR(x[1], 1.0, 1e-8);
    EXPECT_NEAR(f, -1.0, 1e-12);   // the value 1 at (2, 1), negated
    EXPECT_GT(p.boundedCalls, 0);
    EXPECT_EQ(p.countSeen, 2);
    // The BFGS phase took one line search: the start, the full step and its interpolated minimum.
    EXPECT_EQ(p.objectiveCalls - p.boundedCalls / 2, 3);
}

TEST(Dfpmin, StartOutsideTheBoxIsNotItselfTested) {
    // The interior minimum is reached by BFGS alone from outside the box.
    Problem inside = bowl(1.0, 1.0);
    std::vector<double> x{5.0, 5.0};
    double f = 0.0;
    EXPECT_FALSE(inside.run(x, {0.0, 0.0}, {2.0, 2.0}, f));
    EXPECT_FALSE(Dfpmin::border);
    EXPECT_NEAR(x[0], 1.0, 1e-12);
    EXPECT_NEAR(x[1], 1.0, 1e-12);
    EXPECT_EQ(inside.boundedCalls, 0);

    // A minimum outside the box: the fallback projects the start point into the box.
    Problem outside = bowl(3.0, 1.0);
    std::vector<double> y{5.0, 5.0};
    EXPECT_FALSE(outside.run(y, {0.0, 0.0}, {2.0, 2.0}, f));
    EXPECT_TRUE(Dfpmin::border);
    EXPECT_DOUBLE_EQ(y[0], 2.0);
    EXPECT_NEAR(y[1], 1.0, 1e-8);
    EXPECT_NEAR(f, -1.0, 1e-12);
}

TEST(Dfpmin, FailuresKeepTheStartPoint) {
    // Zero gradient at the start: no descent direction.
    Problem flat = bowl(1.0, 2.0);
    std::vector<double> x{1.0, 2.0};
    double f = -5.0;
    EXPECT_TRUE(flat.run(x, {0.0, 0.0}, {3.0, 3.0}, f));
    EXPECT_FALSE(Dfpmin::border);
    EXPECT_EQ(x, (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(f, 0.0);   // the value at the start, the last one evaluated
    EXPECT_EQ(flat.objectiveCalls, 1);
    EXPECT_EQ(flat.gradientCalls, 1);

    // Crossed bounds: every iterate is outside, and L-BFGS-B refuses the bounds before evaluating anything.
    // The result is a failure, x is the start point and f the last BFGS value, negated.
    Problem crossed = bowl(3.0, 1.0);
    std::vector<double> y{0.5, 0.5};
    EXPECT_TRUE(crossed.run(y, {1.0, 1.0}, {0.0, 0.0}, f));
    EXPECT_TRUE(Dfpmin::border);
    EXPECT_EQ(y, (std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(crossed.boundedCalls, 0);
    EXPECT_DOUBLE_EQ(f, -0.0);   // the accepted step hit the free minimum, value 0
    EXPECT_TRUE(std::signbit(f));
}

TEST(Dfpmin, GradientThatAlreadyPassesStillTakesOneStep) {
    // f = 1e-10 (x - 1)² at x = 0: the gradient test passes at once, but only after the first step.
    Problem p;
    p.value = [](const double* x) { return 1e-10 * (x[0] - 1.0) * (x[0] - 1.0); };
    p.slope = [](const double* x, double* g) { g[0] = 2e-10 * (x[0] - 1.0); };
    std::vector<double> x{0.0};
    double f = 0.0;
    EXPECT_FALSE(p.run(x, {-NONE}, {NONE}, f));
    EXPECT_EQ(p.objectiveCalls, 2);
    EXPECT_EQ(p.gradientCalls, 2);
    EXPECT_DOUBLE_EQ(x[0], 2e-10);
}

TEST(Dfpmin, ExceptionsOfTheCallbacksPassThrough) {
    Problem p = bowl(3.0, 1.0);
    p.value = [](const double* x) -> double {
        if (x[0] > 2.5) throw std::runtime_error("objective");
        return (x[0] - 3.0) * (x[0] - 3.0) + (x[1] - 1.0) * (x[1] - 1.0);
    };
    std::vector<double> x{0.5, 0.5};
    double f = 0.0;
    EXPECT_THROW(p.run(x, {0.0, 0.0}, {2.0, 2.0}, f), std::runtime_error);

    // Thrown in the L-BFGS-B phase.
    Problem q = bowl(3.0, 1.0);
    q.slope = [](const double* x, double* g) {
        g[0] = 2.0 * (x[0] - 3.0);
        g[1] = 2.0 * (x[1] - 1.0);
    };
    Dfpmin::Callback o = q.objective();
    Dfpmin::Callback g = [&q](int* n, double* x, double* out) {
        if (n) throw std::runtime_error("gradient");
        q.slope(x, out);
    };
    std::vector<double> y{0.5, 0.5};
    std::vector<double> lower{0.0, 0.0}, upper{2.0, 2.0};
    EXPECT_THROW(Dfpmin::dfpminb(2, y.data(), lower.data(), upper.data(), GTOL, f, o, g), std::runtime_error);
}

// The line search on its own.
struct Line {
    int calls = 0;
    std::function<double(const std::vector<double>&)> value;
    static double call(std::vector<double>& x, void* user) {
        Line* line = static_cast<Line*>(user);
        ++line->calls;
        return line->value(x);
    }
};

TEST(DfpminLineSearch, RefusesAnAscentDirectionWithoutEvaluating) {
    Line line;
    line.value = [](const std::vector<double>& x) { return x[0] * x[0]; };
    std::vector<double> xold{1.0}, g{2.0}, p{0.5}, x;
    double f = 7.0;
    EXPECT_TRUE(Dfpmin::lnsrch(xold, 1.0, g, p, x, f, 100.0, &Line::call, &line));
    EXPECT_EQ(line.calls, 0);
    EXPECT_EQ(f, 7.0);

    // A slope that is not a number is no descent direction either.
    std::vector<double> gnan{std::nan("")}, pnan{-1.0};
    EXPECT_TRUE(Dfpmin::lnsrch(xold, 1.0, gnan, pnan, x, f, 100.0, &Line::call, &line));
    EXPECT_EQ(line.calls, 0);
}

TEST(DfpminLineSearch, ScalesTheStepAndTakesTheFirstSufficientDecrease) {
    Line line;
    line.value = [](const std::vector<double>& x) { return x[0] * x[0] + x[1] * x[1]; };
    std::vector<double> xold{30.0, 40.0}, g{60.0, 80.0}, p{-300.0, -400.0}, x;
    double f = 0.0;
    EXPECT_FALSE(Dfpmin::lnsrch(xold, 2500.0, g, p, x, f, 50.0, &Line::call, &line));
    // The step was cut to length 50, which leads exactly to the minimum.
    EXPECT_EQ(p, (std::vector<double>{-30.0, -40.0}));
    EXPECT_EQ(x, (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(f, 0.0);
    EXPECT_EQ(line.calls, 1);
}

TEST(DfpminLineSearch, NegligibleStepGivesBackTheOldPoint) {
    // Every trial is worse than the start: the step shrinks until it is negligible, the objective is evaluated
    // once more there, and the old point comes back with that last value.
    Line line;
    line.value = [](const std::vector<double>&) { return 2.0; };
    std::vector<double> xold{1.0}, g{-1.0}, p{1.0}, x;
    double f = 0.0;
    EXPECT_FALSE(Dfpmin::lnsrch(xold, 1.0, g, p, x, f, 100.0, &Line::call, &line));
    EXPECT_EQ(x, xold);
    EXPECT_EQ(f, 2.0);
    EXPECT_GT(line.calls, 10);
    EXPECT_LT(line.calls, 40);
}

}  // namespace

namespace {

// What the process writes on descriptor 1 while `work` runs, the Fortran runtime's buffer included.
std::string standardOutputOf(const std::function<void()>& work) {
    using Flush = void (*)(int*);
    const Flush flush = reinterpret_cast<Flush>(::dlsym(RTLD_DEFAULT, "_gfortran_flush_i4"));
    int unit = 6;
    std::fflush(stdout);
    if (flush) flush(&unit);
    std::FILE* capture = std::tmpfile();
    if (capture == nullptr) throw std::runtime_error("no temporary file");
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(::fileno(capture), STDOUT_FILENO);
    work();
    std::fflush(stdout);
    if (flush) flush(&unit);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    std::string text;
    std::rewind(capture);
    for (int c; (c = std::fgetc(capture)) != EOF;) text += static_cast<char>(c);
    std::fclose(capture);
    return text;
}

}  // namespace

// The bounded method meets a projected step that is no descent: the library's note of it never reaches the
// program's standard output. The function's values and slopes are a script the method cannot make sense of,
// which leads it there; the first phase leaves the box at once.
TEST(Dfpmin, BoundedMethodKeepsStandardOutputClean) {
    const double script[][3] = {{2, -1, 1}, {4, 1, 0}, {4, -1, -1}, {9, 0, 1},
                                {4, -1, 1}, {1, 1, -1}, {6, 0, 1},  {1, 1, 0}};
    int evaluation = 0;
    Dfpmin::Callback objective = [&](int* n, double* x, double* f) {
        if (!n) {
            *f = -100.0 * (x[0] + x[1]);
            return;
        }
        *f = evaluation < 8 ? script[evaluation][0] : 0.0;
    };
    Dfpmin::Callback gradient = [&](int* n, double*, double* g) {
        if (!n) {
            g[0] = g[1] = -100.0;
            return;
        }
        g[0] = evaluation < 8 ? script[evaluation][1] : 0.0;
        g[1] = evaluation < 8 ? script[evaluation][2] : 0.0;
        ++evaluation;
    };
    std::vector<double> x = {0.5, 0.5};
    const std::vector<double> lower = {0.0, 0.0}, upper = {1.0, 1.0};
    double f = 0.0;
    const std::string output = standardOutputOf(
        [&] { Dfpmin::dfpminb(2, x.data(), lower.data(), upper.data(), 1e-12, f, objective, gradient); });
    ASSERT_TRUE(Dfpmin::border);
    EXPECT_GE(evaluation, 8);
    EXPECT_EQ(output, "");
}

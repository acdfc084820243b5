// The host's pulse during a linear programme: given on the thread that set it, never on another, and the
// solution is the same bits with or without it.

#include "truss/Numerical.h"
#include "truss/Simplex.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

struct Solved {
    bool error;
    double objective;
    std::vector<double> primal, duals;
};

// A small programme with a known optimum (objective -2200/3).
Solved solveClassic() {
    kelo::SimplexSparse lp(3, 3, 9);
    const double costs[3] = {-10.0, -6.0, -4.0};
    for (int j = 0; j < 3; ++j) {
        lp.costs_[0][j] = costs[j];
        lp.columnTypes_[j] = 2;
        lp.columnLower_[j] = 0.0;
    }
    const double limits[3] = {100.0, 600.0, 300.0};
    const double entries[3][3] = {{1, 1, 1}, {10, 4, 5}, {2, 2, 6}};
    int k = 0;
    for (int i = 0; i < 3; ++i) {
        lp.rowTypes_[i] = 1;
        lp.rowUpper_[i] = limits[i];
        for (int j = 0; j < 3; ++j, ++k) {
            lp.matrixRows_[k] = i + 1;
            lp.matrixColumns_[k] = j + 1;
            lp.matrixValues_[k] = entries[i][j];
        }
    }
    lp.IniciarSimplex(1);
    lp.ResolverSimplex();
    Solved s{lp.error_, lp.objective_, {}, {}};
    for (int j = 0; j < 3; ++j) s.primal.push_back(lp.solution_[j]);
    for (int i = 0; i < 3; ++i) s.duals.push_back(lp.duals_[i]);
    return s;
}

// Sets the calling thread's pulse for as long as it lives.
class Pulse {
public:
    explicit Pulse(std::function<void()> pulse) { kelo::Numerical::pulse_ = std::move(pulse); }
    ~Pulse() { kelo::Numerical::pulse_ = nullptr; }
};

TEST(SolvePulse, GivenOnItsOwnThreadWithoutChangingTheSolution) {
    const Solved plain = solveClassic();
    ASSERT_FALSE(plain.error);
    ASSERT_DOUBLE_EQ(plain.objective, -2200.0 / 3.0);

    int pulses = 0;
    {
        Pulse pulse([&] { ++pulses; });
        const Solved pulsed = solveClassic();
        EXPECT_GT(pulses, 0);
        EXPECT_EQ(pulsed.error, plain.error);
        EXPECT_EQ(pulsed.objective, plain.objective);
        EXPECT_EQ(pulsed.primal, plain.primal);
        EXPECT_EQ(pulsed.duals, plain.duals);

        // Another thread solving meanwhile gives no pulse: it is not the host's.
        const int before = pulses;
        Solved other{};
        std::thread worker([&] {
            other = solveClassic();
            kelo::Numerical::releaseThread();
        });
        worker.join();
        EXPECT_EQ(pulses, before);
        EXPECT_EQ(other.primal, plain.primal);
    }
    // Gone with its scope: the next solve gives none.
    const int after = pulses;
    solveClassic();
    EXPECT_EQ(pulses, after);

    // A pulse that throws does not end the solve.
    Pulse throwing([] { throw std::runtime_error("host trouble"); });
    const Solved kept = solveClassic();
    EXPECT_EQ(kept.objective, plain.objective);
    EXPECT_EQ(kept.primal, plain.primal);
}

// Work abandoned: a solve on the thread that asks for it stops at its report and throws, whatever it had
// done; the thread's next solve starts sound and gives the same bits as ever. Asking without abandoning
// changes nothing, and another thread's solves are not the asking thread's.
TEST(SolvePulse, AbandonedWorkStopsTheSolveOnItsThread) {
    const Solved plain = solveClassic();
    int asked = 0;
    {
        struct Abandon {
            explicit Abandon(std::function<bool()> f) { kelo::Numerical::abandon_ = std::move(f); }
            ~Abandon() { kelo::Numerical::abandon_ = nullptr; }
        } abandon([&asked] {
            ++asked;
            return true;
        });
        EXPECT_THROW(solveClassic(), kelo::Numerical::Abandoned);
        EXPECT_GT(asked, 0);
        EXPECT_THROW(solveClassic(), kelo::Numerical::Abandoned);

        Solved other{};
        std::thread worker([&] {
            other = solveClassic();
            kelo::Numerical::releaseThread();
        });
        worker.join();
        EXPECT_EQ(other.objective, plain.objective);
        EXPECT_EQ(other.primal, plain.primal);
    }
    const Solved after = solveClassic();
    EXPECT_EQ(after.error, plain.error);
    EXPECT_EQ(after.objective, plain.objective);
    EXPECT_EQ(after.primal, plain.primal);
    EXPECT_EQ(after.duals, plain.duals);

    kelo::Numerical::abandon_ = [] { return false; };
    const Solved kept = solveClassic();
    kelo::Numerical::abandon_ = nullptr;
    EXPECT_EQ(kept.objective, plain.objective);
    EXPECT_EQ(kept.primal, plain.primal);
    EXPECT_EQ(kept.duals, plain.duals);
}

}  // namespace

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "analysis_test_model.h"
#include "kelo/analysis/Solve.h"
#include "kelo/analysis/SolveOwnCholesky.h"
#include "kelo/core/Error.h"

using analysistest::Truss;
using kelo::Matrix;
using kelo::Vector;

namespace {

// A back-end whose steps do what the test says; unless told otherwise it solves the system with the skyline
// Cholesky (the driver hands back no solution that does not satisfy the equations).
class ScriptedSolve : public kelo::SolveOwnCholesky {
public:
    std::function<void()> copy = [] {};
    std::function<bool(kelo::Fem*)> solve_;  // null: the real solve

    explicit ScriptedSolve(kelo::Fem* model) : SolveOwnCholesky(model, true) {
        model->storage_ = 2;  // the skyline solves in a skyline layout
    }
    void copySystem() override {
        copy();
        SolveOwnCholesky::copySystem();
    }
    bool solver(kelo::ProgressCallback progress, double limit) override {
        return solve_ ? solve_(model_) : SolveOwnCholesky::solver(progress, limit);
    }
    bool solveReally() { return SolveOwnCholesky::solver(nullptr, 0.0); }
};

// Two bars in a line, 0 - 1 - 2, node 0 pinned, node 2 held in Y; states 1 and 2 load node 1. Without the
// pin's X (sliding) the line is a mechanism: it slides along itself.
struct Line : Truss {
    explicit Line(bool sliding = false) : Truss(3) {
        node(0, 0);
        node(1, 0);
        node(2, 0);
        bar(0, 1);
        bar(1, 2);
        if (!sliding) fix(0, 0);
        fix(0, 1);
        fix(1, 1);
        fix(2, 1);
        load(1, 0, 5.0, 1);
        load(1, 0, 7.0, 2);
        fem(nullptr, false);
        calculateElements(nullptr);
    }
};

// How the driver reports what the back-end did: a memory failure while copying is the memory error (kind 4),
// any other failure there the copy's error; a failed factorisation is singular where the system is a
// mechanism, and solved on the skyline in the system's own order where the back-end's failed a sound one
// (without a limit); with a limit, the skyline's estimate beyond it is ill-conditioned with that estimate.
TEST(Solve, FailuresOfTheBackEnd) {
    const std::string copying = "Error en asignación de memoria: Copiando sistema de ecuaciones";
    auto failing = [](double estimate) {
        return [estimate](kelo::Fem* m) {
            m->conditionNumber_ = estimate;
            return true;
        };
    };
    struct Case {
        const char* name;
        bool sliding;
        std::function<void()> copy;
        std::function<bool(kelo::Fem*)> solve;
        bool throwOnError;
        double limit;
        int kind;             // -1: no error, solve returns true; -2: solved
        std::string message;  // the whole message, or its start ending in ")"
    } cases[] = {
        {"copy out of memory", false, [] { throw std::bad_alloc(); }, nullptr, false, 0.0, 4, copying},
        {"copy raises a memory error", false, [] { throw kelo::Error("Error en asignación de memoria: Vector", 4); },
         nullptr, true, 0.0, 4, copying},
        {"copy fails otherwise", false, [] { throw std::runtime_error("x"); }, nullptr, true, 0.0, 3, copying},
        {"a mechanism fails", true, nullptr, failing(0.0), true, 0.0, 3,
         "Error en análisis: Sistema de ecuaciones (estado 1) con matriz de rigidez singular"},
        {"a sound system fails", false, nullptr, failing(0.0), true, 0.0, -2, ""},
        {"a sound system fails within a limit", false, nullptr, failing(0.0), true, 1e10, 3,
         "Error en análisis: Sistema de ecuaciones mal condicionado (estado 1)"},
        {"ill-conditioned", false, nullptr, failing(1.5e12), true, 1e10, 3,
         "Error en análisis: Sistema de ecuaciones mal condicionado (estado 1) (número de condición = 1.5e+12)"},
        {"failure without throwing", true, nullptr, failing(0.0), false, 0.0, -1, ""},
        {"an error of the back-end", false, nullptr,
         [](kelo::Fem*) -> bool { throw kelo::Error("Error en asignación de memoria: Matriz", 4); }, false, 0.0, 4,
         "Error en asignación de memoria: Matriz"},
        {"anything else", false, nullptr, [](kelo::Fem*) -> bool { throw std::runtime_error("x"); }, false, 0.0, 3,
         "Error indeterminado en solver"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Line model(c.sliding);
        ScriptedSolve solve(&model);
        if (c.copy) solve.copy = c.copy;
        if (c.solve) solve.solve_ = c.solve;
        if (c.kind == -2) {
            // The loads P move node 1 by P / k in X.
            EXPECT_FALSE(solve.solve(nullptr, c.throwOnError, c.limit));
            EXPECT_NEAR(model.u(1, 0, 1), 5.0 / 2e8, 1e-20);
            EXPECT_NEAR(model.u(1, 0, 2), 7.0 / 2e8, 1e-20);
            EXPECT_NEAR(model.force(0, 0, 1), -5.0, 1e-9);
            continue;
        }
        if (c.kind < 0) {
            EXPECT_TRUE(solve.solve(nullptr, c.throwOnError, c.limit));
        } else {
            try {
                solve.solve(nullptr, c.throwOnError, c.limit);
                ADD_FAILURE() << "no error";
            } catch (const kelo::Error& e) {
                EXPECT_EQ(e.kind_, c.kind);
                EXPECT_EQ(e.message_.substr(0, c.message.size()), c.message) << e.message_;
            }
        }
        // Nothing was written into the nodes.
        for (int s : {1, 2}) EXPECT_EQ(model.u(1, 0, s), 0.0);
        EXPECT_EQ(model.force(0, 0, 1), 0.0);
    }
    // A memory failure of the back-end leaves as what it is, for the analysis to make the memory error of.
    Line model;
    ScriptedSolve solve(&model);
    solve.solve_ = [](kelo::Fem*) -> bool { throw std::bad_alloc(); };
    EXPECT_THROW(solve.solve(nullptr, true, 0.0), std::bad_alloc);
}

constexpr double barStiffness = 2e11 * 1e-3;  // E A / L of each bar of the Line

// What the back-end hands back is checked before anything is written into the nodes. Without a condition limit
// its error is estimated on its factor: a solution within a hundred-millionth of the largest displacement
// leaves as it is, a worse one is refined on the same factor (so a spoilt solution comes back true), and
// without loads only rest is a solution. With a limit, a residual over the loads beyond limit x 1e-16 is
// refused. A solution that is not finite is a data error naming the state.
TEST(Solve, SolutionsAreCheckedAgainstTheEquations) {
    const std::string illConditioned = "Error en análisis: Sistema de ecuaciones mal condicionado (estado 1)";
    const std::string overflow = "Error en datos: Estado de cargas [1] con resultados no finitos";
    const double truth = 5.0 / barStiffness;
    const struct {
        const char* name;
        double limit;
        double factor;  // the free displacements handed back, times the true ones
        double add;     // and plus this
        bool unloaded;  // state 1 without its load: the true solution is rest
        double expected;      // the displacement written, when accepted
        const char* message;  // null: accepted
    } cases[] = {
        {"true solution", 0.0, 1.0, 0.0, false, truth, nullptr},
        {"rounding-sized error, kept", 0.0, 1.0 + 1e-9, 0.0, false, truth * (1.0 + 1e-9), nullptr},
        {"off by a thousandth, refined", 0.0, 1.0 + 1e-3, 0.0, false, truth, nullptr},
        {"nothing solved, refined", 0.0, 0.0, 0.0, false, truth, nullptr},
        {"at rest without loads", 0.0, 1.0, 0.0, true, 0.0, nullptr},
        {"moving without loads", 0.0, 1.0, 1e-20, true, 0.0, illConditioned.c_str()},
        {"not a number", 0.0, 1.0, std::nan(""), false, 0.0, overflow.c_str()},
        {"infinite", 0.0, 1.0, INFINITY, false, 0.0, overflow.c_str()},
        {"rounding-sized error within a limit", 1e10, 1.0 + 1e-9, 0.0, false, truth * (1.0 + 1e-9), nullptr},
        {"off by a thousandth beyond a limit", 1e10, 1.0 + 1e-3, 0.0, false, 0.0, illConditioned.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto script = [&c](ScriptedSolve& s) {
            s.solve_ = [&s, &c](kelo::Fem* m) {
                const bool failed = s.solveReally();
                for (int i = 0; i < s.displacementCopy_.size(); ++i)
                    if (!s.restrainedVector_[i]) s.displacementCopy_[i] = s.displacementCopy_[i] * c.factor + c.add;
                m->conditionNumber_ = 3.0;  // an estimate the back-end may have left
                return failed;
            };
        };
        Line model;
        if (c.unloaded) model.nodes_[1]->loads_[1][0] = 0.0;
        ScriptedSolve solve(&model);
        script(solve);
        if (c.message == nullptr) {
            EXPECT_FALSE(solve.solve(nullptr, true, c.limit));
            EXPECT_NEAR(model.u(1, 0, 1), c.expected, 1e-12 * truth);
            continue;
        }
        try {
            solve.solve(nullptr, true, c.limit);
            ADD_FAILURE() << "no error";
        } catch (const kelo::Error& e) {
            EXPECT_EQ(e.kind_, 3);
            EXPECT_EQ(e.message_.substr(0, std::strlen(c.message)), c.message) << e.message_;
        }
        EXPECT_EQ(model.u(1, 0, 1), 0.0);  // nothing written
        Line quiet;
        if (c.unloaded) quiet.nodes_[1]->loads_[1][0] = 0.0;
        ScriptedSolve again(&quiet);
        script(again);
        EXPECT_TRUE(again.solve(nullptr, false, c.limit));
    }
}

// A failure in state 2 keeps state 1's results.
TEST(Solve, StatesSolvedBeforeAFailureKeepTheirResults) {
    Line model;
    ScriptedSolve solve(&model);
    int calls = 0;
    solve.solve_ = [&](kelo::Fem*) { return ++calls == 2 || solve.solveReally(); };
    EXPECT_TRUE(solve.solve(nullptr, false, 1e10));
    EXPECT_NEAR(model.u(1, 0, 1), 5.0 / barStiffness, 1e-20);
    EXPECT_EQ(model.u(1, 0, 2), 0.0);
}

// The reactions are the rows of K u minus the loads at the prescribed equations, written over the loads only
// where a component is held; a held component with no equation of its own is left alone.
TEST(Solve, ReactionsReplaceTheLoadsAtTheSupports) {
    Line model;
    ScriptedSolve solve(&model);
    ASSERT_FALSE(solve.solve(nullptr, true, 0.0));
    for (int s : {1, 2}) {
        // The load P on node 1 moves it and node 2 by P / k in X (bar 1-2 carries nothing); the held Y stays 0.
        const double P = s == 1 ? 5.0 : 7.0;
        EXPECT_NEAR(model.u(1, 0, s), P / barStiffness, 1e-20);
        EXPECT_NEAR(model.u(2, 0, s), P / barStiffness, 1e-20);
        EXPECT_EQ(model.u(1, 1, s), 0.0);
        EXPECT_NEAR(model.force(0, 0, s), -P, 1e-9);  // reaction of node 0 in X
        EXPECT_EQ(model.force(1, 0, s), P);           // the load stays where X is free
        EXPECT_NEAR(model.force(1, 1, s), 0.0, 1e-9);
    }
}

TEST(Solve, DirectorCosines) {
    Line model;
    ScriptedSolve solve(&model);
    const double a = 0.3, c = std::cos(a), s = std::sin(a);
    struct Case {
        const char* name;
        std::vector<double> angles;
        int size;
        std::vector<std::vector<double>> T;
    } cases[] = {
        {"plane, two DOFs", {a}, 2, {{c, s}, {-s, c}}},
        {"plane, three DOFs", {a}, 3, {{c, s, 0}, {-s, c, 0}, {0, 0, 1}}},
        // x along Y (angles to X and Y: 90, 0 degrees), y along -X (180, 90): z = x times y = Z.
        {"space, x on Y", {M_PI / 2, 0, M_PI, M_PI / 2}, 3, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
        // x in the XY plane at 60 degrees, y = Z (third component from the first two).
        {"space, y on Z",
         {M_PI / 3, M_PI / 6, M_PI / 2, M_PI / 2},
         3,
         {{0.5, 0, std::sqrt(3) / 2}, {std::sqrt(3) / 2, 0, -0.5}, {0, 1, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Vector<double> angles(static_cast<int>(k.angles.size()));
        for (int i = 0; i < angles.size(); ++i) angles[i] = k.angles[i];
        Matrix<double> T(k.size, k.size, 7.0);
        solve.directorCosines(angles, T);
        for (int i = 0; i < k.size; ++i)
            for (int j = 0; j < k.size; ++j) EXPECT_NEAR(T[i][j], k.T[i][j], 1e-12) << i << "," << j;
    }
}

std::vector<std::string> texts;
bool answerYes(int channel, std::string text) {
    if (channel != -1 || !text.empty()) texts.push_back(text);
    return true;
}

TEST(Solve, ReportsPrerotationWhenAsked) {
    Line model;
    model.incline(2, M_PI / 4, 2);
    model.fem(nullptr, false);
    model.calculateElements(nullptr);
    ScriptedSolve solve(&model);
    texts.clear();
    ASSERT_FALSE(solve.solve(answerYes, true, 0.0));
    int rotated = 0;
    for (const std::string& t : texts) {
        if (t.rfind("Prerrotando", 0) == 0) {
            EXPECT_EQ(t, "Prerrotando nodos 2 (3)");
            ++rotated;
        }
    }
    EXPECT_EQ(rotated, 1);
}

}  // namespace

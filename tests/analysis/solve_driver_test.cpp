#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "analysis_test_model.h"
#include "kelo/analysis/Solve.h"
#include "kelo/core/Error.h"

using analysistest::Truss;
using kelo::Matrix;
using kelo::Vector;

namespace {

// A back-end whose steps do what the test says; a successful solve leaves u = 1e-3 at the free equations.
class ScriptedSolve : public kelo::Solve {
public:
    std::function<void()> copy = [] {};
    std::function<bool(kelo::Fem*)> solve_ = [](kelo::Fem*) { return false; };

    explicit ScriptedSolve(kelo::Fem* model) : Solve(model, true) {}
    void copySystem() override { copy(); }
    void readSystem() override {
        for (int i = 0; i < displacementVector_.size(); ++i)
            if (!restrainedVector_[i]) displacementVector_[i] = 1e-3;
    }
    bool solver(kelo::ProgressCallback, double) override { return solve_(model_); }
};

// Two bars in a line, 0 - 1 - 2, node 0 pinned, node 2 held in Y; states 1 and 2 load node 1.
struct Line : Truss {
    Line() : Truss(3) {
        node(0, 0);
        node(1, 0);
        node(2, 0);
        bar(0, 1);
        bar(1, 2);
        fix(0, 0);
        fix(0, 1);
        fix(1, 1);
        fix(2, 1);
        load(1, 0, 5.0, 1);
        load(1, 0, 7.0, 2);
        fem(nullptr, false);
        calculateElements(nullptr);
    }
};

TEST(Solve, FailuresOfTheBackEnd) {
    struct Case {
        const char* name;
        std::function<void()> copy;
        std::function<bool(kelo::Fem*)> solve;
        bool throwOnError;
        int kind;             // -1: no error, solve returns true
        const char* message;
    } cases[] = {
        {"copy fails", [] { throw std::bad_alloc(); }, nullptr, false, 3,
         "Error en asignación de memoria: Copiando sistema de ecuaciones"},
        {"copy raises an error", [] { throw kelo::Error("Error en asignación de memoria: Vector", 4); }, nullptr, true,
         3, "Error en asignación de memoria: Copiando sistema de ecuaciones"},
        {"singular", nullptr,
         [](kelo::Fem* m) {
             m->conditionNumber_ = 0.0;
             return true;
         },
         true, 3, "Error en análisis: Sistema de ecuaciones (estado 1) con matriz de rigidez singular"},
        {"ill-conditioned", nullptr,
         [](kelo::Fem* m) {
             m->conditionNumber_ = 1.5e12;
             return true;
         },
         true, 3,
         "Error en análisis: Sistema de ecuaciones mal condicionado (estado 1) (número de condición = 1.5e+12)"},
        {"failure without throwing", nullptr, [](kelo::Fem*) { return true; }, false, -1, nullptr},
        {"an error of the back-end", nullptr,
         [](kelo::Fem*) -> bool { throw kelo::Error("Error en asignación de memoria: Matriz", 4); }, false, 4,
         "Error en asignación de memoria: Matriz"},
        {"anything else", nullptr, [](kelo::Fem*) -> bool { throw std::runtime_error("x"); }, false, 3,
         "Error indeterminado en solver"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Line model;
        ScriptedSolve solve(&model);
        if (c.copy) solve.copy = c.copy;
        if (c.solve) solve.solve_ = c.solve;
        if (c.kind < 0) {
            EXPECT_TRUE(solve.solve(nullptr, c.throwOnError, 0.0));
        } else {
            try {
                solve.solve(nullptr, c.throwOnError, 0.0);
                ADD_FAILURE() << "no error";
            } catch (const kelo::Error& e) {
                EXPECT_EQ(e.kind_, c.kind);
                EXPECT_EQ(e.message_, c.message);
            }
        }
        // Nothing was written into the nodes.
        for (int s : {1, 2}) EXPECT_EQ(model.u(1, 0, s), 0.0);
        EXPECT_EQ(model.force(0, 0, 1), 0.0);
    }
}

// A failure in state 2 keeps state 1's results.
TEST(Solve, StatesSolvedBeforeAFailureKeepTheirResults) {
    Line model;
    ScriptedSolve solve(&model);
    int calls = 0;
    solve.solve_ = [&calls](kelo::Fem*) { return ++calls == 2; };
    EXPECT_TRUE(solve.solve(nullptr, false, 0.0));
    EXPECT_EQ(model.u(1, 0, 1), 1e-3);
    EXPECT_EQ(model.u(1, 0, 2), 0.0);
}

// The reactions are the rows of K u minus the loads at the prescribed equations, written over the loads only
// where a component is held; a held component with no equation of its own is left alone.
TEST(Solve, ReactionsReplaceTheLoadsAtTheSupports) {
    Line model;
    ScriptedSolve solve(&model);
    ASSERT_FALSE(solve.solve(nullptr, true, 0.0));
    const double k = 2e11 * 1e-3;  // E A / L of each bar
    for (int s : {1, 2}) {
        // Node 1 moves 1e-3 in X (and its held Y stays 0); node 2 moves 1e-3 in X.
        EXPECT_EQ(model.u(1, 0, s), 1e-3);
        EXPECT_EQ(model.u(1, 1, s), 0.0);
        EXPECT_NEAR(model.force(0, 0, s), -k * 1e-3, 1e-6);    // reaction of node 0 in X
        EXPECT_EQ(model.force(1, 0, s), s == 1 ? 5.0 : 7.0);  // the load stays where X is free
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

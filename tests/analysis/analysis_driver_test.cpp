#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "analysis_test_model.h"
#include "kelo/analysis/AnalysisStaticLineal.h"
#include "kelo/analysis/SolveOwnCholesky.h"
#include "kelo/core/Error.h"

#ifndef QORWIN_X86
#include "kelo/analysis/SolveEigenConjugategradient.h"
#include "kelo/analysis/SolveEigenSimplicial.h"
#endif

using analysistest::Path;
using analysistest::Truss;
using kelo::AnalysisStaticLineal;

namespace {

std::vector<std::pair<int, std::string>> reports;
bool capture(int channel, std::string text) {
    reports.emplace_back(channel, text);
    return false;
}

// A triangle: A (0, 0) pinned, B (4, 0) on rollers along X, C (2, 2) loaded in state 1 (and state 2 when
// the model has it).
struct Triangle : Truss {
    explicit Triangle(int states = 3) : Truss(states) {
        node(0, 0);
        node(4, 0);
        node(2, 2);
        bar(0, 1);
        bar(0, 2);
        bar(1, 2);
        fix(0, 0);
        fix(0, 1);
        fix(1, 1);
        load(2, 0, 10e3, 1);
        load(2, 1, -20e3, 1);
        if (states > 2) load(2, 1, -5e3, 2);
    }
};

kelo::Error analyzeError(Truss& model, bool throwOnError, double limit = 0.0) {
    AnalysisStaticLineal analysis(&model);
    try {
        analysis.analyze(nullptr, throwOnError, true, limit);
    } catch (const kelo::Error& e) {
        return e;
    }
    ADD_FAILURE() << "no error";
    return kelo::Error(-1);
}

void use(Truss& model, const Path& path) {
    model.storage_ = path.storage;
    model.iterative_ = path.iterative;
}

TEST(AnalysisStaticLineal, ChoosesTheSolverOfTheSettings) {
    struct Case {
        int storage;
        bool iterative;
        const char* solver;  // null: no solver for it
    } cases[] = {
        {0, false, "skyline"}, {1, false, "skyline"}, {2, false, "skyline"},
#ifndef QORWIN_X86
        {3, false, "sparse"},  {3, true, "iterative"},
#else
        {3, false, nullptr},   {3, true, nullptr},
#endif
        {0, true, nullptr},    {2, true, nullptr},    {4, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.storage) + (c.iterative ? " iterative" : ""));
        Triangle model;
        model.storage_ = c.storage;
        model.iterative_ = c.iterative;
        AnalysisStaticLineal analysis(&model);
        if (c.solver == nullptr) {
            for (bool throwOnError : {true, false}) {
                kelo::Error e = analyzeError(model, throwOnError);
                EXPECT_EQ(e.kind_, 4);
                EXPECT_EQ(e.message_, "Error en análisis: Solver no implementado");
            }
            continue;
        }
        ASSERT_FALSE(analysis.analyze(nullptr, true, true, 0.0));
        kelo::Solve* solver = analysis.solver_.get();
        ASSERT_NE(solver, nullptr);
        EXPECT_TRUE(solver->symmetric_);
        std::string kind = dynamic_cast<kelo::SolveOwnCholesky*>(solver) ? "skyline" : "?";
#ifndef QORWIN_X86
        if (dynamic_cast<kelo::SolveEigenSimplicial*>(solver)) kind = "sparse";
        if (dynamic_cast<kelo::SolveEigenConjugategradient*>(solver)) kind = "iterative";
#endif
        EXPECT_EQ(kind, c.solver);
    }
}

TEST(AnalysisStaticLineal, DefaultStorageOfTheBuild) {
    Triangle model;
#ifdef QORWIN_X86
    EXPECT_EQ(model.storage_, 2);
#else
    EXPECT_EQ(model.storage_, 3);
#endif
    EXPECT_FALSE(model.iterative_);
}

TEST(AnalysisStaticLineal, RefusesModelsWithoutStatesOrSupports) {
    struct Case {
        const char* name;
        int states;
        bool combination;     // the last state is a combination of the others
        bool baseSupport;     // A pinned in the base state (else in state 1 only)
        const char* message;  // null: the analysis runs
    } cases[] = {
        {"base state only", 1, false, true, "Error en análisis: No hay ningún estado de cargas definido"},
        {"base and a combination", 2, true, true, "Error en análisis: No hay ningún estado de cargas definido"},
        {"supports of state 1 only", 3, false, false,
         "Error en análisis: El estado de cargas 2 no tiene ningún desplazamiento impuesto"},
        {"supports of the base state", 3, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Truss model(c.states);
        model.node(0, 0);
        model.node(1, 0);
        model.bar(0, 1);
        int state = c.baseSupport ? 0 : 1;
        model.fix(0, 0, state);
        model.fix(0, 1, state);
        model.fix(1, 1, state);
        if (c.combination) model.combine(1, {});
        if (c.message == nullptr) {
            AnalysisStaticLineal analysis(&model);
            EXPECT_FALSE(analysis.analyze(nullptr, true, true, 0.0));
            continue;
        }
        kelo::Error e = analyzeError(model, true);
        EXPECT_EQ(e.kind_, 3);
        EXPECT_EQ(e.message_, c.message);
        AnalysisStaticLineal quiet(&model);
        EXPECT_TRUE(quiet.analyze(nullptr, false, true, 0.0));
    }
}

// A square frame of four bars without a diagonal is a mechanism; a triangle whose loaded node lies a hair off
// the line of its two bars is nearly one. Every direct path refuses the mechanism as singular; the near
// mechanism is refused by the condition limit on the skyline paths only (and only with a limit): the sparse
// path tests no limit, and solves it as the skyline paths do without one.
TEST(AnalysisStaticLineal, RefusesMechanismsOnEveryDirectPath) {
    auto square = [](Truss& m) {
        m.node(0, 0);
        m.node(1, 0);
        m.node(1, 1);
        m.node(0, 1);
        m.bar(0, 1);
        m.bar(1, 2);
        m.bar(2, 3);
        m.bar(3, 0);
        m.fix(0, 0);
        m.fix(0, 1);
        m.fix(1, 1);
        m.load(2, 0, 1e3, 1);
    };
    auto flat = [](Truss& m) {
        m.node(0, 0);
        m.node(4, 0);
        m.node(2, 1e-5);
        m.bar(0, 2);
        m.bar(1, 2);
        m.fix(0, 0);
        m.fix(0, 1);
        m.fix(1, 0);
        m.fix(1, 1);
        m.load(2, 1, -1e3, 1);
    };
    const std::string singular = "Error en análisis: Sistema de ecuaciones (estado 1) con matriz de rigidez singular";
    const std::string illHead = "Error en análisis: Sistema de ecuaciones mal condicionado (estado 1) (número de "
                                "condición = ";
    for (const Path& path : analysistest::paths()) {
        if (path.iterative) continue;
        SCOPED_TRACE(path.name);
        {
            Truss m(2);
            square(m);
            use(m, path);
            for (double limit : {0.0, 1e10}) {
                kelo::Error e = analyzeError(m, true, limit);
                EXPECT_EQ(e.kind_, 3);
                EXPECT_EQ(e.message_, singular);
                EXPECT_EQ(m.conditionNumber_, 0.0);
            }
            AnalysisStaticLineal quiet(&m);
            EXPECT_TRUE(quiet.analyze(nullptr, false, true, 1e10));
        }
        {
            Truss m(2);
            flat(m);
            use(m, path);
            if (path.storage == 3) {
                AnalysisStaticLineal limited(&m);
                EXPECT_FALSE(limited.analyze(nullptr, true, true, 1e10));
                EXPECT_EQ(m.conditionNumber_, 0.0);
            } else {
                kelo::Error e = analyzeError(m, true, 1e10);
                EXPECT_EQ(e.kind_, 3);
                EXPECT_EQ(e.message_.substr(0, illHead.size()), illHead);
                EXPECT_EQ(e.message_.back(), ')');
                EXPECT_GT(m.conditionNumber_, 1e10);
                EXPECT_LT(m.conditionNumber_, 1e14);
            }
            AnalysisStaticLineal loose(&m);
            EXPECT_FALSE(loose.analyze(nullptr, true, true, 0.0));
            EXPECT_EQ(m.conditionNumber_, 0.0);
            EXPECT_LT(m.u(2, 1, 1), 0.0);
        }
    }
}

// Every solver path gives the same displacements and reactions, and they balance the loads.
TEST(AnalysisStaticLineal, EveryPathGivesTheSameResults) {
    // A small girder: two chords of 5 nodes, verticals and diagonals, pinned and on rollers, loads on top.
    auto build = [](Truss& m) {
        for (int i = 0; i < 5; ++i) {
            m.node(i, 0);
            m.node(i, 1);
        }
        for (int i = 0; i < 5; ++i) {
            m.bar(2 * i, 2 * i + 1);
            if (i < 4) {
                m.bar(2 * i, 2 * i + 2);
                m.bar(2 * i + 1, 2 * i + 3);
                m.bar(2 * i, 2 * i + 3);
            }
        }
        m.fix(0, 0);
        m.fix(0, 1);
        m.fix(8, 1);
        m.fix(9, 0, 2, 0.001);  // a settlement in state 2 only
        for (int i = 0; i < 5; ++i) m.load(2 * i + 1, 1, -1e4, 1);
        m.load(5, 0, 3e3, 2);
    };
    std::vector<double> first;
    for (const Path& path : analysistest::paths()) {
        SCOPED_TRACE(path.name);
        Truss m(3);
        build(m);
        use(m, path);
        AnalysisStaticLineal analysis(&m);
        ASSERT_FALSE(analysis.analyze(nullptr, true, true, 1e12));
        std::vector<double> results;
        for (int s = 1; s <= 2; ++s) {
            double sumX = 0, sumY = 0;
            for (int n = 0; n < 10; ++n) {
                for (int d = 0; d < 2; ++d) results.push_back(m.u(n, d, s));
                sumX += m.force(n, 0, s);
                sumY += m.force(n, 1, s);
            }
            // Reactions replace the loads at the supports: the forces in the nodes balance.
            EXPECT_NEAR(sumX, 0.0, 1e-6 * 5e4);
            EXPECT_NEAR(sumY, 0.0, 1e-6 * 5e4);
        }
        EXPECT_DOUBLE_EQ(m.u(9, 0, 2), 0.001);
        EXPECT_GT(m.maxDisplacement_, 0.0);
        if (first.empty()) {
            first = results;
            continue;
        }
        for (std::size_t k = 0; k < results.size(); ++k) {
            EXPECT_NEAR(results[k], first[k], 1e-7 * std::abs(first[k]) + 1e-12) << k;
        }
    }
}

// The roller of B turned to 30 degrees in state 1 only: state 1's reaction at B points along the support
// direction and B moves across it; state 2 (the same loads, B on plain rollers along X) is solved as if state 1
// had never been turned.
TEST(AnalysisStaticLineal, InclinedSupportTurnsOnlyItsOwnState) {
    const double angle = M_PI / 6;
    for (const Path& path : analysistest::paths()) {
        SCOPED_TRACE(path.name);
        Truss m(3);
        m.node(0, 0);
        m.node(4, 0);
        m.node(2, 2);
        m.bar(0, 1);
        m.bar(0, 2);
        m.bar(1, 2);
        m.fix(0, 0);
        m.fix(0, 1);
        m.incline(1, angle, 1);
        m.fix(1, 1, 2);
        for (int s : {1, 2}) {
            m.load(2, 0, 10e3, s);
            m.load(2, 1, -20e3, s);
        }
        use(m, path);
        AnalysisStaticLineal analysis(&m);
        ASSERT_FALSE(analysis.analyze(nullptr, true, true, 0.0));

        const double c = std::cos(angle), s = std::sin(angle);
        // B does not move along the support direction; its reaction lies along it.
        EXPECT_NEAR(c * m.u(1, 0, 1) + s * m.u(1, 1, 1), 0.0, 1e-12);
        EXPECT_NEAR(m.force(1, 0, 1) * s - m.force(1, 1, 1) * c, 0.0, 1e-6);
        EXPECT_GT(std::abs(m.force(1, 0, 1)), 1.0);
        // Equilibrium of state 1.
        EXPECT_NEAR(m.force(0, 0, 1) + m.force(1, 0, 1) + 10e3, 0.0, 1e-6);
        EXPECT_NEAR(m.force(0, 1, 1) + m.force(1, 1, 1) - 20e3, 0.0, 1e-6);

        // State 2 alone in a model without the turned support.
        Truss plain(2);
        plain.node(0, 0);
        plain.node(4, 0);
        plain.node(2, 2);
        plain.bar(0, 1);
        plain.bar(0, 2);
        plain.bar(1, 2);
        plain.fix(0, 0);
        plain.fix(0, 1);
        plain.fix(1, 1);
        plain.load(2, 0, 10e3, 1);
        plain.load(2, 1, -20e3, 1);
        use(plain, path);
        AnalysisStaticLineal alone(&plain);
        ASSERT_FALSE(alone.analyze(nullptr, true, true, 0.0));
        for (int n = 0; n < 3; ++n) {
            for (int d = 0; d < 2; ++d) {
                EXPECT_NEAR(m.u(n, d, 2), plain.u(n, d, 1), 1e-9 * std::abs(plain.u(n, d, 1)) + 1e-15);
                EXPECT_NEAR(m.force(n, d, 2), plain.force(n, d, 1), 1e-6);
            }
        }
        // B's X reaction is not written in state 2 (X free there): it keeps its load, 0.
        EXPECT_EQ(m.force(1, 0, 2), 0.0);
    }
}

// Two simple states with the same loads and a support turned in the base state give the same results.
TEST(AnalysisStaticLineal, InclinedSupportOfTheBaseStateHoldsInEveryState) {
    for (const Path& path : analysistest::paths()) {
        SCOPED_TRACE(path.name);
        Truss m(3);
        m.node(0, 0);
        m.node(4, 0);
        m.node(2, 2);
        m.bar(0, 1);
        m.bar(0, 2);
        m.bar(1, 2);
        m.fix(0, 0);
        m.fix(0, 1);
        m.incline(1, M_PI / 2);  // 90 degrees: a roller along X, its reaction in Y only
        for (int s : {1, 2}) m.load(2, 1, -20e3, s);
        use(m, path);
        AnalysisStaticLineal analysis(&m);
        ASSERT_FALSE(analysis.analyze(nullptr, true, true, 0.0));
        for (int n = 0; n < 3; ++n) {
            for (int d = 0; d < 2; ++d) {
                EXPECT_NEAR(m.u(n, d, 1), m.u(n, d, 2), 1e-12) << n << " " << d;
                EXPECT_NEAR(m.force(n, d, 1), m.force(n, d, 2), 1e-6) << n << " " << d;
            }
        }
        EXPECT_NEAR(m.force(1, 1, 1), 10e3, 1e-6);
        EXPECT_EQ(m.force(1, 0, 1), 0.0);  // below the 1e-6 flag: not written
    }
}

TEST(AnalysisStaticLineal, CombinationStates) {
    Triangle m(5);
    m.combine(3, {{1, 1.5}, {2, -0.5}});
    m.combine(4, {});
    m.fix(2, 0, 2);  // C held in X in state 2 only: the combination's flags are the union
    AnalysisStaticLineal analysis(&m);
    ASSERT_FALSE(analysis.analyze(nullptr, true, true, 0.0));
    for (int n = 0; n < 3; ++n) {
        for (int d = 0; d < 2; ++d) {
            EXPECT_DOUBLE_EQ(m.u(n, d, 3), 1.5 * m.u(n, d, 1) - 0.5 * m.u(n, d, 2));
            EXPECT_DOUBLE_EQ(m.force(n, d, 3), 1.5 * m.force(n, d, 1) - 0.5 * m.force(n, d, 2));
            EXPECT_EQ(m.nodes_[n]->restrained_[3][d],
                      m.nodes_[n]->restrained_[1][d] || m.nodes_[n]->restrained_[2][d]);
            EXPECT_EQ(m.u(n, d, 4), 0.0);
            EXPECT_EQ(m.force(n, d, 4), 0.0);
        }
    }
    EXPECT_TRUE(m.nodes_[2]->restrained_[3][0]);
}

TEST(AnalysisStaticLineal, ReportsProgress) {
    for (const Path& path : analysistest::paths()) {
        SCOPED_TRACE(path.name);
        Triangle m;
        use(m, path);
        m.iterations_ = 0;
        m.progressChannel_ = 5;  // questions come on -1 whatever the channel
        AnalysisStaticLineal analysis(&m);
        reports.clear();
        ASSERT_FALSE(analysis.analyze(capture, true, true, 0.0));
        std::vector<std::string> texts;
        for (auto& r : reports) {
            if (r.first == -1) {
                EXPECT_EQ(r.second, "");  // questions only
                continue;
            }
            EXPECT_EQ(r.first, m.progressChannel_);
            texts.push_back(r.second);
        }
        std::string ite = path.iterative ? " resuelto (ite = " + std::to_string(m.iterations_) + ")" : " resuelto";
        for (int s : {1, 2}) {
            std::string n = std::to_string(s);
            auto at = std::find(texts.begin(), texts.end(), "Copiando sistema de ecuaciones " + n);
            ASSERT_NE(at, texts.end()) << n;
            ASSERT_LT(at + 2, texts.end());
            EXPECT_EQ(at[1], "Resolviendo sistema de ecuaciones " + n);
            EXPECT_EQ(at[2], "Sistema de ecuaciones " + n + ite);
        }
        if (path.iterative) {
            EXPECT_GT(m.iterations_, 0);
        }
        ASSERT_FALSE(texts.empty());
        EXPECT_TRUE(std::regex_match(texts.back(), std::regex("An\xE1lisis finalizado \\(tiempo = [ 0-9]{1,}\\.[0-9]{2}\\)")))
            << texts.back();
    }
}

TEST(AnalysisStaticLineal, MaximaAndRepeatedAnalyses) {
    Triangle m;
    AnalysisStaticLineal analysis(&m);
    ASSERT_FALSE(analysis.analyze(nullptr, true, true, 0.0));
    double largest = 0;
    for (int n = 0; n < 3; ++n)
        for (int s : {1, 2})
            for (int d = 0; d < 2; ++d) largest = std::max(largest, std::abs(m.u(n, d, s)));
    EXPECT_EQ(m.maxDisplacement_, largest);

    // The loads doubled: the second analysis replaces the solver and every result.
    double before = m.u(2, 1, 1);
    for (int s : {1, 2}) {
        m.nodes_[2]->forces_[s][0] *= 2;
        m.nodes_[2]->forces_[s][1] *= 2;
    }
    ASSERT_FALSE(analysis.analyze(nullptr, true, true, 0.0));
    EXPECT_NEAR(m.u(2, 1, 1), 2 * before, 1e-12 * std::abs(before));

    // No load at all: every maximum floors at 1.
    Truss still(2);
    still.node(0, 0);
    still.node(1, 0);
    still.bar(0, 1);
    still.fix(0, 0);
    still.fix(0, 1);
    still.fix(1, 1);
    AnalysisStaticLineal quiet(&still);
    ASSERT_FALSE(quiet.analyze(nullptr, true, true, 0.0));
    EXPECT_EQ(still.maxDisplacement_, 1.0);
    EXPECT_EQ(still.maxStrain_, 1.0);
    EXPECT_EQ(still.maxStress_, 1.0);
}

TEST(AnalysisStaticLineal, RepeatedAnalysesOfOneAnalysisMatchFreshOnes) {
    // One analysis object is used again and again (the sparse solver keeps the symbolic analysis of the last
    // pattern): new areas keep the pattern, a bar switched off changes it, switched on again restores it. Each
    // result equals, bit for bit, that of an analysis made afresh.
    Triangle m;
    const int d = m.node(4, 2);  // D, held by A-D and C-D; the brace B-D joins two free components
    m.bar(0, d);
    m.bar(2, d);
    const int brace = m.bar(1, d, 5e-4);
    AnalysisStaticLineal kept(&m);
    struct Step {
        const char* name;
        double area;       // of bar 0
        bool braceActive;
    } steps[] = {{"first", 1e-3, true}, {"new areas", 3e-3, true}, {"brace off", 3e-3, false},
                 {"brace on", 2e-3, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        m.elements_[0]->values_[0] = step.area;
        m.elements_[brace]->active_ = step.braceActive;
        ASSERT_FALSE(kept.analyze(nullptr, true, true, 1e12));
        std::vector<double> results;
        for (int n = 0; n < 4; ++n)
            for (int c = 0; c < 2; ++c) results.push_back(m.u(n, c, 1));
        const double condition = m.conditionNumber_;
        AnalysisStaticLineal fresh(&m);
        ASSERT_FALSE(fresh.analyze(nullptr, true, true, 1e12));
        std::size_t k = 0;
        for (int n = 0; n < 4; ++n)
            for (int c = 0; c < 2; ++c) EXPECT_EQ(m.u(n, c, 1), results[k++]) << n << " " << c;
        EXPECT_EQ(m.conditionNumber_, condition);
    }
}

}  // namespace

// The analysis never hands back a solution that does not satisfy its own equations, nor a result that is not
// finite: a mechanism that rounding lets factorise ends as a singular system on every direct path and with any
// condition limit, and an overflow ends with a data error naming the load state. Models are read from the
// library's input text, as the tools and the window read them.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis_test_model.h"
#include "portal_frame_text.h"
#include "kelo/analysis/AnalysisStaticLineal.h"
#include "kelo/analysis/Fem.h"
#include "kelo/core/Error.h"
#include "kelo/language/Language.h"
#include "kelo/language/LanguageFem.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"

using analysistest::Path;
using analysistest::portal;
using kelo::AnalysisStaticLineal;

namespace {

struct Frame : kelo::Fem {
    explicit Frame(const std::string& text, const Path& path) {
        kelo::LanguageFem::initialize();
        read(text.c_str(), false, true, 0);
        storage_ = path.storage;
        iterative_ = path.iterative;
    }
};

// The error an analysis with throwOnError raises, or kind -1 when it solves.
kelo::Error analysisError(kelo::Fem& model, double limit) {
    AnalysisStaticLineal analysis(&model);
    try {
        analysis.analyze(nullptr, true, true, limit);
    } catch (const kelo::Error& e) {
        return e;
    }
    return kelo::Error("", -1);
}

std::vector<Path> directPaths() {
    std::vector<Path> direct;
    for (const Path& path : analysistest::paths())
        if (!path.iterative) direct.push_back(path);
    return direct;
}

// Held at one foot only, the frame turns about it (pinned) or also slides up and down (held in x only). The
// free rotation leaves a pivot that rounding makes tiny but positive, so the factorisations succeed and
// would hand back rotations of 1e10 rad and reactions that do not balance the loads. Without a condition
// limit, and on the sparse path (which tests none), only the checks of the solution can tell.
TEST(AnalysisResultsCheck, AMechanismIsNeverSolved) {
    const std::string singular = "Error en análisis: Sistema de ecuaciones (estado 1) con matriz de rigidez singular";
    const std::string illConditioned = "Error en análisis: Sistema de ecuaciones mal condicionado (estado 1)";
    const struct {
        const char* name;
        const char* supports;
    } cases[] = {{"pinned at one foot", "1 0 0 0 LIBRE"}, {"held in x at one foot", "1 0 0 LIBRE LIBRE"}};
    for (const auto& c : cases) {
        for (const Path& path : directPaths()) {
            for (double limit : {0.0, 1e10}) {
                SCOPED_TRACE(std::string(c.name) + ", " + path.name + ", limit " + std::to_string(limit));
                Frame frame(portal({{"1,4 0 0 0 0", c.supports}}), path);
                kelo::Error e = analysisError(frame, limit);
                EXPECT_EQ(e.kind_, 3);
                if (limit > 0.0 && path.storage != 3 && e.message_ != singular) {
                    // The skyline paths' condition test may refuse it first, with its own estimate.
                    EXPECT_EQ(e.message_.rfind(illConditioned, 0), 0u) << e.message_;
                    EXPECT_GT(frame.conditionNumber_, limit);
                } else {
                    EXPECT_EQ(e.message_, singular);
                    EXPECT_EQ(frame.conditionNumber_, 0.0);
                }

                Frame quiet(portal({{"1,4 0 0 0 0", c.supports}}), path);
                AnalysisStaticLineal analysis(&quiet);
                EXPECT_TRUE(analysis.analyze(nullptr, false, true, limit));
            }
        }
    }
}

// The check lets every sound solution through, on every path, the iterative one included: the clamped frame
// solves, and its reactions balance the loads of each simple state.
TEST(AnalysisResultsCheck, ASoundFrameSolvesOnEveryPath) {
    for (const Path& path : analysistest::paths()) {
        SCOPED_TRACE(path.name);
        Frame frame(portal(), path);
        AnalysisStaticLineal analysis(&frame);
        ASSERT_FALSE(analysis.analyze(nullptr, true, true, 0.0));
        const struct {
            int state;
            double fx, fy;  // the applied loads' resultant
        } balances[] = {{1, 1e4, 0.0}, {2, 0.0, -3e4}};
        for (const auto& b : balances) {
            double rx = 0.0, ry = 0.0;
            for (kelo::Point* point : {frame.points_[0], frame.points_[3]}) {
                rx += point->node_->forces_[b.state][0];
                ry += point->node_->forces_[b.state][1];
            }
            EXPECT_NEAR(rx + b.fx, 0.0, 1e-6 * 3e4) << b.state;
            EXPECT_NEAR(ry + b.fy, 0.0, 1e-6 * 3e4) << b.state;
        }
    }
}

// Data so large or so small that the results overflow: no path hands them back; the analysis ends with the
// data error of the first state whose results are not finite (also where the factorisation or the iteration
// overflows before any result is made), and without throwOnError returns true.
TEST(AnalysisResultsCheck, ResultsThatAreNotFiniteAreADataError) {
    auto overflow = [](int state) {
        return "Error en datos: Estado de cargas [" + std::to_string(state) + "] con resultados no finitos";
    };
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> replacements;
        std::string message;
    } cases[] = {
        {"point load of 1e308", {{"2 1 1e4 0 0", "2 1 1e308 0 0"}}, overflow(1)},
        {"line load of 1e308", {{"2 2 UNIFORME 0 -5e3", "2 2 UNIFORME 0 -1e308"}}, overflow(2)},
        {"load of 1e200 on a soft frame",
         {{"2 1 1e4 0 0", "2 1 1e200 0 0"}, {"1 YOUNG 2.1e11 DENSIDAD 7850", "1 YOUNG 1e-200 DENSIDAD 7850"}},
         overflow(1)},
        {"support displacement of 1e308", {{"1,4 0 0 0 0", "1 0 1e308 0 0\r\n4 0 0 0 0"}}, overflow(1)},
        {"modulus of 1e308", {{"1 YOUNG 2.1e11 DENSIDAD 7850", "1 YOUNG 1e308 DENSIDAD 7850"}}, overflow(1)},
        {"area of 1e308", {{"1 5e-3 4e-5", "1 1e308 4e-5"}}, overflow(1)},
        {"modulus of 1e-300", {{"1 YOUNG 2.1e11 DENSIDAD 7850", "1 YOUNG 1e-300 DENSIDAD 7850"}}, overflow(1)},
        // The simple states are finite; their combination overflows.
        {"combination that overflows",
         {{"2 1 1e4 0 0", "2 1 1e150 0 0"}, {"3 1 1.5 2 1.35", "3 1 1e160 2 1.35"}},
         overflow(3)},
    };
    for (const auto& c : cases) {
        for (const Path& path : analysistest::paths()) {
            SCOPED_TRACE(std::string(c.name) + ", " + path.name);
            Frame frame(portal(c.replacements), path);
            kelo::Error e = analysisError(frame, 0.0);
            EXPECT_EQ(e.kind_, 3) << e.message_;
            EXPECT_EQ(e.message_, c.message);

            Frame quiet(portal(c.replacements), path);
            AnalysisStaticLineal analysis(&quiet);
            EXPECT_TRUE(analysis.analyze(nullptr, false, true, 0.0));
        }
    }
}

// The new messages read in English too, with no word left untranslated.
TEST(AnalysisResultsCheck, MessagesInEnglish) {
    kelo::LanguageFem::initialize();
    const int language = kelo::Language::language_;
    kelo::Language::language_ = 1;
    kelo::Language::errorHook_ = [](const char* word) { ADD_FAILURE() << "untranslated: " << word; };
    const struct {
        const char* spanish;
        const char* english;
    } cases[] = {
        {"Error en datos: Estado de cargas [2] con resultados no finitos",
         "Error in data: Load case [2] with non-finite results"},
        {"Error en datos: Línea [7] con número de divisiones excesivo",
         "Error in data: Line [7] with excessive number of divisions"},
        {"Error en asignación de memoria: Mallando", "Error in allocation of memory: Meshing"},
    };
    for (const auto& c : cases) EXPECT_EQ(std::string(kelo::Language::translate(c.spanish, 0, 0)), c.english);
    kelo::Language::errorHook_ = nullptr;
    kelo::Language::language_ = language;
}

}  // namespace

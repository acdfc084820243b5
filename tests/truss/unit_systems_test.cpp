// The results of a model do not depend on the units its data are written in, nor on limits that bind nothing.
// A layout written in SI or kN-based units instead of the usual ones weighs a millionth as much, in its
// programme and all through a run; a joint domain widened far beyond the truss leaves every mass as it was.
#include <cmath>
#include <string>
#include <vector>

#include "kelo/core/Error.h"
#include "first_programme_support.h"
#include "optimization_run_support.h"
#include "optimization_test_support.h"
#include "unit_systems_support.h"

using namespace optimization_test;
using optimization_run::Layout;
using unit_systems::UnitSystem;

namespace {

using optimization_run::leftEdge;
constexpr double P = optimization_run::windowLoad;

// The optimum of the ground structure's programme, as the start of a run solves it.
double programmeOptimum(const std::string& text) { return first_programme::firstProgramme(text, 2147483647).optimum; }

// The masses of the states a whole run stores (state 0, the ground structure, has none).
std::vector<double> runMasses(const std::string& text) {
    Truss run(text);
    try {
        run.optimization->optimize();
    } catch (const kelo::Error& e) {
        EXPECT_EQ(e.kind_, 2) << e.message_;
    }
    std::vector<double> masses;
    for (int s = 1; s < run.model.iterationsStored_; ++s) masses.push_back(run.model.historyValues_[1][s]);
    return masses;
}

}  // namespace

// A cantilever, a bridge on two pins and two loads with a weaker compression, each in the written, SI and
// kN-based units: the programme's optimum is the written one times a millionth to 1e-7, and a whole run
// stores as many states, each a millionth of the written one's mass to 0.05 %.
TEST(UnitSystems, TheProgrammeAndAWholeRunWeighTheSameInAnyUnits) {
    HooksScope scope;
    const Layout layouts[] = {
        {"Cantilever8x8", 8, 8, 2, 1, leftEdge(8), {{7, 0, 0, -1}}, 4},
        {"BridgeOnTwoPins9x5", 9, 5, 2, 1, {{0, 0, true, true}, {8, 0, true, true}}, {{4, 0, 0, -P}}, 4},
        {"BridgeTwoLoadsHalfCompression10x5", 10, 5, 3, 1, {{0, 0, true, true}, {9, 0, false, true}},
         {{3, 0, 0, -P}, {6, 0, P, -P}}, 3, 0.5},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::string text = unit_systems::layoutText(layout, unit_systems::written);
        const double optimum = programmeOptimum(text);
        const std::vector<double> masses = runMasses(text);
        ASSERT_FALSE(masses.empty());
        for (const UnitSystem& u : {unit_systems::si, unit_systems::kilonewtons}) {
            SCOPED_TRACE(u.name);
            const std::string other = unit_systems::layoutText(layout, u);
            EXPECT_NEAR(programmeOptimum(other) / u.mass, optimum, 1e-7 * std::fabs(optimum));
            const std::vector<double> otherMasses = runMasses(other);
            ASSERT_EQ(otherMasses.size(), masses.size());
            for (std::size_t s = 0; s < masses.size(); ++s)
                EXPECT_NEAR(otherMasses[s] / u.mass, masses[s], 5e-4 * masses[s]) << "state " << s + 1;
        }
    }
}

// The 5 x 5 cantilever whose joints and new joints may move anywhere in [-W, W]^2: nothing binds, and every
// width from 1e3 to 8e307 (near the largest whose domain has a size) stores the same states, with the masses of
// W = 1e3 to 1e-6.
TEST(WideLimits, LimitsThatBindNothingLeaveTheRunAsItIs) {
    HooksScope scope;
    const Layout layout{"Cantilever5x5", 5, 5, 2, 1, leftEdge(5), {{4, 0, 0, -1}}, 10};
    const std::string domain = "   X 0 2   Y 0 1";
    auto widened = [&](const char* w) {
        std::string text = optimization_run::layoutText(layout);
        const std::string wide = std::string("   X -") + w + " " + w + "   Y -" + w + " " + w;
        for (std::size_t at = text.find(domain); at != std::string::npos; at = text.find(domain, at))
            text.replace(at, domain.size(), wide);
        return text;
    };
    const std::vector<double> reference = runMasses(widened("1e3"));
    ASSERT_EQ(reference.size(), 10u);
    for (const char* w : {"1e10", "1e15", "1e20", "1e300", "8e307"}) {
        SCOPED_TRACE(w);
        const std::vector<double> masses = runMasses(widened(w));
        ASSERT_EQ(masses.size(), reference.size());
        for (std::size_t s = 0; s < masses.size(); ++s)
            EXPECT_NEAR(masses[s], reference[s], 1e-6 * reference[s]) << "state " << s + 1;
    }
}

// The same cantilever with its domain widened along one direction only. Along its length: the tolerances on
// joints' places keep to the truss's size across it (from about 5e4, a grid's joints near a border counted as
// one, and a stored state's mass was not its bars'). Across it: a geometry retry pushes a joint on the load's
// line towards the middle of its limits, which is that line itself (before, the rounding of limits 1e9 or 3e9
// away decided the side, and the run took another path). Every width from 1e3 to 1e20 stores the same states.
TEST(WideLimits, LimitsWideAlongOneDirectionOnlyLeaveTheRunAsItIs) {
    HooksScope scope;
    const Layout layout{"Cantilever5x5", 5, 5, 2, 1, leftEdge(5), {{4, 0, 0, -1}}, 10};
    const std::string given = optimization_run::layoutText(layout);
    const std::string domain = "   X 0 2   Y 0 1";
    auto widened = [&](bool alongX, const std::string& w) {
        const std::string wide = alongX ? "   X -" + w + " " + w + "   Y 0 1" : "   X 0 2   Y -" + w + " " + w;
        std::string text = given;
        for (std::size_t at = text.find(domain); at != std::string::npos; at = text.find(domain, at + wide.size()))
            text.replace(at, domain.size(), wide);
        return text;
    };
    for (bool alongX : {true, false}) {
        const std::vector<double> reference = runMasses(widened(alongX, "1e3"));
        ASSERT_EQ(reference.size(), 10u);
        for (const char* w : {"1e5", "1e9", "3e9", "1e20"}) {
            SCOPED_TRACE(std::string(alongX ? "X " : "Y ") + w);
            Truss run(widened(alongX, w));
            // Along the length each state is also checked as it is stored, while its joints are the model's.
            int checked = 1;
            if (alongX)
                kelo::Optimization::hooks_.traceOptimization = [&](kelo::Optimization&) {
                    for (; checked < run.model.iterationsStored_; ++checked)
                        EXPECT_EQ(optimization_run::checkState(run.model, checked), "") << "state " << checked;
                };
            try {
                run.optimization->optimize();
            } catch (const kelo::Error& e) {
                EXPECT_EQ(e.kind_, 2) << e.message_;
            }
            kelo::Optimization::hooks_.traceOptimization = nullptr;
            ASSERT_EQ(run.model.iterationsStored_, 11);
            for (int s = 1; s < run.model.iterationsStored_; ++s)
                EXPECT_NEAR(run.model.historyValues_[1][s], reference[s - 1], 1e-6 * reference[s - 1])
                    << "state " << s;
        }
    }
}

// Limits whose distance apart is beyond the largest double leave the domain without a size: the reader refuses
// them, naming the direction and the limit (limits of 8e307 either way are read, above).
TEST(WideLimits, LimitsTooFarApartForADomainAreRefused) {
    const Layout layout{"Cantilever5x5", 5, 5, 2, 1, leftEdge(5), {{4, 0, 0, -1}}, 3};
    const std::string text = optimization_run::layoutText(layout);
    auto with = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        const std::size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos);
        return t.replace(at, from.size(), to);
    };
    EXPECT_EQ(femqor_test::readError(with("NUEVOS   BORDE   X 0 2", "NUEVOS   BORDE   X -1e308 1e308")),
              "Error en datos: Restricciones de optimización [X] con límite no válido [-1e308]");
    EXPECT_EQ(femqor_test::readError(with("   6   BORDE   X 0 2   Y 0 1", "   6   BORDE   X 0 2   Y -1e308 1.7e308")),
              "Error en datos: Restricciones de optimización [Y] con límite no válido [1.7e308]");
}

// The programme of a large ground structure is grown from each joint's shortest bars instead of being solved
// whole. It must end at the whole programme's optimum, on layouts of every kind of support and load.
#include <cmath>
#include <string>
#include <vector>

#include "first_programme_support.h"
#include "optimization_run_support.h"
#include "optimization_test_support.h"
#include "unit_systems_support.h"

using namespace optimization_test;
using first_programme::firstProgramme;
using first_programme::Outcome;
using optimization_run::Layout;

namespace {

using optimization_run::leftEdge;
constexpr double P = optimization_run::windowLoad;

}  // namespace

// Over a table of grids (cantilevers, bridges on a pin and a roller and on two pins, unequal allowables), the
// grown programme ends at the optimum of the whole one (to the solver's tolerance), in the plain pass and in the
// perturbed one a mechanism sends it to, and its layout is a truss of the same degree and sized mass. So it does
// in SI units, where every limit of the programme is about 3e-5, with a millionth of the written optimum.
TEST(GrownProgramme, EndsAtTheOptimumOfTheWholeProgramme) {
    HooksScope scope;
    const Layout layouts[] = {
        {"Cantilever6x6", 6, 6, 2, 1, leftEdge(6), {{5, 0, 0, -P}}, 1},
        {"Cantilever11x6", 11, 6, 2, 1, leftEdge(6), {{10, 0, 0, -P}}, 1},
        {"CantileverLoadedMidHeight9x7", 9, 7, 2, 1, leftEdge(7), {{8, 3, 0, -P}}, 1},
        {"CantileverFromTwoCorners10x6", 10, 6, 3, 1, {{0, 0, true, true}, {0, 5, true, true}}, {{9, 0, 0, -P}}, 1},
        {"BridgeOnAPinAndARoller11x5", 11, 5, 3, 1, {{0, 0, true, true}, {10, 0, false, true}}, {{5, 0, 0, -P}}, 1},
        {"BridgeOnTwoPins9x5", 9, 5, 3, 1, {{0, 0, true, true}, {8, 0, true, true}}, {{4, 0, 0, -P}}, 1},
        {"BridgeTwoLoadsHalfCompression10x5", 10, 5, 3, 1, {{0, 0, true, true}, {9, 0, false, true}},
         {{3, 0, 0, -P}, {6, 0, P, -P}}, 1, 0.5},
    };
    for (const Layout& layout : layouts) {
        double writtenOptimum = 0.0;
        for (const unit_systems::UnitSystem& u : {unit_systems::written, unit_systems::si}) {
            SCOPED_TRACE(std::string(layout.name) + " in " + u.name + " units");
            const std::string text = unit_systems::layoutText(layout, u);
            const Outcome whole = firstProgramme(text, 2147483647);
            const Outcome grown = firstProgramme(text, 0);
            EXPECT_NEAR(grown.optimum, whole.optimum, 1e-7 * std::fabs(whole.optimum));
            if (u.mass == 1.0) writtenOptimum = whole.optimum;
            EXPECT_NEAR(whole.optimum / u.mass, writtenOptimum, 1e-7 * std::fabs(writtenOptimum));
            // Both layouts are trusses of the programme's mass: where one is statically determinate and sized,
            // so is the other, to the same mass.
            EXPECT_EQ(grown.degree, whole.degree);
            EXPECT_EQ(kelo::Optimization::isInfeasible(grown.mass), kelo::Optimization::isInfeasible(whole.mass));
            if (!kelo::Optimization::isInfeasible(whole.mass)) {
                EXPECT_NEAR(grown.mass, whole.mass, 1e-9 * whole.mass);
            }
        }
    }
}

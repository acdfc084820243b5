// Whole optimization runs on the layouts a user draws first: cantilevers from a wall or from two corners,
// bridges on two pins or on a pin and a roller, a hanger, on a few grids. Every run ends at its iteration
// limit, or with the warning that no better topology exists, never with an error; every state it stores is in
// equilibrium within the allowable stresses, weighs what its bars weigh, is no heavier than the one before,
// and reads back from the results file as it was stored.
#include <cstdio>
#include <string>
#include <vector>

#include "kelo/core/Error.h"
#include "optimization_run_support.h"
#include "optimization_test_support.h"

using namespace optimization_test;
using kelo::Optimization;
using optimization_run::Layout;

namespace {

// How a run ends. Near the end of some runs the candidates' masses differ from the current one by
// round-off only, so whether one passes the improvement threshold depends on the solver's rounding: the
// skyline Cholesky of the x86 build and the sparse one may end such a run differently. Either end is sound
// there; every stored state is checked all the same.
enum class End { Limit, NoBetterTopology, Either };

struct RunCase {
    Layout layout;
    End end;
};

using optimization_run::leftEdge;
constexpr double P = optimization_run::windowLoad;

const RunCase cases[] = {
    // The coarsest grid of that cantilever, with its load alone or with a second one at mid-span, both of 1:
    // areas far above the section's.
    {{"CantileverFromAWall3x3", 3, 3, 2, 1, leftEdge(3), {{2, 0, 0, -1}}, 12}, End::Limit},
    {{"CantileverFromAWallTwoLoads3x3", 3, 3, 2, 1, leftEdge(3), {{2, 0, 0, -1}, {1, 0, 0, -1}}, 12}, End::Limit},
    // The window's first cantilever: a 5 x 5 grid, the wall pinned, the load at the free lower corner.
    {{"CantileverFromAWall5x5", 5, 5, 2, 1, leftEdge(5), {{4, 0, 0, -P}}, 10}, End::Limit},
    {{"CantileverFromAWallWeakInCompression5x5", 5, 5, 2, 1, leftEdge(5), {{4, 0, 0, -P}}, 6, 0.5}, End::Limit},
    {{"CantileverFromAWall7x4", 7, 4, 3, 1.5, leftEdge(4), {{6, 0, 0, -P}}, 16}, End::Limit},
    {{"CantileverFromTwoCorners5x5", 5, 5, 2, 1, {{0, 0, true, true}, {0, 4, true, true}}, {{4, 0, 0, -P}}, 6},
     End::Limit},
    {{"CantileverFromTwoCorners11x6", 11, 6, 3, 1, {{0, 0, true, true}, {0, 5, true, true}}, {{10, 0, 0, -P}}, 6},
     End::Limit},
    // A data file may ask for the programme's topology alone: one iteration, no restrictions.
    {{"CantileverFromTwoCorners11x6OneIterationWithoutRestrictions", 11, 6, 3, 1,
      {{0, 0, true, true}, {0, 5, true, true}}, {{10, 0, 0, -P}}, 1, 1.0, false},
     End::Limit},
    // Bridges with the load at mid-span: on two pins the lightest truss is found in the first iteration.
    {{"BridgeOnTwoPins5x5", 5, 5, 2, 1, {{0, 0, true, true}, {4, 0, true, true}}, {{2, 0, 0, -P}}, 5},
     End::NoBetterTopology},
    {{"BridgeOnTwoPins9x5", 9, 5, 2, 1, {{0, 0, true, true}, {8, 0, true, true}}, {{4, 0, 0, -P}}, 5},
     End::NoBetterTopology},
    // Loaded along its deck: from iteration 15 the truss holds bars a few ten-thousandths of the span long,
    // whose stiffness the forces taken from the displacements alone would leave out of balance.
    {{"BridgeOnTwoPinsLoadedAlongItsDeck7x3", 7, 3, 3, 1, {{0, 0, true, true}, {6, 0, true, true}},
      {{1, 0, 0, -1}, {2, 0, 0, -1}, {3, 0, 0, -1}, {4, 0, 0, -1}, {5, 0, 0, -1}}, 16},
     End::Limit},
    {{"BridgeOnAPinAndARoller5x3", 5, 3, 2, 1, {{0, 0, true, true}, {4, 0, false, true}}, {{2, 0, 0, -P}}, 5},
     End::Either},
    {{"BridgeOnAPinAndARoller7x4", 7, 4, 3, 1, {{0, 0, true, true}, {6, 0, false, true}}, {{3, 0, 0, -P}}, 8},
     End::Limit},
    {{"Hanger5x3", 5, 3, 2, 1, {{0, 2, true, true}, {4, 2, true, true}}, {{2, 0, 0, -P}}, 5},
     End::NoBetterTopology},
    // Half a bridge, cut at mid-span by a symmetry line on which every joint rests on a roller: the truss
    // leaves most of those joints unused, and each keeps its support all the same.
    {{"HalfBridgeOnRollersOnItsSymmetryLine5x5",
      5,
      5,
      1,
      1,
      {{0, 0, true, true}, {4, 0, true, false}, {4, 1, true, false}, {4, 2, true, false}, {4, 3, true, false},
       {4, 4, true, false}},
      {{4, 0, 0, -P}},
      10,
      1.0,
      true,
      "X1",
      true},
     End::Either},
};

class WholeRun : public ::testing::TestWithParam<RunCase> {};

void PrintTo(const RunCase& c, std::ostream* out) { *out << c.layout.name; }

}  // namespace

TEST_P(WholeRun, EveryStoredStateStandsAndReadsBack) {
    HooksScope scope;
    const RunCase& c = GetParam();
    const std::string text = optimization_run::layoutText(c.layout);
    Truss run(text);
    kelo::FemQor& m = run.model;
    m.text_ = text;

    // Each state is checked as it is stored, against the model that stores it.
    int checked = 0;
    Optimization::hooks_.traceOptimization = [&](Optimization&) {
        if (m.iterationsStored_ <= checked) return;   // a restored state adds none
        checked = m.iterationsStored_;
        const int s = checked - 1;
        if (s == 0) return;   // the ground structure keeps its counts only
        SCOPED_TRACE("state " + std::to_string(s));
        EXPECT_EQ(optimization_run::checkState(m, s), "");
        if (s >= 2) {
            EXPECT_LE(m.historyValues_[1][s], m.historyValues_[1][s - 1]);
        }
    };
    std::string warning;
    try {
        run.optimization->optimize();
    } catch (const kelo::Error& e) {
        ASSERT_EQ(e.kind_, 2) << e.message_;
        warning = e.message_;
    }
    ASSERT_EQ(checked, m.iterationsStored_);
    if (c.end == End::Limit || (c.end == End::Either && warning.empty())) {
        EXPECT_EQ(warning, "");
        EXPECT_TRUE(m.finished_);
        EXPECT_EQ(m.iterationsStored_, c.layout.iterations + 1);
    } else {
        EXPECT_EQ(warning, "Aviso en optimización: No se encuentra una nueva topología mejor");
        EXPECT_FALSE(m.finished_);
        EXPECT_GE(m.iterationsStored_, 2);
    }

    // The results file gives the same history back, to the 16 digits it writes.
    const std::string name = femqor_test::temporaryFile(std::string("whole_run_") + c.layout.name + ".rst");
    m.saveResultsFile(name.c_str(), false);
    Truss back(text);
    back.model.text_ = text;
    back.optimization->initialize();
    ASSERT_FALSE(back.model.read(name.c_str(), true, false, 0));
    std::remove(name.c_str());
    const kelo::FemQor& b = back.model;
    ASSERT_EQ(b.iterationsStored_, m.iterationsStored_);
    for (int s = 0; s < m.iterationsStored_; ++s) {
        SCOPED_TRACE("state " + std::to_string(s));
        for (int k = 0; k < 3; ++k) EXPECT_EQ(b.historyCounts_[k][s], m.historyCounts_[k][s]);
        if (s == 0) continue;
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(close(b.historyValues_[k][s], m.historyValues_[k][s], 1e-15));
        ASSERT_EQ(b.historyJointCount_[s], m.historyJointCount_[s]);
        ASSERT_EQ(b.historyBarCount_[s], m.historyBarCount_[s]);
        for (int j = 0; j < m.historyJointCount_[s]; ++j) {
            EXPECT_EQ(b.historyJoints_[s][j], m.historyJoints_[s][j]);
            for (int d = 0; d < 2; ++d)
                EXPECT_TRUE(close(b.historyCoordinates_[s][j][d], m.historyCoordinates_[s][j][d], 1e-15));
        }
        for (int e = 0; e < m.historyBarCount_[s]; ++e) {
            for (int d = 0; d < 2; ++d) EXPECT_EQ(b.historyBars_[s][e][d], m.historyBars_[s][e][d]);
            EXPECT_TRUE(close(b.historyAreas_[s][e], m.historyAreas_[s][e], 1e-15));
            EXPECT_TRUE(close(b.historyStresses_[s][e], m.historyStresses_[s][e], 1e-15));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, WholeRun, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return info.param.layout.name; });

// The first geometry pass of a run, on a grid large enough that the programme's truss has bars whose forces are
// round-off: those bars count as carrying no force, as in every later pass, so the pass lowers the mass of the
// programme's truss rather than being turned back after its retries.
TEST(WholeRunStart, FirstGeometryPassLowersTheProgrammesMass) {
    const Layout grid = {"Cantilever10x10", 10, 10, 2, 1, leftEdge(10), {{9, 0, 0, -1}}, 10};
    Truss run(optimization_run::layoutText(grid));
    Scripted* o = run.script();
    double programme = 0.0;
    o->afterProgramme = [&programme](Scripted& s) {
        if (programme == 0.0) programme = s.objective_;
    };
    run.model.singleStep_ = true;
    o->optimize();
    ASSERT_EQ(run.model.iterationsStored_, 2);
    ASSERT_GT(programme, 0.0);
    EXPECT_LT(run.model.historyValues_[1][1], 0.997 * programme);
}

// The programme of a coarse cantilever grid has a degenerate optimum: its bars meet in straight chains, and the
// perturbed pass leaves bars of about a billionth of the real areas around it. The clean-up tells those from
// real bars by the largest area of the programme's truss, whatever the section's area that the ground structure
// was stored with (here a hundredth of the programme's areas, or their size): the run starts from the clean
// optimum, which statics gives by hand (joints 0, 1, 2 down the wall, loads of P; the mass is 7850 / 260 times
// the sum of |N| L / P):
// - one load at (2, 0): the chain (0, 0)-(2, 0) in compression P, the strut (0, 0)-(1, 1) at P sqrt 2, the tie
//   (0, 1)-(1, 1) at 2 P and the tie (1, 1)-(2, 0) at P sqrt 2: 2 + 2 + 2 + 2 = 8;
// - a second load at (1, 0): the bottom chord in compression 2 P then P, the ties (0, 1)-(1, 1) at 2 P,
//   (0, 1)-(1, 0) and (1, 1)-(2, 0) at P sqrt 2, the strut (0, 0)-(1, 1) at P sqrt 2: 2 + 1 + 2 + 2 + 2 + 2 = 11.
TEST(WholeRunStart, CoarseCantileverStartsFromTheCleanOptimumOfItsProgramme) {
    struct Case {
        const char* name;
        std::vector<Layout::Load> loads;
        int joints, bars;
        double sum;
    };
    const Case cases[] = {
        {"one load", {{2, 0, 0, -1}}, 4, 4, 8.0},
        {"two loads", {{2, 0, 0, -1}, {1, 0, 0, -1}}, 5, 6, 11.0},
    };
    for (const Case& c : cases)
        for (double load : {1.0, P}) {
            SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(load));
            Layout grid = {"Cantilever3x3", 3, 3, 2, 1, leftEdge(3), c.loads, 10};
            for (Layout::Load& l : grid.loads) l.y *= load;
            Truss run(optimization_run::layoutText(grid));
            run.model.singleStep_ = true;
            EXPECT_NO_THROW(run.optimization->optimize());
            ASSERT_EQ(run.model.iterationsStored_, 2);
            EXPECT_EQ(run.model.historyCounts_[1][1], c.joints);
            EXPECT_EQ(run.model.historyCounts_[2][1], c.bars);
            EXPECT_TRUE(close(run.model.historyValues_[1][1], c.sum * load * 7850 / 260, 1e-8));
            EXPECT_EQ(optimization_run::checkState(run.model, 1), "");
        }
}

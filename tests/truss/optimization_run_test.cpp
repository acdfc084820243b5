// The run loop: a whole run of a small truss, the states it stores and the ways a call ends.
#include <cmath>

#include "kelo/core/Error.h"
#include "optimization_run_support.h"
#include "optimization_test_support.h"

using namespace optimization_test;
using kelo::Optimization;

namespace {

const char* const noBetter = "Aviso en optimización: No se encuentra una nueva topología mejor";

// A cantilever from a wall (0, 0), (0, 1), (0, 3) with the load at (2, 0).
std::string cantileverText(int iterations) {
    return trussText({{0, 0, true, true}, {0, 1, true, true}, {0, 3, true, true}, {2, 0, false, false, 0, -2.0}},
                     Steel(), iterations);
}

// Supports at (0, 0) and (2, 0), load down at the apex (1, 0.75): the two bars are already the lightest truss.
std::string twoBarText(int iterations) {
    return trussText({{0, 0, true, true}, {2, 0, true, true}, {1, 0.75, false, false, 0, -3.0}}, Steel(), iterations);
}

// Runs one call; the text of a kind-2 warning, or "" when the call ended without one.
std::string call(Optimization& o) {
    try {
        o.optimize();
    } catch (const kelo::Error& e) {
        EXPECT_EQ(e.kind_, 2) << e.message_;
        return e.message_;
    }
    return "";
}

}  // namespace

TEST(OptimizationRun, WholeRunNeverGetsHeavier) {
    Truss run(cantileverText(3));
    kelo::FemQor& m = run.model;
    Optimization& o = *run.optimization;
    const std::string warning = call(o);
    EXPECT_TRUE(m.started_);
    EXPECT_TRUE(m.stopped_);
    EXPECT_FALSE(m.stop_);
    ASSERT_GE(m.iterationsStored_, 2);
    EXPECT_EQ(m.iterationsStored_, o.iteration_ + 1);
    for (int s = 0; s < m.iterationsStored_; ++s) EXPECT_EQ(m.historyCounts_[0][s], s);
    for (int s = 2; s < m.iterationsStored_; ++s)
        EXPECT_LE(m.historyValues_[1][s], m.historyValues_[1][s - 1] * (1 + 1e-12)) << s;
    // The limit exit: state 0 and one state per iteration, and the new joints made the truss lighter.
    EXPECT_EQ(warning, "");
    EXPECT_TRUE(m.finished_);
    EXPECT_EQ(m.iterationsStored_, 4);
    EXPECT_LT(m.historyValues_[1][3], m.historyValues_[1][1]);
    EXPECT_GT(m.nodes_.size(), 4);
}

TEST(OptimizationRun, LimitOfOneStoresTwoStates) {
    Truss run(cantileverText(1));
    EXPECT_EQ(call(*run.optimization), "");
    EXPECT_TRUE(run.model.finished_);
    EXPECT_TRUE(run.model.stopped_);
    EXPECT_EQ(run.model.iterationsStored_, 2);
    EXPECT_EQ(run.optimization->iteration_, 1);
    EXPECT_GT(run.model.historyValues_[1][1], 0.0);
}

TEST(OptimizationRun, NoBetterTopologyWarns) {
    Truss run(twoBarText(3));
    kelo::FemQor& m = run.model;
    Optimization& o = *run.optimization;
    EXPECT_EQ(call(o), noBetter);
    EXPECT_TRUE(m.started_);
    EXPECT_TRUE(m.stopped_);
    EXPECT_FALSE(m.finished_);
    EXPECT_EQ(m.iterationsStored_, 2);
    // The crossing retry switched the preference off for good; the searches leave the other settings alone.
    EXPECT_FALSE(m.crossingsPreferred_);
    EXPECT_EQ(m.distance_, 0.0);
    EXPECT_FALSE(m.oppositeTopology_);
    EXPECT_TRUE(o.distanceOverride_);
    const double mass = m.historyValues_[1][1];

    // Starting again repeats the search on the same truss and ends the same way.
    EXPECT_EQ(call(o), noBetter);
    EXPECT_EQ(m.iterationsStored_, 2);
    EXPECT_EQ(o.iteration_, 1);
    EXPECT_EQ(m.historyValues_[1][1], mass);

    // Looking at the states again, as Optimize replays them, keeps what the searches left.
    o.goFirst();
    o.goCurrent();
    EXPECT_EQ(m.iterationShown_, 1);
    EXPECT_FALSE(m.crossingsPreferred_);
    EXPECT_TRUE(o.distanceOverride_);
}

TEST(OptimizationRun, PauseDuringTheSearchEndsQuietly) {
    HooksScope scope;
    Truss run(cantileverText(3));
    kelo::FemQor& m = run.model;
    Optimization& o = *run.optimization;
    m.singleStep_ = true;
    EXPECT_EQ(call(o), "");   // the first call stores states 0 and 1 and stops
    EXPECT_EQ(m.iterationsStored_, 2);
    EXPECT_TRUE(m.stopped_);
    EXPECT_FALSE(m.finished_);

    // The host asks for a pause while the candidates are tried.
    m.singleStep_ = false;
    int pauses = 0;
    Optimization::hooks_.operatingSystem = [&](Optimization& opt) {
        opt.model_->stop_ = true;
        ++pauses;
    };
    o.hookClock_.set(1.0);
    EXPECT_EQ(call(o), "");
    EXPECT_GE(pauses, 1);
    EXPECT_FALSE(m.stop_);
    EXPECT_TRUE(m.stopped_);
    EXPECT_TRUE(m.started_);
    EXPECT_FALSE(m.finished_);
    EXPECT_EQ(m.iterationsStored_, 2);
    EXPECT_EQ(o.iteration_, 1);
    EXPECT_EQ(m.iterationShown_, 1);
}

// A truss that cannot be sized has no mass: the marker that stands for one is never stored as a state, and a
// run that meets such a truss where it would store it ends with an error of the optimization instead. The
// cantilever of the window: as given, with allowable stresses so small that the areas come near the largest
// double (the programme is scaled, so they may still be sized) or past it, and with joint limits so far that
// the geometry pass may leave the truss where it cannot be analysed.
TEST(OptimizationRun, NoStoredStateHasTheMarkerOfATrussThatCannotBeSized) {
    const optimization_run::Layout cantilever = {
        "Cantilever5x5", 5, 5, 2, 1, optimization_run::leftEdge(5), {{4, 0, 0, -1}}, 10};
    const std::string given = optimization_run::layoutText(cantilever);
    auto replaced = [&given](const std::string& from, const std::string& to) {
        std::string text = given;
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    const struct {
        const char* name;
        std::string text;
        bool fails;   // the run must end with the error; otherwise it may end either way
    } cases[] = {
        {"as given", given, false},
        {"allowable 1e-300", replaced("TENSIÓN 260", "TENSIÓN 1e-300"), false},
        {"allowable 1e-306", replaced("TENSIÓN 260", "TENSIÓN 1e-306"), true},
        {"limits 1e20", replaced("X 0 2   Y 0 1", "X -1e20 1e20   Y -1e20 1e20"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Truss run(c.text);
        kelo::FemQor& m = run.model;
        std::string failure;
        try {
            run.optimization->optimize();
        } catch (const kelo::Error& e) {
            failure = e.message_;
            EXPECT_EQ(e.kind_, 3) << e.message_;
            EXPECT_EQ(failure.rfind("Error en optimización: ", 0), 0u) << failure;
        }
        if (c.fails) {
            EXPECT_NE(failure, "");
        }
        if (std::string(c.name) == "as given") {
            EXPECT_EQ(failure, "");
            EXPECT_EQ(m.iterationsStored_, 11);
        }
        for (int s = 1; s < m.iterationsStored_; ++s) {
            EXPECT_FALSE(Optimization::isInfeasible(m.historyValues_[1][s])) << "state " << s;
            EXPECT_TRUE(std::isfinite(m.historyValues_[1][s])) << "state " << s;
        }
    }

    // Where the marker would be stored, nothing is: the history stays as it was.
    Truss run(given);
    kelo::FemQor& m = run.model;
    Optimization& o = *run.optimization;
    m.singleStep_ = true;
    EXPECT_EQ(call(o), "");
    ASSERT_EQ(m.iterationsStored_, 2);
    const double mass = m.historyValues_[1][1];
    o.objective_ = Optimization::infeasible_;
    ++o.iteration_;
    EXPECT_THROW(o.saveResultsMatrices(), kelo::Error);
    EXPECT_EQ(m.iterationsStored_, 2);
    EXPECT_EQ(m.historyValues_[1][1], mass);
    EXPECT_TRUE(m.started_);
}

// The marker of a truss that cannot be sized is no mass, and the truss of a data file written in small units
// weighs more than it: the window's cantilever written at a million times its size (joints x 1e6, load and area
// x 1e12) weighs 2.2e20. A geometry that cannot be sized is still worse than every one that can: the run goes
// to its limit, and every state it stores stands, where the geometry pass used to take such a geometry for the
// lightest and the run ended as unstable.
TEST(OptimizationRun, ATrussHeavierThanTheMarkerOfOneThatCannotBeSizedRunsToItsLimit) {
    HooksScope scope;
    const optimization_run::Layout cantilever = {
        "Cantilever5x5", 5, 5, 2e6, 1e6, optimization_run::leftEdge(5), {{4, 0, 0, -1e12}}, 6};
    std::string text = optimization_run::layoutText(cantilever);
    const std::string area = "PROPIEDADES\r\n   1   0.0001";
    ASSERT_NE(text.find(area), std::string::npos);
    text.replace(text.find(area), area.size(), "PROPIEDADES\r\n   1   100000000");
    Truss run(text);
    kelo::FemQor& m = run.model;
    int checked = 0;
    Optimization::hooks_.traceOptimization = [&](Optimization&) {
        if (m.iterationsStored_ <= checked) return;
        checked = m.iterationsStored_;
        if (checked == 1) return;
        SCOPED_TRACE("state " + std::to_string(checked - 1));
        EXPECT_GT(m.historyValues_[1][checked - 1], 1e20);
        EXPECT_EQ(optimization_run::checkState(m, checked - 1), "");
    };
    EXPECT_EQ(call(*run.optimization), "");
    EXPECT_TRUE(m.finished_);
    EXPECT_EQ(m.iterationsStored_, 7);
    EXPECT_EQ(checked, 7);
}

TEST(OptimizationRun, ReportTable) {
    Truss run(twoBarText(3));
    Optimization& o = *run.optimization;
    o.initialize();
    o.iteration_ = 0;
    std::string out;
    o.writeOptimization(out);
    const std::string dashes(103, '-');
    ASSERT_EQ(out.compare(0, 105, dashes + "\r\n"), 0);
    EXPECT_NE(out.find("funObj"), std::string::npos);
    EXPECT_NE(out.find("\xA0\xE1reM\xEDn"), std::string::npos);
    const std::string row = "\xA0    0\xA0   " + std::to_string(run.model.numNodosNetos()) + "\xA0    " +
                            std::to_string(run.model.numElementosNetos());
    ASSERT_GE(out.size(), row.size());
    EXPECT_EQ(out.substr(out.size() - row.size()), row);
    EXPECT_EQ(out.substr(out.size() - row.size() - 105, 105), dashes + "\r\n");

    // Nothing new at the same iteration.
    o.writeOptimization(out);
    EXPECT_EQ(out, "");

    // Iteration 1 is the reference of both differences; iteration 2 at half the mass is 50 % lighter.
    o.iteration_ = 1;
    o.objective_ = 10.0;
    o.writeOptimization(out);
    EXPECT_EQ(out.find("---"), std::string::npos);
    EXPECT_NE(out.find("\xA0" "  1.00000000e+01"), std::string::npos) << out;
    EXPECT_NE(out.find("\xA0   0.0000000"), std::string::npos) << out;
    o.iteration_ = 2;
    o.objective_ = 5.0;
    o.writeOptimization(out);
    EXPECT_NE(out.find("\xA0 -50.0000000\xA0"), std::string::npos) << out;
    EXPECT_NE(out.find("\xA0 -50.0000\xA0"), std::string::npos) << out;
}

TEST(OptimizationRun, SingleStepsAndRestrictions) {
    // Single-step mode: each call adds one state; the call that reaches the limit finishes the run.
    Truss run(cantileverText(3));
    kelo::FemQor& m = run.model;
    m.singleStep_ = true;
    for (int callNumber = 1; callNumber <= 3; ++callNumber) {
        EXPECT_EQ(call(*run.optimization), "") << callNumber;
        EXPECT_EQ(m.iterationsStored_, callNumber + 1) << callNumber;
        EXPECT_EQ(m.finished_, callNumber == 3) << callNumber;
        EXPECT_TRUE(m.stopped_);
    }

    // A limit of 1 with restrictions stores the linear-programme topology as a state of its own.
    std::vector<Joint> joints = {{0, 0, true, true}, {0, 1, true, true}, {0, 3, true, true},
                                 {2, 0, false, false, 0, -2.0}};
    joints[1].movableY = true;
    joints[1].lowerY = 0.5;
    joints[1].upperY = 2.0;
    Truss limited(trussText(joints, Steel(), 1));
    ASSERT_TRUE(limited.model.constraintsGiven_);
    EXPECT_EQ(call(*limited.optimization), "");
    EXPECT_TRUE(limited.model.finished_);
    EXPECT_EQ(limited.model.iterationsStored_, 3);
    EXPECT_EQ(limited.optimization->iteration_, 2);
}

TEST(OptimizationRun, HyperstaticTopologyFailsTheCheck) {
    // Three bars from the wall to the loaded joint: one more than its two free components.
    for (int limit : {10, 1}) {
        Truss run(cantileverText(limit));
        kelo::FemQor& m = run.model;
        Optimization& o = *run.optimization;
        o.initialize();
        o.iteration_ = 0;
        o.saveResultsMatrices();
        m.started_ = true;
        m.stopped_ = false;
        for (int i = 0; i < m.elements_.size(); ++i) {
            m.elements_[i]->active_ = true;
            m.elements_[i]->values_[0] = 1.0;
        }
        m.CalcularLimitesMaximos();
        ASSERT_EQ(m.GradoHiperestaticidad(1), 1);
        if (limit == 1) {
            // A single iteration without restrictions keeps whatever the linear program gave.
            EXPECT_NO_THROW(o.checkTopology());
            continue;
        }
        try {
            o.checkTopology();
            ADD_FAILURE() << "no error";
        } catch (const kelo::Error& e) {
            EXPECT_EQ(e.kind_, 3);
            EXPECT_EQ(e.message_, "Error en optimización: La topología es hiperestática");
        }
        // Only state 0 was stored: the run is discarded and the next start begins again.
        EXPECT_TRUE(m.failed_);
        EXPECT_FALSE(m.started_);
        EXPECT_TRUE(m.stopped_);
        EXPECT_EQ(m.iterationsStored_, 0);
    }
}

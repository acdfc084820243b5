// Pausing a run: the model goes back exactly to the state stored last, and a run paused and resumed at any
// point stores the same states, and writes the same results file byte for byte, as a run never paused.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "kelo/core/Clock.h"
#include "kelo/core/Error.h"
#include "truss/Numerical.h"
#include "optimization_run_support.h"
#include "optimization_test_support.h"

using namespace optimization_test;
using kelo::Optimization;
using optimization_run::Layout;

namespace {

// Run time stands still, so that the times stored with the states do not depend on how long a test takes.
int frozenTicks() { return 1000; }

struct FrozenClock {
    kelo::Clock::TickSource previous = kelo::Clock::setTickSource(frozenTicks);
    ~FrozenClock() { kelo::Clock::setTickSource(previous); }
};

// The supports at (0, 0) and (2, 0), the load down at the apex (1, 0.5), which may move up to 2: the geometry
// pass of the first call lifts it, trying points far above its start.
std::string apexText(int iterations) {
    std::vector<Joint> joints = {{0, 0, true, true}, {2, 0, true, true}, {1, 0.5, false, false, 0, -3.0}};
    joints[2].movableY = true;
    joints[2].lowerY = 0.1;
    joints[2].upperY = 2.0;
    return trussText(joints, Steel(), iterations);
}

struct Outcome {
    std::string results;   // the results file, byte for byte
    std::string warning;   // the warning that ended the run, "" at the limit
    int hookCalls = 0;     // calls of the hooks through which a host takes a pause
    int pauses = 0;        // pauses taken
    int late = 0;          // turns the host had between asking for a pause and the run's return
};

// Sets the calling thread's pulse for as long as it lives.
struct PulseScope {
    explicit PulseScope(std::function<void()> pulse) { kelo::Numerical::pulse_ = std::move(pulse); }
    ~PulseScope() { kelo::Numerical::pulse_ = nullptr; }
};

// A whole run, calling optimize() again after each pause as the window's Optimize does. The host asks for a
// pause at hook call `pauseAt` (none when 0); the hooks run at every chance, paced by nothing. With `browse`
// the user looks at the first state during the pause, and Optimize replays the states before it goes on. With
// `pulses`, the host also has the solver's pulse, as the window has, during the solves of the run and its
// waits for the workers: each pulse is a hook call at which a pause may be asked.
Outcome run(const std::string& text, int pauseAt, const char* file, bool browse = false, bool pulses = false) {
    HooksScope scope;
    Outcome outcome;
    Truss truss(text);
    kelo::FemQor& m = truss.model;
    m.text_ = text;
    Optimization& o = *truss.optimization;
    // The turns of a host that asked for a pause and has not had the run back: the exit's drawing apart.
    bool asked = false;
    auto hostHook = [&](Optimization& opt) {
        if (asked) ++outcome.late;
        if (++outcome.hookCalls == pauseAt) {
            opt.model_->stop_ = true;
            asked = true;
        }
    };
    Optimization::hooks_.operatingSystem = [&](Optimization& opt) {
        hostHook(opt);
        opt.hookClock_.set(1.0);
    };
    Optimization::hooks_.drawOptimization = [&](Optimization& opt) {
        if (!asked) hostHook(opt);
    };
    PulseScope pulse(pulses ? std::function<void()>([&] { hostHook(o); }) : nullptr);
    o.hookClock_.set(1.0);
    for (int calls = 0; calls < 50; ++calls) {
        try {
            o.optimize();
            asked = false;
        } catch (const kelo::Error& e) {
            EXPECT_EQ(e.kind_, 2) << e.message_;
            outcome.warning = e.message_;
            break;
        }
        if (m.finished_) break;
        EXPECT_TRUE(m.stopped_);
        EXPECT_FALSE(m.stop_);
        ++outcome.pauses;
        if (browse && m.iterationsStored_ > 1) {
            o.goFirst();
            o.goCurrent();
            EXPECT_EQ(m.iterationShown_, m.iterationsStored_ - 1);
        }
    }
    const std::string name = femqor_test::temporaryFile(file);
    m.saveResultsFile(name.c_str(), false);
    std::ifstream in(name, std::ios::binary);
    outcome.results.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    in.close();
    std::remove(name.c_str());
    return outcome;
}

}  // namespace

// Wherever the first call is paused before it stores a state of its own, the truss is the ground structure of
// the data again: the apex where the data puts it, and both bars at the section's area.
TEST(OptimizationPause, PauseInTheFirstCallRestoresTheGroundStructure) {
    FrozenClock frozen;
    HooksScope scope;
    int initialPauses = 0;
    for (int at = 1; at < 200; ++at) {
        SCOPED_TRACE("pause at hook call " + std::to_string(at));
        Truss truss(apexText(2));
        kelo::FemQor& m = truss.model;
        Optimization& o = *truss.optimization;
        int calls = 0;
        auto hostHook = [&](Optimization& opt) {
            if (++calls == at) opt.model_->stop_ = true;
        };
        Optimization::hooks_.operatingSystem = [&](Optimization& opt) {
            hostHook(opt);
            opt.hookClock_.set(1.0);
        };
        Optimization::hooks_.drawOptimization = hostHook;
        o.hookClock_.set(1.0);
        try {
            o.optimize();
        } catch (const kelo::Error& e) {
            EXPECT_EQ(e.kind_, 2) << e.message_;   // the run went on to its search and found nothing better
        }
        if (calls < at) break;   // the call ended before this hook call
        if (m.started_) continue;   // paused after the first call stored its first iteration
        ++initialPauses;
        EXPECT_TRUE(m.stopped_);
        EXPECT_FALSE(m.stop_);
        EXPECT_EQ(m.iterationsStored_, 0);
        kelo::Node* apex = m.points_[2]->node_;
        ASSERT_NE(apex, nullptr);
        EXPECT_EQ(apex->coordinates_[0], 1.0);
        EXPECT_EQ(apex->coordinates_[1], 0.5);
        EXPECT_EQ(m.nodes_.size(), 3);
        ASSERT_EQ(truss.activeBars(), 2);
        for (int i = 0; i < m.elements_.size(); ++i) EXPECT_EQ(m.elements_[i]->values_[0], 0.0001) << i;
    }
    EXPECT_GT(initialPauses, 5);
}

TEST(OptimizationPause, FailureWithOnlyTheGroundStructureStoredRestoresIt) {
    FrozenClock frozen;
    // Three bars from the wall to the loaded joint: one more than its two free components.
    Truss truss(trussText({{0, 0, true, true}, {0, 1, true, true}, {0, 3, true, true}, {2, 0, false, false, 0, -2.0}},
                          Steel(), 10));
    kelo::FemQor& m = truss.model;
    Optimization& o = *truss.optimization;
    o.initialize();
    o.iteration_ = 0;
    o.saveResultsMatrices();
    m.started_ = true;
    m.stopped_ = false;
    for (int i = 0; i < m.elements_.size(); ++i) {
        m.elements_[i]->active_ = true;
        m.elements_[i]->values_[0] = 1.0;
    }
    m.points_[3]->node_->coordinates_[0] = 2.5;
    m.CalcularLimitesMaximos();
    ASSERT_EQ(m.GradoHiperestaticidad(1), 1);
    // A pause was asked for when the check fails: the failure discards the run and honours the pause.
    m.stop_ = true;
    EXPECT_THROW(o.checkTopology(), kelo::Error);
    EXPECT_FALSE(m.started_);
    EXPECT_FALSE(m.stop_);
    EXPECT_EQ(m.iterationsStored_, 0);
    // The truss is the ground structure of the data again.
    kelo::Node* loaded = m.points_[3]->node_;
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->coordinates_[0], 2.0);
    for (int i = 0; i < m.elements_.size(); ++i) EXPECT_EQ(m.elements_[i]->values_[0], 0.0001) << i;
}

// Pauses at points spread over the whole run, from the first call's geometry pass to the last iteration.
TEST(OptimizationPause, PausedAndResumedRunWritesTheSameResults) {
    FrozenClock frozen;
    const Layout cantilever = {"Cantilever5x5", 5, 5, 2, 1, {{0, 0, true, true}, {0, 4, true, true}},
                               {{4, 0, 0, -260.0 / 7850.0}}, 4};
    const struct {
        const char* name;
        std::string text;
    } models[] = {{"apex", apexText(3)}, {"cantilever", optimization_run::layoutText(cantilever)}};
    for (const auto& model : models) {
        SCOPED_TRACE(model.name);
        const Outcome plain = run(model.text, 0, "plain.rst");
        ASSERT_FALSE(plain.results.empty());
        ASSERT_GT(plain.hookCalls, 8);
        EXPECT_EQ(plain.pauses, 0);
        const int n = plain.hookCalls;
        for (int at : {1, 2, 3, n / 8, n / 4, n / 2, 3 * n / 4, n - 1, n}) {
            SCOPED_TRACE("pause at hook call " + std::to_string(at) + " of " + std::to_string(n));
            const Outcome paused = run(model.text, at, "paused.rst");
            EXPECT_LE(paused.pauses, 1);
            EXPECT_EQ(paused.warning, plain.warning);
            EXPECT_EQ(paused.results, plain.results);
        }
        for (int at : {n / 2, 3 * n / 4}) {
            SCOPED_TRACE("pause at hook call " + std::to_string(at) + ", the first state looked at");
            const Outcome browsed = run(model.text, at, "browsed.rst", true);
            EXPECT_EQ(browsed.warning, plain.warning);
            EXPECT_EQ(browsed.results, plain.results);
        }
    }
}

// A pause asked for anywhere once the first state is stored, in the hooks, at the solver's reports inside a
// programme, in a wait for a worker or in the candidate search, leaves the run at once: the host has no further
// turn before the run comes back (the iteration in progress is thrown away all the same), and the run goes on
// afterwards to the very results of a run never paused.
TEST(OptimizationPause, APauseLeavesTheIterationAtOnce) {
    FrozenClock frozen;
    const Layout cantilever = {"Cantilever5x5", 5, 5, 2, 1, optimization_run::leftEdge(5),
                               {{4, 0, 0, -260.0 / 7850.0}}, 4};
    const std::string text = optimization_run::layoutText(cantilever);
    const Outcome plain = run(text, 0, "plain.rst", false, true);
    ASSERT_FALSE(plain.results.empty());
    const int n = plain.hookCalls;
    ASSERT_GT(n, 25);
    int paused = 0;
    for (int at = 1; at < n; at += n / 25) {
        SCOPED_TRACE("pause at hook call " + std::to_string(at) + " of " + std::to_string(n));
        const Outcome outcome = run(text, at, "paused.rst", false, true);
        EXPECT_EQ(outcome.late, 0);
        EXPECT_EQ(outcome.warning, plain.warning);
        EXPECT_EQ(outcome.results, plain.results);
        paused += outcome.pauses;
    }
    EXPECT_GT(paused, 15);
}

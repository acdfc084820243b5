// The candidate loop passes by a retry whose programme's optimum, bounded from below from the kept basis of
// the truss with every bar switched on, cannot beat the best candidate so far. The bound must never be above
// what the retry ends at, and passing retries by must leave every result as it was.
#include <string>
#include <vector>

#include "kelo/core/Error.h"
#include "optimization_run_support.h"
#include "optimization_test_support.h"
#include "truss/OptimizationJoints.h"

using namespace optimization_test;
using kelo::OptimizationCompliance;
using optimization_run::Layout;

namespace {

using optimization_run::leftEdge;
constexpr double P = optimization_run::windowLoad;

const Layout layouts[] = {
    {"CantileverFromAWall6x6", 6, 6, 2, 1, leftEdge(6), {{5, 0, 0, -P}}, 8},
    {"CantileverFromAWall8x5", 8, 5, 2, 1, leftEdge(5), {{7, 0, 0, -P}}, 8},
    {"CantileverFromTwoCorners9x6", 9, 6, 3, 1, {{0, 0, true, true}, {0, 5, true, true}}, {{8, 0, 0, -P}}, 6},
    {"BridgeOnAPinAndARoller7x4", 7, 4, 3, 1, {{0, 0, true, true}, {6, 0, false, true}}, {{3, 0, 0, -P}}, 8},
};

// Retries bounded on any model for the test's length.
struct BoundEverywhere {
    BoundEverywhere() { OptimizationCompliance::boundFrom_ = 0; }
    ~BoundEverywhere() {
        OptimizationCompliance::boundFrom_ = 10000;
        OptimizationCompliance::boundRetries_ = true;
    }
};

}  // namespace

// Each candidate of the second iteration, retried as the loop retries a candidate whose step ends infeasible
// (after its step, whatever that gave): the retry never ends below its bound (less the margin the loop allows),
// and the bound is mostly close to it.
TEST(RetryBound, NeverAboveWhatTheRetryEndsAt) {
    HooksScope scope;
    BoundEverywhere bounded;
    int bounded_ = 0, close_ = 0;
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        Truss run(optimization_run::layoutText(layout));
        kelo::FemQor& m = run.model;
        OptimizationCompliance& o = *run.optimization;
        m.singleStep_ = true;
        o.optimize();
        ASSERT_EQ(m.iterationsStored_, 2);

        o.searchTopologies();
        o.saveTopology(0);
        o.prepareRetryBounds();
        for (int i = 0; i < o.candidateJoints_.rows(); ++i) {
            o.setTopology(i, true);
            o.optimizeTopology();
            for (int b = 0; b < m.elements_.size(); ++b) kelo::optimization_joints::switchOn(m.elements_[b]);
            o.setTopology(i, false);
            if (m.GradoHiperestaticidad(1) >= 0) {
                const double bound = o.retryLowerBound();
                o.optimizeTopology();
                o.modifyTopology(i, false);
                if (bound > 0.0 && !kelo::Optimization::isInfeasible(o.objective_)) {
                    ++bounded_;
                    EXPECT_GE(o.objective_, bound * (1.0 - 1e-6)) << "candidate " << i;
                    close_ += bound >= 0.999 * o.objective_ ? 1 : 0;
                }
            }
            o.resumeTopology(0);
        }
    }
    EXPECT_GT(bounded_, 10);
    EXPECT_GT(close_, bounded_ / 2);
}

// The step after a retry's programme may move the newest joint a fifth of the way towards a joint its three
// active bars end at, and size the truss there; the bound takes every such move. Bars k and k + 1, the first two
// the candidate added, must then be active, but the second need not end at the joint: after a single pair of
// the candidate it may be a bar the symmetry lines add elsewhere. The truss: E0 (0, 0) and E1 (0, 2) pinned,
// E2 (2, 1) free, the newest joint J (1, 1) loaded; bars E1-E2 and E0-E1 before the candidate's (switched
// off, but E1-E2 tells the step where to move), then J-E0, J-E1, J-E2 and E0-E2 in the order of each case.
TEST(RetryBound, TakesEveryMoveOfTheNewestJoint) {
    HooksScope scope;
    struct Bar {
        int from, to;   // joints 0 E0, 1 E1, 2 E2, 3 J
    };
    const struct {
        const char* name;
        std::vector<Bar> added;
    } cases[] = {
        {"bar k + 1 at the joint", {{3, 0}, {3, 1}, {0, 2}, {3, 2}}},
        {"bar k + 1 elsewhere", {{3, 0}, {0, 2}, {3, 1}, {3, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Truss run(trussText({{0, 0, true, true}, {0, 2, true, true}, {2, 1}, {1, 1, false, false, 0, -P}}, Steel(),
                            10));
        kelo::FemQor& m = run.model;
        OptimizationCompliance& o = *run.optimization;
        ASSERT_EQ(m.nodes_.size(), 4);
        for (int b = 0; b < m.elements_.size(); ++b) m.elements_[b]->active_ = false;
        m.EliminarElementosInactivos();
        auto append = [&m](int from, int to) {
            const int slot = m.elements_.size();
            m.elements_.push_back(nullptr);
            m.addElementLinkQor(m.elements_[slot], m.nodes_[from], m.nodes_[to]);
            m.elements_[slot]->number_ = slot;
        };
        append(1, 2);
        append(0, 1);
        m.searchElementsNodes();
        o.saveTopology(0);
        for (const Bar& b : c.added) append(b.from, b.to);
        m.elements_[0]->active_ = false;
        m.elements_[1]->active_ = false;
        m.searchElementsNodes();
        ASSERT_EQ(m.GradoHiperestaticidad(1), 0);
        o.candidateJoints_.resize(1);
        o.candidateBars_.resize(1);
        o.candidateBars_[0].resize(1);
        o.candidateBars_[0][0] = nullptr;
        o.objective_ = 1.0;

        kelo::Node* joint = m.nodes_[3];
        const std::vector<kelo::Node*> moves = o.movesOfNewestJoint();
        o.modifyTopology(0, false);
        // Moved towards E1, whose bar to E2 came before the candidate's bars.
        EXPECT_DOUBLE_EQ(joint->coordinates_[0], 0.8);
        EXPECT_DOUBLE_EQ(joint->coordinates_[1], 1.2);
        EXPECT_FALSE(kelo::Optimization::isInfeasible(o.objective_));
        EXPECT_EQ(moves, std::vector<kelo::Node*>({m.nodes_[1]}));
    }
}

// Whole runs with the retries bounded on any model and with none bounded store the same states, bit for bit,
// and some retries are passed by.
TEST(RetryBound, PassingRetriesByLeavesEveryResultAsItWas) {
    HooksScope scope;
    BoundEverywhere bounded;
    long passed = 0;
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::string text = optimization_run::layoutText(layout);
        Truss plain(text), fast(text);
        auto run = [](Truss& t, bool bound) {
            OptimizationCompliance::boundRetries_ = bound;
            std::string warning;
            try {
                t.optimization->optimize();
            } catch (const kelo::Error& e) {
                warning = e.message_;
            }
            return warning;
        };
        EXPECT_EQ(run(plain, false), run(fast, true));
        EXPECT_EQ(plain.optimization->retriesPassed_, 0);
        passed += fast.optimization->retriesPassed_;
        const kelo::FemQor& a = plain.model;
        const kelo::FemQor& b = fast.model;
        ASSERT_EQ(b.iterationsStored_, a.iterationsStored_);
        for (int s = 1; s < a.iterationsStored_; ++s) {
            SCOPED_TRACE("state " + std::to_string(s));
            EXPECT_EQ(b.historyValues_[1][s], a.historyValues_[1][s]);
            ASSERT_EQ(b.historyJointCount_[s], a.historyJointCount_[s]);
            ASSERT_EQ(b.historyBarCount_[s], a.historyBarCount_[s]);
            for (int j = 0; j < a.historyJointCount_[s]; ++j)
                for (int d = 0; d < 2; ++d) EXPECT_EQ(b.historyCoordinates_[s][j][d], a.historyCoordinates_[s][j][d]);
            for (int e = 0; e < a.historyBarCount_[s]; ++e) {
                for (int d = 0; d < 2; ++d) EXPECT_EQ(b.historyBars_[s][e][d], a.historyBars_[s][e][d]);
                EXPECT_EQ(b.historyAreas_[s][e], a.historyAreas_[s][e]);
            }
        }
    }
    EXPECT_GT(passed, 0);
}

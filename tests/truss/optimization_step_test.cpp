// The topology step of an iteration and the run loop's widening: the choice among candidates, the retry of
// an infeasible one, the move of a new joint, the step after the geometry pass, the undo of the geometry
// check and the distance the anchored search leaves for the following iterations. The linear programme runs
// for real; where the choice is what is tested, the mass it reports is replaced by a script.
#include <cmath>
#include <string>
#include <vector>

#include "kelo/core/Error.h"
#include "optimization_test_support.h"

using namespace optimization_test;
using kelo::Optimization;

namespace {

// A cantilever from the wall (0, 0), (0, 1) over the free joints (1, 0), (1, 1), (2, 1) to the load at (2, 0),
// after the first call of a run (states 0 and 1 stored): four candidates follow.
struct Cantilever {
    Truss run;
    Scripted* o;
    Cantilever()
        : run(trussText({{0, 0, true, true}, {0, 1, true, true}, {1, 0}, {1, 1}, {2, 0, false, false, 0, -1}, {2, 1}},
                        Steel(), 10)) {
        o = run.script();
        run.model.singleStep_ = true;
        o->optimize();
        run.model.singleStep_ = false;
    }
    int candidates() {
        o->searchTopologies();
        return o->candidateJoints_.rows();
    }
};

// The active bars whose stored length is not the distance between their joints.
int staleBars(kelo::FemQor& m) {
    int stale = 0;
    for (int i = 0; i < m.elements_.size(); ++i) {
        auto* bar = static_cast<kelo::ElementMatrixBarLinkQor*>(m.elements_[i]);
        if (!bar->active_) continue;
        const double dx = bar->nodes_[1]->coordinates_[0] - bar->nodes_[0]->coordinates_[0];
        const double dy = bar->nodes_[1]->coordinates_[1] - bar->nodes_[0]->coordinates_[1];
        if (std::fabs(bar->length_ - std::hypot(dx, dy)) > 1e-12) ++stale;
    }
    return stale;
}

}  // namespace

TEST(OptimizationStep, BestCandidateBeatsTheMassByTheRatioAndTheFirstOfEqualsWins) {
    // Candidate masses relative to the current one: a candidate must stay below 0.9999999999 of the best so
    // far, so the first of two equal ones wins.
    struct Case {
        std::vector<double> factors;
        int chosen;
    };
    const Case cases[] = {
        {{1 - 0.5e-10, 0.9, 0.9, 0.95}, 1},
        {{1 - 2e-10, 1.0, 1.0, 1.0}, 0},
        {{1 - 0.5e-10, 1.0, 1.5, 1 - 0.5e-10}, -1},
    };
    for (const Case& c : cases) {
        Cantilever t;
        ASSERT_EQ(t.candidates(), 4);
        const double mass = t.o->objective_;
        const int joints = t.run.model.nodes_.size();
        int call = 0;
        double scripted = 0.0;
        t.o->afterProgramme = [&](Scripted& s) {
            ASSERT_LT(call, 4);
            ASSERT_FALSE(Optimization::isInfeasible(s.objective_));
            scripted = s.objective_ = mass * c.factors[call++];
        };
        // The new joint's move sizes the truss again: the script stands.
        t.o->afterSizing = [&](Scripted& s) { s.objective_ = scripted; };
        EXPECT_EQ(t.o->bestTopology(), c.chosen);
        EXPECT_EQ(call, 4);
        // The truss is left as it was.
        EXPECT_EQ(t.o->objective_, mass);
        EXPECT_EQ(t.run.model.nodes_.size(), joints);
    }
}

TEST(OptimizationStep, InfeasibleCandidateRetriedWithEveryBarOnAndWhereItsJointsStand) {
    // Every candidate's programme first fails: the candidate is joined again without splitting, with every
    // bar switched on, and solved once more. A bar that was off while its joint moved takes its new length.
    Cantilever t;
    kelo::FemQor& m = t.run.model;
    // The first bar to a joint that is neither supported nor loaded is switched off, and that joint moves.
    kelo::ElementMatrixBarLinkQor* off = nullptr;
    kelo::Node* moved = nullptr;
    for (int i = 0; i < m.elements_.size() && !off; ++i) {
        kelo::Node* end = m.elements_[i]->nodes_[1];
        if (m.elements_[i]->active_ && end->restrained_[1].size() > 0 && !end->restrained_[1][0] &&
            !end->restrained_[1][1] && end->loads_[1][1] == 0.0) {
            off = t.run.bar(i);
            moved = end;
        }
    }
    ASSERT_NE(off, nullptr);
    off->active_ = false;
    m.coordinatesNode(moved)[1] += 0.2;
    for (int i = 0; i < m.elements_.size(); ++i)
        if (m.elements_[i]->active_) t.run.bar(i)->fullMatricesLocal(false, true);
    ASSERT_EQ(staleBars(m), 0);
    const int n = t.candidates();
    ASSERT_GE(n, 1);

    int calls = 0, retries = 0;
    t.o->afterProgramme = [&](Scripted& s) {
        if (++calls % 2 == 1) {
            s.objective_ = Optimization::infeasible_;
            return;
        }
        ++retries;
        EXPECT_EQ(staleBars(m), 0) << "retry " << retries;
    };
    t.o->bestTopology();
    EXPECT_EQ(calls, 2 * n);
    EXPECT_EQ(retries, n);
}

TEST(OptimizationStep, NewJointOnASplitBarMovesTowardsTheJointItIsBracedTo) {
    // The second candidate splits the bar over the wall joint (0, 1) with a joint at (0.5, 1.125); after the
    // programme it holds three bars, and it moves a fifth of the way towards (1, 1), whose bar to the third
    // far joint was there before. The truss is sized where the joint now stands.
    Cantilever t;
    kelo::FemQor& m = t.run.model;
    ASSERT_EQ(t.candidates(), 4);
    t.o->saveTopology(0);
    t.o->setTopology(1, true);
    t.o->optimizeTopology();
    ASSERT_FALSE(Optimization::isInfeasible(t.o->objective_));
    kelo::Node* joint = m.nodes_[m.nodes_.size() - 1];
    EXPECT_DOUBLE_EQ(joint->coordinates_[0], 0.5);
    EXPECT_DOUBLE_EQ(joint->coordinates_[1], 1.125);
    t.o->modifyTopology(1, false);
    EXPECT_DOUBLE_EQ(joint->coordinates_[0], 0.8 * 0.5 + 0.2 * 1.0);
    EXPECT_DOUBLE_EQ(joint->coordinates_[1], 0.8 * 1.125 + 0.2 * 1.0);
    EXPECT_EQ(staleBars(m), 0);
    EXPECT_TRUE(close(t.o->objective_, m.mass_));

    // A geometry pass in its place (here without coordinates to move) leaves the joint where it is.
    t.o->resumeTopology(0);
    t.o->setTopology(1, true);
    t.o->optimizeTopology();
    joint = m.nodes_[m.nodes_.size() - 1];
    t.o->modifyTopology(1, true);
    EXPECT_DOUBLE_EQ(joint->coordinates_[0], 0.5);
    EXPECT_DOUBLE_EQ(joint->coordinates_[1], 1.125);
}

TEST(OptimizationStep, StepAfterTheGeometryPassKeptOnlyWhenLighter) {
    // One iteration up to its geometry check, then the candidate joined again and solved: a lighter result is
    // checked and given its own geometry pass (the truss is drawn first); anything else is undone whole.
    for (double factor : {1.0, 0.5}) {
        SCOPED_TRACE(factor);
        HooksScope scope;
        Cantilever t;
        kelo::FemQor& m = t.run.model;
        Scripted& o = *t.o;
        const int row = o.bestTopology();
        ASSERT_GE(row, 0);
        o.setTopology(row, true);
        o.optimizeTopology();
        o.modifyTopology(row, false);
        o.checkTopology();
        o.optimizeGeometry(false, false);
        o.checkGeometry();
        const double mass = o.objective_;
        const int joints = m.nodes_.size(), bars = m.elements_.size();
        std::vector<double> areas;
        for (int i = 0; i < bars; ++i) areas.push_back(t.run.bar(i)->values_[0]);

        int draws = 0;
        Optimization::hooks_.drawOptimization = [&](Optimization&) { ++draws; };
        o.afterProgramme = [&](Scripted& s) {
            if (!Optimization::isInfeasible(s.objective_)) s.objective_ = mass * factor;
        };
        o.optimizeTopologyPostgeometry(row);
        o.afterProgramme = nullptr;
        if (factor < 1.0) {
            EXPECT_EQ(draws, 1);
            EXPECT_EQ(m.GradoHiperestaticidad(1), 0);
        } else {
            EXPECT_EQ(draws, 0);
            EXPECT_EQ(o.objective_, mass);
            ASSERT_EQ(m.nodes_.size(), joints);
            ASSERT_EQ(m.elements_.size(), bars);
            for (int i = 0; i < bars; ++i) EXPECT_EQ(t.run.bar(i)->values_[0], areas[i]) << i;
        }
    }
}

TEST(OptimizationStep, AnchoredDistanceServesTheFollowingIterationsUpToTheFifth) {
    // The programme and the sizing report a lighter truss only while a distance is set. In the first iteration
    // the searches at distance 0 find nothing and the anchored one at 1/3 does; that distance stays for the
    // searches of the iterations up to the one whose counter is 5, after which it is 0 again and each
    // iteration needs the anchored search again.
    HooksScope scope;
    Cantilever t;
    kelo::FemQor& m = t.run.model;
    Scripted& o = *t.o;
    m.iterationLimit_ = 7;
    struct Search {
        int iteration;
        double distance;
    };
    std::vector<Search> searches;
    std::vector<std::pair<double, bool>> after;   // distance and override after each stored state
    // A truss solved or sized while a distance is set weighs 0.9 of the one saved last, otherwise as much.
    auto script = [](Scripted& s) {
        if (!Optimization::isInfeasible(s.objective_))
            s.objective_ = s.savedObjectives_[0] * (s.model_->distance_ != 0.0 ? 0.9 : 1.0);
        s.hookClock_.set(1.0);   // the next status reaches the host
    };
    o.afterProgramme = script;
    o.afterSizing = script;
    Optimization::hooks_.operatingSystem = [&](Optimization& s) {
        if (std::string(s.model_->statusText_).rfind("Optimizando topología (nudos/total=1/", 0) == 0)
            searches.push_back({s.iteration_, s.model_->distance_});
    };
    Optimization::hooks_.traceOptimization = [&](Optimization& s) {
        after.emplace_back(s.model_->distance_, s.distanceOverride_);
    };
    o.optimize();
    EXPECT_TRUE(m.finished_);
    ASSERT_EQ(m.iterationsStored_, 8);

    // The distance of each search that tried candidates (a search without candidates leaves no trace).
    const double third = 0.3333333333333333;
    std::vector<std::vector<double>> seen(6);
    for (const Search& s : searches) {
        ASSERT_GE(s.iteration, 1);
        ASSERT_LE(s.iteration, 6);
        seen[s.iteration - 1].push_back(s.distance);
    }
    for (int k : {0, 5}) {
        SCOPED_TRACE(k + 1);
        ASSERT_GE(seen[k].size(), 2u);
        EXPECT_EQ(seen[k].front(), 0.0);
        EXPECT_EQ(seen[k].back(), third);
    }
    for (int k = 1; k < 5; ++k) EXPECT_EQ(seen[k], std::vector<double>{third}) << k + 1;
    ASSERT_EQ(after.size(), 6u);
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k + 1);
        EXPECT_EQ(after[k].first, k < 4 ? third : 0.0);
        EXPECT_EQ(after[k].second, k < 4);
    }
}

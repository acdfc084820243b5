// The iteration history: states stored and restored (counts, coordinates, areas and stresses), browsing,
// the bound of the history, and a results file written after a run read back into the same model.
#include <cmath>
#include <cstdio>

#include "optimization_test_support.h"

using namespace optimization_test;
using kelo::ElementMatrixBarLinkQor;
using kelo::NodeQor;
using kelo::Optimization;

namespace {

// The apex truss of the geometry tests, started low with a sideways load too: state 0 (the ground
// structure), state 1 (the programme's layout) and state 2 (after the geometry pass).
std::string apexText() {
    Joint apex{1, 0.5, false, false, 0.2, -1.0};
    apex.movableY = true;
    apex.lowerY = 0.1;
    apex.upperY = 3.0;
    return trussText({{0, 0, true, true}, {2, 0, true, true}, {3, 1, true, true}, apex}, Steel(), 10);
}

void threeStates(Optimization& o) {
    o.initialize();
    o.iteration_ = 0;
    o.saveResultsMatrices();
    o.optimizeTopology();
    o.iteration_ = 1;
    o.saveResultsMatrices();
    o.optimizeGeometry(false, false);
    o.iteration_ = 2;
    o.saveResultsMatrices();
}

// What the model holds now, in the history's terms.
struct Snapshot {
    std::vector<int> joints;
    std::vector<double> coordinates, areas, stresses;
    std::vector<std::pair<int, int>> bars;
    explicit Snapshot(kelo::FemQor& model) {
        for (int i = 0; i < model.nodes_.size(); ++i) {
            NodeQor* j = static_cast<NodeQor*>(model.nodes_[i]);
            bool held = false;
            for (int b = 0; b < j->elements_.size(); ++b) held = held || j->elements_[b]->active_;
            if (!j->active_ || !held) continue;
            joints.push_back(j->jointNumber_);
            coordinates.push_back(j->coordinates_[0]);
            coordinates.push_back(j->coordinates_[1]);
        }
        for (int i = 0; i < model.elements_.size(); ++i) {
            auto* bar = static_cast<ElementMatrixBarLinkQor*>(model.elements_[i]);
            if (!bar->active_) continue;
            bars.emplace_back(static_cast<NodeQor*>(bar->nodes_[0])->jointNumber_,
                              static_cast<NodeQor*>(bar->nodes_[1])->jointNumber_);
            areas.push_back(bar->values_[0]);
            stresses.push_back(bar->stress());
        }
    }
    bool operator==(const Snapshot&) const = default;
};

// The stored state s of a model, in the same terms.
void expectState(kelo::FemQor& model, int s, const Snapshot& expected) {
    ASSERT_EQ(model.historyJointCount_[s], int(expected.joints.size()));
    ASSERT_EQ(model.historyBarCount_[s], int(expected.bars.size()));
    EXPECT_EQ(model.historyCounts_[1][s], int(expected.joints.size()));
    EXPECT_EQ(model.historyCounts_[2][s], int(expected.bars.size()));
    for (size_t k = 0; k < expected.joints.size(); ++k) {
        EXPECT_EQ(model.historyJoints_[s][int(k)], expected.joints[k]);
        EXPECT_EQ(model.historyCoordinates_[s][int(k)][0], expected.coordinates[2 * k]);
        EXPECT_EQ(model.historyCoordinates_[s][int(k)][1], expected.coordinates[2 * k + 1]);
    }
    for (size_t k = 0; k < expected.bars.size(); ++k) {
        EXPECT_EQ(model.historyBars_[s][int(k)][0], expected.bars[k].first);
        EXPECT_EQ(model.historyBars_[s][int(k)][1], expected.bars[k].second);
        EXPECT_EQ(model.historyAreas_[s][int(k)], expected.areas[k]);
        EXPECT_EQ(model.historyStresses_[s][int(k)], expected.stresses[k]);
    }
}

TEST(OptimizationHistory, StatesStoredAndRestored) {
    Truss run(apexText());
    Optimization& o = *run.optimization;
    kelo::FemQor& model = run.model;
    o.initialize();
    o.iteration_ = 0;
    o.saveResultsMatrices();
    EXPECT_EQ(model.iterationsStored_, 1);
    EXPECT_EQ(model.historyCounts_[0][0], 0);
    EXPECT_EQ(model.historyCounts_[1][0], 4);
    EXPECT_EQ(model.historyCounts_[2][0], 3);   // no bar between two supports

    o.optimizeTopology();
    o.iteration_ = 1;
    o.saveResultsMatrices();
    const Snapshot programme(model);
    const double programmeMass = o.objective_;
    o.optimizeGeometry(false, false);
    o.iteration_ = 2;
    o.saveResultsMatrices();
    const Snapshot geometry(model);
    const double geometryMass = o.objective_;
    ASSERT_NE(programme.coordinates, geometry.coordinates);   // the apex moved

    EXPECT_EQ(model.iterationsStored_, 3);
    EXPECT_EQ(model.iterationShown_, 2);
    EXPECT_EQ(model.historyCounts_[0][2], 2);
    EXPECT_EQ(model.historyValues_[1][1], programmeMass);
    EXPECT_EQ(model.historyValues_[1][2], geometryMass);
    EXPECT_EQ(model.historyValues_[3][2], model.activeAreaMax_);
    expectState(model, 1, programme);
    expectState(model, 2, geometry);

    // Browsing: first shows the ground structure, previous then does nothing, next and last step forward.
    o.goFirst();
    EXPECT_EQ(model.iterationShown_, 0);
    EXPECT_EQ(o.iteration_, 0);
    EXPECT_EQ(model.nodes_.size(), 4);
    EXPECT_EQ(model.elements_.size(), 3);
    EXPECT_FALSE(model.results_);
    o.goPrevious();
    EXPECT_EQ(model.iterationShown_, 0);
    o.goNext();
    EXPECT_EQ(model.iterationShown_, 1);
    EXPECT_EQ(o.iteration_, 1);
    EXPECT_TRUE(Snapshot(model) == programme);
    EXPECT_EQ(o.objective_, programmeMass);
    o.goLast();
    EXPECT_EQ(model.iterationShown_, 2);
    EXPECT_TRUE(Snapshot(model) == geometry);
    EXPECT_EQ(o.objective_, geometryMass);
    o.goNext();
    EXPECT_EQ(model.iterationShown_, 2);

    // The restored truss carries the stored forces: stress x area.
    for (int i = 0; i < model.elements_.size(); ++i) {
        ElementMatrixBarLinkQor* bar = run.bar(i);
        EXPECT_EQ(bar->axialForce(), bar->stress() * bar->values_[0]);
    }
}

TEST(OptimizationHistory, ReplayFromTheStartOfAFinishedRun) {
    Truss run(apexText());
    HooksScope scope;
    std::vector<int> shown;
    Optimization::hooks_.drawOptimization = [&shown](Optimization& o) { shown.push_back(o.model_->iterationShown_); };
    threeStates(*run.optimization);
    shown.clear();
    run.model.finished_ = true;
    run.optimization->goCurrent();
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(run.model.stopped_);
}

TEST(OptimizationHistory, StateWithoutStressesIsSizedAgain) {
    Truss run(apexText());
    kelo::FemQor& model = run.model;
    threeStates(*run.optimization);
    const Snapshot geometry(model);
    for (int k = 0; k < model.historyBarCount_[2]; ++k) model.historyStresses_[2][k] = 2147483647.0;
    run.optimization->goFirst();
    run.optimization->goLast();
    for (int k = 0; k < model.historyBarCount_[2]; ++k)
        EXPECT_TRUE(close(model.historyStresses_[2][k], geometry.stresses[size_t(k)], 1e-9)) << k;
    EXPECT_EQ(model.historyBarCount_[2], int(geometry.bars.size()));
}

TEST(OptimizationHistory, NeverMoreThanItsStates) {
    Truss run(apexText());
    kelo::FemQor& model = run.model;
    Optimization& o = *run.optimization;
    o.initialize();
    o.optimizeTopology();
    model.iterationsStored_ = kelo::FemQor::historySize_;
    o.iteration_ = 1000;
    kelo::Error e = femqor_test::errorOf([&] { o.saveResultsMatrices(); });
    EXPECT_EQ(e.kind_, 3);
    EXPECT_EQ(e.message_, "Error en optimización: Optimización con número excesivo de estados guardados [1000]");
    EXPECT_EQ(model.iterationsStored_, kelo::FemQor::historySize_);
    model.iterationsStored_ = 0;
}

// A results file written after a run reads back into a new model of the same text, and its states rebuild
// the same trusses.
TEST(OptimizationHistory, ResultsFileReadsBackIntoTheSameModel) {
    const std::string text = apexText();
    const std::string name = femqor_test::temporaryFile("run.rst");
    Truss first(text);
    first.model.text_ = text;
    threeStates(*first.optimization);
    const Snapshot geometry(first.model);
    first.optimization->goPrevious();
    const Snapshot programme(first.model);
    first.model.saveResultsFile(name.c_str(), false);

    Truss back(text);
    back.model.text_ = text;
    back.optimization->initialize();
    ASSERT_FALSE(back.model.read(name.c_str(), true, false, 0));
    ASSERT_EQ(back.model.iterationsStored_, 3);
    for (int s = 0; s < 3; ++s) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(back.model.historyCounts_[k][s], first.model.historyCounts_[k][s]);
        for (int k = 1; k < 4 && s > 0; ++k) EXPECT_EQ(back.model.historyValues_[k][s], first.model.historyValues_[k][s]);
    }
    expectState(back.model, 2, geometry);
    expectState(back.model, 1, programme);
    back.model.iterationShown_ = 2;
    back.optimization->resumeResultsMatrices(2);
    EXPECT_TRUE(Snapshot(back.model) == geometry);
    back.optimization->goPrevious();
    EXPECT_TRUE(Snapshot(back.model) == programme);
    std::remove(name.c_str());
}

}  // namespace

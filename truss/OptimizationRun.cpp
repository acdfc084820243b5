#include "truss/Optimization.h"

#include "kelo/core/Allocation.h"
#include "kelo/core/Error.h"
#include "kelo/elements/Element.h"
#include "truss/FemQor.h"
#include "truss/Numerical.h"
#include "truss/OptimizationJoints.h"

namespace kelo {

namespace {

// While it is armed, a pause asked for leaves the iteration in progress wherever the run is: at a hook, a report
// of the solver, a wait for a worker (see Optimization::optimize).
class PauseLeaves {
public:
    explicit PauseLeaves(const FemQor& model) : model_(&model) {}
    ~PauseLeaves() { disarm(); }
    PauseLeaves(const PauseLeaves&) = delete;
    PauseLeaves& operator=(const PauseLeaves&) = delete;
    void arm() const {
        const FemQor* m = model_;
        Numerical::abandon_ = [m] { return m->stop_; };
    }
    static void disarm() { Numerical::abandon_ = nullptr; }

private:
    const FemQor* model_;
};

}  // namespace

void Optimization::optimize() {
    memoryGuard("Optimizando", [this] {
        try {
            optimizeSteps();
        } catch (const Numerical::Abandoned&) {
            // A pause left the iteration in progress. What the steps on the way left half done goes with it: the
            // pause exit brings the model back from the state stored last; here go the flags the steps set and
            // clear around their work, the clock they pause around the host's turn, and what was being
            // prepared or solved for the iteration.
            PauseLeaves::disarm();
            crossingRetry_ = anchoredRetry_ = anchoredSameSignRetry_ = false;
            geometryStatusShown_ = true;
            retrySeed_ = -1;
            runClock_.pause(false, true);
            abandonIteration();
            if (firstCall_) initialPauseExit();
            else pauseExit();
        }
    });
}

void Optimization::pauseExit() {
    PauseLeaves::disarm();
    FemQor& m = *model_;
    m.stopped_ = true;
    runClock_.pause(true);
    if (m.stop_) {
        resumeResultsMatrices(m.iterationShown_);
        m.stop_ = false;
    }
}

void Optimization::initialPauseExit() {
    // The model goes back to the state this call stored last before the states are discarded, so that the
    // restore can still read it.
    pauseExit();
    model_->started_ = false;
    model_->iterationsStored_ = 0;
}

void Optimization::optimizeSteps() {
    FemQor& m = *model_;
    m.stop_ = false;
    m.stopped_ = false;
    runClock_.pause(false);

    // Once a state is stored to go back to, a pause does not wait for the next check point: the iteration in
    // progress would be thrown away there all the same.
    const PauseLeaves leaves(m);
    // Until the first call stores its first iteration, a pause discards the run.
    firstCall_ = !m.started_;

    auto geometryStep = [&] {
        geometryClock_.start();
        gradientEvaluations_ = 0;
        fallbackCount_ = 0;
        optimizeGeometry(false, false);
    };

    if (!m.started_) {
        m.started_ = true;
        initialize();
        iteration_ = 0;
        saveResultsMatrices();
        m.results_ = true;
        leaves.arm();
        if (TrazarTopologia("Topología inicial", 0, 0, false)) return initialPauseExit();
        {
            struct First {
                bool& flag;
                explicit First(bool& f) : flag(f) { flag = true; }
                ~First() { flag = false; }
                First(const First&) = delete;
                First& operator=(const First&) = delete;
            } first(firstProgramme_);
            programmeFailed_ = false;
            optimizeTopology();
        }
        // The ground structure the failed programme leaves behind is no verdict on the truss.
        if (programmeFailed_) failProgramme();
        // The clean-up tells thin bars by the largest area of the truss. Later steps have it from the state
        // stored before them; the ground structure was stored with the section's area on every bar, which bears
        // no relation to the areas the programme gives (they follow the loads), so here it comes from the
        // programme's truss: else the remnants of the perturbed pass, a billionth of the real areas, count as
        // bars, and the clean truss as a mechanism.
        m.CalcularLimitesMaximos();
        checkTopology();
        if (TrazarTopologia("Topología inicial óptima", 0, 0, false)) return initialPauseExit();
        if (m.iterationLimit_ <= 1 && m.constraintsGiven_) {
            ++iteration_;
            saveResultsMatrices();
        }
        // The geometry pass reads the largest force and area of the truss as the reference of its zero-force
        // and thin-bar tests. A later pass has them from the state stored before it; the ground structure was
        // stored before there were forces, so here they are taken from the truss the programme gave, and never
        // left from an earlier run on the model.
        m.CalcularLimitesMaximos();
        geometryStep();
        if (checkGeometry()) {
            drawOptimization();
            optimizeGeometry(true, false);
        }
        if (m.stop_) return initialPauseExit();
        TrazarGeometria("Geometría inicial óptima", false);
        mergeCoincidentJoints();
        ++iteration_;
        saveResultsMatrices();
        firstCall_ = false;
        if (m.singleStep_) return pauseExit();
    } else {
        leaves.arm();
    }

    while (iteration_ < m.iterationLimit_) {
        int row = bestTopology();
        const bool preferred = m.crossingsPreferred_;
        const double distance = m.distance_;
        const bool opposite = m.oppositeTopology_;
        bool anchoredFound = false;
        if (row == -1 && preferred) {
            m.crossingsPreferred_ = false;
            crossingRetry_ = true;
            row = bestTopology();
            crossingRetry_ = false;
        }
        if (row == -1 && m.distance_ == 0.0) {
            m.distance_ = 0.3333333333333333;
            anchoredRetry_ = true;
            row = bestTopology();
            anchoredRetry_ = false;
            distanceOverride_ = true;
            if (row == -1) {
                anchoredSameSignRetry_ = true;
                row = bestTopology();
                anchoredSameSignRetry_ = false;
            }
            anchoredFound = row != -1;
            m.distance_ = 0.0;
        }
        if (row == -1 && !m.oppositeTopology_) {
            m.oppositeTopology_ = true;
            row = bestTopology();
            // When it found the row, the flag stays on while the candidate is joined.
            if (row == -1) m.oppositeTopology_ = false;
        }
        if (row == -1) {
            // No better topology. The crossing preference switched off by the retry stays off.
            PauseLeaves::disarm();
            const bool pauseRequested = m.stop_;
            pauseExit();
            if (!pauseRequested)
                throw Error("Aviso en optimización: No se encuentra una nueva topología mejor", 2);
            return;
        }

        setTopology(row, true);
        m.crossingsPreferred_ = preferred;
        m.oppositeTopology_ = opposite;
        m.distance_ = anchoredFound ? 0.3333333333333333 : distance;
        if (distanceOverride_ && iteration_ >= 5) {
            m.distance_ = 0.0;
            distanceOverride_ = false;
        }

        programmeFailed_ = false;
        optimizeTopology();
        if (isInfeasible(objective_)) {
            for (int b = 0; b < m.elements_.size(); ++b) optimization_joints::switchOn(m.elements_[b]);
            setTopology(row, false);
            // The retry stands on its own programme: a failure of the first one is behind it.
            programmeFailed_ = false;
            optimizeTopology();
        }
        // A candidate whose programme no way of solving finishes leaves the truss with every bar switched on,
        // which the check would call hyperstatic.
        if (programmeFailed_) failProgramme();
        modifyTopology(row, m.geometryModification_);
        checkTopology();
        if (TrazarTopologia("Topología óptima", 0, 0, false)) return pauseExit();

        drawOptimization();
        geometryStep();
        if (checkGeometry()) optimizeGeometry(true, false);
        if (TrazarGeometria("Geometría óptima", false)) return pauseExit();

        optimizeTopologyPostgeometry(row);
        if (m.stop_) return pauseExit();

        mergeCoincidentJoints();
        ++iteration_;
        saveResultsMatrices();
        if (m.singleStep_ && iteration_ < m.iterationLimit_) return pauseExit();
    }

    PauseLeaves::disarm();
    m.finished_ = true;
    m.stopped_ = true;
    runClock_.pause(true);
}

}  // namespace kelo

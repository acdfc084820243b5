#include "truss/Optimization.h"

#include "kelo/core/Error.h"
#include "kelo/elements/Element.h"
#include "truss/FemQor.h"
#include "truss/OptimizationJoints.h"

namespace kelo {

void Optimization::optimizeSteps() {
    FemQor& m = *model_;
    m.stop_ = false;
    m.stopped_ = false;
    runClock_.pause(false);

    // The exits of a call. A pause brings the model back to the state stored last.
    auto pauseExit = [&] {
        m.stopped_ = true;
        runClock_.pause(true);
        if (m.stop_) {
            resumeResultsMatrices(m.iterationShown_);
            m.stop_ = false;
        }
    };
    // A pause in the first call discards the run: the next call starts it again. The model goes back to the
    // state this call stored last before the states are discarded, so that the restore can still read it.
    auto initialPauseExit = [&] {
        pauseExit();
        m.started_ = false;
        m.iterationsStored_ = 0;
    };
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
        if (TrazarTopologia("Topología inicial", 0, 0, false)) return initialPauseExit();
        {
            struct First {
                bool& flag;
                explicit First(bool& f) : flag(f) { flag = true; }
                ~First() { flag = false; }
                First(const First&) = delete;
                First& operator=(const First&) = delete;
            } first(firstProgramme_);
            optimizeTopology();
        }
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
        ++iteration_;
        saveResultsMatrices();
        if (m.singleStep_) return pauseExit();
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

        optimizeTopology();
        if (isInfeasible(objective_)) {
            for (int b = 0; b < m.elements_.size(); ++b) optimization_joints::switchOn(m.elements_[b]);
            setTopology(row, false);
            optimizeTopology();
        }
        modifyTopology(row, m.geometryModification_);
        checkTopology();
        if (TrazarTopologia("Topología óptima", 0, 0, false)) return pauseExit();

        drawOptimization();
        geometryStep();
        if (checkGeometry()) optimizeGeometry(true, false);
        if (TrazarGeometria("Geometría óptima", false)) return pauseExit();

        optimizeTopologyPostgeometry(row);
        if (m.stop_) return pauseExit();

        ++iteration_;
        saveResultsMatrices();
        if (m.singleStep_ && iteration_ < m.iterationLimit_) return pauseExit();
    }

    m.finished_ = true;
    m.stopped_ = true;
    runClock_.pause(true);
}

}  // namespace kelo

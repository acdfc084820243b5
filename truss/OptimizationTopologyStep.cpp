#include "truss/Optimization.h"

#include "kelo/core/Error.h"
#include "truss/ElementMatrixBarLinkQor.h"
#include "truss/FemQor.h"
#include "truss/NodeQor.h"
#include "truss/Numerical.h"
#include "truss/OptimizationJoints.h"

namespace kelo {

namespace {

// A candidate is better only when it saves more than rounding noise.
bool lighter(double candidate, double reference) {
    return Optimization::massRatio(candidate, reference) < 0.9999999999;
}

}  // namespace

bool Optimization::TrazarTopologia(std::string, int, int, bool) { return model_->stop_; }

bool Optimization::TrazarGeometria(std::string, bool) { return model_->stop_; }

int Optimization::bestTopology() {
    FemQor& m = *model_;
    searchTopologies();
    const int n = candidateJoints_.rows();
    double best = objective_;
    saveTopology(0);
    int result = -1;
    const bool tracing = m.stepTrace1_ || m.stepTrace2_;
    bestSoFar_ = best;
    bestRowSoFar_ = -1;
    // A pause already asked for ends the loop before its first candidate: nothing to prepare.
    if (n > 0 && !tracing && !m.stop_) prepareRetryBounds();
    for (int i = 0; i < n; ++i) {
        if (m.stop_) {
            // While the run may leave its iteration unfinished, the pause leaves it here; else the search ends.
            if (Numerical::abandoned()) throw Numerical::Abandoned();
            return -1;
        }
        anticipateTopologies(i);
        setTopology(i, true);
        if (tracing && TrazarTopologia("Topología probada", i, n, false)) {
            resumeTopology(0);
            return -1;
        }
        optimizeTopology();
        // A retry that cannot beat the best so far is passed by: its outcome would only be turned down.
        bool passed = false;
        if (isInfeasible(objective_)) {
            for (int b = 0; b < m.elements_.size(); ++b) optimization_joints::switchOn(m.elements_[b]);
            setTopology(i, false);
            passed = !tracing && retryCannotWin(best);
            if (passed) ++retriesPassed_;
            else {
                anticipateRetry(i);
                optimizeTopology();
            }
        }
        if (!passed) {
            modifyTopology(i, false);
            if (tracing && TrazarTopologia("Topología probada óptima", i, n, false)) {
                resumeTopology(0);
                return -1;
            }
            if (lighter(objective_, best) && EquilibrioNudos()) {
                best = objective_;
                bestSoFar_ = best;
                bestRowSoFar_ = i;
                result = i;
            }
        }
        resumeTopology(0);
        m.setStatusText("Optimizando topología (nudos/total=%i/%i, masa=%0.9g)", i + 1, n,
                        isInfeasible(best) ? best : m.toDataUnit(best, 3));
        operatingSystem();
    }
    return result;
}

void Optimization::setTopology(int row, bool split) {
    if (split) {
        Vector<Element*> bars = candidateBars_[row];
        AnadirNodosElementos(candidateJoints_[row], bars);
        for (int i = 0; i < bars.size(); ++i)
            if (bars[i]) bars[i]->active_ = false;
    } else {
        Vector<Element*> none(candidateBars_[row].size(), nullptr);
        AnadirElementos(candidateJoints_[row].size(), none);
    }
}

void Optimization::modifyTopology(int row, bool geometryPass) {
    FemQor& m = *model_;
    if (isInfeasible(objective_) || m.GradoHiperestaticidad(1) != 0) return;
    if (iteration_ < m.geometryIterations_ || m.geometryModification_ || geometryPass) {
        geometryStatusShown_ = false;
        optimizeGeometry(false, false);
        geometryStatusShown_ = true;
        return;
    }

    if (isInfeasible(objective_)) return;
    if (row < 0 || row >= candidateBars_.rows()) return;
    const Vector<Element*>& split = candidateBars_[row];
    if (split.size() > 1 && split[1] != nullptr) return;
    const int k = m.savedElements_.rows() > 0 ? m.savedElements_[0].size() : 0;
    if (k + 1 >= m.elements_.size()) return;
    if (!m.elements_[k]->active_ || !m.elements_[k + 1]->active_) return;
    if (m.nodes_.size() == 0) return;
    Node* joint = m.nodes_[m.nodes_.size() - 1];
    Element* b[3];
    int count = 0;
    for (int i = 0; i < joint->elements_.size(); ++i) {
        Element* e = joint->elements_[i];
        if (!e->active_) continue;
        if (count < 3) b[count] = e;
        ++count;
    }
    if (count != 3) return;
    Node* E[3];
    for (int i = 0; i < 3; ++i) {
        E[i] = b[i]->nodes_[1];
        if (!unloaded(E[i])) return;
    }
    const bool pair02 = m.ExisteElemento(E[0], E[2], k);
    const bool pair12 = m.ExisteElemento(E[1], E[2], k);
    if (pair02 == pair12) return;

    Node* toward = pair02 ? E[0] : E[1];
    Vector<double>& p = m.coordinatesNode(joint);
    for (int c = 0; c < p.size(); ++c) p[c] = 0.8 * p[c] + 0.2 * toward->coordinates_[c];
    m.transformFemGlobals(joint);
    for (int i = 0; i < 3; ++i) trussBar(b[i])->fullMatricesLocal(false, true);
    optimizeSize();
}

void Optimization::optimizeTopologyPostgeometry(int row) {
    FemQor& m = *model_;
    const double old = objective_;
    saveTopology(0);
    setTopology(row, false);
    if ((m.stepTrace1_ || m.stepTrace2_) && TrazarTopologia("Topología postgeometría", row, 0, false)) return;
    optimizeTopology();
    if (lighter(objective_, old) && EquilibrioNudos()) {
        checkTopology();
        if (TrazarTopologia("Topología postgeometría óptima", row, 0, false)) return;
        drawOptimization();
        optimizeGeometry(false, false);
        if (checkGeometry()) optimizeGeometry(true, false);
        return;
    }
    resumeTopology(0);
}

void Optimization::failureReset() {
    // Only state 0 is stored: the run is discarded as a pause in its first call discards it.
    if (model_->iterationsStored_ == 1) initialPauseExit();
}

void Optimization::failProgramme() {
    failureReset();
    throw Error("Error en optimización: Error en 'simplex'", 3);
}

void Optimization::checkTopology() {
    FemQor& m = *model_;
    programmeFailed_ = false;
    saveTopology(0);
    const int before = m.GradoHiperestaticidad(1);
    const int joints = m.numNodosNetos(), bars = m.numElementosNetos();
    eliminateNodesUnstablesElementsInactives();
    // A degenerate programme leaves its optimum with joints in the middle of straight chains and bars of no
    // size, which the clean-up removes; the determinate truss that remains is sized from its own forces rather
    // than thrown away with the layout the programme judged, or kept with the forces of the one it was.
    if (m.GradoHiperestaticidad(1) == 0 &&
        (isInfeasible(objective_) || m.numNodosNetos() != joints || m.numElementosNetos() != bars))
        optimizeSize();
    // When the clean-up leaves a mechanism of a mechanism, the clean one is stabilised: the bars of no size
    // that it removed would hold nothing and leave the truss too ill-conditioned to size.
    const bool stabiliseClean = before < 0 && m.GradoHiperestaticidad(1) < 0;
    if (!stabiliseClean && (m.GradoHiperestaticidad(1) != 0 || isInfeasible(objective_))) resumeTopology(0);
    const int degree = m.GradoHiperestaticidad(1);
    const char* message = nullptr;
    if (degree < 0) {
        EstabilizarEstructura();
        // The stabilised truss is solved again; when no way of solving finishes that programme, what is left is
        // the unsolved truss, of whatever degree, and the solver's failure is what the step ends with.
        if (programmeFailed_) failProgramme();
        // Bars enough by count can still leave a joint that nothing holds: the sizing then fails, and the
        // truss is a mechanism all the same.
        const int stabilised = m.GradoHiperestaticidad(1);
        if (stabilised < 0 || (stabilised == 0 && isInfeasible(objective_)))
            message = "Error en optimización: La topología es un mecanismo";
    } else if (degree > 0) {
        message = "Error en optimización: La topología es hiperestática";
    }
    // A single-iteration run without restrictions may keep a hyperstatic truss, or a mechanism that could not
    // be stabilised; one that could is stabilised all the same, since the geometry check refuses mechanisms.
    if (message && !(m.iterationLimit_ <= 1 && !m.constraintsGiven_)) {
        failureReset();
        m.failed_ = true;
        throw Error(message, 3);
    }
}

bool Optimization::checkGeometry() {
    FemQor& m = *model_;
    saveTopology(0);
    const double old = objective_;
    eliminateNodesUnstablesElementsInactives();
    bool changed = false;
    try {
        changed = SimplificarEstructura();
    } catch (const Error& e) {
        failureReset();
        throw Error(e.message_, 3);
    }
    // Merged, bypassed and dropped joints leave forces and a mass that belong to the truss before: a
    // determinate result is sized again, so that what is kept, and compared, is in equilibrium.
    if (m.GradoHiperestaticidad(1) == 0 && !isInfeasible(objective_)) optimizeSize();
    if (massRatio(objective_, old) > 1.0000001 || m.GradoHiperestaticidad(1) != 0) resumeTopology(0);
    const int degree = m.GradoHiperestaticidad(1);
    if (degree != 0) {
        failureReset();
        m.failed_ = true;
        throw Error(degree < 0 ? "Error en optimización: La topología es un mecanismo"
                               : "Error en optimización: La topología es hiperestática",
                    3);
    }
    return changed;
}

}  // namespace kelo

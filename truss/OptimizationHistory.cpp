// The iteration history: storing the current truss as a state of the model's history, rebuilding the model
// from a state, and browsing the states. Joints are known by their joint numbers, never by their places in
// the model's lists, which change as joints come and go.
#include <cmath>
#include <string>
#include <unordered_map>

#include "kelo/core/Allocation.h"
#include "kelo/core/Error.h"
#include "kelo/model/Line.h"
#include "kelo/model/Point.h"
#include "truss/ElementMatrixBarLinkQor.h"
#include "truss/FemQor.h"
#include "truss/NodeQor.h"
#include "truss/Optimization.h"

namespace kelo {

namespace {

// A value that is not finite (loads so large that the sizing overflows) never becomes a result: it would be
// shown as one and written to a results file that does not read back. The run stops with the quantity named.
void checkFinite(double value, const char* quantity) {
    if (!std::isfinite(value))
        throw Error(std::string("Error en optimización: ") + quantity + " no válida [", value, "]", 3);
}

}  // namespace

void Optimization::saveResultsMatrices() {
    FemQor& model = *model_;
    // The history has a fixed number of places; a run never writes past the last one.
    if (iteration_ > 0 && model.iterationsStored_ >= FemQor::historySize_)
        throw Error("Error en optimización: Optimización con número excesivo de estados guardados [",
                    FemQor::historySize_, "]", 3, nullptr);
    if (iteration_ > 0 && isInfeasible(objective_)) {
        // The marker of a truss that cannot be sized is no mass: it is never stored as a state's result. The run
        // ends as a check that finds the truss unusable ends it, naming what it is.
        failureReset();
        model.failed_ = true;
        const int degree = model.GradoHiperestaticidad(1);
        if (degree < 0) throw Error("Error en optimización: La topología es un mecanismo", 3);
        if (degree > 0) throw Error("Error en optimización: La topología es hiperestática", 3);
        const std::string joints = unstableJoints();
        if (joints.empty()) throw Error("Error en optimización: La topología es inestable", 3);
        throw Error("Error en optimización: La topología es inestable en nudos [", joints, "]", 3);
    }
    if (iteration_ > 0) {
        checkFinite(objective_, "Masa");
        for (int i = 0; i < model.elements_.size(); ++i) {
            const ElementMatrixBarLinkQor* bar = trussBar(model.elements_[i]);
            if (!bar->active_) continue;
            checkFinite(bar->values_[0], "Área");
            checkFinite(bar->stress(), "Tensión");
        }
        for (int i = 0; i < model.nodes_.size(); ++i) {
            const Node* joint = model.nodes_[i];
            if (!joint->active_) continue;
            for (int c = 0; c < joint->coordinates_.size(); ++c) checkFinite(joint->coordinates_[c], "Coordenada");
        }
    }

    runClock_.split(-1);
    if (iteration_ > 0) model.addNodesSymmetry(0);
    model.CalcularLimitesMaximos();

    int s = 0;
    if (iteration_ == 0) {
        storedTruss_.state = -1;
        model.iterationsStored_ = 0;
        model.historyCounts_[0][0] = 0;
        model.historyCounts_[1][0] = model.numNodosNetos();
        model.historyCounts_[2][0] = model.numElementosNetos();
    } else {
        s = model.iterationsStored_;
        const int joints = model.numNodosNetos();
        const int bars = model.numElementosNetos();
        const int d = model.numDimensions();
        model.historyCounts_[0][s] = iteration_;
        model.historyCounts_[1][s] = joints;
        model.historyCounts_[2][s] = bars;
        model.historyValues_[0][s] = runClock_.total(-1);
        // The history is in the unit the data were written in, as the results file and the window show it.
        model.historyValues_[1][s] = model.toDataUnit(objective_, 3);
        model.historyValues_[2][s] = model.toDataUnit(model.activeAreaMin_, 2);
        model.historyValues_[3][s] = model.toDataUnit(model.activeAreaMax_, 2);

        Vector<int>& numbers = model.historyJoints_[s];
        Matrix<double>& coordinates = model.historyCoordinates_[s];
        numbers.resize(joints);
        coordinates.resize(joints, d);
        int written = 0;
        for (int i = 0; i < model.nodes_.size() && written < joints; ++i) {
            const NodeQor* joint = static_cast<const NodeQor*>(model.nodes_[i]);
            if (!joint->active_) continue;
            bool held = false;
            for (int b = 0; b < joint->elements_.size() && !held; ++b) held = joint->elements_[b]->active_;
            if (!held) continue;
            numbers[written] = joint->jointNumber_;
            for (int c = 0; c < d; ++c) coordinates[written][c] = model.toDataUnit(joint->coordinates_[c], 1);
            ++written;
        }
        model.historyJointCount_[s] = written;

        Matrix<int>& ends = model.historyBars_[s];
        Vector<double>& areas = model.historyAreas_[s];
        Vector<double>& stresses = model.historyStresses_[s];
        ends.resize(bars, 2);
        areas.resize(bars);
        stresses.resize(bars);
        written = 0;
        for (int i = 0; i < model.elements_.size() && written < bars; ++i) {
            ElementMatrixBarLinkQor* bar = trussBar(model.elements_[i]);
            if (!bar->active_) continue;
            ends[written][0] = static_cast<const NodeQor*>(bar->nodes_[0])->jointNumber_;
            ends[written][1] = static_cast<const NodeQor*>(bar->nodes_[1])->jointNumber_;
            areas[written] = model.toDataUnit(bar->values_[0], 2);
            stresses[written] = bar->stress();
            ++written;
        }
        model.historyBarCount_[s] = written;

        // The truss as the run goes on from it, taken as the rows are: before the symmetric joints come back.
        model.saveTopology(storedSlot_);
        storedTruss_.state = s;
        storedTruss_.iteration = iteration_;
        storedTruss_.joints = joints;
        storedTruss_.bars = bars;
        storedTruss_.mass = objective_;
        storedTruss_.forceMax = model.forceMax_;
        storedTruss_.modelMass = model.mass_;
        storedTruss_.distance = model.distance_;
        storedTruss_.crossingsPreferred = model.crossingsPreferred_;
        storedTruss_.oppositeTopology = model.oppositeTopology_;
        storedTruss_.distanceOverride = distanceOverride_;
        storedTruss_.pointJoints.assign(std::size_t(model.points_.size()), 0LL);
        for (int p = 0; p < model.points_.size(); ++p)
            if (const Node* joint = model.points_[p]->node_)
                storedTruss_.pointJoints[std::size_t(p)] = static_cast<const NodeQor*>(joint)->identity_;
        storedTruss_.lineJoints.assign(std::size_t(model.lines_.size()), {});
        for (int l = 0; l < model.lines_.size(); ++l) {
            const Vector<Node*>& lineJoints = model.lines_[l]->nodes_;
            std::vector<long long>& kept = storedTruss_.lineJoints[std::size_t(l)];
            kept.assign(std::size_t(lineJoints.size()), 0LL);
            for (int k = 0; k < lineJoints.size(); ++k)
                if (lineJoints[k]) kept[std::size_t(k)] = static_cast<const NodeQor*>(lineJoints[k])->identity_;
        }
    }
    model.iterationShown_ = s;
    model.iterationsStored_ = s + 1;
    if (iteration_ > 0) model.addNodesSymmetry(1);

    showOptimization();
}

void Optimization::resumeResultsMatrices(int s) {
    memoryGuard("Optimizando", [this, s] { resumeState(s); });
}

void Optimization::resumeState(int s) {
    FemQor& model = *model_;
    // State 0 is rebuilt from the data, never from stored rows, so it can be restored also when the run has
    // just been discarded (a failure or a pause while only the ground structure was stored).
    if (s < 0 || (s > 0 && s >= model.iterationsStored_) || s >= FemQor::historySize_) return;

    runClock_.pause(false);
    if (iteration_ > 0) model.addNodesSymmetry(0);
    iteration_ = model.historyCounts_[0][s];

    if (iteration_ != 0) {
        objective_ = model.fromDataUnit(model.historyValues_[1][s], 3);
        model.activeAreaMin_ = model.fromDataUnit(model.historyValues_[2][s], 2);
        model.activeAreaMax_ = model.fromDataUnit(model.historyValues_[3][s], 2);
        runClock_.set(model.historyValues_[0][s]);
        runClock_.split(-1);

        const StoredTruss& kept = storedTruss_;
        if (kept.state == s && kept.iteration == iteration_ && kept.joints == model.historyCounts_[1][s] &&
            kept.bars == model.historyCounts_[2][s] && model.toDataUnit(kept.mass, 3) == model.historyValues_[1][s] &&
            !(model.historyBarCount_[s] > 0 && isInfeasible(model.historyStresses_[s][0])) &&
            kept.pointJoints.size() == std::size_t(model.points_.size()) &&
            kept.lineJoints.size() == std::size_t(model.lines_.size())) {
            // The state this run stored last: the model comes back exactly as the run left it then, its points
            // and lines on the joints they had, also when another state was shown in between.
            model.resumeTopology(storedSlot_);
            std::unordered_map<long long, Node*> byIdentity;
            for (int i = 0; i < model.nodes_.size(); ++i)
                byIdentity[static_cast<NodeQor*>(model.nodes_[i])->identity_] = model.nodes_[i];
            auto jointOf = [&byIdentity](long long identity) -> Node* {
                auto found = byIdentity.find(identity);
                return identity == 0 || found == byIdentity.end() ? nullptr : found->second;
            };
            for (int p = 0; p < model.points_.size(); ++p)
                model.points_[p]->node_ = jointOf(kept.pointJoints[std::size_t(p)]);
            for (int l = 0; l < model.lines_.size(); ++l) {
                Vector<Node*>& lineJoints = model.lines_[l]->nodes_;
                const std::vector<long long>& identities = kept.lineJoints[std::size_t(l)];
                lineJoints.resize(int(identities.size()));
                for (int k = 0; k < lineJoints.size(); ++k) lineJoints[k] = jointOf(identities[std::size_t(k)]);
            }
            model.forceMax_ = kept.forceMax;
            model.mass_ = kept.modelMass;
            model.results_ = true;
            // A pause being honoured also takes back what the interrupted iteration's searches switched; after
            // a run that ended finding nothing better, they stay as that end left them.
            if (model.stop_) {
                model.distance_ = kept.distance;
                model.crossingsPreferred_ = kept.crossingsPreferred;
                model.oppositeTopology_ = kept.oppositeTopology;
                distanceOverride_ = kept.distanceOverride;
            }
            if (iteration_ > 0) model.addNodesSymmetry(1);
            showOptimization();
            runClock_.pause(true);
            return;
        }

        // Down to the fixed part: the supported and the loaded joints, all switched off.
        for (int i = 0; i < model.nodes_.size(); ++i) {
            Node* joint = model.nodes_[i];
            bool fixedPart = false;
            for (int r = 0; r < joint->restrained_.rows() && !fixedPart; ++r)
                for (int k = 0; k < joint->restrained_[r].size() && !fixedPart; ++k)
                    fixedPart = joint->restrained_[r][k];
            for (int r = 0; r < joint->forces_.rows() && !fixedPart; ++r)
                for (int k = 0; k < joint->forces_[r].size() && !fixedPart; ++k)
                    fixedPart = joint->forces_[r][k] != 0.0;
            for (int r = 0; r < joint->loads_.rows() && !fixedPart; ++r)
                for (int k = 0; k < joint->loads_[r].size() && !fixedPart; ++k)
                    fixedPart = joint->loads_[r][k] != 0.0;
            if (!fixedPart) joint->active_ = false;
        }
        for (int i = 0; i < model.elements_.size(); ++i) model.elements_[i]->active_ = false;
        model.EliminarNodosElementosInactivos(false);
        for (int i = 0; i < model.nodes_.size(); ++i) model.nodes_[i]->active_ = false;

        // The stored joints: those still in the model take their movable coordinates, the others come back.
        const int jointCount = model.historyJointCount_[s];
        const Vector<int>& numbers = model.historyJoints_[s];
        Matrix<double> coordinates = model.historyCoordinates_[s];
        for (int k = 0; k < coordinates.rows(); ++k)
            for (int c = 0; c < coordinates[k].size(); ++c)
                coordinates[k][c] = model.fromDataUnit(coordinates[k][c], 1);
        std::unordered_map<int, NodeQor*> byNumber;
        for (int i = model.nodes_.size() - 1; i >= 0; --i) {
            NodeQor* joint = static_cast<NodeQor*>(model.nodes_[i]);
            byNumber[joint->jointNumber_] = joint;
        }
        int missing = 0;
        for (int k = 0; k < jointCount; ++k)
            if (!byNumber.count(numbers[k])) ++missing;
        const int present = model.nodes_.size();
        model.nodes_.resize(present + missing);   // room once; the joints are appended one by one
        model.nodes_.resize(present);
        for (int k = 0; k < jointCount; ++k) {
            auto found = byNumber.find(numbers[k]);
            if (found == byNumber.end()) {
                NodeQor* joint = model.addNodeQor(-1, numbers[k], coordinates[k]);
                joint->active_ = true;
                byNumber[numbers[k]] = joint;
                continue;
            }
            NodeQor* joint = found->second;
            joint->active_ = true;
            bool moved = false;
            for (int a = 0; a < joint->movable_.size() && a < coordinates[k].size(); ++a) {
                if (!joint->movable_[a]) continue;
                joint->coordinates_[a] = coordinates[k][a];
                moved = true;
            }
            if (moved) model.transformFemGlobals(joint);
        }

        // The stored bars between the first active joints of their numbers; a bar whose ends are not both
        // there is left out rather than built with a missing end.
        std::unordered_map<int, NodeQor*> activeByNumber;
        for (int i = model.nodes_.size() - 1; i >= 0; --i) {
            NodeQor* joint = static_cast<NodeQor*>(model.nodes_[i]);
            if (joint->active_) activeByNumber[joint->jointNumber_] = joint;
        }
        const int barCount = model.historyBarCount_[s];
        const Matrix<int>& ends = model.historyBars_[s];
        const Vector<double>& areas = model.historyAreas_[s];
        const Vector<double>& stresses = model.historyStresses_[s];
        const int first = model.elements_.size();
        model.elements_.resize(first + barCount);
        for (int k = 0; k < barCount; ++k) model.elements_[first + k] = nullptr;
        int filled = first;
        try {
            for (int k = 0; k < barCount; ++k) {
                auto a = activeByNumber.find(ends[k][0]);
                auto b = activeByNumber.find(ends[k][1]);
                if (a == activeByNumber.end() || b == activeByNumber.end()) continue;
                model.addElementLinkQor(model.elements_[filled], a->second, b->second);
                ElementMatrixBarLinkQor* bar = trussBar(model.elements_[filled]);
                ++filled;
                const double area = model.fromDataUnit(areas[k], 2);
                bar->values_[0] = area;
                bar->stress() = stresses[k];
                bar->axialForce() = area == 0.0 ? 0.0 : stresses[k] * area;
                bar->fullMatricesLocal(false, true);
            }
        } catch (...) {
            model.elements_.resize(filled);
            throw;
        }
        model.elements_.resize(filled);

        model.searchElementsNodes();
        model.GradosLibertad(1);
        initVariables(0, model.nodes_.size());

        if (barCount > 0 && isInfeasible(stresses[0])) {
            // A results file without stresses: size the truss and keep what the sizing gives.
            optimizeSize();
            Vector<double>& kept = model.historyStresses_[s];
            int written = 0;
            for (int i = 0; i < model.elements_.size(); ++i) {
                ElementMatrixBarLinkQor* bar = trussBar(model.elements_[i]);
                if (!bar->active_) continue;
                if (written < kept.size()) kept[written] = bar->stress();
                ++written;
            }
            model.historyBarCount_[s] = written < kept.size() ? written : kept.size();
        } else {
            model.results_ = true;
        }
    } else {
        if (!model.stop_) model.started_ = true;
        model.CalcularLimitesMaximos();
        model.clearMesh();
        model.fem(nullptr, false);
        for (int i = 0; i < model.nodes_.size(); ++i) static_cast<NodeQor*>(model.nodes_[i])->jointNumber_ = i;
        model.results_ = false;
        DimensionarMoviles();
    }

    if (iteration_ > 0) model.addNodesSymmetry(1);
    showOptimization();
    runClock_.pause(true);
}

void Optimization::showOptimization() {
    runClock_.pause(true);
    writeOptimization();
    traceOptimization();
    drawOptimization();
    runClock_.pause(false);
}

void Optimization::goFirst() {
    if (model_->iterationShown_ <= 0) return;
    model_->iterationShown_ = 0;
    resumeResultsMatrices(0);
}

void Optimization::goPrevious() {
    if (model_->iterationShown_ <= 0) return;
    model_->iterationShown_ -= 1;
    resumeResultsMatrices(model_->iterationShown_);
}

void Optimization::goNext() {
    if (model_->iterationShown_ >= model_->iterationsStored_ - 1) return;
    model_->iterationShown_ += 1;
    resumeResultsMatrices(model_->iterationShown_);
}

void Optimization::goLast() {
    if (model_->iterationShown_ >= model_->iterationsStored_ - 1) return;
    model_->iterationShown_ = model_->iterationsStored_ - 1;
    resumeResultsMatrices(model_->iterationShown_);
}

void Optimization::goCurrent() {
    FemQor& model = *model_;
    const int n = model.iterationsStored_;
    if (n <= 0) return;
    model.stopped_ = false;
    if (model.iterationShown_ == -1 || (model.iterationShown_ == n - 1 && model.finished_)) model.iterationShown_ = 0;
    resumeResultsMatrices(model.iterationShown_);
    while (!model.stop_ && model.iterationShown_ < n - 1) {
        model.iterationShown_ += 1;
        resumeResultsMatrices(model.iterationShown_);
    }
    model.stopped_ = true;
}

void Optimization::saveTopology(int slot) {
    model_->saveTopology(slot);
    savedObjectives_[slot] = objective_;
}

void Optimization::resumeTopology(int slot) {
    model_->resumeTopology(slot);
    objective_ = savedObjectives_[slot];
}

void Optimization::abort() {
    model_->stopped_ = true;
    runClock_.pause(true);
    if (model_->stop_) {
        resumeResultsMatrices(model_->iterationShown_);
        model_->stop_ = false;
    }
}

void Optimization::finish() {
    model_->finished_ = true;
    model_->stopped_ = true;
    runClock_.pause(true);
}

}  // namespace kelo

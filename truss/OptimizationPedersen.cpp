// The topology step in bar forces, solved load state by load state by the own tableau solver, and the
// statically determinate set of bars it starts from.
#include "truss/OptimizationPedersen.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kelo/core/Error.h"
#include "truss/ElementMatrixBarLinkQor.h"
#include "truss/FemQor.h"
#include "truss/MaterialQor.h"
#include "truss/NodeQor.h"
#include "truss/SimplexModified.h"

namespace kelo {

namespace {

int restrainedCount(const Node* n, int dimensions) {
    if (n->restrained_.rows() < 2) return 0;
    int count = 0;
    for (int k = 0; k < dimensions && k < n->restrained_[1].size(); ++k) count += n->restrained_[1][k] ? 1 : 0;
    return count;
}

bool fullyRestrained(const Node* n) {
    if (n->restrained_.rows() < 2) return false;
    const Vector<bool>& row = n->restrained_[1];
    for (int k = 0; k < n->dofNumbers_.size(); ++k)
        if (k >= row.size() || !row[k]) return false;
    return true;
}

bool free(const Node* n, int k) {
    return !(n->restrained_.rows() > 1 && k < n->restrained_[1].size() && n->restrained_[1][k]);
}

// The load on component k of a joint in load state s (the reactions that an analysis leaves in forces_ on
// restrained components are no load).
double stateLoad(const Node* n, int s, int k) {
    if (n->loads_.rows() > s && k < n->loads_[s].size()) return n->loads_[s][k];
    if (n->forces_.rows() > s && k < n->forces_[s].size() && free(n, k)) return n->forces_[s][k];
    return 0.0;
}

// The bar's axial force in load state s, its result rows made when the state is new to it.
double& axialForce(Element* bar, int s) {
    if (bar->stresses_.size() <= s) bar->stresses_.resize(s + 1);
    if (bar->stresses_[s].rows() < 2 || bar->stresses_[s].cols() < 2) bar->stresses_[s].resize(2, 2, 0.0);
    return bar->stresses_[s][1][0];
}

const Vector<double>& direction(const Element* bar) { return static_cast<const ElementMatrixBar*>(bar)->rotation_[0]; }

}  // namespace

OptimizationPedersen::OptimizationPedersen(FemQor* model) : Optimization(model), simplex_(nullptr) {}

OptimizationPedersen::~OptimizationPedersen() {
    delete simplex_;
    simplex_ = nullptr;
}

bool OptimizationPedersen::DeterminarTopologiaIsostatica(Vector<Element*>& list) {
    FemQor& model = *model_;
    const Vector<Node*>& joints = model.nodes_;
    const Vector<Element*>& bars = model.elements_;
    const int n = model.numDimensions();
    const int needed = model.freeDofs_;

    if (needed == bars.size()) {
        list.resize(bars.size());
        for (int i = 0; i < bars.size(); ++i) list[i] = bars[i];
        return false;
    }

    for (int i = 0; i < joints.size(); ++i) joints[i]->active_ = fullyRestrained(joints[i]);
    for (int i = 0; i < bars.size(); ++i) bars[i]->active_ = false;

    // The list grows past its first length only when the choices overshoot; appending keeps it whole.
    int E = 0;
    auto append = [&list, &E](Element* bar) {
        if (E < list.size()) list[E] = bar;
        else list.push_back(bar);
        ++E;
    };
    auto activate = [](Element* bar) {
        bar->active_ = true;
        bar->nodes_[0]->active_ = true;
        bar->nodes_[1]->active_ = true;
    };
    for (int i = 0; i < needed && i < list.size(); ++i) {
        if (!list[i]) continue;
        Element* bar = bars[i];
        activate(bar);
        append(bar);
    }
    int U = 0;

    // The weight of a bar seen from joint k: how much its other end is held already.
    auto weight = [&model, n](Element* bar, const Node* k) {
        Node* other = bar->nodes_[0] == k ? bar->nodes_[1] : bar->nodes_[0];
        return model.NumeroElementosActivosNodo(other) + restrainedCount(other, n);
    };
    auto touchesActive = [](const Element* bar) { return bar->nodes_[0]->active_ || bar->nodes_[1]->active_; };

    while (E < needed) {
        int best = 1000000;
        Node* chosenJoint = nullptr;
        std::vector<Element*> chosen;
        for (int j = 0; j < joints.size(); ++j) {
            Node* k = joints[j];
            if (k->active_) continue;
            const int held = restrainedCount(k, n);
            const int need = n - held + (U > 0 && held > 0 ? 1 : 0);
            std::vector<Element*> candidates;
            for (int b = 0; b < k->elements_.size(); ++b)
                if (touchesActive(k->elements_[b])) candidates.push_back(k->elements_[b]);
            const int c = static_cast<int>(candidates.size());
            if (need == 2) {
                for (int l = 0; l < c; ++l)
                    for (int m = l + 1; m < c; ++m) {
                        if (!model.HayEstabilidadNodo(k, candidates[l], candidates[m], 1e-8)) continue;
                        const int score = weight(candidates[l], k) + weight(candidates[m], k);
                        if (score < best) {
                            best = score;
                            chosenJoint = k;
                            chosen = {candidates[l], candidates[m]};
                        }
                    }
            } else if (need == 1) {
                for (int l = 0; l < c; ++l) {
                    if (!model.HayEstabilidadNodo(k, candidates[l], 1e-8)) continue;
                    const int score = weight(candidates[l], k);
                    if (score < best) {
                        best = score;
                        chosenJoint = k;
                        chosen = {candidates[l]};
                    }
                }
            } else {
                for (int l = 0; l < c; ++l)
                    for (int m = l + 1; m < c; ++m)
                        for (int o = m + 1; o < c; ++o) {
                            if (!model.HayEstabilidadNodo(candidates[l], candidates[m], candidates[o], 1e-8)) continue;
                            const int score = weight(candidates[l], k) + weight(candidates[m], k) + weight(candidates[o], k);
                            if (score < best) {
                                best = score;
                                chosenJoint = k;
                                chosen = {candidates[l], candidates[m], candidates[o]};
                            }
                        }
            }
        }

        if (chosenJoint) {
            if (U > 0 && restrainedCount(chosenJoint, n) > 0) --U;
            chosenJoint->active_ = true;
            for (Element* bar : chosen) {
                activate(bar);
                append(bar);
            }
            continue;
        }

        if (E == 0) {
            // Start from the bar best held by supports; without one there is nothing to start from.
            for (int j = 0; j < joints.size(); ++j) joints[j]->active_ = false;
            Element* start = nullptr;
            int most = 0;
            for (int b = 0; b < bars.size(); ++b) {
                const int held = restrainedCount(bars[b]->nodes_[0], n) + restrainedCount(bars[b]->nodes_[1], n);
                if (held > most) {
                    most = held;
                    start = bars[b];
                }
            }
            if (!start) return true;
            activate(start);
            append(start);
            U = 2 * n - most - 1;
            continue;
        }

        Element* next = nullptr;
        for (int b = 0; b < bars.size() && !next; ++b)
            if (!bars[b]->active_ && bars[b]->nodes_[0]->active_ && bars[b]->nodes_[1]->active_) next = bars[b];
        if (next) {
            --U;
        } else {
            int most = 0;
            for (int b = 0; b < bars.size(); ++b) {
                Element* bar = bars[b];
                if (bar->active_ || bar->nodes_[0]->active_ == bar->nodes_[1]->active_) continue;
                const Node* loose = bar->nodes_[0]->active_ ? bar->nodes_[1] : bar->nodes_[0];
                const int held = restrainedCount(loose, n);
                if (held > most) {
                    most = held;
                    next = bar;
                }
            }
            if (!next) return true;
            U = U - 1 - most + n;
        }
        activate(next);
        append(next);
    }

    for (int i = 0; i < bars.size(); ++i) bars[i]->active_ = true;
    return false;
}

void OptimizationPedersen::optimizeTopology() {
    FemQor& model = *model_;
    model.checkOptimizationData();
    if (PreoptimizarTopologia()) return;

    const Vector<Node*>& joints = model.nodes_;
    const Vector<Element*>& bars = model.elements_;
    const int jointCount = joints.size();
    const int barCount = bars.size();

    Vector<bool> jointsActive(jointCount);
    for (int i = 0; i < jointCount; ++i) jointsActive[i] = joints[i]->active_;
    auto restoreJoints = [&]() {
        for (int i = 0; i < jointCount; ++i) joints[i]->active_ = jointsActive[i];
    };
    model.GradosLibertad(1);
    const int rows = model.freeDofs_;
    Vector<Element*> list(rows, nullptr);
    for (int i = 0; i < rows && i < barCount; ++i) list[i] = bars[i];
    if (DeterminarTopologiaIsostatica(list)) {
        restoreJoints();
        for (int i = 0; i < barCount; ++i) bars[i]->active_ = true;
        objective_ = infeasible_;
        return;
    }
    restoreJoints();

    // Rows: the free degrees of freedom of the active joints, joint by joint.
    std::vector<std::vector<int>> rowOf(jointCount);
    int row = 0;
    for (int i = 0; i < jointCount; ++i) {
        const Node* joint = joints[i];
        rowOf[i].assign(joint->dofNumbers_.size(), -1);
        if (!joint->active_) continue;
        for (int k = 0; k < joint->dofNumbers_.size(); ++k)
            if (free(joint, k)) rowOf[i][k] = row++;
    }
    auto jointIndex = [&joints, jointCount](const Node* joint) {
        for (int i = 0; i < jointCount; ++i)
            if (joints[i] == joint) return i;
        return -1;
    };
    // Each bar's entries: (row, value), -cosine at its first joint and +cosine at its second.
    struct Entry {
        int row, column;
        double value;
    };
    std::vector<Entry> entries;
    for (int j = 0; j < barCount; ++j) {
        const Vector<double>& d = direction(bars[j]);
        for (int end = 0; end < 2; ++end) {
            const int i = jointIndex(bars[j]->nodes_[end]);
            if (i < 0) continue;
            for (int k = 0; k < d.size() && k < static_cast<int>(rowOf[i].size()); ++k) {
                if (rowOf[i][k] < 0 || !(std::fabs(d[k]) > 1e-12)) continue;
                entries.push_back({rowOf[i][k] + 1, j + 1, end == 0 ? -d[k] : d[k]});
            }
        }
    }
    const int nonZeros = static_cast<int>(entries.size());

    if (!simplex_ || simplex_->columns_ != barCount || simplex_->rows_ != rows || simplex_->nonZeros_ != nonZeros) {
        delete simplex_;
        simplex_ = nullptr;
        simplex_ = new SimplexModified(barCount, rows, nonZeros, true);
    }
    Simplex& lp = *simplex_;

    for (int j = 0; j < barCount; ++j) {
        const Element* bar = bars[j];
        const MaterialQor* material = static_cast<const MaterialQor*>(bar->material_);
        const double L = static_cast<const ElementMatrixBar*>(bar)->length_;
        lp.costs_[0][j] = material->density_ * L / material->stressTension_;
        lp.costs_[1][j] = material->densityCompression_ * L / material->stressCompression_;
        // Floors: the minimum area, or the slenderness area where limits are given (none in tension
        // without a tension limit).
        const Vector<double>& s = bar->values_;
        double tension = 0.0, compression = 0.0;
        if (s.size() > 3 && s[3] > 0.0) {
            if (s[2] > 0.0) tension = (L / s[2]) * (L / s[2]) / s[1];
            compression = (L / s[3]) * (L / s[3]) / s[1];
        }
        lp.minimumCosts_[0][j] = std::max(tension, model.minimumArea_) * L * material->density_;
        lp.minimumCosts_[1][j] = std::max(compression, model.minimumArea_) * L * material->densityCompression_;
        lp.columnTypes_[j] = 0;
    }
    // The start basis: the listed bars in the order of the model's list (each once; a place no bar fills
    // leaves the basis unusable, which the solver reports).
    int placed = 0;
    for (int j = 0; j < barCount && placed < rows; ++j)
        for (int e = 0; e < list.size(); ++e)
            if (list[e] == bars[j]) {
                lp.initialBasis_[placed++] = j;
                break;
            }
    for (int i = placed; i < rows; ++i) lp.initialBasis_[i] = -1;
    for (int e = 0; e < nonZeros; ++e) {
        lp.matrixRows_[e] = entries[e].row;
        lp.matrixColumns_[e] = entries[e].column;
        lp.matrixValues_[e] = entries[e].value;
    }

    for (int j = 0; j < barCount; ++j) {
        bars[j]->active_ = false;
        bars[j]->values_[0] = 0.0;
    }

    for (int s = 1; s < model.numStates_; ++s) {
        for (int i = 0; i < jointCount; ++i)
            for (int k = 0; k < static_cast<int>(rowOf[i].size()); ++k)
                if (rowOf[i][k] >= 0) lp.rowLower_[rowOf[i][k]] = lp.rowUpper_[rowOf[i][k]] = stateLoad(joints[i], s, k);
        lp.IniciarSimplex(1);
        if (!lp.error_) lp.ResolverSimplex();
        if (lp.error_) {
            if (model.iterationLimit_ >= 2) {
                for (int i = 0; i < jointCount; ++i) joints[i]->active_ = true;
                for (int j = 0; j < barCount; ++j) bars[j]->active_ = true;
                objective_ = infeasible_;
                return;
            }
            const double area = propertyArea();
            for (int j = 0; j < barCount; ++j) {
                bars[j]->active_ = true;
                bars[j]->values_[0] = area;
                axialForce(bars[j], s) = 0.0;
                bars[j]->stresses_[s][1][1] = 0.0;
            }
            throw Error("Error en optimización: Error en simplex modificado", 3);
        }
        // Every bar takes its force of this state (0 off the basis); a basic bar is active and sized for it.
        for (int j = 0; j < barCount; ++j) axialForce(bars[j], s) = lp.solution_[j];
        for (int m = 0; m < rows; ++m) {
            Element* bar = bars[lp.basis_[m]];
            bar->active_ = true;
            const double area = AreaFuerza(bar, lp.solution_[lp.basis_[m]], model.minimumAreaGeometry_ > 0.0);
            if (area > bar->values_[0]) bar->values_[0] = area;
        }
    }

    for (int j = 0; j < barCount; ++j)
        if (bars[j]->active_) {
            bars[j]->nodes_[0]->active_ = true;
            bars[j]->nodes_[1]->active_ = true;
        }
    for (int j = 0; j < barCount; ++j)
        if (bars[j]->values_[0] < 1e-7 * model.activeAreaMax_) bars[j]->values_[0] = 0.0;
    CalcularTensiones();

    if (model.iterationLimit_ < 2 || iteration_ == 1) {
        model.DesactivarNodosInestables(true, true, false);
    } else {
        for (int i = 0; i < jointCount; ++i) {
            Node* joint = joints[i];
            if (joint->active_ && model.NumeroElementosActivosNodo(joint) == 0) joint->active_ = false;
        }
    }
    model.results_ = true;
    model.calculateMass(nullptr);
    objective_ = model.mass_;
}

}  // namespace kelo

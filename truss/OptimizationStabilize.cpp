// Clean-up and stabilisation of the truss a topology step leaves: joints nothing holds any more are switched
// off, and a mechanism is given back the bars, merges or supports it lacks.
#include <cmath>

#include "kelo/elements/Element.h"
#include "kelo/model/Node.h"
#include "truss/FemQor.h"
#include "truss/Optimization.h"
#include "truss/OptimizationJoints.h"

namespace kelo {

namespace {

using optimization_joints::distance;
using optimization_joints::restrainedCount;
using optimization_joints::switchOn;

// A new bar a-b at the end of the model's list, already in the bar lists of both ends so that the
// predicates see it at once; a tiny bar keeps a millionth of the property's area until the next solve.
Element* appendBar(FemQor& model, Node* a, Node* b, bool tiny) {
    const int k = model.elements_.size();
    model.elements_.resize(k + 1);
    model.elements_[k] = nullptr;
    try {
        model.addElementLinkQor(model.elements_[k], a, b);
    } catch (...) {
        model.elements_.resize(k);
        throw;
    }
    Element* bar = model.elements_[k];
    if (tiny) bar->values_[0] *= 1e-6;
    a->elements_.push_back(bar);
    b->elements_.push_back(bar);
    return bar;
}

}  // namespace

void Optimization::eliminateNodesUnstablesElementsInactives() {
    FemQor& model = *model_;
    model.disactivateNodesIsolated();
    model.DesactivarNodosInestables(true, false, false);
    // The deletion keeps every active joint, so nothing is left to grow back afterwards.
    model.EliminarNodosElementosInactivos(false);
}

bool Optimization::EstabilizarEstructura() {
    FemQor& model = *model_;
    const int dimensions = model.numDimensions();
    if (model.nodes_.size() <= dimensions) return false;
    int degree = model.GradoHiperestaticidad(1);
    if (degree == 0) return false;

    // One bar short: the first inactive bar whose return lets the truss be sized stays.
    if (degree == -1) {
        for (int i = 0; i < model.elements_.size(); ++i) {
            Element* bar = model.elements_[i];
            if (bar->active_) continue;
            switchOn(bar);
            optimizeSize();
            if (!isInfeasible(objective_)) return true;
            bar->active_ = false;
        }
    }

    bool changed = false;
    if (model.collapseJoints_) {
        // Unstable free, unloaded joints between two bars are merged into a neighbour; each merge changes the
        // lists, so the scan starts again.
        bool merged = true;
        while (merged) {
            merged = false;
            for (int i = 0; i < model.nodes_.size(); ++i) {
                Node* joint = model.nodes_[i];
                if (model.HayEstabilidadNodo(joint, 1e-8) || joint->elements_.size() != 2 ||
                    restrainedCount(joint, dimensions) > 0 || !unloaded(joint))
                    continue;
                Element* first = joint->elements_[0];
                Node* far = first->nodes_[0] == joint ? first->nodes_[1] : first->nodes_[0];
                model.ColapsarNodos(joint, far);
                changed = true;
                merged = true;
                break;
            }
        }
    }

    const int c0 = model.elements_.size();
    // A pair already joined counts only through an active bar: after a topology step the ground structure
    // still holds a switched-off bar between almost every pair, and those hold nothing.
    auto joined = [](const Node* j, const Node* k) {
        for (int i = 0; i < j->elements_.size(); ++i) {
            const Element* bar = j->elements_[i];
            if (bar->active_ && (bar->nodes_[0] == k || bar->nodes_[1] == k)) return true;
        }
        return false;
    };
    auto admissible = [&](Node* j, Node* k, int limit) {
        return k != j && !joined(j, k) && !model.ExisteElementoSuperpuesto(j, k) &&
               !model.NumeroCrucesElemento(j, k, nullptr, nullptr, c0, limit, 0.0, 0.0);
    };
    // Tiny bars from the partly supported joints to every admissible active joint, until the degree is 0.
    auto partlySupported = [&](int limit) {
        for (int i = 0; i < model.nodes_.size(); ++i) {
            Node* j = model.nodes_[i];
            const int restrained = restrainedCount(j, dimensions);
            if (!j->active_ || restrained == 0 || restrained == dimensions) continue;
            for (int m = 0; m < model.nodes_.size(); ++m) {
                Node* k = model.nodes_[m];
                if (!k->active_ || !admissible(j, k, limit)) continue;
                if (model.GradoHiperestaticidad(1) == 0) break;
                appendBar(model, j, k, true);
                changed = true;
            }
        }
    };

    const int barsBefore = model.elements_.size();
    if (EstabilizarEstructuraEstaticamente()) {
        // A reconnected support is a change like any other: the truss must be solved again.
        changed = changed || model.elements_.size() > barsBefore;
    } else {
        for (int i = 0; i < model.nodes_.size(); ++i) {
            Node* j = model.nodes_[i];
            if (!j->active_ || j->elements_.size() == 0 || model.HayEstabilidadNodo(j, 1e-8)) continue;
            for (int m = 0; m < model.nodes_.size(); ++m) {
                Node* k = model.nodes_[m];
                if (!k->active_ || !admissible(j, k, 0)) continue;
                if (model.GradoHiperestaticidad(1) == 0) break;
                appendBar(model, j, k, true);
                changed = true;
            }
        }
        if (model.GradoHiperestaticidad(1) < 0) partlySupported(0);
        if (model.GradoHiperestaticidad(1) < 0) {
            for (int i = 0; i < model.nodes_.size(); ++i) {
                Node* j = model.nodes_[i];
                if (restrainedCount(j, dimensions) != dimensions) continue;
                for (int m = 0; m < model.nodes_.size(); ++m) {
                    Node* k = model.nodes_[m];
                    if (restrainedCount(k, dimensions) == dimensions || !admissible(j, k, 0)) continue;
                    if (model.GradoHiperestaticidad(1) == 0) break;
                    appendBar(model, j, k, true);
                    changed = true;
                }
            }
        }
        // Crossings allowed little by little.
        for (int pass = 1; pass <= 11 && model.GradoHiperestaticidad(1) < 0; ++pass) partlySupported(pass);
    }

    if (!changed) return false;
    model.searchElementsNodes();
    model.EliminarNodosElementosInactivos(false);
    bool solved = false;
    if (model.GradoHiperestaticidad(1) > 0) {
        optimizeTopology();
        solved = !isInfeasible(objective_);
    }
    if (model.GradoHiperestaticidad(1) < 0) {
        for (int i = 0; i < model.elements_.size() && model.GradoHiperestaticidad(1) < 0; ++i) {
            Element* bar = model.elements_[i];
            if (!bar->active_ && bar->nodes_[0]->active_ && bar->nodes_[1]->active_) switchOn(bar);
        }
        solved = false;
    }
    // Merged joints, bars switched on and tiny bars leave areas, forces and mass that belong to another
    // truss: a statically determinate result is sized from its own forces.
    if (!solved && model.GradoHiperestaticidad(1) == 0) optimizeSize();
    return true;
}

bool Optimization::EstabilizarEstructuraEstaticamente() {
    FemQor& model = *model_;
    if (model.numDimensions() != 2) return false;
    bool hasX = false, hasY = false;
    for (int i = 0; i < model.nodes_.size(); ++i) {
        const Node* n = model.nodes_[i];
        if (!n->active_) continue;
        hasX = hasX || restrainedComponent(n, 0);
        hasY = hasY || restrainedComponent(n, 1);
    }
    if (hasX && hasY) return false;
    Node* s = nullptr;
    for (int i = 0; i < model.nodes_.size() && s == nullptr; ++i) {
        Node* n = model.nodes_[i];
        if (!n->active_ && ((!hasX && restrainedComponent(n, 0)) || (!hasY && restrainedComponent(n, 1)))) s = n;
    }
    if (s == nullptr) return false;
    // The nearest active joint other than s and `other`; the first of equally near ones.
    auto nearest = [&](const Node* other) {
        Node* best = nullptr;
        double bestDistance = 2147483647.0;
        for (int i = 0; i < model.nodes_.size(); ++i) {
            Node* n = model.nodes_[i];
            if (!n->active_ || n == s || n == other) continue;
            const double d = distance(s, n);
            if (d < bestDistance) {
                bestDistance = d;
                best = n;
            }
        }
        return best;
    };
    Node* t = nearest(nullptr);
    if (t == nullptr) return true;
    appendBar(model, s, t, false);
    // A joint restraining the missing direction only would be a roller on a single bar.
    if ((!hasX && !restrainedComponent(s, 1)) || (!hasY && !restrainedComponent(s, 0))) {
        Node* u = nearest(t);
        if (u != nullptr) appendBar(model, s, u, false);
    }
    return true;
}

}  // namespace kelo

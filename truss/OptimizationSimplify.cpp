// Simplification of the truss a geometry pass leaves: joints held by two bars or by thin bars only, very
// short bars, joints that drifted onto a support and bars that carry nothing are cleared away, the truss is
// stabilised and solved again, and one zero-force bar may move to a better place.
#include <cmath>
#include <vector>

#include "kelo/core/Error.h"
#include "kelo/elements/Element.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"
#include "truss/ElementMatrixBarLinkQor.h"
#include "truss/FemQor.h"
#include "truss/NodeQor.h"
#include "truss/Optimization.h"
#include "truss/OptimizationJoints.h"

namespace kelo {

namespace {

using optimization_joints::distance;
using optimization_joints::restrainedCount;

Node* farEnd(const Element* bar, const Node* joint) { return bar->nodes_[0] == joint ? bar->nodes_[1] : bar->nodes_[0]; }

// The angle between a bar and the vector b - a, 0 for a zero length.
double angle(const Element* bar, const Node* a, const Node* b) {
    double dot = 0.0, lengthBar = 0.0, lengthAb = 0.0;
    for (int k = 0; k < a->coordinates_.size(); ++k) {
        const double u = bar->nodes_[1]->coordinates_[k] - bar->nodes_[0]->coordinates_[k];
        const double v = b->coordinates_[k] - a->coordinates_[k];
        dot += u * v;
        lengthBar += u * u;
        lengthAb += v * v;
    }
    if (lengthBar == 0.0 || lengthAb == 0.0) return 0.0;
    const double cosine = dot / std::sqrt(lengthBar * lengthAb);
    if (cosine <= -1.0) return M_PI;
    if (cosine >= 1.0) return 0.0;
    return std::acos(cosine);
}

// The joint lies on the segment a-b, strictly between its ends, within the distance tolerance.
bool onSegment(const Node* k, const Node* a, const Node* b, double tolerance) {
    double along = 0.0, lengthSquared = 0.0;
    for (int c = 0; c < a->coordinates_.size(); ++c) {
        const double u = b->coordinates_[c] - a->coordinates_[c];
        along += (k->coordinates_[c] - a->coordinates_[c]) * u;
        lengthSquared += u * u;
    }
    if (!(lengthSquared > 0.0)) return false;
    const double t = along / lengthSquared;
    if (!(t > 0.0 && t < 1.0)) return false;
    double off = 0.0;
    for (int c = 0; c < a->coordinates_.size(); ++c) {
        const double p = a->coordinates_[c] + t * (b->coordinates_[c] - a->coordinates_[c]) - k->coordinates_[c];
        off += p * p;
    }
    return std::sqrt(off) < tolerance;
}

// What a sizing changes: the activity, area, axial force and stress of each bar and the activity of each joint.
class BarStates {
public:
    explicit BarStates(const FemQor& model) {
        for (int i = 0; i < model.elements_.size(); ++i) {
            ElementMatrixBarLinkQor* bar = static_cast<ElementMatrixBarLinkQor*>(model.elements_[i]);
            bars_.push_back({bar, bar->active_, bar->values_[0], bar->axialForce(), bar->stress()});
        }
        for (int i = 0; i < model.nodes_.size(); ++i) joints_.push_back({model.nodes_[i], model.nodes_[i]->active_});
    }
    void restore(FemQor& model) const {
        for (const Bar& b : bars_) {
            b.bar->active_ = b.active;
            b.bar->values_[0] = b.area;
            b.bar->axialForce() = b.force;
            b.bar->stress() = b.stress;
        }
        for (const Joint& j : joints_) j.joint->active_ = j.active;
        model.calculateMass(nullptr);
    }

private:
    struct Bar {
        ElementMatrixBarLinkQor* bar;
        bool active;
        double area, force, stress;
    };
    struct Joint {
        Node* joint;
        bool active;
    };
    std::vector<Bar> bars_;
    std::vector<Joint> joints_;
};

}  // namespace

bool Optimization::SimplificarEstructura() {
    FemQor& model = *model_;
    const int dimensions = model.numDimensions();
    const double extent = model.boxExtent_;
    auto freeUnloaded = [&](const Node* n) { return restrainedCount(n, dimensions) == 0 && unloaded(n); };
    auto markInfeasible = [&] {
        objective_ = infeasible_;
        return true;
    };
    bool changed = false;

    // Three-bar joints of which two bars are real: merged into the far end of the second.
    for (bool merged = true; merged;) {
        merged = false;
        for (int i = 0; i < model.nodes_.size() && !merged; ++i) {
            Node* joint = model.nodes_[i];
            if (!joint->active_ || !freeUnloaded(joint) || joint->elements_.size() != dimensions + 1) continue;
            Element* real[2] = {nullptr, nullptr};
            int count = 0;
            for (int k = 0; k < joint->elements_.size(); ++k) {
                Element* bar = joint->elements_[k];
                if (bar->active_ && bar->values_[0] > 1e-7 * model.activeAreaMax_) {
                    if (count < 2) real[count] = bar;
                    ++count;
                }
            }
            if (count != 2) continue;
            model.ColapsarNodos(joint, farEnd(real[1], joint));
            changed = merged = true;
        }
    }

    // Joints held by thin bars only: merged along their shortest bar, or deleted when no bar holds them.
    for (int i = 0; i < model.nodes_.size();) {
        Node* joint = model.nodes_[i];
        if (!joint->active_ || !freeUnloaded(joint)) {
            ++i;
            continue;
        }
        const double thin = 0.001 * model.AreaMax();
        Element* shortest = nullptr;
        bool held = false;
        for (int k = 0; k < joint->elements_.size() && !held; ++k) {
            Element* bar = joint->elements_[k];
            if (!bar->active_) continue;
            if (bar->values_[0] > thin) held = true;
            else if (shortest == nullptr || model.lengthElement(bar) < model.lengthElement(shortest)) shortest = bar;
        }
        if (held) {
            ++i;
        } else if (shortest != nullptr) {
            model.ColapsarNodos(joint, farEnd(shortest, joint));
            changed = true;
            i = 0;
        } else {
            joint->active_ = false;
            model.EliminarNodosInactivos(false);
            changed = true;
            ++i;
        }
    }

    // Free, unloaded joints between two bars that carry nothing go with their bars. Bars that still carry a
    // force hold a load path, which dropping them would cut.
    auto carries = [&](Element* bar) { return !(std::fabs(trussBar(bar)->axialForce()) <= 1e-4 * model.forceMax_); };
    for (int i = 0; i < model.nodes_.size(); ++i) {
        Node* joint = model.nodes_[i];
        if (!joint->active_ || !freeUnloaded(joint) || joint->elements_.size() != 2) continue;
        if (carries(joint->elements_[0]) || carries(joint->elements_[1])) continue;
        joint->active_ = false;
        joint->elements_[0]->active_ = false;
        joint->elements_[1]->active_ = false;
        model.EliminarNodosElementosInactivos(false);
        changed = true;
    }

    // Rollers on a single thin bar.
    for (int i = 0; i < model.nodes_.size(); ++i) {
        Node* joint = model.nodes_[i];
        if (!joint->active_ || joint->elements_.size() != 1 ||
            !(joint->elements_[0]->values_[0] < 1e-5 * model.activeAreaMax_) ||
            restrainedCount(joint, dimensions) != dimensions - 1)
            continue;
        joint->active_ = false;
        joint->elements_[0]->active_ = false;
        model.EliminarNodosElementosInactivos(false);
        changed = true;
    }

    // Very short bars: one end merged into the other, unless a neighbouring bar is shorter still (or short
    // itself), which the next geometry pass may settle.
    if (model.collapseJoints_) {
        for (bool merged = true; merged;) {
            merged = false;
            for (int i = 0; i < model.elements_.size() && !merged; ++i) {
                Element* bar = model.elements_[i];
                const double length = model.lengthElement(bar);
                if (!bar->active_ || !(length < 0.001 * extent)) continue;
                bool passed = false;
                for (int end = 0; end < 2 && !passed; ++end) {
                    const Node* joint = bar->nodes_[end];
                    for (int k = 0; k < joint->elements_.size() && !passed; ++k) {
                        Element* other = joint->elements_[k];
                        if (other == bar || !other->active_) continue;
                        const double otherLength = model.lengthElement(other);
                        passed = length > otherLength || otherLength < 0.002 * extent;
                    }
                }
                if (passed) continue;
                Node* k0 = bar->nodes_[0];
                Node* k1 = bar->nodes_[1];
                if (freeUnloaded(k0)) model.ColapsarNodos(k0, k1);
                else if (freeUnloaded(k1)) model.ColapsarNodos(k1, k0);
                else throw Error("Error en optimización: Dos nudos muy cercanos con apoyos o cargas", 3);
                changed = merged = true;
            }
        }
    }

    // Joints that drifted onto a support far from any other support are merged into it.
    for (bool merged = true; merged;) {
        merged = false;
        for (int i = 0; i < model.nodes_.size() && !merged; ++i) {
            Node* support = model.nodes_[i];
            if (!support->active_ || restrainedCount(support, dimensions) != dimensions) continue;
            for (int m = 0; m < model.nodes_.size() && !merged; ++m) {
                Node* joint = model.nodes_[m];
                if (joint == support || !joint->active_ || !(distance(support, joint) < 0.01 * extent)) continue;
                double nearest = 2147483647.0;
                for (int o = 0; o < model.nodes_.size(); ++o) {
                    Node* other = model.nodes_[o];
                    if (other == support || !other->active_ || restrainedCount(other, dimensions) != dimensions)
                        continue;
                    nearest = std::fmin(nearest, distance(support, other));
                }
                if (!(nearest > 0.1 * extent)) continue;
                model.ColapsarNodos(joint, support);
                changed = merged = true;
            }
        }
    }

    if (model.searchElementsNodes()) return markInfeasible();
    const bool stabilised = EstabilizarEstructura();
    if (isInfeasible(objective_)) return true;
    bool result = stabilised || changed;
    if (model.GradoHiperestaticidad(1) > 0) {
        optimizeTopology();
        result = true;
        if (isInfeasible(objective_)) return true;
    }
    if (model.GradoHiperestaticidad(1) != 0) return markInfeasible();

    // A bar that carries nothing is moved between the pair of joints where it braces the heaviest bars best.
    if (dimensions == 2 && model.nodes_.size() >= 2) {
        Element* w = nullptr;
        for (int i = 0; i < model.elements_.size() && w == nullptr; ++i) {
            Element* bar = model.elements_[i];
            if (bar->active_ && bar->nodes_[0]->elements_.size() >= 2 && bar->nodes_[1]->elements_.size() >= 2 &&
                std::fabs(trussBar(bar)->axialForce()) < 1e-4 * model.forceMax_)
                w = bar;
        }
        auto heaviest = [&](const Node* joint) {
            Element* best = nullptr;
            for (int k = 0; k < joint->elements_.size(); ++k) {
                Element* bar = joint->elements_[k];
                if (bar == w || !bar->active_ || !(bar->values_[0] > 0.0)) continue;
                if (best == nullptr || bar->values_[0] > best->values_[0]) best = bar;
            }
            return best;
        };
        auto anyMovable = [](const NodeQor* n, bool value) {
            for (int k = 0; k < n->movable_.size(); ++k)
                if (n->movable_[k] == value) return true;
            return false;
        };
        // A bar between two supports carries nothing (the analysis switches it off), and a bar over a joint
        // would pass through it without holding it.
        auto fullyRestrained = [&](const Node* n) { return restrainedCount(n, dimensions) == dimensions; };
        auto overJoint = [&](const Node* a, const Node* b) {
            for (int i = 0; i < model.nodes_.size(); ++i) {
                const Node* k = model.nodes_[i];
                if (k != a && k != b && k->active_ && onSegment(k, a, b, 1e-6 * extent)) return true;
            }
            return false;
        };
        Node* bestA = nullptr;
        Node* bestB = nullptr;
        double bestValue = 0.0;
        for (int i = 0; w != nullptr && i < model.nodes_.size(); ++i) {
            Node* a = model.nodes_[i];
            if (!a->active_ || anyMovable(static_cast<NodeQor*>(a), true)) continue;
            Element* heavyA = heaviest(a);
            if (heavyA == nullptr) continue;
            for (int m = i + 1; m < model.nodes_.size(); ++m) {
                Node* b = model.nodes_[m];
                if (!b->active_ || !anyMovable(static_cast<NodeQor*>(b), false)) continue;
                if (fullyRestrained(a) && fullyRestrained(b)) continue;
                if (model.NumeroCrucesElemento(a, b, nullptr, nullptr, model.elements_.size(), 0, 0.0, 0.0)) continue;
                if (overJoint(a, b)) continue;
                Element* heavyB = heaviest(b);
                if (heavyB == nullptr) continue;
                const double value = std::fabs(std::sin(angle(heavyA, a, b)) * std::sin(angle(heavyB, a, b)));
                if (value > bestValue) {
                    bestValue = value;
                    bestA = a;
                    bestB = b;
                }
            }
        }
        if (bestA != nullptr && !model.ExisteElemento(bestA, bestB, 0)) {
            result = true;
            // The truss as it stands, to be given back whole when the new place does not work.
            Node* former[2] = {w->nodes_[0], w->nodes_[1]};
            const BarStates before(model);
            const double formerObjective = objective_;
            auto moveTo = [&](Node* first, Node* second) {
                w->nodes_[0] = first;
                w->nodes_[1] = second;
                trussBar(w)->fullMatricesLocal(false, true);
                return !model.searchElementsNodes();
            };
            if (!moveTo(bestA, bestB)) return markInfeasible();
            optimizeSize();
            if (isInfeasible(objective_)) {
                if (!moveTo(former[0], former[1])) return markInfeasible();
                before.restore(model);
                objective_ = formerObjective;
            }
        }
    }

    if (model.divideBars_ && model.DividirElementosSuperpuestos(1e-5, dimensions == 2)) {
        optimizeTopology();
        result = true;
        if (isInfeasible(objective_)) return true;
    }
    if (model.GradoHiperestaticidad(1) != 0) return markInfeasible();

    // Bars that vanished at a free, unloaded three-bar joint: the joint goes and its other two bars become one.
    for (bool removed = true; removed;) {
        removed = false;
        for (int i = 0; i < model.elements_.size() && !removed; ++i) {
            Element* e = model.elements_[i];
            if (!e->active_ || !(e->values_[0] < 1e-9 * model.activeAreaMax_)) continue;
            Node* m = nullptr;
            for (int end = 0; end < 2 && m == nullptr; ++end) {
                Node* joint = e->nodes_[end];
                if (joint->elements_.size() == 3 && freeUnloaded(joint)) m = joint;
            }
            if (m == nullptr) continue;
            Element* others[2] = {nullptr, nullptr};
            for (int k = 0, found = 0; k < m->elements_.size() && found < 2; ++k)
                if (m->elements_[k] != e) others[found++] = m->elements_[k];
            if (others[1] == nullptr) continue;
            e->active_ = false;
            Element* P = others[0];
            Element* Q = others[1];
            Node* pFar = farEnd(P, m);
            Node* qFar = farEnd(Q, m);
            P->nodes_[0] = pFar;
            P->nodes_[1] = qFar;
            trussBar(P)->fullMatricesLocal(false, true);
            Q->active_ = false;
            m->active_ = false;
            model.EliminarNodosElementosInactivos(false);
            if (model.searchElementsNodes()) return markInfeasible();
            if (model.GradoHiperestaticidad(1) != 0) return markInfeasible();
            optimizeSize();
            result = true;
            removed = true;
        }
    }
    return result;
}

bool Optimization::mergeCoincidentJoints() {
    FemQor& model = *model_;
    const int dimensions = model.numDimensions();
    const double tolerance = coincidence_ * model.boxExtent_;
    // A joint may go into another that holds it as it held itself: it carries no load, every component it has
    // restrained is restrained in the other, and it meshes no point that the data support or load (such a point
    // keeps its joint). Of two that may each go, the one with fewer bars goes, the later of two with as many.
    auto mayGoInto = [&](const Node* gone, const Node* kept) {
        if (!unloaded(gone) || model.dataJoint(gone)) return false;
        for (int k = 0; k < dimensions; ++k)
            if (restrainedComponent(gone, k) && !restrainedComponent(kept, k)) return false;
        return true;
    };
    bool saved = false;
    for (bool merged = true; merged;) {
        merged = false;
        for (int i = 0; i < model.nodes_.size() && !merged; ++i) {
            Node* q = model.nodes_[i];
            if (!q->active_) continue;
            for (int j = i + 1; j < model.nodes_.size() && !merged; ++j) {
                Node* r = model.nodes_[j];
                if (!r->active_ || !(distance(q, r) < tolerance)) continue;
                const bool qGoes = mayGoInto(q, r), rGoes = mayGoInto(r, q);
                if (!qGoes && !rGoes) continue;
                if (!saved) {
                    saveTopology(0);
                    saved = true;
                }
                if (rGoes && (!qGoes || q->elements_.size() >= r->elements_.size())) model.ColapsarNodos(r, q);
                else model.ColapsarNodos(q, r);
                merged = true;
            }
        }
    }
    if (!saved) return false;

    // The merged truss is solved again: by the programme when the merge left more bars than it needs, and
    // sized from its own forces once it is statically determinate.
    eliminateNodesUnstablesElementsInactives();
    if (model.GradoHiperestaticidad(1) > 0) {
        optimizeTopology();
        if (!isInfeasible(objective_)) eliminateNodesUnstablesElementsInactives();
    }
    if (model.GradoHiperestaticidad(1) == 0) optimizeSize();
    if (model.GradoHiperestaticidad(1) != 0 || isInfeasible(objective_)) {
        resumeTopology(0);
        return false;
    }
    return true;
}

}  // namespace kelo

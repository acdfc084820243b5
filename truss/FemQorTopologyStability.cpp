// Bringing the truss back to a clean, stable structure after the optimization switched bars and joints on and
// off: the degree of static indeterminacy, the stability of single joints, switching off joints that nothing
// holds, bypassing or removing joints whose bars cannot hold them, merging two joints, and completing the
// candidate bars between ground-structure joints.
#include <cmath>
#include <unordered_set>
#include <utility>
#include <vector>

#include "kelo/elements/Element.h"
#include "kelo/model/Node.h"
#include "truss/ElementMatrixBarLinkQor.h"
#include "truss/FemQor.h"
#include "truss/NodeQor.h"

namespace kelo {

namespace {

Node* farEnd(const Element* e, const Node* n) { return e->nodes_[0] == n ? e->nodes_[1] : e->nodes_[0]; }

bool hasEnd(const Element* e, const Node* n) { return e->nodes_[0] == n || e->nodes_[1] == n; }

bool joins(const Element* e, const Node* a, const Node* b) {
    return (e->nodes_[0] == a && e->nodes_[1] == b) || (e->nodes_[0] == b && e->nodes_[1] == a);
}

double cross(const Vector<double>& a, const Vector<double>& b) { return a[0] * b[1] - a[1] * b[0]; }

// Some restraint flag set in any load state.
bool restrainedInAnyState(const Node* n) {
    for (int s = 0; s < n->restrained_.rows(); ++s)
        for (int k = 0; k < n->restrained_[s].size(); ++k)
            if (n->restrained_[s][k]) return true;
    return false;
}

// Some non-zero load in any load state.
bool loadedInAnyState(const Node* n) {
    for (int s = 0; s < n->forces_.rows(); ++s)
        for (int k = 0; k < n->forces_[s].size(); ++k)
            if (n->forces_[s][k] != 0.0) return true;
    return false;
}

}  // namespace

int FemQor::GradoHiperestaticidad(int state) {
    const int bars = numElementosNetos();
    freeDofs_ = 0;
    totalDofs_ = 0;
    for (int i = 0; i < nodes_.size(); ++i) {
        const Node* n = nodes_[i];
        if (!n->active_) continue;
        const int d = n->dofNumbers_.size();
        totalDofs_ += d;
        if (state < 0 || state >= n->restrained_.rows()) continue;
        const Vector<bool>& row = n->restrained_[state];
        for (int k = 0; k < d; ++k)
            if (k < row.size() && !row[k]) ++freeDofs_;
    }
    return bars - freeDofs_;
}

bool FemQor::HayEstabilidadNodo(Node* n, double tol) {
    const int d = numDimensions();
    int restrained = 0;
    for (int k = 0; k < d; ++k)
        if (restrainedComponent(n, k)) ++restrained;
    if (restrained >= d) return true;
    const int free = d - restrained;
    const Vector<Element*>& bars = n->elements_;
    if (free == 1) {
        for (int i = 0; i < bars.size(); ++i)
            if (bars[i]->active_ && HayEstabilidadNodo(n, bars[i], tol)) return true;
        return false;
    }
    if (free == 2) {
        for (int i = 0; i < bars.size(); ++i) {
            if (!bars[i]->active_) continue;
            for (int j = i + 1; j < bars.size(); ++j)
                if (bars[j]->active_ && HayEstabilidadNodo(n, bars[i], bars[j], tol)) return true;
        }
        return false;
    }
    for (int i = 0; i < bars.size(); ++i) {
        if (!bars[i]->active_) continue;
        for (int j = i + 1; j < bars.size(); ++j) {
            if (!bars[j]->active_) continue;
            for (int k = j + 1; k < bars.size(); ++k)
                if (bars[k]->active_ && HayEstabilidadNodo(bars[i], bars[j], bars[k], tol)) return true;
        }
    }
    return false;
}

bool FemQor::HayEstabilidadNodo(Node* n, Element* b, double tol) {
    const Vector<double>& d = rotationElement(b);
    for (int k = 0; k < d.size(); ++k)
        if (!restrainedComponent(n, k) && !(std::fabs(d[k]) > tol)) return false;
    return true;
}

bool FemQor::HayEstabilidadNodo(Node*, Element* b1, Element* b2, double tol) {
    return std::fabs(cross(rotationElement(b1), rotationElement(b2))) > tol;
}

bool FemQor::HayEstabilidadNodo(Element* b1, Element* b2, Element* b3, double tol) {
    // Directions of a plane truss have no third component: it counts as 0, so three plane directions are
    // always coplanar.
    auto entry = [](const Vector<double>& v, int i) { return i < v.size() ? v[i] : 0.0; };
    const Vector<double>& d1 = rotationElement(b1);
    const Vector<double>& d2 = rotationElement(b2);
    const Vector<double>& d3 = rotationElement(b3);
    const double c0 = entry(d1, 1) * entry(d2, 2) - entry(d1, 2) * entry(d2, 1);
    const double c1 = entry(d1, 2) * entry(d2, 0) - entry(d1, 0) * entry(d2, 2);
    const double c2 = entry(d1, 0) * entry(d2, 1) - entry(d1, 1) * entry(d2, 0);
    return std::fabs(c0 * entry(d3, 0) + c1 * entry(d3, 1) + c2 * entry(d3, 2)) > tol;
}

void FemQor::disactivateNodesIsolated() {
    const double thin = 1e-7 * activeAreaMax_;
    for (int i = 0; i < nodes_.size(); ++i) {
        Node* n = nodes_[i];
        if (!n->active_) continue;
        const int d = n->dofNumbers_.size();
        int restrained = 0;
        for (int k = 0; k < d; ++k)
            if (restrainedComponent(n, k)) ++restrained;
        bool isolated = false;
        if (restrained == 0) {
            isolated = AreaMaxElementosNodo(n) < thin;
        } else if (restrained == 1) {
            bool unloaded = true;
            for (int k = 0; k < d; ++k)
                if (loadComponent(n, k) != 0.0) unloaded = false;
            // A roller holding a single bar cannot carry that bar's force across its free direction.
            isolated = unloaded && NumeroElementosActivosNodo(n) == 1;
        }
        if (!isolated) continue;
        n->active_ = false;
        for (int j = 0; j < n->elements_.size(); ++j) n->elements_[j]->active_ = false;
    }
    // A joint is active exactly when an active bar ends at it.
    for (int i = 0; i < nodes_.size(); ++i) nodes_[i]->active_ = false;
    for (int i = 0; i < elements_.size(); ++i) {
        Element* e = elements_[i];
        if (!e->active_) continue;
        e->nodes_[0]->active_ = true;
        e->nodes_[1]->active_ = true;
    }
}

bool FemQor::DesactivarNodosInestables(bool ignoreThin, bool withRestrained, bool tensionPairs) {
    const double thin = 1e-7 * activeAreaMax_;
    bool result = false;
    std::vector<Element*> usable;
    bool changed = true;
    while (changed) {
        changed = false;
        for (int i = 0; i < nodes_.size(); ++i) {
            Node* n = nodes_[i];
            if (!n->active_) continue;
            if (!withRestrained && restrainedInAnyState(n)) continue;
            if (loadedFreeComponent(n)) continue;
            Vector<Element*>& bars = n->elements_;
            if (tensionPairs) {
                if (bars.size() < 2) continue;
                if (!(static_cast<ElementMatrixBarLinkQor*>(bars[0])->axialForce() >= 0.0 &&
                      static_cast<ElementMatrixBarLinkQor*>(bars[1])->axialForce() >= 0.0))
                    continue;
            }

            // The usable bars, collected up to the first one that is not parallel to the first collected.
            usable.clear();
            bool parallel = true;
            for (int j = 0; j < bars.size() && parallel; ++j) {
                Element* e = bars[j];
                if (!e->active_) continue;
                if (ignoreThin && e->values_[0] < thin) continue;
                usable.push_back(e);
                if (std::fabs(cross(rotationElement(usable[0]), rotationElement(e))) > 1e-6) parallel = false;
            }
            const int m = static_cast<int>(usable.size());
            const bool restrained = anyRestrained(n);
            const bool fully = fullyFixed(n, false);
            if (withRestrained && m > 0 && restrained && !(m == 1 && !fully && !loadedInAnyState(n))) continue;

            if (!parallel) {
                if (restrainedInAnyState(n) || loadedInAnyState(n)) continue;
                // Two bars that meet at an angle at an unloaded joint carry nothing; more bars may.
                if (NumeroElementosActivosNodo(n) > 2) continue;
                n->active_ = false;
                for (int j = 0; j < bars.size(); ++j) bars[j]->active_ = false;
                changed = true;
                result = true;
                continue;
            }

            if (ignoreThin)
                for (int j = 0; j < bars.size(); ++j)
                    if (bars[j]->values_[0] < thin) bars[j]->active_ = false;
            if (m == 0) {
                n->active_ = false;
                changed = true;
                result = true;
                continue;
            }
            result = true;
            if ((restrained && m > 1) || fully) continue;
            if (m == 1 && restrained) continue;

            // Only parallel bars: the joint is bypassed, the first of them giving way to the others.
            Element* k0 = usable[0];
            k0->active_ = false;
            Node* f0 = farEnd(k0, n);
            for (int j = 1; j < m; ++j) {
                Element* ki = usable[j];
                Node* fi = farEnd(ki, n);
                if (fi == f0) {
                    ki->active_ = false;
                    continue;
                }
                n->active_ = false;
                ki->nodes_[0] = f0;
                ki->nodes_[1] = fi;
                // The first bar that now ends at f0 takes k0's place in f0's list, and any further one joins
                // the list: a list must hold every bar that ends at its joint, or a merge of f0 would leave the
                // bar ending at a joint that is gone.
                Vector<Element*>& list = f0->elements_;
                bool placed = false;
                for (int k = 0; k < list.size() && !placed; ++k)
                    if (list[k] == k0) {
                        list[k] = ki;
                        placed = true;
                    }
                if (!placed) list.push_back(ki);
                changed = true;
            }
        }
    }
    for (int i = 0; i < elements_.size(); ++i)
        if (elements_[i]->active_) recomputeBar(elements_[i]);
    return result;
}

void FemQor::ColapsarNodos(Node* a, Node* b) {
    a->active_ = false;
    // Every bar that ends at a goes with it: those of a's list in its order, then any that the list does not
    // hold. a is deleted below, and a bar left ending at it would end at nothing.
    std::vector<Element*> former(static_cast<std::size_t>(a->elements_.size()));
    for (int i = 0; i < a->elements_.size(); ++i) former[static_cast<std::size_t>(i)] = a->elements_[i];
    const std::unordered_set<const Element*> listed(former.begin(), former.end());
    for (int i = 0; i < elements_.size(); ++i)
        if (hasEnd(elements_[i], a) && listed.count(elements_[i]) == 0) former.push_back(elements_[i]);
    for (Element* e : former) {
        Node* f = farEnd(e, a);
        // A bar to b (or from a to itself) would have no length once moved.
        if (f == b || f == a) {
            e->active_ = false;
            continue;
        }
        // A bar b-f already there, or one moved there a moment ago, makes this one a duplicate.
        bool duplicate = false;
        for (int j = 0; j < elements_.size() && !duplicate; ++j)
            duplicate = elements_[j] != e && joins(elements_[j], b, f);
        if (duplicate) {
            // b already has a bar to f: it takes over this bar's area.
            e->active_ = false;
            for (int j = 0; j < elements_.size(); ++j) {
                Element* other = elements_[j];
                if (other != e && other->active_ && joins(other, b, f))
                    other->values_[0] += e->values_[0];
            }
            continue;
        }
        if (e->nodes_[0] == a) e->nodes_[0] = b;
        else e->nodes_[1] = b;
        recomputeBar(e);
    }
    for (Element* e : former)
        if (e->active_ && fullyFixed(e->nodes_[0], false) && fullyFixed(e->nodes_[1], false)) e->active_ = false;
    auto tidy = [this] {
        EliminarNodosInactivos(false);
        EliminarElementosInactivos();
        searchElementsNodes();
        GradoHiperestaticidad(1);
    };
    tidy();

    // Chain reduction: a free, unloaded joint between exactly two bars is replaced by one bar; two bars to one
    // far joint would make a bar of no length, and both go.
    for (int i = 0; i < nodes_.size(); ++i) {
        Node* n = nodes_[i];
        if (!n->active_ || n->elements_.size() != 2 || anyRestrained(n)) continue;
        bool unloaded = true;
        for (int k = 0; k < n->dofNumbers_.size(); ++k)
            if (loadComponent(n, k) != 0.0) unloaded = false;
        if (!unloaded) continue;
        Element* first = n->elements_[0];
        Element* second = n->elements_[1];
        Node* f0 = farEnd(first, n);
        Node* f1 = farEnd(second, n);
        n->active_ = false;
        if (f0 == f1) {
            first->active_ = false;
        } else {
            first->nodes_[0] = f0;
            first->nodes_[1] = f1;
            recomputeBar(first);
        }
        second->active_ = false;
        tidy();
    }
}

void FemQor::completeGround(Vector<Node*>& list) {
    const int c0 = elements_.size();
    std::unordered_set<const Node*> chosen;
    for (int i = 0; i < list.size(); ++i) chosen.insert(list[i]);
    // The decisions read only the bars that existed at the start, so the new bars are made once at the end.
    std::vector<std::pair<Node*, Node*>> pairs;
    for (int i = 0; i < nodes_.size(); ++i) {
        Node* second = nodes_[i];
        if (!static_cast<NodeQor*>(second)->groundNode_) continue;
        for (int j = 0; j < i; ++j) {
            Node* first = nodes_[j];
            if (!static_cast<NodeQor*>(first)->groundNode_) continue;
            if (list.size() > 0 && chosen.count(first) == 0) continue;
            if (ExisteElemento(first, second, c0)) continue;
            if (fullyFixed(first, false) && fullyFixed(second, false)) continue;
            if (ExisteElementoSuperpuesto(first, second)) continue;
            if (NumeroCrucesElemento(first, second, nullptr, nullptr, c0, crossings_, 0.0, 0.0)) continue;
            pairs.emplace_back(first, second);
        }
    }
    if (!pairs.empty()) {
        elements_.resize(c0 + static_cast<int>(pairs.size()));
        int made = c0;
        try {
            for (const auto& pair : pairs) {
                elements_[made] = nullptr;
                addElementLinkQor(elements_[made], pair.first, pair.second);
                ++made;
            }
        } catch (...) {
            elements_.resize(made);
            throw;
        }
    }
    searchElementsNodes();
}

}  // namespace kelo

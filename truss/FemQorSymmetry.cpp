// Symmetry restraints of single joints, and the deletion of switched-off joints and bars.
#include <cmath>
#include <unordered_map>

#include "kelo/elements/Element.h"
#include "kelo/model/Line.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"
#include "truss/FemQor.h"

namespace kelo {

int FemQor::nodeAxeSymmetry(Node* n) {
    // A joint restrained or loaded in every component is not treated as lying on a line.
    const int d = n->dofNumbers_.size();
    bool everyHeld = true;
    for (int k = 0; k < d && everyHeld; ++k) {
        const bool restrained = n->restrained_.rows() > 1 && k < n->restrained_[1].size() && n->restrained_[1][k];
        const bool loaded = n->forces_.rows() > 1 && k < n->forces_[1].size() && n->forces_[1][k] != 0.0;
        everyHeld = restrained || loaded;
    }
    if (everyHeld) return -1;
    const Vector<double>& x = n->coordinates_;
    auto near = [this](const Vector<double>& limits, int i, double value) {
        return i < limits.size() && std::fabs(value - limits[i]) < fromLengthUnit(1e-6, 1);
    };
    const bool onX = x.size() > 0 && (((symmetryX_ & 0x11) && near(borderLower_, 0, x[0])) ||
                                      ((symmetryX_ & 0x22) && near(borderUpper_, 0, x[0])));
    const bool onY = x.size() > 1 && (((symmetryY_ & 0x44) && near(borderLower_, 1, x[1])) ||
                                      ((symmetryY_ & 0x88) && near(borderUpper_, 1, x[1])));
    if (onX && onY) return 2;
    if (onX) return 0;
    if (onY) return 1;
    return -1;
}

void FemQor::imposeSymmetryNode(Node* n) {
    const int a = nodeAxeSymmetry(n);
    if (a < 0 || n->restrained_.rows() < 2) return;
    Vector<bool>& flags = n->restrained_[1];
    auto fix = [&flags](int k) {
        if (k < flags.size()) flags[k] = true;
    };
    const int X = symmetryX_, Y = symmetryY_;
    // The kinds of both lines of a direction count, whichever of the two the joint lies on.
    if (a == 0) {
        if (X & 0x03) fix(0);
        if (X & 0x30) fix(1);
    } else if (a == 1) {
        if (Y & 0x0c) fix(1);
        if (Y & 0xc0) fix(0);
    } else {
        if ((X & 0x03) || (Y & 0xc0)) fix(0);
        if ((Y & 0x0c) || (X & 0x30)) fix(1);
    }
}

void FemQor::EliminarNodosInactivos(bool all) {
    int kept = 0;
    for (int i = 0; i < nodes_.size(); ++i) {
        Node* n = nodes_[i];
        bool keep = n->active_;
        if (!keep && !all && n->restrained_.rows() >= 2) {
            const Vector<bool>& row = n->restrained_[1];
            for (int k = 0; k < row.size() && !keep; ++k) keep = row[k];
        }
        if (keep) {
            nodes_[kept++] = n;
            continue;
        }
        for (int p = 0; p < points_.size(); ++p)
            if (points_[p]->node_ == n) points_[p]->node_ = nullptr;
        for (int l = 0; l < lines_.size(); ++l) {
            Vector<Node*>& joints = lines_[l]->nodes_;
            for (int k = 0; k < joints.size(); ++k)
                if (joints[k] == n) joints[k] = nullptr;
        }
        delete n;
    }
    nodes_.resize(kept);
}

void FemQor::EliminarElementosInactivos() {
    // The bars that go, each with the last joint whose list it has left (-1 none yet).
    std::unordered_map<const Element*, int> going;
    for (int i = 0; i < elements_.size(); ++i)
        if (!elements_[i]->active_) going.emplace(elements_[i], -1);
    if (going.empty()) return;

    // Each joint's list is compacted once, in order: a bar that goes leaves it at its first place there (a
    // bar listed twice at one joint keeps its later entry, as a removal of the first occurrence does).
    for (int j = 0; j < nodes_.size(); ++j) {
        Vector<Element*>& bars = nodes_[j]->elements_;
        int kept = 0;
        for (int k = 0; k < bars.size(); ++k) {
            Element* e = bars[k];
            const auto found = going.find(e);
            if (found != going.end() && found->second != j) {
                found->second = j;
                continue;
            }
            bars[kept++] = e;
        }
        if (kept < bars.size()) bars.resize(kept);
    }

    int kept = 0;
    for (int i = 0; i < elements_.size(); ++i) {
        Element* e = elements_[i];
        if (e->active_) {
            elements_[kept++] = e;
            continue;
        }
        AnularElementoEliminado(e);
        delete e;
    }
    elements_.resize(kept);
}

void FemQor::AnularElementoEliminado(Element* e) {
    for (int l = 0; l < lines_.size(); ++l) {
        Vector<Element*>& bars = lines_[l]->elements_;
        for (int k = 0; k < bars.size(); ++k)
            if (bars[k] == e) bars[k] = nullptr;
    }
}

void FemQor::EliminarNodosElementosInactivos(bool all) {
    EliminarNodosInactivos(all);
    EliminarElementosInactivos();
}

}  // namespace kelo

// Auxiliary joints along the symmetry lines: a half or quarter model only grows across its cut lines where
// joints stand ready on them, so every active symmetry line keeps a chosen number of inactive joints in each
// gap between its structural joints, evenly spread and, where a gap lies between two bars to one joint,
// drawn towards that joint.
#include <cmath>
#include <vector>

#include "kelo/elements/Element.h"
#include "kelo/model/Line.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"
#include "truss/FemQor.h"
#include "truss/NodeQor.h"

namespace kelo {

namespace {

constexpr double noLimit = 2147483647.0;

double entryOr(const Vector<double>& v, int i, double otherwise) { return i < v.size() ? v[i] : otherwise; }

// Deletes one joint from the model as the deletion of inactive joints does: points and lines forget it.
void removeJoint(FemQor& model, Node* n) {
    for (int p = 0; p < model.points_.size(); ++p)
        if (model.points_[p]->node_ == n) model.points_[p]->node_ = nullptr;
    for (int l = 0; l < model.lines_.size(); ++l) {
        Vector<Node*>& joints = model.lines_[l]->nodes_;
        for (int k = 0; k < joints.size(); ++k)
            if (joints[k] == n) joints[k] = nullptr;
    }
    Vector<Node*>& nodes = model.nodes_;
    int kept = 0;
    for (int i = 0; i < nodes.size(); ++i)
        if (nodes[i] != n) nodes[kept++] = nodes[i];
    nodes.resize(kept);
    delete n;
}

}  // namespace

bool FemQor::dataJoint(const Node* n) const {
    for (int p = 0; p < points_.size(); ++p) {
        const Point* point = points_[p];
        if (point->node_ != n) continue;
        if (point->restrained_.rows() > 1)
            for (int k = 0; k < point->restrained_[1].size(); ++k)
                if (point->restrained_[1][k]) return true;
        if (point->globalLoads_.rows() > 1)
            for (int k = 0; k < point->globalLoads_[1].size(); ++k)
                if (point->globalLoads_[1][k] != 0.0) return true;
    }
    return false;
}

bool FemQor::nodeMobileAxeSymmetry(Node* n) {
    for (int k = 0; k < n->dofNumbers_.size(); ++k)
        if (!restrainedComponent(n, k) && loadComponent(n, k) == 0.0) return true;
    return false;
}

void FemQor::addNodesSymmetry(int mode) {
    const int X = symmetryX_, Y = symmetryY_;
    if (X == 0 && Y == 0) return;
    // Without border limits a direction has no symmetry line.
    const double lower[2] = {entryOr(borderLower_, 0, -noLimit), entryOr(borderLower_, 1, -noLimit)};
    const double upper[2] = {entryOr(borderUpper_, 0, noLimit), entryOr(borderUpper_, 1, noLimit)};

    // A load that breaks the symmetry of a line it stands on switches the upkeep off.
    for (int i = 0; i < points_.size(); ++i) {
        const Point* p = points_[i];
        const Node* J = p->node_;
        if (!J || p->globalLoads_.rows() < 2 || p->globalLoads_[1].size() == 0) continue;
        const Vector<double>& F = p->globalLoads_[1];
        const double fx = F[0], fy = F.size() > 1 ? F[1] : 0.0;
        const double x = J->coordinates_[0], y = J->coordinates_[1];
        const double near = fromLengthUnit(1e-6, 1);
        const bool onX0 = std::fabs(x - lower[0]) < near, onX1 = std::fabs(x - upper[0]) < near;
        const bool onY0 = std::fabs(y - lower[1]) < near, onY1 = std::fabs(y - upper[1]) < near;
        if (((X & 1) && onX0 && fx != 0.0) || ((X & 2) && onX1 && fx != 0.0) || ((Y & 4) && onY0 && fy != 0.0) ||
            ((Y & 8) && onY1 && fy != 0.0) || ((X & 0x10) && onX0 && fy != 0.0) ||
            ((X & 0x20) && onX1 && fy != 0.0) || ((Y & 0x40) && onY0 && fx != 0.0) ||
            ((Y & 0x80) && onY1 && fx != 0.0))
            return;
    }

    // A joint that stands for the structure on the line: it has bars, or it is held in every component (by
    // restraints or loads when gaps are counted, by restraints alone when they are spaced), or the data supports
    // or loads it. An auxiliary joint is held in one component, by the line: so may be a joint of the data on a
    // roller, which stays all the same.
    auto held = [](const Node* n, bool loadsCount) {
        for (int k = 0; k < n->dofNumbers_.size(); ++k)
            if (!restrainedComponent(n, k) && !(loadsCount && loadComponent(n, k) != 0.0)) return false;
        return true;
    };
    auto structural = [this, &held](const Node* n, bool loadsCount) {
        return n->elements_.size() > 0 || held(n, loadsCount) || dataJoint(n);
    };

    std::vector<Node*> L;
    for (int word = 0; word < 2; ++word) {
        const int bits = word == 0 ? X : Y;
        if (bits == 0) continue;
        const int a = word;      // coordinate across the line
        const int o = 1 - word;  // coordinate along it
        for (int side = 0; side < 2; ++side) {
            if (!(bits & (side == 0 ? 0x55 : 0xaa))) continue;
            const double value = side == 0 ? lower[a] : upper[a];

            L.clear();
            for (int i = 0; i < nodes_.size(); ++i)
                if (std::fabs(nodes_[i]->coordinates_[a] - value) < 1e-6 * boxExtent_) L.push_back(nodes_[i]);
            if (L.empty()) continue;
            for (size_t i = 0; i < L.size(); ++i)
                for (size_t j = i + 1; j < L.size(); ++j)
                    if (L[j]->coordinates_[o] < L[i]->coordinates_[o]) std::swap(L[i], L[j]);

            // A new inactive joint on the line at `along`, with the restraints of the line.
            Vector<double> place(2);
            auto addJoint = [&](double along) {
                place[a] = value;
                place[o] = along;
                const int number = nodes_.size() > 0 ? static_cast<NodeQor*>(nodes_[nodes_.size() - 1])->jointNumber_ + 1 : 0;
                NodeQor* joint = addNodeQor(nodes_.size(), number, place);
                joint->active_ = false;
                return static_cast<Node*>(joint);
            };

            // The line's ends at the domain limits; a side without a limit has no end to mark.
            if (lower[o] != -noLimit && L.front()->coordinates_[o] > lower[o]) L.insert(L.begin(), addJoint(lower[o]));
            if (upper[o] != noLimit && upper[o] > L.back()->coordinates_[o]) L.push_back(addJoint(upper[o]));

            // Exactly `mode` joints in every gap between structural joints.
            int j = 0;
            while (j < static_cast<int>(L.size()) - 1) {
                if (j > 0 && !structural(L[j], true)) {
                    ++j;
                    continue;
                }
                int k = j + 1;
                while (k < static_cast<int>(L.size()) - 1 && !structural(L[k], true)) ++k;
                const int gap = k - j - 1;
                if (gap < mode) {
                    for (int add = 0; add < mode - gap; ++add) {
                        const int at = j + 1 + add;
                        const double along = (L[at - 1]->coordinates_[o] + L[at]->coordinates_[o]) * 0.5;
                        L.insert(L.begin() + at, addJoint(along));
                    }
                } else if (gap > mode) {
                    for (int r = j + 1; r <= k - 1 - mode; ++r) removeJoint(*this, L[r]);
                    L.erase(L.begin() + j + 1, L.begin() + (k - mode));
                }
                j += mode + 1;
            }

            // Even spacing between structural joints; a single joint in a gap whose two ends have bars to a
            // common joint moves halfway towards that joint.
            const int last = static_cast<int>(L.size()) - 2;
            j = 0;
            while (j < last) {
                if (j > 0 && !structural(L[j], false)) {
                    ++j;
                    continue;
                }
                int k = j + 1;
                while (k < static_cast<int>(L.size()) - 1 && !structural(L[k], false)) ++k;
                const double oj = L[j]->coordinates_[o], ok = L[k]->coordinates_[o];
                for (int i = j + 1; i < k; ++i) L[i]->coordinates_[o] = ((i - j) * ok + (k - i) * oj) / (k - j);
                if (k - j == 2 && L[j]->elements_.size() > 0) {
                    double& between = L[j + 1]->coordinates_[o];
                    const Vector<Element*>& first = L[j]->elements_;
                    const Vector<Element*>& second = L[k]->elements_;
                    for (int b1 = 0; b1 < first.size(); ++b1)
                        for (int b2 = 0; b2 < second.size(); ++b2) {
                            const Element* e1 = first[b1];
                            const Element* e2 = second[b2];
                            Node* m = nullptr;
                            for (int end = 0; end < 2 && !m; ++end)
                                if (e2->nodes_[end] == e1->nodes_[0] || e2->nodes_[end] == e1->nodes_[1])
                                    m = e2->nodes_[end];
                            if (m) between = (between + m->coordinates_[o]) * 0.5;
                        }
                }
                j = k;
            }
        }
    }
}

}  // namespace kelo

// Joints and bars along straight lines. After a geometry step several joints may sit on one border line of
// the design domain, joined by overlapping collinear bars, and joints may have drifted very close together
// there: the joints on each border line are gathered (snapped onto it and held there when asked), close
// joints are merged, and overlapping bars are re-cut into a chain between consecutive joints. And a model
// whose input points all lie on one straight line cannot carry a transverse load as a plane truss: it gets a
// joint off that line joined to every joint.
#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>
#include <vector>

#include "kelo/elements/Element.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"
#include "truss/FemQor.h"
#include "truss/NodeQor.h"

namespace kelo {

namespace {

constexpr double noLimit = 2147483647.0;

double distance(const Node* p, const Node* q) {
    const double dx = p->coordinates_[0] - q->coordinates_[0];
    const double dy = p->coordinates_[1] - q->coordinates_[1];
    return std::sqrt(dx * dx + dy * dy);
}

bool shareBar(const Vector<Element*>& bars, const Element* e) {
    for (int i = 0; i < bars.size(); ++i)
        if (bars[i] == e) return true;
    return false;
}

}  // namespace

bool FemQor::NodosRecta(const double* line, double tol, bool move, Vector<Node*>& onLine, bool& merged) {
    const double l0 = line[0], l1 = line[1], l2 = line[2];
    const double c = std::fabs(std::cos(std::atan2(-l1, l2)));
    std::unordered_set<const Node*> meshing;
    for (;;) {
        onLine.resize(0);
        meshing.clear();
        for (int i = 0; i < points_.size(); ++i)
            if (points_[i]->node_) meshing.insert(points_[i]->node_);

        // The joints near the line that a bar along it (or along its mirror image) leaves.
        for (int i = 0; i < nodes_.size(); ++i) {
            Node* J = nodes_[i];
            if (!J->active_) continue;
            Vector<double>& x = J->coordinates_;
            double onto = 0.0;
            int across = 0;
            if (l2 != 0.0) {
                onto = -(l1 * x[0] + l0) / l2;
                across = 1;
            } else if (l1 != 0.0) {
                onto = -l0 / l1;
                across = 0;
            } else {
                continue;
            }
            if (!(std::fabs(x[across] - onto) < boxExtent_ * tol)) continue;
            bool along = false;
            for (int e = 0; e < elements_.size() && !along; ++e) {
                const Element* bar = elements_[e];
                if (bar->nodes_[0] != J && bar->nodes_[1] != J) continue;
                const Vector<double>& d = rotationElement(elements_[e]);
                along = std::fabs(std::fabs(d[0]) - c) < 0.001;
            }
            if (!along) continue;
            onLine.push_back(J);
            if (!move) continue;
            const bool moves = x[across] != onto;
            x[across] = onto;
            // The bars of a joint that moved are measured again from its new place: a length or direction left
            // from before would size the truss as it no longer stands, out of equilibrium and with a mass that
            // is not its bars'.
            if (moves)
                for (int e = 0; e < elements_.size(); ++e)
                    if (elements_[e]->nodes_[0] == J || elements_[e]->nodes_[1] == J) recomputeBar(elements_[e]);
            // A joint snapped onto a horizontal or vertical line stays on it, unless it is an input point's.
            const bool horizontal = l1 == 0.0, vertical = l2 == 0.0;
            if ((horizontal || vertical) && meshing.count(J) == 0) {
                Vector<bool>& movable = static_cast<NodeQor*>(J)->movable_;
                if (across < movable.size()) movable[across] = false;
            }
        }

        // Two joints very close together near the line become one.
        bool restart = false;
        const int count = nodes_.size();
        for (int i = 0; i + 1 < count && !restart; ++i) {
            Node* q = nodes_[i];
            if (!q->active_) continue;
            for (int j = i + 1; j < count && !restart; ++j) {
                Node* r = nodes_[j];
                if (!r->active_) continue;
                if (meshing.count(q) && meshing.count(r)) continue;
                if (!(distance(q, r) < 0.001 * boxExtent_)) continue;
                bool near = false;
                for (int p = 0; p < onLine.size() && !near; ++p)
                    near = distance(q, onLine[p]) < 0.025 * boxExtent_ || distance(r, onLine[p]) < 0.025 * boxExtent_;
                if (!near) continue;
                merged = true;
                auto supportedOrLoaded = [](const Node* n) {
                    for (int k = 0; k < n->dofNumbers_.size(); ++k)
                        if (restrainedComponent(n, k) || loadComponent(n, k) != 0.0) return true;
                    return false;
                };
                if (supportedOrLoaded(q)) ColapsarNodos(r, q);
                else if (supportedOrLoaded(r)) ColapsarNodos(q, r);
                else if (q->elements_.size() > r->elements_.size()) ColapsarNodos(r, q);
                else ColapsarNodos(q, r);
                restart = true;
            }
        }
        if (restart) continue;

        // Three joints on the line joined pairwise form a triangle: nothing to re-cut there.
        const int n = onLine.size();
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                for (int k = j + 1; k < n; ++k) {
                    const Node* three[3] = {onLine[i], onLine[j], onLine[k]};
                    int shared = 0;
                    for (int t = 0; t < 3; ++t) {
                        const Vector<Element*>& own = three[t]->elements_;
                        const Vector<Element*>& first = three[t == 0 ? 1 : 0]->elements_;
                        const Vector<Element*>& second = three[t == 2 ? 1 : 2]->elements_;
                        for (int b = 0; b < own.size(); ++b)
                            if (shareBar(first, own[b]) || shareBar(second, own[b])) ++shared;
                    }
                    if (shared == 6) return false;
                }
        return n > 2;
    }
}

bool FemQor::DividirElementos(Vector<Node*>& joints) {
    if (joints.size() < 2) return false;
    const Vector<double>& p0 = joints[0]->coordinates_;
    const Vector<double>& p1 = joints[1]->coordinates_;
    const double near = fromLengthUnit(1e-6, 1);
    if (std::fabs(p1[0] - p0[0]) < near && std::fabs(p1[1] - p0[1]) < near) return false;
    const double theta = std::atan2(p1[1] - p0[1], p1[0] - p0[0]);
    const double c = std::cos(theta), s = std::sin(theta);
    const int n = joints.size();
    std::vector<double> key(n);
    for (int i = 0; i < n; ++i) key[i] = c * joints[i]->coordinates_[0] + s * joints[i]->coordinates_[1];

    auto position = [&joints, n](const Node* j) {
        for (int i = 0; i < n; ++i)
            if (joints[i] == j) return i;
        return -1;
    };
    std::vector<Element*> K;
    for (int i = 0; i < elements_.size(); ++i) {
        Element* e = elements_[i];
        if (e->active_ && position(e->nodes_[0]) >= 0 && position(e->nodes_[1]) >= 0) K.push_back(e);
    }
    if (K.size() <= 1) return false;

    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (key[j] < key[i]) {
                std::swap(key[i], key[j]);
                std::swap(joints[i], joints[j]);
            }

    // Only a bar that passes over a joint needs re-cutting.
    bool spanning = false;
    for (size_t b = 0; b < K.size() && !spanning; ++b) {
        const int i = position(K[b]->nodes_[0]), j = position(K[b]->nodes_[1]);
        spanning = std::abs(i - j) >= 2;
    }
    if (!spanning) return false;

    for (size_t b = 0; b < K.size(); ++b) {
        Element* e = K[b];
        const int k = static_cast<int>(b);
        if (k < n - 1) {
            e->nodes_[0] = joints[k];
            e->nodes_[1] = joints[k + 1];
            recomputeBar(e);
        } else {
            e->active_ = false;
        }
    }
    EliminarElementosInactivos();
    searchElementsNodes();
    return true;
}

bool FemQor::DividirElementosSuperpuestos(double tol, bool move) {
    bool merged = false, result = false;
    std::vector<std::vector<double>> lines;
    if (borderLower_.size() > 0) lines.push_back({-borderLower_[0], 1.0, 0.0});
    if (borderLower_.size() > 1) lines.push_back({-borderLower_[1], 0.0, 1.0});
    if (borderUpper_.size() > 0) lines.push_back({borderUpper_[0], -1.0, 0.0});
    if (borderUpper_.size() > 1) lines.push_back({borderUpper_[1], 0.0, -1.0});
    Vector<Node*> onLine;
    for (const std::vector<double>& line : lines)
        if (NodosRecta(line.data(), tol, move, onLine, merged) && DividirElementos(onLine)) result = true;
    return result || merged;
}

void FemQor::ComprobarAlineacionPuntos() {
    if (symmetryX_ != 0 || symmetryY_ != 0 || nodes_.size() > points_.size()) return;
    // One point, or none, gives no line to leave.
    if (points_.size() < 2) return;

    std::vector<Point*> P(points_.size());
    for (int i = 0; i < points_.size(); ++i) P[i] = points_[i];
    for (size_t j = 1; j < P.size(); ++j) {
        const Vector<double>& a = P[0]->coordinates_;
        const Vector<double>& b = P[j]->coordinates_;
        if (b[0] < a[0] || (b[0] == a[0] && b[1] < a[1])) std::swap(P[0], P[j]);
    }
    const double x0 = P[0]->coordinates_[0], y0 = P[0]->coordinates_[1];
    const double theta = std::atan2(P[1]->coordinates_[1] - y0, P[1]->coordinates_[0] - x0);
    const double c = std::cos(theta), s = std::sin(theta);
    std::vector<double> along(P.size());
    for (size_t i = 0; i < P.size(); ++i) {
        const double dx = P[i]->coordinates_[0] - x0, dy = P[i]->coordinates_[1] - y0;
        if (std::fabs(s * dx - c * dy) >= fromLengthUnit(1e-6, 1)) return;
        along[i] = c * dx + s * dy;
    }
    for (size_t i = 0; i < P.size(); ++i)
        for (size_t j = i + 1; j < P.size(); ++j)
            if (along[j] < along[i]) {
                std::swap(along[i], along[j]);
                std::swap(P[i], P[j]);
            }
    const double h = (along.back() - along.front()) * 0.5;
    const double qx = P[0]->coordinates_[0], qy = P[0]->coordinates_[1];

    // The middle of the points' span moved by half the span across their line, to either side; the side
    // that stays further inside the border limits wins, and both when they are equally inside.
    const double candidate[2][2] = {{qx + h * (c + s), qy + h * (s - c)}, {qx + h * (c - s), qy + h * (c + s)}};
    auto limit = [](const Vector<double>& v, int i, double otherwise) { return i < v.size() ? v[i] : otherwise; };
    auto margin = [&](const double* x) {
        const double m[4] = {limit(borderUpper_, 0, noLimit) - x[0], x[0] - limit(borderLower_, 0, -noLimit),
                             limit(borderUpper_, 1, noLimit) - x[1], x[1] - limit(borderLower_, 1, -noLimit)};
        return std::min(std::min(m[0], m[1]), std::min(m[2], m[3]));
    };
    const double m1 = margin(candidate[0]), m2 = margin(candidate[1]);
    const double tolerance = 1e-6 * boxExtent_;
    const int chosen = m2 - m1 >= tolerance ? 1 : 0;
    const bool both = std::fabs(m1 - m2) < tolerance;

    Vector<double> place(2);
    auto addApex = [&](const double* x, int joined) {
        place[0] = x[0];
        place[1] = x[1];
        const int number = nodes_.size() > 0 ? static_cast<NodeQor*>(nodes_[nodes_.size() - 1])->jointNumber_ + 1 : 0;
        Node* apex = addNodeQor(nodes_.size(), number, place);
        const int first = elements_.size();
        elements_.resize(first + joined);
        int made = first;
        try {
            for (int i = 0; i < joined; ++i) {
                elements_[made] = nullptr;
                addElementLinkQor(elements_[made], nodes_[i], apex);
                ++made;
            }
        } catch (...) {
            elements_.resize(made);
            throw;
        }
    };
    const int before = nodes_.size();
    addApex(candidate[chosen], before);
    if (both) addApex(candidate[1 - chosen], before);
    searchElementsNodes();
    GradoHiperestaticidad(1);
}

}  // namespace kelo

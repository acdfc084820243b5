#include "truss/Optimization.h"

#include <cmath>
#include <vector>

#include "truss/ElementMatrixBarLinkQor.h"
#include "truss/FemQor.h"
#include "truss/NodeQor.h"

namespace kelo {

namespace {

bool hasEnd(const Element* e, const Node* n) { return e && (e->nodes_[0] == n || e->nodes_[1] == n); }

bool groundJoint(const Node* n) { return static_cast<const NodeQor*>(n)->groundNode_; }

struct Pair {
    Node* joint;   // the new joint
    Node* old;     // the joint it may be joined to
    int ordinal;   // place of the new joint among the candidate's joints
};

}  // namespace

void Optimization::AnadirNodosElementos(Vector<Vector<double>>& points, Vector<Element*> bars) {
    FemQor& m = *model_;
    for (int i = 0; i < points.size(); ++i) {
        const int count = m.nodes_.size();
        const int last = count > 0 ? static_cast<NodeQor*>(m.nodes_[count - 1])->jointNumber_ : -1;
        m.addNodeQor(count, last + 1, points[i]);
    }
    AnadirElementos(points.size(), bars);
}

void Optimization::AnadirElementos(int n, Vector<Element*> bars) {
    FemQor& m = *model_;
    const bool split = bars.size() > 0 && bars[0] != nullptr;
    if (iteration_ < m.topologyIterations_ && !split) {
        Vector<Node*> none;
        m.completeGround(none);
        return;
    }
    const bool crossingCandidate = split && bars.size() > 1 && bars[1] != nullptr;

    const int B0 = m.elements_.size();
    const int firstNew = m.nodes_.size() - n;
    const int limit = (m.redundancy_ >= 0 && !split) ? 0 : m.crossings_;
    std::vector<Pair> pairs;
    // The overlap question is asked of many pairs while the bars stay: their lines are read once.
    std::vector<FemQor::BarLine> lines;
    if (split && !crossingCandidate) lines = m.barLines();
    // The bars a new bar could be found to cross, read once for all the pairs.
    const std::vector<Element*> thick = m.crossers(B0);
    for (int N = 0; N < n; ++N) {
        Node* j = m.nodes_[firstNew + N];
        Element* bu = 2 * N < bars.size() ? bars[2 * N] : nullptr;
        Element* bv = 2 * N + 1 < bars.size() ? bars[2 * N + 1] : nullptr;
        if (!groundJoint(j)) continue;
        for (int kk = 0; kk < firstNew; ++kk) {
            // Counting the crossings of every pair with a large ground structure takes minutes in one go: a
            // host that keeps a window answering gets its pulse meanwhile, and a pause may leave here (nothing of
            // the model changes here).
            Numerical::pulseOrAbandon();
            Node* k = m.nodes_[kk];
            if (!groundJoint(k) || m.ExisteElemento(j, k, 0)) continue;
            bool test = true;
            if (!split) {
                test = true;
            } else if (!crossingCandidate) {
                if (!hasEnd(bu, k)) {
                    if (m.HayElementoSuperpuesto(j, k, lines)) test = false;
                    else test = BarraOpuesta(bu, j, k);
                }
            } else if (!hasEnd(bu, k) && !hasEnd(bv, k)) {
                test = (bu && m.CruceElementos(bu, j, k, 0.0)) || (bv && m.CruceElementos(bv, j, k, 0.0));
            }
            if (!test) continue;
            if (m.NumeroCrucesElemento(j, k, bu, bv, thick, limit, 0.0, 0.0)) continue;
            pairs.push_back({j, k, N});
        }
    }
    if (pairs.empty()) return;

    if (split) {
        std::vector<double> score(pairs.size());
        for (size_t i = 0; i < pairs.size(); ++i) {
            const Pair& p = pairs[i];
            Element* bu = bars[2 * p.ordinal];
            Element* bv = 2 * p.ordinal + 1 < bars.size() ? bars[2 * p.ordinal + 1] : nullptr;
            if (hasEnd(bu, p.old) || hasEnd(bv, p.old)) {
                score[i] = -1.0;
                continue;
            }
            const Vector<double>& a = p.joint->coordinates_;
            const Vector<double>& b = p.old->coordinates_;
            double e[3] = {0.0, 0.0, 0.0};
            double norm = 0.0;
            for (int c = 0; c < a.size() && c < 3; ++c) {
                e[c] = b[c] - a[c];
                norm += e[c] * e[c];
            }
            norm = std::sqrt(norm);
            if (norm < m.fromLengthUnit(1e-6, 1)) {
                score[i] = -1.0;
                continue;
            }
            auto projection = [&](Element* bar) {
                const Vector<double>& d = m.rotationElement(bar);
                double s = 0.0;
                for (int c = 0; c < d.size() && c < 3; ++c) s += d[c] * e[c];
                return std::fabs(s);
            };
            double s = projection(bu);
            if (crossingCandidate && bv) s = std::min(s, projection(bv));
            score[i] = s / norm;
        }
        // An exchange sort: equal scores keep their order, as the candidates are meant to be tried.
        for (size_t i = 0; i < pairs.size(); ++i)
            for (size_t q = i + 1; q < pairs.size(); ++q)
                if (score[i] > score[q]) {
                    std::swap(score[i], score[q]);
                    std::swap(pairs[i], pairs[q]);
                }
    }

    // Bars are appended one by one: a new bar switches its joints on, which the later pairs see.
    auto append = [&m](Node* a, Node* b) {
        const int slot = m.elements_.size();
        m.elements_.push_back(nullptr);
        try {
            m.addElementLinkQor(m.elements_[slot], a, b);
        } catch (...) {
            m.elements_.resize(slot);
            throw;
        }
        m.elements_[slot]->number_ = slot;
    };
    if (!split && !m.oppositeTopology_) {
        Node* j = pairs[0].joint;
        for (int i = 0; i < j->elements_.size(); ++i) {
            Node* f = j->elements_[i]->nodes_[1];
            if (m.nodeAxeSymmetry(f) == -1) continue;
            for (int b = 0; b < firstNew; ++b) {
                Node* old = m.nodes_[b];
                if (m.nodeAxeSymmetry(old) != -1) continue;
                if (m.NumeroCrucesElemento(f, old, nullptr, nullptr, B0, m.crossings_, 0.0, 0.0)) continue;
                append(f, old);
            }
        }
    }

    for (int i = 0; i < m.elements_.size(); ++i) m.elements_[i]->number_ = i;

    int count = static_cast<int>(pairs.size());
    if (m.redundancy_ >= 0 && split) {
        const int cap = crossingCandidate ? 4 * n : (m.redundancy_ + 3) * n;
        if (cap < count) count = cap;
    }
    for (int i = 0; i < count; ++i) {
        Node* j = pairs[i].joint;
        Node* k = pairs[i].old;
        bool allHeld = true, anyHeld = false;
        for (int c = 0; c < j->dofNumbers_.size(); ++c) allHeld = allHeld && restrainedComponent(j, c);
        for (int c = 0; c < k->dofNumbers_.size(); ++c) anyHeld = anyHeld || restrainedComponent(k, c);
        if (!j->active_ && !allHeld) continue;
        if (!k->active_ && !anyHeld) continue;
        append(j, k);
    }

    for (const Pair& p : pairs) {
        const int axis = m.nodeAxeSymmetry(p.old);
        if (axis == -1) continue;
        for (int s = 0; s < firstNew; ++s) {
            Node* other = m.nodes_[s];
            if (other == p.old || m.nodeAxeSymmetry(other) == axis) continue;
            if (m.NumeroCrucesElemento(p.old, other, nullptr, nullptr, B0, m.crossings_, 0.0, 0.0)) continue;
            append(p.old, other);
        }
    }

    m.searchElementsNodes();
}

bool Optimization::BarraOpuesta(Element* bar, Node* p, Node* q) {
    if (model_->oppositeTopology_) return true;
    const double L = model_->lengthElement(bar);
    auto vec = [&](const Node* to, const Node* from, double* v) {
        for (int c = 0; c < 3; ++c)
            v[c] = c < to->coordinates_.size() ? (to->coordinates_[c] - from->coordinates_[c]) / L : 0.0;
    };
    auto crossProduct = [](const double* a, const double* b, double* r) {
        r[0] = a[1] * b[2] - a[2] * b[1];
        r[1] = a[2] * b[0] - a[0] * b[2];
        r[2] = a[0] * b[1] - a[1] * b[0];
    };
    double alpha[3], beta[3], gamma[3], delta[3], g[3], r[3];
    vec(bar->nodes_[0], p, alpha);
    vec(bar->nodes_[1], p, beta);
    vec(bar->nodes_[1], bar->nodes_[0], gamma);
    vec(q, p, delta);
    crossProduct(gamma, alpha, g);
    crossProduct(g, beta, r);
    return r[0] * delta[0] + r[1] * delta[1] + r[2] * delta[2] > -1e-12;
}

}  // namespace kelo

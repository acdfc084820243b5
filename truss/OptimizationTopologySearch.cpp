#include "truss/Optimization.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "truss/ElementMatrixBarLinkQor.h"
#include "truss/FemQor.h"
#include "truss/NodeQor.h"
#include "truss/Numerical.h"

namespace kelo {

namespace {

constexpr double pi = 3.14159265358979323846;

bool hasEnd(const Element* e, const Node* n) { return e->nodes_[0] == n || e->nodes_[1] == n; }

double mean(const std::vector<double>& v) {
    double s = 0.0;
    for (double x : v) s += x;
    return v.empty() ? 0.0 : s / static_cast<double>(v.size());
}

}  // namespace

// A bar worth splitting: active, not thin and carrying a force that matters.
static bool significant(const FemQor& m, Element* e) {
    if (!e->active_) return false;
    if (!(e->values_[0] > 1e-5 * m.activeAreaMax_)) return false;
    return std::fabs(static_cast<ElementMatrixBarLinkQor*>(e)->axialForce()) > 0.001 * m.forceMax_;
}

void Optimization::searchTopologies() {
    FemQor& m = *model_;
    const bool anchored = anchoredRetry_ || anchoredSameSignRetry_;

    Node* reference = nullptr;
    Element* referenceBar = nullptr;
    if (anchored && m.nodes_.size() > 0) {
        int r = m.nodes_.size() - 1;
        while (r > 0 && m.nodeAxeSymmetry(m.nodes_[r]) != -1) --r;
        reference = m.nodes_[r];
        for (int i = m.elements_.size() - 1; i >= 0 && !referenceBar; --i)
            if (hasEnd(m.elements_[i], reference)) referenceBar = m.elements_[i];
        if (!referenceBar && m.elements_.size() > 0) referenceBar = m.elements_[0];
    }

    m.addNodesSymmetry(m.oppositeTopology_ ? 3 : anchored ? 2 : 1);

    const int barCount = m.elements_.size();
    const int positions = m.oppositeTopology_ ? 2 : m.distance_ != 0.0 ? 3 : 1;
    // With a distance every bar owns three rows, so that a crossing (stored in the middle row of its first bar)
    // stays inside the table even when the opposite search asks for two positions only.
    const int rowsPerBar = m.distance_ != 0.0 ? 3 : positions;
    const int rows = rowsPerBar * barCount;
    candidateJoints_.resize(rows);
    candidateBars_.resize(rows);
    for (int r = 0; r < rows; ++r) {
        candidateJoints_[r].resize(0);
        candidateBars_[r].resize(0);
    }

    const double referenceForce =
        referenceBar ? static_cast<ElementMatrixBarLinkQor*>(referenceBar)->axialForce() : 0.0;
    Vector<double> point;
    for (int k = 0; k < barCount; ++k) {
        Element* bar = m.elements_[k];
        if (!significant(m, bar)) continue;
        if (anchored && reference) {
            const bool cross0 = m.NumeroCrucesElemento(reference, bar->nodes_[0], nullptr, nullptr, barCount,
                                                       m.crossings_, 0.0, 0.0);
            const bool cross1 = m.NumeroCrucesElemento(reference, bar->nodes_[1], nullptr, nullptr, barCount,
                                                       m.crossings_, 0.0, 0.0);
            const bool end = hasEnd(bar, reference);
            const double sign = referenceForce * static_cast<ElementMatrixBarLinkQor*>(bar)->axialForce();
            if (anchoredRetry_) {
                if (cross0 || cross1 || end || !(sign < 0.0)) continue;
            } else if (!cross0 && !cross1 && !end && sign <= 0.0) {
                continue;
            }
        }
        if (m.ElementoLineaRestringidaCargada(bar)) continue;
        for (int l = 0; l < positions; ++l) {
            if (positions == 3 && anchored && l == 1) continue;
            double a = 0.0, c = 0.0;
            if (positions == 2) c = l * pi;
            else if (positions == 3) a = (l - 1) * m.distance_;
            CoordenadasPuntoElemento(bar, a, m.distance2_, c, point);
            const int row = k * rowsPerBar + l;
            candidateJoints_[row].push_back(point);
            candidateBars_[row].push_back(bar);
            candidateBars_[row].push_back(nullptr);
        }
    }

    bool crossingFound = false;
    Vector<double> crossing(2, 0.0);
    for (int i = 0; i + 1 < barCount; ++i) {
        // Every pair of a large ground structure is tried: a host that keeps a window answering gets its pulse,
        // and a pause leaves the search here.
        Numerical::pulseOrAbandon();
        Element* bi = m.elements_[i];
        if (!significant(m, bi)) continue;
        for (int j = i + 1; j < barCount; ++j) {
            Element* bj = m.elements_[j];
            if (!significant(m, bj) || !m.CruceElementos(bi, bj, crossing, 0.0)) continue;
            for (int l = 0; l < rowsPerBar; ++l) {
                candidateJoints_[i * rowsPerBar + l].resize(0);
                candidateBars_[i * rowsPerBar + l].resize(0);
                candidateJoints_[j * rowsPerBar + l].resize(0);
                candidateBars_[j * rowsPerBar + l].resize(0);
            }
            CoordenadasPuntoElementos(bi, bj, m.distance2_, crossing, point);
            const int row = i * rowsPerBar + (rowsPerBar == 3 ? 1 : 0);
            candidateJoints_[row].push_back(point);
            candidateBars_[row].push_back(bi);
            candidateBars_[row].push_back(bj);
            crossingFound = true;
        }
    }

    for (int r = 0; r < rows; ++r) {
        bool empty = false;
        if (crossingRetry_ && !crossingFound) empty = true;
        else if (!crossingRetry_ && m.crossingsPreferred_ && crossingFound)
            empty = candidateBars_[r].size() < 2 || candidateBars_[r][1] == nullptr;
        if (empty) {
            candidateJoints_[r].resize(0);
            candidateBars_[r].resize(0);
        }
    }

    // The empty rows go, the others keep their order: each kept row moves up once, so that the rows of a large
    // ground structure, nearly all of them empty, are closed up in one pass.
    int kept = 0;
    for (int r = 0; r < candidateJoints_.rows(); ++r) {
        Numerical::pulseOrAbandon();
        if (candidateJoints_[r].size() == 0) continue;
        if (kept != r) {
            candidateJoints_[kept] = candidateJoints_[r];
            candidateBars_[kept] = candidateBars_[r];
        }
        ++kept;
    }
    candidateJoints_.resize(kept);
    candidateBars_.resize(kept);
}

void Optimization::CoordenadasPuntoElemento(Element* bar, double a, double b, double c, Vector<double>& point) {
    FemQor& m = *model_;
    double slopes[2];
    PendientePuntoElemento(bar, slopes);
    const double t = (1.0 + a) / 2.0;
    double g = b != 0.0 ? std::sqrt(1.0 - std::fabs(a)) * b : (slopes[0] + slopes[1]) * 0.125 * std::sqrt(1.0 - std::fabs(a));
    if (c != 0.0) g = -g;
    if (m.oppositeTopology_) g = c == 0.0 ? 0.01 : -0.01;

    const double L = m.lengthElement(bar);
    const Vector<double>& d = m.rotationElement(bar);
    const Vector<double>& start = bar->nodes_[0]->coordinates_;
    point.resize(start.size());
    for (int i = 0; i < point.size(); ++i) point[i] = start[i];
    point[0] = start[0] + t * L * d[0] - g * L * d[1];
    point[1] = start[1] + t * L * d[1] + g * L * d[0];
    clampToBorder(point);
}

void Optimization::CoordenadasPuntoElementos(Element* bar1, Element* bar2, double b, Vector<double>& crossing,
                                             Vector<double>& point) {
    FemQor& m = *model_;
    auto along = [&](Element* e) {
        const Vector<double>& s = e->nodes_[0]->coordinates_;
        const double dx = crossing[0] - s[0], dy = crossing[1] - s[1];
        return 2.0 * std::sqrt(dx * dx + dy * dy) / m.lengthElement(e) - 1.0;
    };
    Vector<double> p1, p2;
    CoordenadasPuntoElemento(bar1, along(bar1), b, 0.0, p1);
    CoordenadasPuntoElemento(bar2, along(bar2), b, 0.0, p2);
    point.resize(p1.size());
    for (int i = 0; i < point.size(); ++i) point[i] = p1[i] + p2[i] - (i < crossing.size() ? crossing[i] : 0.0);
    clampToBorder(point);
}

void Optimization::clampToBorder(Vector<double>& point) {
    FemQor& m = *model_;
    const int d = m.numDimensionsDomain();
    for (int i = 0; i < d && i < point.size(); ++i) {
        if (i < m.borderLower_.size() && point[i] < m.borderLower_[i]) point[i] = m.borderLower_[i];
        if (i < m.borderUpper_.size() && point[i] > m.borderUpper_[i]) point[i] = m.borderUpper_[i];
    }
}

void Optimization::PendientePuntoElemento(Element* bar, double* slopes) {
    FemQor& m = *model_;
    const double N = static_cast<ElementMatrixBarLinkQor*>(bar)->axialForce();
    double P[2] = {0.0, 0.0}, Q[2] = {0.0, 0.0};
    for (int e = 0; e < 2; ++e) {
        Node* joint = bar->nodes_[e];
        Node* other = bar->nodes_[1 - e];
        const double theta = std::atan2(other->coordinates_[1] - joint->coordinates_[1],
                                        other->coordinates_[0] - joint->coordinates_[0]);
        bool free = false;
        for (int k = 0; k < joint->dofNumbers_.size(); ++k) free = free || !restrainedComponent(joint, k);
        std::vector<Element*> same, opposite;
        if (free) {
            for (int i = 0; i < joint->elements_.size(); ++i) {
                Element* nb = joint->elements_[i];
                if (nb == bar) continue;
                const double Nn = static_cast<ElementMatrixBarLinkQor*>(nb)->axialForce();
                if (!(std::fabs(Nn) > 1e-6 * m.forceMax_)) continue;
                if (Nn * N < 0.0) opposite.push_back(nb);
                else same.push_back(nb);
            }
        }
        std::vector<double> positive, nonPositive;
        const bool collect = !(same.size() > 1 || (m.slopeRule_ == 3.0 && opposite.size() >= 3));
        if (collect) {
            for (Element* nb : opposite) {
                Node* far = nb->nodes_[0] == joint ? nb->nodes_[1] : nb->nodes_[0];
                const double phi = std::atan2(far->coordinates_[1] - joint->coordinates_[1],
                                              far->coordinates_[0] - joint->coordinates_[0]);
                double delta = e == 0 ? phi - theta : theta - phi;
                if (delta > pi) delta -= 2.0 * pi;
                else if (delta < -pi) delta += 2.0 * pi;
                (delta > 0.0 ? positive : nonPositive).push_back(delta);
            }
        }
        double p = 0.0, q = 0.0;
        if (m.slopeRule_ == 0.0) {
            for (size_t i = 0; i < positive.size(); ++i) p = i == 0 ? positive[i] : std::min(p, positive[i]);
            for (size_t i = 0; i < nonPositive.size(); ++i) q = i == 0 ? nonPositive[i] : std::max(q, nonPositive[i]);
        } else if (m.slopeRule_ == 1.0) {
            for (size_t i = 0; i < positive.size(); ++i) p = i == 0 ? positive[i] : std::max(p, positive[i]);
            for (size_t i = 0; i < nonPositive.size(); ++i) q = i == 0 ? nonPositive[i] : std::min(q, nonPositive[i]);
        } else if (m.slopeRule_ == 2.0) {
            p = mean(positive);
            q = mean(nonPositive);
        } else {
            if (positive.size() <= 2) p = mean(positive);
            if (nonPositive.size() <= 2) q = mean(nonPositive);
        }
        P[e] = p;
        Q[e] = q;
    }
    for (int e = 0; e < 2; ++e)
        if (P[e] == 0.0 && Q[e] == 0.0) {
            P[e] = pi / 2.0;
            Q[e] = -pi / 2.0;
        }
    if (P[0] == 0.0 && P[1] == 0.0) {
        P[0] = Q[0] + pi;
        P[1] = Q[1] + pi;
    }
    if (Q[0] == 0.0 && Q[1] == 0.0) {
        Q[0] = P[0] - pi;
        Q[1] = P[1] - pi;
    }
    if (P[0] == 0.0) P[0] = Q[0] + pi;
    if (Q[0] == 0.0) Q[0] = P[0] - pi;
    if (P[1] == 0.0) P[1] = Q[1] + pi;
    if (Q[1] == 0.0) Q[1] = P[1] - pi;
    slopes[0] = std::tan((P[0] + Q[0]) / 2.0);
    slopes[1] = std::tan((P[1] + Q[1]) / 2.0);
    if (std::fabs(slopes[0] + slopes[1]) < 1e-12) slopes[0] = slopes[1] = 0.0;
}

bool Optimization::EquilibrioNudos() {
    FemQor& m = *model_;
    const double tolerance = 1e-6 * m.LoadMax();
    for (int i = 0; i < m.nodes_.size(); ++i) {
        Node* joint = m.nodes_[i];
        if (!joint->active_) continue;
        const int d = joint->dofNumbers_.size();
        bool held = false;
        for (int k = 0; k < d; ++k) held = held || restrainedComponent(joint, k);
        if (held) continue;
        double r[3] = {0.0, 0.0, 0.0};
        for (int k = 0; k < d && k < 3; ++k) r[k] = appliedLoad(joint, k);
        for (int j = 0; j < joint->elements_.size(); ++j) {
            Element* bar = joint->elements_[j];
            if (!bar->active_) continue;
            const double N = static_cast<ElementMatrixBarLinkQor*>(bar)->axialForce();
            const Vector<double>& dir = m.rotationElement(bar);
            const double sign = bar->nodes_[0] == joint ? 1.0 : -1.0;
            for (int k = 0; k < d && k < 3 && k < dir.size(); ++k) r[k] += sign * dir[k] * N;
        }
        if (std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]) > tolerance) return false;
    }
    return true;
}

}  // namespace kelo

// Geometric questions about the ground structure: does a bar join two joints, would a new bar cross or run
// along existing bars, where do two bars cross; and the measures of the model that other steps read back
// (its box and extent, the largest area, load and force, the counts of active bars and joints).
//
// The tolerances and comparison senses here are part of the behaviour: the candidate search and the clean-up
// steps rely on exactly which configurations count as crossing, parallel or overlapping.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kelo/elements/Element.h"
#include "kelo/model/Line.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"
#include "kelo/model/Property.h"
#include "kelo/model/Undefined.h"
#include "truss/ElementMatrixBarLinkQor.h"
#include "truss/FemQor.h"
#include "truss/NodeQor.h"
#include "truss/PointQor.h"

namespace kelo {

namespace {

constexpr double noLimit = 2147483647.0;

bool hasEnd(const Element* e, const Node* n) { return e->nodes_[0] == n || e->nodes_[1] == n; }

// The crossing point of two straight lines, the first through `a` with unit direction `d`, the second through
// `o` with direction `s` (any length). False for parallel lines: both vertical, or slopes within 1e-6.
bool crossingPoint(const Vector<double>& a, const Vector<double>& d, const Vector<double>& o,
                   const Vector<double>& s, double& px, double& py) {
    if (d[0] == 0.0) {
        if (s[0] == 0.0) return false;
        px = a[0];
        py = o[1] + (a[0] - o[0]) * s[1] / s[0];
        return true;
    }
    const double m = d[1] / d[0];
    if (s[0] == 0.0) {
        px = o[0];
        py = a[1] + m * (o[0] - a[0]);
        return true;
    }
    const double k = s[1] / s[0];
    if (std::fabs(m - k) < 1e-6) return false;
    px = (k * o[0] - m * a[0] + a[1] - o[1]) / (k - m);
    py = a[1] + m * (px - a[0]);
    return true;
}

// (p - P) . (q - P) in the plane.
double productAbout(const Vector<double>& p, const Vector<double>& q, double px, double py) {
    return (p[0] - px) * (q[0] - px) + (p[1] - py) * (q[1] - py);
}

// The unit direction from `from` to `to` in the plane, into `s` (two entries); false when the points coincide.
bool unitDirection(const Vector<double>& from, const Vector<double>& to, Vector<double>& s) {
    s[0] = to[0] - from[0];
    s[1] = to[1] - from[1];
    const double length = std::sqrt(s[0] * s[0] + s[1] * s[1]);
    if (length == 0.0) return false;
    s[0] /= length;
    s[1] /= length;
    return true;
}

// A table of per-state rows holds some entry.
template <class Table>
bool anyRow(const Table& table) {
    for (int r = 0; r < table.rows(); ++r)
        if (table[r].size() > 0) return true;
    return false;
}

int entries(const Vector<double>& slot) { return slot.size(); }
int entries(const Matrix<double>& slot) { return slot.rows(); }

// A per-state table of load slots (each slot a vector or a matrix) holds some load.
template <class Table>
bool anySlot(const Table& table) {
    for (int r = 0; r < table.rows(); ++r)
        for (int c = 0; c < table.cols(); ++c)
            if (entries(table[r][c]) > 0) return true;
    return false;
}

}  // namespace

bool FemQor::ExisteElemento(Node* a, Node* b, int n) {
    if (n > 0) {
        const int count = n < elements_.size() ? n : elements_.size();
        for (int i = 0; i < count; ++i) {
            const Element* e = elements_[i];
            if (hasEnd(e, a) && hasEnd(e, b)) return true;
        }
        return false;
    }
    const Vector<Element*>& bars = a->elements_;
    for (int i = 0; i < bars.size(); ++i)
        if (hasEnd(bars[i], b)) return true;
    return false;
}

bool FemQor::ExisteElementoSuperpuesto(Node* a, Node* b) {
    const Vector<double>& pa = a->coordinates_;
    const Vector<double>& pb = b->coordinates_;
    for (int i = 0; i < nodes_.size(); ++i) {
        Node* k = nodes_[i];
        if (k == a || k == b) continue;
        const Vector<double>& pk = k->coordinates_;
        const double ux = pa[0] - pk[0], uy = pa[1] - pk[1];
        const double vx = pb[0] - pk[0], vy = pb[1] - pk[1];
        const double lu = std::sqrt(ux * ux + uy * uy);
        const double lv = std::sqrt(vx * vx + vy * vy);
        if (!(lu * lv > fromLengthUnit(1e-12, 2))) continue;
        // Only a joint between a and b (the two directions from it nearly opposite) matters.
        if (!((ux * vx + uy * vy) / (lu * lv) < -0.999)) continue;
        const Vector<Element*>& bars = k->elements_;
        for (int j = 0; j < bars.size(); ++j) {
            const Vector<double>& d = rotationElement(bars[j]);
            if (std::fabs(d[0] * ux + d[1] * uy) / lu > 0.999) return true;
        }
    }
    return false;
}

bool FemQor::CruceElementos(Element* e, Node* j1, Node* j2, double t) {
    Vector<double> s(2);
    return unitDirection(j1->coordinates_, j2->coordinates_, s) && crossesSegment(e, j1, j2, s, t);
}

bool FemQor::crossesSegment(Element* e, Node* j1, Node* j2, const Vector<double>& s, double t) {
    if (hasEnd(e, j1) || hasEnd(e, j2)) return false;
    // Bars far thinner than the thickest are as good as absent for crossings.
    if (e->values_[0] < 1e-7 * activeAreaMax_) return false;
    const Vector<double>& p1 = j1->coordinates_;
    const Vector<double>& p2 = j2->coordinates_;
    const Vector<double>& a = e->nodes_[0]->coordinates_;
    const Vector<double>& b = e->nodes_[1]->coordinates_;
    double px = 0.0, py = 0.0;
    if (!crossingPoint(a, rotationElement(e), p1, s, px, py)) return false;
    const double l = lengthElement(e);
    return productAbout(a, b, px, py) / (l * l) < t && productAbout(p1, p2, px, py) < 0.0;
}

bool FemQor::CruceElementos(Element* a, Element* b, Vector<double>& point, double t) {
    if (hasEnd(a, b->nodes_[0]) || hasEnd(a, b->nodes_[1])) return false;
    const Vector<double>& a0 = a->nodes_[0]->coordinates_;
    const Vector<double>& a1 = a->nodes_[1]->coordinates_;
    const Vector<double>& b0 = b->nodes_[0]->coordinates_;
    const Vector<double>& b1 = b->nodes_[1]->coordinates_;
    double px = 0.0, py = 0.0;
    if (!crossingPoint(a0, rotationElement(a), b0, rotationElement(b), px, py)) return false;
    point[0] = px;
    point[1] = py;
    const double la = lengthElement(a), lb = lengthElement(b);
    return productAbout(a0, a1, px, py) / (la * la) < t && productAbout(b0, b1, px, py) / (lb * lb) < t;
}

bool FemQor::CruceElementoLinea(Element* e, Line* line) {
    if (!line || line->points_.size() < 2) return false;
    const Vector<double>& p0 = line->points_[0]->coordinates_;
    const Vector<double>& p1 = line->points_[1]->coordinates_;
    Vector<double> s(2);
    if (!unitDirection(p0, p1, s)) return false;
    const Vector<double>& a = e->nodes_[0]->coordinates_;
    const Vector<double>& b = e->nodes_[1]->coordinates_;
    double px = 0.0, py = 0.0;
    if (!crossingPoint(a, rotationElement(e), p0, s, px, py)) return false;
    return productAbout(a, b, px, py) < 0.0 && productAbout(p0, p1, px, py) < 0.0;
}

bool FemQor::NumeroCrucesElemento(Node* j1, Node* j2, Element* e1, Element* e2, int count, int limit, double t1,
                                  double t2) {
    if (limit == -1) return false;
    return NumeroCrucesElemento(j1, j2, e1, e2, crossers(count), limit, t1, t2);
}

std::vector<Element*> FemQor::crossers(int count) {
    std::vector<Element*> thick;
    const int bars = count < elements_.size() ? count : elements_.size();
    for (int i = 0; i < bars; ++i)
        if (!(elements_[i]->values_[0] < 1e-7 * activeAreaMax_)) thick.push_back(elements_[i]);
    return thick;
}

bool FemQor::NumeroCrucesElemento(Node* j1, Node* j2, Element* e1, Element* e2, const std::vector<Element*>& thick,
                                  int limit, double t1, double t2) {
    if (limit == -1) return false;
    // A segment along a bar being split is that bar's own half.
    if (e1 && hasEnd(e1, j2)) return false;
    if (e2 && hasEnd(e2, j2)) return false;
    // The segment's direction, once for all the bars; coinciding ends cross nothing.
    Vector<double> s(2);
    if (!unitDirection(j1->coordinates_, j2->coordinates_, s)) return false;
    const bool loadedEnd = loadedFreeComponent(j1) || loadedFreeComponent(j2);
    int crossings = 0;
    for (Element* e : thick) {
        if (e == e1 || e == e2) continue;
        if (!crossesSegment(e, j1, j2, s, 0.0)) continue;
        if (++crossings > limit) return true;
        if (loadedEnd) continue;
        // The crossing must keep clear of the bar's ends (t1) or may lie a little beyond them (t2).
        if (t1 != 0.0 && !crossesSegment(e, j1, j2, s, -t1)) return true;
        if (t2 != 0.0 && !crossesSegment(e, j1, j2, s, t2)) return true;
        // A new joint on a bar must not be braced across a bar of the opposite force sign.
        if (e1 && !e2 && redundancy_ >= 0 &&
            static_cast<ElementMatrixBarLinkQor*>(e1)->axialForce() *
                    static_cast<ElementMatrixBarLinkQor*>(e)->axialForce() <
                0.0)
            return true;
    }
    return false;
}

namespace {

// HayElementoSuperpuesto over `count` bars, bar(i) giving the BarLine of bar i; distances within `near`
// (1e-6 in the model's length unit) count as none.
template <class Bar>
bool overlapping(const Node* j1, const Node* j2, int count, double near, Bar bar) {
    const Vector<double>& p1 = j1->coordinates_;
    const Vector<double>& p2 = j2->coordinates_;
    double sx = p2[0] - p1[0], sy = p2[1] - p1[1];
    const double length = std::sqrt(sx * sx + sy * sy);
    if (length < near) return false;
    sx /= length;
    sy /= length;
    for (int i = 0; i < count; ++i) {
        const FemQor::BarLine e = bar(i);
        if ((e.ends[0] == j1 && e.ends[1] == j2) || (e.ends[0] == j2 && e.ends[1] == j1)) return true;
        const double* d = e.direction;
        const double* a = e.start;
        if (std::fabs(d[0] * sy - d[1] * sx) <= 1e-6 &&
            std::fabs((a[0] - p1[0]) * sy - (a[1] - p1[1]) * sx) < near)
            return true;
    }
    return false;
}

}  // namespace

bool FemQor::HayElementoSuperpuesto(Node* j1, Node* j2) {
    return overlapping(j1, j2, elements_.size(), fromLengthUnit(1e-6, 1), [this](int i) {
        Element* e = elements_[i];
        const Vector<double>& d = rotationElement(e);
        const Vector<double>& a = e->nodes_[0]->coordinates_;
        return BarLine{{e->nodes_[0], e->nodes_[1]}, {d[0], d[1]}, {a[0], a[1]}};
    });
}

std::vector<FemQor::BarLine> FemQor::barLines() {
    std::vector<BarLine> lines(static_cast<std::size_t>(elements_.size()));
    for (int i = 0; i < elements_.size(); ++i) {
        Element* e = elements_[i];
        const Vector<double>& d = rotationElement(e);
        const Vector<double>& a = e->nodes_[0]->coordinates_;
        lines[static_cast<std::size_t>(i)] = BarLine{{e->nodes_[0], e->nodes_[1]}, {d[0], d[1]}, {a[0], a[1]}};
    }
    return lines;
}

bool FemQor::HayElementoSuperpuesto(Node* j1, Node* j2, const std::vector<BarLine>& lines) {
    return overlapping(j1, j2, static_cast<int>(lines.size()), fromLengthUnit(1e-6, 1),
                       [&lines](int i) { return lines[static_cast<std::size_t>(i)]; });
}

bool FemQor::ElementoLineaRestringidaCargada(Element* e) {
    if (!e) return false;
    for (int i = 0; i < lines_.size(); ++i) {
        const Line* line = lines_[i];
        const bool conditions = anyRow(line->restrained_) || anyRow(line->displacements_) ||
                                anySlot(line->loadsGlobal_) || anySlot(line->loadsLocal_) ||
                                anySlot(line->distributedGlobal_) || anySlot(line->distributedLocal_);
        if (!conditions) continue;
        bool first = false, second = false;
        for (int k = 0; k < line->nodes_.size(); ++k) {
            if (line->nodes_[k] == e->nodes_[0]) first = true;
            if (line->nodes_[k] == e->nodes_[1]) second = true;
        }
        if (first && second) return true;
    }
    return false;
}

bool FemQor::NodosVecinos(Node* a, Node* b, int depth) {
    auto clearMarks = [this] {
        for (int i = 0; i < nodes_.size(); ++i) nodes_[i]->visited_ = false;
    };
    // A greedy walk: from each joint it follows the first bar that leads to a joint not yet visited.
    Node* c = a;
    while (c != b && depth != 0) {
        if (!c->visited_) {
            clearMarks();
            c->visited_ = true;
        }
        Node* next = nullptr;
        const Vector<Element*>& bars = c->elements_;
        for (int i = 0; i < bars.size() && !next; ++i) {
            Element* e = bars[i];
            if (!e->active_) continue;
            if (hasEnd(e, b)) {
                clearMarks();
                return true;
            }
            Node* end = e->nodes_[0]->visited_ ? e->nodes_[1] : e->nodes_[0];
            if (end->visited_) continue;
            end->visited_ = true;
            if (depth > 1) next = end;
        }
        if (!next) break;
        c = next;
        --depth;
    }
    clearMarks();
    return false;
}

bool FemQor::HayPuntoNodo(Node* n) {
    for (int i = 0; i < points_.size(); ++i)
        if (points_[i]->node_ == n) return true;
    return false;
}

int FemQor::IndicePunto(Point* p) {
    for (int i = 0; i < points_.size(); ++i)
        if (points_[i] == p) return i;
    return -1;
}

void FemQor::NormalPlanoNodo(Node*, Vector<double>& normal) {
    normal.resize(3);
    normal = 0.0;
    // A plane truss lies in one plane, whose normal is taken as x; a spatial one has no single plane.
    if (numDimensions() == 2) normal[0] = 1.0;
}

namespace {

// The most the length unit's exponent may be either way: a mass is the unit cubed, and 10^21 is still exact.
constexpr int largestLengthExponent = 7;

// 10^n, exact for n from 0 to 22.
double powerOfTen(int n) {
    double p = 1.0;
    for (int i = 0; i < n; ++i) p *= 10.0;
    return p;
}

}  // namespace

// `value` divided by 10^places, taken from its shortest decimal form by moving the decimal point: a number
// written with up to 15 digits in millimetres becomes the number those digits give in metres, which neither a
// division nor a multiplication by the power of ten gives every time ("400" and "0.0004" both read as "0.4"
// does). A longer form is no number a user wrote but one computed (2/9 in full, times 1000), and is divided:
// the correctly rounded quotient is then the nearest to what it was computed from.
double FemQor::shiftedDecimal(double value, int places) {
    if (!std::isfinite(value) || value == 0.0 || places == 0) return value;
    const double scaled = places > 0 ? value / powerOfTen(places) : value * powerOfTen(-places);
    char text[64];
    const std::to_chars_result written = std::to_chars(text, text + 40, value, std::chars_format::scientific);
    if (written.ec != std::errc()) return scaled;
    *written.ptr = '\0';
    char* mark = std::find(text, written.ptr, 'e');
    if (mark == written.ptr) return scaled;
    const std::ptrdiff_t digits = std::count_if(text, mark, [](char c) { return c >= '0' && c <= '9'; });
    if (digits > 15) return scaled;
    const int exponent = std::atoi(mark + 1) - places;
    std::snprintf(mark, sizeof text - std::size_t(mark - text), "e%d", exponent);
    double shifted = scaled;
    const std::from_chars_result read = std::from_chars(text, text + std::strlen(text), shifted);
    return read.ec == std::errc() ? shifted : scaled;
}

int FemQor::lengthExponentOf(double extent) {
    if (!(extent > 0.0) || !std::isfinite(extent)) return 0;
    int k = 0;
    while (k < largestLengthExponent && extent >= powerOfTen(k + 1)) ++k;
    while (k > -largestLengthExponent && extent < 1.0 / powerOfTen(-k)) --k;
    return k;
}

double FemQor::inLengthUnit(double value, int power) const {
    const int n = lengthExponent_ * power;
    return n >= 0 ? value / powerOfTen(n) : value * powerOfTen(-n);
}

double FemQor::fromLengthUnit(double value, int power) const {
    const int n = lengthExponent_ * power;
    return n >= 0 ? value * powerOfTen(n) : value / powerOfTen(-n);
}

double FemQor::toDataUnit(double value, int power) const {
    const int n = dataExponent_ * power;
    return n >= 0 ? value * powerOfTen(n) : value / powerOfTen(-n);
}

double FemQor::fromDataUnit(double value, int power) const {
    const int n = dataExponent_ * power;
    return n >= 0 ? value / powerOfTen(n) : value * powerOfTen(-n);
}

void FemQor::takeOwnUnit() {
    const int d = numDimensions();
    double extent = 0.0;
    for (int k = 0; k < d; ++k) {
        double lo = noLimit, hi = -noLimit;
        for (int i = 0; i < points_.size(); ++i) {
            const Vector<double>& x = points_[i]->coordinates_;
            if (k >= x.size()) continue;
            lo = std::min(lo, x[k]);
            hi = std::max(hi, x[k]);
        }
        if (hi > lo) extent = std::max(extent, hi - lo);
    }
    const int exponent = lengthExponentOf(extent);
    if (exponent == 0) return;
    for (int i = 0; i < properties_.size(); ++i)
        if (properties_[i]->expression_) return;

    // The last bit of an input can decide the path of a run: the same truss has to read as the same numbers.
    const int n = exponent;
    auto own = [n](double& value, int power) { value = shiftedDecimal(value, n * power); };
    // A limit not given is the widest number, and stays that number.
    auto ownLimit = [&own](double& value) {
        if (std::isfinite(value) && std::fabs(value) != noLimit && !Undefined::is(value)) own(value, 1);
    };
    for (int i = 0; i < points_.size(); ++i) {
        Point* point = points_[i];
        for (int k = 0; k < point->coordinates_.size(); ++k) own(point->coordinates_[k], 1);
        for (int r = 0; r < point->imposed_.rows(); ++r)
            for (int k = 0; k < point->imposed_[r].size(); ++k) own(point->imposed_[r][k], 1);
        for (int r = 0; r < point->globalLoads_.rows(); ++r)
            for (int k = 0; k < point->globalLoads_[r].size(); ++k) own(point->globalLoads_[r][k], 2);
        if (PointQor* truss = dynamic_cast<PointQor*>(point)) {
            for (int k = 0; k < truss->lowerLimits_.size(); ++k) ownLimit(truss->lowerLimits_[k]);
            for (int k = 0; k < truss->upperLimits_.size(); ++k) ownLimit(truss->upperLimits_[k]);
        }
    }
    for (int k = 0; k < borderLower_.size(); ++k) ownLimit(borderLower_[k]);
    for (int k = 0; k < borderUpper_.size(); ++k) ownLimit(borderUpper_[k]);
    for (int i = 0; i < properties_.size(); ++i)
        if (properties_[i]->values_.size() > 0) own(properties_[i]->values_[0], 2);
    dataExponent_ += exponent;
}

void FemQor::CalcularLimitesMaximos() {
    if (points_.size() == 0) return;
    const int d = numDimensions();
    boxMin_.resize(d);
    boxMax_.resize(d);
    boxCentre_.resize(d);
    boxSize_.resize(d);
    boxMin_ = noLimit;
    boxMax_ = -noLimit;
    for (int k = 0; k < d; ++k) {
        auto widen = [&](const Vector<double>& x) {
            if (k >= x.size()) return;
            if (x[k] < boxMin_[k]) boxMin_[k] = x[k];
            if (x[k] > boxMax_[k]) boxMax_[k] = x[k];
        };
        for (int i = 0; i < points_.size(); ++i)
            if (points_[i]->id_ > 0) widen(points_[i]->coordinates_);
        for (int i = 0; i < nodes_.size(); ++i)
            if (static_cast<NodeQor*>(nodes_[i])->groundNode_) widen(nodes_[i]->coordinates_);
    }
    double ownExtent = 0.0;
    for (int k = 0; k < d; ++k)
        if (boxMax_[k] > boxMin_[k]) ownExtent = std::max(ownExtent, boxMax_[k] - boxMin_[k]);
    // A direction with a given lower border limit takes its box from the limits.
    if (borderLower_.size() > 0) {
        for (int k = 0; k < 2 && k < d; ++k) {
            if (k >= borderLower_.size() || k >= borderUpper_.size()) continue;
            if (std::fabs(borderLower_[k] + noLimit) >= 1e-15) {
                boxMin_[k] = borderLower_[k];
                boxMax_[k] = borderUpper_[k];
            }
        }
    }
    boxExtent_ = 0.0;
    for (int k = 0; k < d; ++k) {
        boxCentre_[k] = (boxMin_[k] + boxMax_[k]) * 0.5;
        boxSize_[k] = boxMax_[k] - boxMin_[k];
        if (k == 0 || boxSize_[k] > boxExtent_) boxExtent_ = boxSize_[k];
    }
    // The extent is the length of every relative tolerance on places (joints that coincide, lie on a line or
    // on a border). Limits far wider than the truss along one direction (written as huge numbers to bind
    // nothing) would make those tolerances as wide as the truss itself along the others, and joints a grid
    // apart would count as one. The extent then stays within reach of the points' own box.
    if (ownExtent > 0.0 && boxExtent_ > FAR_BOX * ownExtent) boxExtent_ = FAR_BOX * ownExtent;
    // The unit is the truss's own: that of the points' box, however wide the limits were written.
    lengthExponent_ = lengthExponentOf(ownExtent > 0.0 ? ownExtent : boxExtent_);
    lengthUnit_ = fromLengthUnit(1.0, 1);

    activeAreaMin_ = noLimit;
    activeAreaMax_ = 0.0;
    if (results_) forceMax_ = 0.0;
    bool anyActive = false;
    for (int i = 0; i < elements_.size(); ++i) {
        Element* e = elements_[i];
        if (!e->active_) continue;
        anyActive = true;
        const double area = e->values_[0];
        if (area < activeAreaMin_) activeAreaMin_ = area;
        if (area > activeAreaMax_) activeAreaMax_ = area;
        if (results_) {
            const double force = std::fabs(static_cast<ElementMatrixBarLinkQor*>(e)->axialForce());
            if (force > forceMax_) forceMax_ = force;
        }
    }
    if (!anyActive) activeAreaMin_ = 0.0;
}

int FemQor::numElementosNetos() { return activeElements().size(); }

int FemQor::numNodosNetos() {
    int count = 0;
    for (int i = 0; i < nodes_.size(); ++i) {
        const Node* n = nodes_[i];
        if (!n->active_) continue;
        for (int j = 0; j < n->elements_.size(); ++j)
            if (n->elements_[j]->active_) {
                ++count;
                break;
            }
    }
    return count;
}

double FemQor::AreaMax() {
    double largest = 0.0;
    const Vector<Element*>& active = activeElements();
    for (int i = 0; i < active.size(); ++i)
        if (active[i]->values_[0] > largest) largest = active[i]->values_[0];
    return largest;
}

double FemQor::LoadMax() {
    const int d = numDimensions();
    double largest = 0.0;
    for (int i = 0; i < nodes_.size(); ++i) {
        const Node* n = nodes_[i];
        if (!n->active_) continue;
        for (int k = 0; k < d; ++k) {
            if (restrainedComponent(n, k)) continue;
            const double load = std::fabs(loadComponent(n, k));
            if (load > largest) largest = load;
        }
    }
    return largest;
}

double FemQor::AreaMaxElementosNodo(Node* n) {
    double largest = 0.0;
    for (int i = 0; i < n->elements_.size(); ++i) {
        const Element* e = n->elements_[i];
        if (e->active_ && e->values_[0] > largest) largest = e->values_[0];
    }
    return largest;
}

int FemQor::NumeroElementosActivosNodo(Node* n) {
    int count = 0;
    for (int i = 0; i < n->elements_.size(); ++i)
        if (n->elements_[i]->active_) ++count;
    return count;
}

// ---- Restraints and loads of a joint in the truss load state ----

bool FemQor::restrainedComponent(const Node* n, int k) {
    return n->restrained_.rows() > 1 && k < n->restrained_[1].size() && n->restrained_[1][k];
}

double FemQor::loadComponent(const Node* n, int k) {
    return n->forces_.rows() > 1 && k < n->forces_[1].size() ? n->forces_[1][k] : 0.0;
}

bool FemQor::anyRestrained(const Node* n) {
    for (int k = 0; k < n->dofNumbers_.size(); ++k)
        if (restrainedComponent(n, k)) return true;
    return false;
}

bool FemQor::loadedFreeComponent(const Node* n) {
    for (int k = 0; k < n->dofNumbers_.size(); ++k)
        if (!restrainedComponent(n, k) && loadComponent(n, k) != 0.0) return true;
    return false;
}

void FemQor::recomputeBar(Element* e) { static_cast<ElementMatrixBarLinkQor*>(e)->fullMatricesLocal(false, true); }

}  // namespace kelo

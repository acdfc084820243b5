/*
 * Carries a line's data from input to equations, working in the natural coordinate r. Load
 * distances are first turned into required node positions in meshPoints_, which the division step
 * honours ahead of the spacing ratio, spline points or an even split when it lists node
 * coordinates. Once the line is meshed, nodes_ and meshR_ run in parallel, and prescribed
 * displacements and couplings are written into the nodes through them. So the required positions
 * must be gathered before the division, and displacements imposed only after meshing. Curve shape,
 * length and normals come from the subclass through virtual calls.
 */
#include "kelo/model/Line.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "kelo/core/Error.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"
#include "kelo/model/TableCopy.h"
#include "kelo/model/Undefined.h"

namespace kelo {

// The defaults carry meaning: a spacing_ of 1.0 selects the branches without grading in
// meshDivisions, and an undefined divisions_ lets imposeMesh add a middle node on a three-point
// line.
Line::Line()
    : id_(Undefined::integer_),
      geometryKind_(0),
      elementType_(0),
      elementOrder_(1),
      divisions_(Undefined::integer_),
      spacing_(1.0),
      normalLeft_(false),
      contour_(false),
      axisymmetric_(false),
      selected_(false),
      material_(nullptr) {}

// Delegates first so that every scalar and pointer has a defined value before the assignment runs.
Line::Line(const Line& other) : Line() { *this = other; }

// The copy refers to the same points, nodes, elements and material as the original, so a change
// made through one line's pointers is seen by the other. The members are listed by hand: a new one
// must be added here too, or copies keep its default.
Line& Line::operator=(const Line& other) {
    if (this == &other) return *this;
    id_ = other.id_;
    geometryKind_ = other.geometryKind_;
    elementType_ = other.elementType_;
    elementOrder_ = other.elementOrder_;
    divisions_ = other.divisions_;
    spacing_ = other.spacing_;
    normalLeft_ = other.normalLeft_;
    contour_ = other.contour_;
    axisymmetric_ = other.axisymmetric_;
    selected_ = other.selected_;
    material_ = other.material_;
    properties_ = other.properties_;
    points_ = other.points_;
    meshPoints_ = other.meshPoints_;
    couplings_ = other.couplings_;
    TableCopy::rows(displacements_, other.displacements_);
    TableCopy::rows(restrained_, other.restrained_);
    displacementsLocal_ = other.displacementsLocal_;
    temperature_ = other.temperature_;
    lackOfFit_ = other.lackOfFit_;
    TableCopy::rows(acceleration_, other.acceleration_);
    loadsGlobal_ = other.loadsGlobal_;
    loadsLocal_ = other.loadsLocal_;
    distributedGlobal_ = other.distributedGlobal_;
    distributedLocal_ = other.distributedLocal_;
    nodes_ = other.nodes_;
    elements_ = other.elements_;
    elementNodes_ = other.elementNodes_;
    distributedForces_ = other.distributedForces_;
    meshR_ = other.meshR_;
    edgeValues_ = other.edgeValues_;
    return *this;
}

Line::~Line() = default;

void Line::determineParameters() {}

namespace {

// Straight distance over the components both vectors have; a third coordinate present in only one
// of them is ignored.
double distance(const Vector<double>& a, const Vector<double>& b) {
    double sum = 0.0;
    for (int i = 0; i < a.size() && i < b.size(); ++i) sum += (b[i] - a[i]) * (b[i] - a[i]);
    return std::sqrt(sum);
}

}  // namespace

// Gathers distances along the line, adds both ends, sorts them and converts them to r. The results
// are appended, so meshPoints_ must be empty on entry for the ascending order from -1 to 1 that
// meshDivisions builds its intervals on.
void Line::imposeMesh() {
    const double L = lengthR(1.0);
    // A distance given for a load must lie on the line (with room for the rounding of the computed length).
    const double slack = 1e-9 * std::fabs(L);
    auto onLine = [this, L, slack](double x) {
        // The condition is written as a negated range so that a NaN distance is refused as well.
        if (!(x >= -slack && x <= L + slack))
            throw Error("Error en datos: Línea [", id_, "] con abscisa no válida", 3, nullptr);
    };
    std::vector<double> list;
    if (geometryKind_ == 3) {
        for (int k = 1; k + 1 < points_.size(); ++k) {
            const Point* p = points_[k];
            for (int s = 0; s < p->globalLoads_.rows(); ++s)
                if (p->globalLoads_[s].size() > 0) list.push_back(distance(points_[0]->coordinates_, p->coordinates_));
        }
    }
    for (const Matrix<Vector<double> >* table : {&loadsGlobal_, &loadsLocal_}) {
        for (int s = 0; s < table->rows(); ++s) {
            const Vector<Vector<double> >& slots = (*table)[s];
            for (int j = 0; j < slots.size(); ++j) {
                const Vector<double>& slot = slots[j];
                if (slot.size() == 0) continue;
                double x = slot[slot.size() - 1];
                onLine(x);
                if (x > 0.0) list.push_back(x);
            }
        }
    }
    for (const Matrix<Matrix<double> >* table : {&distributedGlobal_, &distributedLocal_}) {
        for (int s = 0; s < table->rows(); ++s) {
            const Vector<Matrix<double> >& slots = (*table)[s];
            for (int j = 0; j < slots.size(); ++j) {
                const Matrix<double>& slot = slots[j];
                if (slot.rows() < 2) continue;
                double start = slot[slot.rows() - 2][0];
                double end = slot[slot.rows() - 1][0];
                onLine(start);
                onLine(end);
                if (start > 0.0) list.push_back(start);
                // The last row holds the distance from the line's far end, hence L - end: with L =
                // 10, a start of 2 and an end of 3 ask for nodes at 2 and 7. Zero distances are
                // skipped because the ends are added below.
                if (end > 0.0) list.push_back(L - end);
            }
        }
    }
    // With nothing required inside the line, meshPoints_ stays as it was and meshDivisions is free
    // to use spacing, spline points or even divisions.
    if (list.empty()) return;
    list.push_back(0.0);
    list.push_back(L);
    // Keeps a node at r = 0 on a three-point polynomial line. An odd number of divisions is left
    // alone.
    if (geometryKind_ == 1 && points_.size() == 3 && (Undefined::is(divisions_) || divisions_ % 2 == 0))
        list.push_back(0.5 * L);
    std::sort(list.begin(), list.end());
    // Only exactly equal distances merge here. Nearly equal ones survive as a tiny interval, which
    // the last loop of meshDivisions drops if it is shorter than 1e-9 in r.
    list.erase(std::unique(list.begin(), list.end()), list.end());
    // With L = 10 and one load at 4, the list 0, 4, 10 becomes -1, -0.2, 1.
    for (double x : list) meshPoints_.push_back(2.0 * x / L - 1.0);
}

// Fills r with D * order + 1 ascending values, using the first case that applies: required
// positions, graded spacing, spline points, even split. divisions_ must be defined by now. Since
// short divisions are dropped at the end, the resulting number of divisions is (r.size() - 1) /
// order, which can be below divisions_.
void Line::meshDivisions(int order, Vector<double>& r) {
    const int n = order;
    int D = divisions_;
    // The nodes of the line are counted and indexed in int by the model's lists: a division that asks for
    // more is refused before anything is allocated for it.
    auto nodesFit = [this, n](long long divisions) {
        // The parameter is long long so that the product cannot overflow before it is compared.
        // For order 2, 1073741823 divisions still pass, and one more is refused.
        if (divisions * n + 1 > std::numeric_limits<int>::max())
            throw Error("Error en datos: Línea [", id_, "] con número de divisiones excesivo", 3, nullptr);
    };
    nodesFit(D);
    r.resize(D * n + 1);
    if (meshPoints_.size() >= 2) {
        const int m = meshPoints_.size() - 1;
        // Each interval between required positions needs at least one division. Frame bars and
        // bars on a foundation may be divided further, so their count is raised; for other element
        // types the input is rejected.
        if (D < m) {
            if (elementType_ >= 3 && elementType_ <= 12) {
                divisions_ = D = m;
            } else {
                throw Error("Error en datos: Línea [", id_, "] con número de divisiones insuficiente", 3, nullptr);
            }
        }
        // Every interval starts with one division, and each remaining one goes to the interval
        // whose divisions are currently longest, the first on a tie. For positions -1, -0.2, 1 and
        // D = 4 the lengths 0.8 and 1.2 give the third division to the second interval, then 0.8
        // against 0.6 gives the fourth to the first: two each.
        std::vector<int> count(m, 1);
        for (int total = m; total < D; ++total) {
            int best = 0;
            for (int j = 1; j < m; ++j) {
                double lengthJ = (meshPoints_[j + 1] - meshPoints_[j]) / count[j];
                double lengthBest = (meshPoints_[best + 1] - meshPoints_[best]) / count[best];
                if (lengthJ > lengthBest) best = j;
            }
            ++count[best];
        }
        // Sized again because D may have been raised above.
        r.resize(D * n + 1);
        r[0] = -1.0;
        r[D * n] = 1.0;
        int index = 0;
        for (int j = 0; j < m; ++j) {
            const double p0 = meshPoints_[j], p1 = meshPoints_[j + 1];
            for (int c = 1; c <= count[j]; ++c) {
                const double a = p0 + (c - 1) * (p1 - p0) / count[j];
                const double b = p0 + c * (p1 - p0) / count[j];
                for (int t = 1; t < n; ++t) r[index + t] = a + t * (b - a) / n;
                index += n;
                // The final end is not written, so the line keeps the exact 1.0 set before the
                // loop.
                if (index < D * n) r[index] = b;
            }
        }
    } else if (spacing_ != 1.0) {
        r[0] = -1.0;
        r[D * n] = 1.0;
        if (D > 1) {
            // The division lengths form a geometric series of ratio q whose sum is 2. With
            // spacing_ = 4 and D = 3, q is 2, the first length is 2/7 and the divisions end at
            // -5/7, -1/7 and 1, the last being four times the first. D = 1 is kept out because the
            // exponent would divide by zero.
            const double q = std::pow(spacing_, 1.0 / (D - 1));
            r[n] = 2.0 * (1.0 - q) / (1.0 - std::pow(q, D)) - 1.0;
            for (int k = 2; k <= D - 1; ++k) r[k * n] = r[(k - 1) * n] + q * (r[(k - 1) * n] - r[(k - 2) * n]);
        }
        if (n > 1) {
            for (int k = 0; k < D; ++k) {
                // Interior nodes are spaced evenly within their own division, so the grading
                // applies between divisions only.
                const double a = r[k * n], b = r[(k + 1) * n];
                if (n == 2) {
                    r[k * n + 1] = (a + b) / 2.0;
                } else {
                    r[k * n + 1] = (2.0 * a + b) / 3.0;
                    if (n == 3) r[k * n + 2] = (a + 2.0 * b) / 3.0;
                }
            }
        }
    } else if (geometryKind_ == 3 && points_.size() > 1 && D % (points_.size() - 1) == 0) {
        // Each stretch between neighbouring defining points gets the same number of sub-intervals,
        // m, so point k falls on entry k * m. With 4 points, D = 6 and order 2, m is 4 and the
        // inner points sit at entries 4 and 8.
        const int segments = points_.size() - 1;
        const int m = D * n / segments;
        r[0] = -1.0;
        r[D * n] = 1.0;
        const Vector<double>& last = points_[segments]->coordinates_;
        Vector<double> c;
        for (int k = 1; k < segments; ++k) {
            const Vector<double>& p = points_[k]->coordinates_;
            // The r of an inner point is searched by halving the range from the previous point's r
            // to 1. That is why the points are handled in order: each search starts from the
            // result of the one before.
            double a = r[(k - 1) * m], b = 1.0;
            double dA = distance(p, points_[k - 1]->coordinates_), dB = distance(p, last);
            const double S = dA + dB;
            double mid = a;
            for (int i = 0; i < 100; ++i) {
                mid = (a + b) / 2.0;
                coordinatesR(mid, c);
                double gap = distance(p, c);
                if (gap / S < 1e-6) break;
                // The range end lying farther from the point, in straight distance, moves to the
                // middle. The search stops when the gap is below 1e-6 of the initial distances'
                // sum, or after 100 halvings with the last middle.
                if (dB > dA) {
                    b = mid;
                    dB = gap;
                } else {
                    a = mid;
                    dA = gap;
                }
            }
            r[k * m] = mid;
        }
        for (int k = 0; k < segments; ++k) {
            const double a = r[k * m], b = r[(k + 1) * m];
            for (int i = 1; i < m; ++i) r[k * m + i] = a + i * (b - a) / m;
        }
    } else {
        for (int i = 0; i <= D * n; ++i) r[i] = 2.0 * i / (D * n) - 1.0;
    }
    // A division shorter than 1e-9 is dropped whole, so that every remaining division keeps its order + 1
    // nodes and the elements group them as before; the line still ends at 1.
    for (int b = 0; b + n < r.size();) {
        // b stays put after a drop, so the division now starting there is tested too. When the
        // last division goes, its end value is first copied onto r[b], since the entries erased
        // include the final one.
        if (std::fabs(r[b] - r[b + n]) < 1e-9) {
            if (b + n == r.size() - 1) r[b] = r[b + n];
            for (int k = 0; k < n; ++k) r.erase(b + 1);
        } else {
            b += n;
        }
    }
}

// Steps from both ends of each interval towards each other, with step sizes changing linearly
// between the two given sizes, then scales both sides to meet exactly. Once any size is below 2.0,
// the full length of the line in r, sizes needs a positive entry for every position.
void Line::meshSizePoints(const Vector<double>& positions, const Vector<double>& sizes, int order,
                          Vector<double>& out) {
    const int n = order;
    bool given = false;
    for (int i = 0; i < sizes.size(); ++i)
        if (sizes[i] < 2.0) given = true;
    out.resize(0);
    if (given) {
        for (int k = 0; k + 1 < positions.size(); ++k) {
            const double D = positions[k + 1] - positions[k];
            const double s0 = sizes[k], s1 = sizes[k + 1];
            // A step that does not advance would never reach the other end.
            if (!(s0 > 0.0) || !(s1 > 0.0))
                throw Error("Error en datos: Línea [", id_, "] con tamaño no válido", 3, nullptr);
            std::vector<double> A(1, 0.0), B(1, 0.0);
            while (A.back() + B.back() < D) {
                // The side with fewer nodes advances, and on a tie the one with the smaller size
                // at its end. A and B hold distances from their own ends, not values of r.
                if (A.size() < B.size() || (A.size() == B.size() && s0 <= s1)) {
                    const double a = A.back(), h = s0 + (s1 - s0) * a / D;
                    for (int j = 1; j <= n; ++j) A.push_back(a + (static_cast<double>(j) / n) * h);
                } else {
                    const double b = B.back(), h = s1 + (s0 - s1) * b / D;
                    for (int j = 1; j <= n; ++j) B.push_back(b + (static_cast<double>(j) / n) * h);
                }
            }
            // The fronts usually overshoot. From -1 to 1 with sizes 0.8 and order 1, A reaches 1.6
            // and B 0.8, so the scale is 2 / 2.4 and the nodes fall at -1, -1/3, 1/3 and 1.
            const double scale = D / (A.back() + B.back());
            // The first entry of later intervals is skipped, being the end of the previous one. B
            // is then read backwards without its last entry, which is the meeting point already
            // written from A.
            for (std::size_t i = k == 0 ? 0 : 1; i < A.size(); ++i) out.push_back(positions[k] + A[i] * scale);
            for (std::size_t j = B.size() - 1; j-- > 0;) out.push_back(positions[k] + D - B[j] * scale);
        }
    } else if (positions.size() == 3 && n != 2) {
        // Without sizes, three positions give two divisions meeting at the middle one. For order 2
        // a single division is made instead, its middle node halfway between first and last.
        out.resize(2 * n + 1);
        for (int i = 0; i <= n; ++i) out[i] = positions[0] + i * (positions[1] - positions[0]) / n;
        for (int i = 1; i <= n; ++i) out[n + i] = positions[1] + i * (positions[2] - positions[1]) / n;
    } else {
        const double first = positions[0], last = positions[positions.size() - 1];
        out.resize(n + 1);
        for (int i = 0; i <= n; ++i) out[i] = first + i * (last - first) / n;
    }
}

// Relies on coordinateR_ of the interior nodes, which meshNodes sets. The ends are matched
// exactly, so an r merely close to 1 yields an interior node; of two equally near nodes the
// earlier is returned.
Node* Line::nodeR(double r) {
    const int count = nodes_.size();
    if (count == 0) return nullptr;
    if (r == -1.0) return nodes_[0];
    if (r == 1.0) return nodes_[count - 1];
    if (count < 3) return nullptr;
    Node* best = nullptr;
    double gap = 2.0;
    for (int i = 1; i <= count - 2; ++i) {
        double d = std::fabs(nodes_[i]->coordinateR_ - r);
        if (d < gap) {
            gap = d;
            best = nodes_[i];
        }
    }
    return best;
}

namespace {

// Distance of p from the chord a-b over the chord's length.
double offChord(const Vector<double>& p, const Vector<double>& a, const Vector<double>& b) {
    // The cross product's length is the distance from the chord times the chord's length, so
    // dividing by the squared length gives a ratio free of units. For a chord from (0, 0) to (10,
    // 0) and a point at (5, 0.02) it is 0.2 / 100 = 0.002, too much for isStraight.
    const double u[3] = {p[0] - a[0], p[1] - a[1], p.size() > 2 ? p[2] - a[2] : 0.0};
    const double v[3] = {b[0] - a[0], b[1] - a[1], b.size() > 2 ? b[2] - a[2] : 0.0};
    const double w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double chord2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    return std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]) / chord2;
}

}  // namespace

// If the first and last points coincide, offChord yields NaN, and both comparisons are arranged so
// that the line then counts as not straight. A polynomial line with more than three points is
// never reported straight.
bool Line::isStraight() {
    const int n = points_.size();
    if (geometryKind_ == 1) {
        if (n == 2) return true;
        if (n != 3) return false;
        return offChord(points_[1]->coordinates_, points_[0]->coordinates_, points_[2]->coordinates_) < 0.001;
    }
    if (geometryKind_ == 3) {
        for (int k = 1; k + 1 < n; ++k)
            if (!(offChord(points_[k]->coordinates_, points_[0]->coordinates_, points_[n - 1]->coordinates_) <= 0.001))
                return false;
        return true;
    }
    return false;
}

// For an arc, points_[1] is the centre and points_[0] and points_[2] are the ends. Radii of 10 and
// 10.005 differ by 0.05 % and pass.
bool Line::isCircular() {
    if (geometryKind_ != 2 || points_.size() < 3) return false;
    const double start = distance(points_[0]->coordinates_, points_[1]->coordinates_);
    const double end = distance(points_[2]->coordinates_, points_[1]->coordinates_);
    return std::fabs(start / end - 1.0) < 0.001;
}

// Undoes the quarter turn between tangent and normal on the side normalLeft_ states. The angle is
// not brought back into any fixed range.
double Line::tangentAngle(double r) {
    const double quarter = std::numbers::pi / 2.0;
    return normalLeft_ ? normalR(r) - quarter : normalR(r) + quarter;
}

double Line::loadR(const Vector<double>& values, double r) {
    double p, q, m;
    if (values.size() == 1) {
        p = q = m = values[0];
    } else if (values.size() == 2) {
        p = values[0];
        q = values[1];
        m = (p + q) * 0.5;
    } else {
        p = values[0];
        m = values[1];
        q = values[2];
    }
    return -r * (1.0 - r) / 2.0 * p + r * (1.0 + r) / 2.0 * q + (1.0 - r * r) * m;
}

void Line::edgeLoad(const Matrix<double>& load, Node* loadStart, Node* loadEnd, Node* elementStart,
                    Node* elementEnd) {
    // The element must lie between the load's two nodes. Its place is found from straight
    // distances before, along and after it: 2, 2 and 4 give S = 8 and r values of -0.5, -0.25 and
    // 0 on the load's own range from -1 to 1.
    const double g1 = distance(elementStart->coordinates_, loadStart->coordinates_);
    const double g2 = distance(elementEnd->coordinates_, loadEnd->coordinates_);
    const double g3 = distance(elementEnd->coordinates_, elementStart->coordinates_);
    const double S = g1 + g3 + g2;
    const double r0 = 2.0 * g1 / S - 1.0, rm = (2.0 * g1 + g3) / S - 1.0, r1 = (2.0 * g1 + 2.0 * g3) / S - 1.0;
    for (int i = 0; i < edgeValues_.rows(); ++i) {
        edgeValues_[i][0] = loadR(load[i], r0);
        edgeValues_[i][1] = loadR(load[i], rm);
        edgeValues_[i][2] = loadR(load[i], r1);
    }
}

namespace {

// Absorbs rounding in sines and cosines: the computed cosine of a right angle is about 6e-17, not
// zero.
bool isZero(double v) { return v == 0.0 || std::fabs(v) < 1e-6; }

}  // namespace

// Writes the line's values into each node's row for the state and sets the node's angle to the
// frame they are given in. The mesh check comes before the look at the restrained components, so
// an unmeshed line with a displacement row for the state throws even if no component is imposed.
void Line::imposeDisplacement(int state) {
    if (state >= displacements_.rows() || displacements_[state].size() == 0) return;
    if (nodes_.size() == 0)
        throw Error("Error en datos: Línea no mallada [", id_, "] con desplazamiento impuesto", 3, nullptr);
    const Vector<bool>* fixed = state < restrained_.rows() ? &restrained_[state] : nullptr;
    bool any = false;
    for (int j = 0; fixed && j < fixed->size(); ++j) any = any || (*fixed)[j];
    if (!any) return;
    const Vector<double>& values = displacements_[state];
    const bool local = state < displacementsLocal_.size() && displacementsLocal_[state];
    const int d = points_[0]->coordinates_.size();
    const auto lineFixes = [&](int j) { return j < fixed->size() && (*fixed)[j]; };
    for (int i = 0; i < nodes_.size(); ++i) {
        Node* node = nodes_[i];
        if (node == nullptr || state >= node->restrained_.rows() || state >= node->displacements_.rows()) continue;
        const bool skew = node->dofNumbers_.size() >= 2;
        double theta = 0.0;
        if (skew) {
            if (node->angles_.rows() < state + 1) node->angles_.resize(state + 1);
            // One angle for plane coordinates and four for three-dimensional ones. Only new
            // entries are zeroed, because an angle already present is the frame of an earlier
            // restraint and is needed below.
            const int entries = 3 * d - 5;
            if (node->angles_[state].size() < entries) {
                const int old = node->angles_[state].size();
                node->angles_[state].resize(entries);
                for (int k = old; k < entries; ++k) node->angles_[state][k] = 0.0;
            }
            if (local) theta = tangentAngle(meshR_[i]);
            // The node's stored values refer to its old angle, so delta turns them into the line's
            // frame. This has to happen before the loop below replaces both the values and the
            // angle.
            const double delta = node->angles_[state][0] - theta;
            const double s = std::sin(delta), c = std::cos(delta);
            const bool held0 = node->restrained_[state][0], held1 = node->restrained_[state][1];
            const double u0 = node->displacements_[state][0], u1 = node->displacements_[state][1];
            // The line fixes one in-plane component and the node is already held in a direction
            // with a part along the other, so the two together hold both. With a node angle of 90
            // degrees, component 0 held and the line fixing global component 1, c counts as zero:
            // both act along the same axis and component 0 stays free.
            if (lineFixes(1) && !lineFixes(0) && ((held0 && !isZero(c)) || (held1 && !isZero(s)))) {
                node->displacements_[state][0] = c * u0 - s * u1;
                node->restrained_[state][0] = true;
            } else if (lineFixes(0) && !lineFixes(1) && ((held0 && !isZero(s)) || (held1 && !isZero(c)))) {
                node->displacements_[state][1] = s * u0 + c * u1;
                node->restrained_[state][1] = true;
            }
        }
        for (int j = 0; j < fixed->size() && j < node->restrained_.cols(); ++j) {
            if (!(*fixed)[j]) continue;
            // An imposed component without a given value is held at zero.
            node->displacements_[state][j] = j < values.size() ? values[j] : 0.0;
            node->restrained_[state][j] = true;
            if (skew) node->angles_[state][0] = theta;
        }
    }
}

// Equal equation numbers make the coupled components a single unknown. The entries of couplings_
// are used directly as indices into the nodes' number lists, so they count from zero.
void Line::coupleDofs() {
    if (couplings_.size() == 0) return;
    if (nodes_.size() == 0) {
        // A line without an identifier may lack nodes at this stage, provided each of its points
        // has one; the call to meshNodes is then what fills nodes_.
        if (!Undefined::is(id_))
            throw Error("Error en datos: Acoplamiento en línea no mallada [", id_, "]", 3, nullptr);
        for (int i = 0; i < points_.size(); ++i)
            if (points_[i]->node_ == nullptr)
                throw Error("Error en datos: Acoplamiento en punto no mallado [", points_[i]->id_, "]", 3, nullptr);
    }
    meshNodes(0, 0, 0, 0, elementOrder_);
    const int count = nodes_.size();
    if (count < 2) return;
    Node* master = nullptr;
    // The master is the active node with the highest first equation number. The search begins at
    // the second node, while the loop below also changes the first.
    for (int i = 1; i < count; ++i) {
        Node* n = nodes_[i];
        if (n == nullptr || !n->active_ || n->dofNumbers_.size() == 0) continue;
        if (master == nullptr || n->dofNumbers_[0] > master->dofNumbers_[0]) master = n;
    }
    if (master == nullptr) return;
    for (int c = 0; c < couplings_.size(); ++c) {
        const int k = couplings_[c];
        for (int i = 0; i < count; ++i) {
            Node* n = nodes_[i];
            if (n == nullptr || n == master || !n->active_) continue;
            // A component that either node does not have is left uncoupled for that node.
            if (k >= n->dofNumbers_.size() || k >= master->dofNumbers_.size()) continue;
            // With nodes numbered (1, 2), (4, 5) and (7, 8), the third is master, and coupling
            // component 1 gives every node the number 8 there while the first components keep 1, 4
            // and 7.
            n->dofNumbers_[k] = master->dofNumbers_[k];
            n->originalDofNumbers_[k] = master->originalDofNumbers_[k];
        }
    }
}

}  // namespace kelo

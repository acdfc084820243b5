// Lines whose meshing makes truss joints, and for the polynomial line truss bars, so that lines could join
// the ground structure.
#include "truss/LineQor.h"

#include <cmath>

#include "kelo/core/Error.h"
#include "kelo/model/Geometry2D.h"
#include "kelo/model/Point.h"
#include "kelo/model/Property.h"
#include "kelo/model/Undefined.h"
#include "truss/ElementMatrixBarLinkQor.h"
#include "truss/NodeQor.h"

namespace kelo {

namespace {

constexpr double kPi = 3.141592653589793;

bool positiveDivisions(const Line& line) { return !Undefined::is(line.divisions_) && line.divisions_ > 0; }

NodeQor* newJoint(int dimensions, int loadStates) {
    try {
        return new NodeQor(dimensions, loadStates);
    } catch (...) {
        throw Error("Error en asignación de memoria: Mallando línea", 3);
    }
}

// Sizes the joint list to the parameters in meshR_, with the end points' joints at its ends, and fills each
// interior entry through `make` (joint index, parameter); then the segment table of consecutive joints.
template <class Make>
void placeJoints(Line& line, Node* first, Node* last, Make make) {
    const int n = line.meshR_.size();
    line.nodes_.resize(n);
    for (int i = 0; i < n; ++i) line.nodes_[i] = nullptr;
    line.nodes_[0] = first;
    line.nodes_[n - 1] = last;
    for (int i = 1; i <= n - 2; ++i) {
        line.nodes_[i] = make(i, line.meshR_[i]);
        line.nodes_[i]->coordinateR_ = line.meshR_[i];
    }
    line.elementNodes_.resize(n > 0 ? n - 1 : 0, 2);
    for (int c = 0; c + 1 < n; ++c) {
        line.elementNodes_[c][0] = line.nodes_[c];
        line.elementNodes_[c][1] = line.nodes_[c + 1];
    }
}

// A new joint at the line's point of parameter r.
NodeQor* jointAt(Line& line, int dimensions, int loadStates, double r) {
    NodeQor* joint = newJoint(dimensions, loadStates);
    Vector<double> c;
    line.coordinatesR(r, c);
    for (int k = 0; k < dimensions && k < c.size(); ++k) joint->coordinates_[k] = c[k];
    return joint;
}

}  // namespace

// ---- Polynomial line ----

LinePolynomialQor::LinePolynomialQor() : linkSpan_(Undefined::integer_), reserved_(0), ownMesh_(false) {}

LinePolynomialQor::LinePolynomialQor(const LinePolynomialQor& other)
    : LinePolynomial(other), linkSpan_(other.linkSpan_), reserved_(other.reserved_), ownMesh_(other.ownMesh_) {}

LinePolynomialQor& LinePolynomialQor::operator=(const LinePolynomialQor& other) {
    LinePolynomial::operator=(other);
    linkSpan_ = other.linkSpan_;
    reserved_ = other.reserved_;
    ownMesh_ = other.ownMesh_;
    return *this;
}

LinePolynomialQor::~LinePolynomialQor() = default;

void LinePolynomialQor::meshNodes(int, int, int loadStates, int, int) {
    if (!positiveDivisions(*this)) return;
    const int count = points_.size();
    const int d = points_[0]->coordinates_.size();
    Point* middle = count == 3 ? points_[1] : nullptr;
    for (int p = 0; p < count; ++p)
        if (points_[p] != middle || divisions_ % 2 == 0) points_[p]->meshNode(d, 1, loadStates, 5);
    meshDivisions(1, meshR_);
    if (nodes_.size() > 0) return;
    placeJoints(*this, points_[0]->node_, points_[count - 1]->node_, [&](int, double r) -> Node* {
        if (middle != nullptr && std::fabs(r) < 1e-6 && middle->node_ != nullptr) return middle->node_;
        return jointAt(*this, d, loadStates, r);
    });
}

void LinePolynomialQor::mesh(int loadStates) {
    if (!ownMesh_) {
        Line::mesh(loadStates);
        return;
    }
    const int d = points_[0]->coordinates_.size();
    meshNodes(d, d, loadStates, 5, 1);
    // A line fixed whole in the truss load state carries no bar.
    if (restrained_.rows() > 1 && restrained_[1].size() > 0) {
        bool all = true;
        for (int k = 0; k < restrained_[1].size(); ++k) all = all && restrained_[1][k];
        if (all) return;
    }
    const int bars = linkSpan_ >= 1 && positiveDivisions(*this) ? divisions_ : 0;
    elements_.resize(bars);
    for (int i = 0; i < bars; ++i) elements_[i] = nullptr;
    for (int i = 0; i < bars && i + 1 < nodes_.size(); ++i) {
        // Only the pair of consecutive joints makes a bar, whatever the span.
        ElementMatrixBarLinkQor* bar = new ElementMatrixBarLinkQor(d, loadStates);
        elements_[i] = bar;
        bar->material_ = material_;
        if (properties_.size() > 0) bar->values_ = properties_[0]->values_;
        bar->nodes_[0] = nodes_[i];
        bar->nodes_[1] = nodes_[i + 1];
        for (Node* joint : {nodes_[i], nodes_[i + 1]}) joint->values_ = 0.0;
        bar->fullMatrices(true);
    }
}

// ---- Arc ----

LineArcQor::~LineArcQor() = default;

void LineArcQor::meshNodes(int, int, int loadStates, int, int) {
    if (!positiveDivisions(*this)) return;
    Point* start = points_[0];
    Point* centre = points_[1];
    Point* end = points_[2];
    const int d = start->coordinates_.size();
    start->meshNode(d, 1, loadStates, 5);
    end->meshNode(d, 1, loadStates, 5);
    meshDivisions(1, meshR_);
    if (nodes_.size() > 0) return;

    const int n = meshR_.size();
    const double a = radiusX_, b = radiusY_;
    auto angle = [&](int i) { return angleStart_ + (meshR_[i] + 1.0) * (angleEnd_ - angleStart_) / 2.0; };
    const bool circle = std::fabs(b / a - 1.0) < 1e-6;
    // On a circle of many joints the joints next to the ends move out, by less further in.
    const int h = (n - 1) / 2 - 1;
    const bool pushed = circle && n >= 26;
    placeJoints(*this, start->node_, end->node_, [&](int i, double) -> Node* {
        const double theta = angle(i);
        Vector<double> v(d < 3 ? 2 : 3, 0.0);
        if (circle) {
            double rho = a;
            if (pushed && i <= h)
                rho = a * (1.0 + (double(h - i + 1) / h) * (1.0 / std::cos(angle(1) - angle(0)) - 1.0));
            else if (pushed && i >= n - 1 - h)
                rho = a * (1.0 + (double(i - n + h + 2) / h) * (1.0 / std::cos(angle(n - 1) - angle(n - 2)) - 1.0));
            v[0] = rho * std::cos(theta);
            v[1] = rho * std::sin(theta);
        } else {
            const double axes[5][3] = {{0.0, a, 0.0}, {kPi / 2.0, 0.0, b}, {kPi, -a, 0.0}, {3.0 * kPi / 2.0, 0.0, -b},
                                       {2.0 * kPi, a, 0.0}};
            bool onAxis = false;
            for (const auto& q : axes)
                if (!onAxis && std::fabs(theta - q[0]) < 1e-6) {
                    v[0] = q[1];
                    v[1] = q[2];
                    onAxis = true;
                }
            if (!onAxis) {
                const double t = std::tan(theta);
                const double sc = std::cos(theta) > 0.0 ? 1.0 : (std::cos(theta) < 0.0 ? -1.0 : 0.0);
                const double ss = std::sin(theta) > 0.0 ? 1.0 : (std::sin(theta) < 0.0 ? -1.0 : 0.0);
                v[0] = b * sc / std::sqrt((b / a) * (b / a) + t * t);
                v[1] = a * ss / std::sqrt((a / b) * (a / b) + 1.0 / (t * t));
            }
        }
        if (d == 3) transformGlobals(localAxes_, v);
        NodeQor* joint = newJoint(d, loadStates);
        for (int k = 0; k < d; ++k) joint->coordinates_[k] = centre->coordinates_[k] + (k < v.size() ? v[k] : 0.0);
        return joint;
    });
}

// ---- Spline ----

LineSplineQor::~LineSplineQor() = default;

void LineSplineQor::meshNodes(int, int, int loadStates, int, int) {
    const int count = points_.size();
    Point* first = points_[0];
    Point* last = points_[count - 1];
    const int d = first->coordinates_.size();
    first->meshNode(d, 1, loadStates, 5);
    last->meshNode(d, 1, loadStates, 5);
    meshDivisions(1, meshR_);
    if (nodes_.size() > 0) return;
    placeJoints(*this, first->node_, last->node_, [&](int, double r) -> Node* {
        NodeQor* joint = jointAt(*this, d, loadStates, r);
        for (int p = 1; p <= count - 2; ++p) {
            Point* point = points_[p];
            if (point->node_ != nullptr) continue;
            double gap = 0.0;
            for (int k = 0; k < d; ++k)
                gap += (point->coordinates_[k] - joint->coordinates_[k]) * (point->coordinates_[k] - joint->coordinates_[k]);
            if (std::sqrt(gap) < 1e-6) point->node_ = joint;
        }
        return joint;
    });
}

}  // namespace kelo

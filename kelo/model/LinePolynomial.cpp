/*
 * Evaluates and meshes a straight line through two points or a quadratic curve through three. Both
 * are described by the natural coordinate r from -1 at the first point to 1 at the last, with a
 * middle point at r = 0. meshNodes fills meshR_ from the divisions or the mesh sizes, takes each
 * interior position through coordinatesR, and reuses the middle point's node where one falls
 * there. The normals are built from the tangent of the same quadratic, for which a straight line
 * is given its midpoint.
 */
#include "kelo/model/LinePolynomial.h"

#include <cmath>
#include <numbers>

#include "kelo/model/LineNodes.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"
#include "kelo/model/Undefined.h"

namespace kelo {

namespace {

double distance(const Vector<double>& a, const Vector<double>& b) {
    double sum = 0.0;
    for (int k = 0; k < a.size() && k < b.size(); ++k) sum += (a[k] - b[k]) * (a[k] - b[k]);
    return std::sqrt(sum);
}

}  // namespace

LinePolynomial::LinePolynomial() {
    geometryKind_ = 1;
    normalLeft_ = true;
}
LinePolynomial::~LinePolynomial() = default;

void LinePolynomial::meshNodes(int dofsPerNode, int nodeArgument, int loadStates, int valuesPerNode, int order) {
    const int count = points_.size();
    Point* first = points_[0];
    Point* last = points_[count - 1];
    // A middle point exists only with three defining points; the null pointer marks the straight
    // line from here on.
    Point* middle = count == 3 ? points_[1] : nullptr;
    const int d = first->coordinates_.size();
    first->meshNode(dofsPerNode, nodeArgument, loadStates, valuesPerNode);
    last->meshNode(dofsPerNode, nodeArgument, loadStates, valuesPerNode);
    // With these divisions a node falls on the middle point (r = 0).
    if (middle != nullptr &&
        (order == 2 || Undefined::is(divisions_) || (divisions_ % 2 == 0 && spacing_ == 1.0)))
        middle->meshNode(dofsPerNode, nodeArgument, loadStates, valuesPerNode);

    if (!Undefined::is(divisions_) && divisions_ > 0) {
        meshDivisions(order, meshR_);
    } else {
        checkMeshSizes(*this, 0, count - 1);
        Vector<double> positions, sizes;
        const int m = meshPoints_.size();
        if (middle == nullptr) {
            // Sizes are expressed in r, which spans 2 over the whole line, so they are divided by
            // half its length: 0.5 on a line of length 4 becomes 0.25.
            const double half = distance(first->coordinates_, last->coordinates_) / 2.0;
            const double s0 = first->meshSize_ / half, s1 = last->meshSize_ / half;
            endSizePoints(*this, s0, s1, positions, sizes);
        } else {
            // Each half of the curve spans one unit of r, so an end size is divided by the chord
            // of its own half and the middle size by the mean of both. With L1 = 2, L2 = 4 and a
            // middle size of 0.6, s1 is 0.2.
            const double L1 = distance(first->coordinates_, middle->coordinates_);
            const double L2 = distance(middle->coordinates_, last->coordinates_);
            const double s0 = first->meshSize_ / L1, s1 = 2.0 * middle->meshSize_ / (L1 + L2),
                         s2 = last->meshSize_ / L2;
            if (m == 0) {
                positions = Vector<double>(3, -1.0, 0.0, 1.0);
                sizes = Vector<double>(3, s0, s1, s2);
            } else {
                positions = meshPoints_;
                sizes.resize(m);
                // Looks for a mesh point exactly at r = 0, where the middle point's size applies;
                // k stays -1 if there is none.
                int k = -1;
                for (int i = 1; i < m && k < 0; ++i)
                    if (meshPoints_[i] == 0.0) k = i;
                for (int i = 0; i < m; ++i) {
                    const double r = meshPoints_[i];
                    // Without a point at r = 0 the sizes run linearly from end to end and s1 is
                    // not used. Otherwise each half is interpolated separately: at r = -0.25 the
                    // size is 0.75 s1 + 0.25 s0.
                    if (k < 0) sizes[i] = (1.0 - (r + 1.0) / 2.0) * s0 + ((r + 1.0) / 2.0) * s2;
                    else if (i < k) sizes[i] = (r + 1.0) * s1 - r * s0;
                    else sizes[i] = (1.0 - r) * s1 + r * s2;
                }
                sizes[0] = s0;
                if (k > 0) sizes[k] = s1;
                sizes[m - 1] = s2;
            }
        }
        meshSizePoints(positions, sizes, order, meshR_);
    }

    const int n = meshR_.size();
    // Nodes are created only once; later calls keep them and go on to the section values.
    if (nodes_.size() == 0) {
        startLineNodes(*this, n, first->node_, last->node_);
        Vector<double> c;
        for (int i = 1; i <= n - 2; ++i) {
            // The comparison needs a tolerance because r = 0 may come out of the division with
            // rounding. A reused node keeps its own coordinates and coordinateR_.
            if (middle != nullptr && middle->node_ != nullptr && std::fabs(meshR_[i]) < 1e-6) {
                nodes_[i] = middle->node_;
                continue;
            }
            Node* node = newLineNode(d, dofsPerNode, nodeArgument, loadStates, valuesPerNode);
            nodes_[i] = node;
            node->coordinateR_ = meshR_[i];
            coordinatesR(meshR_[i], c);
            node->coordinates_ = c;
        }
        fillElementNodes(*this, order);
    }
    // With two or more properties, a step of order interpolates only at the nodes that end an
    // element.
    assignSectionsByR(*this, order);
}

void LinePolynomial::coordinatesR(double r, Vector<double>& x) {
    const Vector<double>& start = points_[0]->coordinates_;
    const Vector<double>& end = points_[points_.size() - 1]->coordinates_;
    // Returning the stored points keeps the ends free of rounding.
    if (r <= -1.0) {
        x = start;
        return;
    }
    if (r >= 1.0) {
        x = end;
        return;
    }
    const int d = start.size();
    x.resize(d);
    if (points_.size() == 3) {
        const Vector<double>& middle = points_[1]->coordinates_;
        // Each weight is 1 at its own point and 0 at the other two, and together they sum to 1. At
        // r = 0.5 they are -0.125 for the start, 0.375 for the end and 0.75 for the middle.
        const double n0 = -r * (1.0 - r) / 2.0, n1 = r * (1.0 + r) / 2.0, n2 = 1.0 - r * r;
        for (int k = 0; k < d; ++k) x[k] = n0 * start[k] + n1 * end[k] + n2 * middle[k];
    } else {
        const double n0 = (1.0 - r) / 2.0, n1 = (1.0 + r) / 2.0;
        for (int k = 0; k < d; ++k) x[k] = n0 * start[k] + n1 * end[k];
    }
}

double LinePolynomial::lengthR(double r) { return chordLength(*this, r); }

namespace {

// The nodal rows of the quadratic (a straight line gets its midpoint) and the tangent dx/dr at r.
void nodalRows(const Vector<Point*>& points, Vector<double> (&X)[3]) {
    // The rows are ordered start, end, middle, unlike points_; tangent depends on this order.
    X[0] = points[0]->coordinates_;
    X[1] = points[points.size() - 1]->coordinates_;
    if (points.size() == 3) {
        X[2] = points[1]->coordinates_;
    } else {
        // With the midpoint as third row the quadratic terms cancel, and the tangent is (end -
        // start) / 2 at any r.
        X[2] = X[0];
        for (int k = 0; k < X[2].size(); ++k) X[2][k] = (X[0][k] + X[1][k]) / 2.0;
    }
}

Vector<double> tangent(const Vector<double> (&X)[3], double r) {
    // Derivatives of the three weights in coordinatesR, in the row order of nodalRows.
    const double dn[3] = {r - 0.5, r + 0.5, -2.0 * r};
    Vector<double> t(X[0].size(), 0.0);
    for (int k = 0; k < t.size(); ++k)
        for (int j = 0; j < 3; ++j) t[k] += dn[j] * X[j][k];
    return t;
}

}  // namespace

double LinePolynomial::normalR(double r) {
    Vector<double> X[3];
    nodalRows(points_, X);
    // A line of constant x gets its normal directly, independent of r. Running downwards with the
    // normal to the right it yields pi, where the general path would give -pi for the same
    // direction.
    if (X[0][0] == X[1][0] && X[0][0] == X[2][0]) {
        if (X[1][1] > X[0][1]) return normalLeft_ ? std::numbers::pi : 0.0;
        return normalLeft_ ? 0.0 : std::numbers::pi;
    }
    const Vector<double> t = tangent(X, r);
    // A tangent that vanishes in the plane has no direction, so the angle is reported as 0.
    if (t[0] == 0.0 && t[1] == 0.0) return 0.0;
    const double theta = std::atan2(t[1], t[0]);
    return normalLeft_ ? theta + std::numbers::pi / 2.0 : theta - std::numbers::pi / 2.0;
}

void LinePolynomial::normalR(double r, Vector<double>& n) {
    Vector<double> X[3];
    nodalRows(points_, X);
    // The vector normal needs three components; a plane line is taken in the plane z = 0.
    for (auto& row : X)
        if (row.size() < 3) {
            const int old = row.size();
            row.resize(3);
            for (int k = old; k < 3; ++k) row[k] = 0.0;
        }
    const Vector<double> t = tangent(X, r);
    double u[3], v[3];
    double lu = 0.0, lv = 0.0;
    for (int k = 0; k < 3; ++k) {
        // Both vectors start from the end point; their cross product w is normal to the plane of
        // the curve.
        u[k] = X[0][k] - X[1][k];
        v[k] = X[2][k] - X[1][k];
        lu += u[k] * u[k];
        lv += v[k] * v[k];
    }
    lu = std::sqrt(lu);
    lv = std::sqrt(lv);
    for (int k = 0; k < 3; ++k) {
        // Coincident points leave a zero vector here instead of dividing by zero.
        if (lu > 0.0) u[k] /= lu;
        if (lv > 0.0) v[k] /= lv;
    }
    double w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    // Points in one line define no plane, so w becomes the tangent shifted by 1 in x, a second
    // direction for the cross product below.
    if (std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]) < 1e-6) {
        for (int k = 0; k < 3; ++k) w[k] = t[k];
        w[0] += 1.0;
    }
    if (n.size() < 3) n.resize(3);
    // The normal is t x w. For start (-1, 0), middle (0, 1) and end (1, 0) at r = 0, t is (1, 0,
    // 0) and w points along -z, which gives (0, 1, 0).
    n[0] = t[1] * w[2] - t[2] * w[1];
    n[1] = t[2] * w[0] - t[0] * w[2];
    n[2] = t[0] * w[1] - t[1] * w[0];
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int k = 0; k < 3; ++k) {
        // A zero product stays zero rather than being divided by its length.
        if (length > 0.0) n[k] /= length;
        if (!normalLeft_) n[k] = -n[k];
    }
}

}  // namespace kelo

/*
 * Draws a plane curve of cubic pieces through the defining points, using the summed chord length
 * as parameter. determineParameters must run before any interior position or normal is asked for,
 * and again after the points move, because those methods read its stored copies and coefficients.
 * For a given r, interval finds the piece and the local parameter u, from which the position or
 * the tangent follows. meshNodes chooses the values of r, creates the nodes and links interior
 * defining points to nodes that fall on them.
 */
#include "kelo/model/LineSpline.h"

#include <cmath>
#include <numbers>

#include "kelo/core/Error.h"
#include "kelo/model/LineNodes.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"
#include "kelo/model/Undefined.h"

namespace kelo {

LineSpline::LineSpline() {
    geometryKind_ = 3;
    normalLeft_ = true;
}
LineSpline::~LineSpline() = default;

void LineSpline::determineParameters() {
    const int n = points_.size();
    pointsX_.resize(n);
    pointsY_.resize(n);
    abscissas_.resize(n);
    chords_.resize(n);
    quadraticX_.resize(n);
    quadraticY_.resize(n);
    for (int k = 0; k < n; ++k) {
        pointsX_[k] = points_[k]->coordinates_[0];
        pointsY_[k] = points_[k]->coordinates_[1];
        // The zeros matter for two points: the function returns early, and the curve is then the
        // straight chord.
        quadraticX_[k] = quadraticY_[k] = 0.0;
    }
    abscissas_[0] = 0.0;
    for (int k = 1; k < n; ++k) {
        const double dx = pointsX_[k] - pointsX_[k - 1], dy = pointsY_[k] - pointsY_[k - 1];
        chords_[k - 1] = std::sqrt(dx * dx + dy * dy);
        abscissas_[k] = abscissas_[k - 1] + chords_[k - 1];
    }
    // The evaluation divides by the chord after the current one, so the last interval needs an
    // entry here. Its value has no effect, as it only scales the last quadratic term, which is
    // zero.
    chords_[n - 1] = 1.0;
    // Two consecutive points at one place leave a chord of no length, which the equations divide by: the
    // curve would be made of NaNs.
    const double total = abscissas_[n - 1];
    // The limit is relative to the total length, so it does not depend on the units. Written as a
    // negated comparison, it also rejects NaN and the case where all points coincide.
    for (int k = 0; k + 1 < n; ++k)
        if (!(chords_[k] > 1e-12 * total))
            throw Error("Error en datos: Puntos coincidentes [", points_[k]->id_, " y ", points_[k + 1]->id_, "]", 3);
    if (n < 3) return;

    const Vector<double>& h = chords_;
    Vector<double> D(n, 0.0), RX(n, 0.0), RY(n, 0.0);
    // Builds one equation per interior point, with D on the diagonal, 1 below it and h[k] / h[k +
    // 1] above. For (0, 0), (1, 1), (2, 0), D[1] is 4 and RY[1] is 3 · (-1 - 1) = -6, so
    // quadraticY_[1] becomes -1.5.
    for (int k = 1; k <= n - 2; ++k) {
        D[k] = 4.0 * h[k - 1] / h[k];
        RX[k] = 3.0 * ((h[k - 1] / h[k]) * (pointsX_[k + 1] - pointsX_[k]) - (pointsX_[k] - pointsX_[k - 1]));
        RY[k] = 3.0 * ((h[k - 1] / h[k]) * (pointsY_[k + 1] - pointsY_[k]) - (pointsY_[k] - pointsY_[k - 1]));
    }
    // Forward elimination starts at row 2, because row 1 refers only to the first end, whose term
    // is zero.
    for (int k = 2; k <= n - 2; ++k) {
        D[k] -= (h[k - 1] / h[k]) / D[k - 1];
        RX[k] -= RX[k - 1] / D[k - 1];
        RY[k] -= RY[k - 1] / D[k - 1];
    }
    quadraticX_[n - 1] = quadraticY_[n - 1] = 0.0;
    // Back substitution has to run downwards, as each row uses the result of the next.
    for (int k = n - 2; k >= 1; --k) {
        quadraticX_[k] = (RX[k] - (h[k] / h[k + 1]) * quadraticX_[k + 1]) / D[k];
        quadraticY_[k] = (RY[k] - (h[k] / h[k + 1]) * quadraticY_[k + 1]) / D[k];
    }
    quadraticX_[0] = quadraticY_[0] = 0.0;
}

namespace {

// The interval holding the chord-length abscissa sigma (the first that ends at or after it) and its local
// parameter.
int interval(const Vector<double>& s, const Vector<double>& h, double sigma, double& u) {
    const int n = s.size();
    // The search stops at the last interval, so anything beyond the end is assigned to it. With
    // abscissas 0, 2, 5 and sigma = 3, i is 1 and u is 1/3; sigma = 2 still belongs to interval 0,
    // with u = 1.
    int i = 0;
    while (i < n - 2 && sigma > s[i + 1]) ++i;
    u = (sigma - s[i]) / h[i];
    return i;
}

}  // namespace

void LineSpline::coordinatesR(double r, Vector<double>& x) {
    if (r <= -1.0) {
        x = points_[0]->coordinates_;
        return;
    }
    if (r >= 1.0) {
        x = points_[points_.size() - 1]->coordinates_;
        return;
    }
    // r is converted to an abscissa by its share of the total chord length, so equal steps in r
    // are equal steps along the chords, not along the curve.
    const int n = pointsX_.size();
    double u;
    const int i = interval(abscissas_, chords_, (r + 1.0) * abscissas_[n - 1] * 0.5, u);
    const double q = chords_[i] / chords_[i + 1];
    // The next point's quadratic term is rescaled from its own chord to the current one.
    const double ex = q * quadraticX_[i + 1], ey = q * quadraticY_[i + 1];
    const double zx = quadraticX_[i], zy = quadraticY_[i];
    x.resize(2);
    // At u = 0 this is point i, and at u = 1 the correction terms cancel and leave point i + 1.
    // For the three points above, r = -0.5 gives u = 0.5 and the position (0.5, 0.6875).
    x[0] = pointsX_[i] + u * (pointsX_[i + 1] - pointsX_[i] - (2.0 * zx + ex) / 3.0) + zx * u * u +
           ((ex - zx) / 3.0) * u * u * u;
    x[1] = pointsY_[i] + u * (pointsY_[i + 1] - pointsY_[i] - (2.0 * zy + ey) / 3.0) + zy * u * u +
           ((ey - zy) / 3.0) * u * u * u;
}

double LineSpline::lengthR(double r) { return chordLength(*this, r); }

double LineSpline::normalR(double r) {
    const int n = pointsX_.size();
    double u;
    const int i = interval(abscissas_, chords_, (r + 1.0) * abscissas_[n - 1] * 0.5, u);
    const double q = chords_[i] / chords_[i + 1];
    const double ex = q * quadraticX_[i + 1], ey = q * quadraticY_[i + 1];
    const double zx = quadraticX_[i], zy = quadraticY_[i];
    // Derivative of the cubic in coordinatesR with respect to u. Its scale does not matter, since
    // only the direction enters atan2.
    const double dx = pointsX_[i + 1] - pointsX_[i] - (2.0 * zx + ex) / 3.0 + 2.0 * zx * u + (ex - zx) * u * u;
    const double dy = pointsY_[i + 1] - pointsY_[i] - (2.0 * zy + ey) / 3.0 + 2.0 * zy * u + (ey - zy) * u * u;
    const double theta = std::atan2(dy, dx);
    return normalLeft_ ? theta + std::numbers::pi / 2.0 : theta - std::numbers::pi / 2.0;
}

void LineSpline::normalR(double, Vector<double>&) {}

void LineSpline::meshNodes(int dofsPerNode, int nodeArgument, int loadStates, int valuesPerNode, int order) {
    const int count = points_.size();
    Point* first = points_[0];
    Point* last = points_[count - 1];
    const int d = first->coordinates_.size();
    first->meshNode(dofsPerNode, nodeArgument, loadStates, valuesPerNode);
    last->meshNode(dofsPerNode, nodeArgument, loadStates, valuesPerNode);
    // L is the straight distance between the two ends, not the length of the curve. It scales both
    // the mesh sizes and the tolerance for matching points.
    double L = 0.0;
    for (int k = 0; k < d; ++k)
        L += (last->coordinates_[k] - first->coordinates_[k]) * (last->coordinates_[k] - first->coordinates_[k]);
    L = std::sqrt(L);

    if (!Undefined::is(divisions_) && divisions_ > 0) {
        meshDivisions(order, meshR_);
    } else {
        // All defining points must carry a mesh size here, interior ones included.
        checkMeshSizes(*this, 0, count - 1);
        // r spans 2 from end to end, hence the half: with L = 10, a size of 1 becomes 0.2.
        const double s0 = first->meshSize_ / (L / 2.0), s1 = last->meshSize_ / (L / 2.0);
        Vector<double> positions, sizes;
        endSizePoints(*this, s0, s1, positions, sizes);
        meshSizePoints(positions, sizes, order, meshR_);
    }

    const int n = meshR_.size();
    if (nodes_.size() == 0) {
        startLineNodes(*this, n, first->node_, last->node_);
        Vector<double> c;
        for (int i = 1; i <= n - 2; ++i) {
            Node* node = newLineNode(d, dofsPerNode, nodeArgument, loadStates, valuesPerNode);
            nodes_[i] = node;
            node->coordinateR_ = meshR_[i];
            coordinatesR(meshR_[i], c);
            // Only as many components as the curve has are written; a longer coordinate vector
            // keeps the rest.
            if (node->coordinates_.size() < c.size()) node->coordinates_.resize(c.size());
            for (int k = 0; k < c.size(); ++k) node->coordinates_[k] = c[k];
            // An interior defining point that the node falls on takes it as its own.
            for (int p = 1; p <= count - 2; ++p) {
                Point* point = points_[p];
                // A point that already has a node keeps it, so the first node close enough is the
                // one it is given.
                if (point->node_ != nullptr) continue;
                double gap = 0.0;
                for (int k = 0; k < c.size(); ++k)
                    gap += (point->coordinates_[k] - c[k]) * (point->coordinates_[k] - c[k]);
                // The match allows a thousandth of the end distance, 0.01 for L = 10.
                if (std::sqrt(gap) < 0.001 * L) point->node_ = node;
            }
        }
        fillElementNodes(*this, order);
    }
    // This runs even when the nodes already existed, so a repeated call renews their section
    // values.
    assignSectionsByR(*this, order);
}

}  // namespace kelo

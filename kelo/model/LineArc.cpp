/*
 * Computes the geometry and the nodes of an arc given by its start, centre and end points.
 * determineParameters has to run before the rest: it derives the local frame of a spatial arc,
 * then the radii and polar angles that the other methods read. Positions along the arc are given
 * by a natural coordinate r from -1 to 1, which maps linearly to the polar angle. meshNodes
 * chooses the angles from the division count or from the mesh sizes of the end points, creates the
 * interior nodes there and then assigns the section values.
 */
#include "kelo/model/LineArc.h"

#include <cmath>
#include <numbers>

#include "kelo/core/Error.h"
#include "kelo/model/Geometry2D.h"
#include "kelo/model/LineNodes.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"
#include "kelo/model/Undefined.h"

namespace kelo {

// The radii stay zero until determineParameters has read the points, and polarPoint and normalR
// divide by them.
LineArc::LineArc()
    : planeOffset_(0.0), localAxes_(3, 3), radiusX_(0.0), radiusY_(0.0), angleStart_(0.0), angleEnd_(0.0) {
    geometryKind_ = 2;
    normalLeft_ = false;
}

// The copy takes over the derived frame, radii and angles as they stand; nothing is computed again
// from the points.
LineArc::LineArc(const LineArc& other)
    : Line(other),
      planeOffset_(other.planeOffset_),
      localAxes_(other.localAxes_),
      radiusX_(other.radiusX_),
      radiusY_(other.radiusY_),
      angleStart_(other.angleStart_),
      angleEnd_(other.angleEnd_) {}

LineArc& LineArc::operator=(const LineArc& other) {
    if (this == &other) return *this;
    Line::operator=(other);
    planeOffset_ = other.planeOffset_;
    localAxes_ = other.localAxes_;
    radiusX_ = other.radiusX_;
    radiusY_ = other.radiusY_;
    angleStart_ = other.angleStart_;
    angleEnd_ = other.angleEnd_;
    return *this;
}

LineArc::~LineArc() = default;

namespace {

constexpr double pi = std::numbers::pi;

// The point of the circle or axis-aligned ellipse in the polar direction theta, relative to the centre.
void polarPoint(double theta, double a, double b, double& x, double& y) {
    // Radii equal to within one part in a million count as a circle, where the polar angle is also
    // the parametric angle. On an ellipse the two differ, hence the tangent formula below.
    if (std::fabs(b / a - 1.0) < 1e-6) {
        x = a * std::cos(theta);
        y = a * std::sin(theta);
    } else if (std::fabs(theta) < 1e-6 || std::fabs(theta - 2.0 * pi) < 1e-6) {
        // On the axes the result is written out, which gives exact zeros and keeps the tangent
        // away from its poles.
        x = a;
        y = 0.0;
    } else if (std::fabs(theta - pi / 2.0) < 1e-6) {
        x = 0.0;
        y = b;
    } else if (std::fabs(theta - pi) < 1e-6) {
        x = -a;
        y = 0.0;
    } else if (std::fabs(theta - 1.5 * pi) < 1e-6) {
        x = 0.0;
        y = -b;
    } else {
        // Intersects the ray at theta with the ellipse; the signs of cosine and sine restore the
        // quadrant that the squared tangent loses. With a = 2, b = 1 and theta = pi/4, t is 1 and
        // both x and y come to 0.894, which satisfies x²/4 + y² = 1.
        const double c = std::cos(theta), s = std::sin(theta), t = std::tan(theta);
        const double sc = c > 0.0 ? 1.0 : (c < 0.0 ? -1.0 : 0.0), ss = s > 0.0 ? 1.0 : (s < 0.0 ? -1.0 : 0.0);
        x = b * sc / std::sqrt((b / a) * (b / a) + t * t);
        y = a * ss / std::sqrt((a / b) * (a / b) + 1.0 / (t * t));
    }
}

double norm(const Vector<double>& a, const Vector<double>& b) {
    double sum = 0.0;
    for (int k = 0; k < a.size(); ++k) sum += (a[k] - b[k]) * (a[k] - b[k]);
    return std::sqrt(sum);
}

}  // namespace

// The coordinates of a defining point in the arc's own frame (unchanged for a plane arc).
static Vector<double> local(LineArc& arc, const Point* p) {
    // Works on a copy, because transformLocals changes its argument. For a spatial arc localAxes_
    // must already be filled.
    Vector<double> c = p->coordinates_;
    if (c.size() == 3) transformLocals(arc.localAxes_, c);
    return c;
}

void LineArc::determineParameters() {
    const Vector<double>& g0 = points_[0]->coordinates_;
    const Vector<double>& gc = points_[1]->coordinates_;
    const Vector<double>& g2 = points_[2]->coordinates_;
    const int d = g0.size();
    if (d == 3) {
        // Row 0 towards the start, row 2 normal to the plane, row 1 in the plane towards the end's side.
        double e0[3], v[3], e1[3], e2[3];
        double l0 = 0.0;
        for (int k = 0; k < 3; ++k) {
            e0[k] = g0[k] - gc[k];
            v[k] = g2[k] - gc[k];
            l0 += e0[k] * e0[k];
        }
        l0 = std::sqrt(l0);
        for (double& x : e0) x /= l0;
        // The cross product e0 x v gives the plane's normal, and e2 x e0 then gives the in-plane
        // axis on the end's side. With e0 = (1, 0, 0) and v = (1, 1, 0), e2 is (0, 0, 1) and e1 is
        // (0, 1, 0).
        e2[0] = e0[1] * v[2] - e0[2] * v[1];
        e2[1] = e0[2] * v[0] - e0[0] * v[2];
        e2[2] = e0[0] * v[1] - e0[1] * v[0];
        e1[0] = e2[1] * e0[2] - e2[2] * e0[1];
        e1[1] = e2[2] * e0[0] - e2[0] * e0[2];
        e1[2] = e2[0] * e0[1] - e2[1] * e0[0];
        const double l1 = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
        for (double& x : e1) x /= l1;
        // The first e2 was not of unit length, so it is formed again from the two unit axes.
        e2[0] = e0[1] * e1[2] - e0[2] * e1[1];
        e2[1] = e0[2] * e1[0] - e0[0] * e1[2];
        e2[2] = e0[0] * e1[1] - e0[1] * e1[0];
        for (int k = 0; k < 3; ++k) {
            localAxes_[0][k] = e0[k];
            localAxes_[1][k] = e1[k];
            localAxes_[2][k] = e2[k];
        }
    }
    // The points' stored coordinates stay global: the work is done on local copies.
    const Vector<double> p0 = local(*this, points_[0]), c = local(*this, points_[1]), p2 = local(*this, points_[2]);
    // In the local frame all three points share this third coordinate, so the start's value serves
    // for the whole arc.
    if (d == 3) planeOffset_ = p0[2];
    const double d0 = norm(p0, c), d2 = norm(p2, c);
    const double dx0 = p0[0] - c[0], dy0 = p0[1] - c[1], dx2 = p2[0] - c[0], dy2 = p2[1] - c[1];
    // Equal distances from the centre make a circle. Otherwise the radii come from requiring both
    // points to satisfy x²/a² + y²/b² = 1, two linear equations in 1/a² and 1/b².
    if (std::fabs(d2 / d0 - 1.0) < 1e-6) {
        radiusX_ = radiusY_ = d0;
    } else {
        if (std::fabs((p2[0] - p0[0]) / d0) < 1e-6)
            throw Error("Error en datos: Arco [", id_, "] con puntos inicial y final con la misma abscisa y diferente radio",
                        3, nullptr);
        if (std::fabs((p2[1] - p0[1]) / d0) < 1e-6)
            throw Error("Error en datos: Arco [", id_,
                        "] con puntos inicial y final con la misma ordenada y diferente radio", 3, nullptr);
        const auto invalid = [this]() {
            return Error("Error en datos: Arco [", id_, "] con puntos con coordenadas no válidas", 3, nullptr);
        };
        // Ordinates of opposite sign but equal size pass the checks above and would still make
        // this denominator zero.
        if (dy2 * dy2 == dy0 * dy0) throw invalid();
        // With start (2, 0) and end (0, 1) about the centre, this gives (2·1)² / 1² = 4, so
        // radiusX_ is 2; the matching formula below gives radiusY_ = 1.
        radiusX_ = ((dx0 * dy2) * (dx0 * dy2) - (dx2 * dy0) * (dx2 * dy0)) / (dy2 * dy2 - dy0 * dy0);
        // A negative square means that no ellipse with these axes passes through both points.
        if (radiusX_ < 0.0) throw invalid();
        radiusX_ = std::sqrt(radiusX_);
        if (dx2 * dx2 == dx0 * dx0) throw invalid();
        radiusY_ = ((dy0 * dx2) * (dy0 * dx2) - (dy2 * dx0) * (dy2 * dx0)) / (dx2 * dx2 - dx0 * dx0);
        if (radiusY_ < 0.0) throw invalid();
        radiusY_ = std::sqrt(radiusY_);
    }
    angleStart_ = std::atan2(dy0, dx0);
    angleEnd_ = std::atan2(dy2, dx2);
    // The arc runs anticlockwise from start to end. A start at pi/2 with an end at 0 becomes an
    // end at 2 pi, a sweep of 3 pi/2; equal angles give a full turn.
    if (angleEnd_ <= angleStart_) angleEnd_ += 2.0 * pi;
    // Only arcs sweeping more than a quarter turn are held to this limit, the smaller radius, at
    // both ends.
    const double m = std::min(radiusX_, radiusY_);
    if ((points_[0]->meshSize_ > m || points_[2]->meshSize_ > m) && angleEnd_ - angleStart_ > pi / 2.0)
        throw Error("Error en datos: Punto de arco [", id_, "] con tamaño demasiado grande", 3, nullptr);
}

void LineArc::coordinatesR(double r, Vector<double>& x) {
    // The ends return the stored coordinates, so they match the defining points exactly, free of
    // rounding.
    if (r <= -1.0) {
        x = points_[0]->coordinates_;
        return;
    }
    if (r >= 1.0) {
        x = points_[2]->coordinates_;
        return;
    }
    // The angle is linear in r: for a sweep from 0 to pi, r = 0 gives pi/2.
    const double theta = angleStart_ + (r + 1.0) * (angleEnd_ - angleStart_) * 0.5;
    double vx, vy;
    polarPoint(theta, radiusX_, radiusY_, vx, vy);
    // The offset from the centre is added in the local frame, and only the finished point is
    // turned back to global axes.
    const Vector<double> c = local(*this, points_[1]);
    x = c;
    x[0] = c[0] + vx;
    x[1] = c[1] + vy;
    if (x.size() == 3) {
        x[2] = planeOffset_;
        transformGlobals(localAxes_, x);
    }
}

double LineArc::lengthR(double r) {
    if (r <= -1.0) return 0.0;
    // Circles have the closed form angle times radius; an ellipse is measured along chords
    // instead.
    if (std::fabs(radiusX_ - radiusY_) < 1e-6) return (r + 1.0) * (angleEnd_ - angleStart_) * radiusX_ * 0.5;
    return chordLength(*this, r);
}

double LineArc::normalR(double r) {
    Vector<double> x;
    coordinatesR(r, x);
    if (x.size() == 3) transformLocals(localAxes_, x);
    const Vector<double> c = local(*this, points_[1]);
    // These are the gradient components of the ellipse equation, arranged so that atan2(gx, gy) is
    // the direction of anticlockwise travel. At theta = 0 that is pi/2, and with normalLeft_ false
    // the result is 0, pointing away from the centre. For spatial arcs the angle is measured in
    // the local frame.
    const double gx = (x[0] - c[0]) / (radiusX_ * radiusX_);
    const double gy = -(x[1] - c[1]) / (radiusY_ * radiusY_);
    const double theta = std::atan2(gx, gy);
    return normalLeft_ ? theta + pi / 2.0 : theta - pi / 2.0;
}

void LineArc::normalR(double, Vector<double>&) {}

void LineArc::meshNodes(int dofsPerNode, int nodeArgument, int loadStates, int valuesPerNode, int order) {
    Point* start = points_[0];
    Point* centre = points_[1];
    Point* end = points_[2];
    const int d = start->coordinates_.size();
    // The end points must be meshed before their node_ is read below. The centre only supplies
    // coordinates.
    start->meshNode(dofsPerNode, nodeArgument, loadStates, valuesPerNode);
    end->meshNode(dofsPerNode, nodeArgument, loadStates, valuesPerNode);
    const double a1 = angleStart_, a2 = angleEnd_;
    Vector<double> angles;
    if (!Undefined::is(divisions_) && divisions_ > 0) {
        meshDivisions(order, meshR_);
        angles.resize(meshR_.size());
        for (int i = 0; i < meshR_.size(); ++i) angles[i] = a1 + (meshR_[i] + 1.0) * (a2 - a1) * 0.5;
    } else {
        // Only points 0 and 2 are checked, as the centre needs no mesh size.
        checkMeshSizes(*this, 0, 0);
        checkMeshSizes(*this, 2, 2);
        const double m = std::min(radiusX_, radiusY_);
        // Sizes are turned into angles by the smaller radius: a size of 0.5 on a radius of 2 is
        // 0.25 radians.
        const double first = start->meshSize_ / m, last = end->meshSize_ / m;
        Vector<double> positions, sizes;
        const int k = meshPoints_.size();
        if (k == 0) {
            positions = Vector<double>(2, a1, a2);
            sizes = Vector<double>(2, first, last);
        } else {
            positions.resize(k);
            sizes.resize(k);
            for (int i = 0; i < k; ++i) {
                // t runs from 0 to 2, so t / 2 is the weight of the end point.
                const double t = meshPoints_[i] + 1.0;
                positions[i] = (1.0 - t / 2.0) * a1 + (t / 2.0) * a2;
                sizes[i] = (1.0 - t / 2.0) * first + (t / 2.0) * last;
            }
            // The end entries are set directly, so rounding in the interpolation cannot shift
            // them.
            positions[0] = a1;
            positions[k - 1] = a2;
            sizes[0] = first;
            sizes[k - 1] = last;
        }
        meshSizePoints(positions, sizes, order, angles);
        meshR_.resize(angles.size());
        // meshR_ is derived back from the angles, so it is filled whichever branch chose the
        // positions.
        for (int i = 0; i < angles.size(); ++i) meshR_[i] = 2.0 * (angles[i] - a1) / (a2 - a1) - 1.0;
    }
    const int n = angles.size();
    // Existing nodes are kept; a repeated call then only renews the section values.
    if (nodes_.size() == 0) {
        nodes_.resize(n);
        for (int i = 0; i < n; ++i) nodes_[i] = nullptr;
        nodes_[0] = start->node_;
        nodes_[n - 1] = end->node_;
        for (int i = 1; i <= n - 2; ++i) {
            Node* node = newLineNode(d, dofsPerNode, nodeArgument, loadStates, valuesPerNode);
            nodes_[i] = node;
            node->coordinateR_ = 2.0 * (angles[i] - a1) / (a2 - a1) - 1.0;
            double vx, vy;
            polarPoint(angles[i], radiusX_, radiusY_, vx, vy);
            Vector<double> v(d, 0.0);
            v[0] = vx;
            v[1] = vy;
            // v is an offset from the centre, so only its direction is turned before the centre's
            // global coordinates are added.
            if (d == 3) transformGlobals(localAxes_, v);
            if (node->coordinates_.size() < d) node->coordinates_.resize(d);
            for (int k = 0; k < d; ++k) node->coordinates_[k] = centre->coordinates_[k] + v[k];
        }
        fillElementNodes(*this, order);
    }
    Vector<double> t(n);
    for (int i = 0; i < n; ++i) t[i] = (angles[i] - a1) / (a2 - a1);
    // A step of 1 interpolates the section values at every node, interior element nodes included.
    assignSections(*this, t, 1);
}

}  // namespace kelo

// Geometric questions of the drawings and listings: where a point lies on a line, where lines cross, which
// way the boundary faces at a point or node, and the outward normal of a hexahedron's face.
#include <cmath>
#include <numbers>

#include "kelo/analysis/Fem.h"
#include "kelo/core/Error.h"
#include "kelo/elements/Element.h"
#include "kelo/model/Geometry2D.h"
#include "kelo/model/Line.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"

namespace kelo {

namespace {

// Answers geometric questions from the model's points, lines and couplings without changing them.
// Crossings choose an intersection2D form by whether each line is straight or circular, and other
// shapes report no crossing. Directions at a point or node come from the first two lines that hold
// it, whose angles are joined by bisector; when no line does, the partner in a coupling is asked
// instead. The angles are in radians. Face normals are built separately, from the corner nodes of
// the element.
constexpr double pi = std::numbers::pi;

// Puts the two angles found at a point on the same side of the cut at +-pi and returns their bisector.
double bisector(double slot0, double slot1, int found) {
    if (found == 2) {
        // Angles of 3.0 and -3.0 lie close together across the cut, yet their plain mean is 0, the
        // opposite way. Here 3.0 becomes about -3.28 and the mean about -3.14.
        if (slot1 - slot0 > pi) slot1 -= 2.0 * pi;
        else if (slot1 - slot0 < -pi) slot0 -= 2.0 * pi;
    }
    return (slot0 + slot1) * 0.5;
}

// The boundary direction at a point from the lines that hold it; `found` tells how many did.
double lineNormals(const Vector<Line*>& lines, const Point* p, int& found) {
    double slot[2] = {0.0, 0.0};
    found = 0;
    for (int i = 0; i < lines.size() && found < 2; ++i) {
        Line* line = lines[i];
        if (!line->contour_ && !(line->elementType_ >= 2 && line->elementType_ <= 12)) continue;
        const Vector<Point*>& points = line->points_;
        const int last = points.size() - 1;
        // The first place is tested before the last, so a closed line counts once, by its start.
        if (points.size() > 0 && points[0] == p) {
            slot[found] = line->normalR(-1.0);
            // Prepares the answer for a point held by this line alone. With the second slot half a
            // turn away, the mean is a quarter turn from the normal, which points along the line
            // and away from it. A normal at 0 with normalLeft_ set gives pi/2 here. If a second
            // line turns up, its angle replaces this slot.
            if (found == 0) slot[1] = slot[0] + (line->normalLeft_ ? pi : -pi);
        } else if (last > 0 && points[last] == p) {
            slot[found] = line->normalR(1.0);
            // The sign is reversed with respect to the first end, so a lone line's direction again
            // leads outwards, beyond its last point.
            if (found == 0) slot[1] = slot[0] + (line->normalLeft_ ? -pi : pi);
        } else {
            // The middle point of an arc is its centre, which does not lie on the curve.
            if (line->geometryKind_ == 2) continue;
            bool interior = false;
            for (int k = 1; k < last && !interior; ++k) interior = points[k] == p;
            if (!interior) continue;
            // Any interior defining point takes the normal at r = 0, whatever its place. Both
            // slots are equal, so the mean is the normal itself.
            slot[found] = line->normalR(0.0);
            if (found == 0) slot[1] = slot[0];
        }
        ++found;
    }
    return found > 0 ? bisector(slot[0], slot[1], found) : 0.0;
}

double nodeNormals(const Vector<Line*>& lines, const Node* n, int& found) {
    double slot[2] = {0.0, 0.0};
    found = 0;
    for (int i = 0; i < lines.size() && found < 2; ++i) {
        Line* line = lines[i];
        if (!line->contour_) continue;
        const int m = line->nodes_.size();
        for (int k = 0; k < m; ++k) {
            if (line->nodes_[k] != n) continue;
            // Spreads the nodes evenly over r from -1 to 1: with 5 nodes, k = 1 gives -0.5. A line
            // with one node would divide by zero, so it takes -1.
            double r = m > 1 ? 2.0 * k / (m - 1) - 1.0 : -1.0;
            slot[found] = line->normalR(r);
            // Unlike a point at a line's end, a node held by one line faces along that line's
            // normal, with no quarter turn.
            if (found == 0) slot[1] = slot[0];
            ++found;
            // A line counts once even if it holds the node at both ends; the second slot is left
            // for another line.
            break;
        }
    }
    return found > 0 ? bisector(slot[0], slot[1], found) : 0.0;
}

}  // namespace

bool Fem::intersectionPointLine(Point* p, Line* l, double& position) {
    // A line's own defining point is not reported as lying on it.
    for (int k = 0; k < l->points_.size(); ++k)
        if (l->points_[k] == p) return false;
    const Vector<double>& x = p->coordinates_;
    if (l->isStraight()) {
        const Vector<double>& a = l->points_[0]->coordinates_;
        const Vector<double>& b = l->points_[l->points_.size() - 1]->coordinates_;
        return intersection2D(x[0], x[1], a[0], a[1], b[0], b[1], position, true);
    }
    if (l->isCircular()) {
        const Vector<double>& s = l->points_[0]->coordinates_;
        const Vector<double>& c = l->points_[1]->coordinates_;
        const Vector<double>& e = l->points_[2]->coordinates_;
        return intersection2D(x[0], x[1], s[0], s[1], c[0], c[1], e[0], e[1], position);
    }
    // For other shapes position is left untouched, so it has meaning only after a true result.
    return false;
}

bool Fem::intersectionLines(Line* a, Line* b, Vector<double>& point) {
    auto at = [](Line* l, int k) -> const Vector<double>& {
        // A negative place stands for the last point, which is the far end of a straight line
        // however many points define it.
        return l->points_[k < 0 ? l->points_.size() - 1 : k]->coordinates_;
    };
    const bool straightA = a->isStraight(), straightB = b->isStraight();
    const bool circularA = !straightA && a->isCircular(), circularB = !straightB && b->isCircular();
    if (point.size() < 2) point.resize(2);
    // The references are taken after the resize, which could move the storage they point into.
    double& x = point[0];
    double& y = point[1];
    if (straightA && straightB)
        return intersection2D(at(a, 0)[0], at(a, 0)[1], at(a, -1)[0], at(a, -1)[1], at(b, 0)[0], at(b, 0)[1],
                              at(b, -1)[0], at(b, -1)[1], x, y, true);
    if ((straightA && circularB) || (circularA && straightB)) {
        // The mixed form expects the straight line first, so the two are sorted here and the
        // caller may pass them in either order.
        Line* s = straightA ? a : b;
        Line* c = straightA ? b : a;
        return intersection2D(at(s, 0)[0], at(s, 0)[1], at(s, -1)[0], at(s, -1)[1], at(c, 0)[0], at(c, 0)[1],
                              at(c, 1)[0], at(c, 1)[1], at(c, 2)[0], at(c, 2)[1], x, y);
    }
    if (circularA && circularB)
        return intersection2D(at(a, 0)[0], at(a, 0)[1], at(a, 1)[0], at(a, 1)[1], at(a, 2)[0], at(a, 2)[1],
                              at(b, 0)[0], at(b, 0)[1], at(b, 1)[0], at(b, 1)[1], at(b, 2)[0], at(b, 2)[1], x, y);
    return false;
}

double Fem::normalPoint(Point* p) {
    int found = 0;
    double angle = lineNormals(lines_, p, found);
    if (found > 0) return angle;
    // A point on no line faces as the point it is coupled with. The coupled point is asked for its lines
    // only: two coupled points on no line would otherwise send the question back and forth for ever.
    for (int c = 0; c < couplings_.size(); ++c) {
        const Vector<Point*>& points = couplings_[c]->points_;
        // Only the first two points of a coupling are treated as partners. The first coupling that
        // names p decides, even if its partner is on no line either and the answer is 0.
        if (points.size() < 2) continue;
        if (points[0] == p) return lineNormals(lines_, points[1], found);
        if (points[1] == p) return lineNormals(lines_, points[0], found);
    }
    return 0.0;
}

double Fem::normalNode(Node* n) {
    int found = 0;
    double angle = nodeNormals(lines_, n, found);
    // A null node stops here. Otherwise it would match the first coupled point that has no node
    // yet and take the direction of its partner.
    if (found > 0 || !n) return angle;
    for (int c = 0; c < couplings_.size(); ++c) {
        const Vector<Point*>& points = couplings_[c]->points_;
        if (points.size() < 2) continue;
        if (points[0]->node_ == n) return nodeNormals(lines_, points[1]->node_, found);
        if (points[1]->node_ == n) return nodeNormals(lines_, points[0]->node_, found);
    }
    return 0.0;
}

void Fem::normalPoint(Point*, Vector<double>& normal) { normal = 0.0, 0.0, 1.0; }

void Fem::normalLine(Line*, Vector<double>& normal) { normal = 0.0, 0.0, 1.0; }

// Takes the cross product of two edges or diagonals from one corner, in an order that makes it
// point out of the solid. This needs nodes 0 to 3 around one face and 4 to 7 opposite them in the
// same order. On a unit cube, face 0 crosses (1,1,0) with (1,0,0) and gives (0,0,-1). Any face
// number outside 0 to 4 is taken as the last face.
void Fem::normalFace(Element* e, int face, Vector<double>& normal) {
    auto x = [e](int i) -> const Vector<double>& { return e->nodes_[i]->coordinates_; };
    switch (face) {
        case 0: normal.vectorial(x(2) - x(0), x(1) - x(0)); break;
        case 1: normal.vectorial(x(5) - x(0), x(4) - x(0)); break;
        case 2: normal.vectorial(x(7) - x(0), x(3) - x(0)); break;
        case 3: normal.vectorial(x(7) - x(3), x(6) - x(3)); break;
        case 4: normal.vectorial(x(2) - x(1), x(6) - x(1)); break;
        default: normal.vectorial(x(5) - x(4), x(6) - x(4)); break;
    }
    double length = normal.norm();
    // A face collapsed to a line or a point leaves the zero vector instead of dividing by zero.
    if (length != 0.0) normal /= length;
}

}  // namespace kelo

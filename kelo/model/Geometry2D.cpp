/*
 * Finds where points, segments and arcs meet in the plane, and turns three-component vectors
 * between two axis systems. The intersection2D overloads differ in their argument lists; each
 * scales a tolerance from its own coordinates, and those that take arcs then build an Arc for the
 * angles and semi-axes. Where two crossings exist, one candidate is tried and replaced by the
 * other if it does not fit, so a single point comes back. Results go out through references, which
 * may already be overwritten when the return value is false.
 */
#include "kelo/model/Geometry2D.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace kelo {

namespace {

// One millionth of the largest magnitude: coordinates up to 2000 give 0.002. If they all lie below
// 1e-6 the result is 1.0. Callers compare lengths, ratios, slopes and angles with this same
// number.
template <class T>
T tolerance(std::initializer_list<T> values) {
    T largest = 0;
    for (T v : values) largest = std::max(largest, static_cast<T>(std::fabs(v)));
    return largest < 1e-6 ? T(1.0) : T(1e-6) * largest;
}

// Angles and semi-axes of an arc: the end angle is raised above the start angle.
template <class T>
struct Arc {
    // Centre, start and end angle in radians, and the semi-axes along x and y.
    T xc, yc, as, ae, a, b;
    Arc(T xs, T ys, T xcentre, T ycentre, T xe, T ye, T t) : xc(xcentre), yc(ycentre) {
        const T dxs = xs - xc, dys = ys - yc, dxe = xe - xc, dye = ye - yc;
        as = std::atan2(dys, dxs);
        ae = std::atan2(dye, dxe);
        // Keeps as < ae <= as + one turn. A start at 90 degrees and an end at 0 gives ae = 360;
        // coinciding directions give a full turn.
        if (as >= ae) ae += 2.0 * std::numbers::pi;
        const T rs = std::sqrt(dxs * dxs + dys * dys), re = std::sqrt(dxe * dxe + dye * dye);
        // Nearly equal radii mean a circle. Otherwise both ends are put into the equation of an
        // ellipse with axes parallel to x and y: offsets (2,0) and (0,1) give a = 2, b = 1. The
        // start must differ from the centre, because rs is a divisor.
        if (std::fabs(re / rs - 1.0) < t) {
            a = b = rs;
        } else {
            a = std::sqrt((dxs * dxs * dye * dye - dxe * dxe * dys * dys) / (dye * dye - dys * dys));
            b = std::sqrt((dxe * dxe * dys * dys - dxs * dxs * dye * dye) / (dxe * dxe - dxs * dxs));
        }
    }
    // Raised by one turn when below the start, so that it can be compared with ae even if the arc
    // crosses the jump of atan2 at 180 degrees.
    T angle(T x, T y) const {
        T g = std::atan2(y - yc, x - xc);
        if (g < as) g += 2.0 * std::numbers::pi;
        return g;
    }
    // Tests the direction from the centre only, not the distance to the curve; the point must
    // already lie on it.
    bool inside(T x, T y, T t) const {
        const T g = angle(x, y);
        return g >= as - t && g <= ae + t;
    }
    // More than t inside both ends.
    bool strictlyInside(T x, T y, T t) const {
        const T g = angle(x, y);
        return g > as + t && g < ae - t;
    }
};

}  // namespace

// Point on segment: r runs from 0 at the first end to 1 at the second, so x = 3 on (0,0)-(4,0)
// gives 0.75. Unless strict is set, points on the extension of the line also pass, with r outside
// 0..1.
template <class T>
bool intersection2D(T x, T y, T x1, T y1, T x2, T y2, T& r, bool strict) {
    const T t = tolerance<T>({x, y, x1, y1, x2, y2});
    if (std::fabs(x1 - x2) < t) {
        if (std::fabs(x1 - x) >= t) return false;
        // A segment shrunk to a point has no parameter; this also guards the division below.
        if (std::fabs(y2 - y1) < t) return false;
        r = (y - y1) / (y2 - y1);
    } else if (std::fabs(y1 - y2) < t) {
        if (std::fabs(y1 - y) >= t) return false;
        r = (x - x1) / (x2 - x1);
    } else {
        // The deviation is measured along y, not at right angles to the line.
        if (std::fabs((y2 - y1) / (x2 - x1) * (x - x1) + y1 - y) >= t) return false;
        r = (x - x1) / (x2 - x1);
    }
    return !strict || (t < r && r < 1.0 - t);
}

// Point on arc: r is the fraction of the swept angle, so the 45 degree point of a quarter circle
// starting at 0 gives 0.5. Both ends are excluded.
template <class T>
bool intersection2D(T x, T y, T xs, T ys, T xc, T yc, T xe, T ye, T& r) {
    const T t = tolerance<T>({x, y, xs, ys, xc, yc, xe, ye});
    const Arc<T> arc(xs, ys, xc, yc, xe, ye, t);
    const T q = 1.0 - ((x - xc) / arc.a) * ((x - xc) / arc.a);
    T yy;
    // At the far left or right of the curve both roots merge. Taking the absolute value first lets
    // a q slightly below zero through rounding still count as this point.
    if (std::fabs(arc.b) * std::sqrt(std::fabs(q)) < t) {
        yy = yc;
    } else {
        if (q < 0.0) return false;
        yy = yc + arc.b * std::sqrt(q);
        // The upper root is tried first; the lower one replaces it if it misses y or falls outside
        // the arc.
        if ((yy - y) * (yy - y) > t * t || !arc.inside(x, yy, t)) yy = yc - arc.b * std::sqrt(q);
    }
    r = (arc.angle(x, yy) - arc.as) / (arc.ae - arc.as);
    return (yy - y) * (yy - y) < t * t && t < r && r < 1.0 - t;
}

namespace {

// The first of the candidates that lies strictly inside the other segment (product test per coordinate).
template <class T>
bool firstInside(T k1, T k2, T k3, T k4, T& out) {
    // A negative product puts the value between the two others: for 1..5 and 3..8, k1 gives 14, k2
    // gives -6, so out = 5. Identical intervals give only zeros and therefore false.
    if ((k1 - k3) * (k1 - k4) < 0.0) out = k1;
    else if ((k2 - k3) * (k2 - k4) < 0.0) out = k2;
    else if ((k3 - k1) * (k3 - k2) < 0.0) out = k3;
    else if ((k4 - k1) * (k4 - k2) < 0.0) out = k4;
    else return false;
    return true;
}

// Point k lies strictly between P and Q.
template <class T>
bool between(T xk, T yk, T xp, T yp, T xq, T yq) {
    // The dot product is negative throughout the circle with diameter PQ, so the answer means
    // "between" only for collinear points.
    return (xk - xp) * (xk - xq) + (yk - yp) * (yk - yq) < 0.0;
}

}  // namespace

// Segment with segment. Without within, the crossing of the extended lines is accepted; collinear
// segments must still overlap, and then one end inside the other segment is returned.
template <class T>
bool intersection2D(T x1, T y1, T x2, T y2, T x3, T y3, T x4, T y4, T& x, T& y, bool within) {
    const T t = tolerance<T>({x1, y1, x2, y2, x3, y3, x4, y4});
    if (std::fabs(x1 - x2) < t) {
        x = x1;
        if (std::fabs(x3 - x4) >= t) {
            y = (x1 - x3) * (y4 - y3) / (x4 - x3) + y3;
        } else {
            if (std::fabs(x1 - x3) >= t) return false;
            if (!firstInside(y1, y2, y3, y4, y)) return false;
        }
    } else if (std::fabs(y1 - y2) < t) {
        y = y1;
        if (std::fabs(y3 - y4) >= t) {
            x = (y1 - y3) * (x4 - x3) / (y4 - y3) + x3;
        } else {
            if (std::fabs(y1 - y3) >= t) return false;
            if (!firstInside(x1, x2, x3, x4, x)) return false;
        }
    } else {
        const T m = (y2 - y1) / (x2 - x1);
        if (std::fabs(x3 - x4) < t) {
            x = x3;
            y = (x3 - x1) * m + y1;
        } else if (std::fabs(y3 - y4) < t) {
            y = y3;
            x = (y3 - y1) * (x2 - x1) / (y2 - y1) + x1;
        } else {
            const T n = (y4 - y3) / (x4 - x3);
            if (std::fabs(m - n) >= t) {
                // Equates both line equations: (0,0)-(2,2) and (0,2)-(2,0) have m = 1, n = -1 and
                // meet at x = -2 / -2 = 1.
                x = (y1 - y3 - m * x1 + n * x3) / (n - m);
                y = (x - x1) * m + y1;
            } else if (std::fabs(x1 - x3) < t) {
                // With equal x the slope from point 1 to point 3 cannot be formed, so y is
                // compared directly. Both segments then start at the same point and overlap only
                // if one second end lies before the other.
                if (std::fabs(y1 - y3) >= t) return false;
                if (between(x2, y2, x1, y1, x4, y4)) {
                    x = x2;
                    y = y2;
                } else if (between(x4, y4, x1, y1, x2, y2)) {
                    x = x4;
                    y = y4;
                } else {
                    return false;
                }
            } else {
                // Parallel segments share a line only if the connection of their first points has
                // the same slope.
                if (std::fabs(m - (y3 - y1) / (x3 - x1)) >= t) return false;
                if (between(x1, y1, x3, y3, x4, y4)) {
                    x = x1;
                    y = y1;
                } else if (between(x2, y2, x3, y3, x4, y4)) {
                    x = x2;
                    y = y2;
                } else if (between(x3, y3, x1, y1, x2, y2)) {
                    x = x3;
                    y = y3;
                } else if (between(x4, y4, x1, y1, x2, y2)) {
                    x = x4;
                    y = y4;
                } else {
                    return false;
                }
            }
        }
    }
    if (!within) return true;
    // The product is zero at an end, so comparing with t * t lets touching ends count.
    return (x - x1) * (x - x2) + (y - y1) * (y - y2) < t * t && (x - x3) * (x - x4) + (y - y3) * (y - y4) < t * t;
}

// Segment with arc: the chosen root must pass the common check in the return statement, whichever
// branch produced it.
template <class T>
bool intersection2D(T x1, T y1, T x2, T y2, T xs, T ys, T xc, T yc, T xe, T ye, T& x, T& y) {
    const T t = tolerance<T>({x1, y1, x2, y2, xs, ys, xc, yc, xe, ye});
    const Arc<T> arc(xs, ys, xc, yc, xe, ye, t);
    const T a = arc.a, b = arc.b;
    if (std::fabs(x1 - x2) < t) {
        x = x1;
        const T q = 1.0 - ((x1 - xc) / a) * ((x1 - xc) / a);
        if (std::fabs(b) * std::sqrt(std::fabs(q)) < t) {
            y = yc;
        } else {
            if (q < 0.0) return false;
            y = yc + b * std::sqrt(q);
            if ((y - y1) * (y - y2) > t * t || !arc.inside(x, y, t)) y = yc - b * std::sqrt(q);
        }
    } else if (std::fabs(y1 - y2) < t) {
        y = y1;
        const T q = 1.0 - ((y1 - yc) / b) * ((y1 - yc) / b);
        if (std::fabs(a) * std::sqrt(std::fabs(q)) < t) {
            x = xc;
        } else {
            if (q < 0.0) return false;
            x = xc + a * std::sqrt(q);
            if ((x - x1) * (x - x2) > t * t || !arc.inside(x, y, t)) x = xc - a * std::sqrt(q);
        }
    } else {
        const T M = (y2 - y1) / (x2 - x1), N = y1 - M * x1;
        // Inserting y = M * x + N into the ellipse gives Q * x * x - 2 * P * x + ... = 0, with D a
        // quarter of the discriminant. For the unit circle and y = x: P = 0, Q = 2, D = 2, x =
        // 0.707.
        const T P = b * b * xc - a * a * M * (N - yc);
        const T Q = a * a * M * M + b * b;
        const T D = P * P - Q * (b * b * xc * xc + a * a * (N - yc) * (N - yc) - a * a * b * b);
        // Roots closer than this are treated as a tangent point, which also absorbs a slightly
        // negative D.
        if (std::sqrt(std::fabs(D)) / std::fabs(Q) < t) {
            x = P / Q;
            y = M * x + N;
        } else {
            if (D < 0.0) return false;
            x = (P + std::sqrt(D)) / Q;
            y = M * x + N;
            const bool onSegment = (x - x1) * (x - x2) + (y - y1) * (y - y2) <= t * t;
            const bool sharedEnd =
                (x1 == xs && y1 == ys) || (x1 == xe && y1 == ye) || (x2 == xs && y2 == ys) || (x2 == xe && y2 == ye);
            // If segment and arc share an end, the first root may be just that point; it then
            // counts only strictly inside the arc, otherwise the second root gets its chance.
            if (!(onSegment && arc.inside(x, y, t) && (arc.strictlyInside(x, y, t) || !sharedEnd))) {
                x = (P - std::sqrt(D)) / Q;
                y = M * x + N;
            }
        }
    }
    return (x - x1) * (x - x2) + (y - y1) * (y - y2) < t * t && arc.inside(x, y, t);
}

template <class T>
bool intersection2D(T xs1, T ys1, T xc1, T yc1, T xe1, T ye1, T xs2, T ys2, T xc2, T yc2, T xe2, T ye2, T& x,
                    T& y) {
    const T t = tolerance<T>({xs1, ys1, xc1, yc1, xe1, ye1, xs2, ys2, xc2, yc2, xe2, ye2});
    const Arc<T> arc1(xs1, ys1, xc1, yc1, xe1, ye1, t), arc2(xs2, ys2, xc2, yc2, xe2, ye2, t);
    // Both arcs are treated as circles with the radius of their start points; only the angles of
    // Arc are used here, not its semi-axes.
    const T r1 = std::hypot(xs1 - xc1, ys1 - yc1), r2 = std::hypot(xs2 - xc2, ys2 - yc2);
    const T d = std::hypot(xc2 - xc1, yc2 - yc1);
    if (d < t) {
        if (std::fabs(r1 - r2) >= t) return false;
        // On the same circle, an end of one arc strictly inside the other is returned: 0..90 and
        // 45..180 degrees give the end of the first. Identical arcs give false.
        if (arc2.as < arc1.as && arc1.as < arc2.ae) {
            x = xs1;
            y = ys1;
        } else if (arc2.as < arc1.ae && arc1.ae < arc2.ae) {
            x = xe1;
            y = ye1;
        } else if (arc1.as < arc2.as && arc2.as < arc1.ae) {
            x = xs2;
            y = ys2;
        } else if (arc1.as < arc2.ae && arc2.ae < arc1.ae) {
            x = xe2;
            y = ye2;
        } else {
            return false;
        }
        return true;
    }
    // Distance from the first centre to the common chord, k being half the chord. Radii 5 and
    // centres (0,0), (6,0) give h = 3, k = 4 and the points (3,4), (3,-4).
    const T h = (d * d + r1 * r1 - r2 * r2) / (2.0 * d);
    // The circles lie apart or one inside the other; this must precede the square root.
    if (r1 * r1 < h * h) return false;
    const T phi = std::atan2(yc2 - yc1, xc2 - xc1);
    const T fx = xc1 + h * std::cos(phi), fy = yc1 + h * std::sin(phi);
    const T k = std::sqrt(r1 * r1 - h * h);
    x = fx - k * std::sin(phi);
    y = fy + k * std::cos(phi);
    const bool sharedEnd = (xs1 == xs2 && ys1 == ys2) || (xs1 == xe2 && ys1 == ye2) || (xe1 == xs2 && ye1 == ys2) ||
                           (xe1 == xe2 && ye1 == ye2);
    if (arc1.inside(x, y, t) && arc2.inside(x, y, t) && (arc2.strictlyInside(x, y, t) || !sharedEnd)) return true;
    x = fx + k * std::sin(phi);
    y = fy - k * std::cos(phi);
    return arc1.inside(x, y, t) && arc2.inside(x, y, t);
}

// Replaces v by t * v. The sum is collected in w because v is still being read; v needs as many
// entries as t has columns and leaves with three.
template <class T>
void transformLocals(Matrix<T>& t, Vector<T>& v) {
    T w[3];
    for (int i = 0; i < 3; ++i) {
        w[i] = 0;
        for (int j = 0; j < t[i].size(); ++j) w[i] += t[i][j] * v[j];
    }
    v.resize(3);
    for (int i = 0; i < 3; ++i) v[i] = w[i];
}

// Replaces v by the transpose of t times v, which undoes transformLocals when t is a 3 x 3
// rotation.
template <class T>
void transformGlobals(Matrix<T>& t, Vector<T>& v) {
    T w[3];
    for (int j = 0; j < 3; ++j) w[j] = v[0] * t[0][j] + v[1] * t[1][j] + v[2] * t[2][j];
    v.resize(3);
    for (int j = 0; j < 3; ++j) v[j] = w[j];
}

// The template bodies exist only in this source, so another number type needs its own
// instantiations here to link.
template bool intersection2D<double>(double, double, double, double, double, double, double&, bool);
template bool intersection2D<double>(double, double, double, double, double, double, double, double, double&);
template bool intersection2D<double>(double, double, double, double, double, double, double, double, double&,
                                     double&, bool);
template bool intersection2D<double>(double, double, double, double, double, double, double, double, double,
                                     double, double&, double&);
template bool intersection2D<double>(double, double, double, double, double, double, double, double, double,
                                     double, double, double, double&, double&);
template void transformLocals<double>(Matrix<double>&, Vector<double>&);
template void transformGlobals<double>(Matrix<double>&, Vector<double>&);

}  // namespace kelo

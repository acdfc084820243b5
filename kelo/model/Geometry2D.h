#pragma once

#include "kelo/core/Matrix.h"
#include "kelo/core/Vector.h"

namespace kelo {

// Plane intersections of points, straight segments and arcs. An arc is given by its start, centre and end
// and runs counter-clockwise from start to end; it is circular when both ends lie at the same distance from
// the centre, otherwise the ellipse with axes along x and y about the centre through both ends. Every test
// uses one tolerance: 1e-6 times the largest coordinate magnitude passed in (1.0 when all are tiny). No
// overload throws: a failure is the false result, and outputs may have been written before it.

// Does (x, y) lie on the segment (x1, y1)-(x2, y2)? r = its parameter, 0 at the first end and 1 at the
// second; with strict, the ends themselves do not count.
template <class T>
bool intersection2D(T x, T y, T x1, T y1, T x2, T y2, T& r, bool strict);

// Does (x, y) lie on the arc? r = its relative angular position on the arc.
template <class T>
bool intersection2D(T x, T y, T xs, T ys, T xc, T yc, T xe, T ye, T& r);

// Intersection (x, y) of the lines through segments 1-2 and 3-4; with within, only a point on both segments.
template <class T>
bool intersection2D(T x1, T y1, T x2, T y2, T x3, T y3, T x4, T y4, T& x, T& y, bool within);

// Intersection (x, y) of the segment 1-2 with an arc.
template <class T>
bool intersection2D(T x1, T y1, T x2, T y2, T xs, T ys, T xc, T yc, T xe, T ye, T& x, T& y);

// Intersection (x, y) of two circular arcs.
template <class T>
bool intersection2D(T xs1, T ys1, T xc1, T yc1, T xe1, T ye1, T xs2, T ys2, T xc2, T yc2, T xe2, T ye2, T& x,
                    T& y);

// v becomes T v (three components).
template <class T>
void transformLocals(Matrix<T>& t, Vector<T>& v);

// v becomes T^T v (three components).
template <class T>
void transformGlobals(Matrix<T>& t, Vector<T>& v);

}  // namespace kelo

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "kelo/core/Vector.h"

namespace kelo {

class Point;

// The points of a model as the reader looks them up: by identifier, and by place for the test of coincident
// points. Both lookups take constant time, so that a text of n points reads in time proportional to n. The
// index follows a list of points that only grows at its end.
class PointIndex {
public:
    // Points closer than this in every coordinate coincide.
    static constexpr double near_ = 1e-6;

    // Indexes the list afresh.
    void rebuild(const Vector<Point*>& points);
    // Brings the index up to the list: the points appended since, or the whole list again when it is shorter
    // than what was indexed.
    void follow(const Vector<Point*>& points);
    // The first point of the list with the identifier, null when none.
    Point* find(int id) const;
    // The position of the first indexed point that has as many coordinates as x, each nearer than near_ to
    // x's; -1 when none.
    int coincident(const Vector<double>& x, const Vector<Point*>& points) const;

private:
    using Cell = std::array<std::int64_t, 3>;
    struct CellHash {
        std::size_t operator()(const Cell& c) const;
    };
    // The cell of a place; `exact` tells the coordinates so large that only an equal one is near them.
    static Cell cellOf(const Vector<double>& x, std::array<bool, 3>& exact);
    void add(const Vector<Point*>& points, int position);

    std::unordered_map<int, Point*> ids_;
    std::unordered_multimap<Cell, int, CellHash> cells_;
    int count_ = 0;  // points of the list taken in
};

}  // namespace kelo

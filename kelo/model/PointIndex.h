#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "kelo/core/Vector.h"
#include "kelo/model/IdIndex.h"

namespace kelo {

class Point;

// The points of a model as the readers look them up: by identifier, and by place (a coincident point, the
// point nearest to given coordinates). Each lookup takes a time that does not grow with the number of points,
// so that a text of n points reads in time proportional to n. The index follows a list of points that grows
// at its end, as IdIndex does.
//
// Places are kept in grids of cells whose width is a power of two no smaller than the reach of the lookups
// that use them: the points near a place then lie in its cell or in the neighbouring ones. A grid is made when
// a lookup first needs its width; a few widths are kept, and a lookup whose width is not among them uses the
// next wider grid, which holds the same points in larger cells. Points packed closer together than the reach
// of a lookup are all compared with its place, one by one.
class PointIndex {
public:
    // Points closer than this in every coordinate coincide.
    static constexpr double near_ = 1e-6;

    // Indexes the list afresh.
    void rebuild(const Vector<Point*>& points);
    // Brings the index up to the list.
    void follow(const Vector<Point*>& points);
    // The first point of the list with the identifier, null when none.
    Point* find(int id) const { return ids_.find(id); }
    // The largest identifier above zero among the points taken in; 0 when none is.
    int largestId() const { return largestId_; }
    // The position of the first point taken in that has as many coordinates as x, each nearer than near_ to
    // x's; -1 when none.
    int coincident(const Vector<double>& x, const Vector<Point*>& points);
    // The position of the point taken in that is nearest to x, by the distance, among those that have as many
    // coordinates as x, each nearer than reach to x's, and lie nearer than `farthest`; the first of the list
    // among equally near ones; -1 when none.
    int nearest(const Vector<double>& x, double reach, double farthest, const Vector<Point*>& points);

private:
    using Cell = std::array<std::int64_t, 3>;
    struct CellHash {
        std::size_t operator()(const Cell& c) const;
    };
    struct Grid {
        int exponent;  // cells 2^exponent wide
        std::unordered_multimap<Cell, int, CellHash> cells;
        int count;     // points taken in
    };
    // Grids kept at most: widths from one to 128 times the narrowest.
    static constexpr std::size_t maxGrids_ = 8;

    // The cell of a place in a grid; `exact` tells the coordinates so large that only an equal one is nearer
    // than a cell's width to them.
    static Cell cellOf(const Vector<double>& x, int exponent, std::array<bool, 3>& exact);
    // The grid for lookups of that reach (> 0), brought up to the points taken in.
    Grid& gridFor(double reach, const Vector<Point*>& points);
    // Calls visit with the position of every point taken in that may lie nearer than reach (> 0) to x in
    // every coordinate, each once, in no particular order.
    template <class Visit>
    void candidates(const Vector<double>& x, double reach, const Vector<Point*>& points, Visit visit);

    IdIndex<Point> ids_;
    int largestId_ = 0;
    int scanned_ = 0;  // points whose identifier largestId_ has seen
    std::vector<Grid> grids_;
};

}  // namespace kelo

#include "kelo/model/PointIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "kelo/model/Point.h"

namespace kelo {

namespace {

// The exponent of the narrowest power of two no smaller than the reach (> 0).
int exponentFor(double reach) {
    int e = 0;
    const double mantissa = std::frexp(reach, &e);
    return mantissa == 0.5 ? e - 1 : e;
}

}  // namespace

std::size_t PointIndex::CellHash::operator()(const Cell& c) const {
    std::uint64_t h = 1469598103934665603ULL;
    for (std::int64_t v : c) {
        h ^= static_cast<std::uint64_t>(v);
        h *= 1099511628211ULL;
        h ^= h >> 29;
    }
    return static_cast<std::size_t>(h);
}

PointIndex::Cell PointIndex::cellOf(const Vector<double>& x, int exponent, std::array<bool, 3>& exact) {
    // From 2^53 cell widths on, two different coordinates differ by a cell's width at least: they are near only
    // when equal, and such a coordinate keys its cell by its bits. Below, the cell number is exact (the width is
    // a power of two) and fits a 64-bit integer with room for its neighbours.
    const double large = std::ldexp(1.0, exponent + 53);
    Cell cell{0, 0, 0};
    exact = {true, true, true};
    for (int k = 0; k < x.size() && k < 3; ++k) {
        const double v = x[k];
        const std::size_t j = std::size_t(k);
        exact[j] = !(std::fabs(v) < large);
        if (exact[j]) {
            std::memcpy(&cell[j], &v, sizeof v);
        } else {
            cell[j] = static_cast<std::int64_t>(std::floor(std::ldexp(v, -exponent)));
        }
    }
    return cell;
}

void PointIndex::rebuild(const Vector<Point*>& points) {
    grids_.clear();
    largestId_ = 0;
    scanned_ = 0;
    ids_.rebuild(points);
    follow(points);
}

void PointIndex::follow(const Vector<Point*>& points) {
    if (ids_.stale(points)) {
        rebuild(points);
        return;
    }
    ids_.follow(points);
    for (; scanned_ < ids_.count(); ++scanned_)
        if (points[scanned_]->id_ > largestId_) largestId_ = points[scanned_]->id_;
}

PointIndex::Grid& PointIndex::gridFor(double reach, const Vector<Point*>& points) {
    const int exponent = exponentFor(reach);
    Grid* grid = nullptr;
    for (Grid& g : grids_)
        if (g.exponent == exponent) grid = &g;
    if (!grid && grids_.size() < maxGrids_) {
        grids_.push_back(Grid{exponent, {}, 0});
        grid = &grids_.back();
    }
    // The narrowest of the wider grids serves as well; without one, the narrowest grid makes way.
    if (!grid)
        for (Grid& g : grids_)
            if (g.exponent > exponent && (!grid || g.exponent < grid->exponent)) grid = &g;
    if (!grid) {
        grid = &*std::min_element(grids_.begin(), grids_.end(),
                                  [](const Grid& a, const Grid& b) { return a.exponent < b.exponent; });
        grid->cells.clear();
        grid->exponent = exponent;
        grid->count = 0;
    }
    std::array<bool, 3> exact;
    for (; grid->count < ids_.count(); ++grid->count)
        grid->cells.emplace(cellOf(points[grid->count]->coordinates_, grid->exponent, exact), grid->count);
    return *grid;
}

template <class Visit>
void PointIndex::candidates(const Vector<double>& x, double reach, const Vector<Point*>& points, Visit visit) {
    if (x.size() > 3 || !(reach < std::numeric_limits<double>::infinity())) {
        for (int i = 0; i < ids_.count(); ++i) visit(i);
        return;
    }
    const Grid& grid = gridFor(reach, points);
    std::array<bool, 3> exact;
    const Cell centre = cellOf(x, grid.exponent, exact);
    for (int a = -1; a <= 1; ++a) {
        if (exact[0] && a != 0) continue;
        for (int b = -1; b <= 1; ++b) {
            if (exact[1] && b != 0) continue;
            for (int c = -1; c <= 1; ++c) {
                if (exact[2] && c != 0) continue;
                const Cell cell = {centre[0] + a, centre[1] + b, centre[2] + c};
                auto range = grid.cells.equal_range(cell);
                for (auto it = range.first; it != range.second; ++it) visit(it->second);
            }
        }
    }
}

int PointIndex::coincident(const Vector<double>& x, const Vector<Point*>& points) {
    const int n = x.size();
    int first = -1;
    candidates(x, near_, points, [&](int position) {
        if (first >= 0 && position > first) return;
        const Vector<double>& y = points[position]->coordinates_;
        if (y.size() != n) return;
        for (int k = 0; k < n; ++k)
            if (!(std::fabs(x[k] - y[k]) < near_)) return;
        first = position;
    });
    return first;
}

int PointIndex::nearest(const Vector<double>& x, double reach, double farthest, const Vector<Point*>& points) {
    // A point further than `farthest` in one coordinate is further than it altogether.
    const double box = std::min(reach, farthest);
    if (!(box > 0.0)) return -1;
    const int n = x.size();
    int found = -1;
    double best = farthest;
    candidates(x, box, points, [&](int position) {
        const Vector<double>& y = points[position]->coordinates_;
        if (y.size() != n) return;
        double sum = 0.0;
        for (int k = 0; k < n; ++k) {
            const double gap = y[k] - x[k];
            if (!(std::fabs(gap) < reach)) return;
            sum += gap * gap;
        }
        const double distance = std::sqrt(sum);
        if (distance < best || (distance == best && found >= 0 && position < found)) {
            best = distance;
            found = position;
        }
    });
    return found;
}

}  // namespace kelo

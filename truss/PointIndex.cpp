#include "truss/PointIndex.h"

#include <cmath>
#include <cstring>

#include "kelo/model/Point.h"

namespace kelo {

namespace {

// Cells twice as wide as the nearness, so that two near coordinates always fall in the same or in
// neighbouring cells, rounding of the division included.
constexpr double cellWidth = 2.0 * PointIndex::near_;
// From this size on, two different coordinates differ by more than the nearness: they are near only when
// equal. Below it the cell number fits a 64-bit integer with room to spare.
constexpr double exactFrom = 1099511627776.0;  // 2^40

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

PointIndex::Cell PointIndex::cellOf(const Vector<double>& x, std::array<bool, 3>& exact) {
    Cell cell{0, 0, 0};
    exact = {true, true, true};
    for (int k = 0; k < x.size() && k < 3; ++k) {
        const double v = x[k];
        exact[std::size_t(k)] = !(std::fabs(v) < exactFrom);
        if (exact[std::size_t(k)]) {
            std::memcpy(&cell[std::size_t(k)], &v, sizeof v);
        } else {
            cell[std::size_t(k)] = static_cast<std::int64_t>(std::floor(v / cellWidth));
        }
    }
    return cell;
}

void PointIndex::rebuild(const Vector<Point*>& points) {
    ids_.clear();
    cells_.clear();
    count_ = 0;
    follow(points);
}

void PointIndex::follow(const Vector<Point*>& points) {
    if (points.size() < count_) {
        rebuild(points);
        return;
    }
    for (; count_ < points.size(); ++count_) add(points, count_);
}

void PointIndex::add(const Vector<Point*>& points, int position) {
    Point* point = points[position];
    ids_.emplace(point->id_, point);
    std::array<bool, 3> exact;
    cells_.emplace(cellOf(point->coordinates_, exact), position);
}

Point* PointIndex::find(int id) const {
    auto found = ids_.find(id);
    return found == ids_.end() ? nullptr : found->second;
}

int PointIndex::coincident(const Vector<double>& x, const Vector<Point*>& points) const {
    const int n = x.size();
    auto near = [&](int position) {
        const Vector<double>& y = points[position]->coordinates_;
        if (y.size() != n) return false;
        for (int k = 0; k < n; ++k)
            if (!(std::fabs(x[k] - y[k]) < near_)) return false;
        return true;
    };
    int first = -1;
    if (n > 3) {
        for (int i = 0; i < count_ && first < 0; ++i)
            if (near(i)) first = i;
        return first;
    }
    std::array<bool, 3> exact;
    const Cell centre = cellOf(x, exact);
    Cell cell;
    for (int a = -1; a <= 1; ++a) {
        if (exact[0] && a != 0) continue;
        for (int b = -1; b <= 1; ++b) {
            if (exact[1] && b != 0) continue;
            for (int c = -1; c <= 1; ++c) {
                if (exact[2] && c != 0) continue;
                cell = {centre[0] + a, centre[1] + b, centre[2] + c};
                auto range = cells_.equal_range(cell);
                for (auto it = range.first; it != range.second; ++it)
                    if ((first < 0 || it->second < first) && near(it->second)) first = it->second;
            }
        }
    }
    return first;
}

}  // namespace kelo

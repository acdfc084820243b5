#include "kelo/analysis/ModelIndex.h"

#include <algorithm>

#include "kelo/model/Line.h"

namespace kelo {

void LineHolders::follow(const Vector<Line*>& list, int ends) {
    if (list.size() < count_ || (count_ > 0 && list[count_ - 1] != last_) || ends != ends_) {
        clear();
        ends_ = ends;
    }
    for (; count_ < list.size(); ++count_) {
        const Line* line = list[count_];
        const Vector<Point*>& points = line->points_;
        for (int k = 0; k < points.size() && k < ends_; ++k) places_.emplace(points[k], Place{line, count_, k});
        last_ = line;
    }
}

void LineHolders::clear() {
    places_.clear();
    count_ = 0;
    last_ = nullptr;
}

void LineHolders::gained(const Vector<Line*>& list, int position, int k) {
    if (position >= count_ || k >= ends_) return;
    const Line* line = list[position];
    places_.emplace(line->points_[k], Place{line, position, k});
}

void LineHolders::placesOf(const Vector<Line*>& list, const Point* p) const {
    found_.clear();
    auto range = places_.equal_range(p);
    for (auto it = range.first; it != range.second; ++it) {
        const Place& place = it->second;
        if (place.position >= list.size() || list[place.position] != place.line) continue;
        const Vector<Point*>& points = place.line->points_;
        if (place.k < points.size() && points[place.k] == p) found_.push_back(place);
    }
    std::sort(found_.begin(), found_.end(),
              [](const Place& a, const Place& b) { return a.position != b.position ? a.position < b.position : a.k < b.k; });
}

int LineHolders::first(const Vector<Line*>& list, const Point* p) const {
    placesOf(list, p);
    return found_.empty() ? -1 : found_[0].position;
}

}  // namespace kelo

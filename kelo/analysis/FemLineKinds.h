#pragma once

#include "kelo/model/Line.h"
#include "kelo/model/Point.h"

namespace kelo::detail {

// A spring line whose first two points lie at one place is a rotational spring. Points of different
// dimension, or a coordinate that does not compare, make it a translational one.
inline bool rotationalSpring(const Line* line) {
    if (line->points_.size() < 2) return false;
    const Vector<double>& a = line->points_[0]->coordinates_;
    const Vector<double>& b = line->points_[1]->coordinates_;
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

}  // namespace kelo::detail

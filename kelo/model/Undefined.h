#pragma once

#include <cmath>

namespace kelo {

// The marker of a value that the data has not given: an int holds -2147483647 and a double -2147483647.0.
// A double is undefined while it lies within 1e-15 of the marker.
struct Undefined {
    static constexpr int integer_ = -2147483647;
    static constexpr double real_ = -2147483647.0;

    static bool is(double value) { return std::fabs(value + 2147483647.0) < 1e-15; }
    static bool is(int value) { return value == integer_; }
};

}  // namespace kelo

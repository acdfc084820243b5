// Small joint queries shared by the clean-up passes of the optimization (internal to truss/).
#pragma once

#include <cmath>

#include "kelo/model/Node.h"

namespace kelo::optimization_joints {

// Restrained components of a joint in the truss load state.
inline int restrainedCount(const Node* n, int dimensions) {
    int count = 0;
    for (int k = 0; k < dimensions; ++k)
        if (n->restrained_.rows() > 1 && k < n->restrained_[1].size() && n->restrained_[1][k]) ++count;
    return count;
}

inline double distance(const Node* a, const Node* b) {
    double sum = 0.0;
    for (int k = 0; k < a->coordinates_.size() && k < b->coordinates_.size(); ++k) {
        const double d = a->coordinates_[k] - b->coordinates_[k];
        sum += d * d;
    }
    return std::sqrt(sum);
}

}  // namespace kelo::optimization_joints

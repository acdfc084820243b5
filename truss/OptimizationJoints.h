// Small joint and bar helpers shared by the steps of the optimization (internal to truss/).
#pragma once

#include <cmath>

#include "kelo/model/Node.h"
#include "truss/ElementMatrixBarLinkQor.h"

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

// Switches a bar on with the length and direction of where its joints stand now: a bar that was off while a
// geometry pass moved its joints still holds the old ones, which the linear programme would read.
inline void switchOn(Element* bar) {
    bar->active_ = true;
    static_cast<ElementMatrixBarLinkQor*>(bar)->fullMatricesLocal(false, true);
}

}  // namespace kelo::optimization_joints

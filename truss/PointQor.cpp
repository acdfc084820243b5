#include "truss/PointQor.h"

#include "truss/NodeQor.h"

namespace kelo {

PointQor& PointQor::operator=(const PointQor& other) {
    Point::operator=(other);
    return *this;
}

PointQor::~PointQor() = default;

void PointQor::meshNode(int /*dimensions*/, int /*count*/, int loadStates, int /*values*/) {
    if (node_) return;
    const int n = coordinates_.size();
    NodeQor* joint = new NodeQor(n, loadStates);
    node_ = joint;
    for (int i = 0; i < n; ++i) joint->coordinates_[i] = coordinates_[i];
}

}  // namespace kelo

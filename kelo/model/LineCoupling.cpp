#include "kelo/model/LineCoupling.h"

#include "kelo/model/Point.h"

namespace kelo {

LineCoupling::LineCoupling() {
    geometryKind_ = 0;
    normalLeft_ = false;
}
LineCoupling::~LineCoupling() = default;

// Only gathers the nodes the points already have (null for a point not meshed); it creates none.
void LineCoupling::meshNodes(int, int, int, int, int) {
    if (nodes_.size() > 0) return;
    nodes_.resize(points_.size());
    for (int i = 0; i < points_.size(); ++i) nodes_[i] = points_[i]->node_;
}

void LineCoupling::coordinatesR(double, Vector<double>&) {}
double LineCoupling::lengthR(double) { return 0.0; }
double LineCoupling::normalR(double) { return 0.0; }
void LineCoupling::normalR(double, Vector<double>&) {}

}  // namespace kelo

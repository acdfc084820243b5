#include "kelo/elements/ElementMatrixSpring.h"

#include "kelo/elements/AxialStiffness.h"

#include <cmath>

#include "kelo/model/Node.h"

namespace kelo {

ElementMatrixSpring::ElementMatrixSpring(int dimensions, int dofsPerNode, int loadStates)
    : ElementMatrix(2, dimensions, dofsPerNode, 0, loadStates, 1) {
    type_ = 13;
}

ElementMatrixSpring::~ElementMatrixSpring() = default;

void ElementMatrixSpring::fullMatrices(bool /*onlyGeometry*/) { values_ = nodes_[0]->values_; }

void ElementMatrixSpring::calculateStiffness(int /*option*/) {
    const int d = dimensionCount_;
    const double k = values_[0];
    stiffness_.resize(2 * dofsPerNode_);
    const Vector<double>& a = nodes_[0]->coordinates_;
    const Vector<double>& b = nodes_[1]->coordinates_;
    bool apart = false;
    for (int i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) apart = true;
    if (apart) {
        double sum = 0.0;
        for (int i = 0; i < d; ++i) sum += (b[i] - a[i]) * (b[i] - a[i]);
        double length = std::sqrt(sum);
        double c[3] = {0.0, 0.0, 0.0};
        for (int i = 0; i < d && i < 3; ++i) c[i] = (b[i] - a[i]) / length;
        fillAxialStiffness(stiffness_, d, k, c);
        return;
    }
    // Two frame nodes at one place: the spring joins each rotation of the first node with the same rotation
    // of the second. Coupling different axes would make the spring resist only the sum of the rotations.
    stiffness_ = 0.0;
    const int r = 3 * d - 3;
    for (int i = d; i < r; ++i) {
        stiffness_(i, i) = k;
        stiffness_(r + i, i) = -k;
        stiffness_(r + i, r + i) = k;
    }
}

void ElementMatrixSpring::calculateLoad(int /*state*/) {}

void ElementMatrixSpring::calculateStress(int /*state*/) {}

void ElementMatrixSpring::calculateMass() {}

}  // namespace kelo

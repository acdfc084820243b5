/*
 * Turns a point mass into nodal inertia loads and a share of the total mass, with a zero
 * stiffness. fullMatrices must run first, because the load and mass steps read values_[0], which
 * it copies from the node. calculateLoad then works state by state on the accelerations in
 * bodyForces_.
 */
#include "kelo/elements/ElementMatrixMass.h"

#include "kelo/model/Node.h"

namespace kelo {

ElementMatrixMass::ElementMatrixMass(int dimensions, int loadStates)
    : ElementMatrix(1, dimensions, dimensions, 0, loadStates, 1) {
    type_ = 1;
}

ElementMatrixMass::~ElementMatrixMass() = default;

void ElementMatrixMass::fullMatrices(bool /*onlyGeometry*/) { values_ = nodes_[0]->values_; }

void ElementMatrixMass::calculateStiffness(int /*option*/) {
    stiffness_.resize(dimensionCount_);
    stiffness_ = 0.0;
}

void ElementMatrixMass::calculateLoad(int state) {
    if (state >= bodyForces_.rows()) return;
    const Vector<double>& a = bodyForces_[state];
    bool any = false;
    for (int i = 0; i < a.size(); ++i)
        if (!(a[i] == 0.0)) any = true;
    // An all-zero acceleration leaves fixedEndForces_ untouched, without even a row for the state.
    if (!any) return;
    if (fixedEndForces_.rows() <= state) fixedEndForces_.resize(state + 1);
    Vector<double>& f = fixedEndForces_[state];
    if (f.size() < dofsPerNode_) f.resize(dofsPerNode_, 0.0);
    const double m = values_[0];
    // Fixed-end forces take the opposite sign of the load: mass 2 under acceleration -10 adds +20.
    for (int j = 0; j < dimensionCount_ && j < a.size(); ++j) f[j] -= a[j] * m;
}

void ElementMatrixMass::calculateStress(int /*state*/) {}

void ElementMatrixMass::calculateMass() { mass_ = values_[0]; }

}  // namespace kelo

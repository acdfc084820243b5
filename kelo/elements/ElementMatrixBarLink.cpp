#include "kelo/elements/ElementMatrixBarLink.h"

#include "kelo/elements/AxialStiffness.h"
#include "kelo/elements/StateTables.h"

#include <cmath>

#include "kelo/model/Material.h"
#include "kelo/model/Node.h"

namespace kelo {

using detail::loaded;

ElementMatrixBarLink::ElementMatrixBarLink(int dimensions, int loadStates, int values)
    : ElementMatrixBar(dimensions, dimensions, 1, loadStates, values) {
    type_ = 2;
}

ElementMatrixBarLink::ElementMatrixBarLink(int dimensions, int loadStates, int values, bool distributedLoads)
    : ElementMatrixBar(dimensions, dimensions, 1, loadStates, values, distributedLoads ? loadStates : 0) {
    type_ = 2;
}

ElementMatrixBarLink::~ElementMatrixBarLink() = default;

void ElementMatrixBarLink::fullMatrices(bool onlyGeometry) {
    ElementMatrixBar::fullMatrices(onlyGeometry);
    const Vector<double>& a = nodes_[0]->coordinates_;
    const Vector<double>& b = nodes_[1]->coordinates_;
    Vector<double>& c = rotation_[0];
    c.resize(a.size());
    for (int i = 0; i < a.size(); ++i) c[i] = (b[i] - a[i]) / length_;
}

void ElementMatrixBarLink::calculateStiffness(int /*option*/) {
    const int d = dimensionCount_;
    stiffness_.resize(2 * d);
    const double k = material_->young_ * values_[0] / length_;
    fillAxialStiffness(stiffness_, d, k, &rotation_[0][0]);
}

void ElementMatrixBarLink::calculateLoad(int state) {
    const int d = dimensionCount_;
    const Vector<double>& c = rotation_[0];
    const double area = values_[0];
    auto forces = [this, state]() -> Vector<double>& {
        if (fixedEndForces_.rows() <= state) fixedEndForces_.resize(state + 1);
        Vector<double>& row = fixedEndForces_[state];
        if (row.size() < 2 * dofsPerNode_) row.resize(2 * dofsPerNode_, 0.0);
        return row;
    };
    if (loaded(initialStrains_, state)) {
        Vector<double>& f = forces();
        // The held nodes keep a bar with a free strain from taking it: for a positive strain each force points
        // from its node towards the other end.
        double n = material_->young_ * area * initialStrains_[state][0];
        for (int j = 0; j < d; ++j) {
            f[j] += n * c[j];
            f[d + j] -= n * c[j];
        }
    }
    if (loaded(bodyForces_, state)) {
        Vector<double>& f = forces();
        const Vector<double>& q = bodyForces_[state];
        for (int j = 0; j < d; ++j) {
            double half = q[j] * area * length_ * 0.5;
            f[j] -= half;
            f[d + j] -= half;
        }
    }
}

void ElementMatrixBarLink::displacementX(int state, double x, Vector<double>& out, bool local) {
    const int d = dimensionCount_;
    out.resize(d);
    const Vector<double>& ua = nodes_[0]->displacements_[state];
    const Vector<double>& ub = nodes_[1]->displacements_[state];
    double t = x / length_;
    if (!local) {
        for (int k = 0; k < dofsPerNode_; ++k) out[k] = (1.0 - t) * ua[k] + t * ub[k];
        return;
    }
    const Vector<double>& c = rotation_[0];
    double axial = 0.0;
    for (int k = 0; k < dofsPerNode_; ++k) axial += c[k] * ((1.0 - t) * ua[k] + t * ub[k]);
    out[0] = axial;
}

void ElementMatrixBarLink::stressX(int state, double /*x*/, Vector<double>& out) {
    out[0] = -stresses_[state][0][0];
}

void ElementMatrixBarLink::stressMax(int state, int /*component*/, Vector<double>& values,
                                     Vector<double>& positions) {
    values = 0.0;
    positions = -1.0;
    double n = -stresses_[state][0][0];
    if (std::fabs(n) < 1e-6) n = 0.0;
    positions[0] = length_ * 0.5;
    values[0] = n;
}

void ElementMatrixBarLink::stressNul(int /*state*/, int /*component*/, Vector<double>& positions) {
    positions = -1.0;
}

}  // namespace kelo

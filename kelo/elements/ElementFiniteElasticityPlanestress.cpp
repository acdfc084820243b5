#include "kelo/elements/ElementFiniteElasticityPlanestress.h"

#include <cmath>

#include "kelo/model/Material.h"

namespace kelo {

ElementFiniteElasticityPlanestress::ElementFiniteElasticityPlanestress(int nodes, int states)
    : ElementFiniteElasticity(nodes, 2, 2, 3, states, 1) {
    type_ = 15;
}

ElementFiniteElasticityPlanestress::~ElementFiniteElasticityPlanestress() = default;

void ElementFiniteElasticityPlanestress::calculateGeometry(double r, double s, double /*t*/) {
    int n = nodes_.size();
    geometry_.resize(3, 2 * n);
    geometry_ = 0.0;
    Matrix<double> G(2, n);
    shape_.globalDerivative(r, s, coordinates_, G);
    setInPlaneStrainRows(G, 2);
}

void ElementFiniteElasticityPlanestress::calculateElasticity() {
    double E = material_->young_, nu = material_->poisson_;
    elasticity_.resize(3);
    elasticity_ = 1.0, nu, 1.0, 0.0, 0.0, (1.0 - nu) / 2.0;
    double factor = E / (1.0 - nu * nu);
    for (int i = 0; i < elasticity_.count_; ++i) elasticity_.data_[i] *= factor;
}

double ElementFiniteElasticityPlanestress::calculateEquivalentStress(Vector<double>& stress) {
    double sx = stress[0], sy = stress[1], txy = stress[2];
    return std::sqrt((sx * sx + sy * sy + (sx - sy) * (sx - sy) + 6.0 * txy * txy) / 2.0);
}

}  // namespace kelo

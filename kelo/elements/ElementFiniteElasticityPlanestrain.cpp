#include "kelo/elements/ElementFiniteElasticityPlanestrain.h"

#include <cmath>

#include "kelo/model/Material.h"

namespace kelo {

ElementFiniteElasticityPlanestrain::ElementFiniteElasticityPlanestrain(int nodes, int states)
    : ElementFiniteElasticity(nodes, 2, 2, 4, states, 0) {
    type_ = 16;
}

ElementFiniteElasticityPlanestrain::~ElementFiniteElasticityPlanestrain() = default;

void ElementFiniteElasticityPlanestrain::calculateGeometry(double r, double s, double /*t*/) {
    int n = nodes_.size();
    geometry_.resize(4, 2 * n);
    geometry_ = 0.0;
    Matrix<double> G(2, n);
    shape_.globalDerivative(r, s, coordinates_, G);
    for (int k = 0; k < n; ++k) {
        double dx = G[0][k], dy = G[1][k];
        geometry_[0][2 * k] = dx;
        geometry_[1][2 * k + 1] = dy;
        geometry_[3][2 * k] = dy;
        geometry_[3][2 * k + 1] = dx;
    }
}

void ElementFiniteElasticityPlanestrain::calculateElasticity() {
    double E = material_->young_, nu = material_->poisson_;
    elasticity_.resize(4);
    elasticity_ = 1.0 - nu, nu, 1.0 - nu, nu, nu, 1.0 - nu, 0.0, 0.0, 0.0, 0.5 - nu;
    double factor = E / ((1.0 + nu) * (1.0 - 2.0 * nu));
    for (int i = 0; i < elasticity_.count_; ++i) elasticity_.data_[i] *= factor;
}

double ElementFiniteElasticityPlanestrain::calculateEquivalentStress(Vector<double>& stress) {
    double a = stress[0], b = stress[1], c = stress[2], t = stress[3];
    return std::sqrt(((a - b) * (a - b) + (b - c) * (b - c) + (a - c) * (a - c) + 6.0 * t * t) / 2.0);
}

}  // namespace kelo

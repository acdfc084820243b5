#include "kelo/elements/ElementFiniteElasticityAxisymmetric.h"

#include <cmath>

#include "kelo/model/Material.h"

namespace kelo {

ElementFiniteElasticityAxisymmetric::ElementFiniteElasticityAxisymmetric(int nodes, int states)
    : ElementFiniteElasticity(nodes, 2, 2, 4, states, 0) {
    type_ = 17;
}

ElementFiniteElasticityAxisymmetric::~ElementFiniteElasticityAxisymmetric() = default;

void ElementFiniteElasticityAxisymmetric::calculateGeometry(double r, double s, double /*t*/) {
    int n = nodes_.size();
    geometry_.resize(4, 2 * n);
    geometry_ = 0.0;
    Matrix<double> G(2, n);
    Vector<double> N(n);
    auto evaluate = [&](double rr, double ss) {
        shape_.function(rr, ss, N);
        shape_.globalDerivative(rr, ss, coordinates_, G);
        double R = 0.0;
        for (int k = 0; k < n; ++k) R += N[k] * coordinates_[k][0];
        return R;
    };
    // On the axis the hoop strain u/r has no value of its own: take the point 0.1 away, first along r, then
    // along s.
    double R = evaluate(r, s);
    if (std::fabs(R) < 1e-12) {
        R = evaluate(r == 1.0 ? r - 0.1 : r + 0.1, s);
        if (std::fabs(R) < 1e-12) R = evaluate(r, s == 1.0 ? s - 0.1 : s + 0.1);
    }
    for (int k = 0; k < n; ++k) {
        double dx = G[0][k], dy = G[1][k];
        geometry_[0][2 * k] = dx;
        geometry_[1][2 * k + 1] = dy;
        geometry_[2][2 * k] = N[k] / R;
        geometry_[3][2 * k] = dy;
        geometry_[3][2 * k + 1] = dx;
    }
}

void ElementFiniteElasticityAxisymmetric::calculateElasticity() {
    double E = material_->young_, nu = material_->poisson_;
    elasticity_.resize(4);
    elasticity_ = 1.0 - nu, nu, 1.0 - nu, nu, nu, 1.0 - nu, 0.0, 0.0, 0.0, 0.5 - nu;
    double factor = E / ((1.0 + nu) * (1.0 - 2.0 * nu));
    for (int i = 0; i < elasticity_.count_; ++i) elasticity_.data_[i] *= factor;
}

double ElementFiniteElasticityAxisymmetric::calculateEquivalentStress(Vector<double>& stress) {
    double a = stress[0], b = stress[1], c = stress[2], t = stress[3];
    return std::sqrt(((a - b) * (a - b) + (b - c) * (b - c) + (a - c) * (a - c) + 6.0 * t * t) / 2.0);
}

}  // namespace kelo

#include "kelo/elements/ElementFiniteElasticityAxisymmetric.h"

#include <cmath>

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
    setInPlaneStrainRows(G, 3);
    for (int k = 0; k < n; ++k) geometry_[2][2 * k] = N[k] / R;
}

void ElementFiniteElasticityAxisymmetric::calculateElasticity() {
    setPlaneStrainElasticity();
}

double ElementFiniteElasticityAxisymmetric::calculateEquivalentStress(Vector<double>& stress) {
    return equivalentStressPlaneStrain(stress);
}

}  // namespace kelo

#include "kelo/elements/ElementFiniteElasticityPlanestrain.h"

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
    setInPlaneStrainRows(G, 3);
}

void ElementFiniteElasticityPlanestrain::calculateElasticity() {
    setPlaneStrainElasticity();
}

double ElementFiniteElasticityPlanestrain::calculateEquivalentStress(Vector<double>& stress) {
    return equivalentStressPlaneStrain(stress);
}

}  // namespace kelo

#pragma once

#include "kelo/elements/ElementFiniteElasticity.h"

namespace kelo {

// Plane strain per unit thickness (type 16): strains ex, ey, ez (always 0), gxy and stresses sx, sy, sz, txy,
// with sz = nu (sx + sy) after every stress evaluation.
class ElementFiniteElasticityPlanestrain : public ElementFiniteElasticity {
public:
    ElementFiniteElasticityPlanestrain(int nodes, int states);
    ElementFiniteElasticityPlanestrain(const ElementFiniteElasticityPlanestrain& other) = default;
    ElementFiniteElasticityPlanestrain& operator=(const ElementFiniteElasticityPlanestrain& other) = default;
    ~ElementFiniteElasticityPlanestrain() override;

    void calculateGeometry(double r, double s, double t) override;
    void calculateElasticity() override;
    // Von Mises stress.
    double calculateEquivalentStress(Vector<double>& stress) override;
};

}  // namespace kelo

#pragma once

#include "kelo/elements/ElementFiniteElasticity.h"

namespace kelo {

// Plane stress (type 15): strains ex, ey, gxy and stresses sx, sy, txy; one element value, the thickness.
class ElementFiniteElasticityPlanestress : public ElementFiniteElasticity {
public:
    ElementFiniteElasticityPlanestress(int nodes, int states);
    ElementFiniteElasticityPlanestress(const ElementFiniteElasticityPlanestress& other) = default;
    ElementFiniteElasticityPlanestress& operator=(const ElementFiniteElasticityPlanestress& other) = default;
    ~ElementFiniteElasticityPlanestress() override;

    void calculateGeometry(double r, double s, double t) override;
    void calculateElasticity() override;
    // Von Mises stress.
    double calculateEquivalentStress(Vector<double>& stress) override;
};

}  // namespace kelo

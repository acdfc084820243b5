#pragma once

#include "kelo/elements/ElementFiniteElasticity.h"

namespace kelo {

// Solid of revolution (type 17): x is the radius and y the axial coordinate; strains er, ez, etheta, grz and
// stresses sr, sz, stheta, trz. The integrals carry 2 pi r. Points on the axis take their hoop strain from a
// point 0.1 away in natural coordinates.
class ElementFiniteElasticityAxisymmetric : public ElementFiniteElasticity {
public:
    Vector<double> angularVelocities_;   // per state, about the axis of symmetry; a state beyond has none

    ElementFiniteElasticityAxisymmetric(int nodes, int states);
    ElementFiniteElasticityAxisymmetric(const ElementFiniteElasticityAxisymmetric& other) = default;
    ElementFiniteElasticityAxisymmetric& operator=(const ElementFiniteElasticityAxisymmetric& other) = default;
    ~ElementFiniteElasticityAxisymmetric() override;

    void calculateGeometry(double r, double s, double t) override;
    void calculateElasticity() override;
    // Von Mises stress.
    double calculateEquivalentStress(Vector<double>& stress) override;
};

}  // namespace kelo

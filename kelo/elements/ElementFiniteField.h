#pragma once

#include "kelo/elements/ElementFinite.h"

namespace kelo {

// Continuum element of scalar potential problems of the conduction kind (type 14): one degree of freedom per
// node (the potential u), flux q = -k grad u with the material's isotropic conductivity k, sources given as
// the first body-force value per unit volume. Its strains are the components of -grad u, its stresses the flux
// components and its equivalent stress |q|. Two-dimensional elements have unit thickness.
class ElementFiniteField : public ElementFinite {
public:
    ElementFiniteField(int nodes, int dimensions, int states);
    ElementFiniteField(const ElementFiniteField& other) = default;
    ElementFiniteField& operator=(const ElementFiniteField& other) = default;
    ~ElementFiniteField() override;

    // B = -grad N, so that D B u is the flux.
    void calculateGeometry(double r, double s, double t) override;
    // D = k I.
    void calculateElasticity() override;
    // |q|.
    double calculateEquivalentStress(Vector<double>& q) override;
    // The integral of the state's potential over the element (its area in two dimensions), not divided by it.
    double calculatePotentialAverage(int state);

    static double functionPotentialAverage3D(double r, double s, double t, void* element, int state);
    static double functionPotentialAverage2D(double r, double s, void* element, int state);
};

}  // namespace kelo

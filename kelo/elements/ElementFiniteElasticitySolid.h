#pragma once

#include "kelo/elements/ElementFiniteElasticity.h"

namespace kelo {

// Three-dimensional solid (type 18), hexahedra: strains ex, ey, ez, gxy, gxz, gyz and the matching stresses.
class ElementFiniteElasticitySolid : public ElementFiniteElasticity {
public:
    ElementFiniteElasticitySolid(int nodes, int states);
    ElementFiniteElasticitySolid(const ElementFiniteElasticitySolid& other) = default;
    ElementFiniteElasticitySolid& operator=(const ElementFiniteElasticitySolid& other) = default;
    ~ElementFiniteElasticitySolid() override;

    void calculateGeometry(double r, double s, double t) override;
    void calculateElasticity() override;
    // Von Mises stress from the principal stresses.
    double calculateEquivalentStress(Vector<double>& stress) override;
};

}  // namespace kelo

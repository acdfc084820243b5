#include "kelo/elements/ElementFiniteElasticity.h"

#include <cmath>

namespace kelo {

ElementFiniteElasticity::ElementFiniteElasticity(int nodes, int dimensions, int dofsPerNode, int stressComponents,
                                                 int states, int values)
    : ElementFinite(nodes, dimensions, dofsPerNode, stressComponents, states, values) {}

ElementFiniteElasticity::~ElementFiniteElasticity() = default;

double ElementFiniteElasticity::principalStress(int which, Vector<double>& stress) {
    double shear;
    if (stress.size() == 3) shear = stress[2];
    else if (stress.size() == 4) shear = stress[3];
    else return 0.0;
    double centre = (stress[0] + stress[1]) / 2.0;
    double half = (stress[0] - stress[1]) / 2.0;
    double radius = std::sqrt(half * half + shear * shear);
    if (which == 1) return centre + radius;
    if (which == 2) return centre - radius;
    if (which == 3) return stress.size() == 4 ? stress[2] : 0.0;
    return 0.0;
}

}  // namespace kelo

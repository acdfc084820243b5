#include "kelo/elements/ElementFiniteElasticity.h"

#include <cmath>

#include "kelo/model/Material.h"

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

void ElementFiniteElasticity::setInPlaneStrainRows(Matrix<double>& G, int shearRow) {
    const int n = nodes_.size();
    for (int k = 0; k < n; ++k) {
        double dx = G[0][k], dy = G[1][k];
        geometry_[0][2 * k] = dx;
        geometry_[1][2 * k + 1] = dy;
        geometry_[shearRow][2 * k] = dy;
        geometry_[shearRow][2 * k + 1] = dx;
    }
}

void ElementFiniteElasticity::setPlaneStrainElasticity() {
    double E = material_->young_, nu = material_->poisson_;
    elasticity_.resize(4);
    elasticity_ = 1.0 - nu, nu, 1.0 - nu, nu, nu, 1.0 - nu, 0.0, 0.0, 0.0, 0.5 - nu;
    double factor = E / ((1.0 + nu) * (1.0 - 2.0 * nu));
    for (int i = 0; i < elasticity_.count_; ++i) elasticity_.data_[i] *= factor;
}

double ElementFiniteElasticity::equivalentStressPlaneStrain(Vector<double>& stress) {
    double a = stress[0], b = stress[1], c = stress[2], t = stress[3];
    return std::sqrt(((a - b) * (a - b) + (b - c) * (b - c) + (a - c) * (a - c) + 6.0 * t * t) / 2.0);
}

}  // namespace kelo

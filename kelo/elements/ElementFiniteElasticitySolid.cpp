#include "kelo/elements/ElementFiniteElasticitySolid.h"

#include <cmath>

#include "kelo/model/Material.h"

namespace kelo {

ElementFiniteElasticitySolid::ElementFiniteElasticitySolid(int nodes, int states)
    : ElementFiniteElasticity(nodes, 3, 3, 6, states, 0) {
    type_ = 18;
}

ElementFiniteElasticitySolid::~ElementFiniteElasticitySolid() = default;

void ElementFiniteElasticitySolid::calculateGeometry(double r, double s, double t) {
    int n = nodes_.size();
    geometry_.resize(6, 3 * n);
    geometry_ = 0.0;
    Matrix<double> G(3, n);
    shape_.globalDerivative(r, s, t, coordinates_, G);
    for (int k = 0; k < n; ++k) {
        double dx = G[0][k], dy = G[1][k], dz = G[2][k];
        int c = 3 * k;
        geometry_[0][c] = dx;
        geometry_[1][c + 1] = dy;
        geometry_[2][c + 2] = dz;
        geometry_[3][c] = dy;
        geometry_[3][c + 1] = dx;
        geometry_[4][c] = dz;
        geometry_[4][c + 2] = dx;
        geometry_[5][c + 1] = dz;
        geometry_[5][c + 2] = dy;
    }
}

void ElementFiniteElasticitySolid::calculateElasticity() {
    double E = material_->young_, nu = material_->poisson_;
    double a = 1.0 - nu, g = 0.5 - nu;
    elasticity_.resize(6);
    elasticity_ = a, nu, a, nu, nu, a, 0.0, 0.0, 0.0, g, 0.0, 0.0, 0.0, 0.0, g, 0.0, 0.0, 0.0, 0.0, 0.0, g;
    double factor = E / ((1.0 + nu) * (1.0 - 2.0 * nu));
    for (int i = 0; i < elasticity_.count_; ++i) elasticity_.data_[i] *= factor;
}

double ElementFiniteElasticitySolid::calculateEquivalentStress(Vector<double>& stress) {
    MatrixSym<double> tensor(3, stress[0], stress[3], stress[1], stress[4], stress[5], stress[2]);
    Vector<double> principal(3, 0.0);
    principal.eigen(tensor);
    double a = principal[0], b = principal[1], c = principal[2];
    return std::sqrt(((a - b) * (a - b) + (b - c) * (b - c) + (a - c) * (a - c)) / 2.0);
}

}  // namespace kelo

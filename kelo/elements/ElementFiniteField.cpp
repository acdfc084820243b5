#include "kelo/elements/ElementFiniteField.h"

#include <cmath>

#include "kelo/elements/Gauss.h"
#include "kelo/model/Material.h"
#include "kelo/model/Node.h"

namespace kelo {

ElementFiniteField::ElementFiniteField(int nodes, int dimensions, int states)
    : ElementFinite(nodes, dimensions, 1, dimensions, states, 0) {
    type_ = 14;
}

ElementFiniteField::~ElementFiniteField() = default;

void ElementFiniteField::calculateGeometry(double r, double s, double t) {
    int n = nodes_.size();
    geometry_.resize(dimensionCount_, n);
    Matrix<double> G(dimensionCount_, n);
    if (dimensionCount_ == 3) shape_.globalDerivative(r, s, t, coordinates_, G);
    else shape_.globalDerivative(r, s, coordinates_, G);
    for (int i = 0; i < dimensionCount_; ++i)
        for (int k = 0; k < n; ++k) geometry_[i][k] = -G[i][k];
}

void ElementFiniteField::calculateElasticity() {
    elasticity_.resize(dimensionCount_);
    double k = material_->conductivity_;
    for (int i = 0; i < dimensionCount_; ++i)
        for (int j = 0; j <= i; ++j) elasticity_(i, j) = i == j ? k : 0.0;
}

double ElementFiniteField::calculateEquivalentStress(Vector<double>& q) {
    double sum = 0.0;
    for (int i = 0; i < q.size(); ++i) sum += q[i] * q[i];
    return std::sqrt(sum);
}

double ElementFiniteField::calculatePotentialAverage(int state) {
    int n = (3 * order() + 1) / 2;
    if (dimensionCount_ == 3) return Gauss::integral(functionPotentialAverage3D, n, this, state);
    return Gauss::integral(functionPotentialAverage2D, n, this, state, triangular());
}

double ElementFiniteField::functionPotentialAverage3D(double r, double s, double t, void* element, int state) {
    auto e = static_cast<ElementFiniteField*>(element);
    Vector<double> N(e->nodes_.size());
    e->shape_.function(r, s, t, N);
    double u = 0.0;
    for (int k = 0; k < e->nodes_.size(); ++k) u += N[k] * e->nodes_[k]->displacements_[state][0];
    return u * e->jacobianAt(r, s, t);
}

double ElementFiniteField::functionPotentialAverage2D(double r, double s, void* element, int state) {
    auto e = static_cast<ElementFiniteField*>(element);
    Vector<double> N(e->nodes_.size());
    e->shape_.function(r, s, N);
    double u = 0.0;
    for (int k = 0; k < e->nodes_.size(); ++k) u += N[k] * e->nodes_[k]->displacements_[state][0];
    return u * e->jacobianAt(r, s, 0.0);
}

}  // namespace kelo

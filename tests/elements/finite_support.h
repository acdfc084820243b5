#pragma once

// Small fixtures shared by the continuum-element tests: an element on its own nodes and material, the product
// of its stiffness with a vector, and a dense solve of a few equations.

#include <cmath>
#include <memory>
#include <vector>

#include "kelo/elements/ElementFinite.h"
#include "kelo/model/Material.h"
#include "kelo/model/Node.h"

namespace finite_test {

using Coordinates = std::vector<std::vector<double>>;

// An element of kind El on nodes at the given coordinates, `states` load states, values from each node.
template <class El>
struct Piece {
    kelo::Material material;
    std::vector<std::unique_ptr<kelo::Node>> nodes;
    std::unique_ptr<El> element;

    template <class... Args>
    Piece(const Coordinates& xs, int states, double E, double nu, Args... args) {
        material.young_ = E;
        material.poisson_ = nu;
        element = std::make_unique<El>(static_cast<int>(xs.size()), args..., states);
        int d = element->dimensionCount_;
        for (std::size_t k = 0; k < xs.size(); ++k) {
            auto node = std::make_unique<kelo::Node>(d, element->dofsPerNode_, 1, states, element->values_.size());
            for (int i = 0; i < d; ++i) node->coordinates_[i] = xs[k][i];
            element->nodes_[static_cast<int>(k)] = node.get();
            nodes.push_back(std::move(node));
        }
        element->material_ = &material;
    }

    // Gives every node the element value (the plane-stress thickness) and completes the element.
    void ready(double value = 1.0) {
        for (auto& node : nodes)
            for (int i = 0; i < node->values_.size(); ++i) node->values_[i] = value;
        element->fullMatrices(false);
    }

    // Sets the displacements of a state from a field of the position (one value per dof of the node).
    template <class Field>
    void impose(int state, Field field) {
        for (auto& node : nodes) {
            std::vector<double> u = field(node->coordinates_);
            for (int i = 0; i < element->dofsPerNode_; ++i) node->displacements_[state][i] = u[i];
        }
    }
};

// K u over the element's stiffness.
inline std::vector<double> product(const kelo::Element& e, const std::vector<double>& u) {
    int n = e.stiffness_.rows();
    std::vector<double> f(n, 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) f[i] += e.stiffness_(i, j) * u[j];
    return f;
}

// Solves A x = b by Gaussian elimination with partial pivoting (A small and regular).
inline std::vector<double> solve(std::vector<std::vector<double>> A, std::vector<double> b) {
    int n = static_cast<int>(b.size());
    for (int c = 0; c < n; ++c) {
        int p = c;
        for (int i = c + 1; i < n; ++i)
            if (std::fabs(A[i][c]) > std::fabs(A[p][c])) p = i;
        std::swap(A[c], A[p]);
        std::swap(b[c], b[p]);
        for (int i = c + 1; i < n; ++i) {
            double m = A[i][c] / A[c][c];
            for (int j = c; j < n; ++j) A[i][j] -= m * A[c][j];
            b[i] -= m * b[c];
        }
    }
    std::vector<double> x(n);
    for (int i = n - 1; i >= 0; --i) {
        double s = b[i];
        for (int j = i + 1; j < n; ++j) s -= A[i][j] * x[j];
        x[i] = s / A[i][i];
    }
    return x;
}

}  // namespace finite_test

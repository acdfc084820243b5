#pragma once

// A plane truss model built node by node for the analysis tests: the nodes and bars are given directly, the
// loads and supports written straight into the nodes' per-state tables.

#include <string>
#include <utility>
#include <vector>

#include "kelo/analysis/Fem.h"
#include "kelo/elements/ElementMatrixBarLink.h"
#include "kelo/model/Material.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"

namespace analysistest {

class Truss : public kelo::Fem {
public:
    kelo::Material material;

    // states: the base state, the simple states and the combination states together.
    explicit Truss(int states, double young = 2e11) {
        numStates_ = states;
        material.young_ = young;
    }

    int node(double x, double y) {
        auto* n = new kelo::Node(2, 2, 1, numStates_, 1);
        n->coordinates_[0] = x;
        n->coordinates_[1] = y;
        nodes_.push_back(n);
        return nodes_.size() - 1;
    }

    int bar(int a, int b, double area = 1e-3) {
        auto* e = new kelo::ElementMatrixBarLink(2, numStates_, 1);
        e->material_ = &material;
        e->nodes_[0] = nodes_[a];
        e->nodes_[1] = nodes_[b];
        e->values_[0] = area;
        e->fullMatrices(false);
        elements_.push_back(e);
        searchElementsNodes();
        return elements_.size() - 1;
    }

    // Fixes component dof of node n in the state (0: every state), at the value given.
    void fix(int n, int dof, int state = 0, double value = 0.0) {
        nodes_[n]->restrained_[state][dof] = true;
        nodes_[n]->displacements_[state][dof] = value;
    }

    // A support along the direction at `angle` (radians) from X: the node's first local component is fixed.
    // The model learns of inclined supports from its points, as a read model does (the assembly then keeps
    // every node block whole): a point carries the angle too.
    void incline(int n, double angle, int state = 0) {
        for (kelo::MatrixProf<double>* angles : {&nodes_[n]->angles_, &inclinedPoint().angles_}) {
            if (angles->rows() < numStates_) angles->resize(numStates_);
            (*angles)[state].resize(1, 0.0);
            (*angles)[state][0] = angle;
        }
        fix(n, 0, state);
    }

    void load(int n, int dof, double value, int state) { nodes_[n]->forces_[state][dof] += value; }

    // A combination state t = sum of factor times state.
    void combine(int t, std::vector<std::pair<int, double>> terms) {
        int c = combinations_.rows();
        combinations_.resize(c + 1);
        combinationFactors_.resize(c + 1);
        combinations_[c].resize(static_cast<int>(terms.size()) + 1);
        combinationFactors_[c].resize(static_cast<int>(terms.size()) + 1, 0.0);
        combinations_[c][0] = t;
        for (std::size_t k = 0; k < terms.size(); ++k) {
            combinations_[c][static_cast<int>(k) + 1] = terms[k].first;
            combinationFactors_[c][static_cast<int>(k) + 1] = terms[k].second;
        }
    }

    kelo::Point& inclinedPoint() {
        if (points_.size() == 0) points_.push_back(new kelo::Point());
        return *points_[0];
    }

    double u(int n, int dof, int state) const { return nodes_[n]->displacements_[state][dof]; }
    double force(int n, int dof, int state) const { return nodes_[n]->forces_[state][dof]; }

    int numDimensions() const override { return 2; }
    // The mesh is given: only the nodes' element lists are brought up to date.
    void mesh(kelo::ProgressCallback) override { searchElementsNodes(); }
    // The loads of a state are those of the base state plus its own, straight from the nodes' tables.
    void applyLoads(kelo::ProgressCallback) override {
        for (int i = 0; i < nodes_.size(); ++i) {
            kelo::Node* node = nodes_[i];
            node->loads_.resize(node->forces_.rows());
            for (int r = 1; r < node->forces_.rows(); ++r) {
                node->loads_[r].resize(node->forces_[r].size());
                for (int j = 0; j < node->loads_[r].size(); ++j)
                    node->loads_[r][j] = node->forces_[0][j] + node->forces_[r][j];
            }
        }
    }
    void imposeDisplacements(kelo::ProgressCallback) override {}
};

// The solver settings a test runs under: storage kind and iterative flag.
struct Path {
    const char* name;
    int storage;
    bool iterative;
};

// Every solver path that the build offers.
inline std::vector<Path> paths() {
    std::vector<Path> all = {{"skyline full", 0, false}, {"skyline band", 1, false}, {"skyline profile", 2, false}};
#ifndef QORWIN_X86
    all.push_back({"sparse Cholesky", 3, false});
    all.push_back({"conjugate gradient", 3, true});
#endif
    return all;
}

}  // namespace analysistest

#pragma once

// Small models for the tests of the finite-element model: straight two-point lines that mesh into one
// element (pin-jointed bars with their own area, or any other type code as a placeholder element), a plain
// element with given stiffness, a node that counts its living copies, and a progress hook that records.

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "kelo/analysis/Fem.h"
#include "kelo/core/Error.h"
#include "kelo/elements/ElementMatrixBarLink.h"
#include "kelo/model/Line.h"
#include "kelo/model/LineCoupling.h"
#include "kelo/model/Material.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"
#include "kelo/model/Property.h"

namespace femtest {

using kelo::Element;
using kelo::Fem;
using kelo::Line;
using kelo::Node;
using kelo::Point;
using kelo::Vector;

// A node that counts how many of its kind are alive.
struct CountedNode : Node {
    static inline int alive = 0;
    CountedNode(int d, int dofs, int relations, int states, int values) : Node(d, dofs, relations, states, values) {
        ++alive;
    }
    ~CountedNode() override { --alive; }
};

// A point whose node is a CountedNode carrying one value (a bar takes its own area while that value is 0).
struct TestPoint : Point {
    void meshNode(int dofs, int relations, int states, int values) override {
        if (!node_) {
            int d = coordinates_.size();
            node_ = new CountedNode(d, dofs, relations, states, values < 1 ? 1 : values);
            for (int i = 0; i < d; ++i) node_->coordinates_[i] = coordinates_[i];
        }
    }
};

// An element of n nodes with a given packed stiffness, recording the states it was asked for.
struct TestElement : Element {
    std::vector<int> loadStates;
    std::vector<int> stressStates;
    TestElement(int nodes, int d, int dofs, int type) : Element(nodes, d, dofs, 1, 1, 1) { type_ = type; }
    void calculateStiffness(int) override {}
    void calculateLoad(int state) override { loadStates.push_back(state); }
    void calculateStress(int state) override { stressStates.push_back(state); }
    void calculateMass() override {
        volume_ = 1.0;
        mass_ = 2.0;
    }
};

// A straight line from its first to its last point (kind 1 unless told otherwise), meshed into a single
// element between the two end nodes: a pin-jointed bar of area area_ for type 2, a TestElement otherwise.
struct TestLine : Line {
    double area_ = 1.0;

    TestLine() { geometryKind_ = 1; }

    const Vector<double>& a() const { return points_[0]->coordinates_; }
    const Vector<double>& b() const { return points_[points_.size() - 1]->coordinates_; }

    void meshNodes(int dofs, int relations, int states, int values, int) override {
        for (int k = 0; k < points_.size(); ++k) points_[k]->meshNode(dofs, relations, states, values);
        nodes_.resize(2);
        nodes_[0] = points_[0]->node_;
        nodes_[1] = points_[points_.size() - 1]->node_;
        meshR_.resize(2);
        meshR_[0] = -1.0;
        meshR_[1] = 1.0;
        elementNodes_.resize(1, 2);
        elementNodes_[0][0] = nodes_[0];
        elementNodes_[0][1] = nodes_[1];
    }

    void mesh(int states) override {
        const int d = a().size();
        const int dofs = elementType_ == 2 ? d : 3 * d - 3;
        meshNodes(dofs, dofs, states, 1, 1);
        Element* e = nullptr;
        if (elementType_ == 2) {
            auto* bar = new kelo::ElementMatrixBarLink(d, states, 1);
            bar->values_[0] = area_;
            e = bar;
        } else {
            e = new TestElement(2, d, dofs, elementType_);
        }
        e->material_ = material_;
        e->nodes_[0] = nodes_[0];
        e->nodes_[1] = nodes_[1];
        e->fullMatrices(false);
        elements_.resize(1);
        elements_[0] = e;
    }

    void coordinatesR(double r, Vector<double>& x) override {
        x.resize(a().size());
        for (int i = 0; i < x.size(); ++i) x[i] = a()[i] + (b()[i] - a()[i]) * (r + 1.0) * 0.5;
    }
    double lengthR(double r) override {
        double s = 0.0;
        for (int i = 0; i < a().size(); ++i) s += (b()[i] - a()[i]) * (b()[i] - a()[i]);
        return std::sqrt(s) * (r + 1.0) * 0.5;
    }
    // The tangent turned by +90 degrees when normalLeft_ is set, by -90 otherwise.
    double normalR(double) override {
        double t = std::atan2(b()[1] - a()[1], b()[0] - a()[0]);
        return normalLeft_ ? t + std::numbers::pi / 2 : t - std::numbers::pi / 2;
    }
    void normalR(double r, Vector<double>& n) override {
        double angle = normalR(r);
        n.resize(2);
        n[0] = std::cos(angle);
        n[1] = std::sin(angle);
    }
};

// A model built in code: points, one material, lines, supports and loads per state.
struct TestFem : Fem {
    int clearMeshCalls = 0;

    void clearMesh() override {
        ++clearMeshCalls;
        Fem::clearMesh();
    }

    TestPoint* point(std::vector<double> x) {
        auto* p = new TestPoint();
        p->id_ = points_.size() + 1;
        p->coordinates_.resize(static_cast<int>(x.size()));
        for (int i = 0; i < p->coordinates_.size(); ++i) p->coordinates_[i] = x[i];
        points_.push_back(p);
        return p;
    }

    kelo::Material* material(double young, double density = 1.0) {
        auto* m = new kelo::Material();
        m->id_ = materials_.size() + 1;
        m->young_ = young;
        m->density_ = density;
        materials_.push_back(m);
        return m;
    }

    TestLine* line(Point* from, Point* to, int type, double area = 1.0) {
        auto* l = new TestLine();
        l->id_ = lines_.size() + 1;
        l->elementType_ = type;
        l->area_ = area;
        l->material_ = materials_.size() > 0 ? materials_[0] : nullptr;
        l->points_.push_back(from);
        l->points_.push_back(to);
        lines_.push_back(l);
        return l;
    }

    TestLine* bar(Point* from, Point* to, double area = 1.0) { return line(from, to, 2, area); }

    // The point's rows for a state, made as the readers make them.
    static void rows(Point* p, int state, int components) {
        auto grow = [state, components](auto& table, auto value) {
            if (table.rows() <= state) table.resize(state + 1);
            if (table[state].size() < components) table[state].resize(components, value);
        };
        grow(p->imposed_, 0.0);
        grow(p->restrained_, false);
        if (p->angles_.rows() <= state) p->angles_.resize(state + 1);
        if (p->angles_[state].size() < 1) p->angles_[state].resize(1, 0.0);
    }

    // Restrains component j of p in a state with an imposed value.
    void fix(Point* p, int state, int j, double value = 0.0) {
        rows(p, state, p->coordinates_.size());
        p->restrained_[state][j] = true;
        p->imposed_[state][j] = value;
        states(state);
    }

    void load(Point* p, int state, std::vector<double> f) {
        if (p->globalLoads_.rows() <= state) p->globalLoads_.resize(state + 1);
        p->globalLoads_[state].resize(static_cast<int>(f.size()));
        for (int i = 0; i < static_cast<int>(f.size()); ++i) p->globalLoads_[state][i] = f[i];
        states(state);
    }

    // The state count grows to cover a state.
    void states(int state) {
        if (numStates_ <= state) numStates_ = state + 1;
    }

    // A combination state summing states with factors.
    void combine(int state, std::vector<std::pair<int, double>> terms) {
        int c = combinations_.rows();
        combinations_.resize(c + 1);
        combinationFactors_.resize(c + 1);
        combinations_[c].resize(static_cast<int>(terms.size()) + 1);
        combinationFactors_[c].resize(static_cast<int>(terms.size()) + 1, 0.0);
        combinations_[c][0] = state;
        for (int k = 0; k < static_cast<int>(terms.size()); ++k) {
            combinations_[c][k + 1] = terms[k].first;
            combinationFactors_[c][k + 1] = terms[k].second;
        }
        states(state);
    }
};

// A progress hook that records every call; it answers `due` to the questions.
struct Progress {
    static inline std::vector<std::pair<int, std::string>> calls;
    static inline bool due = false;
    static bool hook(int channel, std::string text) {
        calls.emplace_back(channel, std::move(text));
        return due;
    }
    // The reports, the questions left out.
    static std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (auto& call : calls)
            if (!(call.first == -1 && call.second.empty())) out.push_back(call.second);
        return out;
    }
    static void reset(bool answer) {
        calls.clear();
        due = answer;
    }
};

// The filled entries of a compressed-row matrix as a dense lower triangle (0 where nothing is stored).
inline std::vector<std::vector<double>> dense(const kelo::MatrixCsr<double>& K) {
    std::vector<std::vector<double>> m(K.rows_, std::vector<double>(K.rows_, 0.0));
    for (int r = 0; r < K.rows_; ++r)
        for (long long q = K.rowStart_[r]; q < K.rowStart_[r] + K.used_[r]; ++q)
            m[r][K.slotColumn_[q]] += K.slotValue_[q];
    return m;
}

// A coupling of the given points, owned by the model.
inline kelo::LineCoupling* couple(kelo::Fem& fem, std::vector<Point*> points) {
    auto* coupling = new kelo::LineCoupling();
    for (Point* p : points) coupling->points_.push_back(p);
    fem.couplings_.push_back(coupling);
    return coupling;
}

}  // namespace femtest

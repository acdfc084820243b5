#pragma once

// Plane models built point by point and line by line for the view tests: materials, properties, lines of one
// element type, supports and loads written into the points' and lines' per-state tables, prepared and solved by
// the real analysis.

#include <initializer_list>

#include "kelo/analysis/AnalysisStaticLineal.h"
#include "kelo/analysis/Fem.h"
#include "kelo/model/LinePolynomial.h"
#include "kelo/model/Material.h"
#include "kelo/model/Point.h"
#include "kelo/model/Property.h"

namespace viewtest {

class Model : public kelo::Fem {
public:
    kelo::Material* material;
    kelo::Property* property;

    // states: the base state and the simple states (combinations are added by combine).
    explicit Model(int states) {
        numStates_ = states;
        material = new kelo::Material();
        material->id_ = 1;
        material->young_ = 2.1e11;
        materials_.push_back(material);
        property = new kelo::Property();
        property->id_ = 1;
        property->values_ = kelo::Vector<double>(2, 0.01, 1e-4);
        properties_.push_back(property);
    }

    kelo::Point* point(double x, double y) {
        auto* p = new kelo::Point();
        p->id_ = points_.size() + 1;
        p->coordinates_ = kelo::Vector<double>(2, x, y);
        points_.push_back(p);
        return p;
    }

    // A straight line between two points (indices into points_) meshed into elements of the type.
    kelo::Line* line(int a, int b, int type, int divisions = 1) {
        auto* l = new kelo::LinePolynomial();
        l->id_ = lines_.size() + 1;
        l->elementType_ = type;
        l->divisions_ = divisions;
        l->material_ = material;
        l->properties_.push_back(property);
        l->points_.push_back(points_[a]);
        l->points_.push_back(points_[b]);
        lines_.push_back(l);
        return l;
    }

    // Restrains the listed components of a point (imposed value 0) in a state.
    void support(int p, std::initializer_list<bool> flags, int state = 0) {
        kelo::Point* point = points_[p];
        if (point->restrained_.rows() < numStates_) point->restrained_.resize(numStates_);
        if (point->imposed_.rows() < numStates_) point->imposed_.resize(numStates_);
        point->restrained_[state].resize(static_cast<int>(flags.size()));
        point->imposed_[state].resize(static_cast<int>(flags.size()), 0.0);
        int k = 0;
        for (bool f : flags) point->restrained_[state][k++] = f;
    }

    void load(int p, std::initializer_list<double> values, int state) {
        kelo::Point* point = points_[p];
        if (point->globalLoads_.rows() < numStates_) point->globalLoads_.resize(numStates_);
        point->globalLoads_[state].resize(static_cast<int>(values.size()));
        int k = 0;
        for (double v : values) point->globalLoads_[state][k++] = v;
    }

    // A distributed load slot of a line: one row of values per component, then the distances of the span's
    // start from the line's first point and of its end from the last point.
    void distributed(kelo::Line* l, bool local, std::initializer_list<std::initializer_list<double>> components,
                     int state, double start = 0, double end = 0, int slot = 0) {
        auto& table = local ? l->distributedLocal_ : l->distributedGlobal_;
        if (table.rows() < numStates_) table.resize(numStates_, 50);
        const int columns = static_cast<int>(components.begin()->size());
        kelo::Matrix<double> m(static_cast<int>(components.size()) + 2, columns, 0.0);
        int r = 0;
        for (const auto& row : components) {
            int c = 0;
            for (double v : row) m[r][c++] = v;
            ++r;
        }
        m[r][0] = start;
        m[r + 1][0] = end;
        table[state][slot] = m;
    }

    // A concentrated load on a line: the components, then its distance from the line's first point.
    void punctual(kelo::Line* l, bool local, std::initializer_list<double> values, int state, int slot = 0) {
        auto& table = local ? l->loadsLocal_ : l->loadsGlobal_;
        if (table.rows() < numStates_) table.resize(numStates_, 50);
        kelo::Vector<double> v(static_cast<int>(values.size()));
        int k = 0;
        for (double x : values) v[k++] = x;
        table[state][slot] = v;
    }

    // A combination state made of factor times state for each term.
    void combine(std::initializer_list<std::pair<int, double>> terms) {
        const int c = combinations_.rows();
        combinations_.resize(c + 1);
        combinationFactors_.resize(c + 1);
        combinations_[c].resize(static_cast<int>(terms.size()) + 1);
        combinationFactors_[c].resize(static_cast<int>(terms.size()) + 1, 0.0);
        combinations_[c][0] = numStates_;
        int k = 1;
        for (const auto& [state, factor] : terms) {
            combinations_[c][k] = state;
            combinationFactors_[c][k++] = factor;
        }
        ++numStates_;
    }

    // Completes the data and runs the linear static analysis; the last state is shown.
    void solve() {
        completeData(false);
        kelo::AnalysisStaticLineal analysis(this);
        analysis.analyze(nullptr, true, true, 0.0);
    }
};

// A portal frame 4 wide and 3 high, clamped at both feet: a horizontal force at the top left corner and a
// uniform downward load on the beam, both in state 1. Lines: left column, beam, right column.
inline void portalFrame(Model& m) {
    m.point(0, 0);
    m.point(0, 3);
    m.point(4, 3);
    m.point(4, 0);
    m.line(0, 1, 3, 4);
    m.line(1, 2, 3, 4);
    m.line(2, 3, 3, 4);
    m.support(0, {true, true, true});
    m.support(3, {true, true, true});
    m.load(1, {10e3, 0, 0}, 1);
    m.distributed(m.lines_[1], false, {{0}, {-5e3}}, 1);
}

// Three pin-jointed bars on the points (0, 0), (4, 0) and (2, 2): the bottom bar, then the left and right bars.
inline void threeLinks(Model& m) {
    m.point(0, 0);
    m.point(4, 0);
    m.point(2, 2);
    m.line(0, 1, 2);
    m.line(0, 2, 2);
    m.line(1, 2, 2);
}

}  // namespace viewtest

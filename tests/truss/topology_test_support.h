#pragma once

// Small hand-built trusses for the topology tests: the joints come from the points of a data text (with
// their supports and loads), and only the bars a test names are made, so that every configuration is exactly
// the one drawn in the test.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

#include "femqor_test_support.h"
#include "kelo/elements/Element.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"
#include "truss/ElementMatrixBarLinkQor.h"
#include "truss/FemQor.h"
#include "truss/NodeQor.h"

namespace topology_test {

// A number as the data text writes it ('.' always, every digit kept).
inline std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

struct Joint {
    double x, y;
    const char* support;  // "x y" restraint words of state 1 ("0 0" fixed, "LIBRE 0" a roller), or null
    double fx, fy;        // state-1 load
};

// A free, unloaded joint.
inline Joint at(double x, double y) { return {x, y, nullptr, 0.0, 0.0}; }
inline Joint fixed(double x, double y) { return {x, y, "0 0", 0.0, 0.0}; }
// A roller: y restrained, x free.
inline Joint roller(double x, double y) { return {x, y, "LIBRE 0", 0.0, 0.0}; }
inline Joint loaded(double x, double y, double fx, double fy) { return {x, y, nullptr, fx, fy}; }

// The data text of the joints, with the material, the property of area 1 and the pin-jointed bars; `extra`
// lines follow (optimization settings).
inline std::string layoutText(std::initializer_list<Joint> joints, const std::string& extra = "") {
    std::string text = "PUNTOS\r\n";
    int id = 0;
    for (const Joint& j : joints) text += "   " + std::to_string(++id) + "   " + number(j.x) + "   " +
                                          number(j.y) + "\r\n";
    text += "MATERIALES\r\n   1   YOUNG 210000   DENSIDAD 7850   TENSIÓN 260\r\n";
    text += "PROPIEDADES\r\n   1   1\r\n";
    text += "ELEMENTOS_NODOS\r\n   ARTICULADO   1   1\r\n";
    // Every joint gets a state-1 row so that the load state exists even without supports.
    text += "DESPLAZAMIENTOS_GLOBALES_PUNTOS\r\n";
    id = 0;
    for (const Joint& j : joints) {
        ++id;
        text += "   " + std::to_string(id) + "   1   " + (j.support ? j.support : "LIBRE LIBRE") + "\r\n";
    }
    text += "CARGAS_GLOBALES_PUNTOS\r\n";
    id = 0;
    for (const Joint& j : joints) {
        ++id;
        text += "   " + std::to_string(id) + "   1   " + number(j.fx) + "   " +
                number(j.fy) + "\r\n";
    }
    return text + extra;
}

// Reads the joints into the model and gives each point its joint, in point order, with its supports and
// loads; no bar yet.
inline void buildJoints(kelo::FemQor& model, std::initializer_list<Joint> joints, const std::string& extra = "") {
    femqor_test::useTrussVocabulary();
    ASSERT_FALSE(femqor_test::readText(model, layoutText(joints, extra)));
    const int states = model.numStates_;
    model.nodes_.resize(model.points_.size());
    for (int i = 0; i < model.points_.size(); ++i) {
        model.points_[i]->meshNode(2, 1, states, 5);
        model.nodes_[i] = model.points_[i]->node_;
    }
    model.imposeDisplacements(nullptr);
    model.applyLoads(nullptr);
}

// Adds the bars between the joints of the given 1-based point numbers, first end first; then rebuilds the
// joints' bar lists and the model's measures.
inline void addBars(kelo::FemQor& model, std::initializer_list<std::pair<int, int>> bars) {
    int k = model.elements_.size();
    model.elements_.resize(k + static_cast<int>(bars.size()));
    for (const auto& b : bars) {
        model.elements_[k] = nullptr;
        model.addElementLinkQor(model.elements_[k], model.nodes_[b.first - 1], model.nodes_[b.second - 1]);
        ++k;
    }
    model.searchElementsNodes();
    model.CalcularLimitesMaximos();
}

inline kelo::ElementMatrixBarLinkQor* bar(kelo::FemQor& model, int i) {
    return static_cast<kelo::ElementMatrixBarLinkQor*>(model.elements_[i]);
}

// The bar of the model between two joints (either order), or null.
inline kelo::Element* barBetween(kelo::FemQor& model, const kelo::Node* a, const kelo::Node* b) {
    for (int i = 0; i < model.elements_.size(); ++i) {
        kelo::Element* e = model.elements_[i];
        if ((e->nodes_[0] == a && e->nodes_[1] == b) || (e->nodes_[0] == b && e->nodes_[1] == a)) return e;
    }
    return nullptr;
}

inline int activeBars(kelo::FemQor& model) { return model.numElementosNetos(); }

}  // namespace topology_test

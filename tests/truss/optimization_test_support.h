#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "femqor_test_support.h"
#include "truss/ElementMatrixBarLinkQor.h"
#include "truss/FemQor.h"
#include "truss/NodeQor.h"
#include "truss/OptimizationCompliance.h"

namespace optimization_test {

using femqor_test::lines;

// A joint of a test truss: coordinates, restrained x and y, load, and the vertical limits when it may move.
struct Joint {
    double x, y;
    bool fixedX = false, fixedY = false;
    double loadX = 0.0, loadY = 0.0;
    bool movableY = false;
    double lowerY = 0.0, upperY = 0.0;
    bool movableX = false;
    double lowerX = 0.0, upperX = 0.0;
};

// The material: tension and compression densities and allowable stresses.
struct Steel {
    double densityT = 7850.0, densityC = 7850.0;
    double stressT = 260.0, stressC = 260.0;
};

inline std::string number(double v) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(17);
    out << v;
    return out.str();
}

// The data text of a truss with these joints (points 1, 2, ... in order), one material and one section.
inline std::string trussText(const std::vector<Joint>& joints, const Steel& steel, int iterations,
                             const std::string& extra = "") {
    std::string text = "PUNTOS\r\n";
    for (size_t i = 0; i < joints.size(); ++i)
        text += "   " + std::to_string(i + 1) + "   " + number(joints[i].x) + "   " + number(joints[i].y) + "\r\n";
    text += "MATERIALES\r\n   1   YOUNG 210000   DENSIDAD " + number(steel.densityT) + " " + number(steel.densityC) +
            "   TENSIÓN " + number(steel.stressT) + " " + number(steel.stressC) + "\r\n";
    text += "PROPIEDADES\r\n   1   0.0001\r\nELEMENTOS_NODOS\r\n   ARTICULADO   1   1\r\n";
    text += "DESPLAZAMIENTOS_GLOBALES_PUNTOS\r\n";
    for (size_t i = 0; i < joints.size(); ++i) {
        if (!joints[i].fixedX && !joints[i].fixedY) continue;
        text += "   " + std::to_string(i + 1) + "   1   " + (joints[i].fixedX ? "0" : "LIBRE") + "   " +
                (joints[i].fixedY ? "0" : "LIBRE") + "\r\n";
    }
    text += "CARGAS_GLOBALES_PUNTOS\r\n";
    for (size_t i = 0; i < joints.size(); ++i) {
        if (joints[i].loadX == 0.0 && joints[i].loadY == 0.0) continue;
        text += "   " + std::to_string(i + 1) + "   1   " + number(joints[i].loadX) + "   " + number(joints[i].loadY) +
                "\r\n";
    }
    text += "MÉTODO_OPTIMIZACIÓN  COMPLIANCE\r\n";
    bool constraints = false;
    for (const Joint& j : joints) constraints = constraints || j.movableY || j.movableX;
    if (constraints) {
        text += "RESTRICCIONES_OPTIMIZACIÓN\r\n";
        for (size_t i = 0; i < joints.size(); ++i) {
            if (!joints[i].movableX && !joints[i].movableY) continue;
            text += "   " + std::to_string(i + 1) + "   BORDE";
            if (joints[i].movableX) text += "   X " + number(joints[i].lowerX) + " " + number(joints[i].upperX);
            if (joints[i].movableY) text += "   Y " + number(joints[i].lowerY) + " " + number(joints[i].upperY);
            text += "\r\n";
        }
    }
    text += "ITERACIONES_OPTIMIZACIÓN  " + std::to_string(iterations) + "\r\n";
    return text + extra;
}

// The optimization with hooks after the linear programme and after the sizing, which may replace the mass
// they leave: the control flow around them can then be followed exactly.
class Scripted : public kelo::OptimizationCompliance {
public:
    using OptimizationCompliance::OptimizationCompliance;
    std::function<void(Scripted&)> afterProgramme;
    std::function<void(Scripted&)> afterSizing;
    void optimizeTopology() override {
        OptimizationCompliance::optimizeTopology();
        if (afterProgramme) afterProgramme(*this);
    }
    void optimizeSize() override {
        OptimizationCompliance::optimizeSize();
        if (afterSizing) afterSizing(*this);
    }
};

// A model read from a text and prepared as the window prepares it, with its optimization.
struct Truss {
    kelo::FemQor model;
    std::unique_ptr<kelo::OptimizationCompliance> optimization;

    explicit Truss(const std::string& text) {
        femqor_test::useTrussVocabulary();
        if (femqor_test::readText(model, text)) ADD_FAILURE() << "text not read";
        model.renumber_ = false;
        model.fem(nullptr, false);
        model.CalcularLimitesMaximos();
        optimization = std::make_unique<kelo::OptimizationCompliance>(&model);
    }

    // Puts a scripted optimization in the place of the plain one.
    Scripted* script() {
        optimization.reset();
        optimization = std::make_unique<Scripted>(&model);
        return static_cast<Scripted*>(optimization.get());
    }

    kelo::ElementMatrixBarLinkQor* bar(int i) { return static_cast<kelo::ElementMatrixBarLinkQor*>(model.elements_[i]); }

    // The bar between the joints of points a and b (1-based), null when there is none.
    kelo::ElementMatrixBarLinkQor* barBetween(int a, int b) {
        kelo::Node* ja = model.points_[a - 1]->node_;
        kelo::Node* jb = model.points_[b - 1]->node_;
        for (int i = 0; i < model.elements_.size(); ++i) {
            kelo::Element* e = model.elements_[i];
            if ((e->nodes_[0] == ja && e->nodes_[1] == jb) || (e->nodes_[0] == jb && e->nodes_[1] == ja)) return bar(i);
        }
        return nullptr;
    }

    int activeBars() {
        int n = 0;
        for (int i = 0; i < model.elements_.size(); ++i) n += model.elements_[i]->active_ ? 1 : 0;
        return n;
    }
};

// Equal within 1e-9 relative (absolute near zero).
inline ::testing::AssertionResult close(double actual, double expected, double relative = 1e-9) {
    const double scale = std::max(std::fabs(expected), 1e-300);
    if (std::fabs(actual - expected) <= relative * scale) return ::testing::AssertionSuccess();
    std::ostringstream out;
    out.precision(17);
    out << actual << " differs from " << expected << " by " << std::fabs(actual - expected) / scale << " relative";
    return ::testing::AssertionFailure() << out.str();
}

// Resets the host hooks after a test that sets them.
struct HooksScope {
    ~HooksScope() { kelo::Optimization::hooks_ = kelo::Optimization::Hooks(); }
};

}  // namespace optimization_test

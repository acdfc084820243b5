// Models read from text and solved by the linear static analysis agree with the same models built in code:
// the two-bar truss with two load states and their combination of the analysis tests, and a portal frame
// of frame bars under a side load and a load along its beam. A cantilever read from text meets its
// textbook deflection.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kelo/analysis/AnalysisStaticLineal.h"
#include "kelo/elements/ElementMatrixBar.h"
#include "kelo/model/LinePolynomial.h"
#include "kelo/model/Node.h"
#include "reader_test_support.h"
#include "tests/analysis/fem_test_support.h"

using namespace readertest;

namespace {

void solve(kelo::Fem& fem) {
    kelo::AnalysisStaticLineal analysis(&fem);
    ASSERT_FALSE(analysis.analyze(nullptr, true, true, 0.0));
}

// Displacements and nodal forces (reactions where supported) of every point in every state, in point order.
std::vector<double> pointResults(const kelo::Fem& fem) {
    std::vector<double> out;
    for (int i = 0; i < fem.points_.size(); ++i) {
        const kelo::Node* node = fem.points_[i]->node_;
        for (int s = 1; s < fem.numStates_; ++s)
            for (int j = 0; j < node->displacements_[s].size(); ++j) {
                out.push_back(node->displacements_[s][j]);
                out.push_back(node->forces_[s][j]);
            }
    }
    return out;
}

// Section forces at both ends and the middle of every element of every line, in every state.
std::vector<double> barForces(const kelo::Fem& fem) {
    std::vector<double> out;
    for (int i = 0; i < fem.lines_.size(); ++i)
        for (int e = 0; e < fem.lines_[i]->elements_.size(); ++e) {
            auto* bar = static_cast<kelo::ElementMatrixBar*>(fem.lines_[i]->elements_[e]);
            for (int s = 1; s < fem.numStates_; ++s)
                for (double x : {0.0, 0.5 * bar->length_, bar->length_}) {
                    kelo::Vector<double> values(3, 0.0);
                    bar->stressX(s, x, values);
                    for (int k = 0; k < values.size(); ++k) out.push_back(values[k]);
                }
        }
    return out;
}

void agree(const std::vector<double>& read, const std::vector<double>& built, const char* what) {
    ASSERT_EQ(read.size(), built.size()) << what;
    double scale = 0.0;
    for (double v : built) scale = std::max(scale, std::abs(v));
    for (std::size_t i = 0; i < read.size(); ++i) EXPECT_NEAR(read[i], built[i], 1e-9 * scale) << what << " " << i;
}

}  // namespace

TEST_F(ReaderTest, TwoBarTrussWithACombinationAgreesWithTheModelBuiltInCode) {
    // Pinned at A (0, 0) and B (8, 0), bars of 5 m to C (4, 3); a load down at C in state 1, one along X in
    // state 2, and state 3 = 1.5 x state 1 - 0.5 x state 2.
    readModel(fem,
              "PUNTOS\n1 0 0\n2 8 0\n3 4 3\nLÍNEAS\n1 POLINOMIAL 1 3\n2 POLINOMIAL 2 3\n"
              "MATERIALES\n1 YOUNG 2e11\nPROPIEDADES\n1 1e-3\nELEMENTOS_LÍNEAS\n1:2 ARTICULADO 1 1\n"
              "DESPLAZAMIENTOS_GLOBALES_PUNTOS\n1:2 0 0 0\nCARGAS_GLOBALES_PUNTOS\n3 1 0 -1e4\n3 2 1e4 0\n"
              "COMBINACIONES_ESTADOS_CARGAS\n3 1 1.5 2 -0.5\n");
    fem.checkData();
    fem.completeData(true);
    solve(fem);

    femtest::TestFem built;
    built.material(2e11);
    auto* a = built.point({0, 0});
    auto* b = built.point({8, 0});
    auto* c = built.point({4, 3});
    built.bar(a, c, 1e-3);
    built.bar(b, c, 1e-3);
    for (kelo::Point* p : {a, b}) {
        built.fix(p, 0, 0);
        built.fix(p, 0, 1);
    }
    built.load(c, 1, {0.0, -1e4});
    built.load(c, 2, {1e4, 0.0});
    built.combine(3, {{1, 1.5}, {2, -0.5}});
    solve(built);

    agree(pointResults(fem), pointResults(built), "points");
    agree(barForces(fem), barForces(built), "bars");
    // The hand solution of state 1: N = -P / (2 sin) in both bars, C sinks by P L / (2 EA sin^2).
    EXPECT_NEAR(fem.points_[2]->node_->displacements_[1][1], -1e4 * 5.0 / (2.0 * 2e8 * 0.36), 1e-15);
    EXPECT_NEAR(barForces(fem)[0], -1e4 * 5.0 / 6.0, 1e-6);
}

TEST_F(ReaderTest, PortalFrameAgreesWithTheModelBuiltInCode) {
    // Columns 4 m high, a beam 6 m long, bases fixed; a side load at the top left in state 1, a load down
    // along the beam in state 2, their sum in state 3.
    readModel(fem,
              "PUNTOS\n1 0 0\n2 0 4\n3 6 4\n4 6 0\nLÍNEAS\n1 POLINOMIAL 1 2\n2 POLINOMIAL 2 3\n3 POLINOMIAL 4 3\n"
              "MATERIALES\n1 YOUNG 2.1e11\nPROPIEDADES\n1 5e-3 4e-5\nELEMENTOS_LÍNEAS\nTODAS RÍGIDO 1 1\n"
              "MALLADO_LÍNEAS\nTODAS 4\n"
              "DESPLAZAMIENTOS_GLOBALES_PUNTOS\n1,4 0 0 0 0\nCARGAS_GLOBALES_PUNTOS\n2 1 1e4 0 0\n"
              "CARGAS_GLOBALES_PUNTOS\n2:3 2 0 -2e4 0\nCOMBINACIONES_ESTADOS_CARGAS\n3 1 1 2 1\n");
    fem.checkData();
    fem.completeData(true);
    solve(fem);

    kelo::Fem built;
    auto* material = new kelo::Material;
    material->id_ = 1;
    material->young_ = 2.1e11;
    built.materials_.push_back(material);
    auto* section = new kelo::Property;
    section->id_ = 1;
    section->values_.resize(2);
    section->values_[0] = 5e-3;
    section->values_[1] = 4e-5;
    built.properties_.push_back(section);
    const double places[4][2] = {{0, 0}, {0, 4}, {6, 4}, {6, 0}};
    for (int i = 0; i < 4; ++i) {
        auto* p = new kelo::Point;
        p->id_ = i + 1;
        p->coordinates_.resize(2);
        p->coordinates_[0] = places[i][0];
        p->coordinates_[1] = places[i][1];
        built.points_.push_back(p);
    }
    const int ends[3][2] = {{0, 1}, {1, 2}, {3, 2}};
    for (int i = 0; i < 3; ++i) {
        auto* line = new kelo::LinePolynomial;
        line->id_ = i + 1;
        line->points_.push_back(built.points_[ends[i][0]]);
        line->points_.push_back(built.points_[ends[i][1]]);
        line->elementType_ = 3;
        line->material_ = material;
        line->properties_.push_back(section);
        line->divisions_ = 4;
        built.lines_.push_back(line);
    }
    for (int i : {0, 3}) {
        kelo::Point* p = built.points_[i];
        p->imposed_.resize(1);
        p->restrained_.resize(1);
        p->angles_.resize(1);
        p->imposed_[0].resize(3, 0.0);
        p->restrained_[0].resize(3, true);
        p->angles_[0].resize(1, 0.0);
    }
    auto load = [&](int point, int state, double fx, double fy) {
        kelo::MatrixProf<double>& loads = built.points_[point]->globalLoads_;
        if (loads.rows() < state + 1) loads.resize(state + 1);
        loads[state].resize(3, 0.0);
        loads[state][0] = fx;
        loads[state][1] = fy;
    };
    load(1, 1, 1e4, 0);
    load(1, 2, 0, -2e4);
    load(2, 2, 0, -2e4);
    built.numStates_ = 4;
    built.statesDefined_.resize(4, true);
    built.statesDefined_[0] = false;
    built.combinations_.resize(1);
    built.combinationFactors_.resize(1);
    built.combinations_[0].resize(3);
    built.combinationFactors_[0].resize(3);
    built.combinations_[0][0] = 3;
    for (int k = 1; k < 3; ++k) {
        built.combinations_[0][k] = k;
        built.combinationFactors_[0][k] = 1.0;
    }
    built.combinationFactors_[0][0] = 0.0;
    built.checkData();
    built.completeData(true);
    solve(built);

    agree(pointResults(fem), pointResults(built), "points");
    agree(barForces(fem), barForces(built), "bars");
    // The side load sways the frame: both tops move alike (but for the beam's shortening), and the horizontal
    // reactions take the load.
    const kelo::Node* topLeft = fem.points_[1]->node_;
    const kelo::Node* topRight = fem.points_[2]->node_;
    EXPECT_GT(topLeft->displacements_[1][0], 0.0);
    EXPECT_NEAR(topLeft->displacements_[1][0], topRight->displacements_[1][0], 1e-2 * topLeft->displacements_[1][0]);
    EXPECT_NEAR(fem.points_[0]->node_->forces_[1][0] + fem.points_[3]->node_->forces_[1][0], -1e4, 1e-6);
    for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(topLeft->displacements_[3][j], topLeft->displacements_[1][j] + topLeft->displacements_[2][j],
                    1e-15);
}

TEST_F(ReaderTest, CantileverMeetsItsTextbookDeflection) {
    // E I = 2.1e11 x 8e-6; a tip load P = 1000 on L = 3: deflection P L^3 / 3EI, rotation P L^2 / 2EI, and a
    // clamping moment P L.
    readModel(fem,
              "PARÁMETROS\nL 3 P 1000\nPUNTOS\n1 0 0\n2 L 0\nLÍNEAS\n1 POLINOMIAL 1 2\nMATERIALES\n1 YOUNG 2.1e11\n"
              "PROPIEDADES\n1 1e-3 8e-6\nELEMENTOS_LÍNEAS\n1 RÍGIDO 1 1\nDESPLAZAMIENTOS_GLOBALES_PUNTOS\n1 0 0 0 0\n"
              "CARGAS_GLOBALES_PUNTOS\n2 1 0 -P 0\n");
    fem.checkData();
    fem.completeData(true);
    solve(fem);
    const double EI = 2.1e11 * 8e-6;
    const kelo::Node* tip = fem.points_[1]->node_;
    EXPECT_NEAR(tip->displacements_[1][1], -1000.0 * 27.0 / (3.0 * EI), 1e-12);
    EXPECT_NEAR(tip->displacements_[1][2], -1000.0 * 9.0 / (2.0 * EI), 1e-12);
    EXPECT_NEAR(std::abs(fem.points_[0]->node_->forces_[1][2]), 3000.0, 1e-6);
}

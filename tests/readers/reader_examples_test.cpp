// Six texts read in order as one: parameters and geometry, materials and elements, supports and point loads,
// line loads, thermal and gravity loads, then a second load state, a combination and an envelope. The model
// they build, checked through its tables, and the same model from the same texts in English.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "reader_test_support.h"

using namespace readertest;

namespace {

const std::vector<std::string> spanish = {
    "PARÁMETROS\na 2 b a*3\nPUNTOS\n1 0 0\n2 b 0\n3 b a\n"
    "LÍNEAS\n1 POLINOMIAL 1:2\n2 ARCO 2 3 1\n3 RECTA 0 0 6 2\n",
    "MATERIALES\n1 YOUNG 2.1e11 DENSIDAD 7850 DILATACIÓN 1.2e-5\nPROPIEDADES\n1 0.01 8.33e-6\n"
    "ELEMENTOS_LÍNEAS\n1 RÍGIDO 1 1\n3 ARTICULADO ACERO C20\n",
    "DESPLAZAMIENTOS_GLOBALES_PUNTOS\n1 1 0 0 0\n2 1 LIBRE 0 LIBRE\nCARGAS_GLOBALES_PUNTOS\n3 1 0 -10\n",
    "CARGAS_GLOBALES_LÍNEAS\n1 1 UNIFORME 0 -5\n1 1 PUNTUAL 0 -10 0 3\n",
    "CARGAS_TÉRMICAS_LÍNEAS\n1 1 20\n1 1 5\nCARGAS_GRAVITATORIAS\n1 0 -9.81\n",
    "CARGAS_GLOBALES_PUNTOS\n3 2 5 0\nCOMBINACIONES_ESTADOS_CARGAS\n3 1 1.35 2 1.5\n"
    "ENVOLVENTES_ESTADOS_CARGAS\n4 1:3\n",
};

const std::vector<std::string> english = {
    "PARAMETERS\na 2 b a*3\nPOINTS\n1 0 0\n2 b 0\n3 b a\n"
    "LINES\n1 POLYNOMIAL 1:2\n2 ARC 2 3 1\n3 STRAIGHT 0 0 6 2\n",
    "MATERIALS\n1 YOUNG 2.1e11 DENSITY 7850 EXPANSION 1.2e-5\nPROPERTIES\n1 0.01 8.33e-6\n"
    "ELEMENTS_LINES\n1 RIGID 1 1\n3 LINK STEEL C20\n",
    "GLOBAL_DISPLACEMENTS_POINTS\n1 1 0 0 0\n2 1 FREE 0 FREE\nGLOBAL_LOADS_POINTS\n3 1 0 -10\n",
    "GLOBAL_LOADS_LINES\n1 1 UNIFORM 0 -5\n1 1 PUNCTUAL 0 -10 0 3\n",
    "THERMAL_LOADS_LINES\n1 1 20\n1 1 5\nGRAVITATIONAL_LOADS\n1 0 -9.81\n",
    "GLOBAL_LOADS_POINTS\n3 2 5 0\nCOMBINED_LOADS_CASES\n3 1 1.35 2 1.5\nENVELOPE_LOADS_CASES\n4 1:3\n",
};

std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& t : texts) all += t;
    return all;
}

template <class T>
std::vector<T> row(const kelo::Vector<T>& v) {
    std::vector<T> out;
    for (int i = 0; i < v.size(); ++i) out.push_back(v[i]);
    return out;
}

std::vector<int> ids(const kelo::Line* line) {
    std::vector<int> out;
    for (int k = 0; k < line->points_.size(); ++k) out.push_back(line->points_[k]->id_);
    return out;
}

}  // namespace

TEST_F(ReaderTest, TheExampleTextsBuildTheirModel) {
    readModel(fem, joined(spanish));

    // Geometry and elements.
    ASSERT_EQ(fem.points_.size(), 3);
    EXPECT_EQ(fem.points_[2]->coordinates_[0], 6.0);
    EXPECT_EQ(fem.points_[2]->coordinates_[1], 2.0);
    ASSERT_EQ(fem.lines_.size(), 3);
    EXPECT_EQ(ids(fem.lines_[0]), (std::vector<int>{1, 2}));
    EXPECT_EQ(ids(fem.lines_[1]), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(ids(fem.lines_[2]), (std::vector<int>{1, 3}));
    EXPECT_EQ(fem.lines_[0]->elementType_, 3);
    EXPECT_EQ(fem.lines_[1]->elementType_, 0);
    EXPECT_EQ(fem.lines_[2]->elementType_, 2);
    ASSERT_EQ(fem.materials_.size(), 2);
    EXPECT_EQ(fem.materials_[1]->id_, 100002);
    ASSERT_EQ(fem.properties_.size(), 2);
    EXPECT_EQ(fem.properties_[1]->id_, 100002);
    // The round bar named by its diameter takes the name of its drawing shape.
    EXPECT_EQ(std::string(fem.properties_[1]->name_), "CIRCULAR");
    EXPECT_GT(fem.properties_[1]->outline_.rows(), 0);

    // Supports of state 1: point 1 holds all three components of its frame node, point 2 only y.
    const kelo::Point* p1 = fem.points_[0];
    const kelo::Point* p2 = fem.points_[1];
    const kelo::Point* p3 = fem.points_[2];
    EXPECT_EQ(fem.numDofsNode(fem.points_[0]), 3);
    EXPECT_EQ(fem.numDofsNode(fem.points_[1]), 3);
    EXPECT_EQ(fem.numDofsNode(fem.points_[2]), 2);
    ASSERT_EQ(p1->restrained_.rows(), 2);
    EXPECT_EQ(row(p1->restrained_[1]), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(row(p1->imposed_[1]), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(row(p1->angles_[1]), (std::vector<double>{0}));
    EXPECT_EQ(p1->angles_[0].size(), 0);
    EXPECT_EQ(row(p2->restrained_[1]), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(row(p2->imposed_[1]), (std::vector<double>{0, 0, 0}));

    // Point loads of states 1 and 2.
    ASSERT_EQ(p3->globalLoads_.rows(), 3);
    EXPECT_EQ(p3->globalLoads_[0].size(), 0);
    EXPECT_EQ(row(p3->globalLoads_[1]), (std::vector<double>{0, -10}));
    EXPECT_EQ(row(p3->globalLoads_[2]), (std::vector<double>{5, 0}));

    // Line loads: a uniform load down over the whole frame bar and a punctual one 3 m from its start.
    const kelo::Line* frame = fem.lines_[0];
    ASSERT_EQ(frame->distributedGlobal_.rows(), 2);
    const kelo::Matrix<double>& uniform = frame->distributedGlobal_[1][0];
    ASSERT_EQ(uniform.rows(), 4);
    ASSERT_EQ(uniform.cols(), 1);
    EXPECT_EQ(uniform[0][0], 0.0);
    EXPECT_EQ(uniform[1][0], -5.0);
    EXPECT_EQ(uniform[2][0], 0.0);
    EXPECT_EQ(uniform[3][0], 0.0);
    EXPECT_EQ(frame->distributedGlobal_[1][1].rows(), 0);
    ASSERT_EQ(frame->loadsGlobal_.rows(), 2);
    EXPECT_EQ(row(frame->loadsGlobal_[1][0]), (std::vector<double>{0, -10, 0, 3}));
    EXPECT_NEAR(const_cast<kelo::Line*>(frame)->lengthR(0.999), 5.997, 1e-12);

    // Two thermal lines of one state add up; gravity of state 1.
    EXPECT_EQ(row(frame->temperature_), (std::vector<double>{0, 25}));
    ASSERT_EQ(fem.accelerations_.rows(), 2);
    EXPECT_EQ(fem.accelerations_[0].size(), 0);
    EXPECT_EQ(row(fem.accelerations_[1]), (std::vector<double>{0, -9.81}));

    // State 3 combines states 1 and 2; envelope 4 spans states 1 to 3 and is no load state.
    ASSERT_EQ(fem.combinations_.rows(), 1);
    EXPECT_EQ(row(fem.combinations_[0]), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(row(fem.combinationFactors_[0]), (std::vector<double>{0, 1.35, 1.5}));
    ASSERT_EQ(fem.envelopes_.rows(), 1);
    EXPECT_EQ(row(fem.envelopes_[0]), (std::vector<int>{4, 1, 2, 3}));
    EXPECT_EQ(fem.numStates_, 4);
    EXPECT_EQ(row(fem.statesDefined_), (std::vector<bool>{false, true, true, true, true}));
}

TEST_F(ReaderTest, TheStatesGrowOneTextAtATime) {
    // After the supports and point loads only state 1 is known.
    readModel(fem, spanish[0] + spanish[1] + spanish[2]);
    EXPECT_EQ(fem.numStates_, 2);
    EXPECT_EQ(row(fem.statesDefined_), (std::vector<bool>{false, true}));
    // The model is complete enough for the model's own checks.
    kelo::Fem checked;
    EXPECT_FALSE(checked.read(joined(spanish).c_str(), false, true, 0));
}

TEST_F(ReaderTest, TheExampleTextsInEnglishBuildTheSameModel) {
    readModel(fem, joined(spanish));
    kelo::Fem other;
    readModel(other, joined(english));
    EXPECT_EQ(describe(other), describe(fem));
    EXPECT_EQ(std::string(other.materials_[1]->label_), "STEEL");
    EXPECT_EQ(std::string(fem.materials_[1]->label_), "ACERO");
}

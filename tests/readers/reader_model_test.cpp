// Models read from text: what the geometry, material, property, element, meshing and coupling sections put
// into the model's tables.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "kelo/model/LineArc.h"
#include "reader_test_support.h"

using namespace readertest;

namespace {

// Parameters and geometry: two parameters on one line, points given by them, a polynomial line, an arc
// written centre first, and a straight line that finds its ends among the points.
const char* const geometrySpanish =
    "PARÁMETROS\n"
    "a 2 b a*3\n"
    "PUNTOS\n"
    "1 0 0\n"
    "2 b 0\n"
    "3 b a\n"
    "LÍNEAS\n"
    "1 POLINOMIAL 1:2\n"
    "2 ARCO 2 3 1\n"
    "3 RECTA 0 0 6 2\n";
// Materials, properties and elements: a frame bar of a numbered material and property, and a link of the
// library's steel and a catalogue round bar.
const char* const elementsSpanish =
    "MATERIALES\n"
    "1 YOUNG 2.1e11 DENSIDAD 7850 DILATACIÓN 1.2e-5\n"
    "PROPIEDADES\n"
    "1 0.01 8.33e-6\n"
    "ELEMENTOS_LÍNEAS\n"
    "1 RÍGIDO 1 1\n"
    "3 ARTICULADO ACERO C20\n";
std::vector<int> ids(const kelo::Line* line) {
    std::vector<int> out;
    for (int k = 0; k < line->points_.size(); ++k) out.push_back(line->points_[k]->id_);
    return out;
}

}  // namespace

TEST_F(ReaderTest, ParametersAndGeometry) {
    readModel(fem, geometrySpanish);
    const kelo::Expression<double>& e = fem.expression_;
    ASSERT_EQ(e.size(), e.predefinedCount_ + 3);
    EXPECT_EQ(e.symbolNames_[std::size_t(e.predefinedCount_ + 1)], "a");
    EXPECT_EQ(e.symbolValues_[std::size_t(e.predefinedCount_ + 1)], 2.0);
    EXPECT_EQ(e.symbolKinds_[std::size_t(e.predefinedCount_ + 1)], 1);
    EXPECT_EQ(e.symbolNames_[std::size_t(e.predefinedCount_ + 2)], "b");
    EXPECT_EQ(e.symbolValues_[std::size_t(e.predefinedCount_ + 2)], 6.0);
    EXPECT_EQ(e.symbolKinds_[std::size_t(e.predefinedCount_ + 2)], 2);

    ASSERT_EQ(fem.points_.size(), 3);
    const double expected[3][2] = {{0, 0}, {6, 0}, {6, 2}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fem.points_[i]->id_, i + 1);
        ASSERT_EQ(fem.points_[i]->coordinates_.size(), 2);
        EXPECT_EQ(fem.points_[i]->coordinates_[0], expected[i][0]);
        EXPECT_EQ(fem.points_[i]->coordinates_[1], expected[i][1]);
    }
    ASSERT_EQ(fem.lines_.size(), 3);
    EXPECT_EQ(fem.lines_[0]->geometryKind_, 1);
    EXPECT_EQ(ids(fem.lines_[0]), (std::vector<int>{1, 2}));
    // The arc keeps start, centre, end: the text named the centre first.
    EXPECT_EQ(fem.lines_[1]->geometryKind_, 2);
    EXPECT_EQ(ids(fem.lines_[1]), (std::vector<int>{3, 2, 1}));
    auto* arc = static_cast<kelo::LineArc*>(fem.lines_[1]);
    EXPECT_NEAR(arc->radiusX_, 6.0, 1e-12);
    EXPECT_NEAR(arc->radiusY_, 2.0, 1e-12);
    EXPECT_EQ(fem.lines_[2]->geometryKind_, 1);
    EXPECT_EQ(ids(fem.lines_[2]), (std::vector<int>{1, 3}));
    EXPECT_TRUE(fem.designModel_);
    EXPECT_FALSE(fem.elementModel_);

    // A parameter changed later reaches the points through the remembered expressions.
    fem.expression_.symbolValues_[std::size_t(e.predefinedCount_ + 1)] = 3.0;
    fem.expression_.actualize(nullptr, nullptr);
    EXPECT_EQ(fem.points_[1]->coordinates_[0], 9.0);
    EXPECT_EQ(fem.points_[2]->coordinates_[1], 3.0);
}

TEST_F(ReaderTest, MaterialsPropertiesAndLineElements) {
    readModel(fem, std::string(geometrySpanish) + elementsSpanish);
    ASSERT_EQ(fem.materials_.size(), 2);
    const kelo::Material* own = fem.materials_[0];
    EXPECT_EQ(own->id_, 1);
    EXPECT_EQ(own->young_, 2.1e11);
    EXPECT_EQ(own->density_, 7850.0);
    EXPECT_EQ(own->expansion_, 1.2e-5);
    EXPECT_EQ(std::string(own->label_), "");

    const kelo::Line* frame = fem.lines_[0];
    EXPECT_EQ(frame->elementType_, 3);
    EXPECT_EQ(frame->material_, own);
    ASSERT_EQ(frame->properties_.size(), 1);
    EXPECT_EQ(frame->properties_[0], fem.properties_[0]);
    EXPECT_EQ(std::string(fem.properties_[0]->name_), "RECTANGULAR");
    EXPECT_GT(fem.properties_[0]->outline_.rows(), 0);

    // The library material and the catalogue section are numbered after the lists' new lengths.
    const kelo::Line* link = fem.lines_[2];
    EXPECT_EQ(link->elementType_, 2);
    const kelo::Material* steel = fem.materials_[1];
    EXPECT_EQ(link->material_, steel);
    EXPECT_EQ(steel->id_, 100002);
    EXPECT_EQ(std::string(steel->label_), "ACERO");
    EXPECT_EQ(steel->young_, 2.1e11);
    ASSERT_EQ(fem.properties_.size(), 2);
    const kelo::Property* round = fem.properties_[1];
    EXPECT_EQ(link->properties_[0], round);
    EXPECT_EQ(round->id_, 100002);
    // Named after its drawing shape, whose outline it now has.
    EXPECT_EQ(std::string(round->name_), "CIRCULAR");
    EXPECT_GT(round->outline_.rows(), 0);
    ASSERT_EQ(round->values_.size(), 1);
    EXPECT_DOUBLE_EQ(round->values_[0], std::numbers::pi * 400.0 / 4e6);
    // The arc has no element kind.
    EXPECT_EQ(fem.lines_[1]->elementType_, 0);
}

TEST_F(ReaderTest, LineMeshing) {
    readModel(fem, std::string(geometrySpanish) + elementsSpanish + "MALLADO_LÍNEAS\n1 4 1.5\n");
    EXPECT_EQ(fem.lines_[0]->divisions_, 4);
    EXPECT_EQ(fem.lines_[0]->spacing_, 1.5);
    // Each listed line evaluates the values again; a later setting replaces an earlier one, ratio included
    // only when given.
    readModel(fem, "PARÁMETROS\nn 2.5\nMALLADO_LÍNEAS\n1:2 n\n");
    EXPECT_EQ(fem.lines_[0]->divisions_, 3);
    EXPECT_EQ(fem.lines_[0]->spacing_, 1.5);
    EXPECT_EQ(fem.lines_[1]->divisions_, 3);
    EXPECT_EQ(fem.lines_[1]->spacing_, 1.0);
    // A line made a link afterwards keeps its count; one that is a link already is refused.
    EXPECT_EQ(readError(fem, "MALLADO_LÍNEAS\n3 2\n"), "Error en datos: Mallado en línea [3] con elemento articulado");
    // TODOS in a model without lines, and a range without numbers, are skipped.
    kelo::Fem empty;
    readModel(empty, "MALLADO_LÍNEAS\nTODOS 4\n5:3 x y z\n");
}

TEST_F(ReaderTest, SemirigidBarEndsBecomeCoupledJointsWithSprings) {
    readModel(fem, std::string(geometrySpanish) + elementsSpanish +
                       "PROPIEDADES\n4 0.01 8.33e-6 0.5 1\nELEMENTOS_LÍNEAS\n1 SEMIRRÍGIDO 1 4\n");
    kelo::Line* bar = fem.lines_[0];
    ASSERT_EQ(fem.couplingPoints_.size(), 2);
    kelo::Point* start = fem.couplingPoints_[0];
    kelo::Point* end = fem.couplingPoints_[1];
    EXPECT_EQ(start->id_, 1);
    EXPECT_EQ(end->id_, 2);
    EXPECT_EQ(end->coordinates_[0], 6.0);
    // The bar now runs between the joints.
    EXPECT_EQ(bar->points_[0], start);
    EXPECT_EQ(bar->points_[1], end);
    ASSERT_EQ(fem.couplings_.size(), 2);
    for (int c = 0; c < 2; ++c) {
        const kelo::Line* coupling = fem.couplings_[c];
        EXPECT_EQ(coupling->points_[0], fem.points_[c]);
        EXPECT_EQ(coupling->points_[1], fem.couplingPoints_[c]);
        EXPECT_EQ(coupling->couplings_.size(), 2);
        EXPECT_EQ(coupling->couplings_[0], 0);
        EXPECT_EQ(coupling->couplings_[1], 1);
    }
    // Degree 0.5 at the start, 1 (rigid) at the end.
    const double twoEIoverL = 2.0 * 2.1e11 * 8.33e-6 / 6.0;
    ASSERT_EQ(fem.springLines_.size(), 2);
    const double stiffness[2] = {twoEIoverL, 1e6 * twoEIoverL};
    for (int s = 0; s < 2; ++s) {
        const kelo::Line* spring = fem.springLines_[s];
        EXPECT_EQ(spring->elementType_, 13);
        EXPECT_EQ(spring->divisions_, 1);
        EXPECT_EQ(spring->points_[0], fem.points_[s]);
        EXPECT_EQ(spring->points_[1], fem.couplingPoints_[s]);
        ASSERT_EQ(spring->properties_.size(), 1);
        EXPECT_NEAR(spring->properties_[0]->values_[0], stiffness[s], 1e-9 * stiffness[s]);
    }
    // The joints make the ends frame nodes of the model.
    EXPECT_EQ(fem.numDofsNode(fem.points_[0]), 3);
}

TEST_F(ReaderTest, SecondSemirigidEndAtAPointJoinsItsCoupling) {
    readModel(fem,
              "PUNTOS\n1 0 0\n2 4 0\n3 0 3\nLÍNEAS\n1 POLINOMIAL 1 2\n2 POLINOMIAL 1 3\n"
              "MATERIALES\n1 YOUNG 2e11\nPROPIEDADES\n1 0.01 1e-5 0.5\n"
              "ELEMENTOS_LÍNEAS\n1 SEMIRRÍGIDO_RÍGIDO 1 1\n2 SEMIRRÍGIDO_ARTICULADO ACERO IPE200 0\n");
    ASSERT_EQ(fem.couplings_.size(), 1);
    const kelo::Line* coupling = fem.couplings_[0];
    ASSERT_EQ(coupling->points_.size(), 3);
    EXPECT_EQ(coupling->couplings_.size(), 4);
    ASSERT_EQ(fem.springLines_.size(), 2);
    EXPECT_EQ(fem.springLines_[1]->points_.size(), 3);
    // A degree of 0 after a catalogue section: a hinge.
    EXPECT_EQ(fem.springLines_[1]->properties_[0]->values_[0], 0.0);
}

TEST_F(ReaderTest, CouplingsAndSpringsBetweenCoincidentPoints) {
    readModel(fem,
              "PUNTOS\n1 0 0\n2 0 0\n3 0 0\n4 5 0\nLÍNEAS\n1 POLINOMIAL 1 2\n2 POLINOMIAL 3 1\n3 POLINOMIAL 1 4\n"
              "MATERIALES\n1 YOUNG 2e11\nPROPIEDADES\n1 1000\n2 0.01 1e-5\n"
              "ELEMENTOS_LÍNEAS\n1 MUELLE NO 1\n2 MUELLE NO 1\n3 RÍGIDO 1 2\n"
              "ACOPLAMIENTOS_PUNTOS\n1 4 desplazamiento_x Y_DISPLACEMENT\n1:3 GIRO_Z\n");
    // The springs joined points 1, 2 and then 3 into one coupling of both displacements.
    ASSERT_EQ(fem.couplings_.size(), 3);
    EXPECT_EQ(ids(fem.couplings_[0]), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(fem.couplings_[0]->couplings_.size(), 2);
    EXPECT_EQ(ids(fem.couplings_[1]), (std::vector<int>{1, 4}));
    EXPECT_EQ(fem.couplings_[1]->couplings_[0], 0);
    EXPECT_EQ(fem.couplings_[1]->couplings_[1], 1);
    EXPECT_EQ(ids(fem.couplings_[2]), (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(fem.couplings_[2]->couplings_.size(), 1);
    EXPECT_EQ(fem.couplings_[2]->couplings_[0], 2);
}

TEST_F(ReaderTest, PointMassesAndRepeatedEntries) {
    readModel(fem,
              "PUNTOS\n1 0 0\n2 1 0\n3 2 0\n4 3 0\nMATERIALES\n1 YOUNG 1\nPROPIEDADES\n2 0.5\n3 7\n"
              "ELEMENTOS_PUNTOS\nTODOS MASA NO 3\n5:3 MASA\n2 MASA NO 2 4 MASA NO NO\n");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(fem.points_[i]->type_, 1);
    // NO keeps what an earlier entry gave; a number right after a property starts the next entry.
    EXPECT_EQ(fem.points_[0]->property_, fem.properties_[1]);
    EXPECT_EQ(fem.points_[1]->property_, fem.properties_[0]);
    EXPECT_EQ(fem.points_[3]->property_, fem.properties_[1]);

    // Every listed line makes its own library material and catalogue section.
    kelo::Fem frames;
    readModel(frames,
              "PUNTOS\n1 0 0\n2 1 0\n3 2 0\n4 3 0\nLÍNEAS\nFOR i = 1, 3\ni POLINOMIAL i i+1\nEND\n"
              "ELEMENTOS_LÍNEAS\n1:3 RÍGIDO ACERO IPE200\n");
    ASSERT_EQ(frames.materials_.size(), 3);
    ASSERT_EQ(frames.properties_.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frames.lines_[i]->material_, frames.materials_[i]);
        EXPECT_EQ(frames.materials_[i]->id_, 100001 + i);
        EXPECT_EQ(frames.lines_[i]->properties_[0], frames.properties_[i]);
        EXPECT_EQ(std::string(frames.properties_[i]->name_), "IPE200");
        EXPECT_GT(frames.properties_[i]->outline_.rows(), 0);
        EXPECT_EQ(frames.properties_[i]->values_.size(), 2);
    }
}

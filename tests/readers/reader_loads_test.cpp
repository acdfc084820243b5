// What the displacement and load sections store: how lines for one point, line and state combine, the local
// axes, the slots of line loads, their distances and the shapes a global distributed load accepts.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "reader_test_support.h"

using namespace readertest;

namespace {

// Point 1 ends a link (two components), point 3 a frame bar (three); line 1 is 10 m long.
const std::string model =
    "PUNTOS\n1 0 0\n2 10 0\n3 10 5\n4 5 5\nLÍNEAS\n1 POLINOMIAL 1 2\n2 POLINOMIAL 2 3\n"
    "MATERIALES\n1 YOUNG 2e11 DENSIDAD 7850 DILATACIÓN 1e-5\nPROPIEDADES\n1 0.01\n2 0.01 1e-5\n"
    "ELEMENTOS_LÍNEAS\n1 ARTICULADO 1 1\n2 RÍGIDO 1 2\n";

template <class T>
std::vector<T> row(const kelo::Vector<T>& v) {
    std::vector<T> out;
    for (int i = 0; i < v.size(); ++i) out.push_back(v[i]);
    return out;
}

}  // namespace

TEST_F(ReaderTest, ImposedDisplacementsOfOnePointAndState) {
    readModel(fem, model + "DESPLAZAMIENTOS_GLOBALES_PUNTOS\n1 1 0.01 LIBRE\n1 1 0.01 0\n1 1 0.5\n");
    const kelo::Point* p = fem.points_[0];
    // Global values add up; LIBRE leaves a component as it stands; a shorter line adds to the first ones.
    EXPECT_EQ(row(p->imposed_[1]), (std::vector<double>{0.52, 0}));
    EXPECT_EQ(row(p->restrained_[1]), (std::vector<bool>{true, true}));
    EXPECT_EQ(fem.numStates_, 2);

    // A local line replaces the values and turns their axes; a later global line adds to them.
    readModel(fem, "DESPLAZAMIENTOS_LOCALES_PUNTOS\n1 1 0 LIBRE 0.5\nDESPLAZAMIENTOS_GLOBALES_PUNTOS\n1 1 0.1 0.2\n");
    EXPECT_EQ(row(p->imposed_[1]), (std::vector<double>{0.1, 0.2}));
    EXPECT_EQ(row(p->restrained_[1]), (std::vector<bool>{true, true}));
    EXPECT_EQ(row(p->angles_[1]), (std::vector<double>{0.5}));

    // States are rounded; each state of a point gets its own rows.
    readModel(fem, "DESPLAZAMIENTOS_LOCALES_PUNTOS\n3 2.5 0 0 LIBRE 0.25\n3 -0.4 LIBRE 0 LIBRE 1\n");
    const kelo::Point* q = fem.points_[2];
    EXPECT_EQ(fem.numStates_, 4);
    EXPECT_EQ(row(q->restrained_[3]), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(row(q->angles_[3]), (std::vector<double>{0.25}));
    EXPECT_EQ(row(q->restrained_[0]), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(row(q->angles_[0]), (std::vector<double>{1}));
    EXPECT_EQ(q->angles_[1].size(), 0);
    EXPECT_EQ(row(fem.statesDefined_), (std::vector<bool>{true, true, false, true}));
}

TEST_F(ReaderTest, PointLoads) {
    readModel(fem, model + "CARGAS_GLOBALES_PUNTOS\n1,1 1 10 0\n3 1 10 0 0\n3 1 3 4\n");
    EXPECT_EQ(row(fem.points_[0]->globalLoads_[1]), (std::vector<double>{20, 0}));
    EXPECT_EQ(row(fem.points_[2]->globalLoads_[1]), (std::vector<double>{13, 4, 0}));
}

TEST_F(ReaderTest, LocalPointLoadsAreTurnedIntoGlobalAxes) {
    readModel(fem, model + "CARGAS_GLOBALES_PUNTOS\n1 1 1 1\nCARGAS_LOCALES_PUNTOS\n1 1 10 0 pi/2\n3 1 0 -2 5 pi\n");
    const std::vector<double> link = row(fem.points_[0]->globalLoads_[1]);
    EXPECT_NEAR(link[0], 0.0, 1e-12);
    EXPECT_NEAR(link[1], 10.0, 1e-12);
    const std::vector<double> frame = row(fem.points_[2]->globalLoads_[1]);
    ASSERT_EQ(frame.size(), 3u);
    EXPECT_NEAR(frame[0], 0.0, 1e-12);
    EXPECT_NEAR(frame[1], 2.0, 1e-12);
    EXPECT_EQ(frame[2], 5.0);
}

TEST_F(ReaderTest, PunctualLoadsOnLines) {
    // A frame bar 10 m long: distances from 0.001 up to lengthR(0.999) = 9.995.
    const std::string frame =
        "PUNTOS\n1 0 0\n2 10 0\nLÍNEAS\n1 POLINOMIAL 1 2\nMATERIALES\n1 YOUNG 2e11\n"
        "PROPIEDADES\n1 0.01 1e-5\nELEMENTOS_LÍNEAS\n1 RÍGIDO 1 1\n";
    readModel(fem, frame +
                       "CARGAS_GLOBALES_LÍNEAS\n1 1 PUNTUAL 0 -1 0 0.001\n1,1 1 PUNTUAL 0 -1 0 9.99\n"
                       "CARGAS_LOCALES_LÍNEAS\n1 2 PUNTUAL 1 2 3 5\n");
    const kelo::Line* line = fem.lines_[0];
    ASSERT_EQ(line->loadsGlobal_.rows(), 2);
    ASSERT_EQ(line->loadsGlobal_[1].size(), 50);
    EXPECT_EQ(row(line->loadsGlobal_[1][0]), (std::vector<double>{0, -1, 0, 0.001}));
    EXPECT_EQ(row(line->loadsGlobal_[1][1]), (std::vector<double>{0, -1, 0, 9.99}));
    EXPECT_EQ(row(line->loadsGlobal_[1][2]), (std::vector<double>{0, -1, 0, 9.99}));
    EXPECT_EQ(line->loadsGlobal_[1][3].size(), 0);
    EXPECT_EQ(row(line->loadsLocal_[2][0]), (std::vector<double>{1, 2, 3, 5}));
    EXPECT_EQ(readError(fem, "CARGAS_GLOBALES_LÍNEAS\n1 1 PUNTUAL 0 -1 0 9.999\n"),
              "Error en datos: Carga global puntual en línea [1] con distancia incorrecta [9.999]");

    // Fifty loads of a state fit; another state has fifty of its own.
    kelo::Fem full;
    readModel(full,
              frame + "CARGAS_GLOBALES_LÍNEAS\nFOR i = 1, 50\n1 1 PUNTUAL 0 -1 0 i/10\n1 2 PUNTUAL 0 -1 0 i/10\nEND\n");
    EXPECT_EQ(row(full.lines_[0]->loadsGlobal_[1][49]), (std::vector<double>{0, -1, 0, 5}));
    EXPECT_EQ(full.lines_[0]->loadsGlobal_[2][49].size(), 4);
}

TEST_F(ReaderTest, DistributedLoadsOnLines) {
    readModel(fem, model +
                       "CARGAS_GLOBALES_LÍNEAS\n2 1 TRAPEZOIDAL 1 2 0 0\n2 1 PARABÓLICA 1 2 3 0 0 0 1 2\n"
                       "CARGAS_LOCALES_LÍNEAS\n2 1 UNIFORME 0 -4 0.5\n");
    const kelo::Line* line = fem.lines_[1];
    const kelo::Matrix<double>& trapezoid = line->distributedGlobal_[1][0];
    ASSERT_EQ(trapezoid.rows(), 4);
    ASSERT_EQ(trapezoid.cols(), 2);
    EXPECT_EQ(row(trapezoid[0]), (std::vector<double>{1, 2}));
    EXPECT_EQ(row(trapezoid[1]), (std::vector<double>{0, 0}));
    EXPECT_EQ(row(trapezoid[2]), (std::vector<double>{0, 0}));
    EXPECT_EQ(row(trapezoid[3]), (std::vector<double>{0, 0}));
    const kelo::Matrix<double>& parabola = line->distributedGlobal_[1][1];
    ASSERT_EQ(parabola.cols(), 3);
    EXPECT_EQ(row(parabola[0]), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(row(parabola[2]), (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(row(parabola[3]), (std::vector<double>{2, 0, 0}));
    const kelo::Matrix<double>& local = line->distributedLocal_[1][0];
    EXPECT_EQ(row(local[1]), (std::vector<double>{-4}));
    EXPECT_EQ(row(local[2]), (std::vector<double>{0.5}));
    // A stretch of 4 + 5 m of a 10 m line fits; 5 + 5 m does not (the line counts up to 9.995 m).
    kelo::Fem ten;
    readModel(ten,
              "PUNTOS\n1 0 0\n2 0 10\nLÍNEAS\n1 POLINOMIAL 1 2\nMATERIALES\n1 YOUNG 1\nPROPIEDADES\n1 1 1\n"
              "ELEMENTOS_LÍNEAS\n1 RÍGIDO 1 1\nCARGAS_GLOBALES_LÍNEAS\n1 1 UNIFORME 3 0 4 5\n");
    EXPECT_EQ(readError(ten, "CARGAS_GLOBALES_LÍNEAS\n1 1 UNIFORME 3 0 5 5\n"),
              "Error en datos: Carga global distribuida en línea [1] con distancias incorrectas [5 y 5]");
}

TEST_F(ReaderTest, GlobalDistributedLoadsNeedALineThatAdvancesAcrossThem) {
    // A half circle from (10, 0) over the top to (0, 0) about (5, 0), a line that bulges out beyond its end
    // and comes back, and a straight line along X.
    const std::string arcs =
        "PUNTOS\n1 0 0\n2 5 0\n3 10 0\n4 4 0\n5 6 1\nLÍNEAS\n1 ARCO 2 3 1\n2 POLINOMIAL 1 5 4\n"
        "3 POLINOMIAL 1 3\nMATERIALES\n1 YOUNG 1\nPROPIEDADES\n1 1 1\nELEMENTOS_LÍNEAS\nTODAS RÍGIDO 1 1\n";
    kelo::Fem half;
    readModel(half, arcs + "CARGAS_GLOBALES_LÍNEAS\n1 1 UNIFORME 0 -1\n3 1 UNIFORME 0 -1\n");
    // Along its chord the straight line takes no load; across the folding line only a local load.
    EXPECT_EQ(readError(half, "CARGAS_GLOBALES_LÍNEAS\n3 1 UNIFORME 1 0\n"),
              "Error en datos: Carga global distribuida en línea [3] con dirección paralela a la línea");
    kelo::Fem folding;
    readModel(folding, arcs + "CARGAS_LOCALES_LÍNEAS\n2 1 UNIFORME 0 -1\n");
    EXPECT_EQ(readError(folding, "CARGAS_GLOBALES_LÍNEAS\n2 1 UNIFORME 0 -1\n"),
              "Error en datos: Carga global distribuida en línea [2] con doble cara");
    // A vertical line takes loads along X.
    kelo::Fem column;
    readModel(column,
              "PUNTOS\n1 0 0\n2 0 3\nLÍNEAS\n1 POLINOMIAL 1 2\nMATERIALES\n1 YOUNG 1\nPROPIEDADES\n1 1 1\n"
              "ELEMENTOS_LÍNEAS\n1 RÍGIDO 1 1\nCARGAS_GLOBALES_LÍNEAS\n1 1 UNIFORME 2 0\n");
    EXPECT_EQ(readError(column, "CARGAS_GLOBALES_LÍNEAS\n1 1 UNIFORME 0 2\n"),
              "Error en datos: Carga global distribuida en línea [1] con dirección paralela a la línea");
}

TEST_F(ReaderTest, ThermalMisfitAndGravityLoads) {
    readModel(fem, model +
                       "CARGAS_TÉRMICAS_LÍNEAS\nTODAS 1 20\n1 1 5\nCARGAS_AJUSTE_LÍNEAS\n2 2 0.001\n"
                       "CARGAS_GRAVITATORIAS\n0 0 -9.81\n2 1 0\n");
    EXPECT_EQ(row(fem.lines_[0]->temperature_), (std::vector<double>{0, 25}));
    EXPECT_EQ(row(fem.lines_[1]->temperature_), (std::vector<double>{0, 20}));
    EXPECT_EQ(row(fem.lines_[1]->lackOfFit_), (std::vector<double>{0, 0, 0.001}));
    EXPECT_EQ(row(fem.accelerations_[0]), (std::vector<double>{0, -9.81}));
    EXPECT_EQ(fem.accelerations_[1].size(), 0);
    EXPECT_EQ(row(fem.accelerations_[2]), (std::vector<double>{1, 0}));
    EXPECT_EQ(fem.numStates_, 3);
}

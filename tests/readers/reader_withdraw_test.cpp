// A data line that fails withdraws what it was making and nothing else: the model afterwards holds exactly
// what the lines before it made, and no remembered expression points into what was withdrawn.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader_test_support.h"

using namespace readertest;

namespace {

const std::string model =
    "PARÁMETROS\nk 5\n"
    "PUNTOS\n1 0 0\n2 6 0\n3 6 2\nLÍNEAS\n1 POLINOMIAL 1:2\n2 ARCO 2 3 1\n3 RECTA 0 0 6 2\n"
    "MATERIALES\n1 YOUNG 2.1e11 DENSIDAD 7850 DILATACIÓN 1e-5\n"
    "PROPIEDADES\n1 0.01 8.33e-6\n2 0.01 8.33e-6 0.5\n3 0.5\n"
    "ELEMENTOS_LÍNEAS\n1 RÍGIDO 1 1\n3 ARTICULADO 1 3\n"
    "MALLADO_LÍNEAS\n1 4 k/2\n"
    "DESPLAZAMIENTOS_GLOBALES_PUNTOS\n1 1 0.01 0 0\nCARGAS_GLOBALES_PUNTOS\n3 1 0 -10\n3 2 5 0\n"
    "CARGAS_GLOBALES_LÍNEAS\n1 1 UNIFORME 0 -5\n1 1 PUNTUAL 0 -10 0 3\n"
    "CARGAS_TÉRMICAS_LÍNEAS\n1 1 20\nCARGAS_AJUSTE_LÍNEAS\n1 2 0.001\nCARGAS_GRAVITATORIAS\n1 0 -9.81\n"
    "COMBINACIONES_ESTADOS_CARGAS\n3 1 1 2 1\n";

struct Failing {
    std::string text;
    std::string message;
};

}  // namespace

TEST_F(ReaderTest, AFailingLineLeavesTheModelAsTheLinesBeforeItMadeIt) {
    const std::vector<Failing> cases = {
        {"PUNTOS\n4 k x", "Error en datos: Punto [4] con coordenada con parámetro inexistente [x]"},
        {"LÍNEAS\n4 POLINOMIAL 1 9", "Error en datos: Línea [4] con punto inexistente [9]"},
        {"MATERIALES\n2 YOUNG k DENSIDAD -1", "Error en datos: Material [2] con densidad negativa [-1]"},
        {"PROPIEDADES\n5 k 2*k 0", "Error en datos: Propiedad [5] con valor no positivo [0]"},
        {"ACOPLAMIENTOS_PUNTOS\n1 2 GIRO_X",
         "Error en datos: Acoplamiento en puntos con grado de libertad no válido [GIRO_X]"},
        // A failing combination or envelope leaves neither an empty row nor a raised state count.
        {"COMBINACIONES_ESTADOS_CARGAS\n5 1 1 2",
         "Error en datos: Combinación de estado de cargas [5] sin coeficiente definido en algún estado"},
        {"ENVOLVENTES_ESTADOS_CARGAS\n6 1 1",
         "Error en datos: Envolvente de estado de cargas [6] con estado repetido [1]"},
        // The library material and the catalogue section made for the entry go with it; the line keeps its kind.
        {"ELEMENTOS_LÍNEAS\n1 RÍGIDO ALUMINIO IPE200",
         "Error en datos: Elemento en línea [1] con propiedad predefinida [IPE200] que no es de acero"},
        // The joints, couplings and springs of the semi-rigid ends go too, and the bar gets its points back.
        {"ELEMENTOS_LÍNEAS\n1 SEMIRRÍGIDO 1 2",
         "Error en datos: Elemento semirrígido en línea [1] con número de grados de rigidez insuficiente"},
        {"ELEMENTOS_PUNTOS\n1 MASA NO 1",
         "Error en datos: Elemento masa en punto [1] con número de propiedades incorrecto"},
        // What earlier lines gave the same point, line and state stays.
        {"DESPLAZAMIENTOS_GLOBALES_PUNTOS\n1 1 0.01 0 0 0",
         "Error en datos: Desplazamiento global en punto [1] con número de componentes incorrecto"},
        {"DESPLAZAMIENTOS_GLOBALES_PUNTOS\n1 1 0 TODOS 0",
         "Error en datos: Desplazamiento global no válido [TODOS] en punto [1]"},
        {"DESPLAZAMIENTOS_LOCALES_PUNTOS\n1 1 0 0 0",
         "Error en datos: Desplazamiento local en punto [1] sin ángulos del sistema local definidos"},
        {"CARGAS_GLOBALES_PUNTOS\n3 1 1 x", "Error en datos: Carga global con parámetro inexistente [x] en punto [3]"},
        {"CARGAS_LOCALES_PUNTOS\n3 2 1 1",
         "Error en datos: Carga local en punto [3] sin ángulo del sistema local definido"},
        {"CARGAS_TÉRMICAS_LÍNEAS\n1 1 5 5", "Error en datos: Carga térmica en línea [1] con más de un valor definido"},
        {"CARGAS_AJUSTE_LÍNEAS\n1 2 0.001 k",
         "Error en datos: Carga por falta de ajuste en línea [1] con más de un valor definido"},
        {"CARGAS_GRAVITATORIAS\n1 0 -9.81",
         "Error en datos: Carga gravitatoria con aceleración con número de componentes incorrecto"},
        // The slot of a failing line load stays free.
        {"CARGAS_GLOBALES_LÍNEAS\n1 1 PUNTUAL 0 -10 0 k 1",
         "Error en datos: Carga global puntual en línea [1] con número de componentes incorrecto"},
        {"CARGAS_LOCALES_LÍNEAS\n1 1 UNIFORME 0 -5 4 k",
         "Error en datos: Carga local distribuida en línea [1] con distancias incorrectas [4 y 5]"},
        // The line keeps the division and ratio it had.
        {"MALLADO_LÍNEAS\n1 6 -k", "Error en datos: Mallado en línea [1] con relación de espaciado no positiva [-5]"},
    };
    for (const Failing& c : cases) {
        SCOPED_TRACE(c.text);
        kelo::Fem fem;
        readModel(fem, model);
        const std::string before = describe(fem);
        const std::size_t remembered = fem.expression_.rememberedTargets_.size();
        EXPECT_EQ(readError(fem, c.text), c.message);
        EXPECT_EQ(describe(fem), before);
        EXPECT_EQ(fem.expression_.rememberedTargets_.size(), remembered);
        // Recomputing the remembered expressions touches only what stays.
        fem.expression_.actualize(nullptr, nullptr);
        EXPECT_EQ(describe(fem), before);
    }
}

TEST_F(ReaderTest, EarlierEntriesOfAListKeepWhatTheyReceived) {
    readModel(fem, model + "PUNTOS\n4 1e-7 0\nLÍNEAS\n4 POLINOMIAL 1 4\n");
    EXPECT_EQ(readError(fem, "ELEMENTOS_LÍNEAS\n3:4 RÍGIDO 1 1\n"),
              "Error en datos: Elemento en línea [4] con puntos coincidentes [1 y 4]");
    EXPECT_EQ(fem.lines_[2]->elementType_, 3);
    EXPECT_EQ(fem.lines_[3]->elementType_, 0);
}

TEST_F(ReaderTest, ACombinationNamesOnlyEarlierStates) {
    for (const char* text : {"COMBINACIONES_ESTADOS_CARGAS\n4 4 1", "COMBINACIONES_ESTADOS_CARGAS\n4 3 1 5 1"}) {
        kelo::Fem fem;
        readModel(fem, model);
        EXPECT_EQ(readError(fem, text), "Error en datos: Combinación de estado de cargas [4] con estado no válido");
    }
    // Earlier combinations may be combined.
    readModel(fem, model + "COMBINACIONES_ESTADOS_CARGAS\n98 3 0.5 1 2\n");
    EXPECT_EQ(fem.numStates_, 99);
    ASSERT_EQ(fem.combinations_.rows(), 2);
    EXPECT_EQ(fem.combinations_[1][1], 3);
    EXPECT_EQ(fem.combinationFactors_[1][2], 2.0);
}

TEST_F(ReaderTest, WordsLongerThan255BytesAreRefused) {
    const std::string longWord(256, 'A');
    const std::string message =
        "Error en datos: Instrucción [" + std::string(40, 'A') + "...] con tamaño demasiado grande";
    for (const std::string& text :
         {longWord, "PUNTOS\n1 0 0\n2 1 0\nLÍNEAS\n1 " + longWord + " 1 2", "MATERIALES\n1 " + longWord + " 2"}) {
        kelo::Fem fem;
        EXPECT_EQ(readError(fem, text), message);
    }
    // 255 bytes are a word like any other.
    kelo::Fem fem;
    EXPECT_EQ(readError(fem, std::string(255, 'A')),
              "Error en datos: Instrucción no válida [" + std::string(255, 'A') + "]");
}

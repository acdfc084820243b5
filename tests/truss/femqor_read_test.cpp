// Reading whole data texts: the window's text into a completed model, words that no section claims, open
// control statements, and the completion of materials, properties and the design domain.
#include <cmath>

#include "femqor_test_support.h"
#include "kelo/model/Property.h"
#include "truss/MaterialQor.h"
#include "truss/PointQor.h"

using namespace femqor_test;
using kelo::FemQor;

namespace {

class FemQorRead : public testing::Test {
protected:
    void SetUp() override { useTrussVocabulary(); }
};

TEST_F(FemQorRead, WindowTextGivesCompletedModel) {
    FemQor model;
    ASSERT_FALSE(readText(model, windowText()));
    ASSERT_EQ(model.points_.size(), 3);
    EXPECT_EQ(model.points_[2]->id_, 3);
    EXPECT_EQ(model.points_[1]->coordinates_[0], 1.5);
    EXPECT_EQ(model.nodeElementKind_, 2);
    EXPECT_EQ(model.method_, 1);
    EXPECT_EQ(model.iterationLimit_, 100);
    EXPECT_TRUE(model.constraintsGiven_);
    EXPECT_EQ(model.numStates_, 2);

    auto* material = dynamic_cast<kelo::MaterialQor*>(model.materials_[0]);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->young_, 210000.0);
    EXPECT_EQ(material->youngCompression_, 210000.0);
    EXPECT_EQ(material->densityCompression_, 7850.0);
    EXPECT_EQ(material->stressTension_, 260.0);
    EXPECT_EQ(material->stressCompression_, 260.0);

    // Supports: point 1 fixed, point 2 on a roller (x free); load on point 3.
    EXPECT_TRUE(model.points_[0]->restrained_[1][0] && model.points_[0]->restrained_[1][1]);
    EXPECT_FALSE(model.points_[1]->restrained_[1][0]);
    EXPECT_TRUE(model.points_[1]->restrained_[1][1]);
    EXPECT_EQ(model.points_[2]->globalLoads_[1][1], -0.03312101910828025);

    // Point 3 may move in y within [0, 1]; new joints stay in [0, 1.5] x [0, 1].
    auto* p3 = dynamic_cast<kelo::PointQor*>(model.points_[2]);
    ASSERT_NE(p3, nullptr);
    EXPECT_FALSE(p3->movable_[0]);
    EXPECT_TRUE(p3->movable_[1]);
    EXPECT_EQ(p3->lowerLimits_[1], 0.0);
    EXPECT_EQ(p3->upperLimits_[1], 1.0);
    EXPECT_EQ(model.borderLower_[0], 0.0);
    EXPECT_EQ(model.borderUpper_[0], 1.5);
    EXPECT_TRUE(model.borderGiven_[0] && model.borderGiven_[1]);

    // The domain, counter-clockwise from the lower left corner.
    ASSERT_EQ(model.domain_.rows(), 4);
    const double corners[4][2] = {{0, 0}, {1.5, 0}, {1.5, 1}, {0, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c) EXPECT_EQ(model.domain_[r][c], corners[r][c]) << r << "," << c;
    EXPECT_EQ(model.timeScale_, 100);

    // The property: five values, the solid circle's coefficient and wall ratio.
    const kelo::Vector<double>& values = model.properties_[0]->values_;
    ASSERT_EQ(values.size(), 5);
    EXPECT_EQ(values[0], 0.0001);
    EXPECT_EQ(values[1], 0.07957747154594767);
    EXPECT_EQ(values[4], 1.0);
}

TEST_F(FemQorRead, EnglishAndAbbreviatedKeywords) {
    // The same model as the window writes it in English, and in abbreviated and accent-free Spanish.
    const std::string english = lines({"POINTS", "1 0 0", "2 1.5 0", "3 0.75 1", "MATERIALS",
                                       "1 YOUNG 210000 DENSITY 7850 STRESS 260", "PROPERTIES", "1 0.0001",
                                       "ELEMENTS_NODES", "LINK 1 1", "GLOBAL_DISPLACEMENTS_POINTS", "1 1 0 0",
                                       "2 1 FREE 0", "GLOBAL_LOADS_POINTS", "3 1 0 -1",
                                       "METHOD_OPTIMIZATION COMPLIANCE", "CONSTRAINTS_OPTIMIZATION",
                                       "3 BORDER Y 0 1", "NEWS BORDER X 0 1.5 Y 0 1", "ITERATIONS_OPTIMIZATION 7"});
    const std::string plainSpanish = lines({"puntos", "1 0 0", "2 1.5 0", "3 0.75 1", "materiales",
                                            "1 young 210000 densidad 7850 tension 260", "propiedades", "1 0.0001",
                                            "elementos_nodos", "articulado 1 1", "desplazamientos_globales_puntos",
                                            "1 1 0 0", "2 1 libre 0", "cargas_globales_puntos", "3 1 0 -1",
                                            "metodo_optimizacion compliance", "restricciones_optimizacion",
                                            "3 borde y 0 1", "nuevos borde x 0 1.5 y 0 1",
                                            "iteraciones_optimizacion 7"});
    for (const std::string& text : {english, plainSpanish}) {
        FemQor model;
        ASSERT_FALSE(readText(model, text)) << text;
        EXPECT_EQ(model.points_.size(), 3);
        EXPECT_EQ(model.nodeElementKind_, 2);
        EXPECT_EQ(model.method_, 1);
        EXPECT_EQ(model.iterationLimit_, 7);
        EXPECT_FALSE(model.points_[1]->restrained_[1][0]);
        EXPECT_EQ(model.points_[2]->globalLoads_[1][1], -1.0);
        EXPECT_EQ(model.borderUpper_[0], 1.5);
    }
}

TEST_F(FemQorRead, WordsNoSectionClaims) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"&", "Error en datos: Instrucción incorrecta [&&] (debe empezar por letra)"},
        {"&x 1", "Error en datos: Instrucción incorrecta [&&x] (debe empezar por letra)"},
        {"NADA", "Error en datos: Instrucción no válida [NADA]"},
        {"Ñandú", "Error en datos: Instrucción no válida [Ñandú]"},
        {"12", "Error en datos: Instrucción incorrecta [12] (debe empezar por letra)"},
        {"*", "Error en datos: Instrucción incorrecta [*] (debe empezar por letra)"},
        // Keywords of the vocabulary that no truss section reads.
        {"ITERACIONES_TOPOLOGÍA_OPTIMIZACIÓN 3", "Error en datos: Instrucción no válida [ITERACIONES_TOPOLOGÍA_OPTIMIZACIÓN]"},
        {"TOPOLOGÍA_OPUESTA_OPTIMIZACIÓN", "Error en datos: Instrucción no válida [TOPOLOGÍA_OPUESTA_OPTIMIZACIÓN]"},
        {"MALLADO_PUNTOS", "Error en datos: Instrucción no válida [MALLADO_PUNTOS]"},
    };
    for (const auto& c : cases) EXPECT_EQ(readError(c.text), c.message) << c.text;
}

TEST_F(FemQorRead, OpenControlStatements) {
    EXPECT_EQ(readError("IF 1 == 1\r\nPUNTOS\r\n1 0 0\r\n"), "Error en datos: 'IF' sin 'END'");
    EXPECT_EQ(readError("PUNTOS\r\n1 0 0\r\nFOR i = 1, 1\r\n"), "Error en datos: 'FOR' sin 'END'");
    // IF is reported before FOR.
    EXPECT_EQ(readError("FOR i = 1, 1\r\nIF 1 == 1\r\nPUNTOS\r\n"), "Error en datos: 'IF' sin 'END'");
}

TEST_F(FemQorRead, ControlStatementsAroundSections) {
    FemQor model;
    ASSERT_FALSE(readText(model, lines({"PARÁMETROS n 4", "PUNTOS", "FOR i = 1, n", "i  i*2  0", "END",
                                        "IF n > 3", "9 0 5", "ELSE", "9 0 7", "END"})));
    ASSERT_EQ(model.points_.size(), 5);
    EXPECT_EQ(model.points_[3]->coordinates_[0], 8.0);
    EXPECT_EQ(model.points_[4]->coordinates_[1], 5.0);
}

TEST_F(FemQorRead, CompletionWithoutMethod) {
    FemQor model;
    ASSERT_FALSE(readText(model, headText()));
    EXPECT_EQ(model.method_, 0);
    EXPECT_EQ(model.borderGiven_.size(), 0);
    EXPECT_EQ(model.domain_.rows(), 0);
    // A text without a method leaves the domain alone, but materials and properties are still completed.
    EXPECT_EQ(model.properties_[0]->values_.size(), 5);
}

TEST_F(FemQorRead, CompletionOfDensitiesAndProperties) {
    FemQor model;
    ASSERT_FALSE(readText(model, lines({"PUNTOS", "1 0 0", "MATERIALES", "1 YOUNG 1 DENSIDAD 0", "2 DENSIDAD 5 0",
                                        "PROPIEDADES", "1 2 0.1", "2 3 0 7 8 9 10 11", "3 4 0.01", "4"})));
    auto* m1 = dynamic_cast<kelo::MaterialQor*>(model.materials_[0]);
    auto* m2 = dynamic_cast<kelo::MaterialQor*>(model.materials_[1]);
    EXPECT_EQ(m1->density_, 1e-12);
    EXPECT_EQ(m1->densityCompression_, 1e-12);
    EXPECT_EQ(m2->density_, 5.0);
    EXPECT_EQ(m2->densityCompression_, 1e-12);

    // k = 0.1: v = 4 pi k > 1, the tube's wall ratio; k = 0: the solid circle; v <= 1: solid.
    const kelo::Vector<double>& a = model.properties_[0]->values_;
    ASSERT_EQ(a.size(), 5);
    EXPECT_NEAR(a[4], 0.662767960762392, 1e-15);
    EXPECT_EQ(a[2], 0.0);
    const kelo::Vector<double>& b = model.properties_[1]->values_;
    ASSERT_EQ(b.size(), 5);
    EXPECT_EQ(b[1], 0.07957747154594767);
    EXPECT_EQ(b[2], 7.0);
    EXPECT_EQ(b[4], 1.0);
    EXPECT_EQ(model.properties_[2]->values_[4], 1.0);
    const kelo::Vector<double>& d = model.properties_[3]->values_;
    ASSERT_EQ(d.size(), 5);
    EXPECT_EQ(d[0], 0.0);
    EXPECT_EQ(d[1], 0.07957747154594767);
}

TEST_F(FemQorRead, DomainFromPointsLimitsAndBorder) {
    // Without border limits the domain just holds the points and their own limits.
    FemQor model;
    ASSERT_FALSE(readText(model, lines({"PUNTOS", "1 0 0", "2 4 1", "3 2 3", "MÉTODO_OPTIMIZACIÓN COMPLIANCE",
                                        "RESTRICCIONES_OPTIMIZACIÓN", "3 BORDE X -1 2"})));
    ASSERT_EQ(model.borderGiven_.size(), 2);
    EXPECT_FALSE(model.borderGiven_[0]);
    EXPECT_EQ(model.borderLower_[0], -2147483647.0);
    EXPECT_EQ(model.borderUpper_[1], 2147483647.0);
    const double expected[4][2] = {{-1, 0}, {4, 0}, {4, 3}, {-1, 3}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c) EXPECT_EQ(model.domain_[r][c], expected[r][c]);

    // Border limits widen it but never cut the points off.
    FemQor bordered;
    ASSERT_FALSE(readText(bordered, lines({"PUNTOS", "1 0 0", "2 4 1", "MÉTODO_OPTIMIZACIÓN COMPLIANCE",
                                           "RESTRICCIONES_OPTIMIZACIÓN", "NUEVOS BORDE X 1 10 Y -2 0.5"})));
    EXPECT_EQ(bordered.domain_[0][0], 0.0);
    EXPECT_EQ(bordered.domain_[0][1], -2.0);
    EXPECT_EQ(bordered.domain_[2][0], 10.0);
    EXPECT_EQ(bordered.domain_[2][1], 1.0);
}

TEST_F(FemQorRead, ReadWithoutCheckLeavesDataAsRead) {
    FemQor model;
    ASSERT_FALSE(readText(model, windowText(), false));
    EXPECT_EQ(model.properties_[0]->values_.size(), 1);
    EXPECT_EQ(model.domain_.rows(), 0);
}

TEST_F(FemQorRead, ReaderKeepsWhatWasReadBeforeAnError) {
    FemQor model;
    kelo::Error e = errorOf([&] { readText(model, headText() + "NADA\r\n"); });
    EXPECT_EQ(e.message_, "Error en datos: Instrucción no válida [NADA]");
    EXPECT_EQ(model.points_.size(), 3);
    EXPECT_EQ(model.nodeElementKind_, 2);
}

TEST_F(FemQorRead, OptimizationDataCheckBeforeARun) {
    const struct {
        const char* material;
        const char* message;  // empty: accepted
    } cases[] = {
        {"1 YOUNG 210000 DENSIDAD 7850 TENSIÓN 260 130", ""},
        {"1 YOUNG 210000 DENSIDAD 0 TENSIÓN 260", ""},
        {"1 YOUNG 210000 DENSIDAD 7850 TENSIÓN 0", "Error en datos: Material [1] con límite de tensión no válido [0]"},
        {"1 YOUNG 210000 DENSIDAD 7850 TENSIÓN 260 0", "Error en datos: Material [1] con límite de tensión no válido [0]"},
        {"1 YOUNG 210000 DENSIDAD 7850", "Error en datos: Material [1] con límite de tensión no definido"},
        {"1 DENSIDAD 7850 TENSIÓN 260", "Error en datos: Material [1] con módulo de elasticidad longitudinal no definido"},
        {"1 YOUNG 210000 TENSIÓN 260", "Error en datos: Material [1] con densidad no definida"},
    };
    for (const auto& c : cases) {
        FemQor model;
        ASSERT_FALSE(readText(model, lines({"PUNTOS", "1 0 0", "2 1 0", "MATERIALES", c.material, "PROPIEDADES",
                                            "1 0.0001", "ELEMENTOS_NODOS", "ARTICULADO 1 1"})));
        if (*c.message == '\0') {
            EXPECT_NO_THROW(model.checkOptimizationData()) << c.material;
            continue;
        }
        kelo::Error e = errorOf([&] { model.checkOptimizationData(); });
        EXPECT_EQ(e.kind_, 3);
        EXPECT_EQ(e.message_, c.message) << c.material;
    }
}

}  // namespace

// The library view of models read by the general reader in their input language and solved: what the scene's
// layers draw, read back in feedback mode, and whole frames saved when QORWIN_PICTURES names a folder.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kelo/analysis/AnalysisStaticLineal.h"
#include "kelo/analysis/Fem.h"
#include "kelo/core/Error.h"
#include "kelo/view/OpenGLFem.h"
#include "tests/view/gl_support.h"

namespace {

using viewtest::Capture;
using viewtest::ViewWindow;

// Reads, checks, completes and solves a model text; the reader's message on failure.
std::string readAndSolve(kelo::Fem& fem, const std::string& text) {
    try {
        fem.read(text.c_str(), false, false, 0);
        fem.checkData();
        fem.completeData(true);
        kelo::AnalysisStaticLineal analysis(&fem);
        analysis.analyze(nullptr, true, true, 0.0);
    } catch (const kelo::Error& e) {
        return e.message_;
    }
    return "";
}

// A portal frame: columns 4 high, a beam 6 long, feet clamped; a side load at the top left in state 1, a
// uniform load down the beam in state 2, their combination in state 3 and the envelope of all three as 4.
const char* frameText =
    "TÍTULO Pórtico biempotrado\n"
    "PUNTOS\n1 0 0\n2 0 4\n3 6 4\n4 6 0\n"
    "LÍNEAS\n1 POLINOMIAL 1 2\n2 POLINOMIAL 2 3\n3 POLINOMIAL 4 3\n"
    "MATERIALES\n1 YOUNG 2.1e11 DENSIDAD 7850\n"
    "PROPIEDADES\n1 5e-3 4e-5\n"
    "ELEMENTOS_LÍNEAS\nTODAS RÍGIDO 1 1\n"
    "MALLADO_LÍNEAS\nTODAS 4\n"
    "DESPLAZAMIENTOS_GLOBALES_PUNTOS\n1,4 0 0 0 0\n"
    "CARGAS_GLOBALES_PUNTOS\n2 1 1e4 0 0\n"
    "CARGAS_GLOBALES_LÍNEAS\n2 2 UNIFORME 0 -5e3\n"
    "COMBINACIONES_ESTADOS_CARGAS\n3 1 1.5 2 1.35\n"
    "ENVOLVENTES_ESTADOS_CARGAS\n4 1:3\n";

class GeneralModelTest : public viewtest::SpanishTexts {};

TEST_F(GeneralModelTest, FrameLayersByTheirSwitches) {
    kelo::Fem fem;
    ASSERT_EQ(readAndSolve(fem, frameText), "");
    fem.stateShown_ = 2;
    kelo::OpenGLFem view(&fem);
    ViewWindow w(view, 800, 600);
    ASSERT_TRUE(w.exposed());
    struct Case {
        const char* what;
        int flags;
        void (kelo::OpenGLFem::*layer)();
        double r, g, b;
        int off, on;  // segments of the colour with the switch off and on
    } cases[] = {
        {"supports: two clamped feet", 4, &kelo::OpenGLFem::renderSupports, 0, 0, 0, 0, 2 * 7},
        // State 2 shown: the base state has no line load, state 2 its strip and arrows along the beam.
        {"line loads", 8, &kelo::OpenGLFem::renderLoadsLines, 1, 0, 0, 0, -1},
        {"reactions: force and moment at each foot", 0x40, &kelo::OpenGLFem::renderReactions, 1, 0, 0, 0, 2 * (3 + 27)},
        {"moment diagram", 0x1000, &kelo::OpenGLFem::renderDiagrams, 0, 0, 1, 0, -1},
        {"axes", 2, &kelo::OpenGLFem::renderAxes, 0, 0, 0, 0, 2 * 3 + 27},
    };
    for (const Case& c : cases) {
        view.drawFlags_ = 0;
        EXPECT_EQ(w.capture([&] { (view.*c.layer)(); }).lines(c.r, c.g, c.b), c.off) << c.what;
        view.drawFlags_ = c.flags;
        const int on = w.capture([&] { (view.*c.layer)(); }).lines(c.r, c.g, c.b);
        if (c.on < 0)
            EXPECT_GT(on, 20) << c.what;
        else
            EXPECT_EQ(on, c.on) << c.what;
    }
    // The point load of state 1 is not drawn with state 2 shown; with state 1 it is.
    view.drawFlags_ = 8;
    EXPECT_EQ(w.capture([&] { view.renderLoadsPoints(); }).lines(1, 0, 0), 0);
    fem.stateShown_ = 1;
    EXPECT_EQ(w.capture([&] { view.renderLoadsPoints(); }).lines(1, 0, 0), 3);
}

// With the combination shown, the point load of state 1 is drawn at 1.5 times its value: the longest arrow.
TEST_F(GeneralModelTest, CombinationLoadsWithTheirFactors) {
    kelo::Fem fem;
    ASSERT_EQ(readAndSolve(fem, frameText), "");
    fem.stateShown_ = 3;
    kelo::OpenGLFem view(&fem);
    view.drawFlags_ = 8;
    ViewWindow w(view, 800, 600);
    ASSERT_TRUE(w.exposed());
    const Capture got = w.capture([&] { view.renderLoadsPoints(); });
    EXPECT_DOUBLE_EQ(view.forcePointMax_, 1.5e4);
    EXPECT_EQ(got.lines(1, 0, 0), 3);
    float x0, y0, x1, y1, px, py;
    got.bounds(x0, y0, x1, y1);
    w.window(0, 4, px, py);
    EXPECT_NEAR(x1 - x0, 0.11 * view.referenceLength() * w.scale(), 0.01);
    // Its line load, scaled by 1.35, is the largest distributed load of the frame.
    view.renderLoadsLines();
    EXPECT_DOUBLE_EQ(view.loadLineMax_, 1.35 * 5e3);
}

TEST_F(GeneralModelTest, PicturesOfTheReadFrame) {
    kelo::Fem fem;
    ASSERT_EQ(readAndSolve(fem, frameText), "");
    fem.stateShown_ = 3;
    kelo::OpenGLFem view(&fem);
    view.drawFlags_ = 4 | 8 | 0x10 | 0x40 | 0x1000;
    view.labelFlags_ = 0x20 | 0x10;
    ViewWindow w(view, 800, 600);
    ASSERT_TRUE(w.exposed());
    const QImage combination = w.frame();
    viewtest::savePicture(combination, "read-frame-combination.png");
    EXPECT_GT(viewtest::pixels(combination, viewtest::blue), 1500);
    fem.stateShown_ = 4;
    view.drawFlags_ = 4 | 0x10 | 0x1000;
    const QImage envelope = w.frame();
    viewtest::savePicture(envelope, "read-frame-envelope.png");
    EXPECT_GT(viewtest::pixels(envelope, viewtest::blue), 1500);
}

// Supports of several kinds, point loads in global and local axes with a moment, concentrated and distributed
// loads on lines in both axes, a temperature increment, a lack of fit, gravity and a hinge coupling.
const char* symbolsText =
    "TÍTULO Apoyos y cargas\n"
    "PUNTOS\n1 0 0\n2 0 4\n3 5 4\n4 5 0\n5 9 4\n6 9 4\n7 12 4\n8 12 0\n"
    "LÍNEAS\n1 POLINOMIAL 1 2\n2 POLINOMIAL 2 3\n3 POLINOMIAL 3 4\n4 POLINOMIAL 3 5\n5 POLINOMIAL 6 7\n"
    "6 POLINOMIAL 7 8\n"
    "MATERIALES\n1 YOUNG 2.1e11 DENSIDAD 7850 DILATACIÓN 1.2e-5\n"
    "PROPIEDADES\n1 5e-3 4e-5\n2 1e-3\n"
    "ELEMENTOS_LÍNEAS\n1:5 RÍGIDO 1 1\n6 ARTICULADO 1 2\n"
    "ACOPLAMIENTOS_PUNTOS\n5 6 DESPLAZAMIENTO_X DESPLAZAMIENTO_Y\n"
    "DESPLAZAMIENTOS_GLOBALES_PUNTOS\n1 0 0 0 0\n4 0 0 0 LIBRE\n8 0 0 0\n"
    "DESPLAZAMIENTOS_LOCALES_PUNTOS\n7 0 LIBRE 0 LIBRE 0.3\n"
    "CARGAS_GLOBALES_PUNTOS\n2 1 8 0 0\n3 1 0 0 -6\n"
    "CARGAS_LOCALES_PUNTOS\n5 1 0 -4 0 0.5\n"
    "CARGAS_GLOBALES_LÍNEAS\n2 1 UNIFORME 0 -3\n4 1 PUNTUAL 0 -5 0 2\n"
    "CARGAS_LOCALES_LÍNEAS\n1 1 PARABÓLICA 0 0 0 2 4 2\n5 1 PUNTUAL 1 2 3 1.5\n"
    "CARGAS_TÉRMICAS_LÍNEAS\n3 1 25\n"
    "CARGAS_AJUSTE_LÍNEAS\n6 1 -0.003\n"
    "CARGAS_GRAVITATORIAS\n1 0 -9.81\n";

TEST_F(GeneralModelTest, EverySymbolOfAReadModel) {
    kelo::Fem fem;
    ASSERT_EQ(readAndSolve(fem, symbolsText), "");
    fem.stateShown_ = 1;
    kelo::OpenGLFem view(&fem);
    view.labelFlags_ = 0x10;
    ViewWindow w(view, 900, 600);
    ASSERT_TRUE(w.exposed());
    const QImage bare = w.frame();
    view.drawFlags_ = 2 | 4 | 8 | 0x40;
    const QImage symbols = w.frame();
    viewtest::savePicture(symbols, "read-symbols.png");
    const QImage lower = symbols.copy(0, 75, 900, 525), lowerBare = bare.copy(0, 75, 900, 525);
    EXPECT_EQ(viewtest::pixels(lowerBare, viewtest::red), 0);
    EXPECT_GT(viewtest::pixels(lower, viewtest::red), 2000);
    // Every kind of line load draws: the strips, the arrows and the two symbols of lines 3 and 6.
    const Capture lines = w.capture([&] { view.renderLoadsLines(); });
    EXPECT_GT(lines.polygons(), 0);  // the thermometer
    EXPECT_GT(lines.lines(1, 0, 0), 2 * 402);
    EXPECT_GT(lines.glyphs(), 10);
    // The hinge coupling and the link's two hinged ends: outlined circles filled white.
    const Capture couplings = w.capture([&] { view.renderCouplings(); });
    EXPECT_EQ(couplings.lines(0, 0, 0), 3 * 25);
    EXPECT_GT(couplings.polygons(), 0);
    // The gravity arrows at the box centre.
    EXPECT_EQ(w.capture([&] { view.renderLoadsAcceleration(); }).lines(1, 0, 0), 2 * 3);
}

}  // namespace

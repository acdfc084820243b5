// One table of models, read from the library's input text, with the outcome each must have on the skyline and on
// the sparse path alike: solved (and then right against the closed form, with a results listing that holds only
// finite numbers), refused as singular (a mechanism), as ill-conditioned (results that cannot be trusted to the
// printed digits), or as not finite (by the analysis, or by the listing for a stress it cannot hold).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "analysis_test_model.h"
#include "portal_frame_text.h"
#include "kelo/analysis/AnalysisStaticLineal.h"
#include "kelo/analysis/Fem.h"
#include "kelo/core/Error.h"
#include "kelo/language/LanguageFem.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"

using kelo::Vector;

using analysistest::Path;
using analysistest::portal;

namespace {

std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// A straight cantilever, clamped at point 1, loaded at its tip (point 2) across its axis: one line meshed into n
// frame elements. By default the steel cantilever of 50 m (E 2.1e11, A 1e-2, I 1e-4) under 1000 N, along x;
// `angle` turns it (degrees) with its load.
struct Beam {
    int n = 100;
    double length = 50.0, young = 2.1e11, area = 1e-2, inertia = 1e-4, load = 1000.0, angle = 0.0;

    std::string text() const {
        const double c = std::cos(angle * std::numbers::pi / 180.0), s = std::sin(angle * std::numbers::pi / 180.0);
        return crlf("PUNTOS\n1 0 0\n2 " + number(length * c) + " " + number(length * s) +
                    "\nLÍNEAS\n1 POLINOMIAL 1 2\nMATERIALES\n1 YOUNG " + number(young) +
                    " DENSIDAD 7850\nPROPIEDADES\n1 " + number(area) + " " + number(inertia) +
                    "\nELEMENTOS_LÍNEAS\nTODAS RÍGIDO 1 1\nMALLADO_LÍNEAS\nTODAS " + std::to_string(n) +
                    "\nDESPLAZAMIENTOS_GLOBALES_PUNTOS\n1 0 0 0 0\nCARGAS_GLOBALES_PUNTOS\n2 1 " + number(load * s) +
                    " " + number(-load * c) + " 0\n");
    }
};

std::string cantilever(int n) {
    Beam beam;
    beam.n = n;
    return beam.text();
}

// A 10 m steel beam (E 2.1e11, A 1e-2, I 1e-4) on a foundation of modulus k, 1000 N down at mid-span, in n
// lines of the foundation kind: free at both ends and held in x at point 1, or pinned there; `sliding` holds
// only its y there, so that it slides along itself.
std::string foundation(double k, int n, bool pinned = false, bool sliding = false) {
    std::string text = "PUNTOS\n";
    for (int i = 0; i <= n; ++i) text += std::to_string(i + 1) + " " + number(10.0 * i / n) + " 0\n";
    text += "LÍNEAS\n";
    for (int i = 0; i < n; ++i)
        text += std::to_string(i + 1) + " POLINOMIAL " + std::to_string(i + 1) + " " + std::to_string(i + 2) + "\n";
    text += "MATERIALES\n1 YOUNG 2.1e11 DENSIDAD 7850\nPROPIEDADES\n1 1e-2 1e-4 " + number(k) +
            "\nELEMENTOS_LÍNEAS\nTODAS RÍGIDO_MEDIO 1 1\nDESPLAZAMIENTOS_GLOBALES_PUNTOS\n";
    text += sliding ? "1 0 LIBRE 0 LIBRE\n" : pinned ? "1 0 0 0 LIBRE\n" : "1 0 0 LIBRE LIBRE\n";
    text += "CARGAS_GLOBALES_PUNTOS\n" + std::to_string(n / 2 + 1) + " 1 0 -1000 0\n";
    return crlf(text);
}

// A 10 m cantilever in n elements whose root turns on a rotational spring of 1e6 N m (two points at the origin,
// the first clamped, the second held in x and y), 1000 N down at the tip.
std::string springRoot(int n) {
    return crlf("PUNTOS\n1 0 0\n2 0 0\n3 10 0\nLÍNEAS\n1 POLINOMIAL 1 2\n2 POLINOMIAL 2 3\nMATERIALES\n"
                "1 YOUNG 2.1e11 DENSIDAD 7850\nPROPIEDADES\n1 1e-2 1e-4\n2 1e6\nELEMENTOS_LÍNEAS\n1 MUELLE NO 2\n"
                "2 RÍGIDO 1 1\nMALLADO_LÍNEAS\n2 " +
                std::to_string(n) +
                "\nDESPLAZAMIENTOS_GLOBALES_PUNTOS\n1 0 0 0 0\n2 0 0 0 LIBRE\nCARGAS_GLOBALES_PUNTOS\n3 1 0 -1000 0\n");
}

// A 4 x 3 square of three stiff pin-jointed bars (E 2.1e11, A 1e-3): bottom, right side and top, pinned at the
// two left corners, held against swaying by a diagonal from the lower left corner of modulus 2.1e11 / ratio
// (none for a ratio of 0); 1000 N down at the lower right corner.
std::string square(double ratio) {
    if (ratio == 0.0) {
        return crlf("PUNTOS\n1 0 0\n2 4 0\n3 4 3\n4 0 3\nLÍNEAS\n1 POLINOMIAL 1 2\n2 POLINOMIAL 2 3\n"
                    "3 POLINOMIAL 3 4\nMATERIALES\n1 YOUNG 2.1e11 DENSIDAD 7850\nPROPIEDADES\n1 1e-3\n"
                    "ELEMENTOS_LÍNEAS\n1:3 ARTICULADO 1 1\nDESPLAZAMIENTOS_GLOBALES_PUNTOS\n1,4 0 0 0\n"
                    "CARGAS_GLOBALES_PUNTOS\n2 1 0 -1000\n");
    }
    return crlf("PUNTOS\n1 0 0\n2 4 0\n3 4 3\n4 0 3\nLÍNEAS\n1 POLINOMIAL 1 2\n2 POLINOMIAL 2 3\n"
                "3 POLINOMIAL 3 4\n4 POLINOMIAL 1 3\nMATERIALES\n1 YOUNG 2.1e11 DENSIDAD 7850\n2 YOUNG " +
                number(2.1e11 / ratio) +
                " DENSIDAD 7850\nPROPIEDADES\n1 1e-3\nELEMENTOS_LÍNEAS\n1:3 ARTICULADO 1 1\n4 ARTICULADO 2 1\n"
                "DESPLAZAMIENTOS_GLOBALES_PUNTOS\n1,4 0 0 0\nCARGAS_GLOBALES_PUNTOS\n2 1 0 -1000\n");
}

// Four frame bars in a row, hinged to one another, on pins at both ends: the joints drop freely.
std::string hingeChain() {
    return crlf("PUNTOS\n1 0 0\n2 2 0\n3 4 0\n4 6 0\n5 8 0\nLÍNEAS\n1 POLINOMIAL 1 2\n2 POLINOMIAL 2 3\n"
                "3 POLINOMIAL 3 4\n4 POLINOMIAL 4 5\nMATERIALES\n1 YOUNG 2.1e11 DENSIDAD 7850\nPROPIEDADES\n"
                "1 5e-3 4e-5\nELEMENTOS_LÍNEAS\n1 RÍGIDO_ARTICULADO 1 1\n2 ARTICULADO_ARTICULADO 1 1\n"
                "3 ARTICULADO_ARTICULADO 1 1\n4 ARTICULADO_RÍGIDO 1 1\nMALLADO_LÍNEAS\nTODAS 2\n"
                "DESPLAZAMIENTOS_GLOBALES_PUNTOS\n1,5 0 0 0 LIBRE\nCARGAS_GLOBALES_PUNTOS\n3 1 0 -1000\n");
}

struct Model : kelo::Fem {
    Model(const std::string& text, const Path& path) {
        kelo::LanguageFem::initialize();
        read(text.c_str(), false, true, 0);
        storage_ = path.storage;
        iterative_ = path.iterative;
    }
    const kelo::Node& at(int point) const { return *points_[point - 1]->node_; }
};

// The skyline (the x86 build's only solver) and the sparse Cholesky.
std::vector<Path> bothPaths() {
    std::vector<Path> both;
    for (const Path& path : analysistest::paths())
        if (!path.iterative && (path.storage == 2 || path.storage == 3)) both.push_back(path);
    return both;
}

enum class Outcome { solved, singular, illConditioned, notFinite, listingNotFinite };

// The numbers of a listing that are not finite.
std::vector<std::string> notFiniteNumbers(const std::string& listing) {
    std::vector<std::string> found;
    std::size_t at = 0;
    while (at < listing.size()) {
        const std::size_t start = listing.find_first_not_of(" \r\n", at);
        if (start == std::string::npos) break;
        std::size_t end = listing.find_first_of(" \r\n", start);
        if (end == std::string::npos) end = listing.size();
        const std::string word = listing.substr(start, end - start);
        char* rest = nullptr;
        const double value = std::strtod(word.c_str(), &rest);
        if (rest != word.c_str() && !std::isfinite(value)) found.push_back(word);
        at = end;
    }
    return found;
}

// The largest von Mises stresses of the listing, state by state: each on the second line after its heading.
std::vector<double> vonMises(const std::string& listing) {
    std::vector<double> values;
    for (std::size_t at = listing.find("von Mises"); at != std::string::npos; at = listing.find("von Mises", at + 1)) {
        std::size_t line = listing.find('\n', at);
        line = listing.find('\n', line + 1);
        values.push_back(std::strtod(listing.c_str() + line + 1, nullptr));
    }
    return values;
}

void near(double actual, double expected, double relative, const char* what) {
    EXPECT_NEAR(actual, expected, relative * std::abs(expected)) << what;
}

// The tip of a cantilever against P L^3 / (3 E I) across its axis and P L^2 / (2 E I); the clamp's reactions,
// P and P L; all to `relative` of their size.
std::function<void(kelo::Fem&)> beamRight(const Beam& beam, double relative = 1e-5) {
    return [beam, relative](kelo::Fem& fem) {
        const Model& m = static_cast<Model&>(fem);
        const double c = std::cos(beam.angle * std::numbers::pi / 180.0), s = std::sin(beam.angle * std::numbers::pi / 180.0);
        const double EI = beam.young * beam.inertia, L = beam.length, P = beam.load;
        const Vector<double>& tip = m.at(2).displacements_[1];
        const Vector<double>& clamp = m.at(1).forces_[1];
        near(-s * tip[0] + c * tip[1], -P * L * L * L / (3.0 * EI), relative, "tip deflection");
        EXPECT_NEAR(c * tip[0] + s * tip[1], 0.0, 1e-9 * P * L * L * L / EI) << "tip along the axis";
        near(tip[2], -P * L * L / (2.0 * EI), relative, "tip rotation");
        near(-s * clamp[0] + c * clamp[1], P, relative, "reaction across");
        near(clamp[2], P * L, relative, "clamping moment");
    };
}

std::function<void(kelo::Fem&)> cantileverRight(int n) {
    Beam beam;
    beam.n = n;
    return beamRight(beam);
}

// The mid-span deflection of the free beam on a foundation against P b / (2 k) (cosh bL + cos bL + 2) /
// (sinh bL + sin bL), b = (k / 4 E I)^(1/4); and the foundation's forces, which balance the load.
std::function<void(kelo::Fem&)> foundationRight(double k, int n) {
    return [k, n](kelo::Fem& fem) {
        const Model& m = static_cast<Model&>(fem);
        const double EI = 2.1e11 * 1e-4, L = 10.0, P = 1000.0, b = std::pow(k / (4.0 * EI), 0.25);
        const double w = -P * b / (2.0 * k) * (std::cosh(b * L) + std::cos(b * L) + 2.0) /
                         (std::sinh(b * L) + std::sin(b * L));
        near(m.at(n / 2 + 1).displacements_[1][1], w, 1e-4, "mid-span deflection");
        EXPECT_NEAR(m.at(1).forces_[1][0], 0.0, 1e-6 * P) << "nothing pulls along the beam";
    };
}

// The same beam pinned at point 1: as a coarse mesh of the same lines solves it, whose figures are all sound.
std::function<void(kelo::Fem&)> pinnedFoundationRight(double k, int n) {
    return [k, n](kelo::Fem& fem) {
        Model coarse(foundation(k, 10, true), bothPaths()[0]);
        kelo::AnalysisStaticLineal analysis(&coarse);
        analysis.analyze(nullptr, true, true, 0.0);
        const Model& m = static_cast<Model&>(fem);
        near(m.at(n / 2 + 1).displacements_[1][1], coarse.at(6).displacements_[1][1], 1e-4, "mid-span deflection");
        near(m.at(1).forces_[1][1], coarse.at(1).forces_[1][1], 1e-4, "pin's reaction");
    };
}

// The diagonal carries the load to the lower left pin (1000 up, 4/3 x 1000 across), the top bar the rest to
// the upper one. The upper right corner moves as the top bar's shortening and the diagonal's shortening (its
// force, 5/3 x 1000, over E A / (5 ratio)) make it, the lower one as much more as the right side shortens.
std::function<void(kelo::Fem&)> squareRight(double ratio) {
    return [ratio](kelo::Fem& fem) {
        const Model& m = static_cast<Model&>(fem);
        near(m.at(1).forces_[1][0], 4000.0 / 3.0, 1e-6, "Rx 1");
        near(m.at(1).forces_[1][1], 1000.0, 1e-6, "Ry 1");
        near(m.at(4).forces_[1][0], -4000.0 / 3.0, 1e-6, "Rx 4");
        EXPECT_NEAR(m.at(4).forces_[1][1], 0.0, 1e-3) << "Ry 4";
        const double EA = 2.1e11 * 1e-3;
        const double u3 = 4000.0 / 3.0 * 4.0 / EA;
        const double shortening = 5000.0 / 3.0 * 5.0 * ratio / EA;
        const double v3 = -(5.0 / 3.0 * shortening + 4.0 / 3.0 * u3);
        near(m.at(3).displacements_[1][0], u3, 1e-6, "u3");
        near(m.at(3).displacements_[1][1], v3, 1e-6, "v3");
        near(m.at(2).displacements_[1][1], v3 - 3000.0 / EA, 1e-6, "v2");
    };
}

// The root's spring turns by P L / k: the tip drops by P L^3 / (3 E I) + P L^2 / k.
void springRootRight(kelo::Fem& fem) {
    const Model& m = static_cast<Model&>(fem);
    const double EI = 2.1e7, L = 10.0, P = 1000.0, k = 1e6;
    near(m.at(3).displacements_[1][1], -(P * L * L * L / (3.0 * EI) + P * L * L / k), 1e-5, "tip deflection");
    near(m.at(3).displacements_[1][2], -(P * L * L / (2.0 * EI) + P * L / k), 1e-5, "tip rotation");
    near(m.at(1).forces_[1][2], P * L, 1e-5, "clamping moment");
}

// The frame's stresses with a side load of 1e160: the plain frame's times 1e156 in state 1, theirs in state 2.
void vonMisesScaled(kelo::Fem& fem) {
    Model plain(portal(), bothPaths()[0]);
    kelo::AnalysisStaticLineal analysis(&plain);
    analysis.analyze(nullptr, true, true, 0.0);
    const std::vector<double> reference = vonMises(plain.readResults(-1));
    const std::vector<double> large = vonMises(fem.readResults(-1));
    ASSERT_EQ(reference.size(), 3u);
    ASSERT_EQ(large.size(), 3u);
    near(large[0], reference[0] * 1e156, 1e-4, "state 1");
    near(large[1], reference[1], 1e-4, "state 2");
}

TEST(AnalysisVerdict, EveryModelIsSolvedRightOrRefusedAsWhatItIs) {
    Beam chimney;  // concrete, 100 m, 1e5 N across its top
    chimney.n = 1000;
    chimney.length = 100.0;
    chimney.young = 3e10;
    chimney.area = 5.6548667764616276;
    chimney.inertia = 25.446900494077322;
    chimney.load = 1e5;
    Beam roof;  // steel, 60 m in elements of 5 cm
    roof.n = 1200;
    roof.length = 60.0;
    roof.area = 0.027;
    roof.inertia = 0.00171;
    roof.load = 1e4;
    Beam short4;  // steel, 4 m
    short4.n = 1800;
    short4.length = 4.0;
    short4.area = 5e-3;
    short4.inertia = 4e-5;
    short4.load = 1e4;
    Beam slanted;  // the 50 m cantilever at 30 degrees
    slanted.angle = 30.0;
    slanted.n = 1000;
    Beam slantedFiner = slanted;
    slantedFiner.n = 2000;

    const struct {
        std::string name;
        std::string text;
        Outcome outcome;
        std::function<void(kelo::Fem&)> check;
    } rows[] = {
        {"cantilever of 100 elements", cantilever(100), Outcome::solved, cantileverRight(100)},
        // Rounding leaves a residual of a millionth of the load here: refined on the factor, the tip is exact.
        {"cantilever of 1000 elements", cantilever(1000), Outcome::solved, cantileverRight(1000)},
        // The assembled matrix's sums alone move the tip by 3e-4 and the reactions by 4e-4: solved against the
        // exact sums of the elements' stiffness, it is exact again.
        {"cantilever of 1500 elements", cantilever(1500), Outcome::solved, cantileverRight(1500)},
        {"cantilever of 5000 elements", cantilever(5000), Outcome::solved, cantileverRight(5000)},
        // Plain refinement on the back-end's factor does not converge here (its corrections grow); conjugate
        // gradients on the factors do.
        {"cantilever of 20000 elements", cantilever(20000), Outcome::solved, cantileverRight(20000)},
        {"chimney of 1000 elements", chimney.text(), Outcome::solved, beamRight(chimney)},
        {"roof cantilever of 1200 elements", roof.text(), Outcome::solved, beamRight(roof)},
        // Solved on one solver path and refused on the other before.
        {"cantilever of 4 m in 1800 elements", short4.text(), Outcome::solved, beamRight(short4)},
        // Turned, every element's matrix rounds in its turned axes: a few units of the last place of 12 E I / h^3
        // that no longer cancel along a rigid motion. In 1000 elements the results keep four figures and more
        // (the reaction 2e-5 off); in 2000 they are spoilt in the fourth, though the structure is as sound.
        {"cantilever at 30 degrees in 1000 elements", slanted.text(), Outcome::solved, beamRight(slanted, 1e-4)},
        {"cantilever at 30 degrees in 2000 elements", slantedFiner.text(), Outcome::illConditioned, nullptr},
        // The foundation takes the load: the balance counts what it sends to the ground. Every element is exact,
        // so every fineness gives the closed form, as far as the element's matrix carries the foundation: in
        // lines of 1 cm a modulus of 1e3 is a few hundred units of the last place of the bending terms.
        {"beam on a stiff foundation in 1000 lines", foundation(1e7, 1000), Outcome::solved,
         foundationRight(1e7, 1000)},
        {"beam on a soft foundation in 100 lines", foundation(1e3, 100), Outcome::solved, foundationRight(1e3, 100)},
        {"pinned beam on a soft foundation in 100 lines", foundation(1e3, 100, true), Outcome::solved,
         pinnedFoundationRight(1e3, 100)},
        {"beam on a soft foundation in 1000 lines", foundation(1e3, 1000), Outcome::illConditioned, nullptr},
        {"beam on a foundation sliding along itself", foundation(1e3, 100, false, true), Outcome::singular, nullptr},
        {"cantilever on a rotational spring in 2000 elements", springRoot(2000), Outcome::solved, springRootRight},
        {"square with a diagonal as stiff", square(1.0), Outcome::solved, squareRight(1.0)},
        {"square with a diagonal 1e8 times softer", square(1e8), Outcome::solved, squareRight(1e8)},
        // The diagonal's stiffness is a thousandth (1e12) and less than a unit (1e15) of the last place of the
        // stiff bars' terms that it is summed with; the exact sums keep it, and the corner drops by 6.6e7 m and
        // 6.6e10 m as the diagonal lets it.
        {"square with a diagonal 1e12 times softer", square(1e12), Outcome::solved, squareRight(1e12)},
        {"square with a diagonal 1e15 times softer", square(1e15), Outcome::solved, squareRight(1e15)},
        {"square without its diagonal", square(0.0), Outcome::singular, nullptr},
        {"frame pinned at one foot", portal({{"1,4 0 0 0 0", "1 0 0 0 LIBRE"}}), Outcome::singular, nullptr},
        {"frame held in x at one foot", portal({{"1,4 0 0 0 0", "1 0 0 LIBRE LIBRE"}}), Outcome::singular, nullptr},
        {"hinge chain", hingeChain(), Outcome::singular, nullptr},
        // Results of 1e160 and more whose squares overflow: listed as they are.
        {"frame with a load of 1e160", portal({{"2 1 1e4 0 0", "2 1 1e160 0 0"}}), Outcome::solved, vonMisesScaled},
        {"frame with a thermal load of 1e150",
         portal({{"1 YOUNG 2.1e11 DENSIDAD 7850", "1 YOUNG 2.1e11 DENSIDAD 7850 DILATACIÓN 1.2e-5"},
                 {"3 1 1.5 2 1.35", "3 1 1.5 2 1.35\r\nCARGAS_TÉRMICAS_LÍNEAS\r\n2 1 1e150"}}),
         Outcome::solved, nullptr},
        {"frame with a support displacement of 1e150", portal({{"1,4 0 0 0 0", "1 0 1e150 0 0\r\n4 0 0 0 0"}}),
         Outcome::solved, nullptr},
        {"frame with a combination factor of 1e150", portal({{"3 1 1.5 2 1.35", "3 1 1e150 2 1.35"}}),
         Outcome::solved, nullptr},
        {"frame under a gravity of 1e300",
         portal({{"3 1 1.5 2 1.35", "3 1 1.5 2 1.35\r\nCARGAS_GRAVITATORIAS\r\n1 0 -1e300"}}), Outcome::solved,
         nullptr},
        // A side load of 1e305: finite forces, but the stress at the columns' faces passes the largest real.
        {"frame with a load of 1e305", portal({{"2 1 1e4 0 0", "2 1 1e305 0 0"}}), Outcome::listingNotFinite,
         nullptr},
    };
    const std::string singular = "Error en análisis: Sistema de ecuaciones (estado 1) con matriz de rigidez singular";
    const std::string illConditioned =
        "Error en análisis: Sistema de ecuaciones mal condicionado (estado 1) (número de condición = ";
    const std::string notFinite = "Error en datos: Estado de cargas [1] con resultados no finitos";
    for (const auto& row : rows) {
        for (const Path& path : bothPaths()) {
            SCOPED_TRACE(row.name + ", " + path.name);
            Model model(row.text, path);
            kelo::AnalysisStaticLineal analysis(&model);
            try {
                analysis.analyze(nullptr, true, true, 0.0);
                if (row.outcome == Outcome::listingNotFinite) {
                    try {
                        model.readResults(-1);
                        ADD_FAILURE() << "listed";
                    } catch (const kelo::Error& e) {
                        EXPECT_EQ(e.message_, notFinite);
                    }
                    continue;
                }
                if (row.outcome != Outcome::solved) {
                    ADD_FAILURE() << "solved";
                    continue;
                }
                if (row.check) row.check(model);
                EXPECT_EQ(notFiniteNumbers(model.readResults(-1)), std::vector<std::string>());
            } catch (const kelo::Error& e) {
                EXPECT_EQ(e.kind_, 3);
                switch (row.outcome) {
                    case Outcome::solved:
                    case Outcome::listingNotFinite: ADD_FAILURE() << e.message_; break;
                    case Outcome::singular:
                        EXPECT_EQ(e.message_, singular);
                        EXPECT_EQ(model.conditionNumber_, 0.0);
                        break;
                    case Outcome::illConditioned:
                        EXPECT_EQ(e.message_.substr(0, illConditioned.size()), illConditioned) << e.message_;
                        EXPECT_GT(model.conditionNumber_, 0.0);
                        break;
                    case Outcome::notFinite: EXPECT_EQ(e.message_, notFinite); break;
                }
            }
            if (row.outcome != Outcome::solved && row.outcome != Outcome::listingNotFinite) {
                Model quiet(row.text, path);
                kelo::AnalysisStaticLineal again(&quiet);
                EXPECT_TRUE(again.analyze(nullptr, false, true, 0.0));
            }
        }
    }
}

}  // namespace

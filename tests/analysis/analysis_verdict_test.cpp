// One table of models, read from the library's input text, with the outcome each must have on the skyline and on
// the sparse path alike: solved (and then right against the closed form, with a results listing that holds only
// finite numbers), refused as singular (a mechanism), as ill-conditioned (results that cannot be trusted to the
// printed digits), or as not finite (by the analysis, or by the listing for a stress it cannot hold).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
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

// A steel cantilever of 50 m (E 2.1e11, A 1e-2, I 1e-4), clamped at point 1, 1000 N down at its tip, point 2:
// one straight line meshed into n frame elements.
std::string cantilever(int n) {
    return crlf("PUNTOS\n1 0 0\n2 50 0\nLÍNEAS\n1 POLINOMIAL 1 2\nMATERIALES\n1 YOUNG 2.1e11 DENSIDAD 7850\n"
                "PROPIEDADES\n1 1e-2 1e-4\nELEMENTOS_LÍNEAS\nTODAS RÍGIDO 1 1\nMALLADO_LÍNEAS\nTODAS " +
                std::to_string(n) +
                "\nDESPLAZAMIENTOS_GLOBALES_PUNTOS\n1 0 0 0 0\nCARGAS_GLOBALES_PUNTOS\n2 1 0 -1000 0\n");
}

// A 4 x 3 square of three stiff pin-jointed bars (E 2.1e11, A 1e-3): bottom, right side and top, pinned at the
// two left corners, held against swaying by a diagonal from the lower left corner of modulus 2.1e11 / ratio;
// 1000 N down at the lower right corner.
std::string square(double ratio) {
    char young[40];
    std::snprintf(young, sizeof young, "%.17g", 2.1e11 / ratio);
    return crlf(std::string("PUNTOS\n1 0 0\n2 4 0\n3 4 3\n4 0 3\nLÍNEAS\n1 POLINOMIAL 1 2\n2 POLINOMIAL 2 3\n"
                            "3 POLINOMIAL 3 4\n4 POLINOMIAL 1 3\nMATERIALES\n1 YOUNG 2.1e11 DENSIDAD 7850\n2 YOUNG ") +
                young +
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

// The tip of the cantilever against P L^3 / (3 E I) and P L^2 / (2 E I); the clamp's reactions.
void cantileverRight(kelo::Fem& fem) {
    const Model& m = static_cast<Model&>(fem);
    near(m.at(2).displacements_[1][1], -1.98412698412698, 1e-6, "tip deflection");
    near(m.at(2).displacements_[1][2], -5.95238095238095e-2, 1e-6, "tip rotation");
    near(m.at(1).forces_[1][1], 1000.0, 1e-5, "vertical reaction");
    near(m.at(1).forces_[1][2], 50000.0, 1e-5, "clamping moment");
}

// The diagonal carries the load to the lower left pin (1000 up, 4/3 x 1000 across); the top bar the rest. The
// soft diagonal amplifies rounding by its ratio: the reactions hold to some 1e-8.
void squareRight(kelo::Fem& fem) {
    const Model& m = static_cast<Model&>(fem);
    near(m.at(1).forces_[1][0], 4000.0 / 3.0, 1e-6, "Rx 1");
    near(m.at(1).forces_[1][1], 1000.0, 1e-6, "Ry 1");
    near(m.at(4).forces_[1][0], -4000.0 / 3.0, 1e-6, "Rx 4");
    EXPECT_NEAR(m.at(4).forces_[1][1], 0.0, 1e-3) << "Ry 4";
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
    const struct {
        std::string name;
        std::string text;
        Outcome outcome;
        std::function<void(kelo::Fem&)> check;
    } rows[] = {
        {"cantilever of 100 elements", cantilever(100), Outcome::solved, cantileverRight},
        // Rounding leaves a residual of a millionth of the load here: refined on the factor, the tip is exact.
        {"cantilever of 1000 elements", cantilever(1000), Outcome::solved, cantileverRight},
        // Refined, the displacements solve the stored system; but the rounding of the element matrices
        // themselves moves the reactions by 2 % (5000) and more: nothing to trust to five digits.
        {"cantilever of 5000 elements", cantilever(5000), Outcome::illConditioned, nullptr},
        {"cantilever of 20000 elements", cantilever(20000), Outcome::illConditioned, nullptr},
        {"square with a diagonal 1e8 times softer", square(1e8), Outcome::solved, squareRight},
        // The diagonal's stiffness is a thousandth of the rounding of the stiff bars' terms: the reactions that
        // balance the load are lost in the sums that make them.
        {"square with a diagonal 1e12 times softer", square(1e12), Outcome::illConditioned, nullptr},
        {"square with a diagonal 1e15 times softer", square(1e15), Outcome::singular, nullptr},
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

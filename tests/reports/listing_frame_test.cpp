#include <gtest/gtest.h>

#include "report_models.h"

// The results listing of solved plane frames, line by line against hand solutions (see Cantilever and
// HingedBeam in report_models.h): the frame layouts of the point, line and envelope tables.

using namespace reporttest;

namespace {

const std::string R10 = "----------";
const std::string R37 = std::string(37, '-');
const std::string R76 = std::string(76, '-');
const std::string B = "¦   ¦      ¦      ";  // the three empty number cells of a continued row

std::vector<std::string> header(int k) { return {R10, "¦estado  " + std::to_string(k), R10}; }

std::vector<std::string> stressBlock(double value) {
    return {R37, "¦tensión equivalente von Mises máxima", R37, cell(value)};
}

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace

TEST(ListingFrame, Cantilever) {
    // P = 1000, L = 4, EI = 5e6 / 3: tip deflection -P L^3 / 3EI = -0.0128, rotation -P L^2 / 2EI = -0.0048;
    // at x = 1: -0.0011 and -0.0021. Support: reaction 1000 up and moment 4000; M(x) = -1000 (4 - x).
    Spanish spanish;
    Cantilever c;
    const std::string R54 = std::string(54, '-');
    expectLines(c.m.readResults(1),
                join({header(1),
                      {R76, "¦pun       ¦desX       ¦desY       ¦girZ       ¦reaX       ¦reaY       ¦momZ", R76,
                       "¦  1" + cell(0) + cell(0) + cell(0) + cell(0) + cell(1000) + cell(4000),
                       "¦  2" + cell(0) + cell(-0.0128) + cell(-0.0048) + none() + none() + none(),
                       "I¦ 3" + cell(0) + cell(-0.0011) + cell(-0.0021), R54,
                       "¦lín¦punIni¦punFin     ¦axiIni     ¦axiFin     ¦axiInt",
                       "¦   ¦      ¦           ¦corIni     ¦corFin     ¦corInt",
                       "¦   ¦      ¦           ¦fleIni     ¦fleFin     ¦fleInt",
                       "¦   ¦      ¦           ¦desIni     ¦desFin     ¦desInt", R54,
                       "¦  1¦     1¦     2" + cell(0) + cell(0) + cell(0),
                       B + cell(1000) + cell(1000) + cell(1000),
                       B + cell(-4000) + cell(0) + cell(-3000),
                       B + cell(0) + cell(-0.0128) + cell(-0.0011)},
                      stressBlock(24e6)}));  // 4000 / I x 0.05 at the support
}

TEST(ListingFrame, HingedBeamWithStrutExtremesZerosAndPointValues) {
    // At x = 1.5: v = -0.0072140625 - 2.5e-6, rotation -0.0037125 - 1e-5 / 6, V = 1500, M = 3375. Largest
    // moment 4500 and zero shear at x = 3, where the beam deflects -0.010125 - 5e-6. The hinged ends have no
    // rotation of their own: their girZ and momZ columns are empty.
    Spanish spanish;
    HingedBeam b;
    const std::string R90 = std::string(90, '-');
    expectLines(
        b.m.readResults(1),
        join({header(1),
              {R76, "¦pun       ¦desX       ¦desY       ¦girZ       ¦reaX       ¦reaY       ¦momZ", R76,
               "¦  1" + cell(0) + cell(0) + none() + cell(0) + cell(3000) + none(),
               "¦  2" + cell(0) + cell(-1e-5) + none() + none() + none() + none(),
               "I¦ 3" + cell(0) + cell(-0.0072165625) + cell(-0.0037141667),
               "¦  5" + cell(0) + cell(0) + none() + cell(0) + cell(3000), R90,
               "¦lín¦punIni¦punFin     ¦axiIni     ¦axiFin     ¦axiMáx    ¦xAxiMáx    ¦xAxiNul     ¦axiInt",
               "¦   ¦      ¦           ¦corIni     ¦corFin     ¦corMáx    ¦xCorMáx    ¦xCorNul     ¦corInt",
               "¦   ¦      ¦           ¦fleIni     ¦fleFin     ¦fleMáx    ¦xFleMáx    ¦xFleNul     ¦fleInt",
               "¦   ¦      ¦           ¦desIni     ¦desFin     ¦desMáx    ¦xDesMáx    ¦            ¦desInt", R90,
               "¦  1¦     1¦     2" + cell(0) + cell(0) + none() + none() + none() + cell(0),
               B + cell(3000) + cell(-3000) + none() + none() + cell(3) + cell(1500),
               B + cell(0) + cell(0) + cell(4500) + cell(3) + none() + cell(3375),
               B + cell(0) + cell(-1e-5) + cell(-0.01013) + cell(3) + none() + cell(-0.0072165625),
               "¦  2¦     2¦     5" + cell(-3000) + cell(-3000)},
              stressBlock(2.7e7)}));  // 4500 / I x 0.05 at mid-span
}

TEST(ListingFrame, EnvelopeOfTheHingedBeam) {
    // States 1 and 2 (= -1/2 state 1). At the pinned start and end the moment is zero in both states (the
    // envelope's first state and zeros); the axial force is zero everywhere. Along the beam the running
    // extremes carry from shear to moment: shear +-3000 at the ends in state 1; moment sampled 33 times per
    // element of 2 m, so the sample nearest mid-span is x = 98/33: M = 3000 x - 500 x^2 (state 1) and
    // -1500 x + 250 x^2 (state 2), with the shear beside an inner extreme of the moment shown as 0.
    Spanish spanish;
    HingedBeam b;
    const double x = 98.0 / 33.0;
    const std::string R104 = std::string(104, '-');
    const std::string A = "¦   ¦      ¦      ¦      ";
    const std::string zeros = "¦     1" + cell(0) + cell(0) + cell(0);  // first state of the envelope, zeros
    const auto group = [](int s, double n, double v, double m) {
        return "¦     " + std::to_string(s) + cell(n) + cell(v) + cell(m);
    };
    expectLines(b.m.readResults(3),
                join({header(3),
                      {R104,
                       "¦lín¦punIni¦punFin¦estMáx  ¦axiIniMáx  ¦      cor  ¦      fle¦estMín  ¦axiIniMín  ¦      cor  ¦      fle",
                       A + "  ¦      axi  ¦corIniMáx  ¦      fle¦        ¦      axi  ¦corIniMín  ¦      fle",
                       A + "  ¦      axi  ¦      cor  ¦fleIniMáx¦        ¦      axi  ¦      cor  ¦fleIniMín",
                       A + "  ¦axiFinMáx  ¦      cor  ¦      fle¦        ¦axiFinMín  ¦      cor  ¦      fle",
                       A + "  ¦      axi  ¦corFinMáx  ¦      fle¦        ¦      axi  ¦corFinMín  ¦      fle",
                       A + "  ¦      axi  ¦      cor  ¦fleFinMáx¦        ¦      axi  ¦      cor  ¦fleFinMín",
                       A + "  ¦   axiMáx  ¦      cor  ¦      fle¦        ¦   axiMín  ¦      cor  ¦      fle",
                       A + "  ¦      axi  ¦   corMáx  ¦      fle¦        ¦      axi  ¦   corMín  ¦      fle",
                       A + "  ¦      axi  ¦      cor  ¦   fleMáx¦        ¦      axi  ¦      cor  ¦   fleMín",
                       R104,
                       // start
                       "¦  1¦     1¦     2" + zeros,
                       B + group(1, 0, 3000, 0) + group(2, 0, -1500, 0),
                       B + zeros,
                       // end
                       B + zeros,
                       B + group(2, 0, 1500, 0) + group(1, 0, -3000, 0),
                       B + zeros,
                       // along
                       B + zeros,
                       B + group(1, 0, 3000, 0) + group(1, 0, -3000, 0),
                       B + group(1, 0, 0, 3000 * x - 500 * x * x) + group(2, 0, 0, -1500 * x + 250 * x * x),
                       // the strut: tension in state 2, compression in state 1, two empty value cells between
                       "¦  2¦     2¦     5¦     2" + cell(1500) + none() + none() + "¦     1" + cell(-3000)}}));
}

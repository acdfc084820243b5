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

namespace {

// Sets the end forces of a line's only element for a state: the axial force n, shear v and moment m as the
// section forces at the start (and the same along the bar, as an unloaded bar has them at its end).
void endForces(Line* line, int state, double n, double v = 0.0, double m = 0.0) {
    kelo::Element* e = line->elements_[0];
    if (e->stresses_.size() <= state) e->stresses_.resize(state + 1);
    const int c = e->stressComponents_;
    e->stresses_[state].resize(2, c, 0.0);
    e->stresses_[state][0][0] = -n;
    e->stresses_[state][1][0] = n;
    if (c == 3) {
        e->stresses_[state][0][1] = v;
        e->stresses_[state][1][1] = -v;
        e->stresses_[state][0][2] = -m;
        e->stresses_[state][1][2] = m;
    }
}

}  // namespace

TEST(ListingFrame, WorkedRowsOfTheEnvelopeListing) {
    Spanish spanish;
    {
        // Pin-jointed lines 7 and 8 from point 3 to point 5; line 7 has its largest axial force 250 in state
        // 2 and its smallest -56.7 in state 4; line 8 is compressed in every state.
        Model m;
        m.material(2e11);
        auto* p3 = m.point(3, {0, 0});
        auto* p5 = m.point(5, {1, 0});
        Line* l7 = m.line(7, 2, p3, p5, m.section("", {0.001}));
        Line* l8 = m.line(8, 2, p3, p5, m.section("", {0.001}));
        m.numStates_ = 5;
        m.mesh(nullptr);
        m.maxStress_ = 1.0;
        const double n7[] = {0, 10, 250, -3, -56.7}, n8[] = {0, -1, -2, -3, -56.7};
        for (int s = 1; s < 5; ++s) {
            endForces(l7, s, n7[s]);
            endForces(l8, s, n8[s]);
        }
        m.envelope(5, {1, 2, 3, 4});
        expectLines(m.readResults(5), {R10, "¦estado  5", R10, std::string(56, '-'),
                                       "¦lín¦punIni¦punFin¦estMáx     ¦axiMáx¦estMín     ¦axiMín",
                                       std::string(56, '-'),
                                       "¦  7¦     3¦     5¦     2¦ 2.5000e+02¦     4¦-5.6700e+01",
                                       "¦  8¦     3¦     5¦      ¦           ¦     4¦-5.6700e+01"});
    }
    {
        // Frame line 12 from point 1 to point 2: at its start the axial force is 30 in state 1 (shear 2.5,
        // no moment) and no state has a negative one.
        Model m;
        m.material(2e11);
        auto* p1 = m.point(1, {0, 0});
        auto* p2 = m.point(2, {2, 0});
        Line* l12 = m.line(12, 3, p1, p2, m.section("", {0.01, 1e-5}));
        m.numStates_ = 3;
        m.mesh(nullptr);
        m.maxStress_ = 1.0;
        endForces(l12, 1, 30, 2.5, 0);
        endForces(l12, 2, 10, -1, 0);
        m.envelope(3, {1, 2});
        const auto rows = lines(m.readResults(3));
        ASSERT_GT(rows.size(), 14u);
        EXPECT_EQ(rows[4], marked("¦lín¦punIni¦punFin¦estMáx  ¦axiIniMáx  ¦      cor  ¦      fle¦estMín  "
                                  "¦axiIniMín  ¦      cor  ¦      fle"));
        EXPECT_EQ(rows[14], marked("¦ 12¦     1¦     2¦     1¦ 3.0000e+01¦ 2.5000e+00¦ 0.0000e+00"));
    }
}

// The same truss written at another size (in millimetres or in kilometres rather than in metres: coordinates
// and limits times s, loads and areas times s^2, stresses unchanged) is the same truss: it is read into its own
// length unit, where it holds the numbers it holds at its own size, so that every tolerance is met alike and a
// whole run stores the same states, each s^3 times as heavy.
#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "kelo/core/Error.h"
#include "kelo/model/Property.h"
#include "optimization_run_support.h"
#include "optimization_test_support.h"
#include "topology_test_support.h"
#include "truss/FemQor.h"
#include "truss/NodeQor.h"
#include "truss/PointQor.h"

using kelo::FemQor;
using optimization_run::Layout;
using optimization_test::HooksScope;
using optimization_test::Truss;
using topology_test::number;

namespace {

const double sizes[] = {1e-3, 1.0, 1e3, 1e6};

// The number written as `word` with its decimal point moved `places` to the right, in its shortest digits.
std::string moved(const std::string& word, int places) {
    char text[64];
    const std::to_chars_result r = std::to_chars(text, text + 40, std::stod(word), std::chars_format::scientific);
    *r.ptr = '\0';
    char* e = std::strchr(text, 'e');
    std::snprintf(e, 24, "e%d", std::atoi(e + 1) + places);
    return text;
}

// A data text at s times its size, as a user would write the same truss in other units: point coordinates and
// the limits of RESTRICCIONES_OPTIMIZACIÓN times s, point loads and the property's area times s^2, each with
// the digits it had and the decimal point moved.
std::string atSize(const std::string& text, double s) {
    const int j = static_cast<int>(std::lround(std::log10(s)));
    auto number = [j](const std::string& word, int power) { return moved(word, j * power); };
    std::istringstream in(text);
    std::string out, line, section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (!w.empty() && std::isupper(static_cast<unsigned char>(w[0][0])) && w[0] != "NUEVOS") {
            section = w[0];
        } else if (section == "PUNTOS" && w.size() == 3) {
            line = "   " + w[0] + "   " + number(w[1], 1) + "   " + number(w[2], 1);
        } else if (section == "PROPIEDADES" && w.size() == 2) {
            line = "   " + w[0] + "   " + number(w[1], 2);
        } else if (section == "CARGAS_GLOBALES_PUNTOS" && w.size() == 4) {
            line = "   " + w[0] + "   " + w[1] + "   " + number(w[2], 2) + "   " + number(w[3], 2);
        } else if (section.rfind("RESTRICCIONES", 0) == 0 && w.size() >= 2 && w[1] == "BORDE") {
            line = "   " + w[0] + "   BORDE";
            for (std::size_t k = 2; k + 2 < w.size(); k += 3)
                line += "   " + w[k] + " " + number(w[k + 1], 1) + " " + number(w[k + 2], 1);
        }
        out += line + "\r\n";
    }
    return out;
}

struct Stored {
    double mass;
    int joints, bars;
    std::vector<double> coordinates;   // the stored joints', row by row
};

struct RunEnd {
    std::vector<Stored> states;   // state 1 on
    std::string end;              // "" at the limit, else the message the run ended with
    int unsound = 0;              // states the whole-run check refused
};

RunEnd wholeRun(const std::string& text) {
    RunEnd result;
    Truss run(text);
    FemQor& m = run.model;
    int checked = 0;
    kelo::Optimization::hooks_.traceOptimization = [&](kelo::Optimization&) {
        if (m.iterationsStored_ <= checked) return;
        checked = m.iterationsStored_;
        const int s = checked - 1;
        if (s == 0) return;
        const std::string found = optimization_run::checkState(m, s);
        if (!found.empty()) {
            ++result.unsound;
            ADD_FAILURE() << "state " << s << ": " << found;
        }
    };
    try {
        run.optimization->optimize();
    } catch (const kelo::Error& e) {
        result.end = e.message_;
    }
    for (int s = 1; s < m.iterationsStored_; ++s) {
        Stored state{m.historyValues_[1][s], m.historyCounts_[1][s], m.historyCounts_[2][s], {}};
        for (int k = 0; k < m.historyJointCount_[s]; ++k)
            for (int c = 0; c < m.historyCoordinates_[s][k].size(); ++c)
                state.coordinates.push_back(m.historyCoordinates_[s][k][c]);
        result.states.push_back(state);
    }
    return result;
}

}  // namespace

// The unit is the power of ten at or below the truss's own extent; from 1 to 10 across it is 1, so that such a
// truss keeps every number it had.
TEST(TrussSize, TheLengthUnitIsThePowerOfTenAtOrBelowTheTrussExtent) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        double extent;
        int exponent;
    } cases[] = {
        {1.0, 0},   {1.5, 0},   {2.0, 0},   {9.999999, 0}, {10.0, 1},     {0.999999, -1}, {2000.0, 3},
        {2e6, 6},   {0.002, -3}, {0.001, -3}, {1e7, 7},     {1e30, 7},     {1e-30, -7},    {0.0, 0},
        {-3.0, 0},  {nan, 0},   {infinity, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(FemQor::lengthExponentOf(c.extent), c.exponent) << c.extent;

    // A truss 2 x 1 across, at each size, with limits far wider than the truss and a point's own limits: read
    // into the truss's own unit, it holds the numbers of the truss at its own size, to the last digit.
    // Written as a user writes a truss in another unit: the same digits, the decimal point moved.
    auto text = [](double s) {
        const std::string e = "e" + std::to_string(std::lround(std::log10(s)));
        return "MÉTODO_OPTIMIZACIÓN COMPLIANCE\r\nRESTRICCIONES_OPTIMIZACIÓN\r\n   NUEVOS BORDE X -10000" + e +
               " 10000" + e +
               " Y 0 1.3" + e + "\r\n   2 BORDE X 0.7" + e + " 2.2" + e + "\r\n";
    };
    using topology_test::fixed;
    using topology_test::loaded;
    FemQor own;
    topology_test::buildJoints(own, {fixed(0, 0), loaded(2, 0.5, 0, -0.25)}, text(1.0));
    EXPECT_EQ(own.dataExponent_, 0);
    for (const double s : sizes) {
        SCOPED_TRACE("size " + number(s));
        FemQor model;
        topology_test::buildJoints(model, {fixed(0, 0), loaded(2 * s, 0.5 * s, 0, -0.25 * s * s)}, text(s));
        model.CalcularLimitesMaximos();
        EXPECT_EQ(model.dataExponent_, static_cast<int>(std::lround(std::log10(s))));
        EXPECT_EQ(model.lengthExponent_, 0);
        for (int i = 0; i < 2; ++i) {
            for (int k = 0; k < 2; ++k) {
                EXPECT_EQ(model.points_[i]->coordinates_[k], own.points_[i]->coordinates_[k]);
                EXPECT_EQ(model.nodes_[i]->coordinates_[k], own.nodes_[i]->coordinates_[k]);
                EXPECT_EQ(model.nodes_[i]->forces_[1][k], own.nodes_[i]->forces_[1][k]);
            }
            const auto* point = static_cast<const kelo::PointQor*>(model.points_[i]);
            const auto* ownPoint = static_cast<const kelo::PointQor*>(own.points_[i]);
            for (int k = 0; k < point->lowerLimits_.size(); ++k) {
                EXPECT_EQ(point->lowerLimits_[k], ownPoint->lowerLimits_[k]);
                EXPECT_EQ(point->upperLimits_[k], ownPoint->upperLimits_[k]);
            }
        }
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(model.borderLower_[k], own.borderLower_[k]);
            EXPECT_EQ(model.borderUpper_[k], own.borderUpper_[k]);
        }
        // The area is written as 1 at every size: in the truss's own unit, 1 / s^2.
        EXPECT_EQ(model.properties_[0]->values_[0], model.fromDataUnit(1.0, 2));
        EXPECT_DOUBLE_EQ(model.toDataUnit(5.0, 3), 5 * s * s * s);
        EXPECT_DOUBLE_EQ(model.fromDataUnit(3 * s * s, 2), 3.0);
    }
    // A truss without a length of its own stays as written.
    FemQor single;
    topology_test::buildJoints(single, {topology_test::fixed(5000, 0)}, "MÉTODO_OPTIMIZACIÓN COMPLIANCE\r\n");
    EXPECT_EQ(single.dataExponent_, 0);
    EXPECT_EQ(single.points_[0]->coordinates_[0], 5000.0);
}

// A number is taken into the unit by moving the decimal point of its digits when it has up to 15 of them, as a
// user writes it in either unit; one of 16 or 17 digits (2/9 in full, times 1000) is divided as it stands.
TEST(TrussSize, NumbersAreTakenIntoTheUnitByTheirDigits) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        int places;
        double expected;
    } cases[] = {
        {400.0, 3, 0.4},          {0.0004, -3, 0.4},        {-1e7, 3, -1e4},          {-2.5e-7, -6, -0.25},
        {1.3e-3, -3, 1.3},        {123456.789, 6, 0.123456789}, {0.0, 3, 0.0},        {inf, 3, inf},
        {-inf, -3, -inf},         {0.4, 0, 0.4},            {2.0 / 9.0 * 1000.0, 3, 2.0 / 9.0 * 1000.0 / 1000.0},
        {2e300, 7, 2e293},        {5e-300, -7, 5e-293},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FemQor::shiftedDecimal(c.value, c.places), c.expected) << c.value << " " << c.places;
    EXPECT_TRUE(std::isnan(FemQor::shiftedDecimal(std::numeric_limits<double>::quiet_NaN(), 3)));
}

// Each tolerance on places is met from both sides by the same configuration at every size: half the tolerance
// in and twice it out, as the truss at its own size (1 to 10 across) has them. Before, 1e-6 was a length in
// whatever unit the data were written in: at 1e-3 both sides counted as one place, at 1e6 neither did.
TEST(TrussSize, EveryToleranceOnPlacesIsMetAlikeAtEverySize) {
    using namespace topology_test;
    for (const double s : sizes) {
        SCOPED_TRACE("size " + number(s));
        for (const double offset : {0.5e-6, 2e-6}) {
            const bool within = offset < 1e-6;
            SCOPED_TRACE(within ? "within" : "beyond");
            FemQor model;
            // 1-2 on the x axis, 3-4 a bar along y = 1, 5 and 6 to be moved next to that line, 7-8 on the x
            // axis beyond 2 with a bar along it; the truss is 4 x 2 across.
            buildJoints(model,
                        {fixed(0, 0), at(3 * s, 0), at(s, s), at(2 * s, s), at(0, 1.5 * s), at(3 * s, 1.5 * s),
                         at(s, 0.5 * s), at(4 * s, 0)},
                        "MÉTODO_OPTIMIZACIÓN COMPLIANCE\r\nRESTRICCIONES_OPTIMIZACIÓN\r\n   NUEVOS BORDE X 0 " +
                            number(4 * s) + " Y 0 " + number(2 * s) + "\r\n");
            addBars(model, {{3, 4}, {7, 8}});
            auto j = [&](int id) { return model.nodes_[id - 1]; };
            // The places are written at the size of the data, as the truss's joints were.
            auto place = [&](int id, double x, double y) {
                j(id)->coordinates_[0] = model.fromDataUnit(x, 1);
                j(id)->coordinates_[1] = model.fromDataUnit(y, 1);
            };

            // A segment parallel to the bar 3-4, the offset away from its line: on it within the tolerance.
            place(5, 0, s * (1 + offset));
            place(6, 3 * s, s * (1 + offset));
            EXPECT_EQ(model.HayElementoSuperpuesto(j(5), j(6)), within);
            // Two joints on that line, the offset apart: one place (no segment) within the tolerance.
            place(5, 1.5 * s, s);
            place(6, s * (1.5 + offset), s);
            EXPECT_EQ(model.HayElementoSuperpuesto(j(5), j(6)), !within);

            // A joint with a bar along 1-2, so near 1 that lu lv (3 s from 2) is the offset times 1e-6 s^2,
            // against 1e-12 in the unit squared: passed over within, between 1 and 2 beyond.
            place(7, s * offset * 1e-6 / 3, 0);
            for (int b = 0; b < model.elements_.size(); ++b) bar(model, b)->fullMatricesLocal(false, true);
            EXPECT_EQ(model.ExisteElementoSuperpuesto(j(1), j(2)), !within);

            // A joint the offset from the symmetry line x = 0: on the line within the tolerance.
            model.symmetryX_ = 0x01;
            place(5, s * offset, 0.75 * s);
            EXPECT_EQ(model.nodeAxeSymmetry(j(5)), within ? 0 : -1);
        }
    }
}

// Input points the offset off one line, at every size: taken as collinear (a joint is added off their line)
// within 1e-6 of the truss's unit, left alone beyond it.
TEST(TrussSize, CollinearInputPointsAreJudgedAlikeAtEverySize) {
    using namespace topology_test;
    for (const double s : sizes)
        for (const double offset : {0.5e-6, 2e-6}) {
            FemQor model;
            buildJoints(model, {fixed(0, 0), at(s, 0), roller(2 * s, offset * s)},
                        "MÉTODO_OPTIMIZACIÓN COMPLIANCE\r\nRESTRICCIONES_OPTIMIZACIÓN\r\n   NUEVOS BORDE X " +
                            number(-s) + " " + number(3 * s) + " Y " + number(-s) + " " + number(2 * s) + "\r\n");
            addBars(model, {{1, 2}, {2, 3}});
            model.ComprobarAlineacionPuntos();
            EXPECT_EQ(model.nodes_.size(), offset < 1e-6 ? 4 : 3) << "size " << s << ", offset " << offset;
        }
}

// A cantilever from a wall, two bridges on two pins and a longer cantilever, each written at sizes 1e-3, 1e3
// and 1e6 as well: every run ends as the one at its own size does, stores as many states, each with as many
// joints and bars, its joints s times as far and s^3 times its mass, to the last digits, and every state
// passes the whole-run check. Before, the cantilever at 1e-3 started from another optimum of its ground
// structure's programme (0.47 % heavier) and at 1e6 ended after 5 states with an unstable topology: a geometry
// that could not be sized (the marker mass 2147483647) looked lighter than a truss weighing 2e20. The bridge at
// 1e-3 and 1e3 took another path, and at 1e6 ended at once. The bridge loaded along its deck takes another path
// when its input moves by two ulps: read at another size as other numbers, it took another at every size
// (masses 1e-3 to 5e-2 apart in the middle of the run).
namespace {

struct SizedCase {
    Layout layout;
};
void PrintTo(const SizedCase& c, std::ostream* out) { *out << c.layout.name; }

}  // namespace

class TrussAtAnySize : public ::testing::TestWithParam<SizedCase> {};

TEST_P(TrussAtAnySize, StoresTheSameStates) {
    HooksScope scope;
    const Layout& layout = GetParam().layout;
    const std::string text = optimization_run::layoutText(layout);
    const RunEnd reference = wholeRun(text);
    ASSERT_GE(reference.states.size(), 1u);
    for (const double s : sizes) {
        if (s == 1.0) continue;
        SCOPED_TRACE("size " + number(s));
        const RunEnd run = wholeRun(atSize(text, s));
        EXPECT_EQ(run.end, reference.end);
        EXPECT_EQ(run.unsound, 0);
        ASSERT_EQ(run.states.size(), reference.states.size());
        for (std::size_t k = 0; k < run.states.size(); ++k) {
            const Stored& a = reference.states[k];
            const Stored& b = run.states[k];
            EXPECT_NEAR(b.mass / (s * s * s), a.mass, 1e-14 * a.mass) << "state " << k + 1;
            EXPECT_EQ(b.joints, a.joints) << "state " << k + 1;
            EXPECT_EQ(b.bars, a.bars) << "state " << k + 1;
            ASSERT_EQ(b.coordinates.size(), a.coordinates.size()) << "state " << k + 1;
            for (std::size_t c = 0; c < a.coordinates.size(); ++c)
                EXPECT_NEAR(b.coordinates[c] / s, a.coordinates[c], 3e-14) << "state " << k + 1;
        }
    }
}

constexpr double P = optimization_run::windowLoad;
const SizedCase sizedCases[] = {
    {{"Cantilever5x5", 5, 5, 2, 1, optimization_run::leftEdge(5), {{4, 0, 0, -1}}, 10}},
    {{"BridgeOnTwoPins9x5", 9, 5, 2, 1, {{0, 0, true, true}, {8, 0, true, true}}, {{4, 0, 0, -P}}, 5}},
    {{"CantileverFromAWall7x4", 7, 4, 3, 1.5, optimization_run::leftEdge(4), {{6, 0, 0, -P}}, 8}},
    {{"BridgeOnTwoPinsLoadedAlongItsDeck7x3", 7, 3, 3, 1, {{0, 0, true, true}, {6, 0, true, true}},
      {{1, 0, 0, -1}, {2, 0, 0, -1}, {3, 0, 0, -1}, {4, 0, 0, -1}, {5, 0, 0, -1}}, 8}},
};

INSTANTIATE_TEST_SUITE_P(Layouts, TrussAtAnySize, ::testing::ValuesIn(sizedCases),
                         [](const ::testing::TestParamInfo<SizedCase>& info) {
                             return std::string(info.param.layout.name);
                         });

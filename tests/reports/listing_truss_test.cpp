#include <gtest/gtest.h>

#include "report_models.h"

// The results listing of a solved plane truss, line by line against the forces, displacements and
// reactions worked out by hand (see Truss in report_models.h).

using namespace reporttest;

namespace {

const std::string R10 = "----------";
const std::string R30 = std::string(30, '-');
const std::string R37 = std::string(37, '-');
const std::string R52 = std::string(52, '-');
const std::string R56 = std::string(56, '-');

struct Expected {
    double u2, u3, v3;        // displacements of points 2 and 3
    double r1x, r1y, r2y;     // reactions
    double n12, n23, n13;     // axial forces
    double stress;            // largest |N| / A
};

std::vector<std::string> state(int k, const Expected& x) {
    return {
        R10,
        "¦estado  " + std::to_string(k),
        R10,
        R52,
        "¦pun       ¦desX       ¦desY       ¦reaX       ¦reaY",
        R52,
        "¦  1" + cell(0) + cell(0) + cell(x.r1x) + cell(x.r1y),
        "¦  2" + cell(x.u2) + cell(0) + none() + cell(x.r2y),
        "¦  3" + cell(x.u3) + cell(x.v3) + none() + none(),
        R30,
        "¦lín¦punIni¦punFin     ¦   axi",
        R30,
        "¦  1¦     1¦     2" + cell(x.n12),
        "¦  2¦     2¦     3" + cell(x.n23),
        "¦  3¦     1¦     3" + cell(x.n13),
        R37,
        "¦tensión equivalente von Mises máxima",
        R37,
        cell(x.stress),
    };
}

// EA = 2e8: state 1 stretches bar 1 by 4e-5 and bar 3 by 9.375e-5 and shortens bar 2 by 9.375e-5.
const Expected state1{4e-5, 1.875e-4, -9.375e-5, -5000, -2250, 6250, 2000, -6250, 3750, 6.25e6};
const Expected state2{-2e-5, -9.75e-5, -2.625e-5, 4000, 2250, 1750, -1000, -1750, -3750, 3.75e6};
const Expected state3{2e-5, 9e-5, -1.2e-4, -1000, 0, 8000, 1000, -8000, 0, 8e6};

std::vector<std::string> envelope() {
    return {
        R10,
        "¦estado  4",
        R10,
        R56,
        "¦lín¦punIni¦punFin¦estMáx     ¦axiMáx¦estMín     ¦axiMín",
        R56,
        "¦  1¦     1¦     2¦     1" + cell(2000) + "¦     2" + cell(-1000),
        "¦  2¦     2¦     3¦      " + none() + "¦     1" + cell(-6250),  // compressed in both states
        "¦  3¦     1¦     3¦     1" + cell(3750) + "¦     2" + cell(-3750),
    };
}

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace

TEST(ListingTruss, EveryStateThenTheEnvelope) {
    Spanish spanish;
    Truss t;
    expectLines(t.m.readResults(-1), join({state(1, state1), state(2, state2), state(3, state3), envelope()}));
}

TEST(ListingTruss, Selection) {
    Spanish spanish;
    Truss t;
    expectLines(t.m.readResults(2), state(2, state2));
    expectLines(t.m.readResults(3), state(3, state3));  // a combination, listed like any state
    expectLines(t.m.readResults(4), envelope());
    for (int nothing : {0, 5, 6, 100}) EXPECT_EQ(t.m.readResults(nothing), "") << nothing;

    // With the deformations shown the bars list their elongations N L / EA instead of their forces.
    t.m.showStrains_ = true;
    const auto rows = lines(t.m.readResults(1));
    ASSERT_EQ(rows.size(), 19u);
    EXPECT_EQ(rows[10], marked("¦lín¦punIni¦punFin     ¦defAxi"));
    EXPECT_EQ(rows[12], marked("¦  1¦     1¦     2") + cell(4e-5));
    EXPECT_EQ(rows[13], marked("¦  2¦     2¦     3") + cell(-9.375e-5));
    EXPECT_EQ(rows[14], marked("¦  3¦     1¦     3") + cell(9.375e-5));
}

TEST(ListingTruss, WidePrecisionAndTranslationKeepTheColumns) {
    Spanish spanish;
    Truss t;
    t.m.precise_ = true;
    const std::string wide = t.m.readResults(1);
    const auto rows = lines(wide);
    ASSERT_GT(rows.size(), 8u);
    EXPECT_EQ(rows[3], std::string(4 + 4 * 16, '-'));
    EXPECT_EQ(rows[8], marked("¦  3") + wideCell(1.875e-4) + wideCell(-9.375e-5) + none(16) + none(16));
    EXPECT_EQ(rows[9], std::string(34, '-'));

    // English keeps every line's length: each heading is replaced in place, right-aligned.
    t.m.precise_ = false;
    const std::string spanishText = t.m.readResults(-1);
    kelo::Language::language_ = 1;
    const std::string englishText = t.m.readResults(-1);
    const auto es = lines(spanishText), en = lines(englishText);
    ASSERT_EQ(es.size(), en.size());
    for (std::size_t i = 0; i < es.size(); ++i) EXPECT_EQ(en[i].size(), es[i].size()) << es[i];
    EXPECT_EQ(englishText.find("estado"), std::string::npos);
    EXPECT_NE(englishText.find("case"), std::string::npos);
}

TEST(ListingTruss, UnsolvedModelListsZerosAndNoBarRows) {
    // Meshed and prepared but never solved: nodes read as zeros, bars hold no results and get no rows.
    Spanish spanish;
    Model m;
    m.material(2e11);
    auto* a = m.point(1, {0, 0});
    auto* b = m.point(2, {4, 0});
    m.line(1, 2, a, b, m.section("", {0.001}));
    m.fix(a, {0, 1}, 2);
    m.load(b, 1, {5, 0});
    m.checkData();
    m.fem(nullptr, false);
    expectLines(m.readResults(1), {
                                      R10, "¦estado  1", R10,
                                      R52, "¦pun       ¦desX       ¦desY       ¦reaX       ¦reaY", R52,
                                      "¦  1" + cell(0) + cell(0) + cell(0) + cell(0),
                                      "¦  2" + cell(0) + cell(0) + none() + none(),
                                      R30, "¦lín¦punIni¦punFin     ¦   axi", R30,
                                  });
}

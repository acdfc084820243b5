#include <gtest/gtest.h>

#include "kelo/elements/ElementMatrixBar.h"
#include "report_models.h"

// The model summary, and the stiffness and loads of one element or of a line's first element.

using namespace reporttest;

namespace {

const std::string R17 = std::string(17, '-');

// `points` points and `lines` lines of one type with the model's material; nothing meshed.
void populate(Model& m, int points, int lines, int type) {
    for (int i = 0; i < points; ++i) m.point(i + 1, {double(i), 0});
    for (int i = 0; i < lines; ++i) m.line(i + 1, type, m.points_[0], m.points_[1], nullptr);
}

}  // namespace

TEST(Summary, WorkedLayoutAndForms) {
    Spanish spanish;
    {
        // 12 points, 21 bars of a material with a density: the long form with the mass.
        Model m;
        m.material(2e11, 7850.0);
        populate(m, 12, 21, 2);
        m.volume_ = 0.025;
        m.mass_ = 19.5;
        std::string text = "replaced";
        m.writeSummary(text);
        expectLines(text, {R17, "¦modelo de diseño", R17, "¦puntos  =¦12", "¦líneas  =¦21", "¦volumen =¦2.5000e-02",
                           "¦masa    =¦1.9500e+01"});
        m.precise_ = true;
        m.writeSummary(text);
        EXPECT_EQ(lines(text)[5], marked("¦volumen =¦2.50000000e-02"));
    }
    struct Case {
        const char* what;
        int type;
        bool material;
        double density;  // of the first material
        int extraType;   // a further line of this type with a material without density (-1: none)
        std::vector<std::string> items;
    };
    const double none = -2147483647.0;
    const Case cases[] = {
        {"springs only", 13, true, 7850, -1, {"¦puntos =¦2", "¦líneas =¦1"}},
        {"lines without elements", 0, true, 7850, -1, {"¦puntos =¦2", "¦líneas =¦1"}},
        {"a frame line", 3, true, 7850, -1,
         {"¦puntos  =¦2", "¦líneas  =¦1", "¦volumen =¦0.0000e+00", "¦masa    =¦0.0000e+00"}},
        {"bars without material", 2, false, 7850, -1, {"¦puntos  =¦2", "¦líneas  =¦1", "¦volumen =¦0.0000e+00"}},
        {"one density unknown", 2, true, 7850, 2,
         {"¦puntos  =¦2", "¦líneas  =¦2", "¦volumen =¦0.0000e+00"}},
        {"an unknown density on a line without elements", 2, true, 7850, 0,
         {"¦puntos  =¦2", "¦líneas  =¦2", "¦volumen =¦0.0000e+00", "¦masa    =¦0.0000e+00"}},
        {"no density at all", 2, true, none, -1, {"¦puntos  =¦2", "¦líneas  =¦1", "¦volumen =¦0.0000e+00"}},
    };
    for (const Case& c : cases) {
        Model m;
        if (c.material) m.material(2e11, c.density);
        populate(m, 2, 1, c.type);
        if (c.extraType >= 0) {
            auto* unknown = new kelo::Material();
            m.materials_.push_back(unknown);
            m.line(2, c.extraType, m.points_[0], m.points_[1], nullptr)->material_ = unknown;
        }
        std::string text;
        m.writeSummary(text);
        std::vector<std::string> expected = {R17, "¦modelo de diseño", R17};
        expected.insert(expected.end(), c.items.begin(), c.items.end());
        SCOPED_TRACE(c.what);
        expectLines(text, expected);
    }
    Model m;
    m.dataError_ = true;
    std::string text = "untouched";
    m.writeSummary(text);
    EXPECT_EQ(text, "untouched");
}

TEST(ElementMatrix, WorkedLayoutOfAPinJointedBar) {
    // Line 7 from (0, 0) to (2, 0) with EA = 2e8: stiffness 1e8 on the X components. The line is too long by
    // 0.0002 in the base state and by 0.001 more in state 1: equivalent loads -EA e and +EA e on the X
    // components, e = 1e-4 (base, in every state) and 5e-4 (state 1).
    Spanish spanish;
    Model m;
    m.material(2e11);
    auto* a = m.point(1, {0, 0});
    auto* b = m.point(2, {2, 0});
    Line* line = m.line(7, 2, a, b, m.section("", {0.001}));
    line->lackOfFit_.resize(3, 0.0);
    line->lackOfFit_[0] = 0.0002;
    line->lackOfFit_[1] = 0.001;
    m.numStates_ = 3;
    m.fem(nullptr, false);  // loads applied, element matrices not yet computed
    kelo::Element* bar = line->elements_[0];
    ASSERT_EQ(bar->stiffness_.rows(), 0);
    std::string text = "replaced";
    m.writeMatrixElement(bar, text);
    const std::string R72 = std::string(72, '-');
    const std::vector<std::string> expected = {
        R72,
        "¦elemento línea 7¦¦¦" + std::string(27, ' ') + "K         ¦f1         ¦f2",
        R72,
        cell(1e8) + none() + none() + none() + cell(-1.2e5) + cell(-2e4),
        cell(0) + cell(0) + none() + none() + cell(0) + cell(0),
        cell(-1e8) + cell(0) + cell(1e8) + none() + cell(1.2e5) + cell(2e4),
        cell(0) + cell(0) + cell(0) + cell(0) + cell(0) + cell(0),
    };
    expectLines(text, expected);

    // A matrix already there is used as it is; released (as the assembly releases continuum elements'),
    // it is computed again and the loads are not counted twice.
    delete[] bar->stiffness_.data_;
    bar->stiffness_.data_ = nullptr;
    bar->stiffness_.n_ = bar->stiffness_.count_ = bar->stiffness_.capacity_ = bar->stiffness_.cursor_ = 0;
    m.writeMatrixElement(bar, text);
    expectLines(text, expected);

    // The line report of the same line: its title is not translated.
    m.writeMatrixLine(line, text);
    EXPECT_EQ(lines(text)[1], marked("¦línea 7¦¦¦" + std::string(36, ' ') + "K         ¦f1         ¦f2"));
    EXPECT_EQ(lines(text)[3], expected[3]);
}

TEST(ElementMatrix, HingedFrameBarAndTitles) {
    // A frame line hinged at both ends in three elements: the middle element is rigid (6 rows), the first is
    // hinged at its start and loses its rotation 2, the last its rotation 5; a line with one hinged-both
    // element loses both. Only the base state: no load columns.
    Spanish spanish;
    Model m;
    m.material(2e11);
    auto* a = m.point(1, {0, 0});
    auto* b = m.point(2, {6, 0});
    auto* c = m.point(3, {0, 1});
    auto* d = m.point(4, {6, 1});
    auto* section = m.section("", {0.01, 1e-5});
    Line* three = m.line(12, 4, a, b, section, 3);
    Line* one = m.line(5, 4, c, d, section, 1);
    m.numStates_ = 1;
    m.fem(nullptr, false);
    struct Case {
        kelo::Element* element;
        const char* title;
        int rows;
    };
    const Case cases[] = {{three->elements_[0], "elemento 1 línea 12", 5},
                          {three->elements_[1], "elemento 2 línea 12", 6},
                          {three->elements_[2], "elemento 3 línea 12", 5},
                          {one->elements_[0], "elemento línea 5", 4}};
    for (const Case& k : cases) {
        std::string text;
        m.writeMatrixElement(k.element, text);
        const auto rows = lines(text);
        ASSERT_EQ(int(rows.size()), 3 + k.rows) << k.title;
        EXPECT_EQ(rows[0], std::string(std::size_t(12 * k.rows), '-'));
        EXPECT_EQ(rows[1].substr(0, std::string(k.title).size() + 1), marked(std::string("¦") + k.title));
        EXPECT_EQ(rows[1].size(), rows[0].size());
        EXPECT_EQ(rows[3].substr(0, 12), cell(2e11 * 0.01 / (k.rows == 4 ? 6.0 : 2.0)));  // EA / L first
    }
    // The line report shows the first element whole.
    std::string text;
    m.writeMatrixLine(one, text);
    EXPECT_EQ(lines(text).size(), 3u + 6u);
    // A line without elements has nothing to show.
    Line* bare = m.line(9, 0, a, c, nullptr);
    text = "old";
    m.writeMatrixLine(bare, text);
    EXPECT_EQ(text, "");
    // The two exchange-format writers write nothing.
    text = "kept";
    m.writeLoadsMatrixmarket(text);
    m.writeStiffnessMatrixmarket(text);
    EXPECT_EQ(text, "kept");
}

TEST(ElementMatrix, Tolerances) {
    // A stiffness entry of 9e-7 is written as zero, but a potential-field line report keeps it.
    Spanish spanish;
    Model m;
    m.material(2e11);
    auto* a = m.point(1, {0, 0});
    auto* b = m.point(2, {2, 0});
    Line* line = m.line(3, 2, a, b, m.section("", {0.001}));
    m.numStates_ = 1;
    m.fem(nullptr, false);
    kelo::Element* e = line->elements_[0];
    e->calculateStiffness(0);
    e->stiffness_(0, 0) = 9e-7;
    std::string text;
    m.writeMatrixElement(e, text);
    EXPECT_EQ(lines(text)[3].substr(0, 12), cell(0));
    e->type_ = 14;
    m.writeMatrixLine(line, text);
    EXPECT_EQ(lines(text)[3].substr(0, 12), cell(9e-7));
}

TEST(Summary, EnglishKeepsTheLayout) {
    // Labels and headings come out of the vocabulary with the lengths of the Spanish ones; the line report's
    // title stays Spanish.
    Spanish spanish;
    Truss t;
    std::string es, en, esElement, enElement, enLine;
    t.m.writeSummary(es);
    t.m.writeMatrixElement(t.m.elements_[0], esElement);
    kelo::Language::language_ = 1;
    t.m.writeSummary(en);
    t.m.writeMatrixElement(t.m.elements_[0], enElement);
    t.m.writeMatrixLine(t.m.lines_[0], enLine);
    for (const auto& [spanishText, englishText] : {std::pair{es, en}, std::pair{esElement, enElement}}) {
        const auto a = lines(spanishText), b = lines(englishText);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].size(), b[i].size()) << a[i];
    }
    EXPECT_EQ(lines(en)[1], marked("¦    design model"));
    EXPECT_EQ(lines(en)[3], marked("¦points  =¦3"));
    EXPECT_NE(lines(enElement)[1].find("element line 1"), std::string::npos);
    EXPECT_EQ(lines(enLine)[1].substr(0, 9), marked("¦línea 1¦"));
}

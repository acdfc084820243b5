// The stiffness-matrix picture: cell sizes without a display, the cells and columns drawn under Xvfb.
#include <gtest/gtest.h>

#include "gl_support.h"
#include "kelo/language/Language.h"
#include "kelo/view/OpenGLFem.h"
#include "view_models.h"

namespace {

TEST(StiffnessPicture, CellSizesByNodeCount) {
    const double s = 3;
    struct Case {
        int nodes;
        double pitch, cell, inset;
    } cases[] = {
        {50, s / 50, 0.8 * s / 50, 0.1 * s / 50},  // small models: cells with a gap
        {51, s / 51, s / 51, 0},                   // full cells
        {301, (s - s / 300) / 300, s / 300, 0},    // overlapping cells, the last one ending at the edge
    };
    for (const Case& c : cases) {
        double p, b, g;
        kelo::OpenGLFem::stiffnessCells(c.nodes, s, p, b, g);
        EXPECT_DOUBLE_EQ(p, c.pitch) << c.nodes;
        EXPECT_DOUBLE_EQ(b, c.cell) << c.nodes;
        EXPECT_DOUBLE_EQ(g, c.inset) << c.nodes;
        EXPECT_NEAR((c.nodes - 1) * p + b, c.nodes <= 50 ? s - 2 * g : s, 1e-12) << c.nodes;
    }
    const double tau = kelo::OpenGLFem::multiplicationSeconds();
    EXPECT_GT(tau, 0);
    EXPECT_LT(tau, 1e-3);
}

// Per element of two nodes and per order: the two halves of the nodes' diagonal cells and one cell off it.
TEST(StiffnessPicture, CellsOfBothOrders) {
    const int language = kelo::Language::language_;
    kelo::Language::language_ = 0;
    viewtest::Model m(2);
    viewtest::threeLinks(m);
    m.fem(nullptr, false);
    kelo::OpenGLFem view(&m);
    viewtest::ViewWindow w(view);
    ASSERT_TRUE(w.exposed());
    const long long counts[6] = {21, 15, 15, 12, 12, 15};
    // Feedback gives every cell as two triangles.
    const auto colour = [](const viewtest::Capture& c, double r, double g, double b) {
        int triangles = 0;
        for (const viewtest::Primitive& p : c.items)
            if (p.token == GL_POLYGON_TOKEN && viewtest::Capture::near(p.v[0], r, g, b)) triangles += static_cast<int>(p.v.size()) - 2;
        return triangles;
    };
    m.renumber_ = false;
    const viewtest::Capture input = w.capture([&] { view.renderStiffnessPicture(counts, 1e-9); });
    EXPECT_EQ(colour(input, 0, 0, 1), 3 * (2 + 2));
    EXPECT_EQ(colour(input, 1, 0, 0), 0);
    EXPECT_EQ(input.lines(0, 0, 0), 4);  // the frame
    m.renumber_ = true;
    const viewtest::Capture both = w.capture([&] { view.renderStiffnessPicture(counts, 1e-9); });
    EXPECT_EQ(colour(both, 1, 0, 0), 3 * (2 + 2));
    EXPECT_GT(both.glyphs(), input.glyphs() + 10 * 8);  // the renumbered column
    kelo::Language::language_ = language;
}

}  // namespace

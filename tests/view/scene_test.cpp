// The library view's renderers under Xvfb: what each draws, read back in GL feedback mode (segments, polygons
// and glyphs in window coordinates with their colours), and nothing when its switch is off.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gl_support.h"
#include "kelo/core/Error.h"
#include "kelo/core/Str.h"
#include "kelo/elements/Element.h"
#include "kelo/model/LineCoupling.h"
#include "kelo/model/Node.h"
#include "kelo/view/OpenGLFem.h"
#include "kelo/view/ViewGeometry.h"
#include "view_models.h"

namespace {

using kelo::drawing::pi;
using viewtest::Capture;
using viewtest::Model;
using viewtest::ViewWindow;

class SceneTest : public viewtest::SpanishTexts {};

// A square model 10 x 10 with a point in the middle: a place to draw single symbols.
struct Canvas {
    Model model{2};
    kelo::OpenGLFem view{&model};
    Canvas() {
        model.point(0, 0);
        model.point(10, 10);
        model.point(5, 5);
        model.stateShown_ = 1;
    }
};

TEST_F(SceneTest, SupportSymbolByRestraints) {
    Canvas c;
    ViewWindow w(c.view);
    ASSERT_TRUE(w.exposed());
    struct Case {
        const char* what;
        kelo::Vector<bool> flags;
        int segments;
    } cases[] = {
        {"pinned: triangle, ground line, hatches", kelo::Vector<bool>(3, true, true, false), 7},
        {"roller: and two circles", kelo::Vector<bool>(2, false, true), 7 + 2 * 25},
        {"clamped: a wall line instead of the triangle", kelo::Vector<bool>(3, true, true, true), 7},
        {"rotation only", kelo::Vector<bool>(3, false, false, true), 7},
        {"nothing restrained", kelo::Vector<bool>(3, false, false, false), 0},
    };
    for (const Case& k : cases) {
        kelo::Vector<double> at(2, 5.0, 5.0);
        const Capture got = w.capture([&] { c.view.renderSupport(nullptr, at, 3 * pi / 2, k.flags); });
        EXPECT_EQ(got.lines(), k.segments) << k.what;
        EXPECT_EQ(got.lines(0, 0, 0), k.segments) << k.what;
        if (k.segments == 0) {
            EXPECT_TRUE(got.items.empty()) << k.what;
        }
    }
    // Hanging below the point: the triangle's apex at the point, the ground line 0.6 e down, hatches 0.2 e more.
    kelo::Vector<double> at(2, 5.0, 5.0);
    const Capture pinned = w.capture([&] { c.view.renderSupport(nullptr, at, 3 * pi / 2, kelo::Vector<bool>(2, true, true)); });
    float x0, y0, x1, y1, px, py;
    pinned.bounds(x0, y0, x1, y1);
    w.window(5, 5, px, py);
    const double e = 0.05 * c.view.referenceLength() * w.scale();
    EXPECT_NEAR(y1, py, 0.01);
    EXPECT_NEAR(y0, py - 0.8 * e, 0.01);
    EXPECT_NEAR(x1 - x0, 0.7 * e, 0.01);
}

TEST_F(SceneTest, SupportsOfPointsAndLinesOnlyWithTheirSwitch) {
    Canvas c;
    c.model.line(0, 1, 3);
    c.model.support(2, {true, true}, 1);
    kelo::Line* line = c.model.lines_[0];
    line->restrained_.resize(2);
    line->restrained_[1] = kelo::Vector<bool>(2, true, true);
    ViewWindow w(c.view);
    ASSERT_TRUE(w.exposed());
    EXPECT_TRUE(w.capture([&] { c.view.renderSupports(1); }).items.empty());
    c.view.drawFlags_ = 4;
    const Capture got = w.capture([&] { c.view.renderSupports(1); });
    const int along = kelo::drawing::lineSupports(line->lengthR(1), c.view.referenceLength());
    EXPECT_EQ(got.lines(0, 0, 0), 7 * (1 + along));
    EXPECT_GE(along, 2);
}

TEST_F(SceneTest, DeformedSupportCopyOnlyForPoints) {
    Model m(2);
    viewtest::portalFrame(m);
    m.solve();
    m.amplification_ = 100;
    kelo::OpenGLFem view(&m);
    view.drawFlags_ = 4 | 0x80;
    ViewWindow w(view);
    ASSERT_TRUE(w.exposed());
    const Capture got = w.capture([&] { view.renderSupports(0); });
    EXPECT_EQ(got.lines(0, 0, 0), 2 * 7);
    EXPECT_EQ(got.lines(0.5, 0, 0), 2 * 7);
    kelo::Vector<double> at(2, 1.0, 1.0);
    const Capture alone = w.capture([&] { view.renderSupport(nullptr, at, 0, kelo::Vector<bool>(2, true, true)); });
    EXPECT_EQ(alone.lines(0.5, 0, 0), 0);
}

// A vertical bar line from (0, 0) up to (0, 4); a load (0, -10) at its foot.
struct Column {
    Model model{2};
    kelo::OpenGLFem view{&model};
    Column() {
        model.point(0, 0);
        model.point(0, 4);
        model.point(3, 2);
        model.line(0, 1, 3);
        model.load(0, {0, -10, 0}, 1);
        model.stateShown_ = 1;
        view.drawFlags_ = 8;
    }
};

TEST_F(SceneTest, PointLoadArrowPullsAwayFromTheStructure) {
    Column c;
    ViewWindow w(c.view);
    ASSERT_TRUE(w.exposed());
    float px, py, x0, y0, x1, y1;
    Capture got = w.capture([&] { c.view.renderLoadsPoints(1, 1); });
    w.window(0, 0, px, py);
    const double F = 0.11 * c.view.referenceLength() * w.scale();
    EXPECT_EQ(got.lines(), 3);  // shaft and two head lines
    got.bounds(x0, y0, x1, y1);
    EXPECT_NEAR(y1, py, 0.01);  // from the point down, head 0.11 M below
    EXPECT_NEAR(y0, py - F, 0.01);
    EXPECT_EQ(got.glyphs(), 0);  // values not labelled
    c.view.labelFlags_ = 0x10;
    EXPECT_EQ(w.capture([&] { c.view.renderLoadsPoints(1, 1); }).glyphs(), 2);  // "10"
    // Fixed in Y: the arrow pushes, ending head first at the point from above.
    c.model.support(0, {false, true}, 1);
    got = w.capture([&] { c.view.renderLoadsPoints(1, 1); });
    got.bounds(x0, y0, x1, y1);
    EXPECT_NEAR(y0, py, 0.01);
    EXPECT_NEAR(y1, py + F, 0.01);
    c.view.drawFlags_ = 0;
    EXPECT_TRUE(w.capture([&] { c.view.renderLoadsPoints(1, 1); }).items.empty());
}

TEST_F(SceneTest, PointMomentIsACurvedArrowLabelledAbove) {
    Column c;
    c.model.load(1, {0, 0, -5}, 1);
    c.view.labelFlags_ = 0x10;
    ViewWindow w(c.view);
    ASSERT_TRUE(w.exposed());
    const Capture got = w.capture([&] { c.view.renderLoadPoint(c.model.points_[1], 1, 1); });
    EXPECT_EQ(got.lines(), 25 + 2);  // arc and head
    EXPECT_EQ(got.glyphs(), 1);      // "5"
}

// A horizontal bar line 4 long whose normal points up.
struct Beam {
    Model model{2};
    kelo::OpenGLFem view{&model};
    kelo::Line* line;
    Beam() {
        model.point(0, 0);
        model.point(4, 0);
        line = model.line(0, 1, 3);
        model.stateShown_ = 1;
        view.drawFlags_ = 8;
    }
};

TEST_F(SceneTest, ConcentratedLoadOnALineEndsOnItFromTheNormalSide) {
    Beam b;
    b.model.punctual(b.line, false, {0, -10, 2}, 1);
    ViewWindow w(b.view);
    ASSERT_TRUE(w.exposed());
    const Capture got = w.capture([&] { b.view.renderLoadsLines(1, 1); });
    float x0, y0, x1, y1, px, py;
    got.bounds(x0, y0, x1, y1);
    w.window(2, 0, px, py);
    EXPECT_EQ(got.lines(), 3);
    EXPECT_NEAR(y0, py, 0.01);
    EXPECT_NEAR(y1, py + 0.11 * b.view.referenceLength() * w.scale(), 0.01);
    EXPECT_NEAR(x0 + x1, 2 * px, 0.5 * (x1 - x0) + 0.01);
}

TEST_F(SceneTest, DistributedGlobalLoadStandsBesideTheSpan) {
    Beam b;
    b.model.distributed(b.line, false, {{0}, {-5}}, 1);
    b.view.labelFlags_ = 0x10;
    ViewWindow w(b.view);
    ASSERT_TRUE(w.exposed());
    const Capture got = w.capture([&] { b.view.renderLoadsLines(1, 1); });
    const double M = b.view.referenceLength(), h = 0.04 * M;
    const int arrows = kelo::drawing::roundClamped(4 / M * 25, 1, 1000) + 1;
    EXPECT_EQ(got.lines(), 402 + 3 * arrows);  // the strip's outline, and the arrows; the zero X row draws nothing
    float x0, y0, x1, y1, px, py;
    got.bounds(x0, y0, x1, y1);
    w.window(0, 0, px, py);
    EXPECT_NEAR(y0, py + 0.15 * h * w.scale(), 0.01);  // on the strip's base above the line
    EXPECT_NEAR(y1, py + 1.15 * h * w.scale(), 0.01);  // the largest load is h high
    EXPECT_EQ(got.glyphs(), 1);                         // "5" once for a uniform load
    // A load along the line draws nothing.
    Beam along;
    along.model.distributed(along.line, false, {{5}, {0}}, 1);
    ViewWindow w2(along.view);
    ASSERT_TRUE(w2.exposed());
    EXPECT_TRUE(w2.capture([&] { along.view.renderLoadsLines(1, 1); }).items.empty());
}

TEST_F(SceneTest, ShortSpanGetsArrowsAtItsEnds) {
    Beam b;
    // A span 0.04 long in the middle: two arrows, three for a three-valued load.
    b.model.distributed(b.line, false, {{0, 0}, {-5, -5}}, 1, 1.98, 1.98);
    b.model.distributed(b.line, false, {{0, 0, 0}, {-5, -8, -5}}, 1, 1.98, 1.98, 1);
    ViewWindow w(b.view);
    ASSERT_TRUE(w.exposed());
    const Capture got = w.capture([&] { b.view.renderLoadsLines(1, 1); });
    EXPECT_EQ(got.lines(), 2 * 402 + 3 * (2 + 3));
}

TEST_F(SceneTest, TemperatureAndLackOfFitSymbols) {
    Beam b;
    b.line->temperature_ = kelo::Vector<double>(2, 0.0, -20.0);
    ViewWindow w(b.view);
    ASSERT_TRUE(w.exposed());
    Capture got = w.capture([&] { b.view.renderLoadsLines(1, 1); });
    EXPECT_GT(got.polygons(), 0);  // the bulb and the column of the thermometer
    EXPECT_EQ(got.lines(1, 0, 0), 25 + 3);
    EXPECT_EQ(got.glyphs(), 0);
    b.view.labelFlags_ = 0x40;
    EXPECT_EQ(w.capture([&] { b.view.renderLoadsLines(1, 1); }).glyphs(), 3);  // "-20"
    b.line->temperature_ = kelo::Vector<double>(2, 0.0, 0.0);
    b.line->lackOfFit_ = kelo::Vector<double>(2, 0.0, 0.002);
    got = w.capture([&] { b.view.renderLoadsLines(1, 1); });
    EXPECT_EQ(got.polygons(), 0);
    EXPECT_EQ(got.lines(1, 0, 0), 25 + 4);
}

TEST_F(SceneTest, AccelerationBodyLoadAndAngularVelocity) {
    Canvas c;
    c.view.labelFlags_ = 0x10;
    ViewWindow w(c.view);
    ASSERT_TRUE(w.exposed());
    kelo::Vector<double> g(2, 0.0, -9.81);
    Capture got = w.capture([&] { c.view.renderAcceleration(g); });
    EXPECT_EQ(got.lines(1, 0, 0), 2 * 3);  // two arrows, heads 0.2 x 0.08 M apart
    EXPECT_EQ(got.glyphs(), 4);           // "9.81"
    float x0, y0, x1, y1, cx, cy;
    got.bounds(x0, y0, x1, y1);
    w.window(5, 5, cx, cy);
    EXPECT_NEAR(y0 + y1, 2 * cy, 0.01);  // centred on the box centre
    kelo::Vector<double> scalar(1, 3.0);
    got = w.capture([&] { c.view.renderVolumetricLoad(scalar, 5, 5, 0); });
    EXPECT_EQ(got.lines(1, 0, 0), 4 + 4 + 1);  // the cube alone
    EXPECT_EQ(got.glyphs(), 1);
    got = w.capture([&] { c.view.renderAngularVelocity(0, 5, 5); });
    EXPECT_EQ(got.lines(1, 0, 0), 9 + 2 * 3);  // the cube and two arrows of no length
    kelo::Vector<double> none(2, 0.0, 0.0);
    EXPECT_TRUE(w.capture([&] { c.view.renderAcceleration(none); }).items.empty());
}

TEST_F(SceneTest, ReactionsOnlyWithTheirSwitch) {
    Model m(2);
    viewtest::portalFrame(m);
    m.solve();
    kelo::OpenGLFem view(&m);
    ViewWindow w(view);
    ASSERT_TRUE(w.exposed());
    const int depth = w.stackDepth();
    EXPECT_TRUE(w.capture([&] { view.renderReactions(1, 1); }).items.empty());
    EXPECT_EQ(w.stackDepth(), depth);
    view.drawFlags_ = 0x40;
    const Capture got = w.capture([&] { view.renderReactions(1, 1); });
    // Each clamped foot: a force arrow and a moment arc with its head, all red.
    EXPECT_EQ(got.lines(), 2 * (3 + 25 + 2));
    EXPECT_EQ(got.lines(1, 0, 0), got.lines());
}

TEST_F(SceneTest, DiagramsByTheirSwitches) {
    Model m(2);
    viewtest::portalFrame(m);
    m.solve();
    kelo::OpenGLFem view(&m);
    ViewWindow w(view);
    ASSERT_TRUE(w.exposed());
    EXPECT_TRUE(w.capture([&] { view.renderDiagrams(); }).items.empty());
    struct Case {
        int flags;
        bool axial, shear, moment;
    } cases[] = {
        {0x1000, false, false, true},
        {0x200, true, false, false},
        {0x400 | 0x1000, false, true, true},
        {0x800, false, false, false},
    };
    for (const Case& k : cases) {
        view.drawFlags_ = k.flags;
        const Capture got = w.capture([&] { view.renderDiagrams(); });
        EXPECT_EQ(got.lines(1, 0, 1) > 0, k.axial) << k.flags;
        EXPECT_EQ(got.lines(0, 0.5, 0) > 0, k.shear) << k.flags;
        EXPECT_EQ(got.lines(0, 0, 1) > 0, k.moment) << k.flags;
        EXPECT_EQ(got.glyphs(), 0) << k.flags;
    }
    view.drawFlags_ = 0x1000;
    view.labelFlags_ = 0x20;
    EXPECT_GT(w.capture([&] { view.renderDiagrams(); }).glyphs(), 0);
}

// Three pin-jointed bars: only the axial diagram, whatever the switches; one label at each bar's middle.
TEST_F(SceneTest, LinksDrawOnlyTheAxialDiagram) {
    Model m(2);
    viewtest::threeLinks(m);
    m.support(0, {true, true});
    m.support(1, {false, true});
    m.load(2, {0, -10e3}, 1);
    m.solve();
    kelo::OpenGLFem view(&m);
    view.drawFlags_ = 0x200 | 0x400 | 0x1000;
    ViewWindow w(view);
    ASSERT_TRUE(w.exposed());
    const Capture got = w.capture([&] { view.renderDiagrams(); });
    EXPECT_GT(got.lines(1, 0, 1), 0);
    EXPECT_EQ(got.lines(0, 0.5, 0), 0);
    EXPECT_EQ(got.lines(0, 0, 1), 0);
}

TEST_F(SceneTest, RulersAndLegend) {
    Model m(2);
    viewtest::portalFrame(m);
    m.solve();
    kelo::OpenGLFem view(&m);
    ViewWindow w(view);
    ASSERT_TRUE(w.exposed());
    // Without the switch: only the title, here none.
    EXPECT_TRUE(w.capture([&] { view.renderScale(); }).items.empty());
    view.drawFlags_ = 0x10;
    Capture got = w.capture([&] { view.renderScale(); });
    EXPECT_EQ(got.lines(0, 0, 0), 11);  // the length ruler's ticks
    view.drawFlags_ = 0x10 | 0x80 | 0x1000;
    got = w.capture([&] {
        view.calculateScaleDiagrams();
        view.renderScale();
    });
    EXPECT_EQ(got.lines(0, 0, 0), 11);
    EXPECT_EQ(got.lines(0.5, 0, 0), 11);  // deformation
    EXPECT_EQ(got.lines(0, 0, 1), 11);    // bending moment
    // The legend of a colour map: 200 strips, the zero mark, nine values of ten characters and "0".
    view.drawFlags_ = 0x10;
    view.contourKind_ = 13;
    view.valueMin_ = -1;
    view.valueMax_ = 2;
    got = w.capture([&] { view.renderScale(); });
    EXPECT_GE(got.polygons(), 200);
    EXPECT_EQ(got.lines(0, 0, 0), 1);
    int values = 0;
    for (int i = 0; i <= 8; ++i) values += static_cast<int>(kelo::Str::format(-1 + 3.0 * i / 8, 4, 10, 2, 0).size());
    EXPECT_GE(values, 9 * 10);
    EXPECT_EQ(got.glyphs(), values + 1 + static_cast<int>(std::string("Tensión normal X").size()));
}

TEST_F(SceneTest, LinesAndSprings) {
    Model m(2);
    m.point(0, 0);
    m.point(4, 0);
    m.point(0, 1);
    m.point(2, 1);
    m.point(3, 3);
    m.point(3, 3);
    m.line(0, 1, 0);                 // no element type: solid, one segment
    kelo::Line* spring = m.line(2, 3, 13);
    kelo::Line* rotational = m.line(4, 5, 13);
    kelo::OpenGLFem view(&m);
    ViewWindow w(view);
    ASSERT_TRUE(w.exposed());
    Capture got = w.capture([&] { view.renderLines(); });
    const int teeth = kelo::drawing::springTeeth(spring->lengthR(1), view.referenceLength());
    EXPECT_EQ(got.lines(0, 0, 0), 1 + (4 * teeth - 1) + (5 * 25 + 2));
    (void)rotational;
    // The deformed picture: a line without element type is drawn only when it outlines a region.
    view.drawFlags_ = 0x80;
    got = w.capture([&] { view.renderLines(); });
    EXPECT_EQ(got.lines(0, 0, 0), (4 * teeth - 1) + (5 * 25 + 2));
    EXPECT_EQ(got.lines(0.5, 0, 0), (4 * teeth - 1) + (5 * 25 + 2));
    m.lines_[0]->contour_ = true;
    EXPECT_EQ(w.capture([&] { view.renderLines(); }).lines(0, 0, 0), 1 + (4 * teeth - 1) + (5 * 25 + 2));
    // A result picture hides the lines.
    view.drawFlags_ = 0;
    view.contourKind_ = 13;
    EXPECT_TRUE(w.capture([&] { view.renderLines(); }).items.empty());
}

TEST_F(SceneTest, CouplingSymbols) {
    Model m(1);
    m.point(0, 0);
    m.point(2, 0);
    m.point(2, 0);
    m.point(4, 0);
    auto* coupling = new kelo::LineCoupling();
    coupling->points_.push_back(m.points_[1]);
    coupling->points_.push_back(m.points_[2]);
    m.couplings_.push_back(coupling);
    kelo::OpenGLFem view(&m);
    ViewWindow w(view);
    ASSERT_TRUE(w.exposed());
    struct Case {
        kelo::Vector<bool> coupled;
        int black, white;
    } cases[] = {
        {kelo::Vector<bool>(3, true, true, false), 25, 25},   // a hinge: an outline filled white
        {kelo::Vector<bool>(3, true, false, true), 2, 0},     // a slide: two short lines
        {kelo::Vector<bool>(3, false, true, true), 2, 0},
        {kelo::Vector<bool>(3, true, true, true), 0, 0},      // all three: nothing
    };
    for (const Case& k : cases) {
        const Capture got = w.capture([&] { view.renderCoupling(coupling, k.coupled); });
        EXPECT_EQ(got.lines(0, 0, 0), k.black);
        EXPECT_EQ(got.polygons() > 0, k.white > 0);
    }
}

TEST_F(SceneTest, NumberingOnlyWithItsSwitch) {
    Model m(1);
    for (int i = 0; i < 7; ++i) m.point(i, 0);
    m.points_[6]->coordinates_ = m.points_[3]->coordinates_;  // points 4 and 7 coupled at one place
    auto* coupling = new kelo::LineCoupling();
    coupling->points_.push_back(m.points_[3]);
    coupling->points_.push_back(m.points_[6]);
    m.couplings_.push_back(coupling);
    m.line(0, 5, 2)->id_ = 12;
    kelo::OpenGLFem view(&m);
    ViewWindow w(view);
    ASSERT_TRUE(w.exposed());
    const int depth = w.stackDepth();
    view.labelFlags_ = 0x40;
    EXPECT_TRUE(w.capture([&] { view.renderNumbering(); }).items.empty());
    EXPECT_EQ(w.stackDepth(), depth);
    view.drawFlags_ = 1;
    view.labelFlags_ = 1;
    EXPECT_EQ(w.capture([&] { view.renderNumbering(); }).glyphs(), 0);
    view.labelFlags_ = 0x2;
    EXPECT_EQ(w.capture([&] { view.renderNumbering(); }).glyphs(), 3 + 5);  // "4,7" and 1, 2, 3, 5, 6
    view.labelFlags_ = 0x40;
    EXPECT_EQ(w.capture([&] { view.renderNumbering(); }).glyphs(), 3 + 5 + 2);  // and the line's "12"
}

// A view whose picking scene also draws the nodes, as points, under their names.
class PickingView : public kelo::OpenGLFem {
public:
    using kelo::OpenGLFem::OpenGLFem;
    void render(bool picking) override {
        if (!picking) return kelo::OpenGLFem::render(false);
        glInitNames();
        glPushName(0);
        for (int i = 0; i < model_->elements_.size(); ++i) {
            glLoadName(model_->nodes_.size() + i);
            renderElement(i);
        }
        for (int i = 0; i < model_->nodes_.size(); ++i) {
            glLoadName(i);
            glBegin(GL_POINTS);
            glVertex2d(model_->nodes_[i]->coordinates_[0], model_->nodes_[i]->coordinates_[1]);
            glEnd();
        }
    }
};

TEST_F(SceneTest, PickingNodesAndElements) {
    Model m(1);
    m.point(0, 0);
    m.point(8, 0);
    m.line(0, 1, 2, 2);  // nodes: the two points', then the middle one
    m.fem(nullptr, false);
    PickingView view(&m);
    ViewWindow w(view);
    ASSERT_TRUE(w.exposed());
    w.frame();
    float px, py;
    w.window(4, 0, px, py);
    const int x = static_cast<int>(px), y = static_cast<int>(view.height_ - py);
    int out[1025];
    // Four pixels right of the middle node, on the second element: the element at once, the node from a
    // square of 9 pixels.
    ASSERT_EQ(view.elementSelection(x + 4, y, out), 1);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], -1);
    ASSERT_EQ(view.nodeSelection(x + 4, y, out), 1);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(view.nodeClosest(x + 4, y), 2);
    // Far from everything: nothing.
    EXPECT_EQ(view.nodeSelection(x, y + 100, out), 0);
    EXPECT_EQ(out[0], -1);
    EXPECT_EQ(view.nodeClosest(x, y + 100), -1);
}

// A view that fills one outline through the tessellator.
class OutlineView : public kelo::OpenGLFem {
public:
    using kelo::OpenGLFem::OpenGLFem;
    std::vector<double> outline;
    int split = 0;
    void render(bool picking) override {
        if (picking || calculateLimits()) return;
        glColor3d(0.7, 0.7, 0.7);
        fillOutline(outline, split);
        glColor3d(0, 0, 0);
        for (int part = 0; part < 2; ++part) {
            const int from = part == 0 ? 0 : split, to = part == 0 && split > 0 ? split : static_cast<int>(outline.size() / 2);
            if (from >= to) continue;
            glBegin(GL_LINE_LOOP);
            for (int i = from; i < to; ++i) glVertex2d(outline[2 * i], outline[2 * i + 1]);
            glEnd();
        }
    }
};

TEST_F(SceneTest, TessellatedOutlineLeavesTheInnerContourEmpty) {
    Model m(1);
    m.point(-1, -1);
    m.point(1, 1);
    OutlineView view(&m);
    // A square tube: outer contour, then inner contour.
    view.outline = {-1, -1, 1, -1, 1, 1, -1, 1, -0.6, -0.6, 0.6, -0.6, 0.6, 0.6, -0.6, 0.6};
    view.split = 4;
    ViewWindow w(view);
    ASSERT_TRUE(w.exposed());
    const QImage image = w.frame();
    float cx, cy, rx, ry;
    w.window(0, 0, cx, cy);
    w.window(0.8, 0, rx, ry);
    const auto grey = [](QColor c) { return c.red() > 100 && c.red() < 230 && std::abs(c.red() - c.blue()) < 10; };
    EXPECT_EQ(image.pixelColor(static_cast<int>(cx), image.height() - static_cast<int>(cy)), QColor(255, 255, 255));
    EXPECT_TRUE(grey(image.pixelColor(static_cast<int>(rx), image.height() - static_cast<int>(ry))));
}

// The tessellator reports a self-crossing outline; the error reaches the caller as a kind-3 error once the
// tessellator is done, instead of unwinding through it, and the view draws again afterwards.
TEST_F(SceneTest, MalformedOutlineIsAnErrorAfterThePolygon) {
    Model m(1);
    m.point(-1, -1);
    m.point(1, 1);
    OutlineView view(&m);
    ViewWindow w(view);
    ASSERT_TRUE(w.exposed());
    const std::vector<double> bowTie = {-1, -1, 1, 1, 1, -1, -1, 1};
    int kind = -1;
    w.capture([&] {
        try {
            view.fillOutline(bowTie, 0);
        } catch (const kelo::Error& e) {
            kind = e.kind_;
        }
    });
    EXPECT_EQ(kind, 3);
    view.outline = {-1, -1, 1, -1, 1, 1, -1, 1};
    const Capture got = w.capture([&] { view.fillOutline(view.outline, 0); });
    EXPECT_GT(got.polygons(), 0);
}

}  // namespace

namespace {

// A view that records the load states its scene layers hand to the per-state operations.
class StatesView : public kelo::OpenGLFem {
public:
    using kelo::OpenGLFem::OpenGLFem;
    using kelo::OpenGLFem::renderLoadsPoints;
    using kelo::OpenGLFem::renderSupports;
    std::vector<std::pair<int, double>> loads;
    std::vector<int> supports;
    void renderLoadsPoints(int state, double factor) override { loads.emplace_back(state, factor); }
    void renderSupports(int state) override { supports.push_back(state); }
};

TEST_F(SceneTest, StatesTheLayersDraw) {
    // States: 0 base, 1 and 2 simple, 3 = 2 x state 1 - state 2, 4 = 0.5 x state 3 + state 1, 5 without a row.
    Model m(3);
    m.combine({{1, 2.0}, {2, -1.0}});
    m.combine({{3, 0.5}, {1, 1.0}});
    m.numStates_ = 6;
    m.combinations_.resize(3);
    m.combinationFactors_.resize(3);
    m.combinations_[2] = kelo::Vector<int>(1, 99);
    m.combinationFactors_[2] = kelo::Vector<double>(1, 0.0);
    StatesView view(&m);
    using Loads = std::vector<std::pair<int, double>>;
    struct Case {
        int shown;
        Loads loads;
        std::vector<int> supports;
    } cases[] = {
        {0, {{0, 1}, {0, 1}}, {0, 0}},                    // the base state twice
        {2, {{0, 1}, {2, 1}}, {0, 2}},
        {3, {{0, 1}, {1, 2}, {2, -1}}, {0, 1, 2}},
        {4, {{0, 1}, {1, 1}, {2, -0.5}, {1, 1}}, {0, 3, 1}},  // nested one level; supports ask the nested state
        {5, {{0, 1}}, {0}},                               // no row for the shown combination
        {6, {}, {}},                                      // beyond the states
    };
    for (const Case& c : cases) {
        m.stateShown_ = c.shown;
        view.loads.clear();
        view.supports.clear();
        view.renderLoadsPoints();
        view.renderSupports();
        EXPECT_EQ(view.loads, c.loads) << c.shown;
        EXPECT_EQ(view.supports, c.supports) << c.shown;
    }
    // A model with only the base state and combinations draws nothing.
    Model base(1);
    base.combine({{0, 1.0}});
    StatesView only(&base);
    base.stateShown_ = 1;
    only.renderLoadsPoints();
    EXPECT_TRUE(only.loads.empty());
}

TEST_F(SceneTest, AxesAndLocalAxesOfLines) {
    Model m(2);
    viewtest::portalFrame(m);
    kelo::OpenGLFem view(&m);
    ViewWindow w(view);
    ASSERT_TRUE(w.exposed());
    EXPECT_TRUE(w.capture([&] { view.renderAxes(); }).items.empty());
    view.drawFlags_ = 2;
    const Capture got = w.capture([&] { view.renderAxes(); });
    EXPECT_EQ(got.lines(0, 0, 0), 2 * 3 + 25 + 2);     // X and Y arrows, and the rotation sense of frame models
    EXPECT_EQ(got.lines(0.5, 0.5, 0.5), 3 * (3 + 3 + 27));  // per bar line: its axis, its normal, its rotation
    EXPECT_EQ(got.glyphs(), 2);
}

TEST_F(SceneTest, SelectedElementAndSpringElement) {
    Model m(2);
    m.point(0, 0);
    m.point(4, 0);
    m.point(0, 2);
    m.point(3, 2);
    m.line(0, 1, 2);
    m.line(2, 3, 13);
    m.fem(nullptr, false);
    kelo::OpenGLFem view(&m);
    ViewWindow w(view);
    ASSERT_TRUE(w.exposed());
    int bar = -1, spring = -1;
    for (int i = 0; i < m.elements_.size(); ++i) (m.elements_[i]->type_ == 13 ? spring : bar) = i;
    ASSERT_GE(bar, 0);
    ASSERT_GE(spring, 0);
    m.elementSelection_[0] = -1;
    EXPECT_TRUE(w.capture([&] { view.renderSelect(); }).items.empty());
    m.elementSelection_[0] = bar;
    EXPECT_EQ(w.capture([&] { view.renderSelect(); }).lines(0, 0, 0), 1);
    // The picking shape of a spring element is its zigzag.
    const int teeth = kelo::drawing::springTeeth(3, view.referenceLength());
    EXPECT_EQ(w.capture([&] { view.renderElement(spring); }).lines(), 4 * teeth - 1);
    EXPECT_EQ(w.capture([&] { view.renderElement(bar); }).lines(), 2);
}

TEST_F(SceneTest, DeformedElementsAndTheirZeroMoments) {
    Model m(2);
    viewtest::portalFrame(m);
    m.solve();
    kelo::OpenGLFem view(&m);
    ViewWindow w(view);
    ASSERT_TRUE(w.exposed());
    Capture got = w.capture([&] { view.renderElements(); });
    EXPECT_EQ(got.lines(0, 0, 0), m.elements_.size());
    EXPECT_EQ(got.lines(0.5, 0, 0), 0);
    view.drawFlags_ = 0x80;
    got = w.capture([&] { view.renderElements(); });
    EXPECT_GT(got.lines(0.5, 0, 0), m.elements_.size());  // the deformed bars, sampled along their length
    EXPECT_GT(got.polygons(), 0);                          // discs where the moment changes sign
    EXPECT_EQ(got.glyphs(), 0);
    view.labelFlags_ = 0x20;
    EXPECT_GT(w.capture([&] { view.renderElements(); }).glyphs(), 0);
}

TEST_F(SceneTest, MassPointsAndBarePoints) {
    Model m(1);
    m.point(0, 0);
    m.point(2, 0);
    m.point(1, 1)->type_ = 1;
    kelo::OpenGLFem view(&m);
    ViewWindow w(view);
    ASSERT_TRUE(w.exposed());
    // Without a mesh every point gets a disc; fans of 25 triangles each.
    EXPECT_EQ(w.capture([&] { view.renderPoints(); }).polygons(), 3 * 25);
}

// Hinge circles at the hinged ends of bar lines: on the joint, or 0.01 V along the bar where rigid bars hold
// the joint.
TEST_F(SceneTest, HingeCirclesMoveOffJointsHeldRigidly) {
    struct Case {
        const char* what;
        int others;      // rigid lines meeting the hinged end at (4, 0)
        bool rotation;   // the joint is restrained in rotation
        double offset;   // of the circle's centre along the bar, in units of V
    } cases[] = {
        {"no rigid bar", 0, false, 0},
        {"one rigid bar", 1, false, 0},
        {"one rigid bar, rotation fixed", 1, true, 0.01},
        {"two rigid bars", 2, false, 0.01},
    };
    for (const Case& c : cases) {
        Model m(1);
        m.point(0, 0);
        m.point(4, 0);
        m.point(4, 4);
        m.point(8, 0);
        m.line(0, 1, 6);  // rigid at its start, hinged at its end (4, 0)
        if (c.others >= 1) m.line(1, 2, 3);
        if (c.others >= 2) m.line(1, 3, 3);
        if (c.rotation) m.support(1, {false, false, true});
        kelo::OpenGLFem view(&m);
        ViewWindow w(view);
        ASSERT_TRUE(w.exposed());
        const Capture got = w.capture([&] { view.renderCouplings(); });
        EXPECT_EQ(got.lines(0, 0, 0), 25) << c.what;
        float x0, y0, x1, y1, px, py;
        got.bounds(x0, y0, x1, y1);
        w.window(4 - c.offset * view.referenceLength(), 0, px, py);
        EXPECT_NEAR((x0 + x1) / 2, px, 0.05) << c.what;
    }
}

}  // namespace

namespace {

// A space model: double triangles per restrained translation, longer grey ones per restrained rotation, and
// point loads along the axes from the outer side.
TEST_F(SceneTest, SpaceSupportsAndLoads) {
    Model m(2);
    for (double x : {0.0, 10.0}) m.point(x, x)->coordinates_ = kelo::Vector<double>(3, x, x, x);
    m.point(0, 0)->coordinates_ = kelo::Vector<double>(3, 2.0, 5.0, 8.0);
    kelo::OpenGLFem view(&m);
    m.stateShown_ = 1;
    ViewWindow w(view);
    ASSERT_TRUE(w.exposed());
    kelo::Vector<double> at(3, 2.0, 5.0, 8.0);
    Capture got = w.capture([&] { view.renderSupport(nullptr, at, 0, kelo::Vector<bool>(3, true, true, true)); });
    EXPECT_EQ(got.lines(0, 0, 0), 3 * 2 * 3);
    got = w.capture([&] {
        view.renderSupport(nullptr, at, 0, kelo::Vector<bool>(6, true, false, false, true, true, true));
    });
    EXPECT_EQ(got.lines(0, 0, 0), 2 * 3);
    EXPECT_EQ(got.lines(0.7, 0.7, 0.7), 3 * 2 * 3);
    // A force along X at a point left of the centre ends at it coming from the left; along Z at a point beyond
    // the centre it starts there.
    m.load(2, {4, 0, 3}, 1);
    view.drawFlags_ = 8;
    got = w.capture([&] { view.renderLoadsPoints(1, 1); });
    EXPECT_EQ(got.lines(), 2 * 3);
    float x0, y0, x1, y1, px, py;
    got.bounds(x0, y0, x1, y1);
    w.window(2, 5, px, py);
    EXPECT_NEAR(x1, px, 0.01);  // the Z arrow points at the viewer: it stays on the point
    EXPECT_NEAR(x0, px - 0.11 * view.referenceLength() * w.scale(), 0.01);
}

}  // namespace

namespace {

// A truss of three links under two downward loads at its top: the bottom bar pulls and the others push in
// both states. The envelope of the two states shows each bar on one side only.
TEST_F(SceneTest, EnvelopeOfStatesOfOneSign) {
    Model m(3);
    viewtest::threeLinks(m);
    m.support(0, {true, true});
    m.support(1, {false, true});
    m.load(2, {0, -10e3}, 1);
    m.load(2, {2e3, -4e3}, 2);
    m.solve();
    m.envelopes_.resize(1);
    m.envelopes_[0] = kelo::Vector<int>(3, 3, 1, 2);
    m.stateShown_ = 3;
    kelo::OpenGLFem view(&m);
    view.drawFlags_ = 0x200;
    ViewWindow w(view);
    ASSERT_TRUE(w.exposed());
    Capture got = w.capture([&] { view.renderDiagrams(); });
    // Per bar: two strips of one segment each side (a link's curve is straight), one closing vertex at each
    // end, and one sign symbol (a rectangle and two arrows of three segments).
    EXPECT_EQ(got.lines(1, 0, 1), 3 * ((1 + 1) + (1 + 1)) + 3 * (4 + 2 * 3));
    EXPECT_EQ(got.glyphs(), 0);
    // One label per bar, at its middle: the side that is not zero.
    view.labelFlags_ = 0x20;
    got = w.capture([&] { view.renderDiagrams(); });
    int expected = 0;
    for (int l = 0; l < 3; ++l) {
        double largest = 0;
        for (int s : {1, 2}) {
            const double n = -m.lines_[l]->elements_[0]->stresses_[s][0][0];
            if (std::fabs(n) > std::fabs(largest)) largest = n;
        }
        expected += static_cast<int>(kelo::Str::format(std::fabs(largest), 3, 0, 0, 0).size());
    }
    EXPECT_EQ(got.glyphs(), expected);
}

TEST_F(SceneTest, EnvelopeOfAFrame) {
    // The portal frame with its horizontal load in state 1 and its beam load in state 2.
    Model m(3);
    viewtest::portalFrame(m);
    m.distributed(m.lines_[1], false, {{0}, {0}}, 1);
    m.distributed(m.lines_[1], false, {{0}, {-5e3}}, 2);
    m.solve();
    m.envelopes_.resize(1);
    m.envelopes_[0] = kelo::Vector<int>(3, 3, 1, 2);
    m.stateShown_ = 3;
    kelo::OpenGLFem view(&m);
    view.drawFlags_ = 0x1000;
    ViewWindow w(view, 800, 600);
    ASSERT_TRUE(w.exposed());
    const Capture got = w.capture([&] { view.renderDiagrams(); });
    EXPECT_GT(got.lines(0, 0, 1), 3 * 2 * 20);  // both curves of every line
    EXPECT_EQ(got.lines(1, 0, 1), 0);
    view.labelFlags_ = 0x20;
    EXPECT_GT(w.capture([&] { view.renderDiagrams(); }).glyphs(), 0);
    view.drawFlags_ = 0x1000 | 0x10;
    viewtest::savePicture(w.frame(), "frame-envelope.png");
}

}  // namespace

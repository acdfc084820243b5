#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <cmath>
#include <string>

#include "kelo/language/LanguageQor.h"
#include "kelo/language/Language.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"
#include "kelo/view/GLWidget.h"
#include "kelo/view/OpenGLFemQor.h"
#include "truss/ElementMatrixBarLinkQor.h"
#include "truss/FemQor.h"
#include "truss/LineQor.h"
#include "truss/MaterialQor.h"
#include "truss/NodeQor.h"

namespace {

std::string trussText() {
    std::string text;
    for (const char* line :
         {"PUNTOS", "   1   0   0", "   2   1.5   0", "   3   0.75   1", "", "MATERIALES",
          "   1   YOUNG 210000   DENSIDAD 7850   TENSIÓN 260", "", "PROPIEDADES", "   1   0.0001", "",
          "ELEMENTOS_NODOS", "   ARTICULADO   1   1", "", "DESPLAZAMIENTOS_GLOBALES_PUNTOS", "   1   1   0   0",
          "   2   1   LIBRE   0", "", "CARGAS_GLOBALES_PUNTOS", "   3   1   0   -0.03312101910828025", "",
          "MÉTODO_OPTIMIZACIÓN  COMPLIANCE", "", "RESTRICCIONES_OPTIMIZACIÓN", "   3   BORDE   Y 0 1",
          "   NUEVOS   BORDE   X 0 1.5   Y 0 1", "", "ITERACIONES_OPTIMIZACIÓN  100"})
        text += std::string(line) + "\r\n";
    return text;
}

// A three-joint truss over the domain (0, 0)-(1.5, 1) with a 4 x 2 grid, drawn in a 400 x 300 widget.
class TrussViewTest : public testing::Test {
protected:
    void SetUp() override {
        if (kelo::Language::commands_.rows() == 0) kelo::LanguageQor::initialize();
        ASSERT_FALSE(model_.read(trussText().c_str(), false, true, 0));
        model_.fem(nullptr, false);
        model_.gridX_ = 4;
        model_.gridY_ = 2;
        model_.stateShown_ = 1;
        view_.drawFlags_ = 12;
        widget_.resize(400, 300);
        widget_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget_));
        ASSERT_FALSE(widget_.createFailed());
    }

    QImage frame() {
        widget_.update();
        return widget_.grabFramebuffer();
    }

    // Pixel of a model position in the last frame, y from the top.
    QPoint pixel(double x, double y) const {
        const double px = (x - (view_.centreX_ - view_.viewWidth_ / 2)) / view_.viewWidth_ * view_.width_;
        const double py = (view_.centreY_ + view_.viewHeight_ / 2 - y) / view_.viewHeight_ * view_.height_;
        return QPoint(static_cast<int>(std::floor(px)), static_cast<int>(std::floor(py)));
    }

    kelo::FemQor model_;
    kelo::OpenGLFemQor view_{&model_};
    kelo::GLWidget widget_{&view_};
};

// Some pixel within two rows of the position passes the test.
template <typename Test>
bool near(const QImage& image, QPoint p, Test test) {
    for (int dy = -2; dy <= 2; ++dy)
        if (test(image.pixelColor(p.x(), p.y() + dy))) return true;
    return false;
}

TEST_F(TrussViewTest, BeforeResultsShowsJointsOnWhiteAndNoBar) {
    const QImage image = frame();
    ASSERT_EQ(image.size(), QSize(400, 300));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(255, 255, 255));
    // The loaded joint: a grey sphere.
    EXPECT_TRUE(near(image, pixel(0.75, 1), [](QColor c) {
        return c.red() < 240 && c.red() > 40 && std::abs(c.red() - c.green()) < 8 && std::abs(c.red() - c.blue()) < 8;
    }));
    // No bar between the supports yet.
    EXPECT_TRUE(near(image, pixel(0.6, 0), [](QColor c) { return c == QColor(255, 255, 255); }));
    EXPECT_FALSE(near(image, pixel(0.6, 0), [](QColor c) { return c.lightness() < 250; }));
}

TEST_F(TrussViewTest, BarsTakeTheirStressColour) {
    model_.results_ = true;
    model_.activeAreaMax_ = 0.0001;
    auto* tension = dynamic_cast<kelo::MaterialQor*>(model_.materials_[0]);
    ASSERT_NE(tension, nullptr);
    const double allowable = tension->stressTension_;
    // The bottom bar at the tension allowable, the others at the compression allowable.
    for (int i = 0; i < model_.elements_.size(); ++i) {
        auto* bar = dynamic_cast<kelo::ElementMatrixBarLinkQor*>(model_.elements_[i]);
        ASSERT_NE(bar, nullptr);
        const bool bottom = bar->nodes_[0]->coordinates_[1] == 0 && bar->nodes_[1]->coordinates_[1] == 0;
        bar->stress() = bottom ? allowable : -tension->stressCompression_;
    }
    const QImage image = frame();
    EXPECT_TRUE(near(image, pixel(0.5, 0), [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }));
    EXPECT_TRUE(near(image, pixel(0.375, 0.5), [](QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }));
    EXPECT_EQ(view_.valueMax_, allowable);
    EXPECT_EQ(view_.valueMin_, -tension->stressCompression_);
}

TEST_F(TrussViewTest, ClickSnapsToTheNearestGridPoint) {
    frame();
    double x = -1, y = -1;
    // On the loaded joint, and three pixels beside it.
    QPoint p = pixel(0.75, 1);
    ASSERT_TRUE(view_.pointClosest(p.x(), p.y(), x, y));
    EXPECT_DOUBLE_EQ(x, 0.75);
    EXPECT_DOUBLE_EQ(y, 1.0);
    p = pixel(0.375, 0.5);
    ASSERT_TRUE(view_.pointClosest(p.x() + 3, p.y() - 3, x, y));
    EXPECT_DOUBLE_EQ(x, 0.375);
    EXPECT_DOUBLE_EQ(y, 0.5);
    EXPECT_EQ(view_.pointSelection(p.x(), p.y()), 6);
    // Far from every grid point: nothing, the coordinates untouched.
    EXPECT_FALSE(view_.pointClosest(2, 2, x, y));
    EXPECT_DOUBLE_EQ(x, 0.375);
}

TEST_F(TrussViewTest, ResizeKeepsTheAspect) {
    widget_.makeCurrent();
    struct Case { double w, h, boxW, boxH, viewW, viewH; } cases[] = {
        {400, 400, 2, 1, 2, 2},      // wider box fits the width
        {200, 100, 2, 1, 2, 1},      // equal aspect: the height rule
        {100, 200, 1, 1, 1, 2},      // tall window: the width sets the height
    };
    for (const Case& c : cases) {
        view_.boxMin_[0] = view_.boxMin_[1] = 0;
        view_.boxMax_[0] = c.boxW;
        view_.boxMax_[1] = c.boxH;
        view_.marginX_ = view_.marginY_ = 0;
        view_.resize(c.w, c.h);
        EXPECT_DOUBLE_EQ(view_.viewWidth_, c.viewW) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(view_.viewHeight_, c.viewH) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(view_.viewWidth_ / view_.viewHeight_, c.w / c.h);
    }
    // A size of 0 keeps the stored one; the text scale follows the width within its clamp.
    view_.resize(600, 300);
    EXPECT_DOUBLE_EQ(view_.textScale_, 1.0);
    view_.resize(0, 0);
    EXPECT_EQ(view_.width_, 600);
    EXPECT_DOUBLE_EQ(view_.textScale_, 1.0);
    view_.resize(150, 0);
    EXPECT_DOUBLE_EQ(view_.textScale_, 0.7);
    view_.resize(2400, 0);
    EXPECT_DOUBLE_EQ(view_.textScale_, 1.4);
    // A pan of w pixels moves the centre left by w view-units-per-pixel.
    view_.panX_ = 30;
    view_.resize(0, 0);
    EXPECT_DOUBLE_EQ(view_.centreX_, 0.5 - 30 * view_.viewWidth_ / 2400);
    widget_.doneCurrent();
}

}  // namespace

namespace {

// The stress range: mirrored when one-sided, then widened to the allowables (260 in tension and compression).
TEST_F(TrussViewTest, StressRangeOfTheColourScale) {
    model_.activeAreaMax_ = 0.0001;
    auto* material = dynamic_cast<kelo::MaterialQor*>(model_.materials_[0]);
    const double t = material->stressTension_, c = material->stressCompression_;
    const struct {
        double s0, s1, s2, min, max;
    } cases[] = {
        {0, 0, 0, -c, t},                 // unstressed
        {0, 2 * t, t, -2 * t, 2 * t},     // tension only, past the allowable: mirrored
        {-2 * c, 0, -c, -2 * c, 2 * c},   // compression only
        {-10, 10, 5, -c, t},              // within the allowables
    };
    for (const auto& k : cases) {
        const double s[3] = {k.s0, k.s1, k.s2};
        ASSERT_EQ(model_.elements_.size(), 3);
        for (int i = 0; i < 3; ++i) dynamic_cast<kelo::ElementMatrixBarLinkQor*>(model_.elements_[i])->stress() = s[i];
        view_.calcularValoresMinMax();
        EXPECT_DOUBLE_EQ(view_.valueMin_, k.min) << k.s0 << " " << k.s1 << " " << k.s2;
        EXPECT_DOUBLE_EQ(view_.valueMax_, k.max) << k.s0 << " " << k.s1 << " " << k.s2;
    }
    // A bar thinner than activeAreaMax_ x 1e-5 counts as unstressed.
    model_.elements_[1]->values_[0] = 1e-10;
    dynamic_cast<kelo::ElementMatrixBarLinkQor*>(model_.elements_[1])->stress() = 10 * t;
    view_.calcularValoresMinMax();
    EXPECT_DOUBLE_EQ(view_.valueMax_, t);
}

}  // namespace

namespace {

TEST_F(TrussViewTest, LoadArrowOutsideWhenItPointsAwayFromTheStructure) {
    frame();
    auto* right = static_cast<kelo::NodeQor*>(model_.nodes_[1]);
    ASSERT_EQ(right->coordinates_[0], 1.5);
    EXPECT_TRUE(view_.direccionNodo(right, 0.0));
    EXPECT_FALSE(view_.direccionNodo(right, 3.141592653589793));
}

// A line that starts or ends at a joint decides on which side of it the joint's load arrow stands: a load
// pointing along the line, into the structure, is drawn coming in with its tip at the joint, and a load pointing
// away from the line is drawn going out from the joint. The apex's load points down; without a line the apex's
// place at the top of the box draws it above the apex, coming in.
TEST_F(TrussViewTest, LineAtTheJointDecidesTheLoadArrowSide) {
    auto* apex = static_cast<kelo::NodeQor*>(model_.points_[2]->node_);
    ASSERT_NE(apex, nullptr);
    const double down = -3.141592653589793 / 2;
    // Grey pixels of the arrow in the pixel column through the apex, above or below its sphere.
    auto arrowPixels = [&](const QImage& image, bool above) {
        const double length = view_.arrowFactor_ * 0.11 * 0.4 * view_.zoom_ * view_.referenceLength();
        const double reach = apex->drawRadius_ + 0.9 * length;
        const QPoint centre = pixel(0.75, 1);
        const QPoint tip = pixel(0.75, above ? 1 + reach : 1 - reach);
        const int step = tip.y() > centre.y() ? 1 : -1;
        int count = 0;
        for (int y = centre.y() + step * (std::abs(tip.y() - centre.y()) / 3 + 1); y != tip.y(); y += step) {
            const QColor c = image.pixelColor(centre.x(), y);
            if (c.red() < 240 && c.red() > 40 && std::abs(c.red() - c.green()) < 8 && std::abs(c.red() - c.blue()) < 8)
                ++count;
        }
        return count;
    };
    const QImage plain = frame();
    EXPECT_FALSE(view_.direccionNodo(apex, down));
    EXPECT_GT(arrowPixels(plain, true), 0);
    EXPECT_EQ(arrowPixels(plain, false), 0);

    // A point off the model, at the other end of the line: above the apex or below it.
    kelo::Point other;
    other.coordinates_ = model_.points_[2]->coordinates_;
    const struct {
        const char* name;
        double y;            // of the other end
        bool apexFirst;      // the line starts at the apex, else it ends there
        bool side;           // the line's side flag
        bool outside;
    } cases[] = {{"up from the apex", 1.8, true, false, true},   {"up from the apex, other side", 1.8, true, true, true},
                 {"down to the apex", 0.2, false, false, false}, {"up to the apex", 1.8, false, true, true},
                 {"down from the apex", 0.2, true, false, false}};
    auto* line = new kelo::LinePolynomialQor;
    model_.lines_.push_back(line);
    line->id_ = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        other.coordinates_[1] = c.y;
        line->points_.resize(0);
        line->points_.push_back(c.apexFirst ? model_.points_[2] : &other);
        line->points_.push_back(c.apexFirst ? &other : model_.points_[2]);
        line->normalLeft_ = c.side;
        line->determineParameters();
        const QImage image = frame();
        EXPECT_EQ(view_.direccionNodo(apex, down), c.outside);
        EXPECT_EQ(arrowPixels(image, false) > 0, c.outside);
        EXPECT_EQ(arrowPixels(image, true) > 0, !c.outside);
    }
    model_.lines_.resize(0);
    delete line;
}

// Line loads raise the view's line-load maxima: a punctual load its components, a distributed one its first
// row as the distributed maximum and its second as the line maximum, the model having bars.
TEST_F(TrussViewTest, LineLoadsRaiseTheLineLoadMaxima) {
    auto* line = new kelo::LinePolynomialQor;
    model_.lines_.push_back(line);
    line->id_ = 1;
    line->points_.push_back(model_.points_[0]);
    line->points_.push_back(model_.points_[1]);
    line->determineParameters();
    kelo::Vector<double> punctual(3, 0.0);
    punctual[0] = 0.5;
    punctual[1] = -2.0;
    punctual[2] = 0.75;   // the distance along the line, no load
    line->loadsGlobal_.resize(2, 50);
    line->loadsGlobal_[1][0] = punctual;
    frame();
    EXPECT_EQ(view_.loadLineMax_, 2.0);
    EXPECT_EQ(view_.loadDistributedMax_, 0.0);

    kelo::Matrix<double> distributed(4, 2, 0.0);
    distributed[0][0] = -1.5;
    distributed[1][1] = 3.0;
    distributed[2][0] = 9.0;   // start and end distances, no load
    distributed[3][0] = 9.0;
    line->distributedLocal_.resize(2, 50);
    line->distributedLocal_[1][3] = distributed;
    frame();
    EXPECT_EQ(view_.loadLineMax_, 3.0);
    EXPECT_EQ(view_.loadDistributedMax_, 1.5);
    // The point loads keep their own maximum.
    EXPECT_NEAR(view_.forcePointMax_, 0.03312101910828025, 1e-15);
}

// The library view's picking scene names each active element after the nodes: node count + its index.
TEST_F(TrussViewTest, ElementPickingNamesFollowTheNodes) {
    kelo::OpenGLFem fem(&model_);
    kelo::GLWidget window(&fem);
    fem.boxMax_[0] = 1.5;
    fem.marginX_ = fem.marginY_ = 0.2;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.grabFramebuffer();
    int bottom = -1;
    for (int i = 0; i < model_.elements_.size(); ++i)
        if (model_.elements_[i]->nodes_[0]->coordinates_[1] == 0 && model_.elements_[i]->nodes_[1]->coordinates_[1] == 0) bottom = i;
    ASSERT_GE(bottom, 0);
    const int x = static_cast<int>((0.5 - (fem.centreX_ - fem.viewWidth_ / 2)) / fem.viewWidth_ * fem.width_);
    const int y = static_cast<int>((fem.centreY_ + fem.viewHeight_ / 2 - 0.0) / fem.viewHeight_ * fem.height_);
    int names[1024];
    fem.selection(x, y, 5, names);
    EXPECT_EQ(names[0], model_.nodes_.size() + bottom);
    EXPECT_EQ(names[1], -1);
    fem.selection(5, 5, 5, names);
    EXPECT_EQ(names[0], -1);
    EXPECT_EQ(names[1023], -1);
}

}  // namespace

namespace {

int darkPixels(const QImage& image, QRect area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) count += image.pixelColor(x, y).lightness() < 128;
    return count;
}

// The title is written in black at the upper left through the bitmap-font lists, accents included.
TEST_F(TrussViewTest, TitleAtTheUpperLeft) {
    const QRect band(40, 0, 200, 25);
    const int without = darkPixels(frame(), band);
    model_.title_ = "Versión";
    EXPECT_GT(darkPixels(frame(), band), without + 20);
}

}  // namespace

#include "gl_support.h"

namespace {

// The truss view's bars by drawing kind, and its wire-frame drawing, read back in feedback mode.
class TrussKindsTest : public testing::Test {
protected:
    void SetUp() override {
        if (kelo::Language::commands_.rows() == 0) kelo::LanguageQor::initialize();
        ASSERT_FALSE(model_.read(trussText().c_str(), false, true, 0));
        model_.fem(nullptr, false);
        model_.gridX_ = 4;
        model_.gridY_ = 2;
        model_.stateShown_ = 1;
        model_.results_ = true;
        model_.activeAreaMax_ = 0.0001;
        view_.drawFlags_ = 12;
        for (int i = 0; i < model_.elements_.size(); ++i) {
            auto* bar = dynamic_cast<kelo::ElementMatrixBarLinkQor*>(model_.elements_[i]);
            if (bar->nodes_[0]->coordinates_[1] == 0 && bar->nodes_[1]->coordinates_[1] == 0) bottom_ = bar;
        }
        ASSERT_NE(bottom_, nullptr);
        bottom_->stress() = dynamic_cast<kelo::MaterialQor*>(model_.materials_[0])->stressTension_;
    }

    // The bottom bar alone, once a frame has sized the joints.
    viewtest::Capture bar() {
        window_.capture([this] { view_.renderOptimization(); });
        return window_.capture([this] { view_.renderBarra(bottom_); });
    }

    // Polygons of the capture whose first vertex has the colour.
    static int polygons(const viewtest::Capture& c, double r, double g, double b) {
        int n = 0;
        for (const viewtest::Primitive& p : c.items)
            if (p.token == GL_POLYGON_TOKEN && viewtest::Capture::near(p.v[0], r, g, b)) ++n;
        return n;
    }

    kelo::FemQor model_;
    kelo::OpenGLFemQor view_{&model_};
    viewtest::ViewWindow window_{view_};
    kelo::ElementMatrixBarLinkQor* bottom_ = nullptr;
};

TEST_F(TrussKindsTest, BarsByDrawingKind) {
    ASSERT_TRUE(window_.exposed());
    // Kind 0: a tube in the colour of its stress, here the tension allowable (red).
    viewtest::Capture got = bar();
    EXPECT_GT(polygons(got, 1, 0, 0), 0);
    EXPECT_EQ(got.lines(), 0);
    // A candidate: a green dashed line only.
    bottom_->exportType_ = -1;
    got = bar();
    EXPECT_EQ(got.lines(0, 0.5, 0), 1);
    EXPECT_EQ(got.polygons(), 0);
    model_.drawAreaMin_ = 1e-12;
    EXPECT_EQ(bar().lines(), 0);
    model_.drawAreaMin_ = 0;
    // Another kind: a green tube, or a thick green dashed line while those kinds are lined.
    bottom_->exportType_ = 2;
    got = bar();
    EXPECT_GT(polygons(got, 0, 0.5, 0), 0);
    EXPECT_EQ(polygons(got, 1, 0, 0), 0);
    model_.barKindsLined_ = true;
    got = bar();
    EXPECT_EQ(got.lines(0, 0.5, 0), 1);
    EXPECT_EQ(got.polygons(), 0);
}

TEST_F(TrussKindsTest, WireFrameDrawsSupportsAndLoadsByTheLibrary) {
    ASSERT_TRUE(window_.exposed());
    model_.results_ = false;
    const auto scene = [this] { return window_.capture([this] { view_.render(false); }); };
    viewtest::Capture got = scene();
    EXPECT_EQ(got.lines(1, 0, 0), 0);
    EXPECT_EQ(got.lines(0, 0, 0), 0);
    model_.wireframe_ = true;
    got = scene();
    EXPECT_EQ(got.lines(1, 0, 0), 3);  // the load arrow at the top joint
    // The pinned and the roller support symbols; no bar before results.
    EXPECT_EQ(got.lines(0, 0, 0), 7 + 7 + 2 * 25);
    view_.drawFlags_ = 0;
    got = scene();
    EXPECT_EQ(got.lines(1, 0, 0), 0);
    EXPECT_EQ(got.lines(0, 0, 0), 0);
}

}  // namespace

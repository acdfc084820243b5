// The picture of a bar section's stresses: its kinds, sampling positions and layout without a display, and
// its drawing under Xvfb from stresses given by hand (an I-section under bending, a tube).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gl_support.h"
#include "kelo/model/Property.h"
#include "kelo/view/OpenGLFem.h"
#include "kelo/view/SectionPicture.h"
#include "view_models.h"

namespace {

using kelo::SectionKind;
using kelo::SectionPicture;

// The catalogue row of a section: h, b, tw, tf, slope, centroid distance.
bool row(const char* name, double d[6]) {
    for (int i = 0; i < kelo::Property::names_.size(); ++i)
        if (std::strcmp(kelo::Property::names_[i], name) == 0) {
            for (int k = 0; k < 6; ++k) d[k] = kelo::Property::dimensions_[i][k];
            return true;
        }
    return false;
}

TEST(SectionPicture, KindsByName) {
    struct Case {
        const char* name;
        bool catalogued;
        SectionKind kind;
        bool two;
    } cases[] = {
        {"CIRCULAR", false, SectionKind::circle, false},   {"C40X2", true, SectionKind::tube, true},
        {"RECTANGULAR", false, SectionKind::rectangle, false}, {"R60X40X2", true, SectionKind::hollowRectangle, true},
        {"IPE200", true, SectionKind::ishape, false},      {"HEB200", true, SectionKind::ishape, false},
        {"T50X50", true, SectionKind::tee, false},         {"UPN100", true, SectionKind::channel, false},
        {"IPE999", false, SectionKind::other, false},      {"PERFIL", false, SectionKind::other, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kelo::section::kind(c.name, c.catalogued), c.kind) << c.name;
        EXPECT_EQ(kelo::section::twoContours(c.kind), c.two) << c.name;
    }
}

TEST(SectionPicture, WebFractionAndSamplingPositions) {
    double ipe[6], ipn[6], upn[6], tee[6], hollow[6];
    ASSERT_TRUE(row("IPE200", ipe) && row("IPN200", ipn) && row("UPN100", upn) && row("T50X50", tee) &&
                row("R60X40X2", hollow));
    EXPECT_NEAR(kelo::section::webFraction(SectionKind::ishape, "IPE200", ipe), 0.5 * 0.0056 / 0.1 + 0.5 + 1e-6, 1e-15);
    EXPECT_NEAR(kelo::section::webFraction(SectionKind::channel, "UPN100", upn), 0.012 / 0.05 + 1e-6, 1e-15);
    EXPECT_EQ(kelo::section::webFraction(SectionKind::tube, "C40X2", ipe), 0.5);
    EXPECT_EQ(kelo::section::webFraction(SectionKind::other, "PERFIL", ipe), 0.5);
    struct Case {
        const char* name;
        SectionKind kind;
        const double* d;
        int heights, widths;  // added to the 101 hundredths, two per jump of the width
    } cases[] = {
        {"IPE200", SectionKind::ishape, ipe, 2 * 2, 2 * 2},  // parallel flanges: both flange jumps repeat, kept once
        {"IPN200", SectionKind::ishape, ipn, 2 * 4, 2 * 2},
        {"UPN100", SectionKind::channel, upn, 2 * 4, 2 * 1},
        {"T50X50", SectionKind::tee, tee, 2 * 1, 2 * 4},
        {"R60X40X2", SectionKind::hollowRectangle, hollow, 2 * 2, 2 * 2},
        {"CIRCULAR", SectionKind::circle, ipe, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<double> heights, widths;
        kelo::section::samplingPositions(c.kind, c.name, c.d, heights, widths);
        EXPECT_TRUE(std::is_sorted(heights.begin(), heights.end())) << c.name;
        EXPECT_TRUE(std::adjacent_find(widths.begin(), widths.end()) == widths.end()) << c.name;
        EXPECT_EQ(static_cast<int>(heights.size()), 101 + c.heights) << c.name;
        EXPECT_EQ(static_cast<int>(widths.size()), 101 + c.widths) << c.name;
    }
    // A jump enters as two positions one millionth on each side: the hollow rectangle's wall at tw / h.
    std::vector<double> heights, widths;
    kelo::section::samplingPositions(SectionKind::hollowRectangle, "R60X40X2", hollow, heights, widths);
    const double wall = hollow[2] / hollow[0];
    EXPECT_NE(std::find(heights.begin(), heights.end(), wall - 1e-6), heights.end());
    EXPECT_NE(std::find(heights.begin(), heights.end(), wall + 1e-6), heights.end());
}

TEST(SectionPicture, DrawnSizeGrowsWithTheSquareOfTheZoom) {
    const double Lr = 10;
    for (double zoom : {1.0, 2.0}) {
        const kelo::section::Layout l = kelo::section::layout(0.1, 0.2, zoom, Lr);
        EXPECT_NEAR(0.2 / l.W, zoom * zoom / 3 * Lr, 1e-12) << zoom;
        EXPECT_NEAR(l.step, (0.42 + 3 / zoom - 0.5) / 3, 1e-15);
    }
    EXPECT_EQ(kelo::section::scale(0, 5), 1);
    EXPECT_EQ(kelo::section::scale(2, 5), 10);
}

// Writes a catalogued profile into a picture (its name, catalogue dimensions and outline); the values of its
// calculated property.
kelo::Vector<double> profiled(SectionPicture& s, const char* name) {
    s.name = name;
    s.catalogued = row(name, s.dimensions);
    kelo::Property property;
    property.setName(name);
    kelo::Property::profile(name, property.values_);
    property.calculateProperties();
    for (int i = 0; i < property.outline_.rows(); ++i) {
        s.outline.push_back(property.outline_[i][0]);
        s.outline.push_back(property.outline_[i][1]);
    }
    return property.values_;
}

// An IPE 200 of line 7 at x = 1.5 under N, V and M, with beam-theory stresses: sigma = N / A + M y / I (y
// towards the bottom fibre), a parabolic shear over the height and a flange shear over the width.
SectionPicture ipe200(double N, double V, double M, int type = 3) {
    SectionPicture s;
    s.line = 0;
    s.lineId = 7;
    s.elementType = type;
    s.x = 1.5, s.N = N, s.V = V, s.M = M;
    const kelo::Vector<double> values = profiled(s, "IPE200");
    s.area = values[0];
    s.inertia = values[1];
    const double h = s.dimensions[0];
    const auto sigma = [&](double eta) { return N / s.area + M * (0.5 - eta) * h / s.inertia; };
    const auto tau = [&](double eta) { return 1.5 * V / s.area * (1 - (2 * eta - 1) * (2 * eta - 1)); };
    kelo::section::samplingPositions(SectionKind::ishape, s.name, s.dimensions, s.heights, s.widths);
    for (double eta : s.heights) {
        s.sigma.push_back(sigma(eta));
        s.tau.push_back(tau(eta));
        s.vonMises.push_back(std::sqrt(sigma(eta) * sigma(eta) + 3 * tau(eta) * tau(eta)));
    }
    for (double xi : s.widths) s.tauFlange.push_back(0.2 * V / s.area * (1 - std::fabs(2 * xi - 1)));
    s.sigmaBottom = sigma(0), s.sigmaTop = sigma(1);
    s.vonMisesBottom = std::fabs(sigma(0)), s.vonMisesTop = std::fabs(sigma(1));
    return s;
}

// A model the picture is drawn for: the view's size and the header's place come from it.
struct Stage {
    viewtest::Model model{2};
    kelo::OpenGLFem view{&model};
    Stage() {
        model.point(-1, -1);
        model.point(1, 1);
    }
};

class SectionDrawing : public viewtest::SpanishTexts {};

// A view that draws one section picture as its scene.
class SectionView : public kelo::OpenGLFem {
public:
    using kelo::OpenGLFem::OpenGLFem;
    SectionPicture picture;
    void render(bool picking) override {
        if (picking || calculateLimits()) return;
        renderSectionPicture(picture);
    }
};

TEST_F(SectionDrawing, OutlineDiagramsAndValues) {
    Stage stage;
    viewtest::ViewWindow w(stage.view, 800, 600);
    ASSERT_TRUE(w.exposed());
    const SectionPicture s = ipe200(-50e3, 20e3, 30e3);
    const int n = static_cast<int>(s.outline.size() / 2);
    const int heights = static_cast<int>(s.heights.size()), widths = static_cast<int>(s.widths.size());
    viewtest::Capture got = w.capture([&] { stage.view.renderSectionPicture(s); });
    EXPECT_EQ(got.lines(0, 0, 0), n + 4);              // the outline's loop and four zero lines
    EXPECT_EQ(got.lines(1, 0, 1), heights + 1);        // normal stress over the height
    EXPECT_EQ(got.lines(0, 0.5, 0), heights + 1 + widths + 1);  // shear over the height and along the flange
    EXPECT_EQ(got.lines(0, 0, 1), heights + 1);        // von Mises
    EXPECT_GT(got.polygons(), 0);                      // the grey inside
    const int withValues = got.glyphs();
    // No forces: every scale falls back to 1, no values are written; the header says so.
    got = w.capture([&] { stage.view.renderSectionPicture(ipe200(0, 0, 0)); });
    const std::string header = std::string("Tensiones tangenciales, normales y de von Mises") +
                               "Axil = 0,  cortante = 0  y  flector = 0  (línea = 7)" +
                               "IPE200 :  h = 200 mm,  b = 100 mm,  e = 5.6 mm  y  e1 = 8.5 mm";
    const int letters = 1 + 1 + 1 + 2;  // h, b, e, e1: the IPE flanges have no slope
    const int titles = std::string("Normales").size() + std::string("Tangenciales").size() + std::string("von Mises").size();
    EXPECT_EQ(got.glyphs(), static_cast<int>(header.size()) + letters + titles);
    EXPECT_GT(withValues, got.glyphs() + 6 * 3);
    // No bar line: nothing at all.
    SectionPicture none;
    EXPECT_TRUE(w.capture([&] { stage.view.renderSectionPicture(none); }).items.empty());
}

TEST_F(SectionDrawing, PinJointedBarShowsTheAxialForceOnly) {
    Stage stage;
    viewtest::ViewWindow w(stage.view, 800, 600);
    ASSERT_TRUE(w.exposed());
    const SectionPicture bar = ipe200(-50e3, 0, 0, 2);
    const SectionPicture frame = ipe200(-50e3, 0, 0, 3);
    const viewtest::Capture linked = w.capture([&] { stage.view.renderSectionPicture(bar); });
    const viewtest::Capture rigid = w.capture([&] { stage.view.renderSectionPicture(frame); });
    // "Axil = -50000  (línea = 7)" against the full line with x, and no von Mises minimum label.
    EXPECT_LT(linked.glyphs(), rigid.glyphs());
    // The normal diagram is a rectangle two thirds of the section's drawn size wide, centred on its column.
    float x0 = 1e9f, x1 = -1e9f;
    for (const viewtest::Primitive& p : linked.items)
        if (p.token == GL_LINE_TOKEN && viewtest::Capture::near(p.v[0], 1, 0, 1))
            for (const viewtest::Vertex& v : p.v) x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
    float sx0 = 1e9f, sx1 = -1e9f;
    for (const viewtest::Primitive& p : linked.items)
        if (p.token == GL_POLYGON_TOKEN)
            for (const viewtest::Vertex& v : p.v) sx0 = std::min(sx0, v.x), sx1 = std::max(sx1, v.x);
    const double drawnSize = 0.2 / 0.1 * (sx1 - sx0);  // the section is twice as high as wide
    EXPECT_NEAR(x1 - x0, 2.0 / 3 * drawnSize, 1.0);
}

TEST_F(SectionDrawing, PicturesOfAnISectionAndATube) {
    Stage stage;
    SectionView view(&stage.model);
    view.picture = ipe200(-50e3, 20e3, 30e3);
    viewtest::ViewWindow w(view, 800, 600);
    ASSERT_TRUE(w.exposed());
    const QImage image = w.frame();
    viewtest::savePicture(image, "section-ipe200.png");
    const auto grey = [](QColor c) { return c.red() > 150 && c.red() < 230 && std::abs(c.red() - c.blue()) < 8 && std::abs(c.red() - c.green()) < 8; };
    const auto magenta = [](QColor c) { return c.red() > 180 && c.blue() > 180 && c.green() < 90; };
    EXPECT_GT(viewtest::pixels(image, grey), 2000);
    EXPECT_GT(viewtest::pixels(image, magenta), 200);
    // A tube: two loops and a ring-shaped fill.
    SectionPicture tube;
    tube.line = 0;
    tube.lineId = 3;
    tube.elementType = 3;
    tube.N = 1e3;
    profiled(tube, "C40X2");
    view.picture = tube;
    const QImage ring = w.frame();
    viewtest::savePicture(ring, "section-tube.png");
    const viewtest::Capture got = w.capture([&] { view.renderSectionPicture(tube); });
    EXPECT_EQ(got.lines(0, 0, 0), static_cast<int>(tube.outline.size() / 2) + 4);
}

}  // namespace

namespace {

// The portal frame in IPE 200 sections: the worst section of the shown state, sampled through the model.
TEST_F(SectionDrawing, WorstSectionOfASolvedFrame) {
    viewtest::Model m(2);
    m.property->setName("IPE200");
    kelo::Property::profile("IPE200", m.property->values_);
    m.property->calculateProperties();
    viewtest::portalFrame(m);
    m.title_ = "Pórtico de IPE 200";
    m.solve();
    kelo::OpenGLFem view(&m);
    SectionPicture s;
    ASSERT_TRUE(view.sectionPicture(s));
    int line;
    double x, N, V, M, worst;
    m.sectionUnfavorable(1, line, x, N, V, M, worst);
    EXPECT_EQ(s.line, line);
    EXPECT_EQ(s.x, x);
    EXPECT_EQ(s.name, "IPE200");
    EXPECT_TRUE(s.catalogued);
    EXPECT_EQ(static_cast<int>(s.outline.size()), 2 * m.property->outline_.rows());
    EXPECT_EQ(s.sigma.size(), s.heights.size());
    EXPECT_EQ(s.vonMises.size(), s.heights.size());
    EXPECT_EQ(s.tauFlange.size(), s.widths.size());
    EXPECT_EQ(std::max(s.vonMisesBottom, s.vonMisesTop), worst);
    // Drawn as the model's scene when the model asks for it.
    m.showSection_ = true;
    viewtest::ViewWindow w(view, 800, 600);
    ASSERT_TRUE(w.exposed());
    const QImage image = w.frame();
    viewtest::savePicture(image, "section-frame.png");
    const auto grey = [](QColor c) { return c.red() > 150 && c.red() < 230 && std::abs(c.red() - c.blue()) < 8 && std::abs(c.red() - c.green()) < 8; };
    EXPECT_GT(viewtest::pixels(image, grey), 2000);
    // A model without bar lines has no section to show.
    viewtest::Model empty(2);
    empty.point(0, 0);
    kelo::OpenGLFem none(&empty);
    EXPECT_FALSE(none.sectionPicture(s));
}

TEST_F(SectionDrawing, StiffnessPictureAsTheScene) {
    viewtest::Model m(2);
    viewtest::portalFrame(m);
    m.solve();
    m.showStiffness_ = true;
    kelo::OpenGLFem view(&m);
    viewtest::ViewWindow w(view, 800, 600);
    ASSERT_TRUE(w.exposed());
    const viewtest::Capture got = w.capture([&] { view.render(false); });
    EXPECT_GT(got.polygons(), 0);
    EXPECT_EQ(got.lines(0, 0, 0), 4);  // the square's frame; no model drawn
    viewtest::savePicture(w.frame(), "stiffness.png");
}

}  // namespace

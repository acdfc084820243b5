#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "kelo/model/Property.h"
#include "report_models.h"

// Stresses at a fibre of a bar section and the most stressed section of a load state, against the
// textbook formulas of solid and thin-walled sections and against solved models.

using namespace reporttest;

namespace {

constexpr double pi = std::numbers::pi;
constexpr double Young = 2e11;

// One meshed frame line of 4 m along X with the named section; nothing solved.
struct Beam {
    Model m;
    Line* line;
    Beam(const char* name, double A, double I) {
        m.material(Young);
        auto* a = m.point(1, {0, 0});
        auto* b = m.point(2, {4, 0});
        line = m.line(1, 3, a, b, m.section(name, {A, I}), 2);
        m.numStates_ = 2;
        m.mesh(nullptr);
    }
    struct Result {
        double sigma, tau1, tau2, eq;
    };
    Result at(double N, double V, double M, double d, double e) {
        Result r;
        m.tensionSection(line, 1.0, N, V, M, d, e, r.sigma, r.tau1, r.tau2, r.eq);
        return r;
    }
};

int row(const char* name) {
    for (int i = 0; i < kelo::Property::names_.size(); ++i)
        if (std::string(kelo::Property::names_[i]) == name) return i;
    return -1;
}

double dimension(const char* name, int column) { return kelo::Property::dimensions_[row(name)][column]; }
double area(const char* name) { return kelo::Property::properties_[row(name)][0]; }
double inertia(const char* name) { return kelo::Property::properties_[row(name)][1]; }

void near(double actual, double expected, const char* what) {
    EXPECT_NEAR(actual, expected, 1e-9 * std::fabs(expected) + 1e-9) << what;
}

}  // namespace

TEST(SectionStress, SolidRectangleAtAQuarterOfItsHeight) {
    // h = b = 0.1: sigma = N/A + M y / I with y = 0.025; tau = V Q / (I b) with Q = b/2 (h^2/4 - y^2).
    Beam beam("RECTANGULAR", 0.01, 0.01 * 0.01 / 12.0);
    auto r = beam.at(1000, 500, 200, 0.25, 0.5);
    near(r.sigma, 700000, "sigma");
    near(r.tau1, 56250, "tau1");
    EXPECT_EQ(r.tau2, 0.0);
    near(r.eq, std::sqrt(700000.0 * 700000.0 + 3 * 56250.0 * 56250.0), "von Mises");
}

TEST(SectionStress, SolidSectionsAtMidHeightAndAtTheirFaces) {
    const double A = 0.01, V = 500.0;
    const double D = 2.0 * std::sqrt(A / pi);
    struct Case {
        const char* name;
        double I, d;
        double tau1;  // textbook value
    };
    const Case cases[] = {
        {"RECTANGULAR", A * A / 12.0, 0.5, 1.5 * V / A},           // rectangle: 3V / 2A at the neutral axis
        {"CIRCULAR", pi * std::pow(D, 4) / 64.0, 0.5, 4.0 * V / (3.0 * A)},  // circle: 4V / 3A
        {"RECTANGULAR", A * A / 12.0, 0.0, 0.0},                    // no shear flow at a face
        {"CIRCULAR", pi * std::pow(D, 4) / 64.0, 1.0, 0.0},
        {"C20", pi * std::pow(D, 4) / 64.0, 0.5, 4.0 * V / (3.0 * A)},  // a round bar named by its diameter
    };
    for (const Case& c : cases) {
        Beam beam(c.name, A, c.I);
        auto r = beam.at(0.0, V, 0.0, c.d, 0.5);
        near(r.tau1, c.tau1, c.name);
        EXPECT_EQ(r.tau2, 0.0) << c.name;
        near(r.eq, std::sqrt(3.0) * std::fabs(c.tau1), c.name);
    }
}

TEST(SectionStress, ShapesWithoutShearOrMomentAndSectionsWithoutShape) {
    // Every shape: V = 0 gives no shear and the equivalent stress is |sigma|; M = 0 gives sigma = N/A.
    // A section without a name, or whose name the catalogue lacks, is only an area.
    const char* names[] = {"RECTANGULAR", "CIRCULAR", "IPE200", "HE100B", "UPN80", "T25X25", "C40X2",
                           "R200X150X8",  "",         "C20",    "MINE",   "IPN999"};
    for (const char* name : names) {
        const double A = 0.003, I = 2e-5;
        Beam beam(name, A, I);
        auto bent = beam.at(1000, 0, 700, 0.1, 0.3);
        EXPECT_EQ(bent.tau1, 0.0) << name;
        EXPECT_EQ(bent.tau2, 0.0) << name;
        near(bent.eq, std::fabs(bent.sigma), name);
        auto straight = beam.at(1000, 300, 0, 0.1, 0.3);
        near(straight.sigma, 1000 / A, name);
    }
    for (const char* name : {"", "MINE", "IPN999", "C0"}) {
        Beam beam(name, 0.003, 2e-5);
        auto r = beam.at(1000, 300, 700, 0.0, 0.0);
        near(r.sigma, 1000 / 0.003, name);
        EXPECT_EQ(r.tau1, 0.0) << name;
        EXPECT_EQ(r.tau2, 0.0) << name;
    }
}

TEST(SectionStress, CatalogueShapesAgainstThinWalledFormulas) {
    const double V = 1000.0;
    {
        // I beam: no shear across the outer fibre; at the neutral axis V Q / (I t) with Q of half the
        // section (flange and half the web); in the middle of the flange width no flange shear.
        const char* n = "IPE200";
        const double h = dimension(n, 0), b = dimension(n, 1), t = dimension(n, 2), tf = dimension(n, 3);
        Beam beam(n, area(n), inertia(n));
        for (double d : {0.0, 1.0}) EXPECT_NEAR(beam.at(0, V, 0, d, 0.5).tau1, 0.0, 1e-6) << d;
        const double Q = b * tf * (h - tf) / 2.0 + t * (h / 2.0 - tf) * (h / 2.0 - tf) / 2.0;
        near(beam.at(0, V, 0, 0.5, 0.5).tau1, V * Q / (inertia(n) * t), "IPE200 web");
        EXPECT_EQ(beam.at(0, V, 0, 0.0, 0.5).tau2, 0.0);
        // Bending: the outer fibres at +-h/2.
        near(beam.at(0, 0, 5000, 0.0, 0.5).sigma, 5000 * h / 2.0 / inertia(n), "IPE200 top");
        near(beam.at(0, 0, 5000, 1.0, 0.5).sigma, -5000 * h / 2.0 / inertia(n), "IPE200 bottom");
    }
    {
        // Circular tube at mid-height: Q = 2/3 (R^3 - ri^3) over two walls.
        const char* n = "C40X2";
        const double R = dimension(n, 0) / 2.0, ri = R - dimension(n, 2);
        Beam beam(n, area(n), inertia(n));
        const double Q = 2.0 / 3.0 * (R * R * R - ri * ri * ri);
        near(beam.at(0, V, 0, 0.5, 0.5).tau1, V * Q / (inertia(n) * 2.0 * dimension(n, 2)), "tube");
        EXPECT_NEAR(beam.at(0, V, 0, 0.0, 0.5).tau1, 0.0, 1e-3);
    }
    {
        // Tee: the flange face lies at the catalogue's centroid distance from the neutral axis.
        const char* n = "T25X25";
        Beam beam(n, area(n), inertia(n));
        const double flangeFace = -3000 * dimension(n, 5) / inertia(n);
        EXPECT_NEAR(beam.at(0, 0, 3000, 1.0, 0.5).sigma, flangeFace, 0.01 * std::fabs(flangeFace));
    }
}

TEST(SectionStress, MostStressedSectionOfASolvedCantilever) {
    // A cantilever of 4 m, fixed at X = 0, tip load 1000 down: M = 4000 at the support, where the outer
    // fibre of the 0.1 x 0.1 rectangle carries 4000 / I x 0.05 = 24 MPa, and no shear.
    Model m;
    m.material(Young);
    auto* a = m.point(1, {0, 0});
    auto* b = m.point(2, {4, 0});
    m.line(1, 3, a, b, m.section("RECTANGULAR", {0.01, 0.01 * 0.01 / 12.0}), 2);
    m.fix(a, {0, 1, 2}, 3);
    m.load(b, 1, {0, -1000, 0});
    m.solve();
    int line;
    double x, N, V, M, eq;
    m.sectionUnfavorable(1, line, x, N, V, M, eq);
    EXPECT_EQ(line, 0);
    EXPECT_NEAR(x, 0.0, 1e-12);
    EXPECT_NEAR(M, -4000.0, 1e-6);
    EXPECT_NEAR(V, 1000.0, 1e-6);
    EXPECT_EQ(N, 0.0);  // below the negligible force
    EXPECT_NEAR(eq, 24e6, 1.0);

    // Only selected lines count while a selection is in force.
    m.lineSelection_ = true;
    double before = 12345.0;
    x = before;
    m.sectionUnfavorable(1, line, x, N, V, M, eq);
    EXPECT_EQ(line, -1);
    EXPECT_EQ(eq, -1.0);
    EXPECT_EQ(x, before);
    m.lines_[0]->selected_ = true;
    m.sectionUnfavorable(1, line, x, N, V, M, eq);
    EXPECT_EQ(line, 0);
}

TEST(SectionStress, EqualBarsKeepTheFirstAndUnsolvedStatesAreSkipped) {
    // Two bars with the same axial force: the first line of the model wins, whatever its number.
    Model m;
    m.material(Young);
    auto* top1 = m.point(1, {-1, 1});
    auto* top2 = m.point(2, {1, 1});
    auto* low = m.point(3, {0, 0});
    auto* bare = m.section("", {0.001});
    m.line(7, 2, top2, low, bare);
    m.line(4, 2, top1, low, bare);
    m.numStates_ = 2;
    m.mesh(nullptr);
    for (int i = 0; i < 2; ++i) {
        kelo::Element* bar = m.lines_[i]->elements_[0];
        bar->stresses_.resize(2);
        bar->stresses_[1].resize(2, 1, 0.0);
        bar->stresses_[1][0][0] = -500.0;  // the force on the first node: tension 500
        bar->stresses_[1][1][0] = 500.0;
    }
    int line;
    double x, N, V, M, eq;
    m.sectionUnfavorable(1, line, x, N, V, M, eq);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(N, 500.0);
    EXPECT_NEAR(eq, 500.0 / 0.001, 1e-6);  // a section without a name is only an area
    // A state the lines hold no results for has no section to offer.
    m.sectionUnfavorable(5, line, x, N, V, M, eq);
    EXPECT_EQ(line, -1);
}

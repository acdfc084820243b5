// Section outlines: the shapes' points, the renaming of solid bars, and the area and second moment that the
// polygons enclose against the catalogue's own values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "kelo/model/Property.h"

using kelo::Property;
using kelo::Vector;

namespace {

const double kPi = 3.141592653589793;

int rowOf(const char* name) {
    for (int i = 0; i < Property::names_.size(); ++i)
        if (std::strcmp(Property::names_[i], name) == 0) return i;
    return -1;
}

Property named(const char* name, double area = 0.0, double inertia = 0.0) {
    Property p;
    p.setName(name);
    if (area > 0.0) {
        p.values_.resize(2);
        p.values_[0] = area;
        p.values_[1] = inertia;
    }
    return p;
}

// Signed area, first and second moments about the x axis of rows first .. first + count - 1 as a loop.
struct Moments {
    double area = 0.0, first = 0.0, second = 0.0;
};

Moments loopMoments(const kelo::Matrix<double>& outline, int first, int count) {
    Moments m;
    for (int i = 0; i < count; ++i) {
        const double x0 = outline[first + i][0], y0 = outline[first + i][1];
        const double x1 = outline[first + (i + 1) % count][0], y1 = outline[first + (i + 1) % count][1];
        const double cross = x0 * y1 - x1 * y0;
        m.area += cross / 2;
        m.first += (y0 + y1) * cross / 6;
        m.second += (y0 * y0 + y0 * y1 + y1 * y1) * cross / 12;
    }
    return m;
}

// Area and second moment about the horizontal centroidal axis of an outline of one or two loops (a tube's
// inner loop runs counter-clockwise too and is taken away).
void section(const kelo::Matrix<double>& outline, bool tube, double& area, double& inertia, double& centroid) {
    const int n = outline.rows();
    Moments m = loopMoments(outline, 0, tube ? n / 2 : n);
    if (tube) {
        const Moments inner = loopMoments(outline, n / 2, n / 2);
        m.area -= inner.area;
        m.first -= inner.first;
        m.second -= inner.second;
    }
    area = m.area;
    centroid = m.first / m.area;
    inertia = m.second - m.area * centroid * centroid;
}

void expectPoint(const kelo::Matrix<double>& outline, int k, double x, double y) {
    EXPECT_NEAR(outline[k][0], x, 1e-15) << "point " << k;
    EXPECT_NEAR(outline[k][1], y, 1e-15) << "point " << k;
}

}  // namespace

// Rolled sections have root radii where the polygons have sharp corners: the outline lacks the fillets'
// area, which weighs most in the light I and H beams with their large radii (up to 6 % of the area) and
// least in the tapered-flange series. Each series stays below the table within that margin; the centroid
// sits at the origin (for a channel and a tee, within 0.6 mm of the table's distance, given to 0.1 mm).
TEST(PropertyOutline, RolledSectionsLackOnlyTheirRootFillets) {
    const struct Series {
        int first, last;
        double areaLow, areaHigh, inertiaLow, inertiaHigh, centroidTolerance;
    } series[] = {
        {0, 20, -0.015, 0.0, -0.015, 0.0, 1e-12},      // IPN
        {21, 95, -0.065, 0.0, -0.06, 0.0, 1e-12},      // IPE, HE A, B and M
        {96, 111, -0.03, 0.0, -0.035, 0.0, 6e-4},      // UPN
        {112, 121, -0.015, 0.0, -0.02, 0.03, 6e-4},    // T (second moments of the tables scatter by 2 %)
    };
    for (const Series& s : series) {
        for (int i = s.first; i <= s.last; ++i) {
            SCOPED_TRACE(Property::names_[i]);
            Property p = named(Property::names_[i]);
            p.calculateProperties();
            ASSERT_GT(p.outline_.rows(), 0);
            double area, inertia, centroid;
            section(p.outline_, false, area, inertia, centroid);
            const double da = area / Property::properties_[i][0] - 1.0;
            const double di = inertia / Property::properties_[i][1] - 1.0;
            EXPECT_GE(da, s.areaLow);
            EXPECT_LE(da, s.areaHigh);
            EXPECT_GE(di, s.inertiaLow);
            EXPECT_LE(di, s.inertiaHigh);
            EXPECT_NEAR(centroid, 0.0, s.centroidTolerance);
            // Across the section: the x-centroid, by turning the outline a quarter turn.
            kelo::Matrix<double> turned = p.outline_;
            for (int k = 0; k < turned.rows(); ++k) {
                turned[k][0] = -p.outline_[k][1];
                turned[k][1] = p.outline_[k][0];
            }
            section(turned, false, area, inertia, centroid);
            EXPECT_NEAR(centroid, 0.0, s.centroidTolerance);
        }
    }
}

// Tubes: a round tube's 100-sided polygon loses 0.07 % of the area inside its circle, so the tables' values
// (rounded to 0.01 cm2 and 0.01 cm4) are met within 0.4 %. A rectangular tube's table values have rounded
// corners (outer radius 2.5 t, inner 1.5 t): once those corners are taken off the sharp polygon, the area
// agrees to the rounding of the table (0.005 cm2) and the second moment to its rounding (0.05 cm4) plus what
// the rounded area carries.
TEST(PropertyOutline, TubesAgreeWithTheTablesOnceTheirCornersAreRounded) {
    for (int i = 122; i <= 138; ++i) {
        SCOPED_TRACE(Property::names_[i]);
        Property p = named(Property::names_[i]);
        p.calculateProperties();
        double area, inertia, centroid;
        section(p.outline_, true, area, inertia, centroid);
        EXPECT_NEAR(area / Property::properties_[i][0], 1.0, 0.004);
        EXPECT_NEAR(inertia / Property::properties_[i][1], 1.0, 0.004);
        EXPECT_NEAR(centroid, 0.0, 1e-15);
    }
    // The part of a corner square of side r outside its quarter circle, the corner at height y (> r): its
    // area and its second moment about the x axis.
    auto spandrel = [](double r, double y, double& area, double& inertia) {
        const double yc = y - r;
        area = (1.0 - kPi / 4.0) * r * r;
        const double square = r * (y * y * y - yc * yc * yc) / 3.0;
        const double quarter = yc * yc * kPi * r * r / 4.0 + 2.0 * yc * r * r * r / 3.0 + kPi * r * r * r * r / 16.0;
        inertia = square - quarter;
    };
    for (int i = 139; i <= 250; ++i) {
        SCOPED_TRACE(Property::names_[i]);
        Property p = named(Property::names_[i]);
        p.calculateProperties();
        double area, inertia, centroid;
        section(p.outline_, true, area, inertia, centroid);
        const double h = Property::dimensions_[i][0], t = Property::dimensions_[i][2];
        double outerArea, outerInertia, innerArea, innerInertia;
        spandrel(2.5 * t, h / 2, outerArea, outerInertia);
        spandrel(1.5 * t, h / 2 - t, innerArea, innerInertia);
        const double rounded = area - 4.0 * (outerArea - innerArea);
        const double roundedInertia = inertia - 4.0 * (outerInertia - innerInertia);
        const double tableArea = Property::properties_[i][0];
        EXPECT_NEAR(rounded, tableArea, 0.5e-6 + 1e-12);
        EXPECT_NEAR(roundedInertia, Property::properties_[i][1], 0.05e-8 + roundedInertia * 0.5e-6 / tableArea);
        EXPECT_NEAR(centroid, 0.0, 1e-15);
        // The sharp corners alone put the outline above the table.
        EXPECT_GT(area, tableArea);
    }
}

TEST(PropertyOutline, EveryLoopRunsCounterClockwise) {
    for (int i = 0; i < 251; ++i) {
        Property p = named(Property::names_[i]);
        p.calculateProperties();
        const bool tube = i >= 122;
        const int n = p.outline_.rows();
        EXPECT_GT(loopMoments(p.outline_, 0, tube ? n / 2 : n).area, 0.0) << Property::names_[i];
        if (tube) {
            EXPECT_GT(loopMoments(p.outline_, n / 2, n / 2).area, 0.0) << Property::names_[i];
        }
    }
}

TEST(PropertyOutline, PointCountsOfEveryShape) {
    const struct {
        const char* name;
        int rows;
    } cases[] = {{"IPN80", 12}, {"IPE200", 12}, {"HE300B", 12}, {"UPN80", 8},  {"T25X25", 8},
                 {"C40X2", 200}, {"R60X40X2", 8}, {"C20", 100},   {"RECTANGULAR", 4}};
    for (const auto& c : cases) {
        Property p = named(c.name, 0.02, 0.02 * 0.2 * 0.2 / 12);
        if (std::strcmp(c.name, "C20") == 0) {
            ASSERT_TRUE(Property::profile("C20", p.values_));
        }
        p.calculateProperties();
        EXPECT_EQ(p.outline_.rows(), c.rows) << c.name;
        EXPECT_EQ(p.outline_.cols(), 2) << c.name;
    }
}

TEST(PropertyOutline, IAndHSectionsWithParallelAndSlopedFlanges) {
    {
        const int i = rowOf("IPE200");
        const double h = Property::dimensions_[i][0], b = Property::dimensions_[i][1];
        const double tw = Property::dimensions_[i][2], tf = Property::dimensions_[i][3];
        Property p = named("IPE200");
        p.calculateProperties();
        const double top[6][2] = {{tw / 2, h / 2 - tf}, {b / 2, h / 2 - tf}, {b / 2, h / 2},
                                  {-b / 2, h / 2},      {-b / 2, h / 2 - tf}, {-tw / 2, h / 2 - tf}};
        for (int k = 0; k < 6; ++k) {
            expectPoint(p.outline_, k, top[k][0], top[k][1]);
            // The lower flange mirrors the upper one, in reverse order.
            expectPoint(p.outline_, 11 - k, top[k][0], -top[k][1]);
        }
    }
    {
        // IPN80: the flange is thicker at the web than at its tip, by the slope 0.14 over its width.
        Property p = named("IPN80");
        p.calculateProperties();
        const double h = 0.08, b = 0.042, tw = 0.0039, tf = 0.0059, s = 0.14;
        expectPoint(p.outline_, 0, tw / 2, h / 2 - tf - s * (b / 4 - tw / 2));
        expectPoint(p.outline_, 1, b / 2, h / 2 - tf + s * b / 4);
        EXPECT_LT(p.outline_[0][1], h / 2 - tf);
        EXPECT_GT(p.outline_[1][1], h / 2 - tf);
        expectPoint(p.outline_, 11, tw / 2, -(h / 2 - tf - s * (b / 4 - tw / 2)));
    }
}

// The catalogue keeps twice the web thickness of a channel: the outline draws the web itself (6 mm for
// UPN80, whose column holds 0.012), from the back of the web at -e to the flange tips at b - e.
TEST(PropertyOutline, ChannelDrawsItsOwnWeb) {
    Property p = named("UPN80");
    p.calculateProperties();
    const double h = 0.08, b = 0.045, tw = 0.006, tf = 0.008, s = 0.08, e = 0.0145;
    const double g = tf + s * (b / 2 - tw), k = tf - s * b / 2;
    const double points[8][2] = {{tw - e, h / 2 - g}, {b - e, h / 2 - k}, {b - e, h / 2},      {-e, h / 2},
                                 {-e, -h / 2},        {b - e, -h / 2},    {b - e, -h / 2 + k}, {tw - e, -h / 2 + g}};
    for (int i = 0; i < 8; ++i) expectPoint(p.outline_, i, points[i][0], points[i][1]);
}

TEST(PropertyOutline, TeeFromTheTopOfItsFlange) {
    Property p = named("T25X25");
    p.calculateProperties();
    const double h = 0.025, b = 0.025, tw = 0.0035, tf = 0.0035, s = 0.04, e = 0.0073;
    const double w1 = tw + s * (h - tf) / 2, w2 = tw - s * h / 2;
    const double points[8][2] = {{b / 2, e},       {-b / 2, e},     {-b / 2, e - tf}, {-w1 / 2, e - tf},
                                 {-w2 / 2, e - h}, {w2 / 2, e - h}, {w1 / 2, e - tf}, {b / 2, e - tf}};
    for (int i = 0; i < 8; ++i) expectPoint(p.outline_, i, points[i][0], points[i][1]);
}

TEST(PropertyOutline, TubesHoldTheirOuterThenInnerLoop) {
    Property c = named("C40X2");
    c.calculateProperties();
    ASSERT_EQ(c.outline_.rows(), 200);
    expectPoint(c.outline_, 0, 0.02, 0.0);
    EXPECT_NEAR(c.outline_[25][0], 0.0, 1e-17);
    EXPECT_NEAR(c.outline_[25][1], 0.02, 1e-17);
    expectPoint(c.outline_, 100, 0.018, 0.0);
    for (int k = 0; k < 100; ++k) {
        EXPECT_NEAR(std::hypot(c.outline_[k][0], c.outline_[k][1]), 0.02, 1e-17);
        EXPECT_NEAR(std::hypot(c.outline_[100 + k][0], c.outline_[100 + k][1]), 0.018, 1e-17);
        EXPECT_NEAR(std::atan2(c.outline_[k][1], c.outline_[k][0]),
                    std::remainder(k * 2 * kPi / 100, 2 * kPi), 1e-12);
    }
    EXPECT_STREQ(c.name_, "C40X2");

    Property r = named("R60X40X2");
    r.calculateProperties();
    const double points[8][2] = {{-0.02, -0.03},  {0.02, -0.03},  {0.02, 0.03},  {-0.02, 0.03},
                                 {-0.018, -0.028}, {0.018, -0.028}, {0.018, 0.028}, {-0.018, 0.028}};
    for (int k = 0; k < 8; ++k) expectPoint(r.outline_, k, points[k][0], points[k][1]);
}

// A bar named by its diameter is drawn from its values and renamed; only the name's first nine bytes change.
TEST(PropertyOutline, SolidShapesComeFromTheirValues) {
    Property c;
    std::memcpy(c.name_, "C20\0ABCDEFGHIJK", 16);
    ASSERT_TRUE(Property::profile("C20", c.values_));
    c.values_[0] *= 4.0;   // the area, not the digits, sets the size: twice the radius
    c.calculateProperties();
    EXPECT_EQ(std::memcmp(c.name_, "CIRCULAR\0FGHIJK", 16), 0);
    ASSERT_EQ(c.outline_.rows(), 100);
    for (int k = 0; k < 100; ++k) EXPECT_NEAR(std::hypot(c.outline_[k][0], c.outline_[k][1]), 0.02, 1e-15);
    expectPoint(c.outline_, 0, 0.02, 0.0);
    // A second call gives the circle again.
    c.outline_.resize(1, 2);
    c.calculateProperties();
    EXPECT_EQ(c.outline_.rows(), 100);

    Property r = named("RECTANGULAR", 0.02, 0.02 * 0.2 * 0.2 / 12);
    r.calculateProperties();
    const double points[4][2] = {{-0.05, -0.1}, {0.05, -0.1}, {0.05, 0.1}, {-0.05, 0.1}};
    ASSERT_EQ(r.outline_.rows(), 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(r.outline_[k][0], points[k][0], 1e-15);
        EXPECT_NEAR(r.outline_[k][1], points[k][1], 1e-15);
    }
}

TEST(PropertyOutline, NamesWithoutAShapeLeaveNameAndOutlineAlone) {
    for (const char* name : {"C0", "C20X", "CX", "R1X1X1", "X", "ipe200", "", "UPN81"}) {
        Property p = named(name, 1.0, 1.0);
        p.outline_.resize(3, 2, 7.0);
        p.calculateProperties();
        EXPECT_STREQ(p.name_, name);
        ASSERT_EQ(p.outline_.rows(), 3) << name;
        EXPECT_EQ(p.outline_[2][1], 7.0) << name;
    }
}

// The drawing interface: polygons by name, tubes in two loops.
TEST(PropertyOutline, PolygonsOfASectionName) {
    EXPECT_EQ(Property::outlinePolygons("IPE200").size(), 1u);
    EXPECT_EQ(Property::outlinePolygons("IPE200")[0].size(), 12u);
    const auto tube = Property::outlinePolygons("R60X40X2");
    ASSERT_EQ(tube.size(), 2u);
    EXPECT_DOUBLE_EQ(tube[1][0][0], -0.018);
    const auto pipe = Property::outlinePolygons("C40X2");
    ASSERT_EQ(pipe.size(), 2u);
    EXPECT_EQ(pipe[0].size(), 100u);
    // A solid bar by its diameter needs no values; a named solid shape does.
    const auto bar = Property::outlinePolygons("C20");
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_NEAR(bar[0][0][0], 0.01, 1e-15);
    EXPECT_TRUE(Property::outlinePolygons("CIRCULAR").empty());
    EXPECT_TRUE(Property::outlinePolygons("RECTANGULAR", Vector<double>(1, 0.02)).empty());
    const auto plate = Property::outlinePolygons("RECTANGULAR", Vector<double>(2, 0.02, 0.02 * 0.04 / 12));
    ASSERT_EQ(plate.size(), 1u);
    EXPECT_NEAR(plate[0][2][1], 0.1, 1e-15);
    for (const char* none : {"", "X", "C0", "ipe200", "A NAME TOO LONG FOR A SECTION"})
        EXPECT_TRUE(Property::outlinePolygons(none).empty()) << none;
}

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kelo/model/Property.h"

using kelo::Property;
using kelo::Vector;

namespace {

struct CatalogueRow {
    const char* name;
    int index;
    double v[8];
};

// The sections whose numbers are known, at their places in the table.
const CatalogueRow kRows[] = {
    {"IPN80", 0, {0.000758, 7.78e-07, 0.08, 0.042, 0.0039, 0.0059, 0.14, 0}},
    {"IPN600", 20, {0.0254, 0.00139, 0.6, 0.215, 0.0216, 0.0324, 0.14, 0}},
    {"IPE80", 21, {0.000764, 8.01e-07, 0.08, 0.046, 0.0038, 0.0052, 0, 0}},
    {"HE100A", 39, {0.00212, 3.49e-06, 0.096, 0.1, 0.005, 0.008, 0, 0}},
    {"HE100B", 58, {0.0026, 4.5e-06, 0.1, 0.1, 0.006, 0.01, 0, 0}},
    {"HE600M", 95, {0.0364, 0.002374, 0.62, 0.305, 0.021, 0.04, 0, 0}},
    {"UPN80", 96, {0.0011, 1.06e-06, 0.08, 0.045, 0.012, 0.008, 0.08, 0.0145}},
    {"UPN400", 111, {0.00915, 0.0002035, 0.4, 0.11, 0.028, 0.018, 0.08, 0.0265}},
    {"T25X25", 112, {0.000164, 8.7e-09, 0.025, 0.025, 0.0035, 0.0035, 0.04, 0.0073}},
    {"C40X2", 122, {0.000239, 4.33e-08, 0.04, 0.04, 0.002, 0, 0, 0}},
    {"R60X40X2", 151, {0.00037, 1.81e-07, 0.06, 0.04, 0.002, 0, 0, 0}},
    {"R200X150X8", 250, {0.005124, 2.8284e-05, 0.2, 0.15, 0.008, 0, 0, 0}},
};

}  // namespace

TEST(Property, FreshPropertyIsEmpty) {
    Property p;
    EXPECT_EQ(p.id_, -2147483647);
    EXPECT_FALSE(p.expression_);
    EXPECT_EQ(p.name_[0], '\0');
    EXPECT_EQ(p.values_.size(), 0);
    EXPECT_EQ(p.evaluator_, nullptr);
    EXPECT_EQ(p.outline_.rows(), 0);
}

TEST(Property, CatalogueHasItsSeriesAtTheirRows) {
    ASSERT_EQ(Property::names_.size(), 251);
    ASSERT_EQ(Property::properties_.rows(), 251);
    ASSERT_EQ(Property::dimensions_.rows(), 251);
    struct {
        int index;
        const char* name;
    } starts[] = {{0, "IPN80"},    {21, "IPE80"},   {39, "HE100A"}, {58, "HE100B"},   {77, "HE100M"},
                  {96, "UPN80"},   {112, "T25X25"}, {122, "C40X2"}, {139, "R40X40X2"}, {250, "R200X150X8"},
                  {57, "HE600A"},  {76, "HE600B"},  {95, "HE600M"}, {121, "T100X100"}, {138, "C200X8"}};
    for (auto& s : starts) EXPECT_STREQ(Property::names_[s.index], s.name);
    for (int i = 0; i < 251; ++i) {
        EXPECT_EQ(Property::properties_[i].size(), 2);
        EXPECT_EQ(Property::dimensions_[i].size(), 6);
        for (int j = 0; j < i; ++j) ASSERT_STRNE(Property::names_[i], Property::names_[j]);
    }
}

TEST(Property, KnownRowsHoldTheirNumbersExactly) {
    for (const CatalogueRow& row : kRows) {
        SCOPED_TRACE(row.name);
        ASSERT_STREQ(Property::names_[row.index], row.name);
        EXPECT_EQ(Property::properties_[row.index][0], row.v[0]);
        EXPECT_EQ(Property::properties_[row.index][1], row.v[1]);
        for (int j = 0; j < 6; ++j) EXPECT_EQ(Property::dimensions_[row.index][j], row.v[2 + j]);
        Vector<double> values(5, 1.0);
        ASSERT_TRUE(Property::profile(row.name, values));
        ASSERT_EQ(values.size(), 2);
        EXPECT_EQ(values[0], row.v[0]);
        EXPECT_EQ(values[1], row.v[1]);
    }
}

TEST(Property, ProfileNamesAreExactAndCaseSensitive) {
    Vector<double> v(1, 3.0);
    EXPECT_FALSE(Property::profile("ipn80", v));
    EXPECT_FALSE(Property::profile("IPN80 ", v));
    EXPECT_FALSE(Property::profile("IPN8", v));
    EXPECT_FALSE(Property::profile(std::string("IPN80\0X", 7), v));
    ASSERT_EQ(v.size(), 1);
    EXPECT_EQ(v[0], 3.0);
}

TEST(Property, SolidCircularBarsByDiameterInMillimetres) {
    const double pi = 3.141592653589793;
    struct Case {
        const char* name;
        double d;
    } accepted[] = {{"C20", 20.0}, {"C1", 1.0}, {"C12.5", 12.5}, {"C10000", 10000.0}, {"C1e3", 1000.0},
                    {"C2.", 2.0}};
    for (const Case& c : accepted) {
        Vector<double> v(3, 9.0);
        ASSERT_TRUE(Property::profile(c.name, v)) << c.name;
        ASSERT_EQ(v.size(), 2);
        double area = pi * c.d * c.d / 4000000.0;
        EXPECT_EQ(v[0], area) << c.name;
        EXPECT_EQ(v[1], area * c.d * c.d / 16000000.0) << c.name;
    }
    Vector<double> v;
    ASSERT_TRUE(Property::profile("C20", v));
    EXPECT_NEAR(v[0], pi * 0.02 * 0.02 / 4.0, 1e-18);
    EXPECT_NEAR(v[1], v[0] * 0.02 * 0.02 / 16.0, 1e-22);

    const char* refused[] = {"C20 ", "C10000.5", "C0.5", "C.5", "C", "C20X", "c20", "C-5", "C 20", "C0", "D20"};
    for (const char* name : refused) {
        Vector<double> w(1, 7.0);
        EXPECT_FALSE(Property::profile(name, w)) << name;
        ASSERT_EQ(w.size(), 1);
        EXPECT_EQ(w[0], 7.0);
    }
}

TEST(Property, PublishedRowsOfTheStandardSeries) {
    struct Case {
        const char* name;
        double area, inertia, h, b;
    } cases[] = {{"IPE300", 0.00538, 8.356e-05, 0.3, 0.15},
                 {"IPE600", 0.0156, 0.0009208, 0.6, 0.22},
                 {"HE240A", 0.00768, 7.763e-05, 0.23, 0.24},
                 {"HE200B", 0.00781, 5.696e-05, 0.2, 0.2},
                 {"HE160M", 0.00971, 5.098e-05, 0.18, 0.166}};
    for (const Case& c : cases) {
        Vector<double> v;
        ASSERT_TRUE(Property::profile(c.name, v)) << c.name;
        EXPECT_EQ(v[0], c.area) << c.name;
        EXPECT_EQ(v[1], c.inertia) << c.name;
        int i = 0;
        while (std::string(Property::names_[i]) != c.name) ++i;
        EXPECT_EQ(Property::dimensions_[i][0], c.h) << c.name;
        EXPECT_EQ(Property::dimensions_[i][1], c.b) << c.name;
    }
}

TEST(Property, CatalogueTubeWinsOverTheSolidBarOfItsName) {
    Vector<double> v;
    ASSERT_TRUE(Property::profile("C40X2", v));
    EXPECT_EQ(v[0], 0.000239);
    EXPECT_EQ(v[1], 4.33e-08);
}

TEST(Property, RowsWithoutTheirNumbersOfferNoSection) {
    int open = 0;
    for (int i = 0; i < 251; ++i) {
        bool unset = false;
        for (int j = 0; j < 2; ++j)
            if (Property::properties_[i][j] == -2147483647.0) unset = true;
        if (!unset) continue;
        ++open;
        Vector<double> v(1, 2.0);
        EXPECT_FALSE(Property::profile(Property::names_[i], v)) << Property::names_[i];
        EXPECT_EQ(v.size(), 1);
    }
    // Whatever is still open, the known rows never are.
    EXPECT_LE(open, 251 - 12);
}

TEST(Property, CopySharesTheEvaluatorAndDuplicatesValuesAndOutline) {
    Property a;
    a.id_ = 100001;
    a.expression_ = true;
    a.setName("IPE80");
    a.values_.resize(2);
    a.values_[0] = 1.0;
    a.values_[1] = 2.0;
    auto* evaluator = reinterpret_cast<kelo::Expression<double>*>(&a);
    a.evaluator_ = evaluator;
    a.outline_.resize(2, 2, 0.5);
    Property b(a);
    EXPECT_EQ(b.id_, 100001);
    EXPECT_TRUE(b.expression_);
    EXPECT_STREQ(b.name_, "IPE80");
    EXPECT_EQ(b.evaluator_, evaluator);
    ASSERT_EQ(b.values_.size(), 2);
    EXPECT_EQ(b.outline_.rows(), 2);
    b.values_[0] = 10.0;
    b.outline_[1][1] = 3.0;
    EXPECT_EQ(a.values_[0], 1.0);
    EXPECT_EQ(a.outline_[1][1], 0.5);
    Property c;
    c.values_.resize(5, 4.0);
    c = a;
    EXPECT_EQ(c.values_.size(), 2);
    EXPECT_EQ(std::memcmp(c.name_, a.name_, 16), 0);
}

TEST(Property, NamesAreCutToFifteenBytes) {
    Property p;
    p.setName("A NAME OF TWENTY BYTES");
    EXPECT_EQ(std::string(p.name_), "A NAME OF TWENT");
    EXPECT_EQ(p.name_[15], '\0');
    p.setName("RE1");
    EXPECT_STREQ(p.name_, "RE1");
}

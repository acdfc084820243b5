#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "kelo/language/LanguageFem.h"
#include "kelo/model/Material.h"

using kelo::Material;
using kelo::Vector;

namespace {

struct Row {
    const char* name;
    double young, poisson, density, expansion;
};

const Row kLibrary[20] = {
    {"ACERO", 2.1e11, 0.3, 7850, 1.2e-5},
    {"ALUMINIO", 7.06e10, 0.345, 2700, 2.35e-5},
    {"MAGNESIO", 4.5e10, 0.29, 1740, 2.7e-5},
    {"TITANIO", 1.07e11, 0.34, 4510, 9e-6},
    {"HORMIGÓN20", 25811006260.94313, 0.2, 2500, 1e-5},
    {"HORMIGÓN25", 27264041804.964523, 0.2, 2500, 1e-5},
    {"HORMIGÓN30", 28576790957.791187, 0.2, 2500, 1e-5},
    {"HORMIGÓN35", 29778883513.28715, 0.2, 2500, 1e-5},
    {"HORMIGÓN40", 30891050078.14637, 0.2, 2500, 1e-5},
    {"HORMIGÓN45", 31928428910.879112, 0.2, 2500, 1e-5},
    {"HORMIGÓN50", 32902451445.33627, 0.2, 2500, 1e-5},
    {"MADERA_C14", 7e9, 0.3, 290, 6e-6},
    {"MADERA_C16", 8e9, 0.3, 310, 6e-6},
    {"MADERA_C18", 9e9, 0.3, 320, 6e-6},
    {"MADERA_C22", 1e10, 0.3, 340, 6e-6},
    {"MADERA_C24", 1.1e10, 0.4, 350, 6e-6},
    {"MADERA_C27", 1.2e10, 0.4, 370, 6e-6},
    {"MADERA_C30", 1.2e10, 0.4, 380, 6e-6},
    {"MADERA_C35", 1.3e10, 0.4, 400, 6e-6},
    {"MADERA_C40", 1.4e10, 0.4, 420, 6e-6},
};

}  // namespace

TEST(Material, FreshMaterialHasEveryValueUndefined) {
    Material m;
    EXPECT_EQ(m.id_, -2147483647);
    EXPECT_EQ(m.label_[0], '\0');
    for (double v : {m.young_, m.poisson_, m.density_, m.expansion_, m.conductivity_}) EXPECT_EQ(v, -2147483647.0);
}

TEST(Material, LibraryHoldsTheTwentyRowsExactlyInOrder) {
    ASSERT_EQ(Material::names_.size(), 20);
    ASSERT_EQ(Material::properties_.rows(), 20);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(kLibrary[i].name);
        EXPECT_STREQ(Material::names_[i], kLibrary[i].name);
        ASSERT_EQ(Material::properties_[i].size(), 4);
        EXPECT_EQ(Material::properties_[i][0], kLibrary[i].young);
        EXPECT_EQ(Material::properties_[i][1], kLibrary[i].poisson);
        EXPECT_EQ(Material::properties_[i][2], kLibrary[i].density);
        EXPECT_EQ(Material::properties_[i][3], kLibrary[i].expansion);
    }
    // The concrete names are Latin-1: O with acute accent is the one byte 0xD3.
    EXPECT_EQ(std::strlen(Material::names_[4]), 10u);
    EXPECT_EQ(static_cast<unsigned char>(Material::names_[4][6]), 0xD3);
}

TEST(Material, ConcreteModuliFollowTheGradeFormula) {
    const int grades[7] = {20, 25, 30, 35, 40, 45, 50};
    for (int i = 0; i < 7; ++i) {
        double expected = 8500.0 * std::cbrt(grades[i] + 8.0) * 1e6;
        EXPECT_NEAR(Material::properties_[4 + i][0] / expected, 1.0, 1e-12) << grades[i];
    }
}

TEST(Material, EveryNameIsFoundWithItsOwnRow) {
    for (const Row& row : kLibrary) {
        Vector<double> v;
        ASSERT_TRUE(Material::material(row.name, v)) << row.name;
        ASSERT_EQ(v.size(), 4);
        EXPECT_EQ(v[0], row.young) << row.name;
        EXPECT_EQ(v[1], row.poisson) << row.name;
        EXPECT_EQ(v[2], row.density) << row.name;
        EXPECT_EQ(v[3], row.expansion) << row.name;
    }
    // Two woods of one modulus are still two rows.
    Vector<double> c27, c30;
    ASSERT_TRUE(Material::material("MADERA_C27", c27));
    ASSERT_TRUE(Material::material("MADERA_C30", c30));
    EXPECT_EQ(c27[0], c30[0]);
    EXPECT_EQ(c30[2], 380.0);
}

TEST(Material, VocabularyFormsOfTheNamesMatch) {
    kelo::LanguageFem::initialize();
    struct Case {
        const char* word;
        double young;
    } cases[] = {
        {"STEEL", 2.1e11},        {"acero", 2.1e11},       {"CONCRETE30", 28576790957.791187},
        {"HORMIGON30", 28576790957.791187}, {"wood_c40", 1.4e10}, {"ALUMINIUM", 7.06e10},
    };
    for (const Case& c : cases) {
        Vector<double> v;
        EXPECT_TRUE(Material::material(c.word, v)) << c.word;
        if (v.size() == 4) {
            EXPECT_EQ(v[0], c.young) << c.word;
        }
    }
}

TEST(Material, UnknownNameLeavesTheValuesAsTheyWere) {
    Vector<double> v(2, 5.0);
    EXPECT_FALSE(Material::material("PLASTICO", v));
    ASSERT_EQ(v.size(), 2);
    EXPECT_EQ(v[0], 5.0);
    EXPECT_EQ(v[1], 5.0);
    EXPECT_FALSE(Material::material("", v));
    EXPECT_EQ(v.size(), 2);
}

TEST(Material, CopyTakesEveryValueAndTheWholeLabel) {
    Material a;
    a.id_ = 4;
    a.young_ = 1.0;
    a.poisson_ = 0.25;
    a.density_ = 3.0;
    a.expansion_ = 4.0;
    a.conductivity_ = 5.0;
    a.setLabel("a label far longer than its sixteen bytes");
    EXPECT_EQ(std::string(a.label_), "a label far lon");
    EXPECT_EQ(a.label_[15], '\0');
    Material b(a);
    EXPECT_EQ(b.id_, 4);
    EXPECT_EQ(b.young_, 1.0);
    EXPECT_EQ(b.poisson_, 0.25);
    EXPECT_EQ(b.density_, 3.0);
    EXPECT_EQ(b.expansion_, 4.0);
    EXPECT_EQ(b.conductivity_, 5.0);
    EXPECT_EQ(std::memcmp(a.label_, b.label_, 16), 0);
    Material c;
    c = a;
    EXPECT_EQ(std::memcmp(a.label_, c.label_, 16), 0);
    a.setLabel("short");
    EXPECT_EQ(std::string(a.label_), "short");
    EXPECT_EQ(a.label_[6], '\0');
}

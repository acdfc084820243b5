// The compiled steel-section catalogue against the table it was generated from: every name at its row with
// the table's numbers, and the few tee values the table leaves open filled with plausible sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kelo/model/Property.h"

using kelo::Property;
using kelo::Vector;

namespace {

struct TableRow {
    int row;
    std::string name;
    std::string cells[8];   // area, second moment, six dimensions; empty where the table has no value
};

std::vector<TableRow> readTable() {
    std::ifstream in(std::string(QORWIN_TEST_DATA) + "/steel-sections.csv");
    std::vector<TableRow> rows;
    std::string line;
    std::getline(in, line);   // heading
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // The first ten fields hold no comma; the source note after them may.
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (int k = 0; k < 10; ++k) {
            std::size_t comma = line.find(',', start);
            fields.push_back(line.substr(start, comma - start));
            start = comma + 1;
        }
        TableRow r;
        r.row = std::atoi(fields[0].c_str());
        r.name = fields[1];
        for (int k = 0; k < 8; ++k) r.cells[k] = fields[2 + k];
        rows.push_back(r);
    }
    return rows;
}

double value(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

}  // namespace

TEST(PropertyCatalogue, EveryNameGivesTheTablesValues) {
    const std::vector<TableRow> table = readTable();
    ASSERT_EQ(table.size(), 251u);
    int open = 0;
    for (int i = 0; i < 251; ++i) {
        const TableRow& r = table[i];
        SCOPED_TRACE(r.name);
        ASSERT_EQ(r.row, i);
        ASSERT_STREQ(Property::names_[i], r.name.c_str());
        for (int k = 0; k < 8; ++k) {
            const double stored = k < 2 ? Property::properties_[i][k] : Property::dimensions_[i][k - 2];
            if (r.cells[k].empty()) {
                ++open;
                EXPECT_GT(stored, 0.0) << "column " << k;
            } else {
                EXPECT_EQ(stored, value(r.cells[k])) << "column " << k;
            }
        }
        Vector<double> values(3, -1.0);
        ASSERT_TRUE(Property::profile(r.name, values));
        ASSERT_EQ(values.size(), 2);
        EXPECT_EQ(values[0], Property::properties_[i][0]);
        EXPECT_EQ(values[1], Property::properties_[i][1]);
    }
    EXPECT_EQ(open, 9);
}

// The tee values no table gave come from the tee's rolled shape. Measured against their size (area over the
// area of a flange plate and a stem plate, second moment over area times height squared, centroid depth over
// height) they lie within the spread of the published sizes, widened by 1 %.
TEST(PropertyCatalogue, ComputedTeeValuesFitTheirSeries) {
    const std::vector<TableRow> table = readTable();
    auto ratios = [](int i, double out[3]) {
        const double h = Property::dimensions_[i][0], b = Property::dimensions_[i][1], s = Property::dimensions_[i][2];
        const double area = Property::properties_[i][0];
        out[0] = area / (b * s + (h - s) * s);
        out[1] = Property::properties_[i][1] / (area * h * h);
        out[2] = Property::dimensions_[i][5] / h;
    };
    double low[3] = {1e9, 1e9, 1e9}, high[3] = {0, 0, 0};
    std::vector<int> computed;
    for (int i = 112; i <= 121; ++i) {
        bool published = true;
        for (int k : {0, 1, 7}) published = published && !table[i].cells[k].empty();
        if (!published) {
            computed.push_back(i);
            continue;
        }
        double r[3];
        ratios(i, r);
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], r[k]);
            high[k] = std::max(high[k], r[k]);
        }
    }
    ASSERT_EQ(computed.size(), 4u);
    for (int i : computed) {
        double r[3];
        ratios(i, r);
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(r[k], 0.99 * low[k]) << Property::names_[i] << " ratio " << k;
            EXPECT_LE(r[k], 1.01 * high[k]) << Property::names_[i] << " ratio " << k;
        }
    }
}

/*
 * Checks how the vocabulary tables are built: the common rows are merged with either the truss
 * rows or the finite-element rows, the derived forms are filled in and the result is sorted. The
 * tables are static members of Language, so they outlive a test, and each test first calls
 * mergeTruss or mergeFem to set the vocabulary it needs. The helpers then compare the merged
 * tables with the source tables row by row, look for empty keywords and verify the order. Row
 * counts are fixed numbers, so adding or removing a vocabulary row means updating them here.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "kelo/core/Str.h"
#include "language_test_support.h"

using kelo::Language;
using kelo::LanguageFem;
using kelo::LanguageQor;
using kelo::Matrix;
using kelo::Str;

namespace {

// The comparison is exact, accents included, and gives the first matching row. Callers must rule
// out -1 before using the result as an index.
int findRow(const Matrix<std::string>& table, const std::string& spanish)
{
    for (int i = 0; i < table.rows(); ++i)
        if (table[i][0] == spanish)
            return i;
    return -1;
}

// Every source row (but the closing one) of the given tables is present exactly once, with its forms.
void expectRowsOnce(const Matrix<const char*>& commands, const Matrix<const char*>& functions,
                    const Matrix<const char*>& texts)
{
    std::map<std::string, int> count;
    for (int i = 0; i < Language::commands_.rows(); ++i)
        ++count[Language::commands_[i][0]];
    // Stopping at i + 1 leaves out the closing row of the source table, which must not reach the
    // merged one.
    for (int i = 0; i + 1 < commands.rows(); ++i) {
        // A keyword missing from the merged table reads as 0, because the map creates the entry on
        // access, so both a lost row and a doubled one fail here.
        EXPECT_EQ(count[commands[i][0]], 1) << commands[i][0];
        const int r = findRow(Language::commands_, commands[i][0]);
        // A fatal check, since the lines below would otherwise index row -1. It leaves only this
        // helper; the calling test goes on.
        ASSERT_GE(r, 0);
        EXPECT_EQ(Language::commands_[r][1], commands[i][1]);
        EXPECT_EQ(Language::commands_[r][2], Language::abbreviate(commands[i][0], -333, false));
        EXPECT_EQ(Language::commands_[r][3], Language::abbreviate(commands[i][1], -333, false));
        EXPECT_EQ(Language::commands_[r][4], Str::offTilde(commands[i][0], true));
        // Column 5 is derived from column 2, so the cut comes before the accents are dropped:
        // ÁREA_MÁXIMA_OPTIMIZACIÓN gives ÁRE_MÁX_OPT, then ARE_MAX_OPT.
        EXPECT_EQ(Language::commands_[r][5], Str::offTilde(Language::commands_[r][2], true));
        EXPECT_EQ(Language::commands_[r][6], commands[i][2]);
    }
    for (int i = 0; i + 1 < functions.rows(); ++i) {
        const int r = findRow(Language::functions_, functions[i][0]);
        ASSERT_GE(r, 0) << functions[i][0];
        EXPECT_EQ(Language::functions_[r][1], functions[i][1]);
    }
    for (int i = 0; i + 1 < texts.rows(); ++i) {
        const int r = findRow(Language::texts_, texts[i][0]);
        ASSERT_GE(r, 0) << texts[i][0];
        EXPECT_EQ(Language::texts_[r][1], texts[i][1]);
    }
}

void expectNoEmptyRow()
{
    // Unlike the loops over the source tables, these run to the last row: a merged table has no
    // closing row.
    for (int i = 0; i < Language::commands_.rows(); ++i)
        EXPECT_NE(Language::commands_[i][0], "");
    for (int i = 0; i < Language::functions_.rows(); ++i)
        EXPECT_NE(Language::functions_[i][0], "");
    for (int i = 0; i < Language::texts_.rows(); ++i)
        EXPECT_NE(Language::texts_[i][0], "");
}

// The search order: section keywords first, then by decreasing length, equal lengths in keyword order.
void expectOrdered(const Matrix<std::string>& table, bool commands)
{
    auto key = [&](int r) {
        // The 1000 lifts section keywords above the others as long as keywords stay shorter than
        // that: PUNTOS scores 1006, PUNTUAL, a subcommand, only 7. The flag is tested first
        // because the functions and texts tables have no column 6.
        return table[r][0].size() + (commands && table[r][6] == "COMMAND" ? 1000 : 0);
    };
    for (int i = 0; i + 1 < table.rows(); ++i) {
        ASSERT_GE(key(i), key(i + 1)) << table[i][0] << " / " << table[i + 1][0];
        if (key(i) == key(i + 1)) {
            ASSERT_LE(Str::strcmp(table[i][0].c_str(), table[i + 1][0].c_str()), 0)
                << table[i][0] << " / " << table[i + 1][0];
        }
    }
}

}  // namespace

TEST(LanguageMerge, TrussSet)
{
    kelo::test::mergeTruss();
    // 45 common commands plus 55 of the truss set; the 17 functions are all common ones.
    ASSERT_EQ(Language::commands_.rows(), 100);
    EXPECT_EQ(Language::commands_.cols(), 7);
    ASSERT_EQ(Language::functions_.rows(), 17);
    EXPECT_EQ(Language::functions_.cols(), 3);
    ASSERT_EQ(Language::texts_.rows(), 698);
    EXPECT_EQ(Language::texts_.cols(), 2);
    expectNoEmptyRow();
    expectRowsOnce(Language::commandsCommon_, Language::functionsCommon_, Language::textsCommon_);
    expectRowsOnce(LanguageQor::commandsQor_, LanguageQor::functionsQor_, LanguageQor::textsQor_);

    const int angle = findRow(Language::commands_, "ÁNGULO_OPTIMIZACIÓN");
    ASSERT_GE(angle, 0);
    EXPECT_EQ(Language::commands_[angle][4], "ANGULO_OPTIMIZACION");
    const int yes = findRow(Language::commands_, "SÍ");
    ASSERT_GE(yes, 0);
    EXPECT_EQ(Language::commands_[yes][4], "SI");
    const int area = findRow(Language::commands_, "ÁREA_MÁXIMA_OPTIMIZACIÓN");
    ASSERT_GE(area, 0);
    EXPECT_EQ(Language::commands_[area][2], "ÁRE_MÁX_OPT");
    // The English abbreviation follows the English word order, so its parts do not line up with
    // those of the Spanish one.
    EXPECT_EQ(Language::commands_[area][3], "MAX_ARE_OPT");
    EXPECT_EQ(Language::commands_[area][5], "ARE_MAX_OPT");
    EXPECT_EQ(findRow(Language::commands_, "ACERO"), -1);
}

TEST(LanguageMerge, OnlyTheFirstMergeCounts)
{
    kelo::test::mergeTruss();
    const std::string first = Language::commands_[0][0];
    // With a vocabulary already merged, both calls must leave the tables as they are, even the one
    // for the other set.
    LanguageQor::initialize();
    LanguageFem::initialize();
    EXPECT_EQ(Language::commands_.rows(), 100);
    EXPECT_EQ(Language::functions_.rows(), 17);
    EXPECT_EQ(Language::texts_.rows(), 698);
    EXPECT_EQ(Language::commands_[0][0], first);

    // The helper does switch vocabularies, unlike a bare initialize. PROHIBIDO belongs to the
    // truss set alone, so its absence shows that no truss row stayed behind.
    kelo::test::mergeFem();
    LanguageQor::initialize();
    EXPECT_EQ(Language::commands_.rows(), 156);
    EXPECT_EQ(findRow(Language::commands_, "PROHIBIDO"), -1);
}

TEST(LanguageMerge, FiniteElementSet)
{
    kelo::test::mergeFem();
    ASSERT_EQ(Language::commands_.rows(), 156);
    EXPECT_EQ(Language::commands_.cols(), 7);
    ASSERT_EQ(Language::functions_.rows(), 101);
    EXPECT_EQ(Language::functions_.cols(), 3);
    ASSERT_EQ(Language::texts_.rows(), 903);
    EXPECT_EQ(Language::texts_.cols(), 2);
    expectNoEmptyRow();
    expectRowsOnce(Language::commandsCommon_, Language::functionsCommon_, Language::textsCommon_);
    expectRowsOnce(LanguageFem::commandsFem_, LanguageFem::functionsFem_, LanguageFem::textsFem_);

    const int centrifugal = findRow(Language::commands_, "CARGAS_CENTRÍFUGAS_ÁREAS");
    ASSERT_GE(centrifugal, 0);
    EXPECT_EQ(Language::commands_[centrifugal][4], "CARGAS_CENTRIFUGAS_AREAS");
    EXPECT_EQ(Language::commands_[centrifugal][6], "COMMAND");
    const int link = findRow(Language::commands_, "ARTICULADO");
    ASSERT_GE(link, 0);
    EXPECT_EQ(Language::commands_[link][6], "SUBCOMMAND");
    const int max = findRow(Language::functions_, "máx");
    ASSERT_GE(max, 0);
    // Column 2 of a function row holds the name without accents, which lets "max" match "máx".
    EXPECT_EQ(Language::functions_[max][2], "max");
}

TEST(LanguageMerge, SearchOrder)
{
    for (bool fem : {false, true}) {
        SCOPED_TRACE(fem ? "finite-element set" : "truss set");
        fem ? kelo::test::mergeFem() : kelo::test::mergeTruss();
        expectOrdered(Language::commands_, true);
        expectOrdered(Language::functions_, false);
        expectOrdered(Language::texts_, false);
        // Both are section keywords, so length decides: 1022 against 1006.
        EXPECT_LT(findRow(Language::commands_, "CARGAS_GLOBALES_PUNTOS"), findRow(Language::commands_, "PUNTOS"));
    }
    // In the truss set the one-letter keywords close the table.
    kelo::test::mergeTruss();
    // The loop above ends with the finite-element set, hence the new merge before these checks.
    const int n = Language::commands_.rows();
    EXPECT_EQ(Language::commands_[n - 3][0], "X");
    EXPECT_EQ(Language::commands_[n - 2][0], "Y");
    EXPECT_EQ(Language::commands_[n - 1][0], "Z");
    EXPECT_EQ(Language::commands_[0][6], "COMMAND");
    EXPECT_EQ(Language::commands_[0][0], "ÁREA_MÍNIMA_GEOMETRÍA_OPTIMIZACIÓN");
}

// initialize alone rebuilds the run-time tables from the common set, whatever they held.
TEST(LanguageMerge, InitializeRebuildsCommonSet)
{
    kelo::test::mergeTruss();
    Language::initialize();
    EXPECT_EQ(Language::commands_.rows(), 45);
    EXPECT_EQ(Language::functions_.rows(), 17);
    EXPECT_EQ(Language::texts_.rows(), 489);
    EXPECT_EQ(Language::commands_[0][0], "ARCO");
    // The abbreviation is already there without a merge, so initialize itself derives the forms of
    // the common rows.
    EXPECT_EQ(Language::commands_[0][2], "ARC");
}

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "language_test_support.h"

using kelo::Language;
using kelo::LanguageFem;
using kelo::LanguageQor;
using kelo::Matrix;

namespace {

struct TableCase {
    const char* name;
    const Matrix<const char*>* table;
    int rows;
    int cols;
};

std::vector<TableCase> sourceTables()
{
    return {
        {"commandsCommon", &Language::commandsCommon_, 46, 3},
        {"functionsCommon", &Language::functionsCommon_, 18, 2},
        {"textsCommon", &Language::textsCommon_, 490, 2},
        {"commandsFem", &LanguageFem::commandsFem_, 112, 3},
        {"functionsFem", &LanguageFem::functionsFem_, 85, 2},
        {"textsFem", &LanguageFem::textsFem_, 415, 2},
        {"commandsQor", &LanguageQor::commandsQor_, 56, 3},
        {"functionsQor", &LanguageQor::functionsQor_, 1, 2},
        {"textsQor", &LanguageQor::textsQor_, 210, 2},
    };
}

// A static of another file reads the tables during its own start-up: they are built for it whatever the order
// in which the linker placed the initialisers.
const int commonKeywordRowsAtStartUp = Language::commandsCommon_.rows();
const int trussPhraseRowsAtStartUp = LanguageQor::textsQor_.rows();

int countKind(const Matrix<const char*>& table, const std::string& kind)
{
    int n = 0;
    for (int i = 0; i < table.rows(); ++i)
        n += kind == table[i][2];
    return n;
}

}  // namespace

// Every row of every table is complete (Spanish, English and kind non-empty) and only the closing row is empty.
TEST(LanguageTables, SizesAndCompleteRows)
{
    for (const TableCase& c : sourceTables()) {
        SCOPED_TRACE(c.name);
        const Matrix<const char*>& table = *c.table;
        ASSERT_EQ(table.rows(), c.rows);
        ASSERT_EQ(table.cols(), c.cols);
        for (int i = 0; i + 1 < table.rows(); ++i)
            for (int j = 0; j < c.cols; ++j)
                EXPECT_NE(std::string(table[i][j]), "") << "row " << i << " column " << j;
        for (int j = 0; j < c.cols; ++j)
            EXPECT_EQ(std::string(table[table.rows() - 1][j]), "");
    }
}

TEST(LanguageTables, BuiltBeforeFirstUse)
{
    EXPECT_EQ(commonKeywordRowsAtStartUp, 46);
    EXPECT_EQ(trussPhraseRowsAtStartUp, 210);
}

TEST(LanguageTables, KeywordKinds)
{
    EXPECT_EQ(countKind(Language::commandsCommon_, "COMMAND"), 25);
    EXPECT_EQ(countKind(Language::commandsCommon_, "SUBCOMMAND"), 20);
    EXPECT_EQ(countKind(LanguageFem::commandsFem_, "COMMAND"), 36);
    EXPECT_EQ(countKind(LanguageFem::commandsFem_, "SUBCOMMAND"), 75);
    EXPECT_EQ(countKind(LanguageQor::commandsQor_, "COMMAND"), 27);
    EXPECT_EQ(countKind(LanguageQor::commandsQor_, "SUBCOMMAND"), 28);
}

// No keyword (in either language) belongs to two sets, and no Spanish phrase is in two phrase tables or twice
// in one; within a set, Spanish keywords are unique although English ones may be shared (MAPPED, ALL).
TEST(LanguageTables, NoKeyOrKeywordInTwoSets)
{
    const Matrix<const char*>* keywordTables[] = {&Language::commandsCommon_, &LanguageFem::commandsFem_,
                                                  &LanguageQor::commandsQor_};
    std::set<std::string> seen;
    for (const Matrix<const char*>* table : keywordTables) {
        std::set<std::string> own;
        std::set<std::string> spanish;
        for (int i = 0; i + 1 < table->rows(); ++i) {
            EXPECT_TRUE(spanish.insert((*table)[i][0]).second) << (*table)[i][0];
            own.insert((*table)[i][0]);
            own.insert((*table)[i][1]);
        }
        for (const std::string& keyword : own)
            EXPECT_TRUE(seen.insert(keyword).second) << keyword;
    }

    const Matrix<const char*>* phraseTables[] = {&Language::textsCommon_, &LanguageFem::textsFem_,
                                                 &LanguageQor::textsQor_};
    std::set<std::string> keys;
    for (const Matrix<const char*>* table : phraseTables)
        for (int i = 0; i + 1 < table->rows(); ++i)
            EXPECT_TRUE(keys.insert((*table)[i][0]).second) << (*table)[i][0];
    EXPECT_EQ(keys.size(), 489u + 414u + 209u);
}

// Rows whose place or spelling other parts of the program rely on.
TEST(LanguageTables, RowsAsListed)
{
    struct Row {
        const Matrix<const char*>* table;
        int row;
        const char* spanish;
        const char* english;
    };
    const Row rows[] = {
        {&Language::commandsCommon_, 0, "ARCO", "ARC"},
        {&Language::commandsCommon_, 19, "FOR", "FOR"},
        {&Language::commandsCommon_, 24, "MAPEADA", "MAPPED"},
        {&Language::commandsCommon_, 25, "MAPEADO", "MAPPED"},
        {&Language::commandsCommon_, 29, "POLINOMIAL", "POLYNOMIAL"},
        {&Language::commandsCommon_, 30, "POLINÓMICA", "POLYNOMIAL"},
        {&Language::commandsCommon_, 39, "TODAS", "ALL"},
        {&Language::commandsCommon_, 40, "TODOS", "ALL"},
        {&Language::commandsCommon_, 44, "YOUNG", "YOUNG"},
        {&LanguageFem::commandsFem_, 16, "CARGAS_GLOBALES_NODOS", "GLOBAL_LOADS_NODOS"},
        {&LanguageFem::commandsFem_, 19, "CARGAS_LOCALES_NODOS", "LOCAL_LOADS_NODOS"},
        {&LanguageFem::commandsFem_, 110, "TRIÁNGULO", "TRIANGLE"},
        {&Language::functionsCommon_, 9, "máx", "max"},
        {&Language::functionsCommon_, 11, "raíz", "sqrt"},
        {&Language::functionsCommon_, 16, "tan", "tan"},
        {&LanguageFem::functionsFem_, 0, "defNorX", "defNorX"},
        {&LanguageFem::functionsFem_, 83, "volumen", "volumen"},
        {&LanguageQor::commandsQor_, 0, "ÁNGULO_OPTIMIZACIÓN", "ANGLE_OPTIMIZATION"},
        {&LanguageQor::commandsQor_, 22, "ITERACIONES_TOPOLOGÍA_OPTIMIZACIÓN", "ITERATIONS_TOPOLOGY_OPTIMIZACIÓN"},
        {&LanguageQor::commandsQor_, 31, "NUEVOS", "NEWS"},
        {&LanguageQor::commandsQor_, 35, "PROHIBIDO", "FORBIDDEN"},
        {&LanguageQor::commandsQor_, 37, "SÍ", "YES"},
        {&LanguageQor::commandsQor_, 54, "Z", "Z"},
        {&Language::textsCommon_, 0, "a", "to"},
        {&LanguageFem::textsFem_, 154, "KELO", "KELO"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(std::string((*r.table)[r.row][0]), r.spanish) << r.row;
        EXPECT_EQ(std::string((*r.table)[r.row][1]), r.english) << r.spanish;
    }
}

// The source tables hold Windows-1252 bytes: one byte per accented letter.
TEST(LanguageTables, TextsAreLatin1)
{
    const std::string keyword = LanguageQor::commandsQor_[0][0];
    ASSERT_EQ(keyword.size(), 19u);
    EXPECT_EQ(static_cast<unsigned char>(keyword[0]), 0xC1);
}

// Before any merge the run-time tables are empty: matching accepts only the exact Spanish form, no word has a
// kind, and only dates are translated.
TEST(LanguageTables, EmptyVocabularyBeforeMerge)
{
    kelo::test::emptyVocabulary();
    kelo::test::Reports reports;
    EXPECT_EQ(Language::commands_.rows(), 0);
    EXPECT_EQ(Language::functions_.rows(), 0);
    EXPECT_EQ(Language::texts_.rows(), 0);
    EXPECT_TRUE(Language::matchCommand("puntos", "PUNTOS"));
    EXPECT_FALSE(Language::matchCommand("points", "PUNTOS"));
    EXPECT_TRUE(Language::matchFunctions("máx", "máx"));
    EXPECT_FALSE(Language::matchFunctions("max", "máx"));
    EXPECT_STREQ(Language::typeCommand("PUNTOS"), "NONE");

    Language::language_ = 1;
    EXPECT_STREQ(Language::translate("¿nudo?", 0, 0), "nudo?");
    ASSERT_EQ(reports.texts().size(), 1u);
    EXPECT_EQ(reports.texts()[0], "Error in translation: 'nudo?' is not in the dictionary");
    EXPECT_STREQ(Language::translate("5 de mayo de 2013", 0, 0), "May 5th, 2013");
}

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language_test_support.h"

using kelo::Language;
using kelo::test::Reports;

namespace {

// A small vocabulary whose rows the examples below rely on.
void smallVocabulary(const std::vector<std::pair<const char*, const char*>>& phrases)
{
    kelo::test::emptyVocabulary();
    Language::texts_.resize(static_cast<int>(phrases.size()), 2);
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        Language::texts_[static_cast<int>(i)][0] = phrases[i].first;
        Language::texts_[static_cast<int>(i)][1] = phrases[i].second;
    }
}

std::string translate(const std::string& text, int mode = 0, int code = 0)
{
    return Language::translate(text, mode, code);
}

}  // namespace

TEST(LanguageTranslate, SpanishOrEmptyTextIsReturnedAsGiven)
{
    kelo::test::mergeTruss();
    Reports reports;
    const std::string question = "¿Desea guardar?";
    Language::language_ = 0;
    EXPECT_EQ(Language::translate(question, 0, 0), question.c_str());
    Language::language_ = 1;
    const std::string empty;
    EXPECT_EQ(Language::translate(empty, 0, 0), empty.c_str());
    Language::language_ = 2;  // any value but 0 is English
    EXPECT_EQ(translate("nudo"), "joint");
    EXPECT_TRUE(reports.texts().empty());
}

TEST(LanguageTranslate, Dates)
{
    kelo::test::emptyVocabulary();  // dates need no table
    Reports reports;
    const struct {
        const char* spanish;
        const char* english;
    } cases[] = {
        {"1 de enero de 2014", "January 1st, 2014"},     {"2 de febrero de 2014", "February 2nd, 2014"},
        {"3 de marzo de 2015", "March 3rd, 2015"},       {"4 de abril de 2015", "April 4th, 2015"},
        {"11 de mayo de 2013", "May 11th, 2013"},        {"12 de junio de 2013", "June 12th, 2013"},
        {"13 de julio de 2013", "July 13th, 2013"},      {"14 de agosto de 2014", "August 14th, 2014"},
        {"21 de septiembre de 2014", "September 21st, 2014"}, {"22 de marzo de 2015", "March 22nd, 2015"},
        {"23 de mayo de 2013", "May 23rd, 2013"},        {"30 de octubre de 2012", "October 30th, 2012"},
        {"31 de diciembre de 2013", "December 31st, 2013"}, {"10 de noviembre de 2011", "November 10th, 2011"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(translate(c.spanish), c.english);
    EXPECT_TRUE(reports.texts().empty());
}

// Only the date form is a date: other texts that start and end with a digit go through the tables.
TEST(LanguageTranslate, TextsThatAreNoDates)
{
    kelo::test::mergeTruss();
    Reports reports;
    EXPECT_EQ(translate("2014"), "2014");
    EXPECT_EQ(translate("1 nudo 2"), "1 joint 2");
    EXPECT_EQ(translate("32 de enero de 2014"), "32 of enero of 2014");
    EXPECT_EQ(translate("2 iteraciones de 10"), "2 iterations of 10");
    ASSERT_EQ(reports.texts().size(), 1u);
    EXPECT_EQ(reports.texts()[0], "Error in translation: 'enero' is not in the dictionary");
}

TEST(LanguageTranslate, CasePluralsAndBrackets)
{
    smallVocabulary({{"error en datos", "data error"}, {"nudo", "joint"}, {"y", "and"}});
    Reports reports;
    EXPECT_EQ(translate("Error en datos: nudos [3 y 5]"), "Data error: joints [3 and 5]");
    EXPECT_EQ(translate("¿nudo 'nudo' [nudo]?"), "joint 'nudo' [nudo]?");
    EXPECT_EQ(translate("NUDO"), "NUDO");  // a phrase is never found in capitals
    EXPECT_TRUE(reports.texts().size() == 1u);
    EXPECT_EQ(translate("Error en datos: viga"), "Data error: viga");
    ASSERT_EQ(reports.texts().size(), 2u);
    EXPECT_EQ(reports.texts()[0], "Error in translation: 'NUDO' is not in the dictionary");
    EXPECT_EQ(reports.texts()[1], "Error in translation: 'viga' is not in the dictionary");

    // A table phrase with a capital is not found where the text has it in lower case.
    smallVocabulary({{"Nudo", "Joint"}});
    EXPECT_EQ(translate("nudo"), "nudo");
    EXPECT_EQ(translate("Nudo"), "Joint");
}

// What is left of a text is reported without protected words, numbers and signs; the report is made even when
// nothing is left of it.
TEST(LanguageTranslate, Report)
{
    smallVocabulary({{"nudo", "joint"}});
    Reports reports;
    EXPECT_EQ(translate("Poisson (E = 2.1, mm)"), "Poisson (E = 2.1, mm)");
    EXPECT_EQ(translate("nudo  viga pilar [3]:  Windows Aero kbytes"), "joint  viga pilar [3]:  Windows Aero kbytes");
    ASSERT_EQ(reports.texts().size(), 2u);
    EXPECT_EQ(reports.texts()[0], "Error in translation: '' is not in the dictionary");
    EXPECT_EQ(reports.texts()[1], "Error in translation: 'viga pilar' is not in the dictionary");
}

// Keywords are translated where they stand whole and in capitals; one-letter keywords never.
TEST(LanguageTranslate, Keywords)
{
    kelo::test::mergeTruss();
    Reports reports;
    EXPECT_EQ(translate("PUNTOS"), "POINTS");
    EXPECT_EQ(translate("PUN"), "POI");
    EXPECT_EQ(translate("CARGAS_GLOBALES_PUNTOS 3"), "GLOBAL_LOADS_POINTS 3");
    EXPECT_EQ(translate("RESTRICCIONES_OPTIMIZACIÓN\r\n   NUEVOS   BORDE   X 0 10   Y 0 5\r\n"),
              "CONSTRAINTS_OPTIMIZATION\r\n   NEWS   BORDER   X 0 10   Y 0 5\r\n");
    EXPECT_EQ(translate("ITERACIONES_TOPOLOGÍA_OPTIMIZACIÓN 3 ILIMITADOS"),
              "ITERATIONS_TOPOLOGY_OPTIMIZACIÓN 3 UNLIMITED");
    EXPECT_EQ(translate("X Y Z"), "X Y Z");
    EXPECT_EQ(translate("PROHIBIDO FOR i = 1, 3"), "FORBIDDEN FOR i = 1, 3");
}

// A data text written in English reads back to the same keywords: the statement FOR is never written for
// another keyword, and no keyword is written as FOR.
TEST(LanguageTranslate, KeywordsReadBack)
{
    kelo::test::mergeTruss();
    Reports reports;
    const kelo::Matrix<std::string>& commands = Language::commands_;
    for (int r = 0; r < commands.rows(); ++r) {
        if (commands[r][0].size() < 2)
            continue;
        for (int column : {0, 2}) {
            const std::string english = translate(commands[r][column]);
            EXPECT_TRUE(Language::matchCommand(english, commands[r][0]) ||
                        Language::typeCommand(english) == Language::typeCommand(commands[r][column]))
                << commands[r][column] << " -> " << english;
            if (english == "FOR") {
                EXPECT_EQ(commands[r][column], "FOR");
            }
        }
    }
}

// The same texts in the three modes: free length (0), fixed width left-aligned (1) and right-aligned (2).
TEST(LanguageTranslate, Modes)
{
    kelo::test::mergeTruss();
    Reports reports;
    const struct {
        const char* spanish;
        const char* english[3];
    } cases[] = {
        {"PUNTOS", {"POINTS", "POINTS", "POINTS"}},
        {"líneas  =", {"lines  =", "lines   =", " lines  ="}},
        {"   tensión", {"   stress", "   stress ", "    stress"}},
        {"Tensión  1", {"Stress  1", "Stress   1", " Stress  1"}},
        // a longer translation overwrites what follows (mode 1) or what precedes (mode 2)
        {"nudo  1", {"joint  1", "joint 1", "joint  1"}},
        {"  nudo  nudo", {"  joint  joint", "  joint joint", " joint joint"}},
        // ... but never writes before the start of the text: it then takes its own room
        {"nudo", {"joint", "joint", "joint"}},
        {"Nudo", {"Joint", "Joint", "Joint"}},
    };
    for (const auto& c : cases)
        for (int mode = 0; mode < 3; ++mode)
            EXPECT_EQ(translate(c.spanish, mode), c.english[mode]) << c.spanish << " mode " << mode;
    EXPECT_TRUE(reports.texts().empty());
}

TEST(LanguageTranslate, ReplaceKeepsTextsAligned)
{
    const struct {
        const char* work;
        const char* result;
        const char* from;
        const char* to;
        int mode;
        unsigned long long pos;
        const char* workAfter;
        const char* resultAfter;
    } cases[] = {
        {"a nudo b", "a nudo b", "nudo", "joint", 0, 2, "a       b", "a joint b"},
        {"a nudo b", "a nudo b", "nudo", "joint", 3, 2, "a       b", "a joint b"},
        {"a tensión b", "a tensión b", "tensión", "stress", 1, 2, "a         b", "a stress  b"},
        {"a tensión b", "a tensión b", "tensión", "stress", 2, 2, "a         b", "a  stress b"},
        {"a nudo  b", "a nudo  b", "nudo", "joint", 1, 2, "a       b", "a joint b"},
        {"a  nudo b", "a  nudo b", "nudo", "joint", 2, 3, "a       b", "a joint b"},
        {"nudo", "nudo", "nudo", "joint", 1, 0, "    ", "joint"},
        {"nudo", "nudo", "nudo", "joint", 2, 0, "     ", "joint"},
        {"ab", "ab", "b", "joint", 2, 1, "a     ", "ajoint"},
    };
    for (const auto& c : cases) {
        std::string work = c.work;
        std::string result = c.result;
        Language::replace(work, result, c.from, c.to, c.mode, c.pos);
        EXPECT_EQ(work, c.workAfter) << c.work << " mode " << c.mode;
        EXPECT_EQ(result, c.resultAfter) << c.work << " mode " << c.mode;
    }
}

// Column headings abbreviated with a code: the phrase table is searched in abbreviated form.
TEST(LanguageTranslate, AbbreviatedHeadings)
{
    kelo::test::mergeFem();
    Reports reports;
    EXPECT_EQ(translate("   defNorX", 2, 3333), "  XNorStra");
    EXPECT_EQ(translate("  tenNorY   tenNorZ", 2, 3333), " YNorStre  ZNorStre");
    EXPECT_TRUE(reports.texts().empty());

    // with code 0 a one-word phrase is also found cut to three letters
    kelo::test::mergeTruss();
    EXPECT_EQ(translate("nud", 0, 0), "joi");
}

// A long text is translated as each of its lines would be on its own, whatever the number of occurrences: the
// search goes on near each replacement, and must still find what a replacement brings together, capitals
// and plurals, and longer and shorter translations. (A phrase written all in capitals is not taken, and stops
// the search for that phrase further on, so the lines have none.)
TEST(LanguageTranslate, ALongTextReadsAsItsLines)
{
    smallVocabulary({{"carga total", "total load"},
                     {"carga", "load"},
                     {"nudo", "joint"},
                     {"de", "of"},
                     {"barra", "bar"},
                     {"tensión", "stress"}});
    Reports reports;
    // Each line starts and ends with blanks, and a longer translation has a blank on both sides to take, so
    // that in modes 1 and 2 it never writes over the line's neighbours.
    const char* lines[] = {
        "      Carga total de  nudo  3: carga, cargas y Cargas   ",
        "      nudo   Nudo   nudos   Nudos   ",
        "      barras  barra-barra barra_1 tensiónes   ",
        "      de de de nudode denudo de   ",
        "      Tensión 1.5e+03 Barra  carga total  nudo   ",
        "      xcarga cargax carga\tcarga   ",
    };
    for (int mode = 0; mode < 3; ++mode) {
        std::string text, expected;
        for (int copy = 0; copy < 300; ++copy)
            for (const char* line : lines) {
                text += std::string(line) + "\r\n";
                expected += translate(line, mode) + "\r\n";
            }
        EXPECT_EQ(translate(text, mode), expected) << "mode " << mode;
    }
}

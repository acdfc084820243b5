#include <gtest/gtest.h>

#include <string>

#include "language_test_support.h"

using kelo::Language;

namespace {

struct MatchCase {
    const char* word;
    const char* keyword;
    bool match;
};

}  // namespace

TEST(LanguageMatch, Keywords)
{
    kelo::test::mergeTruss();
    const MatchCase cases[] = {
        // upper-casing, English form, Spanish and English abbreviations
        {"puntos", "PUNTOS", true},
        {"points", "PUNTOS", true},
        {"pun", "PUNTOS", true},
        {"poi", "PUNTOS", true},
        {"Puntos", "PUNTOS", true},
        {"punto", "PUNTOS", false},
        // without accents: full form, and abbreviated form of the Spanish keyword
        {"parametros", "PARÁMETROS", true},
        {"are_max_opt", "ÁREA_MÁXIMA_OPTIMIZACIÓN", true},
        {"ÁRE_MÁX_OPT", "ÁREA_MÁXIMA_OPTIMIZACIÓN", true},
        {"max_are_opt", "ÁREA_MÁXIMA_OPTIMIZACIÓN", true},
        // a word with an accented letter never matches through the accent-free forms
        {"ÁRE_MAX_OPT", "ÁREA_MÁXIMA_OPTIMIZACIÓN", false},
        {"párametros", "PARÁMETROS", false},
        // keywords of the truss data file as an English text carries them
        {"ITERATIONS_TOPOLOGY_OPTIMIZACIÓN", "ITERACIONES_TOPOLOGÍA_OPTIMIZACIÓN", true},
        {"iterations_topology_optimización", "ITERACIONES_TOPOLOGÍA_OPTIMIZACIÓN", true},
        {"ITE_TOP_OPT", "ITERACIONES_TOPOLOGÍA_OPTIMIZACIÓN", true},
        {"UNLIMITED", "ILIMITADA", true},
        {"UNLIMITED", "ILIMITADO", true},
        {"UNLIMITED", "ILIMITADOS", true},
        {"NEWS", "NUEVOS", true},
        {"SI", "SÍ", true},
        {"sí", "SÍ", true},
        {"yes", "SÍ", true},
        {"-x", "-X", true},
        {"-X", "X", false},
        {"ELSEI", "ELSEIF", true},
        {"els", "ELSE", true},
        // a keyword that is in no row (a material name) matches only itself, upper-cased
        {"acero", "ACERO", true},
        {"steel", "ACERO", false},
        // the statement FOR is never the abbreviation of FORBIDDEN
        {"FOR", "FOR", true},
        {"for", "FOR", true},
        {"FOR", "PROHIBIDO", false},
        {"for", "PROHIBIDO", false},
        {"FORBIDDEN", "PROHIBIDO", true},
        {"pro", "PROHIBIDO", true},
        {"FORBIDDEN", "FOR", false},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(Language::matchCommand(c.word, c.keyword), c.match) << c.word << " / " << c.keyword;
}

TEST(LanguageMatch, Functions)
{
    kelo::test::mergeTruss();
    const MatchCase cases[] = {
        {"máx", "máx", true},   {"max", "máx", true},    {"MAX", "máx", false}, {"sqrt", "raíz", true},
        {"raiz", "raíz", true}, {"RAIZ", "raíz", false}, {"round", "redon", true}, {"int", "ent", true},
        {"mod", "resto", true}, {"asin", "asen", true},  {"sen", "asen", false}, {"foo", "foo", true},
        {"sqrt", "sqrt", true}, {"raíz", "sqrt", false},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(Language::matchFunctions(c.word, c.keyword), c.match) << c.word << " / " << c.keyword;

    kelo::test::mergeFem();
    EXPECT_TRUE(Language::matchFunctions("módFluMáx", "módFluMáx"));
    EXPECT_TRUE(Language::matchFunctions("modFluMax", "módFluMáx"));
    EXPECT_FALSE(Language::matchFunctions("modFluMáx", "módFluMáx"));
}

TEST(LanguageMatch, Kinds)
{
    kelo::test::mergeTruss();
    const struct {
        const char* word;
        const char* kind;
    } cases[] = {
        {"PUN", "COMMAND"},   // PUNTOS (a section) before PUNTUAL
        {"Puntual", "SUBCOMMAND"},
        {"titulo", "COMMAND"},
        {"TÍTULO", "COMMAND"},
        {"title", "COMMAND"},
        {"FOR", "COMMAND"},
        {"forbidden", "SUBCOMMAND"},
        {"end", "COMMAND"},
        {"-x", "SUBCOMMAND"},
        {"x", "SUBCOMMAND"},
        {"ÁRE_MAX_OPT", "NONE"},
        {"viga", "NONE"},
        {"", "NONE"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(Language::typeCommand(c.word), c.kind) << c.word;
}

// Every form the program writes for a keyword reads back as that keyword: the full English form always, the
// abbreviated English form unless it would be a statement of the input language.
TEST(LanguageMatch, EnglishFormsReadBack)
{
    for (bool fem : {false, true}) {
        fem ? kelo::test::mergeFem() : kelo::test::mergeTruss();
        const kelo::Matrix<std::string>& commands = Language::commands_;
        for (int r = 0; r < commands.rows(); ++r) {
            const std::string& spanish = commands[r][0];
            EXPECT_TRUE(Language::matchCommand(commands[r][1], spanish)) << spanish;
            EXPECT_TRUE(Language::matchCommand(commands[r][2], spanish)) << spanish;
            EXPECT_TRUE(Language::matchCommand(commands[r][4], spanish)) << spanish;
            const std::string& abbreviated = commands[r][3];
            const bool statement = abbreviated == "IF" || abbreviated == "ELSE" || abbreviated == "ELSEIF" ||
                                   abbreviated == "END" || abbreviated == "FOR";
            EXPECT_EQ(Language::matchCommand(abbreviated, spanish), !statement || abbreviated == spanish)
                << spanish;
        }
    }
}

#include <gtest/gtest.h>

#include "kelo/language/Language.h"

using kelo::Language;

TEST(LanguageAbbreviate, Cases)
{
    const struct {
        const char* text;
        int code;
        bool reversed;
        const char* result;
    } cases[] = {
        // keywords: each part cut to its digit
        {"CARGAS_GLOBALES_PUNTOS", -333, false, "CAR_GLO_PUN"},
        {"PUNTOS", -333, false, "PUN"},
        {"ÁNGULO_OPTIMIZACIÓN", -333, false, "ÁNG_OPT"},
        {"ITERACIONES_TOPOLOGÍA_OPTIMIZACIÓN", -333, false, "ITE_TOP_OPT"},
        {"ÁREA_MÍNIMA_GEOMETRÍA_OPTIMIZACIÓN", -333, false, "ÁREA_MÍNIMA_GEOMETRÍA_OPTIMIZACIÓN"},
        {"ABCDE_ABCDE_ABCDE", -1234, false, "AB_ABC_ABCD"},  // only the last three digits count
        {"ABCDE_ABCDE", -12, true, "AB_A"},
        // keywords with a form of their own
        {"ELSEIF", -333, false, "ELSEI"},
        {"ELSE", -333, false, "ELS"},
        {"IF", -333, false, "IF"},
        {"-X0", -333, false, "-X0"},
        {"HORMIGÓN", -333, false, "HOR"},
        {"HORMIGÓN25", -333, false, "HOR25"},
        {"CONCRETE25", -333, false, "CON25"},
        {"MADERA", -333, false, "MAD"},
        {"MADERA_C14", -333, false, "MAD_C14"},
        {"WOOD_C14", -333, false, "WOO_C14"},
        {"PLANE_STRESS", -3, false, "PLA_STRE"},
        {"PLANE_STRAIN", -333, false, "PLA_STRA"},
        // too few digits for the parts: unchanged
        {"ARTICULADO_RÍGIDO", -3, false, "ARTICULADO_RÍGIDO"},
        {"CARGAS_GLOBALES_PUNTOS", -33, false, "CARGAS_GLOBALES_PUNTOS"},
        // phrases: the first word cut, each further word capitalised and cut, blanks dropped
        {"nudo", 3, false, "nud"},
        {"al abrir el archivo", 3333, false, "alAbrElArc"},
        {"deformación normal X", 3333, false, "defNorX"},
        {"X normal strain", 3333, true, "XNorStra"},
        {"X normal strain", 3333, false, "XNorStr"},
        {"tensión normal", 53, false, "tensiNor"},
        {"normal stress", 53, true, "norStres"},
        {"abcdef abcdef", 12345, false, "abAbc"},  // only the last four digits count
        {"uno dos", 30, false, "uno"},             // a last word cut to nothing is left out
        {"tensión normal", 3, false, "tensión normal"},
        {"a b c d e", 33333, false, "a b c d e"},
        // nothing to cut
        {"", -333, false, ""},
        {"", 3333, true, ""},
        {"texto libre", 0, false, "texto libre"},
        {"TEXTO", 0, true, "TEXTO"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Language::abbreviate(c.text, c.code, c.reversed), c.result) << c.text << " " << c.code;
}

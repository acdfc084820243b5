/*
 * Checks how FemInput reads single numbers, number lists and identifier lists, and how it explains
 * an expression it cannot use. The tests load text with text() and call readNumber, which returns
 * a status code, or readLinespace, which returns true on a fault. Both hand back through word the
 * text they stopped at, so a refusal can be reported. Some faults in lists, a zero step or too
 * many numbers, are thrown as errors instead. checkExpression turns a refused word into the
 * closing part of a message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kelo/core/Error.h"
#include "kelo/language/FemInput.h"
#include "kelo/language/Language.h"
#include "kelo/language/LanguageQor.h"
#include "language_test_support.h"

using kelo::FemInput;

namespace {

class InputNumbers : public kelo::test::InputTest {
protected:
    // Reads one list that must succeed and copies it into a std::vector, so that tests can compare
    // it with a literal. On a fault the offending word is printed; the local word hides the
    // fixture's member.
    std::vector<double> list(const std::string& t)
    {
        kelo::Vector<double> values;
        std::string word;
        EXPECT_FALSE(f.readLinespace(text(t), values, word)) << word;
        std::vector<double> copy;
        for (int i = 0; i < values.size(); ++i) copy.push_back(values[i]);
        return copy;
    }

    std::string word;
};

using kelo::test::errorOf;

// One call of readNumber: the input, whether a comma ends the word, and the expected status,
// value, word and unread remainder.
struct Read {
    const char* text;
    bool cutComma;
    int status;
    double value;
    const char* word;
    const char* rest;
};

// A word given to checkExpression, the text it must be replaced with, and whether a specific cause
// was found.
struct Diagnostic {
    const char* word;
    const char* rewritten;
    bool specific;
};

}  // namespace

TEST_F(InputNumbers, ReadNumberCutsTheWordAndEvaluates)
{
    addParameter("a", 3.0);
    // Comparison and logical signs and the colon end the word and stay unread, so a condition such
    // as a<=b can be read side by side. A comma does so just when cutComma is set; otherwise 1,2
    // is taken as one word and refused. Status 1 marks a plain number, 2 an evaluated expression,
    // 4 the x1 case and 512 a refusal.
    const Read cases[] = {
        {"1:10", false, 1, 1, "1", ":10"},
        {"a<=b", false, 2, 3, "a", "<=b"},
        {"2*a!=1", false, 2, 6, "2*a", "!=1"},
        {"1|2", false, 1, 1, "1", "|2"},
        {"1&2", false, 1, 1, "1", "&2"},
        {"x1=2", false, 4, 0, "x1", "=2"},
        {"1,2", false, 512, -1, "1,2", ""},
        {"1,2", true, 1, 1, "1", ",2"},
        {"  $ c\r\n 7 8", false, 1, 7, "7", " 8"},
        {"PUNTOS 1", false, 512, -1, "PUNTOS", " 1"},
        {"*2", false, 512, -1, "*2", ""},
        {"", false, 512, -1, "", ""},
        {"foo", false, 512, -1, "foo", ""},
    };
    for (const Read& c : cases) {
        SCOPED_TRACE(c.text);
        double value = -1.0;
        std::stringstream& s = text(c.text);
        EXPECT_EQ(f.readNumber(s, value, word, false, true, c.cutComma), c.status);
        // Refused rows have no value to compare; their -1 is a filler.
        if (c.status != 512) {
            EXPECT_EQ(value, c.value);
        }
        EXPECT_EQ(word, c.word);
        EXPECT_EQ(rest(), c.rest);
    }
}

TEST_F(InputNumbers, ReadNumberRunsControlStatementsWhenAsked)
{
    double value = 0.0;
    // The condition 1 == 2 is false, so the 5 is skipped and the number comes from the ELSE
    // branch.
    EXPECT_EQ(f.readNumber(text("IF 1 == 2\r\n 5\r\nELSE\r\n 6\r\nEND"), value, word, true, true, false), 1);
    EXPECT_EQ(value, 6.0);
}

TEST_F(InputNumbers, IntAndBoolForms)
{
    // Halves round away from zero: 2.5 gives 3 and -0.5 gives -1. The range is checked on the
    // rounded value, so 2147483647.5 becomes 2147483648 and is refused. The 99 set before each
    // read shows that a refusal leaves the target alone.
    struct IntCase {
        const char* text;
        int status;
        int value;
    } cases[] = {{"2.5", 1, 3},    {"-2.5", 1, -3},     {"2.49", 1, 2},          {"pi", 2, 3},
                 {"-0.5", 1, -1},  {"2147483647", 1, 2147483647},               {"-2147483648", 1, -2147483647 - 1},
                 // beyond the int range: not a value of an int field
                 {"3e9", 512, 99}, {"2147483647.5", 512, 99},                    {"-2147483648.5", 512, 99}};
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.text);
        int value = 99;
        EXPECT_EQ(f.readNumber(text(c.text), value, word, false, true, false), c.status);
        EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(word, "-2147483648.5");
    // Nothing stays remembered pointing at the temporary.
    EXPECT_TRUE(f.expression_.rememberedTexts_.empty());
    EXPECT_TRUE(f.expression_.rememberedTargets_.empty());

    bool flag = true;
    EXPECT_EQ(f.readNumber(text("0"), flag, word, false, true, false), 1);
    EXPECT_FALSE(flag);
    // Whatever is not zero is true; cutting 0.5 to an integer first would make it false.
    EXPECT_EQ(f.readNumber(text("0.5"), flag, word, false, true, false), 1);
    EXPECT_TRUE(flag);
    // x1 gives status 4 for a bool as for a double, and again nothing may stay remembered.
    EXPECT_EQ(f.readNumber(text("x1"), flag, word, false, true, false), 4);
    EXPECT_TRUE(f.expression_.rememberedTexts_.empty());
}

TEST_F(InputNumbers, PlainExtractionNeedsANumber)
{
    double value = -1.0;
    EXPECT_EQ(f.readNumber(text(" \r\n 12.5e1 x"), value, word, true, false, false), 1);
    EXPECT_EQ(value, 125.0);
    // The stream holds no number: a failed read naming what stood there, the value untouched.
    EXPECT_EQ(f.readNumber(f.input_, value, word, true, false, false), 512);
    EXPECT_EQ(value, 125.0);
    EXPECT_EQ(word, "x");
    EXPECT_EQ(f.readNumber(text(""), value, word, true, false, false), 512);

    int n = 7;
    EXPECT_EQ(f.readNumber(text("1e10"), n, word, true, false, false), 512);
    EXPECT_EQ(n, 7);
    // The word is the number written out again, not the text of the input, which was 1e10.
    EXPECT_EQ(word, "1e+10");
    EXPECT_EQ(f.readNumber(text("-4.5"), n, word, true, false, false), 1);
    EXPECT_EQ(n, -5);
}

TEST_F(InputNumbers, CheckExpressionDiagnostics)
{
    const Diagnostic withoutParameters[] = {
        {"a+*b", " con parámetro inexistente [a]", true},
        {"a;b", " con carácter no permitido [;]", true},
        {"a&b", " con carácter no permitido [&&]", true},
        {"&&", " con carácter no permitido [&&]", true},
        {"0abc", " con número incorrecto [0abc]", true},
        {"a.b", " con parámetro incorrecto [a.b]", true},
        {"sen+1", " con función [sen] sin paréntesis", true},
        {"sin*2", " con función [sin] sin paréntesis", true},
        {"foo(1)", " con función inexistente [foo]", true},
        {"foo+1", " con parámetro inexistente [foo]", true},
        {"máx(1,b)", " con carácter no permitido [,]", true},
        {"1//2", " con dos operadores unidos [/ y /]", true},
        {"2*-3", " con dos operadores unidos [* y -]", true},
        {"2abc", " no válido [2abc]", false},
        {"1.5.2", " no válido [1.5.2]", false},
        {"pi*x1", " no válido [pi*x1]", false},
        {"LIBRE", " no válido [LIBRE]", false},
        {"", " no válido []", false},
    };
    // The word is both input and output, hence the copy in w. The second argument is the wording
    // used when no specific cause is found, and the result is then false.
    for (const Diagnostic& c : withoutParameters) {
        SCOPED_TRACE(c.word);
        std::string w = c.word;
        EXPECT_EQ(f.checkExpression(w, "no válido"), c.specific);
        EXPECT_EQ(w, c.rewritten);
    }
    // The same word now gives another message: while a was unknown that was reported first, and
    // with a defined the two adjoining operators come to light.
    addParameter("a", 1.0);
    std::string w = "a+*b";
    EXPECT_TRUE(f.checkExpression(w, "no válido"));
    EXPECT_EQ(w, " con dos operadores unidos [+ y *]");
    w = "a+1";
    // False does not mean that the word is wrong: a+1 is a good expression here and still gets the
    // general wording.
    EXPECT_FALSE(f.checkExpression(w, "incorrectas"));
    EXPECT_EQ(w, " incorrectas [a+1]");
}

TEST_F(InputNumbers, Lists)
{
    // A part is first:last:step with a step of 1 by default. A range that runs against its step,
    // such as 5:1, is empty and no fault.
    EXPECT_EQ(list("1:5,7"), (std::vector<double>{1, 2, 3, 4, 5, 7}));
    EXPECT_EQ(list("10:1:-3"), (std::vector<double>{10, 7, 4, 1}));
    EXPECT_EQ(list("5:1"), (std::vector<double>{}));
    EXPECT_EQ(list("1 : 3 , 5\t,\t2*3"), (std::vector<double>{1, 2, 3, 5, 6}));
    EXPECT_EQ(list("4"), (std::vector<double>{4}));

    // The last part allows for the rounding of its sums; a part before a comma does not.
    std::vector<double> last = list("0:0.3:0.1");
    ASSERT_EQ(last.size(), 4u);
    EXPECT_EQ(last[3], 0.1 + 0.1 + 0.1);
    EXPECT_EQ(list("0:0.3:0.1,5"), (std::vector<double>{0, 0.1, 0.1 + 0.1, 5}));
    std::vector<double> around = list("-1:1:0.2");
    // The size must be asserted before indexing, because an EXPECT would go on and read past the
    // end.
    ASSERT_EQ(around.size(), 11u);
    // Five steps of 0.2 from -1 leave a tiny remainder in binary arithmetic. The last part turns
    // it into exactly 0, while a part before a comma keeps it.
    EXPECT_EQ(around[5], 0.0);
    std::vector<double> before = list("-1:1:0.2,9");
    ASSERT_GE(before.size(), 6u);
    EXPECT_NE(before[5], 0.0);
    EXPECT_LT(std::abs(before[5]), 1e-12);

    // The list ends before anything that is no separator, which stays unread.
    list("1:3 PUNTOS");
    EXPECT_EQ(rest(), " PUNTOS");

    // Values go after what the list held.
    kelo::Vector<double> values(1, 9.0);
    EXPECT_FALSE(f.readLinespace(text("1,2"), values, word));
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[0], 9.0);
    EXPECT_EQ(values[2], 2.0);
}

TEST_F(InputNumbers, ListFaults)
{
    struct Fault {
        const char* text;
        // word names the place of the fault: a fourth part is refused at 3:, and a separator with
        // nothing after it on its line is given with the number before it.
        const char* word;
    } faults[] = {{"1:2:3:4", "3:"}, {"1:", "1:"},   {"1,", "1,"},     {"1,\r\n2", "1,"}, {"1 : $", "1:"},
                  {"x1", "x1"},      {"1:x1", "x1"}, {"1,foo", "foo"}, {"PUNTOS", "PUNTOS"}};
    for (const Fault& c : faults) {
        SCOPED_TRACE(c.text);
        kelo::Vector<double> values;
        EXPECT_TRUE(f.readLinespace(text(c.text), values, word));
        EXPECT_EQ(word, c.word);
        // Even where a good number came first, as in 1,foo, nothing of a faulty list is stored.
        EXPECT_EQ(values.size(), 0);
    }
    kelo::Vector<double> values;
    // A zero step would not advance, so it is thrown as an error. The second case shows that the
    // step is evaluated first, while the message quotes it as written.
    EXPECT_EQ(errorOf([&] { f.readLinespace(text("1:10:0"), values, word); }),
              "Error en datos: Vector (:0] con incremento nulo");
    EXPECT_EQ(errorOf([&] { f.readLinespace(text("1:10:1-1"), values, word); }),
              "Error en datos: Vector (:1-1] con incremento nulo");
}

// A list holds at most 10^7 numbers, those the caller's list already holds included; a longer one is refused
// before it is filled (a part is counted first).
TEST_F(InputNumbers, ListsAreCapped)
{
    const std::string cap = "Error en datos: Vector con más de 10000000 elementos";
    // The rows sit on both sides of the cap. 5000000 + 5000001 is one too many across two parts,
    // 0:1:1e-7 counts both ends and so has 10000001 numbers, and 9999999 fits with one number held
    // but not with two. Near 1e20 neighbouring doubles lie 16384 apart, so adding 1 changes
    // nothing.
    const struct {
        const char* text;
        int before;      // numbers the list holds already
        int size;        // what it holds after, or -1 refused
    } cases[] = {
        {"1:10000000", 0, 10000000},
        {"1:10000001", 0, -1},
        {"1:1e15", 0, -1},
        {"10000001:1:-1", 0, -1},
        {"1:5000000,1:5000001", 0, -1},
        {"1:1e15,5", 0, -1},
        {"0:1:1e-7", 0, -1},
        {"1:9999999", 1, 10000000},
        {"1:9999999", 2, -1},
        // A step too small to move the value would repeat it for ever.
        {"1e20:1e20+1e6", 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        kelo::Vector<double> values(c.before, 0.0);
        if (c.size < 0) {
            EXPECT_EQ(errorOf([&] { f.readLinespace(text(c.text), values, word); }), cap);
            // A refusal must leave the caller's list at its earlier length.
            EXPECT_EQ(values.size(), c.before);
        } else {
            EXPECT_FALSE(f.readLinespace(text(c.text), values, word));
            EXPECT_EQ(values.size(), c.size);
        }
    }
}

TEST_F(InputNumbers, IdentifierLists)
{
    kelo::Vector<int> ids;
    // Set to true beforehand so that the check below proves the call cleared it.
    bool all = true;
    // The range runs in doubles, 1.7 and 2.7, with 3.7 beyond 3.2. Identifiers are then cut
    // towards zero, giving 1, 2 and -2, unlike the rounding readNumber does for an int.
    EXPECT_FALSE(f.readLinespace(text("1.7:3.2, -2.9"), ids, word, all));
    EXPECT_FALSE(all);
    ASSERT_EQ(ids.size(), 3);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 2);
    EXPECT_EQ(ids[2], -2);

    for (const char* keyword : {"TODOS", "todas", "ALL"}) {
        SCOPED_TRACE(keyword);
        all = false;
        EXPECT_FALSE(f.readLinespace(text(keyword), ids, word, all));
        EXPECT_TRUE(all);
    }
    // Other keywords do not stand for a list; the word is taken from the stream and returned as
    // the fault.
    EXPECT_TRUE(f.readLinespace(text("LIBRE 3"), ids, word, all));
    EXPECT_EQ(word, "LIBRE");
    EXPECT_EQ(rest(), " 3");
    EXPECT_TRUE(f.readLinespace(text("1:"), ids, word, all));
    EXPECT_EQ(word, "1:");
    // Identifiers beyond the int range are not identifiers.
    EXPECT_TRUE(f.readLinespace(text("1,3e9"), ids, word, all));
    EXPECT_EQ(word, "3e+09");
    // Still the three from the first list: neither the keywords for the whole set nor the faulty
    // lists changed ids.
    EXPECT_EQ(ids.size(), 3);
}

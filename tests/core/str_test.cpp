/*
 * Pins down how the Str helpers treat Spanish text and numbers, from single characters to whole
 * result listings. Most tests walk a table of inputs and expected outputs and attach the input to
 * the failure message. Accented letters are written as single char literals, so the tests need a
 * one-byte execution character set in which ñ is 0xF1. Two pieces of global state matter: the text
 * buffer that strupr returns, which the next strupr overwrites, and the interface language, which
 * a scoped guard changes for one case at a time.
 */
#include "kelo/core/Str.h"

#include "kelo/core/LanguageSetting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using kelo::Str;

namespace {

// Sets the interface language for one test and restores it after.
class Language {
public:
    // The initializer list runs before the body, so saved_ holds the old language by the time the
    // new one is written.
    explicit Language(int language) : saved_(kelo::LanguageSetting::language_) {
        kelo::LanguageSetting::language_ = language;
    }
    // Runs on every way out of the scope, including a failed ASSERT or an exception, so no later
    // test inherits the language.
    ~Language() { kelo::LanguageSetting::language_ = saved_; }

private:
    int saved_;
};

// Makes a text readable in a failure message whatever the console encoding: printable ASCII stays,
// any other byte becomes its decimal code, so "AÑO" shows as "A<209>O".
std::string bytes(const std::string& text) {
    std::string shown;
    // Reading through unsigned char keeps bytes above 0x7F positive: ñ gives 241, where a signed
    // char would give -15 and pass for a control character.
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) shown += static_cast<char>(c);
        else shown += "<" + std::to_string(c) + ">";
    }
    return shown;
}

}  // namespace

// Letters are A to Z, the accented vowels á é í ó ú and ñ, in both cases. Foreign letters such as
// ü, à and ç are not letters, and toupper hands them back unchanged. isTilde is true for ñ as well
// as for the accented vowels.
TEST(Str, LettersAreTheSpanishOnes) {
    struct Case {
        char c;
        bool alpha, tilde, upper;
        char upperCase;
    } cases[] = {
        {'a', true, false, false, 'A'},   {'Z', true, false, true, 'Z'},   {'7', false, false, false, '7'},
        {'_', false, false, false, '_'},  {'ñ', true, true, false, 'Ñ'},  {'Ñ', true, true, true, 'Ñ'},
        {'á', true, true, false, 'Á'},    {'Ú', true, true, true, 'Ú'},    {'ü', false, false, false, 'ü'},
        {'à', false, false, false, 'à'},  {'ç', false, false, false, 'ç'}, {'\xA0', false, false, false, '\xA0'},
    };
    for (const auto& c : cases) {
        // A raw accented char could be unreadable in the log, so the trace gives its code from 0
        // to 255.
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.c)));
        EXPECT_EQ(Str::isalpha(c.c), c.alpha);
        EXPECT_EQ(Str::isTilde(c.c), c.tilde);
        EXPECT_EQ(Str::isupper(c.c), c.upper);
        EXPECT_EQ(Str::toupper(c.c), c.upperCase);
    }
    EXPECT_TRUE(Str::isalnum('7'));
    EXPECT_FALSE(Str::isalnum('-'));
    EXPECT_TRUE(Str::anyAlpha("12 ñ"));
    EXPECT_FALSE(Str::anyAlpha("12 ü_"));
    EXPECT_TRUE(Str::anyTilde("canción"));
    EXPECT_FALSE(Str::anyTilde("cancion"));
}

TEST(Str, UpperCaseAndAccentsGoThroughTheSharedBuffer) {
    // The returned pointer is the shared buffer itself, not a copy, so its text has to be checked
    // before another strupr replaces it.
    const char* upper = Str::strupr("niño ü ç á-b_1");
    EXPECT_EQ(upper, Str::string_.c_str());
    EXPECT_STREQ(upper, "NIÑO ü ç Á-B_1");

    // The flag decides about ñ alone: false strips only the vowels, true also turns ñ into n. Case
    // is kept either way.
    EXPECT_EQ(Str::offTilde("Ángulo ÉXITO índice óvalo Último ñandú", false),
              "Angulo EXITO indice ovalo Ultimo ñandu");
    EXPECT_EQ(Str::offTilde("AÑO año", true), "ANO ano");
    EXPECT_EQ(Str::offTilde('Ñ', false), 'Ñ');
    EXPECT_EQ(Str::offTilde('ú', false), 'u');

    // 0x0141 keeps only 0x41, which is 'A'. Characters beyond one byte are therefore cut down, not
    // rejected.
    const wchar_t wide[] = {L'a', 0x00F1, 0x0141, 0};  // the low byte of each unit
    EXPECT_STREQ(Str::wstr2str(wide), "añA");
    const char16_t wide16[] = {u'ñ', u'o', 0};
    EXPECT_STREQ(Str::wstr2str(wide16), "ño");
    const char* narrow = "texto";
    // Both sides are char pointers, so this compares addresses: narrow text passes through without
    // being copied.
    EXPECT_EQ(Str::wstr2str(narrow), narrow);
}

// The order ignores case and vowel accents, treats an underscore as a space and skips hyphens. Ñ
// stands between N and O, so "CANA" < "CAÑA" < "CAPA", and a text that is the beginning of another
// comes first. The result is exactly -1, 0 or 1, which the swapped comparison below relies on.
TEST(Str, KeywordOrderIsSpanish) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"nodo", "NODO", 0},        {"ANCHO", "AÑO", -1},       {"AÑO", "ANZUELO", 1},
        {"CASA", "CAÑA", 1},        {"NUDO", "ÑU", -1},         {"B", "a", 1},
        {"CANA", "CAÑA", -1},       {"CAÑA", "CAPA", -1},       {"MANZANA", "MAÑANA", -1},
        {"carga_total", "carga total", 0},                      {"pre-carga", "precarga", 0},
        {"Á", "a", 0},              {"ÁREA", "AREAS", -1},      {"", "A", -1},
        {"AÑOÑ", "AÑOZ", 1},  // a later Ñ keeps its byte and sorts after every plain letter
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Str::strcmp(c.a, c.b), c.order) << bytes(c.a) << " / " << bytes(c.b);
        // Swapping the texts must flip the sign, otherwise a sort using this order could give
        // inconsistent results.
        EXPECT_EQ(Str::strcmp(c.b, c.a), -c.order) << bytes(c.b) << " / " << bytes(c.a);
    }
    // Either text may come from the shared buffer.
    EXPECT_EQ(Str::strcmp("nodo", Str::strupr("nodo")), 0);
}

// Units scale in steps of 1000, so 2048 bytes are 2.05 kbytes. Below the first step bytes and
// flops lose their fraction by truncation toward zero: 999.9 gives 999 and -5.7 gives -5. Times
// are given in seconds, with months of 30 days and years of 365: 5184000 s are 60 days, hence "2
// mes". A negative time falls through to the smallest unit.
TEST(Str, NumbersWithUnits) {
    struct Case {
        double x;
        // Notation 0 is general, 1 fixed and 2 scientific; in 0 and 2 a precision of 0 means the
        // default six digits. Unit 0 adds nothing, 1 is bytes, 2 flops and 3 time; any other unit
        // gives an empty text.
        int precision, width, notation, unit;
        const char* text;
    } cases[] = {
        {1234567.0, 0, 0, 0, 0, "1.23457e+06"},
        {0.5, 0, 0, 0, 0, "0.5"},
        {1e-7, 0, 0, 0, 0, "1e-07"},
        {0.0001, 0, 0, 0, 0, "0.0001"},
        {1.0, 2, 8, 1, 0, "    1.00"},
        {2.5, 0, 0, 1, 0, "2"},  // fixed with no decimals rounds half to even, as printf does
        {1234.5, 0, 0, 2, 0, "1.234500e+03"},
        {-3.25, 3, 0, 2, 0, "-3.250e+00"},
        {2048.0, 3, 0, 0, 1, "2.05 kbytes"},
        {999.9, 3, 0, 0, 1, "999 bytes"},
        {999.9, 3, 6, 0, 1, "   999 bytes"},  // the width pads the number, never the unit
        {3.5e9, 3, 0, 0, 1, "3.5 Gbytes"},
        {1e24, 3, 0, 0, 1, "1 Ybytes"},
        {3e27, 3, 0, 0, 1, "3e+03 Ybytes"},  // from 1e27 on one digit
        {5e6, 3, 0, 0, 2, "5 Mflops"},
        {12.9, 3, 0, 0, 2, "12 flops"},
        {-5.7, 3, 0, 0, 2, "-5 flops"},
        {90.0, 3, 0, 0, 3, "1.5 min"},
        {0.0, 3, 0, 0, 3, "0 ns"},
        {-1.0, 3, 0, 0, 3, "-1e+09 ns"},
        {0.25, 3, 0, 0, 3, "250 ms"},
        {2.5e-5, 3, 0, 0, 3, "25 µs"},
        {7200.0, 3, 0, 0, 3, "2 h"},
        {172800.0, 3, 0, 0, 3, "2 día"},
        {5184000.0, 3, 0, 0, 3, "2 mes"},
        {63072000.0, 3, 0, 0, 3, "2 año"},
        {6.3072e9, 3, 0, 0, 3, "2 sig"},
        {6.3072e10, 3, 0, 0, 3, "2 mil"},
        {6.3072e13, 3, 0, 0, 3, "2e+03 mil"},  // from a thousand "mil" on one digit
        {NAN, 3, 0, 0, 1, "nan bytes"},
        {-INFINITY, 0, 0, 0, 0, "-inf"},
        {1.0, 3, 0, 0, 4, ""},
        {1.0, 3, 0, 0, -1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Str::format(c.x, c.precision, c.width, c.notation, c.unit), c.text)
            << c.x << " " << c.precision << " " << c.width << " " << c.notation << " " << c.unit;
    }
    // For whole numbers and texts the second argument is a minimum width: shorter values are
    // padded on the left, longer ones are never cut. Five thousand million does not fit in 32
    // bits, so it must reach a 64-bit overload.
    EXPECT_EQ(Str::format(5, 4), "   5");
    EXPECT_EQ(Str::format(-12345, 3), "-12345");
    EXPECT_EQ(Str::format(5000000000LL, 0), "5000000000");
    EXPECT_EQ(Str::format(std::string("ab"), 5, '*'), "***ab");
    EXPECT_EQ(Str::format(std::string("abcdef"), 5, '*'), "abcdef");
}

TEST(Str, ColumnsStandRightAlignedBehindTheirMark) {
    // Each width includes the mark: four spaces, the mark and "1" make 6. The expected literal is
    // split after \xA0 because a hex escape swallows every hex digit that follows, and "\xA01"
    // would be a single character.
    EXPECT_EQ(Str::textTab(Str::columnMark_, true, 6, 10, 2, "1", "2.5"), "    \xA0" "1      \xA0" "2.5");
    EXPECT_EQ(Str::textTab('|', false, 3, 4, 2, "a", "b"), "|a |b  ");
    EXPECT_EQ(Str::textTab('|', true, 2, 2, 2, "long", "x"), "|long|x");  // never cut
    // The count decides how many columns are written, so the second text is ignored.
    EXPECT_EQ(Str::textTab('|', true, 3, 3, 1, "a", "unused"), " |a");
}

// A match must not touch another letter on either side, except for one plural S behind it: "NODOS"
// matches, "NODOSX" does not. Accented letters and Ñ count as letters, while underscores and full
// stops end a word. Case matters, and a rejected place does not end the search, so "ANODO NODO"
// gives 6.
TEST(Str, WholeWordSearch) {
    struct Case {
        const char* text;
        const char* word;
        std::string::size_type at;
    } cases[] = {
        {"NODO_1", "NODO", 0},
        {"LAS CARGAS DE NODO", "NODO", 14},
        {"NODOS Y BARRAS", "NODO", 0},
        {"ANODO NODO", "NODO", 6},
        {"UN NODOS", "NODO", 3},
        {"CARGAS", "CARGA", 0},
        {"XNODO", "NODO", std::string::npos},
        {"NODOSX", "NODO", std::string::npos},
        {"NODOÁ", "NODO", std::string::npos},
        {"Nodo", "NODO", std::string::npos},
        {"ÑNODO NODO.", "NODO", 6},
    };
    for (const auto& c : cases) EXPECT_EQ(Str::findWord(c.text, c.word), c.at) << bytes(c.text);
}

// Word replacement follows the same plural rule as findWord and swaps only the word, leaving its S
// in place: NODOS becomes NODES, and removing "barra" from "barras" leaves "s".
TEST(Str, ReplaceTextsAndWords) {
    struct Case {
        bool words;
        std::string text, find, replacement, result;
    } cases[] = {
        {false, "sin cambio", "xyz", "a", "sin cambio"},
        {false, "a     b  c", "  ", " ", "a b c"},  // every pass starts again: runs collapse
        {false, "abc", "b", "", "ac"},
        {true, "NODOS Y NODO", "NODO", "NODE", "NODES Y NODE"},
        {true, "NODOX XNODO", "NODO", "NODE", "NODOX XNODO"},
        {true, "la barra y las barras", "barra", "", "la  y las s"},
        // An empty searched text changes nothing, and a replacement holding the searched text ends.
        {false, "abc", "", "x", "abc"},
        {true, "abc", "", "x", "abc"},
        {false, "a.b.", ".", "..", "a..b.."},
        {true, "NODO y NODOS", "NODO", "NODO 1", "NODO 1 y NODO 1S"},
    };
    for (const auto& c : cases) {
        // Both functions change their argument in place, so each case works on a copy and the
        // original stays available for the message.
        std::string text = c.text;
        if (c.words) Str::replaceWords(text, c.find, c.replacement);
        else Str::replaceTexts(text, c.find, c.replacement);
        EXPECT_EQ(text, c.result) << c.text << " / " << c.find;
    }
}

// Replacing in one pass gives what replacing the first occurrence pass after pass gives (searching again from
// the start, or behind the replacement when it holds the searched text), on every text of a small alphabet
// where occurrences overlap, cascade and run into each other.
TEST(Str, ReplaceTextsInOnePassAsPassAfterPass) {
    const auto passes = [](std::string text, const std::string& find, const std::string& replacement) {
        // Without this distinction "a" -> "aa" would find its own result forever. Continuing
        // behind the replacement makes every such pair end.
        const bool holds = replacement.find(find) != std::string::npos;
        for (std::size_t at = text.find(find); at != std::string::npos;
             at = text.find(find, holds ? at + replacement.size() : 0))
            text.replace(at, find.size(), replacement);
        return text;
    };
    // Each pair has to come to an end under the slow method. "aab" -> "ab" shows the cascade:
    // "aaab" becomes "aab", whose new occurrence then gives "ab".
    const struct {
        const char* find;
        const char* replacement;
    } pairs[] = {{"  ", " "}, {"ab", "a"}, {"ab", "b"}, {"aba", "b"}, {"aa", ""}, {"ab", "ba"}, {"a", "aa"},
                 {"ab", "abab"}, {"b", "a"}, {"aab", "ab"}, {"bab", "b"}, {"ab", "aab"}};
    for (const auto& p : pairs) {
        // Lengths 0 to 9 give 1023 texts for each pair, the empty one included.
        for (int length = 0; length <= 9; ++length)
            for (int bits = 0; bits < (1 << length); ++bits) {
                std::string text;
                // Each bit chooses one letter, lowest bit first: length 3 with bits 2 gives "aba".
                // A pair that searches for spaces gets spaces in place of 'a', otherwise it would
                // never match.
                for (int k = 0; k < length; ++k) text += (bits >> k) & 1 ? 'b' : (p.find[0] == ' ' ? ' ' : 'a');
                const std::string expected = passes(text, p.find, p.replacement);
                std::string result = text;
                Str::replaceTexts(result, p.find, p.replacement);
                // ASSERT ends the test at the first difference, since one wrong rule could
                // otherwise print thousands of failures.
                ASSERT_EQ(result, expected) << "[" << text << "] " << p.find << " -> " << p.replacement;
            }
    }
}

// Without finish a column mark just becomes a space. With it, marks become tabs, runs of spaces
// shrink to one and spaces beside a mark go, while a space before the line end stays. A missing
// line feed is added, except to an empty text. Language 0 turns the decimal point into a comma.
TEST(Str, ResultsTextsBecomeTabSeparatedLines) {
    const std::string mark(1, Str::columnMark_);
    struct Case {
        int language;
        bool finish;
        std::string text, result;
    } cases[] = {
        {1, false, "a" + mark + "1.5", "a 1.5"},
        {1, true, "a  b" + mark + " c " + mark + "d \n", "a b\tc\td \n"},
        // A last line without a line end keeps its last character and gets the line feed.
        {1, true, "a  b" + mark + " c " + mark + "d x", "a b\tc\td x\n"},
        {1, true, "x", "x\n"},
        {1, true, "\n", "\n"},
        {1, true, "", ""},
        {1, true, "1.5" + mark + "2.5\r\n", "1.5\t2.5\r\n"},
        {1, true, "1.5\r", "1.5\n"},
        {0, true, "1.5" + mark + "2.5\n", "1,5\t2,5\n"},
        {2, true, "1.5\n", "1.5\n"},  // any language but Spanish keeps the dot
    };
    for (const auto& c : cases) {
        // Declared inside the loop, so the previous language is back before the next case starts.
        Language language(c.language);
        std::string text = c.text;
        Str::convertText(text, c.finish);
        // Escaping both sides makes tabs and line ends visible: a tab shows as <9>, a carriage
        // return as <13>.
        EXPECT_EQ(bytes(text), bytes(c.result)) << bytes(c.text);
    }
    // The last guard is gone by now, so this checks the restoring. It takes for granted that the
    // language was 1 when the test began.
    EXPECT_EQ(kelo::LanguageSetting::language_, 1);
}

/*
 * Checks how Error builds its message from pieces of text and numbers, and what it keeps beside
 * it: a kind and an optional pointer to an object. The last int is the kind, unless a pointer
 * follows it; the arguments before it are joined in order. The static assertions fix which
 * argument lists compile at all, the tests what the accepted ones produce. An Error is thrown and
 * caught as its own type, and its copies must stand alone.
 */
#include "kelo/core/Error.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <exception>
#include <string>
#include <type_traits>
#include <vector>

using kelo::Error;

// Overload rules that keep a call from silently building another message than the one it reads as.
static_assert(!std::is_default_constructible_v<Error>);
// A handler for std::exception therefore does not catch an Error; it needs a handler of its own.
static_assert(!std::is_base_of_v<std::exception, Error>);
// Text, int, text and kind need a fifth argument, a pointer that may be null. Without it the call
// does not compile, as the next but one assertion shows, while a real number in second place works
// without the pointer.
static_assert(std::is_constructible_v<Error, const char*, int, const char*, int, std::nullptr_t>);
static_assert(std::is_constructible_v<Error, const char*, int, const char*, int, void*>);
static_assert(!std::is_constructible_v<Error, const char*, int, const char*, int>);
static_assert(!std::is_constructible_v<Error, const char*, long long, const char*, int>);
static_assert(std::is_constructible_v<Error, const char*, double, const char*, int>);

// Just the last int is taken as the kind: Error("a", 1, "b", 2, 3) gives the text "a1b2" and the
// kind 3. A new overload must leave each of these calls with the same reading.
TEST(Error, EveryPatternJoinsItsPiecesInOrder) {
    struct Case {
        Error error;
        const char* message;
        int kind;
    };
    // Too big for 32 bits: cut down to an int it would print as 705032704, so the cases show that
    // the whole value gets through.
    const long long big = 5000000000LL;
    const std::vector<Case> cases = {
        {Error(3), "", 3},
        {Error("a", 2), "a", 2},
        {Error("a", "b", 1), "ab", 1},
        {Error("a", "b", "c", 3), "abc", 3},
        {Error("a", "b", "c", "d", 3), "abcd", 3},
        {Error("a", "b", "c", "d", "e", 3), "abcde", 3},
        {Error("a", "b", "c", "d", "e", "f", 3), "abcdef", 3},
        {Error("a", "b", "c", "d", "e", "f", "g", 3), "abcdefg", 3},
        {Error("a", -7, 3), "a-7", 3},
        {Error("Error en asignación de memoria: Vector con ", -5, " elementos", 4, nullptr),
         "Error en asignación de memoria: Vector con -5 elementos", 4},
        {Error("a", 1, "b", "c", 3), "a1bc", 3},
        {Error("a", 0.25, "b", 3), "a0.25b", 3},
        {Error("a", 1, "b", 2, 3), "a1b2", 3},
        {Error("a", 1, "b", 2, "c", 3), "a1b2c", 3},
        {Error("a", 1, "b", big, "c", 3), "a1b5000000000c", 3},
        {Error("a", 1, "b", 2, "c", "d", 3), "a1b2cd", 3},
        {Error("a", 1, "b", 2.5, "c", 3), "a1b2.5c", 3},
        {Error("a", "b", "c", 1, "d", 3), "abc1d", 3},
        {Error("a", 1, "b", "c", "d", 3), "a1bcd", 3},
        {Error("a", 1, "b", 2, "c", 3, "d", 3), "a1b2c3d", 3},
        {Error("a", 1, "b", big, "c", -big, "d", 3), "a1b5000000000c-5000000000d", 3},
        {Error("a", 1, "b", 1e6, "c", 1e-7, "d", 3), "a1b1e+06c1e-07d", 3},
        {Error("a", 1, "b", 2, "c", 3, "d", "e", 3), "a1b2c3de", 3},
        {Error("a", 1, "b", 2, "c", 3, "d", 4, "e", 3), "a1b2c3d4e", 3},
        {Error("a", 1, "b", 2, "c", 3, "d", 4, "e", 5, "f", 3), "a1b2c3d4e5f", 3},
        {Error("a", 1, "b", 2, "c", "d", "e", 3), "a1b2cde", 3},
        {Error("a", "b", "c", 1, "d", "e", 3), "abc1de", 3},
        {Error("a", "b", "c", 1, "d", 2, "e", 3), "abc1d2e", 3},
        {Error("a", "b", "c", "d", "e", 1, "f", 3), "abcde1f", 3},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Patterns are counted from 1 in the order of the table, so pattern 1 is Error(3) with its
        // empty message.
        SCOPED_TRACE("pattern " + std::to_string(i + 1));
        EXPECT_EQ(cases[i].error.message_, cases[i].message);
        EXPECT_EQ(cases[i].error.kind_, cases[i].kind);
        EXPECT_EQ(cases[i].error.object_, nullptr);  // only a given pointer is ever stored
    }
}

// The texts follow the rule of printf's %g: six significant digits, no trailing zeros, and an
// exponent once it is below -4 or at least 6. So 0.0001 stays plain, 1e6 turns into 1e+06, and
// -1234567 is rounded to -1.23457e+06.
TEST(Error, RealsUseSixSignificantDigitsAndADot) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {{0.1, "0.1"},   {1e6, "1e+06"},          {1e-7, "1e-07"},  {2.0, "2"},
                 {1.0 / 3.0, "0.333333"}, {-1234567.0, "-1.23457e+06"}, {0.0001, "0.0001"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Error("[", c.value, "]", 3).message_, std::string("[") + c.text + "]") << c.value;
    }
}

TEST(Error, ObjectIsStoredOnlyByThePointerForm) {
    int model = 0;
    Error error("Error en datos: Punto [", 12, "] con tipo de elemento incorrecto", 3, &model);
    EXPECT_EQ(error.message_, "Error en datos: Punto [12] con tipo de elemento incorrecto");
    EXPECT_EQ(error.object_, &model);
    EXPECT_EQ(error.kind_, 3);
}

// The kind is not checked against a range; even -1 is kept.
TEST(Error, KindIsStoredUnchangedAndAPassedOnErrorLosesItsObject) {
    EXPECT_EQ(Error("x", 7).kind_, 7);
    EXPECT_EQ(Error("x", -1).kind_, -1);

    int model = 0;
    try {
        try {
            throw Error("Aviso en optimización: ", 1, " sin mejora", 2, &model);
        } catch (Error& caught) {
            // Builds a new Error from text and kind, so the pointer is left behind. A bare
            // `throw;` would pass on the same object with its pointer.
            throw Error(caught.message_, caught.kind_);
        }
    } catch (Error& passed) {
        EXPECT_EQ(passed.message_, "Aviso en optimización: 1 sin mejora");
        EXPECT_EQ(passed.kind_, 2);
        EXPECT_EQ(passed.object_, nullptr);
    }
}

TEST(Error, CopyOwnsItsTextAndNeverTouchesTheObject) {
    int model = 42;
    // The text is long enough to need storage outside the string object, and the original is
    // deleted before the copy is read. A copy that shared the storage would then read freed
    // memory.
    auto* first = new Error("texto largo que no cabe en el búfer corto de una cadena", 5, "", 3, &model);
    Error copy(*first);
    delete first;
    EXPECT_EQ(copy.message_, "texto largo que no cabe en el búfer corto de una cadena5");
    EXPECT_EQ(copy.object_, &model);
    // The error holds just the address of the model; deleting the original and copying it must
    // neither change nor free what it points to.
    EXPECT_EQ(model, 42);
}

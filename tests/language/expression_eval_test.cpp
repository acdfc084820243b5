#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kelo/core/Error.h"
#include "kelo/language/Expression.h"
#include "kelo/language/Language.h"
#include "kelo/language/LanguageFem.h"
#include "kelo/language/LanguageQor.h"
#include "tests/language/language_test_support.h"

using kelo::Expression;

namespace {

const double pi = 3.141592653589793;

class ExpressionEval : public testing::Test {
protected:
    void SetUp() override { kelo::test::useTrussVocabulary(); }

    // Appends a parameter the way a parameter reader does.
    int addParameter(const std::string& name, double value, int kind)
    {
        e.symbolValues_.push_back(value);
        e.symbolKinds_.push_back(kind);
        e.symbolNames_.push_back(name);
        return e.size() - 1;
    }

    Expression<double> e;
};

struct Value {
    const char* text;
    double value;
};

struct Thrown {
    const char* text;
    const char* message;
};

}  // namespace

TEST_F(ExpressionEval, PrecedenceAssociativityAndSigns)
{
    const Value cases[] = {
        {"2+3*4", 14},       {"2^3^2", 64},     {"-2^2", -4},       {"2*-3^2", 18},     {"-3^2", -9},
        {"2^-1", 0.5},       {"(-3)", -3},      {"+3", 3},          {".5", 0.5},        {"5.", 5},
        {"1e-3", 0.001},     {"2E+2", 200},     {"10-4-3", 3},      {"8/4/2", 1},       {"2*(3+4)", 14},
        {"--3", 3},          {"2--3", 5},       {"2-+3", -1},       {"1e2^2", 10000},   {"2^(1/2)", std::sqrt(2.0)},
        {"((1+2)*(3-1))^2", 36},                {"6/-2", -3},       {"2^-1^2", 0.25},
    };
    for (const Value& c : cases) {
        SCOPED_TRACE(c.text);
        double value = 0.0;
        int status = 0;
        ASSERT_FALSE(e.evaluate(c.text, value, status, nullptr, nullptr));
        EXPECT_DOUBLE_EQ(value, c.value);
        EXPECT_EQ(status, 1);
    }
    EXPECT_TRUE(e.rememberedTexts_.empty());
}

TEST_F(ExpressionEval, FunctionsInSpanishEnglishAndWithoutAccents)
{
    const Value cases[] = {
        {"sen()", std::sin(-1.0)}, {"abs()", 1},           {"abs(-2.5)", 2.5},      {"acos(1)", 0},
        {"asen(1)", pi / 2},       {"asin(1)", pi / 2},    {"atan(1)", pi / 4},     {"atan2(1,0)", pi / 2},
        {"atan2(0,-1)", pi},       {"cos(0)", 1},          {"ent(-2.7)", -2},       {"int(2.7)", 2},
        {"exp(0)", 1},             {"ln(1)", 0},           {"máx(1,2)", 2},         {"max(1,2)", 2},
        {"mín(1,2)", 1},           {"min(-1,2)", -1},      {"raíz(0)", 0},          {"sqrt(9)", 3},
        {"raiz(16)", 4},           {"redon(2.5)", 3},      {"round(2.49)", 2},      {"resto(7,-3)", 1},
        {"resto(-7,3)", -1},       {"resto(7.9,2.5)", 1},  {"mod(7,3)", 1},         {"sen(0)", 0},
        {"sin(0)", 0},             {"sgn(0)", 0},          {"sgn(-4)", -1},         {"sgn(3)", 1},
        {"tan(0)", 0},             {"2*máx(1,abs(-5))", 10},
        {"resto(-2147483648,-1)", 0},  // the one remainder that traps in 32 bits
    };
    for (const Value& c : cases) {
        SCOPED_TRACE(c.text);
        double value = 0.0;
        int status = 0;
        ASSERT_FALSE(e.evaluate(c.text, value, status, nullptr, nullptr));
        EXPECT_NEAR(value, c.value, 1e-15);
        EXPECT_EQ(status, 2);
    }
}

TEST_F(ExpressionEval, RedonRoundsHalvesAwayFromZeroOnBothSides)
{
    const Value cases[] = {{"redon(-0.7)", -1}, {"redon(-2.5)", -3}, {"redon(-2.7)", -3}, {"redon(-2.2)", -2},
                           {"redon(-0.5)", -1}, {"redon(0.5)", 1},   {"redon(-0.2)", 0}};
    for (const Value& c : cases) {
        SCOPED_TRACE(c.text);
        double value = 0.0;
        int status = 0;
        ASSERT_FALSE(e.evaluate(c.text, value, status, nullptr, nullptr));
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(ExpressionEval, SyntaxFaultsFailWithoutThrowingOrRemembering)
{
    addParameter("a", 2.0, 1);
    const char* texts[] = {"2e",     ".",       "1.2.3",  "2*-(3)", "2*-x1",  "1 +2",   "",       "a(2)",
                           "sen",    "desX(1)", "máx()",  "max(1)", "MAX(1,2)", "Sen(1)", "(1",   "1)",
                           "2*",     "foo(1)",  "1,2",    "2^",     "()",     "b",      "2e+",    "1x"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        double value = 0.0;
        int status = 77;
        EXPECT_TRUE(e.evaluate(text, value, status, nullptr, nullptr));
        EXPECT_EQ(status, 77);
        EXPECT_TRUE(e.rememberedTexts_.empty());
        EXPECT_TRUE(e.rememberedTargets_.empty());
    }
}

TEST_F(ExpressionEval, ArithmeticFaultsThrowDataErrors)
{
    const Thrown cases[] = {
        {"1/(2-2)", "Error en datos: Expresión con denominador nulo [1/(2-2)]"},
        {"1/0", "Error en datos: Expresión con denominador nulo [1/0]"},
        {"0/0", "Error en datos: Expresión con denominador nulo [0/0]"},
        {"0^0", "Error en datos: Expresión indeterminada [0^0]"},
        {"acos(1.5)", "Error en datos: Expresión [acos(1.5)] con función [acos] con argumento no válido"},
        {"asen(-2)", "Error en datos: Expresión [asen(-2)] con función [asen] con argumento no válido"},
        {"ln(0)", "Error en datos: Expresión [ln(0)] con función [ln] con argumento no válido"},
        {"raíz(-1)", "Error en datos: Expresión [raíz(-1)] con función [raíz] con argumento no válido"},
        {"sqrt(-1)", "Error en datos: Expresión [sqrt(-1)] con función [sqrt] con argumento no válido"},
        {"1+atan2(0,0)", "Error en datos: Expresión [1+atan2(0,0)] con función [atan2] con argumentos no válidos"},
        {"resto(5,0)", "Error en datos: Expresión [resto(5,0)] con función [resto] con argumentos no válidos"},
        {"resto(5,0.5)", "Error en datos: Expresión [resto(5,0.5)] con función [resto] con argumentos no válidos"},
        // integer conversions out of the int range
        {"ent(3e9)", "Error en datos: Expresión [ent(3e9)] con función [ent] con argumento no válido"},
        {"redon(-3e9)", "Error en datos: Expresión [redon(-3e9)] con función [redon] con argumento no válido"},
        {"mod(3e9,2)", "Error en datos: Expresión [mod(3e9,2)] con función [mod] con argumentos no válidos"},
        {"resto(2,-3e9)", "Error en datos: Expresión [resto(2,-3e9)] con función [resto] con argumentos no válidos"},
        // values that are not finite
        {"0^-1", "Error en datos: Expresión [0^-1] con valor no válido"},
        {"(-8)^(1/3)", "Error en datos: Expresión [(-8)^(1/3)] con valor no válido"},
        {"exp(1000)", "Error en datos: Expresión [exp(1000)] con valor no válido"},
        {"1e999", "Error en datos: Expresión [1e999] con valor no válido"},
        {"pi*1e308*10", "Error en datos: Expresión [pi*1e308*10] con valor no válido"},
    };
    for (const Thrown& c : cases) {
        SCOPED_TRACE(c.text);
        double value = 0.0;
        int status = 0;
        try {
            e.evaluate(c.text, value, status, nullptr, nullptr);
            ADD_FAILURE() << "no error";
        } catch (const kelo::Error& error) {
            EXPECT_EQ(error.kind_, 3);
            EXPECT_EQ(error.message_, c.message);
            EXPECT_EQ(error.object_, nullptr);
        }
        EXPECT_TRUE(e.rememberedTexts_.empty());
        EXPECT_TRUE(e.rememberedTargets_.empty());
    }
    double value = 0.0;
    int status = 0;
    EXPECT_FALSE(e.evaluate("ent(-2147483648.9)", value, status, nullptr, nullptr));
    EXPECT_EQ(value, -2147483648.0);
}

TEST_F(ExpressionEval, StatusAndRememberedTargets)
{
    addParameter("x", 0.0, 4);
    double constant = 0, named = 0, function = 0, variable = 0, dependent = 0;
    int status = 0;
    ASSERT_FALSE(e.evaluate("3", constant, status, nullptr, nullptr));
    EXPECT_EQ(status, 1);
    ASSERT_FALSE(e.evaluate("pi", named, status, nullptr, nullptr));
    EXPECT_EQ(status, 2);
    ASSERT_FALSE(e.evaluate("sen(1)", function, status, nullptr, nullptr));
    EXPECT_EQ(status, 2);
    ASSERT_FALSE(e.evaluate("x1", variable, status, nullptr, nullptr));
    EXPECT_EQ(status, 4);
    ASSERT_FALSE(e.evaluate("2*x", dependent, status, nullptr, nullptr));
    EXPECT_EQ(status, 4);
    ASSERT_EQ(e.rememberedTexts_.size(), 4u);
    EXPECT_EQ(e.rememberedTexts_[0], "pi");
    EXPECT_EQ(e.rememberedTargets_[0], &named);
    EXPECT_EQ(e.rememberedTexts_[3], "2*x");
    EXPECT_EQ(e.rememberedTargets_[3], &dependent);
}

TEST_F(ExpressionEval, ParameterNamedLikeAFunction)
{
    addParameter("sen", 5.0, 1);
    double value = 0.0;
    int status = 0;
    ASSERT_FALSE(e.evaluate("sen+1", value, status, nullptr, nullptr));
    EXPECT_EQ(value, 6.0);
    ASSERT_FALSE(e.evaluate("sen(0)", value, status, nullptr, nullptr));
    EXPECT_EQ(value, 0.0);
}

TEST_F(ExpressionEval, ActualizeRecomputesAndSumsSharedTargets)
{
    int a = addParameter("a", 1.0, 1);
    double twice = 0.0, shared = 0.0, withVariable = 0.0;
    int status = 0;
    ASSERT_FALSE(e.evaluate("a*2", twice, status, nullptr, nullptr));
    ASSERT_FALSE(e.evaluate("pi", shared, status, nullptr, nullptr));
    ASSERT_FALSE(e.evaluate("1+pi", shared, status, nullptr, nullptr));
    ASSERT_FALSE(e.evaluate("3*x1", withVariable, status, nullptr, nullptr));
    e.symbolValues_[std::size_t(a)] = 5.0;
    e.symbolValues_[0] = 2.0;
    e.actualize(nullptr, nullptr);
    EXPECT_EQ(twice, 10.0);
    EXPECT_DOUBLE_EQ(shared, 2 * pi + 1);
    EXPECT_EQ(withVariable, 6.0);

    // A recomputed value that is not finite is refused like a fresh one.
    e.symbolValues_[0] = 0.0;
    double inverse = 0.0;
    ASSERT_FALSE(e.evaluate("2^(x1-1)", inverse, status, nullptr, nullptr));
    e.symbolValues_[0] = 1e6;
    EXPECT_THROW(e.actualize(nullptr, nullptr), kelo::Error);
}

TEST_F(ExpressionEval, ClearKeepsTheBuiltInNamesAndRemoveLastForgetsItsTargets)
{
    addParameter("a", 1.0, 1);
    int b = addParameter("b", 2.0, 1);
    double value = 0.0;
    int status = 0;
    ASSERT_FALSE(e.evaluate("a+b", value, status, nullptr, nullptr));
    ASSERT_FALSE(e.evaluate("pi", e.symbolValues_[std::size_t(b)], status, nullptr, nullptr));
    e.removeLast();
    EXPECT_EQ(e.size(), 104);
    ASSERT_EQ(e.rememberedTexts_.size(), 1u);
    EXPECT_EQ(e.rememberedTargets_[0], &value);

    // A parameter reader appends the value slot first; removing it then takes the slot alone.
    e.symbolValues_.push_back(0.0);
    ASSERT_FALSE(e.evaluate("2*pi", e.symbolValues_.back(), status, nullptr, nullptr));
    e.removeLast();
    EXPECT_EQ(e.symbolValues_.size(), 104u);
    EXPECT_EQ(e.symbolNames_.size(), 104u);
    EXPECT_EQ(e.rememberedTexts_.size(), 1u);

    e.symbolValues_[0] = 7.0;
    e.clear();
    EXPECT_EQ(e.size(), 103);
    EXPECT_EQ(e.symbolValues_.size(), 103u);
    EXPECT_EQ(e.symbolKinds_.size(), 103u);
    EXPECT_TRUE(e.rememberedTexts_.empty());
    EXPECT_TRUE(e.rememberedTargets_.empty());
    EXPECT_EQ(e.symbolValues_[0], 7.0);
}

// Names are found by their first entry whatever was appended and taken away before: a name removed is gone,
// a name defined again has its new value, a second entry of a name leaves the first one found.
TEST_F(ExpressionEval, NamesFoundAfterRemovalsAndRedefinitions)
{
    auto valueOf = [&](const std::string& text) {
        double value = 0.0;
        int status = 0;
        if (e.evaluate(text, value, status, nullptr, nullptr)) return -1.0;
        if (status != 1) e.forgetLast();
        return value;
    };
    addParameter("a", 1.0, 1);
    EXPECT_EQ(valueOf("a"), 1.0);
    e.removeLast();
    EXPECT_EQ(valueOf("a"), -1.0);
    EXPECT_EQ(e.findName("a", false), -1);
    addParameter("a", 2.0, 1);
    EXPECT_EQ(valueOf("a"), 2.0);
    const int first = e.findSymbol("a");
    addParameter("a", 3.0, 1);   // a duplicate the reader is about to refuse
    EXPECT_EQ(e.findSymbol("a"), first);
    EXPECT_EQ(valueOf("a"), 2.0);
    e.removeLast();
    EXPECT_EQ(valueOf("a"), 2.0);
    e.clear();
    EXPECT_EQ(valueOf("a"), -1.0);
    addParameter("a", 4.0, 1);
    EXPECT_EQ(valueOf("a"), 4.0);
    // x1 comes before the functions, the functions before pi and the parameters; a function only as a call.
    EXPECT_EQ(e.findName("x1", true), 0);
    EXPECT_EQ(e.findName("sin", true), e.findName("sen", true));
    EXPECT_EQ(e.findName("sen", false), -1);
    EXPECT_EQ(e.findName("pi", false), e.predefinedCount_);
}

TEST_F(ExpressionEval, BuiltInNamesFollowTheVocabularyTables)
{
    ASSERT_EQ(e.size(), 103);
    EXPECT_EQ(e.variableCount_, 1);
    EXPECT_EQ(e.predefinedCount_, 102);
    EXPECT_EQ(e.symbolNames_[0], "x1");
    EXPECT_EQ(e.symbolNames_[102], "pi");
    EXPECT_EQ(e.symbolValues_[102], pi);
    for (int i = 0; i < 103; ++i) EXPECT_EQ(e.symbolKinds_[std::size_t(i)], 1);
    const auto& common = kelo::Language::functionsCommon_;
    const auto& fem = kelo::LanguageFem::functionsFem_;
    ASSERT_EQ(common.rows(), 18);
    ASSERT_EQ(fem.rows(), 85);
    for (int i = 0; i < 17; ++i) EXPECT_EQ(e.symbolNames_[std::size_t(1 + i)], common[i][0]);
    for (int i = 0; i < 84; ++i) EXPECT_EQ(e.symbolNames_[std::size_t(18 + i)], fem[i][0]);
}

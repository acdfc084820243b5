#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdio>
#include <string>

#include "kelo/core/Error.h"
#include "kelo/language/FemInput.h"
#include "kelo/language/Language.h"
#include "kelo/language/LanguageQor.h"
#include "language_test_support.h"

namespace {

class Model : public kelo::FemInput {
public:
    using FemInput::clearInput;
};

// Reads a whole text the way the section readers do: numbers and parameters as values, anything else as
// words, the word MAKE standing for a thing a reader adds to the model; then reports a statement left open,
// as the readers do at the end of their input.
std::string readAll(Model& f, const std::string& text)
{
    f.input_.clear();
    f.input_.str(text);
    std::string out, word;
    for (int kind = f.pointNext(f.input_, true); kind != 256; kind = f.pointNext(f.input_, true)) {
        if (kind == 1 || kind == 2) {
            double value = 0.0;
            int status = f.readNumber(f.input_, value, word, true, true, false);
            if (status == 2 || status == 4) f.expression_.forgetLast();
            char number[32];
            std::snprintf(number, sizeof number, "%g", value);
            out += status == 512 ? "?" + word : std::string(number);
        } else {
            f.readNext(f.input_, word, false);
            if (word == "MAKE") f.made();
            out += word;
        }
        out += ' ';
    }
    for (int k = 0; k < f.ifOpen_.size(); ++k)
        if (f.ifOpen_[k] || f.ifElse_[k]) throw kelo::Error("Error en datos: 'IF' sin 'END'", 3);
    for (int k = 0; k < f.forOpen_.size(); ++k)
        if (f.forOpen_[k]) throw kelo::Error("Error en datos: 'FOR' sin 'END'", 3);
    if (!out.empty()) out.pop_back();
    return out;
}

std::string errorOf(const std::string& text)
{
    Model f;
    try {
        readAll(f, text);
    } catch (const kelo::Error& error) {
        EXPECT_EQ(error.kind_, 3);
        return error.message_;
    }
    return "no error";
}

// The words read, or the message of the data error that ends the reading.
std::string wordsOrError(Model& f, const std::string& text)
{
    try {
        return readAll(f, text);
    } catch (const kelo::Error& error) {
        return error.message_;
    }
}

struct Case {
    const char* text;
    const char* expected;
};

class InputControl : public testing::Test {
protected:
    void SetUp() override { kelo::test::useTrussVocabulary(); }
    Model f;
};

}  // namespace

TEST_F(InputControl, IfBlocks)
{
    const Case cases[] = {
        // AND joins first: from left to right this would be false
        {"IF 1 == 1 | 1 == 2 & 1 == 3\r\n a\r\nELSE\r\n b\r\nEND", "a"},
        {"IF 1 < 2 & 3 < 2\n a\nELSE\n b\nEND", "b"},
        {"IF 1<=2\n a\nEND", "a"},
        {"IF 1 <=2\n a\nEND", "a"},
        {"IF 1 <= 2\n a\nEND", "a"},
        {"IF 2>=2 & 1!=2 & 3>2 & 1<2\n a\nEND", "a"},
        {"IF 0 == 1\n a\nELSE\n b\nEND\n c", "b c"},
        {"IF 1 == 1\n a\nELSE\n b\nEND", "a"},
        {"IF 0 == 1\n a\nELSEIF 1 == 1\n b\nELSE\n c\nEND\n d", "b d"},
        {"IF 1 == 1\n a\nELSEIF 1 == 1\n b\nELSE\n c\nEND\n d", "a d"},
        {"IF 0==1\n a\nELSEIF 0==1\n b\nELSEIF 1==1\n c\nELSE\n d\nEND\n e", "c e"},
        {"IF 0==1\n a\nELSEIF 0==1\n b\nEND\n e", "e"},
        // nesting inside a skipped branch and inside a taken one
        {"IF 0==1\n IF 1==1\n a\n ELSE\n b\n END\n c\nELSE\n d\nEND\n e", "d e"},
        {"IF 1==1\n IF 0==1\n a\n ELSE\n b\n END\nELSE\n c\nEND", "b"},
        {"IF 1==1\n IF 1==1\n a\n END\n b\nEND\n c", "a b c"},
        {"if 1==1\n a\nelse\n b\nend", "a"},
        {"If 2 > 1\n 7 8\nEnd", "7 8"},
        {"IF 1==1\n a\nEND $ done\n b", "a b"},
        {"IF 0==1\na\nELSEIF 1==1\nb\nEND $ c\nz", "b z"},
        {"IF 1==1\n a\nEND\n# IF junk", "a"},
        {"IF 0==1 $ comment\n a\nEND", ""},
        {"IF pi > 3 & sen(0) == 0\n a\nEND", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Model model;
        EXPECT_EQ(readAll(model, c.text), c.expected);
    }
}

TEST_F(InputControl, ForLoops)
{
    const Case cases[] = {
        {"FOR i = 1, 3\n i\nEND\n i", "1 2 3 4"},
        {"FOR i=1,3\n i\nEND", "1 2 3"},
        {"FOR i = 3, 1\n i\nEND\n i", "4"},
        {"FOR i = 3, 1, -1\n i\nEND", "3 2 1"},
        {"FOR i = 0, 1, 0.1\n x\nEND", "x x x x x x x x x x x"},
        {"FOR i = 1, 3 $ comment\r\n i\r\nEND", "1 2 3"},
        {"FOR i=1,2\n FOR j=1,2\n i j\n END\nEND", "1 1 1 2 2 1 2 2"},
        {"FOR i=1,2\n FOR j=i,2\n j\n END\nEND", "1 2 2"},
        {"FOR i=1,3\n IF i==2\n a\n ELSEIF i==3\n b\n ELSE\n c\n END\nEND\nIF 1==1\n d\nEND", "c a b d"},
        {"FOR pi=1,2\n pi\nEND", "1 2"},
        {"FOR i=1,2\nEND\nFOR i=5,6\n i\nEND", "5 6"},
        {"IF 0==1\n FOR i=1,2\n a\n END\nEND\n b", "b"},
        {"FOR i=3,1\n IF 1==1\n a\n END\n FOR j=1,2\n b\n END\nEND\n c", "c"},
        {"FOR i=pi,7,pi/2\n a\nEND", "a a a"},
        {"FOR k=1,2\n IF k==1\n a\n END\nEND\nFOR k=1,1\n k\nEND", "a 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Model model;
        EXPECT_EQ(readAll(model, c.text), c.expected);
    }
}

TEST_F(InputControl, Errors)
{
    const Case cases[] = {
        {"IF\n", "Error en datos: 'IF' sin condición definida"},
        {"IF 1 = 1\n", "Error en datos: 'IF' con condición con operador incorrecto [=]"},
        {"IF 1 << 2\n", "Error en datos: 'IF' con condición con operador incorrecto [<<]"},
        {"IF 1 ~ 2\n", "Error en datos: 'IF' con condición con operador incorrecto [~]"},
        {"IF 1 < 2 && 2 < 3\n", "Error en datos: 'IF' con condición con primera expresión con carácter no permitido [&&]"},
        {"IF 1\n", "Error en datos: 'IF' con condición sin operador definido"},
        {"IF 1 ==\n", "Error en datos: 'IF' con condición sin segunda expresión definida"},
        {"IF foo == 1\n", "Error en datos: 'IF' con condición con primera expresión con parámetro inexistente [foo]"},
        {"IF 1 == foo(1)\n", "Error en datos: 'IF' con condición con segunda expresión con función inexistente [foo]"},
        {"IF x1 == 1\n", "Error en datos: 'IF' con condición con primera expresión incorrecta [x1]"},
        {"IF 1 == 1 x\n", "Error en datos: 'IF' con expresión después de una condición"},
        {"IF 1 == 1 &\n", "Error en datos: 'IF' con operador [&] sin condición posterior definida"},
        {"IF 1 == 1 |\n", "Error en datos: 'IF' con operador [|] sin condición posterior definida"},
        {"IF 1/0 == 1\n", "Error en datos: Expresión con denominador nulo [1/0]"},
        {"IF 0^-1 == 1\n", "Error en datos: Expresión [0^-1] con valor no válido"},
        {"ELSE\n", "Error en datos: 'ELSE' sin 'IF'"},
        {"else\n", "Error en datos: 'else' sin 'IF'"},
        {"ElseIf 1==1\n", "Error en datos: 'ElseIf' sin 'IF'"},
        {"IF 0==1\n a\nELSEI 1==1\n b\nEND", "Error en datos: 'ELSEI' sin 'IF'"},
        {"IF 0==1\n a\nelsei 1==1\n b\nEND", "Error en datos: 'elsei' sin 'IF'"},
        {"IF 1==1\nELSE x\nEND", "Error en datos: Instrucción [ELSE] con expresión posterior [x]"},
        {"IF 1==1\nEND x", "Error en datos: Instrucción [END] con expresión posterior [x]"},
        {"IF 0==1\nelse\nend  y\n", "Error en datos: Instrucción [end] con expresión posterior [y]"},
        {"END", "Error en datos: 'END' sin 'IF' ni 'FOR'"},
        {"IF 1==1\nEND\nEND", "Error en datos: 'END' sin 'IF' ni 'FOR'"},
        {"IF 0==1\n a\n", "Error en datos: 'IF' sin 'END'"},
        {"IF 1==1\n a\n", "Error en datos: 'IF' sin 'END'"},
        {"IF 1==1\n a\nELSE\n b", "Error en datos: 'IF' sin 'END'"},
        {"IF 1==1\nFOR i=1,2\n", "Error en datos: 'IF' sin 'END'"},
        {"FOR i=1,3\n a\n", "Error en datos: 'FOR' sin 'END'"},
        {"FOR i=3,1\n a # END", "Error en datos: 'FOR' sin 'END'"},
        {"FOR\n", "Error en datos: 'FOR' sin índice definido"},
        {"FOR 1=1,2", "Error en datos: 'FOR' con índice incorrecto"},
        {"FOR sen=1,2", "Error en datos: Parámetro reservado [sen]"},
        {"FOR sin=1,2", "Error en datos: Parámetro reservado [sin]"},
        {"FOR raiz = 1,2", "Error en datos: Parámetro reservado [raiz]"},
        {"FOR x1=1,2", "Error en datos: Parámetro reservado [x1]"},
        {"FOR desX=1,2", "Error en datos: Parámetro reservado [desX]"},
        {"FOR i=1,2\nFOR i=1,2\nEND\nEND", "Error en datos: Parámetro repetido [i]"},
        {"FOR (i)=1,2", "Error en datos: Parámetro incorrecto [(i)]"},
        {"FOR i 1,2", "Error en datos: 'FOR' sin '=' después del índice"},
        {"FOR i\n", "Error en datos: 'FOR' sin '=' después del índice"},
        {"FOR i=\n", "Error en datos: 'FOR' sin valor inicial definido"},
        {"FOR i=foo,2", "Error en datos: 'FOR' con valor inicial con carácter no permitido [,]"},
        {"FOR i=2*foo,2", "Error en datos: 'FOR' con valor inicial con parámetro inexistente [foo]"},
        {"FOR i=x1,2", "Error en datos: 'FOR' con valor inicial incorrecto [x1]"},
        {"FOR i=1 2", "Error en datos: 'FOR' sin ',' después del valor inicial"},
        {"FOR i=1\n", "Error en datos: 'FOR' sin ',' después del valor inicial"},
        {"FOR i=1,\n", "Error en datos: 'FOR' sin valor final definido"},
        {"FOR i=1,*", "Error en datos: 'FOR' con valor final incorrecto"},
        {"FOR i=1,2+foo", "Error en datos: 'FOR' con valor final con parámetro inexistente [foo]"},
        {"FOR i=1,2 3", "Error en datos: 'FOR' sin ',' después del valor final"},
        {"FOR i=1,2,\n", "Error en datos: 'FOR' sin valor incremental definido"},
        {"FOR i=1,2,foo", "Error en datos: 'FOR' con valor incremental con parámetro inexistente [foo]"},
        {"FOR i=1,2,0", "Error en datos: 'FOR' con valor incremental nulo"},
        {"FOR i=1,2,1-1", "Error en datos: 'FOR' con valor incremental nulo"},
        {"FOR i=1,2,1 x", "Error en datos: 'FOR' con expresión después del valor incremental"},
        // the work a text may ask for is bounded
        {"FOR i=1,10000001\nEND", "Error en datos: 'FOR' con más de 10000000 iteraciones"},
        {"FOR i=1,2\n FOR j=1,1e9\n END\nEND", "Error en datos: 'FOR' con más de 10000000 iteraciones"},
        // The runs of nested loops count together: each loop alone stays below the cap.
        {"FOR i=1,9000000\n FOR j=1,9000000\n END\nEND", "Error en datos: 'FOR' con más de 10000000 iteraciones"},
        {"FOR i=1e20,1e20+1e6\nEND", "Error en datos: 'FOR' con valor incremental nulo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(errorOf(c.text), c.expected);
    }
}

// What loops do beyond reading their text once (the text they read again, the words they take and the
// expressions they evaluate, all runs of all loops together and skipped bodies included) that makes nothing is
// bounded by one budget of work. A loop that made nothing in its first run and is bound to pass it with the
// bytes it reads again alone is refused at its first END, before doing the work; one whose runs cost more than
// their bytes is refused as soon as it passes. The message names the budget and the cause.
TEST_F(InputControl, TheWorkOfReadingAgainIsBounded)
{
    using kelo::FemInput;
    const std::string budget =
        "Error en datos: Lectura de datos con más de 500000000 operaciones sin generar datos del modelo";
    const std::string comment = "$" + std::string(8000, 'c') + "\n";
    std::string skipped;
    while (skipped.size() < 65536) skipped += " a b c d e f g h\n";
    const std::string megabyte = "$" + std::string(1 << 20, 'm') + "\n";
    const struct {
        const char* name;
        std::string text;
        std::string expected;  // the words read, or the error
        bool atOnce;           // refused before any work of reading again, being bound to pass the budget
    } cases[] = {
        {"few runs over a long comment", "FOR i=1,3\n" + comment + " i\nEND", "1 2 3", false},
        {"many runs over a long comment", "FOR i=1,9999999\n" + comment + "END", budget, true},
        {"a skipped IF body", "FOR i=1,1000000\n IF 0==1\n" + skipped + " END\nEND", budget, true},
        {"a taken IF around a skipped ELSE", "FOR i=1,1000000\n IF 1==1\n ELSE\n" + skipped + " END\nEND", budget, true},
        {"descending", "FOR i=9999999,1,-1\n" + comment + "END", budget, true},
        // Each loop alone stays within the budget; the outer one reads the inner one's text again too.
        {"nested", "FOR i=1,1200\n FOR j=1,1\n" + megabyte + " END\nEND", budget, true},
        {"many runs of a short body", "FOR i=1,100000\n $ x\nEND\n i", "100001", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model model;
        std::string got;
        try {
            got = readAll(model, c.text);
        } catch (const kelo::Error& error) {
            EXPECT_EQ(error.kind_, 3);
            got = error.message_;
            if (c.atOnce) {
                EXPECT_EQ(model.workAgain(), 0);
            } else {
                EXPECT_GT(model.workAgain(), 0);
            }
        }
        EXPECT_EQ(got, c.expected);
    }
}

// The budget at its edge, lowered so that the cases stay small. A run after the first costs the bytes from the
// end of the FOR line to the end of its END (moved back over and read again) and the words it takes; the
// expressions it evaluates cost their characters and each name they use more.
TEST_F(InputControl, TheBudgetOfReadingAgainAtItsEdge)
{
    using kelo::FemInput;
    const long long limit = 100000;
    const std::string budget = "Error en datos: Lectura de datos con más de 100000 operaciones sin generar datos del modelo";
    // 11 runs over a comment of n bytes: 10 runs after the first, each costing n + 5 bytes (the comment, its
    // line ends and END) and the word END.
    auto comment = [](int n) { return "FOR i=1,11\n$" + std::string(std::size_t(n - 1), 'c') + "\nEND\n i"; };
    const int fits = int(limit / 10) - 5 - FemInput::wordWork;
    std::string nest = "i";
    for (int k = 0; k < 40; ++k) nest = "sin(" + nest + ")";
    auto costly = [&](int runs) { return "FOR i=1," + std::to_string(runs) + "\n IF " + nest + " < 2\n END\nEND"; };
    auto cheap = [](int runs) { return "FOR i=1," + std::to_string(runs) + "\n IF i < 2\n END\nEND"; };
    const struct {
        const char* name;
        std::string text;
        std::string expected;
        long long spent;  // the work of reading again, when it is known exactly
    } cases[] = {
        {"at the budget", comment(fits), "12", limit},
        {"past the budget", comment(fits + 1), budget, limit + 10},
        // Bound to pass the budget with its bytes alone: refused at the first END.
        {"far past the budget", comment(20 * fits), budget, 0},
        // Each loop alone stays within the budget; their runs together do not.
        {"nested loops", "FOR i=1,10\n FOR j=1,30\n$" + std::string(400, 'c') + "\n END\nEND", budget, -1},
        {"nested loops, fewer runs", "FOR i=1,7\n FOR j=1,30\n$" + std::string(400, 'c') + "\n END\nEND", "", -1},
        // The same runs that cost little with a plain condition pass the budget with a costly one.
        {"costly expressions, few runs", costly(10), "", -1},
        {"costly expressions, many runs", costly(100), budget, -1},
        {"cheap expressions, many runs", cheap(100), "", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model model;
        model.readWorkLimit_ = limit;
        EXPECT_EQ(wordsOrError(model, c.text), c.expected);
        if (c.spent >= 0) {
            EXPECT_EQ(model.workAgain(), c.spent);
        }
    }
}

// The work of reading again is weighed against what the read makes: each thing made allows madeWork units,
// and beyond that the read may spend the budget. A loop whose runs each make a thing at less than that cost
// reads however many runs it has; one whose runs cost more is refused once the difference passes the budget,
// and idle work after things made is refused once it passes what they allow. A loop that made nothing in its
// first run is refused at its first END only when its bytes alone pass, even if every later run made a thing.
TEST_F(InputControl, TheWorkOfReadingAgainIsWeighedAgainstWhatTheReadMakes)
{
    using kelo::FemInput;
    const long long limit = 100000;
    const std::string budget = "Error en datos: Lectura de datos con más de 100000 operaciones sin generar datos del modelo";
    auto comment = [](int n) { return "$" + std::string(std::size_t(n - 1), 'c') + "\n"; };
    // A run after the first costs its bytes (the comment and the lines of MAKE and END) and two words.
    auto making = [&](int runs, int bytes) {
        return "FOR i=1," + std::to_string(runs) + "\n MAKE\n" + comment(bytes) + "END";
    };
    const struct {
        const char* name;
        std::string text;
        bool reads;
        bool atOnce;     // refused before any work of reading again
    } cases[] = {
        // 2000 runs of 3100 units and 5100 units: 6.2e6 units read, 6.2e6 and 1e7 beyond the budget alone.
        {"runs that make a thing each, cheaper than it", making(2000, 3000), true, false},
        {"runs that make a thing each, dearer than it", making(2000, 5000), false, false},
        {"runs that make a thing each, over a long comment", making(2000, 9000), false, false},
        // 100 things allow 400000 units; 1000 idle runs over 1000 bytes pass them.
        {"idle runs after things made", "FOR i=1,100\n MAKE\nEND\nFOR j=1,1000\n" + comment(1000) + "END", false,
         false},
        {"fewer idle runs after things made", "FOR i=1,100\n MAKE\nEND\nFOR j=1,300\n" + comment(1000) + "END",
         true, false},
        // The first run makes nothing, the others make a thing each.
        {"a first run that makes nothing", "FOR i=1,2000\n IF i>1\n MAKE\n END\n" + comment(3000) + "END", true,
         false},
        {"a first run that makes nothing, bound to pass", "FOR i=1,2000\n IF i>1\n MAKE\n END\n" + comment(8000) + "END",
         false, true},
        {"a first run that makes nothing, bound to pass with fewer runs",
         "FOR i=1,20\n IF i>1\n MAKE\n END\n" + comment(8000) + "END", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model model;
        model.readWorkLimit_ = limit;
        const std::string got = wordsOrError(model, c.text);
        if (c.reads) {
            EXPECT_NE(got, budget);
            EXPECT_LE(model.workAgain(), model.workAllowed());
            continue;
        }
        EXPECT_EQ(got, budget);
        if (c.atOnce) {
            EXPECT_EQ(model.workAgain(), 0);
        } else {
            // Refused as soon as the work passed what it may come to, within the run that passed it.
            EXPECT_GT(model.workAgain(), model.workAllowed());
            EXPECT_LE(model.workAgain(), model.workAllowed() + 10000);
        }
    }
    // Without the things made allowing anything, the cheap runs that make things pass the budget too.
    Model model;
    model.readWorkLimit_ = limit;
    model.readWorkPerMade_ = 0;
    EXPECT_EQ(wordsOrError(model, making(2000, 3000)), budget);
}

// A loop in a branch that is not taken is stepped over once, not run: its text is read once however many runs
// it asks for, and its variable ends where the runs would have left it. Its FOR line is read as always.
TEST_F(InputControl, ALoopInASkippedBranchIsNotRun)
{
    const Case cases[] = {
        {"IF 0==1\n FOR i=1,9999999\n a\n END\nEND\n i", "1e+07"},
        {"IF 0==1\n FOR i=1,5000\n FOR j=1,5000\n a\n END\n END\nEND\n i j", "5001 5001"},
        // The inner FOR line is read once, with the outer variable at its start.
        {"IF 0==1\n FOR i=1,5000\n FOR j=i,3\n END\n END\nEND\n i j", "5001 4"},
        {"IF 0==1\n FOR i=0,1,0.25\n END\nEND\n i", "1.25"},
        {"IF 0==1\n FOR i=3,1\n END\nEND\n i", "4"},
        {"IF 1==1\n b\nELSE\n FOR i=1,3\n a\n END\nEND\n i", "b 4"},
        // What the FOR line holds is still checked.
        {"IF 0==1\n FOR i=1,2,0\n END\nEND", "Error en datos: 'FOR' con valor incremental nulo"},
        {"IF 0==1\n FOR i=1e20,1e20+1e6\n END\nEND", "Error en datos: 'FOR' con valor incremental nulo"},
        {"IF 0==1\n FOR i=1,1e8\n END\nEND", "Error en datos: 'FOR' con más de 10000000 iteraciones"},
        {"IF 0==1\n FOR sen=1,2\n END\nEND", "Error en datos: Parámetro reservado [sen]"},
        {"IF 0==1\n FOR i=1,2\n END", "Error en datos: 'IF' sin 'END'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Model model;
        EXPECT_EQ(wordsOrError(model, c.text), c.expected);
        EXPECT_EQ(model.workAgain(), 0);
    }
    // In a loop, a branch not taken in one run and taken in another.
    Model model;
    EXPECT_EQ(readAll(model, "FOR k=1,3\n IF k==2\n FOR i=1,k\n a\n END\n END\nEND\n i"), "a a 4");
}

// A loop variable may be that of no loop still open: so it is found among many loops, one after another or
// nested, open or closed.
TEST_F(InputControl, ALoopVariableInUseIsFoundAmongManyLoops)
{
    const std::string repeated = "Error en datos: Parámetro repetido [i]";
    std::string many;
    for (int k = 0; k < 1000; ++k) many += "FOR i=1,1\nEND\n";
    std::string deep, ends;
    for (int k = 0; k < 300; ++k) {
        deep += "FOR v" + std::to_string(k) + "=1,1\n";
        ends += "END\n";
    }
    const Case cases[] = {
        {"FOR i=1,2\n FOR i=1,2\n END\nEND", repeated.c_str()},
        {"FOR i=1,1\n FOR j=1,1\n  FOR i=1,1\n  END\n END\nEND", repeated.c_str()},
        {"FOR i=3,1\n FOR i=1,2\n END\nEND", repeated.c_str()},
        {"FOR i=1,2\nEND\nFOR j=1,1\n FOR i=1,1\n  i\n END\nEND", "1"},
        {"FOR i=1,2\n FOR j=1,2\n END\n FOR j=5,5\n  j\n END\nEND", "5 5"},
        {"IF 0==1\n FOR i=1,2\n  FOR i=1,2\n  END\n END\nEND", repeated.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Model model;
        EXPECT_EQ(wordsOrError(model, c.text), c.expected);
    }
    Model model;
    EXPECT_EQ(readAll(model, many + " i"), "2");
    Model nested;
    EXPECT_EQ(readAll(nested, deep + "FOR i=1,1\n" + " i\nEND\n" + ends), "1");
    Model again;
    EXPECT_THROW(readAll(again, deep + "FOR v0=1,1\nEND\n" + ends), kelo::Error);
}

TEST_F(InputControl, AFailedLoopRemovesTheNameItAdded)
{
    for (const char* text : {"FOR i=1,2,0", "FOR i=foo,2", "FOR i=1,2 3", "FOR sen=1,2", "FOR (i)=1,2"}) {
        SCOPED_TRACE(text);
        Model model;
        EXPECT_THROW(readAll(model, text), kelo::Error);
        EXPECT_EQ(model.expression_.size(), 103);
        EXPECT_EQ(model.expression_.symbolValues_.size(), 103u);
    }
    // A loop over an existing parameter keeps it.
    EXPECT_EQ(readAll(f, "FOR i=1,1\nEND"), "");
    EXPECT_EQ(f.expression_.size(), 104);
    EXPECT_THROW(readAll(f, "FOR i=1,2,0"), kelo::Error);
    EXPECT_EQ(f.expression_.size(), 104);
}

TEST_F(InputControl, OnlyTheLoopStartStaysRemembered)
{
    const auto& remembered = f.expression_.rememberedTexts_;
    readAll(f, "IF pi > 1 & 2 < pi\n a\nEND\nFOR i=1,pi,pi/4\nEND");
    EXPECT_TRUE(remembered.empty());

    // The start value is remembered for the loop variable; a loop read again by an enclosing loop keeps one
    // entry, not one per repetition.
    Model nested;
    readAll(nested, "FOR i=1,3\n FOR j=pi,4\n END\nEND");
    const Model& n = nested;
    ASSERT_EQ(n.expression_.rememberedTexts_.size(), 1u);
    EXPECT_EQ(n.expression_.rememberedTexts_[0], "pi");
    EXPECT_EQ(n.expression_.rememberedTargets_[0], &n.expression_.symbolValues_[104]);
    EXPECT_EQ(n.expression_.symbolNames_[104], "j");
    EXPECT_EQ(n.expression_.symbolKinds_[104], 2);
    EXPECT_EQ(n.expression_.symbolKinds_[103], 1);
}

TEST_F(InputControl, ClearEmptiesTheControlState)
{
    EXPECT_EQ(readAll(f, "TITLE x\r\nFOR i=1,2\n IF i==1\n a\n END\nEND"), "TITLE x a");
    f.errorStart_ = 5;
    f.errorLength_ = 3;
    f.title_ = "t";
    f.elseIfPending_ = true;
    f.clearInput();
    EXPECT_TRUE(f.title_.empty());
    EXPECT_FALSE(f.elseIfPending_);
    EXPECT_EQ(f.expression_.size(), 103);
    EXPECT_EQ(f.ifOpen_.size() + f.ifElse_.size() + f.ifTaken_.size() + f.ifElseIf_.size() + f.ifPositions_.size(), 0);
    EXPECT_EQ(f.controlBlocks_.size() + f.forOpen_.size() + f.forVariables_.size() + f.forPositions_.size(), 0);
    EXPECT_EQ(f.forBodies_.size() + f.forEnds_.size() + f.forSteps_.size(), 0);
    EXPECT_EQ(f.errorStart_, 5);
    EXPECT_EQ(f.errorLength_, 3);
    EXPECT_EQ(readAll(f, "FOR i=1,2\n IF i==1\n a\n END\nEND"), "a");
}

TEST_F(InputControl, DeepNestingDoesNotExhaustTheStack)
{
    // Every ELSE below skips the rest of the text, and each holds the next IF: the skips nest 5000 deep.
    // Read on a thread with a small stack, which nesting by recursion would overrun.
    const int depth = 5000;
    struct Job {
        std::string text = "IF 1==1\n";
        std::string result;
        Model model;
    } job;
    for (int i = 0; i < depth; ++i) job.text += "ELSE\nIF 1==1\n";
    job.text += "ELSE\n";
    for (int i = 0; i <= depth; ++i) job.text += "END\n";
    job.text += "z";
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 512 * 1024);
    pthread_t thread;
    auto run = [](void* data) -> void* {
        Job& j = *static_cast<Job*>(data);
        j.result = readAll(j.model, j.text);
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &job), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(job.result, "z");
}

// The statements are told from other words without a search of the vocabulary when a word is longer than six
// bytes or holds anything but ASCII letters, and a keyword written in full is taken for itself: so every form
// that matching accepts for them, in every vocabulary set, is one to six ASCII letters, and their English and
// accent-free forms are the keyword itself.
TEST_F(InputControl, EveryFormOfAStatementKeywordIsAShortPlainWord)
{
    auto check = [] {
        const kelo::Matrix<std::string>& commands = kelo::Language::commands_;
        int found = 0;
        for (int r = 0; r < commands.rows(); ++r) {
            const std::string& keyword = commands[r][0];
            if (keyword != "IF" && keyword != "ELSE" && keyword != "ELSEIF" && keyword != "FOR" && keyword != "END")
                continue;
            ++found;
            for (int c = 0; c <= 5; ++c) {
                SCOPED_TRACE(keyword + " column " + std::to_string(c));
                const std::string& form = commands[r][c];
                EXPECT_TRUE(!form.empty() && form.size() <= 6);
                for (char ch : form) EXPECT_TRUE(ch >= 'A' && ch <= 'Z');
            }
            EXPECT_EQ(commands[r][1], keyword);
            EXPECT_EQ(commands[r][4], keyword);
        }
        EXPECT_EQ(found, 5);
    };
    kelo::test::mergeFem();
    check();
    kelo::test::mergeTruss();
    check();
    // And they are read as before, shortened forms too.
    EXPECT_EQ(readAll(f, "if 0==1\n a\nElseIf 1==1\n b\nelse\n c\neNd"), "b");
    EXPECT_EQ(errorOf("IF 0==1\n a\nELSEI 1==1\n b\nEND"), "Error en datos: 'ELSEI' sin 'IF'");
}

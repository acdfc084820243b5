/*
 * Checks how FemInput splits input text into tokens, words, titles and lines, how it loads files,
 * and which errors it raises. The lexer tests load a string with text(), call readers of f on that
 * stream and compare the results, often with rest(), the part still unread. pointNext moves to the
 * next token and returns its kind without taking it, and readNext then takes it, so a reading loop
 * alternates the two. File tests write real files through TempFiles and pass them to the static
 * readFile, which appends to the caller's string. Faults in the data arrive as thrown errors,
 * whose message errorOf hands back for comparison.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "kelo/core/Error.h"
#include "kelo/language/FemInput.h"
#include "kelo/language/Language.h"
#include "kelo/language/LanguageQor.h"
#include "language_test_support.h"

using kelo::FemInput;

namespace {

class InputLexer : public kelo::test::InputTest {};

using kelo::test::errorOf;

// A file in a folder of its own, removed with the test.
class TempFiles {
public:
    // The process id keeps test programs that run at the same time out of each other's folder.
    // Within one process the path is the same for each object, so two living at once would share
    // the folder and the first destroyed would delete the other's files.
    TempFiles() : dir_(std::filesystem::temp_directory_path() / ("input_lexer_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(dir_);
    }
    ~TempFiles() { std::filesystem::remove_all(dir_); }
    std::string write(const std::string& name, const std::string& bytes)
    {
        std::string path = (dir_ / name).string();
        // Binary mode keeps LF and CR bytes exactly as given, which the line-end tests depend on.
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the caller opens the path.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

private:
    std::filesystem::path dir_;
};

// One input text and the kind code that pointNext must return for its first token.
struct Kind {
    const char* text;
    int kind;
};

}  // namespace

TEST_F(InputLexer, TokenKinds)
{
    // The parameter must exist before the table is run: +a and a+1 give 2 as expressions with a
    // known name.
    addParameter("a", 1.0);
    addParameter("NO", 2.0);  // a parameter named like a keyword is a parameter
    // Names match as a whole: ab gives 32 although a is known, and PUNTOSX gives 32 although
    // PUNTOS gives 8. A blank ends the word, so sen(30) is an expression (2) while sen (1) is seen
    // as the bare word sen (32). A word that starts like a number gives 1 even when it is none, as
    // 1a shows. Code 256 means that nothing but blanks, line ends and comments is left.
    const Kind cases[] = {
        {"  \t\r\n $ comment\r\n  ", 256}, {"  # PUNTOS", 256}, {"", 256},         {"-2", 2},
        {"+a", 2},                         {"(1)", 2},          {".5", 1},         {"7", 1},
        {",", 128},                        {":", 64},           {"*", 512},        {"=", 512},
        {"\"", 512},                       {"\v", 512},         {"PUNTOS", 8},     {"titulo", 8},
        {"\xC1REAS", 8},                   {"LIBRE", 16},       {"TODOS", 16},     {"NO", 2},
        {"sen(30)", 2},                    {"sen", 32},         {"sen (1)", 32},   {"x1", 2},
        {"pi*2", 2},                       {"a+1", 2},          {"ab", 32},        {"carga_1", 32},
        {"1a", 1},                         {"c:d", 512},        {"b<=c", 32},      {"PUNTOSX", 32},
        {"\xE0rea", 512},                  {"\xF1u", 32},       {"$ c\rPUNTOS", 8},  {"$ c\nLIBRE", 16},
    };
    for (const Kind& c : cases) {
        SCOPED_TRACE(c.text);
        std::stringstream& s = text(c.text);
        EXPECT_EQ(f.pointNext(s, false), c.kind);
    }
}

TEST_F(InputLexer, ReadingAMixedLine)
{
    // The text crosses two line ends and a whole comment line, which pointNext has to pass to
    // reach a:b. The PUNTOS after # belongs to a comment and must not appear among the results.
    std::stringstream& s = text("PUNTOS 1 -2 x1 carga_1 LIBRE , : * sen(1)\r\n$ note\r\n  a:b # PUNTOS");
    std::vector<int> kinds;
    std::vector<std::string> words;
    // readNext is what moves the stream past the token; without it pointNext would report the same
    // token again and the loop would not end.
    for (int kind = f.pointNext(s, true); kind != 256; kind = f.pointNext(s, true)) {
        std::string word;
        f.readNext(s, word, false);
        kinds.push_back(kind);
        words.push_back(word);
    }
    EXPECT_EQ(kinds, (std::vector<int>{8, 1, 2, 2, 32, 16, 128, 64, 512, 2, 512}));
    EXPECT_EQ(words, (std::vector<std::string>{"PUNTOS", "1", "-2", "x1", "carga_1", "LIBRE", ",", ":", "*",
                                               "sen(1)", "a:b"}));
    EXPECT_TRUE(f.endFile(s));
}

TEST_F(InputLexer, ReadNextLeavesTheWordUnreadWhenAskedBack)
{
    std::stringstream& s = text("   ABC DEF");
    std::string word;
    // With true as the last argument the word is returned but stays in the stream. The blanks
    // before it are gone all the same, as rest() shows.
    f.readNext(s, word, true);
    EXPECT_EQ(word, "ABC");
    EXPECT_EQ(rest(), "ABC DEF");

    // readNext does not cross a line end: standing at CR it returns an empty word rather than X.
    // Callers that want the next line call pointNext first.
    text("\r\nX");
    f.readNext(f.input_, word, false);
    EXPECT_EQ(word, "");
    // A tab separates words as a blank does, and $ ends a word even with no blank before it, so CD
    // comes back without the comment.
    text("AB\tCD$x");
    f.readNext(f.input_, word, false);
    EXPECT_EQ(word, "AB");
    f.readNext(f.input_, word, false);
    EXPECT_EQ(word, "CD");
    EXPECT_EQ(rest(), "$x");
}

TEST_F(InputLexer, WordsOverTheLimitAreRefused)
{
    // The limit is 255 bytes inclusive: 255 pass here, and one more letter below is refused. The
    // message quotes just the first 40 characters of the word.
    std::string longest(255, 'a');
    std::string word;
    text(longest + " b");
    f.readNext(f.input_, word, false);
    EXPECT_EQ(word, longest);

    text(longest + "a b");
    EXPECT_EQ(errorOf([&] { f.readNext(f.input_, word, false); }),
              "Error en datos: Instrucción [" + std::string(40, 'a') + "...] con tamaño demasiado grande");
    text(std::string(300, '7'));
    // The 29 bytes compared are 16 for the opening words up to the blank, 11 for the next word and
    // 2 for the blank and bracket. The count holds with the accented letter stored as one byte.
    EXPECT_EQ(errorOf([&] { f.pointNext(f.input_, true); }).substr(0, 29), "Error en datos: Instrucción [");
    text(std::string(300, 'x'));
    EXPECT_EQ(errorOf([&] { f.pointNext(f.input_, false); }).substr(0, 29), "Error en datos: Instrucción [");
}

TEST_F(InputLexer, PlainExtractionOfNumbers)
{
    // Numeric extraction passes line ends, unlike the reading of words: 42 and 3.5 stand on
    // different lines.
    std::stringstream& s = text("  42\r\n 3.5 1e3 x");
    int n = 0;
    double d = 0.0;
    f.readNext(s, n);
    f.readNext(s, d);
    EXPECT_EQ(n, 42);
    EXPECT_EQ(d, 3.5);
    f.readNext(s, d);
    EXPECT_EQ(d, 1000.0);
    // Text where a number must stand is an error naming that text, never a value.
    EXPECT_EQ(errorOf([&] { f.readNext(s, n); }), "Error en datos: Número incorrecto [x]");
    // The failed read must leave the earlier value in place.
    EXPECT_EQ(n, 42);
    text("abc 1");
    EXPECT_EQ(errorOf([&] { f.readNext(f.input_, d); }), "Error en datos: Número incorrecto [abc]");
    text("   ");
    EXPECT_EQ(errorOf([&] { f.readNext(f.input_, d); }), "Error en datos: Número incorrecto []");
}

TEST_F(InputLexer, ReadFile)
{
    TempFiles files;
    // The text already in the string shows that readFile appends, which is also why the string is
    // cleared between later reads. A result of false means success.
    std::string text = "kept|";
    EXPECT_FALSE(FemInput::readFile(files.write("lf.txt", "a\nb\n").c_str(), text, 1 << 20));
    EXPECT_EQ(text, "kept|a\r\nb\r\n");

    // CR LF stays; a lone CR ends its line like CR LF.
    text.clear();
    EXPECT_FALSE(FemInput::readFile(files.write("cr.txt", "a\r\nb\rc\xFF").c_str(), text, 1 << 20));
    EXPECT_EQ(text, "a\r\nb\r\nc\xFF");

    // A name between double quotes; a name in UTF-8 passes untouched.
    std::string path = files.write("datos_\xC3\xB1.txt", "x");
    text.clear();
    EXPECT_FALSE(FemInput::readFile(("\"" + path + "\"").c_str(), text, 100));
    EXPECT_EQ(text, "x");

    // A missing file, a folder and a name made of a single quote return true instead of throwing,
    // and the caller's text is left alone.
    text = "unchanged";
    EXPECT_TRUE(FemInput::readFile((path + ".missing").c_str(), text, 100));
    EXPECT_TRUE(FemInput::readFile(std::filesystem::path(path).parent_path().c_str(), text, 100));
    EXPECT_TRUE(FemInput::readFile("\"", text, 100));
    EXPECT_EQ(text, "unchanged");
}

// A file saved as UTF-8 reads as the same text as its Windows-1252 twin; a file that is not well-formed
// UTF-8 is taken byte for byte, as before.
TEST_F(InputLexer, ReadFileTakesUtf8)
{
    // Bytes go through the file on disk and come back either as converted text or as an error
    // message, so one column serves both outcomes. A C++ hex escape takes in all hex digits that
    // follow it, so a new row with a letter from A to F right after an escape needs its literal
    // split in two.
    const struct {
        const char* name;
        std::string bytes;
        std::string text;   // what is appended, or the error
    } cases[] = {
        {"accents", "T\xC3\x8DTULO Tensi\xC3\xB3n\r\nTENSI\xC3\x93N 260\n", "T\xCDTULO Tensi\xF3n\r\nTENSI\xD3N 260\r\n"},
        {"every Latin-1 letter", "\xC2\xA0\xC2\xBF\xC3\x80\xC3\xBF", "\xA0\xBF\xC0\xFF"},
        {"plain ASCII", "PUNTOS\r\n 1 0 0\r\n", "PUNTOS\r\n 1 0 0\r\n"},
        {"Windows-1252", "TENSI\xD3N 260 $ a\xF1o\r\n", "TENSI\xD3N 260 $ a\xF1o\r\n"},
        // One byte that is not UTF-8 makes the whole file Windows-1252: each byte stays as it is.
        {"mixed", "TENSI\xC3\x93N\r\nA\xF1O\r\n", "TENSI\xC3\x93N\r\nA\xF1O\r\n"},
        {"cut short at the end", "TENSI\xC3\x93N \xC3", "TENSI\xC3\x93N \xC3"},
        {"overlong", "\xC3\xB3 \xC0\xAF", "\xC3\xB3 \xC0\xAF"},
        {"surrogate", "\xC3\xB3 \xED\xA0\x80", "\xC3\xB3 \xED\xA0\x80"},
        // A character the program's texts cannot hold is refused on its line, lone CRs and LFs counted.
        {"euro sign", "A\r\nB\rC\n 5 \xE2\x82\xAC\r\n", "Error en datos: Carácter no permitido en la línea [4]"},
        {"beyond the first plane", "\xC3\xB3 \xF0\x9F\x98\x80", "Error en datos: Carácter no permitido en la línea [1]"},
        // The byte-order mark that some editors write first is no character of the text: the file reads as it
        // would without it, whatever follows. Anywhere else it is a character like the euro sign.
        {"byte order mark", "\xEF\xBB\xBFPUNTOS", "PUNTOS"},
        {"byte order mark, accents", "\xEF\xBB\xBFT\xC3\x8DTULO x\n", "T\xCDTULO x\r\n"},
        {"byte order mark, Windows-1252", "\xEF\xBB\xBFTENSI\xD3N\r\n", "TENSI\xD3N\r\n"},
        {"byte order mark alone", "\xEF\xBB\xBF", ""},
        {"byte order mark on a later line", "PUNTOS\r\n\xEF\xBB\xBF 1 0 0\r\n",
         "Error en datos: Carácter no permitido en la línea [2]"},
        {"byte order mark twice", "\xEF\xBB\xBF\xEF\xBB\xBFPUNTOS", "Error en datos: Carácter no permitido en la línea [1]"},
    };
    TempFiles files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = files.write("utf8.txt", c.bytes);
        // The prefix proves that conversion touches just the appended part; it is cut off before
        // the comparison.
        std::string text = "kept|";
        std::string got;
        try {
            EXPECT_FALSE(FemInput::readFile(name.c_str(), text, 1 << 20));
            EXPECT_EQ(text.substr(0, 5), "kept|");
            got = text.substr(5);
        } catch (const kelo::Error& error) {
            EXPECT_EQ(error.kind_, 3);
            got = error.message_;
        }
        EXPECT_EQ(got, c.text);
    }
}

TEST_F(InputLexer, ReadFileLimitNamesTheFile)
{
    TempFiles files;
    std::string text;
    // The limit is exclusive: with 10, nine bytes pass and ten are refused.
    EXPECT_FALSE(FemInput::readFile(files.write("nine.txt", "123456789").c_str(), text, 10));
    EXPECT_EQ(text, "123456789");

    std::string ten = files.write("ten.txt", "1234567890");
    text.clear();
    EXPECT_EQ(errorOf([&] { FemInput::readFile(ten.c_str(), text, 10); }),
              "Error en datos: Archivo [" + ten + "] con tamaño demasiado grande");
    // The error comes after the text was appended, so a caller that catches it finds the string
    // filled.
    EXPECT_EQ(text, "1234567890");

    // Eight bytes and a lone CR count ten; eight bytes and a lone LF count nine.
    std::string cr = files.write("cr.txt", "12345678\r");
    EXPECT_EQ(errorOf([&] { FemInput::readFile(cr.c_str(), text, 10); }),
              "Error en datos: Archivo [" + cr + "] con tamaño demasiado grande");
    text.clear();
    EXPECT_FALSE(FemInput::readFile(files.write("lf.txt", "12345678\n").c_str(), text, 10));
}

TEST_F(InputLexer, Title)
{
    // The keyword matches in either case, with or without the accent, and in the short form tit.
    const char* keywords[] = {"TÍTULO", "titulo", "TITLE", "tit", "Título"};
    for (const char* keyword : keywords) {
        SCOPED_TRACE(keyword);
        std::stringstream& s = text(" \t Puente de 3 vanos $ no es comentario  \r\nPUNTOS");
        EXPECT_TRUE(f.readTitle(s, keyword));
        // Blanks before the title are dropped and those after it are kept. Once the title has
        // begun, $ is an ordinary character.
        EXPECT_EQ(f.title_, "Puente de 3 vanos $ no es comentario  ");
        // The CR is taken with the title but the LF is left, so the next reader starts on it.
        EXPECT_EQ(rest(), "\nPUNTOS");
    }
    text("Other\r\n");
    // A word that is no title keyword returns false and consumes nothing, leaving the line for
    // another reader.
    EXPECT_FALSE(f.readTitle(f.input_, "PUNTOS"));
    EXPECT_EQ(rest(), "Other\r\n");

    // Here $ comes before any title text, so it opens a comment and the line counts as having no
    // title.
    text("  $ nothing\r\n");
    EXPECT_EQ(errorOf([&] { f.readTitle(f.input_, "TÍTULO"); }),
              "Error en datos: El título se debe escribir en la misma línea que TÍTULO");
    text("");
    EXPECT_EQ(errorOf([&] { f.readTitle(f.input_, "TITLE"); }),
              "Error en datos: El título se debe escribir en la misma línea que TÍTULO");

    // A line end of its own kind ends the title too; over 255 bytes is refused.
    text("Lone\rPUNTOS");
    EXPECT_TRUE(f.readTitle(f.input_, "TITLE"));
    EXPECT_EQ(f.title_, "Lone");
    text(std::string(255, 'T') + "\r\n");
    EXPECT_TRUE(f.readTitle(f.input_, "TITLE"));
    EXPECT_EQ(f.title_.size(), 255u);
    text(std::string(256, 'T') + "\r\n");
    EXPECT_EQ(errorOf([&] { f.readTitle(f.input_, "TITLE"); }), "Error en datos: Título con tamaño demasiado grande");
}

TEST_F(InputLexer, LineAndFileEnds)
{
    EXPECT_TRUE(f.endLine(text("  $ comment")));
    EXPECT_TRUE(f.endLine(text("\t# 5")));
    EXPECT_TRUE(f.endLine(text(" \r\n5")));
    EXPECT_TRUE(f.endLine(text("")));
    // On false the blanks are already skipped and the stream stands at the text that was found.
    EXPECT_FALSE(f.endLine(text("  7")));
    EXPECT_EQ(rest(), "7");

    EXPECT_TRUE(f.endFile(text("  \r\n$ c\r\n\t# more")));
    // The result is true, yet the last comment stays unread: comment lines closed by a line end
    // are passed, this unclosed one is not.
    EXPECT_EQ(rest(), "# more");
    EXPECT_TRUE(f.endFile(text("$ only a comment")));
    // The lone CR closes the comment, so the 5 is data on a new line.
    EXPECT_FALSE(f.endFile(text(" \r\n$ c\r 5")));
    EXPECT_EQ(rest(), "5");

    // No result to compare: an error thrown here would fail the test.
    f.checkEndLine(text("   $ fine\r\nX"), "END");
    EXPECT_EQ(errorOf([&] { f.checkEndLine(text("  x y"), "END"); }),
              "Error en datos: Instrucción [END] con expresión posterior [x]");
}

TEST_F(InputLexer, PositionError)
{
    const std::string t = "L1\r\nLINE2 abc\r\nL3";
    std::string word;
    text(t);
    f.readNext(f.input_, word, false);  // L1
    f.positionError(0);
    EXPECT_EQ(f.errorStart_, 0);
    EXPECT_EQ(f.errorLength_, 2);

    text(t);
    // pointNext carries the stream over the line end, which readNext alone would not cross.
    f.pointNext(f.input_, false);
    f.readNext(f.input_, word, false);
    f.pointNext(f.input_, false);
    f.readNext(f.input_, word, false);  // LINE2
    f.positionError(0);
    // L1 and its CR LF take offsets 0 to 3, so the second line starts at 4. Its length is 5 + 1 +
    // 3 = 9, the whole line without its end, although just LINE2 was read.
    EXPECT_EQ(f.errorStart_, 4);
    EXPECT_EQ(f.errorLength_, 9);

    text(t);
    f.readNext(f.input_, word, false);
    f.pointNext(f.input_, false);
    f.readNext(f.input_, word, false);
    f.readNext(f.input_, word, false);  // abc
    // The argument shifts the start, 4 - 1 = 3, and leaves the length at 9.
    f.positionError(-1);
    EXPECT_EQ(f.errorStart_, 3);
    EXPECT_EQ(f.errorLength_, 9);

    text(t);
    f.endFile(f.input_);
    while (f.pointNext(f.input_, false) != 256) f.readNext(f.input_, word, false);
    // With the whole text read there is no line to mark, which gives the same -1 and 0 as a newly
    // built object.
    f.positionError(0);
    EXPECT_EQ(f.errorStart_, -1);
    EXPECT_EQ(f.errorLength_, 0);
}

TEST_F(InputLexer, ConstructionAndClear)
{
    EXPECT_EQ(f.errorStart_, -1);
    EXPECT_EQ(f.errorLength_, 0);
    EXPECT_TRUE(f.title_.empty());
    EXPECT_FALSE(f.elseIfPending_);
    EXPECT_EQ(f.expression_.size(), 103);
    std::string s;
    double d;
    EXPECT_FALSE(FemInput::results(s, 0, &f, d));
}

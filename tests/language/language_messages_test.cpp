// Every message the program can raise reads in English when English is selected. The messages are taken from
// the sources themselves, so that a message added anywhere is checked the day it is written: the texts handed
// to the library's error, to the window's status panels and error box, and every text that starts as an error
// or a warning does. Each is put together as the program shows it (a number where a value is inserted) and
// translated with the vocabulary of the program that shows it; a complaint of the translation, or a Spanish
// word left in the result, names the message, its source line and what English made of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "language_test_support.h"

using kelo::Language;

namespace {

namespace fs = std::filesystem;

// What a message is handed to: the calls whose text arguments form a message (joined in order, as the library's
// error joins its pieces) and the lists whose every item is one.
const char* const sinks[] = {"Error",         "MessageError", "MessageInformation", "MessageTrace",
                             "setStatusText", "fail",         "prompts"};

// Texts that are messages wherever they stand, assigned first and raised later.
const char* const heads[] = {"Error en ", "Error al ", "Error indeterminado", "Aviso "};

// Which program shows the messages of a folder, and so with which vocabulary: the truss window, the library's
// own finite-element program, or both (the storage, the input language, the solution and the drawing they
// share). The first folder that starts the file's path decides.
enum Programs { window = 1, library = 2, both = 3 };
const struct {
    const char* folder;
    Programs programs;
} folders[] = {
    {"kelo/readers/", library}, {"kelo/reports/", library}, {"kelo/model/", library}, {"kelo/elements/", library},
    {"kelo/", both},            {"truss/", window},         {"ui/", window},
};

// Spanish words the translation passes over without a complaint, taking them for names of variables: left
// in a translation as conjunctions, they show a phrase the tables lack.
const char* const spanishWords[] = {"y", "e"};

struct Token {
    enum Kind { word, number, text, mark } kind;
    std::string value;  // text: the literal's bytes as the program holds them (Latin-1)
    int line;
};

struct Message {
    std::string text;
    std::string where;  // file:line
    Programs programs;
};

// UTF-8 source bytes as the program's Latin-1; the compiler refuses characters beyond it in a text.
std::string latin1(const std::string& utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Latin-1 as UTF-8, for the messages of a failure.
std::string utf8(const std::string& text)
{
    std::string out;
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string unescaped(const std::string& body)
{
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\' || i + 1 == body.size()) {
            out += body[i];
            continue;
        }
        const char c = body[++i];
        switch (c) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'x': {
            std::size_t end = i + 1;
            while (end < body.size() && std::isxdigit(static_cast<unsigned char>(body[end]))) ++end;
            out += static_cast<char>(std::stoi(body.substr(i + 1, end - i - 1), nullptr, 16));
            i = end - 1;
            break;
        }
        default: out += c; break;
        }
    }
    return out;
}

// The tokens of a C++ source: comments, character literals and preprocessor lines dropped; adjacent string
// literals joined into one text, as the compiler joins them.
std::vector<Token> tokens(const std::string& source)
{
    std::vector<Token> out;
    int line = 1;
    bool lineStart = true;
    auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (std::size_t i = 0; i < source.size();) {
        const char c = source[i];
        if (c == '\n') {
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (lineStart && c == '#') {
            while (i < source.size() && !(source[i] == '\n' && source[i - 1] != '\\')) {
                if (source[i] == '\n') ++line;
                ++i;
            }
            continue;
        }
        lineStart = false;
        if (source.compare(i, 2, "//") == 0) {
            while (i < source.size() && source[i] != '\n') ++i;
            continue;
        }
        if (source.compare(i, 2, "/*") == 0) {
            const std::size_t end = source.find("*/", i + 2);
            const std::size_t stop = end == std::string::npos ? source.size() : end + 2;
            line += static_cast<int>(std::count(source.begin() + i, source.begin() + stop, '\n'));
            i = stop;
            continue;
        }
        if (c == '"' || c == '\'') {
            std::size_t j = i + 1;
            while (j < source.size() && source[j] != c) j += source[j] == '\\' ? 2 : 1;
            if (c == '"') {
                const std::string text = latin1(unescaped(source.substr(i + 1, j - i - 1)));
                if (!out.empty() && out.back().kind == Token::text)
                    out.back().value += text;
                else
                    out.push_back({Token::text, text, line});
            } else {
                out.push_back({Token::number, "", line});
            }
            i = j + 1;
            continue;
        }
        if (isWord(c)) {
            std::size_t j = i;
            while (j < source.size() && isWord(source[j])) ++j;
            const std::string w = source.substr(i, j - i);
            // A prefixed literal (u8"...", L"...") is a text like the others.
            if (j < source.size() && source[j] == '"' && (w == "u8" || w == "u" || w == "U" || w == "L")) {
                i = j;
                continue;
            }
            out.push_back({std::isdigit(static_cast<unsigned char>(c)) ? Token::number : Token::word, w, line});
            i = j;
            continue;
        }
        out.push_back({Token::mark, std::string(1, c), line});
        ++i;
    }
    return out;
}

// A printf directive stands for the number it writes.
std::string filled(const std::string& format)
{
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < format.size() && std::strchr("-+ #0123456789.l", format[j]) != nullptr) ++j;
        out += '1';
        i = j;
    }
    return out;
}

// The messages of one source file.
std::vector<Message> messagesOf(const fs::path& file, const std::string& name)
{
    std::ifstream in(file, std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<Token> t = tokens(source);
    std::vector<Message> found;
    Programs programs = both;
    for (const auto& f : folders)
        if (name.rfind(f.folder, 0) == 0) {
            programs = f.programs;
            break;
        }
    auto add = [&](const std::string& text, int line) {
        if (!text.empty()) found.push_back({filled(text), name + ":" + std::to_string(line), programs});
    };
    std::set<std::size_t> taken;  // texts already part of a message
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i].kind != Token::word || std::find(std::begin(sinks), std::end(sinks), t[i].value) == std::end(sinks))
            continue;
        // A call: its arguments up to the closing parenthesis; a list: its items up to the closing brace.
        std::size_t open = i + 1;
        if (t[open].value == "[") {
            while (open < t.size() && t[open].value != "{" && t[open].value != ";") ++open;
            if (open == t.size() || t[open].value != "{") continue;
        } else if (t[open].value != "(") {
            continue;
        }
        const std::string close = t[open].value == "(" ? ")" : "}";
        const bool list = close == "}";
        int depth = 0;
        std::size_t end = open;
        bool alternatives = list;
        for (; end < t.size(); ++end) {
            const std::string& v = t[end].kind == Token::mark ? t[end].value : std::string();
            if (v == "(" || v == "{" || v == "[") ++depth;
            if (v == ")" || v == "}" || v == "]") --depth;
            if (depth == 0) break;
            if (v == "?") alternatives = true;
        }
        if (alternatives) {
            // Choices or list items: each text is a message of its own.
            for (std::size_t k = open; k < end; ++k)
                if (t[k].kind == Token::text) {
                    add(t[k].value, t[k].line);
                    taken.insert(k);
                }
            continue;
        }
        // One message: the texts in order, a value between two of them wherever something else stands there.
        std::string text;
        bool between = false;
        int line = t[i].line;
        for (std::size_t k = open + 1; k < end; ++k) {
            if (t[k].kind == Token::text) {
                if (between && !text.empty()) text += '1';
                if (text.empty()) line = t[k].line;
                text += t[k].value;
                between = false;
                taken.insert(k);
            } else if (t[k].kind != Token::mark) {
                between = true;
            }
        }
        add(text, line);
    }
    for (std::size_t k = 0; k < t.size(); ++k) {
        if (t[k].kind != Token::text || taken.count(k) > 0) continue;
        for (const char* head : heads)
            if (t[k].value.rfind(head, 0) == 0) add(t[k].value, t[k].line);
    }
    return found;
}

std::vector<Message> programMessages()
{
    std::vector<Message> all;
    const fs::path root = QORWIN_SOURCE_DIR;
    for (const char* folder : {"kelo", "truss", "ui"}) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h")) files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const std::vector<Message> some = messagesOf(file, fs::relative(file, root).generic_string());
            all.insert(all.end(), some.begin(), some.end());
        }
    }
    return all;
}

// What is left of a translation once names (between brackets or quotes) are taken out.
std::string outsideNames(const std::string& text)
{
    std::string out;
    bool quoted = false;
    for (char c : text) {
        if (c == '[' || c == ']' || c == '\'') {
            quoted = c == '[' || (c == '\'' && !quoted);
            out += ' ';
        } else {
            out += quoted ? ' ' : c;
        }
    }
    return out;
}

// The Spanish left in an English text: letters English does not write, or a conjunction between words.
std::string spanishLeft(const std::string& english)
{
    const std::string text = outsideNames(english);
    for (char c : text)
        if (std::string("áéíóúñÁÉÍÓÚÑ¿¡").find(c) != std::string::npos) return std::string(1, c);
    std::string current;
    for (char c : text + " ") {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            current += c;
            continue;
        }
        for (const char* spanish : spanishWords)
            if (current == spanish) return current;
        current.clear();
    }
    return std::string();
}

// Whether a report of the translation names letters it left. Words that need no translation (a program's name,
// a unit) are reported too, with nothing between the quotes: no complaint.
bool complained(const std::vector<std::string>& reports)
{
    for (const std::string& report : reports) {
        const std::size_t open = report.find('\'');
        const std::size_t close = report.rfind('\'');
        for (std::size_t i = open + 1; open != std::string::npos && i < close; ++i)
            if (std::isalpha(static_cast<unsigned char>(report[i]))) return true;
    }
    return false;
}

class LanguageMessages : public testing::Test {
protected:
    void SetUp() override { Language::language_ = 1; }
    kelo::test::Reports reports_;
};

// The walk finds the messages: a few of each way of raising one, as the sources write them.
TEST_F(LanguageMessages, TheWalkFindsTheMessagesOfEveryKind)
{
    const std::vector<Message> messages = programMessages();
    std::set<std::string> texts;
    for (const Message& m : messages) texts.insert(m.text);
    const char* const expected[] = {
        "Error en datos: Elemento [1] con jacobiano nulo o negativo",             // pieces and a number
        "Aviso al exportar: ANSYS no admite barras sobre fundación elástica",      // a warning
        "Error en datos: 'FOR' con valor incremental nulo",                        // through a helper
        "Error en datos: Carga global en punto",                                   // kept, then raised
        "Arrastrar un nudo para moverlo",                                          // a status text
        "Pinchar un punto para añadir un nudo",                                    // a tool's prompt
        "Optimizando geometría (ite/var=1/1, masa=1)",                            // a formatted status
        "Error al guardar el archivo '1'",                                         // a text and a name
    };
    for (const char* text : expected) EXPECT_EQ(texts.count(text), 1u) << utf8(text);
    EXPECT_GT(messages.size(), 300u);
}

TEST_F(LanguageMessages, EveryMessageReadsInEnglish)
{
    const std::vector<Message> messages = programMessages();
    const struct {
        Programs program;
        const char* name;
        void (*vocabulary)();
    } programs[] = {{window, "window", &kelo::test::mergeTruss}, {library, "library", &kelo::test::mergeFem}};
    for (const auto& p : programs) {
        p.vocabulary();
        for (const Message& m : messages) {
            if ((m.programs & p.program) == 0) continue;
            reports_.texts().clear();
            const std::string english = Language::translate(m.text, 0, 0);
            const std::string left = spanishLeft(english);
            if (complained(reports_.texts()) || !left.empty()) {
                ADD_FAILURE() << m.where << " (" << p.name << "): \"" << utf8(m.text) << "\" reads \""
                              << utf8(english) << "\""
                              << (reports_.texts().empty() ? " (\"" + utf8(left) + "\" left in Spanish)"
                                                           : " (" + utf8(reports_.texts().front()) + ")");
            }
        }
    }
}

}  // namespace

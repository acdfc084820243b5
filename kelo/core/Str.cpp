#include "kelo/core/Str.h"

#include "kelo/core/LanguageSetting.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace kelo {

namespace {

std::string padLeft(std::string text, int width, char fill) {
    if (width > 0 && static_cast<std::size_t>(width) > text.size())
        text.insert(0, static_cast<std::size_t>(width) - text.size(), fill);
    return text;
}

// The number as printf's %g, %f or %e would write it in the C locale, whatever locale the process runs in.
std::string writeReal(double x, int precision, int notation) {
    std::chars_format form = notation == 1   ? std::chars_format::fixed
                             : notation == 2 ? std::chars_format::scientific
                                             : std::chars_format::general;
    if (precision < 0 || (precision == 0 && notation != 1)) precision = 6;
    std::string buffer(std::size_t(400) + static_cast<std::size_t>(precision), '\0');
    for (;;) {
        auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, form, precision);
        if (error == std::errc()) {
            buffer.resize(static_cast<std::size_t>(end - buffer.data()));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The part of a byte or flop count below 1000, written as a whole number truncated toward zero.
std::string writeWhole(double x) {
    double whole = std::trunc(x);
    if (whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max())
        return std::to_string(static_cast<int>(whole));
    return writeReal(whole, 0, 1);  // far negative, not a number: no int can hold it
}

}  // namespace

std::string Str::format(int n, int width) { return padLeft(std::to_string(n), width, ' '); }

std::string Str::format(long long n, int width) { return padLeft(std::to_string(n), width, ' '); }

std::string Str::format(std::string text, int width, char fill) { return padLeft(std::move(text), width, fill); }

std::string Str::format(double x, int precision, int width, int notation, int unit) {
    if (unit < 0 || unit > 3) return std::string();
    double value = x;
    const char* suffix = "";
    bool whole = false;
    if (unit == 1 || unit == 2) {
        static const double thresholds[] = {1e24, 1e21, 1e18, 1e15, 1e12, 1e9, 1e6, 1e3};
        static const double scales[] = {1e-24, 1e-21, 1e-18, 1e-15, 1e-12, 1e-9, 1e-6, 1e-3};
        static const char* const bytes[] = {" Ybytes", " Zbytes", " Ebytes", " Pbytes",
                                            " Tbytes", " Gbytes", " Mbytes", " kbytes"};
        static const char* const flops[] = {" Yflops", " Zflops", " Eflops", " Pflops",
                                            " Tflops", " Gflops", " Mflops", " kflops"};
        if (x >= 1e27) precision = 1;
        int row = 0;
        while (row < 8 && !(x >= thresholds[row])) ++row;
        if (row < 8) {
            value = x * scales[row];
            suffix = unit == 1 ? bytes[row] : flops[row];
        } else {
            whole = true;
            suffix = unit == 1 ? " bytes" : " flops";
        }
    } else if (unit == 3) {
        // Larger units divide, smaller ones multiply, as the scale reads.
        static const struct {
            double threshold;
            double scale;
            bool divide;
            const char* suffix;
        } seconds[] = {
            {3.1536e10, 3.1536e10, true, " mil"}, {3.1536e9, 3.1536e9, true, " sig"},
            {31536000.0, 31536000.0, true, " año"}, {2592000.0, 2592000.0, true, " mes"},
            {86400.0, 86400.0, true, " día"},      {3600.0, 3600.0, true, " h"},
            {60.0, 60.0, true, " min"},            {1.0, 1.0, true, " s"},
            {0.001, 1000.0, false, " ms"},         {1e-6, 1e6, false, " µs"},
        };
        if (x >= 3.1536e13) precision = 1;
        suffix = " ns";
        value = x * 1e9;
        for (const auto& row : seconds) {
            if (x >= row.threshold) {
                value = row.divide ? x / row.scale : x * row.scale;
                suffix = row.suffix;
                break;
            }
        }
    }
    std::string number = whole ? writeWhole(value) : writeReal(value, precision, notation);
    return padLeft(std::move(number), width, ' ') + suffix;
}

// Letters and case.

bool Str::isTilde(char c) {
    switch (static_cast<unsigned char>(c)) {
    case 0xC1: case 0xC9: case 0xCD: case 0xD1: case 0xD3: case 0xDA:  // Á É Í Ñ Ó Ú
    case 0xE1: case 0xE9: case 0xED: case 0xF1: case 0xF3: case 0xFA:  // á é í ñ ó ú
        return true;
    default:
        return false;
    }
}

bool Str::isalpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isTilde(c); }

bool Str::isalnum(char c) { return isalpha(c) || (c >= '0' && c <= '9'); }

bool Str::isupper(char c) {
    return (c >= 'A' && c <= 'Z') || (isTilde(c) && static_cast<unsigned char>(c) < 0xE0);
}

char Str::toupper(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    if (isTilde(c) && static_cast<unsigned char>(c) >= 0xE0)
        return static_cast<char>(static_cast<unsigned char>(c) - 0x20);
    return c;
}

const char* Str::strupr(const char* text) {
    string_ = text;
    for (char& c : string_) c = toupper(c);
    return string_.c_str();
}

char Str::offTilde(char c, bool withN) {
    switch (static_cast<unsigned char>(c)) {
    case 0xC1: return 'A';
    case 0xC9: return 'E';
    case 0xCD: return 'I';
    case 0xD3: return 'O';
    case 0xDA: return 'U';
    case 0xE1: return 'a';
    case 0xE9: return 'e';
    case 0xED: return 'i';
    case 0xF3: return 'o';
    case 0xFA: return 'u';
    case 0xD1: return withN ? 'N' : c;
    case 0xF1: return withN ? 'n' : c;
    default: return c;
    }
}

std::string Str::offTilde(std::string text, bool withN) {
    for (char& c : text) c = offTilde(c, withN);
    return text;
}

bool Str::anyAlpha(std::string text) {
    for (char c : text)
        if (isalpha(c)) return true;
    return false;
}

bool Str::anyTilde(std::string text) {
    for (char c : text)
        if (isTilde(c)) return true;
    return false;
}

namespace {

// A keyword made ready for comparison in the Spanish order.
std::string keywordKey(std::string text) {
    text = Str::offTilde(Str::strupr(text.c_str()), false);
    std::string::size_type at = text.find('N');
    if (at != std::string::npos) text.replace(at, 1, "NN");
    at = text.find('\xD1');  // Ñ
    if (at != std::string::npos) text.replace(at, 1, "NO");
    std::string key;
    key.reserve(text.size());
    for (char c : text) {
        if (c == '-') continue;
        key.push_back(c == '_' ? ' ' : c);
    }
    return key;
}

}  // namespace

int Str::strcmp(const char* a, const char* b) {
    // Both texts are copied first: either may point into string_, which the preparation overwrites.
    std::string first(a), second(b);
    int order = keywordKey(std::move(first)).compare(keywordKey(std::move(second)));  // unsigned bytes
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// Columns.

std::string Str::columnLine(char lead, bool right, int firstWidth, int width, int n, const char* const* texts) {
    std::string line;
    for (int k = 0; k < n; ++k) {
        std::string column(1, lead);
        column += texts[k];
        int field = k == 0 ? firstWidth : width;
        std::size_t blanks = field > 0 && static_cast<std::size_t>(field) > column.size()
                                 ? static_cast<std::size_t>(field) - column.size()
                                 : 0;
        if (right) line.append(blanks, ' ');
        line += column;
        if (!right) line.append(blanks, ' ');
    }
    return line;
}

// Words.

namespace {

std::string::size_type findWordFrom(const std::string& text, const std::string& word, std::string::size_type from) {
    std::string::size_type at = text.find(word, from);
    while (at != std::string::npos) {
        std::string::size_type end = at + word.size();
        bool before = at == 0 || !Str::isalpha(text[at - 1]);
        bool after = end >= text.size() || !Str::isalpha(text[end]);
        if (!after && (text[end] == 'S' || text[end] == 's'))  // a plural
            after = end + 1 >= text.size() || !Str::isalpha(text[end + 1]);
        if (before && after) return at;
        at = text.find(word, at + 1);
    }
    return std::string::npos;
}

// Replaces whole words, pass after pass, as if each pass searched from the start, so a replacement can make
// a new occurrence that a later pass replaces too. When the replacement holds the searched word itself that
// would never end: the search then goes on behind each replacement, so every occurrence of the original text
// is replaced once. Otherwise the search goes on a little before the replacement: nothing before it changed,
// and whether a word starts at q depends only on the characters from q - 1 to q + size + 1 (a plural s), so
// no occurrence can start earlier.
void replaceAllWords(std::string& text, const std::string& searched, const std::string& replacement, bool holds) {
    if (searched.empty()) return;
    const std::string::size_type back = searched.size() + 1;
    std::string::size_type at = findWordFrom(text, searched, 0);
    while (at != std::string::npos) {
        text.replace(at, searched.size(), replacement);
        at = findWordFrom(text, searched, holds ? at + replacement.size() : at > back ? at - back : 0);
    }
}

}  // namespace

std::string::size_type Str::findWord(std::string text, std::string word) { return findWordFrom(text, word, 0); }

std::string::size_type Str::findWord(const std::string& text, const std::string& word, std::string::size_type from) {
    return findWordFrom(text, word, from);
}

// The same replacements as searching again from the start after each one would make, in one pass over the
// text, so that a long text (a whole results listing) with many occurrences takes time in proportion to its
// length. The text read so far is kept without any occurrence that the search could still find; when its end
// completes one, that is the first occurrence of the whole text that the search would find: it is replaced,
// and unless the replacement holds the searched text (the search then goes on behind it) the replacement is
// read again, as a search from the start sees it.
void Str::replaceTexts(std::string& text, std::string find, std::string replacement) {
    if (find.empty()) return;
    const bool holds = replacement.find(find) != std::string::npos;
    const std::size_t n = find.size();
    std::string out;
    out.reserve(text.size());
    std::string pending;        // a replacement to read again, last character first
    std::size_t next = 0;       // the next character of the text
    std::size_t searched = 0;   // where an occurrence may start in `out`
    bool replaced = false;
    for (;;) {
        if (!pending.empty()) {
            out.push_back(pending.back());
            pending.pop_back();
        } else if (next < text.size()) {
            out.push_back(text[next++]);
        } else {
            break;
        }
        if (out.size() < searched + n || out.compare(out.size() - n, n, find) != 0) continue;
        replaced = true;
        out.resize(out.size() - n);
        if (holds) {
            out += replacement;
            searched = out.size();
        } else {
            pending.append(replacement.rbegin(), replacement.rend());
        }
    }
    if (replaced) text.swap(out);
}

void Str::replaceWords(std::string& text, std::string word, std::string replacement) {
    bool holds = !word.empty() && findWordFrom(replacement, word, 0) != std::string::npos;
    replaceAllWords(text, word, replacement, holds);
}

// Results texts.

void Str::convertText(std::string& text, bool finish) {
    if (!finish) {
        for (char& c : text)
            if (c == columnMark_) c = ' ';
        return;
    }
    if (text.empty()) return;
    // The last byte becomes the final line feed; a last line without a line end keeps its last character.
    if (text.back() != '\n' && text.back() != '\r') text.push_back('\n');
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        char c = text[i];
        if (c == ' ') {
            char next = text[i + 1];
            if (next == ' ' || next == columnMark_ || (!result.empty() && result.back() == columnMark_)) continue;
        }
        result.push_back(c);
    }
    result.push_back('\n');
    bool spanish = LanguageSetting::language_ == 0;
    for (char& c : result) {
        if (spanish && c == '.') c = ',';
        else if (c == columnMark_) c = '\t';
    }
    text = std::move(result);
}

// Wide texts.

const char* Str::wstr2str(const wchar_t* text) {
    string_.clear();
    for (; *text; ++text) string_.push_back(static_cast<char>(static_cast<unsigned>(*text) & 0xFF));
    return string_.c_str();
}

const char* Str::wstr2str(const char16_t* text) {
    string_.clear();
    for (; *text; ++text) string_.push_back(static_cast<char>(*text & 0xFF));
    return string_.c_str();
}

}  // namespace kelo

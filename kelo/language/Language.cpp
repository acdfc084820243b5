#include "kelo/language/Language.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "kelo/core/Str.h"
#include "kelo/language/LanguageTable.h"

namespace kelo {

namespace {

// Keywords of the input language: Spanish, English, kind.
static const char* const commandsCommonData[] = {
    "ARCO", "ARC", "SUBCOMMAND",
    "ÁREAS", "AREAS", "COMMAND",
    "ARTICULADO", "LINK", "SUBCOMMAND",
    "BLOQUE", "BLOCK", "SUBCOMMAND",
    "CARGAS_GLOBALES_ÁREAS", "GLOBAL_LOADS_AREAS", "COMMAND",
    "CARGAS_GLOBALES_LÍNEAS", "GLOBAL_LOADS_LINES", "COMMAND",
    "CARGAS_GLOBALES_PUNTOS", "GLOBAL_LOADS_POINTS", "COMMAND",
    "CARGAS_LOCALES_ÁREAS", "LOCAL_LOADS_AREAS", "COMMAND",
    "CARGAS_LOCALES_LÍNEAS", "LOCAL_LOADS_LINES", "COMMAND",
    "DENSIDAD", "DENSITY", "SUBCOMMAND",
    "DESPLAZAMIENTOS_GLOBALES_ÁREAS", "GLOBAL_DISPLACEMENTS_AREAS", "COMMAND",
    "DESPLAZAMIENTOS_GLOBALES_LÍNEAS", "GLOBAL_DISPLACEMENTS_LINES", "COMMAND",
    "DESPLAZAMIENTOS_GLOBALES_PUNTOS", "GLOBAL_DISPLACEMENTS_POINTS", "COMMAND",
    "ELEMENTOS_ÁREAS", "ELEMENTS_AREAS", "COMMAND",
    "ELEMENTOS_LÍNEAS", "ELEMENTS_LINES", "COMMAND",
    "ELEMENTOS_VOLÚMENES", "ELEMENTS_VOLUMES", "COMMAND",
    "ELSE", "ELSE", "COMMAND",
    "ELSEIF", "ELSEIF", "COMMAND",
    "END", "END", "COMMAND",
    "FOR", "FOR", "COMMAND",
    "IF", "IF", "COMMAND",
    "LIBRE", "FREE", "SUBCOMMAND",
    "LÍNEAS", "LINES", "COMMAND",
    "MALLADO_LÍNEAS", "MESH_LINES", "COMMAND",
    "MAPEADA", "MAPPED", "SUBCOMMAND",
    "MAPEADO", "MAPPED", "SUBCOMMAND",
    "MATERIALES", "MATERIALS", "COMMAND",
    "NO", "NO", "SUBCOMMAND",
    "PARÁMETROS", "PARAMETERS", "COMMAND",
    "POLINOMIAL", "POLYNOMIAL", "SUBCOMMAND",
    "POLINÓMICA", "POLYNOMIAL", "SUBCOMMAND",
    "PROPIEDADES", "PROPERTIES", "COMMAND",
    "PUNTOS", "POINTS", "COMMAND",
    "PUNTUAL", "PUNCTUAL", "SUBCOMMAND",
    "RECTA", "STRAIGHT", "SUBCOMMAND",
    "RECTANGULAR", "RECTANGULAR", "SUBCOMMAND",
    "RECTÁNGULO", "RECTANGLE", "SUBCOMMAND",
    "SPLINE", "SPLINE", "SUBCOMMAND",
    "TÍTULO", "TITLE", "COMMAND",
    "TODAS", "ALL", "SUBCOMMAND",
    "TODOS", "ALL", "SUBCOMMAND",
    "TRAPEZOIDAL", "TRAPEZOIDAL", "SUBCOMMAND",
    "UNIFORME", "UNIFORM", "SUBCOMMAND",
    "VOLÚMENES", "VOLUMES", "COMMAND",
    "YOUNG", "YOUNG", "SUBCOMMAND",
    "", "", ""};

static const char* const functionsCommonData[] = {
    "abs", "abs",
    "acos", "acos",
    "asen", "asin",
    "atan", "atan",
    "atan2", "atan2",
    "cos", "cos",
    "ent", "int",
    "exp", "exp",
    "ln", "ln",
    "máx", "max",
    "mín", "min",
    "raíz", "sqrt",
    "redon", "round",
    "resto", "mod",
    "sen", "sin",
    "sgn", "sgn",
    "tan", "tan",
    "", ""};

// Phrases: Spanish key, English rendering.
static const char* const textsCommonData[] = {
#include "kelo/language/PhrasesCommon.inc"
    "", ""};

// Statement keywords of the input language. Another keyword's abbreviation may spell one of them (the
// English abbreviation of PROHIBIDO is FOR); such a word always stands for the statement, so these words
// never match through an abbreviated column and translation never writes them for another keyword.
bool isStatement(const std::string& upper)
{
    return upper == "IF" || upper == "ELSE" || upper == "ELSEIF" || upper == "END" || upper == "FOR";
}

std::string upper(const std::string& text)
{
    return std::string(Str::strupr(text.c_str()));
}

bool isUpper(const std::string& text, std::size_t pos)
{
    return pos < text.size() && Str::isupper(text[pos]);
}

std::string cut(const std::string& text, int n)
{
    return text.substr(0, static_cast<std::size_t>(std::max(n, 0)));
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

bool startsWith(const std::string& text, const char* head)
{
    return text.compare(0, std::char_traits<char>::length(head), head) == 0;
}

// Date form "d de <mes> de yyyy": the only texts taken as dates.
bool translateDate(const std::string& text, std::string& result)
{
    static const char* const months[12][2] = {
        {" de enero de ", "January "},     {" de febrero de ", "February "}, {" de marzo de ", "March "},
        {" de abril de ", "April "},       {" de mayo de ", "May "},         {" de junio de ", "June "},
        {" de julio de ", "July "},        {" de agosto de ", "August "},    {" de septiembre de ", "September "},
        {" de octubre de ", "October "},   {" de noviembre de ", "November "}, {" de diciembre de ", "December "}};
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    if (i == 0 || i > 2 || text[0] == '0')
        return false;
    const int day = std::stoi(text.substr(0, i));
    if (day > 31)
        return false;
    for (const auto& month : months) {
        if (text.compare(i, std::char_traits<char>::length(month[0]), month[0]) != 0)
            continue;
        const std::size_t year = i + std::char_traits<char>::length(month[0]);
        if (year == text.size() || !std::all_of(text.begin() + year, text.end(), isDigit))
            return false;
        const int last = day % 10;
        const char* ending = (day / 10 == 1 || last > 3 || last == 0) ? "th"
                             : last == 1                              ? "st"
                             : last == 2                              ? "nd"
                                                                      : "rd";
        result = std::string(month[1]) + text.substr(0, i) + ending + ", " + text.substr(year);
        return true;
    }
    return false;
}

// Blanks, in the working copy, whatever stands between brackets or single quotes, except a lone " y ".
void protectQuoted(std::string& work)
{
    const std::string original = work;
    bool quoted = false;
    for (std::size_t i = 0; i < original.size(); ++i) {
        const char c = original[i];
        if (c == '[')
            quoted = true;
        else if (c == ']')
            quoted = false;
        else if (c == '\'')
            quoted = !quoted;
        else if (quoted) {
            const bool conjunction =
                c == 'y' && i > 0 && original[i - 1] == ' ' && i + 1 < original.size() && original[i + 1] == ' ';
            if (!conjunction)
                work[i] = ' ';
        }
    }
}

// Words and symbols that need no translation; whatever is left of them is not reported.
const char* const protectedWords[] = {
    "compliance", "Poisson", "simplex", "Ebytes", "Eflops", "Gbytes", "Gflops", "kbytes", "kflops", "Mbytes",
    "Mflops", "OpenGL", "Pbytes", "Pflops", "Tbytes", "Tflops", "Ybytes", "Yflops", "Zbytes", "Zflops", "ANSYS",
    "Young", "bits", "IMSL", "kelo", "KELO", "bmp", "IPE", "IPN", "mac", "png", "rst", "qor", "QOR", "txt", "UPN", "aX",
    "aY", "bX", "bY", "bZ", "Cd", "DR", "Dx", "DX", "Dy", "DY", "Dz", "DZ", "Fx", "FX", "Fy", "FY", "GZ", "HE",
    "it", "mm", "ms", "MZ", "ns", "nu", "pi", "pR", "px", "pX", "py", "pY", "pz", "pZ", "Re", "Ri", "µs", "A",
    "b", "B", "C", "d", "e", "E", "F", "G", "h", "H", "I", "k", "L", "M", "p", "q", "R", "r", "s", "T", "x", "X",
    "y", "Y"};

const char* const protectedCharacters[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", ",", ":",
                                           "+", "-", "*", "/", "=", "|", "(", ")", "[", "]", "\t", "\r", "\n"};

void report(std::string work)
{
    Str::replaceTexts(work, "Windows Aero", "");
    for (const char* word : protectedWords)
        Str::replaceWords(work, word, "");
    for (const char* character : protectedCharacters)
        Str::replaceTexts(work, character, "");
    Str::replaceTexts(work, "  ", " ");
    if (!work.empty() && work.front() == ' ')
        work.erase(0, 1);
    if (!work.empty() && work.back() == ' ')
        work.pop_back();
    const std::string message = "Error in translation: '" + work + "' is not in the dictionary";
    Language::error(message.c_str());
}

}  // namespace

Language::ErrorHook Language::errorHook_ = nullptr;

Language::Tables::Tables()
{
    detail::fillLanguageTable(commandsCommon, commandsCommonData, 3);
    detail::fillLanguageTable(functionsCommon, functionsCommonData, 2);
    detail::fillLanguageTable(textsCommon, textsCommonData, 2);
}

Language::Tables& Language::tables()
{
    static Tables tables;
    return tables;
}

void Language::error(const char* report)
{
    if (errorHook_ != nullptr)
        errorHook_(report);
}

namespace {

void setCommand(Matrix<std::string>& commands, int r, const char* spanish, const char* english, const char* kind)
{
    commands[r][0] = spanish;
    commands[r][1] = english;
    commands[r][2] = Language::abbreviate(commands[r][0], -333, false);
    commands[r][3] = Language::abbreviate(commands[r][1], -333, false);
    commands[r][4] = Str::offTilde(commands[r][0], true);
    commands[r][5] = Str::offTilde(commands[r][2], true);
    commands[r][6] = kind;
}

void setFunction(Matrix<std::string>& functions, int r, const char* spanish, const char* english)
{
    functions[r][0] = spanish;
    functions[r][1] = english;
    functions[r][2] = Str::offTilde(functions[r][0], true);
}

int entries(const Matrix<const char*>& table)
{
    return std::max(table.rows() - 1, 0);  // the closing row is no entry
}

}  // namespace

void Language::initialize()
{
    Tables& t = tables();
    const int commandRows = entries(t.commandsCommon);
    t.commands.resize(commandRows, 7);
    for (int i = 0; i < commandRows; ++i)
        setCommand(t.commands, i, t.commandsCommon[i][0], t.commandsCommon[i][1], t.commandsCommon[i][2]);
    const int functionRows = entries(t.functionsCommon);
    t.functions.resize(functionRows, 3);
    for (int i = 0; i < functionRows; ++i)
        setFunction(t.functions, i, t.functionsCommon[i][0], t.functionsCommon[i][1]);
    const int textRows = entries(t.textsCommon);
    t.texts.resize(textRows, 2);
    for (int i = 0; i < textRows; ++i) {
        t.texts[i][0] = t.textsCommon[i][0];
        t.texts[i][1] = t.textsCommon[i][1];
    }
}

void Language::merge(const Matrix<const char*>& commands, const Matrix<const char*>& functions,
                     const Matrix<const char*>& texts)
{
    Tables& t = tables();
    if (t.commands.rows() > 0)
        return;  // only the first merge of a run counts
    initialize();

    const int commandBase = entries(t.commandsCommon);
    t.commands.resize(commandBase + entries(commands), 7);
    for (int i = 0; i < entries(commands); ++i)
        setCommand(t.commands, commandBase + i, commands[i][0], commands[i][1], commands[i][2]);

    const int functionBase = entries(t.functionsCommon);
    t.functions.resize(functionBase + entries(functions), 3);
    for (int i = 0; i < entries(functions); ++i)
        setFunction(t.functions, functionBase + i, functions[i][0], functions[i][1]);

    const int textBase = entries(t.textsCommon);
    t.texts.resize(textBase + entries(texts), 2);
    for (int i = 0; i < entries(texts); ++i) {
        t.texts[textBase + i][0] = texts[i][0];
        t.texts[textBase + i][1] = texts[i][1];
    }
    orderLength();
}

namespace {

// Exchange sort: row j goes before row i when its key is larger, or equal with a Spanish form that comes
// first in the keyword order.
template <typename Key>
void order(Matrix<std::string>& table, Key key)
{
    const int rows = table.rows();
    const int cols = table.cols();
    for (int i = 0; i + 1 < rows; ++i) {
        for (int j = i + 1; j < rows; ++j) {
            const std::size_t ki = key(i);
            const std::size_t kj = key(j);
            if (kj > ki || (kj == ki && Str::strcmp(table[i][0].c_str(), table[j][0].c_str()) > 0)) {
                for (int c = 0; c < cols; ++c)
                    std::swap(table[i][c], table[j][c]);
            }
        }
    }
}

}  // namespace

void Language::orderLength()
{
    Tables& t = tables();
    order(t.commands, [&t](int r) { return t.commands[r][0].size() + (t.commands[r][6] == "COMMAND" ? 1000 : 0); });
    order(t.functions, [&t](int r) { return t.functions[r][0].size(); });
    order(t.texts, [&t](int r) { return t.texts[r][0].size(); });
}

bool Language::matchCommand(std::string word, std::string keyword)
{
    const std::string u = upper(word);
    if (u == keyword)
        return true;
    const bool accented = Str::anyTilde(word);
    const bool statement = isStatement(u);
    const Matrix<std::string>& commands = tables().commands;
    for (int r = 0; r < commands.rows(); ++r) {
        if (commands[r][0] != keyword)
            continue;
        if (u == commands[r][1])
            return true;
        if (statement)
            return !accented && u == commands[r][4];
        if (u == commands[r][2])
            return true;
        if (accented)
            return u == commands[r][3];
        return u == commands[r][3] || u == commands[r][4] || u == commands[r][5];
    }
    return false;
}

bool Language::matchFunctions(std::string name, std::string function)
{
    if (name == function)
        return true;
    const bool accented = Str::anyTilde(name);
    const Matrix<std::string>& functions = tables().functions;
    for (int r = 0; r < functions.rows(); ++r) {
        if (functions[r][0] != function)
            continue;
        if (name == functions[r][1])
            return true;
        return !accented && name == functions[r][2];
    }
    return false;
}

const char* Language::typeCommand(std::string word)
{
    const std::string u = upper(word);
    const bool accented = Str::anyTilde(word);
    const bool statement = isStatement(u);
    const Matrix<std::string>& commands = tables().commands;
    for (int r = 0; r < commands.rows(); ++r) {
        const bool full = u == commands[r][0] || u == commands[r][1] || (!accented && u == commands[r][4]);
        const bool abbreviated =
            !statement && (u == commands[r][2] || u == commands[r][3] || (!accented && u == commands[r][5]));
        if (full || abbreviated)
            return commands[r][6].c_str();
    }
    return "NONE";
}

std::string Language::abbreviate(const std::string& text, int code, bool reversed)
{
    if (code == 0)
        return text;
    const bool keyword = code < 0;
    std::string digitText = std::to_string(keyword ? -static_cast<long long>(code) : code);
    const std::size_t maxDigits = keyword ? 3 : 4;
    if (digitText.size() > maxDigits)
        digitText.erase(0, digitText.size() - maxDigits);
    std::vector<int> digits;
    for (char c : digitText)
        digits.push_back(c - '0');

    const std::vector<std::string> parts = split(text, keyword ? '_' : ' ');
    const std::size_t k = parts.size();
    // Limit of part p (from 0): the p-th digit, or with reversed the first k digits in reverse order.
    auto limit = [&](std::size_t p) { return digits[reversed ? k - 1 - p : p]; };

    if (keyword) {
        if (k == 1) {
            if (text == "ELSEIF")
                return "ELSEI";
            if (text.size() >= 9 && (startsWith(text, "HORMIGÓN") || startsWith(text, "CONCRETE")))
                return text.substr(0, 3) + text.substr(8);
            if (text.size() >= 7 && startsWith(text, "MADERA"))
                return text.substr(0, 3) + text.substr(6);
            if (text.size() >= 5 && startsWith(text, "WOOD"))
                return text.substr(0, 3) + text.substr(4);
            return cut(text, digits[0]);
        }
        if (k == 2) {
            if (text == "PLANE_STRAIN")
                return "PLA_STRA";
            if (text == "PLANE_STRESS")
                return "PLA_STRE";
            if (digits.size() < 2)
                return text;
            return cut(parts[0], limit(0)) + "_" + cut(parts[1], limit(1));
        }
        if (k == 3 && digits.size() >= 3)
            return cut(parts[0], limit(0)) + "_" + cut(parts[1], limit(1)) + "_" + cut(parts[2], limit(2));
        return text;
    }

    if (k == 1)
        return cut(text, digits[0]);
    if (k > 4 || digits.size() < k)
        return text;
    std::string result = cut(parts[0], limit(0));
    for (std::size_t p = 1; p < k; ++p) {
        const std::string& word = parts[p];
        int n = std::min(limit(p), static_cast<int>(word.size()));
        if (reversed && k == 3 && p == 2 && n == 3 && (word == "strain" || word == "stress"))
            n = 4;
        if (n > 0)
            result += Str::toupper(word[0]) + word.substr(1, static_cast<std::size_t>(n - 1));
    }
    return result;
}

void Language::replace(std::string& work, std::string& result, std::string from, std::string to, int mode,
                       unsigned long long pos)
{
    const std::size_t f = from.size();
    const std::size_t t = to.size();
    const std::size_t p = static_cast<std::size_t>(pos);
    // A right-aligned translation that would start before the text takes the free-length form instead.
    const bool beforeStart = mode != 0 && mode != 1 && mode != 3 && t > f && p + f < t;
    if (mode == 0 || mode == 3 || f == t || beforeStart) {
        work.replace(p, f, t, ' ');
        result.replace(p, f, to);
        return;
    }
    work.replace(p, f, f, ' ');
    if (mode == 1) {
        if (t < f)
            result.replace(p, f, to + std::string(f - t, ' '));
        else
            result.replace(p, t, to);
    } else {
        if (t < f)
            result.replace(p, f, std::string(f - t, ' ') + to);
        else
            result.replace(p + f - t, t, to);
    }
}

namespace {

// The text being translated, kept with its upper-case copy and the number of letters it still has, so that a
// long text (a whole results listing) is not copied, upper-cased or scanned again for every replacement.
struct Work {
    std::string text;
    std::string up;
    std::size_t letters = 0;

    explicit Work(std::string from) : text(std::move(from)), up(upper(text))
    {
        for (char c : text)
            letters += Str::isalpha(c) ? 1 : 0;
    }
};

// Replaces the searched text at pos (blanks in the work text, the translation in the result).
void replaceAt(Work& work, std::string& result, const std::string& from, const std::string& to, int mode,
               std::size_t pos)
{
    for (std::size_t i = pos; i < pos + from.size(); ++i)
        work.letters -= Str::isalpha(work.text[i]) ? 1 : 0;
    const std::size_t before = work.text.size();
    Language::replace(work.text, result, from, to, mode, pos);
    work.up.replace(pos, from.size(), from.size() + work.text.size() - before, ' ');
}

// Where the search for a word of `length` letters goes on after a replacement at pos. A replacement changes
// nothing before pos, and whether a word starts at q depends only on the characters from q - 1 to
// q + length + 1 (a plural s included), so no new occurrence can start before the returned place.
std::size_t searchAgainFrom(std::size_t pos, std::size_t length)
{
    return pos > length + 1 ? pos - length - 1 : 0;
}

// Replaces every whole-word occurrence of `from` by `to`, as searching from the start after each replacement
// would. True when no letter is left.
bool replaceWord(Work& work, std::string& result, const std::string& from, const std::string& to, int mode)
{
    for (std::size_t pos = 0; (pos = Str::findWord(work.text, from, pos)) != std::string::npos;) {
        replaceAt(work, result, from, to, mode, pos);
        if (work.letters == 0)
            return true;
        pos = searchAgainFrom(pos, from.size());
    }
    return false;
}

// One pass over the phrase table with case and plural handling. True when no letter is left.
bool phrasePass(const Matrix<std::string>& texts, Work& work, std::string& result, int mode, int code)
{
    for (int r = 0; r < texts.rows(); ++r) {
        const std::string phrase = Language::abbreviate(texts[r][0], code, false);
        if (phrase.empty())
            continue;
        const std::string phraseUp = upper(phrase);
        const std::string translation = Language::abbreviate(texts[r][1], code, true);
        // No occurrence in any case starts before `first`; a case-sensitive one is also one in any case.
        for (std::size_t first = 0;;) {
            const std::size_t any = Str::findWord(work.up, phraseUp, first);
            if (any == std::string::npos)
                break;
            std::string from = phrase;
            if (any + 1 < work.text.size() && Str::isalpha(work.text[any + 1]) && Str::isupper(work.text[any]))
                from[0] = Str::toupper(from[0]);
            const std::size_t pos = Str::findWord(work.text, from, any);
            if (pos == std::string::npos)
                break;
            std::string to = translation;
            if (!to.empty() && isUpper(work.text, pos))
                to[0] = Str::toupper(to[0]);
            if (pos + from.size() < work.text.size() && work.text[pos + from.size()] == 's') {
                from += 's';
                to += 's';
            }
            replaceAt(work, result, from, to, mode, pos);
            if (work.letters == 0)
                return true;
            first = std::min(any, searchAgainFrom(pos, phrase.size()));
        }
    }
    return false;
}

// Phrases cut to three letters where they are one word (abbreviated headings), without case handling.
bool shortPass(const Matrix<std::string>& texts, Work& work, std::string& result, int mode)
{
    for (int r = 0; r < texts.rows(); ++r) {
        const std::string from = Language::abbreviate(texts[r][0], 3, false);
        if (!from.empty() && replaceWord(work, result, from, Language::abbreviate(texts[r][1], 3, false), mode))
            return true;
    }
    return false;
}

}  // namespace

const char* Language::translate(const std::string& text, int mode, int code)
{
    if (language_ == 0 || text.empty())
        return text.c_str();
    Tables& t = tables();
    std::string& result = t.string;
    if (translateDate(text, result))
        return result.c_str();

    std::string plain = text;
    Str::replaceTexts(plain, "¿", "");
    result = plain;
    protectQuoted(plain);
    Work work(std::move(plain));

    for (int pass = 0; pass < 2; ++pass) {
        const int fromColumn = pass == 0 ? 0 : 2;
        const int toColumn = pass == 0 ? 1 : 3;
        for (int r = 0; r < t.commands.rows(); ++r) {
            const std::string& from = t.commands[r][fromColumn];
            const std::string& to = t.commands[r][toColumn];
            if (from.size() < 2)
                break;  // the one-letter keywords sort last and are never translated
            if (isStatement(to) && t.commands[r][0] != to)
                continue;  // would read back as a statement
            if (replaceWord(work, result, from, to, mode))
                return result.c_str();
        }
    }

    if (phrasePass(t.texts, work, result, mode, code))
        return result.c_str();
    if (code == 0) {
        if (shortPass(t.texts, work, result, mode))
            return result.c_str();
    } else if (code > 0) {
        if (phrasePass(t.texts, work, result, mode, 0))
            return result.c_str();
    }

    // The report only lists what is left untranslated for whoever listens; without a listener it is not made
    // (what is left of a long listing, the exponents of its numbers, would take long to sort out).
    if (work.letters > 0 && errorHook_ != nullptr)
        report(work.text);
    return result.c_str();
}

}  // namespace kelo

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <vector>

#include "kelo/core/Error.h"
#include "kelo/core/Str.h"
#include "kelo/language/FemInput.h"
#include "kelo/language/Language.h"

namespace kelo {

namespace {

// strtod with '.' as the decimal point whatever the process locale says.
double toDouble(const char* text, char** end) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtod_l(text, end, c);
}

bool fitsInt(double x) { return x > -2147483649.0 && x < 2147483648.0; }

// Operators and parentheses (O), and the operators alone (B), as the diagnostics see them.
bool isOperatorOrParenthesis(char c) { return c != '\0' && std::strchr("()*+-/^", c) != nullptr; }
bool isOperator(char c) { return c != '\0' && std::strchr("*+-/^", c) != nullptr; }

}  // namespace

int FemInput::readNumber(std::stringstream& stream, double& value, std::string& word, bool control,
                         bool expression, bool cutComma) {
    if (!expression) {
        int start = tell(stream);
        stream.clear();
        double read = 0.0;
        if (stream >> read) {
            value = read;
            return 1;
        }
        // Text where a number must stand is not a value: the caller reports what stood there.
        word = wordAt(stream, start);
        return readFailed;
    }

    int token = pointNext(stream, control);
    readWord(stream, word);
    if (token != tokenNumber && token != tokenExpression && token != tokenIdentifier) return readFailed;
    std::size_t cut = word.find_first_of(cutComma ? ":=!<>|&," : ":=!<>|&");
    if (cut != std::string::npos) {
        seek(stream, tell(stream) - int(word.size() - cut));
        word.resize(cut);
    }
    int status = 0;
    const long long work = expression_.work_;
    const bool failed = expression_.evaluate(word, value, status, results, this);
    spend(expression_.work_ - work);
    if (failed) return readFailed;
    return status;
}

int FemInput::readNumber(std::stringstream& stream, int& value, std::string& word, bool control,
                         bool expression, bool cutComma) {
    double read = 0.0;
    int status = readNumber(stream, read, word, control, expression, cutComma);
    if (status == 2 || status == 4) expression_.forgetLast();
    if (status == readFailed) return readFailed;
    // Halves away from zero; a value beyond the int range is not a value of this field.
    double rounded = std::round(read);
    if (!fitsInt(rounded)) {
        if (!expression) word = Str::format(read, 0, 0, 0, 0);
        return readFailed;
    }
    value = int(rounded);
    return status;
}

int FemInput::readNumber(std::stringstream& stream, bool& value, std::string& word, bool control,
                         bool expression, bool cutComma) {
    double read = 0.0;
    int status = readNumber(stream, read, word, control, expression, cutComma);
    if (status == 2 || status == 4) expression_.forgetLast();
    if (status == readFailed) return readFailed;
    value = read != 0.0;
    return status;
}

bool FemInput::checkExpression(std::string& word, const char* adjective) {
    if (std::strcmp(Language::typeCommand(word), "SUBCOMMAND") != 0) {
        const Expression<double>& e = expression_;
        std::size_t n = word.size(), i = 0;
        while (i < n) {
            for (; i < n && isOperatorOrParenthesis(word[i]); ++i) {
                if (i > 0 && isOperator(word[i]) && isOperator(word[i - 1])) {
                    word = std::string(" con dos operadores unidos [") + word[i - 1] + " y " + word[i] + "]";
                    return true;
                }
            }
            std::size_t start = i;
            for (; i < n && !isOperatorOrParenthesis(word[i]); ++i) {
                char c = word[i];
                if (Str::isalnum(c) || c == '.') continue;
                word = c == '&' ? std::string(" con carácter no permitido [&&]")
                                : std::string(" con carácter no permitido [") + c + "]";
                return true;
            }
            if (i == start) continue;
            std::string token = word.substr(start, i - start);
            char* end = nullptr;
            double number = toDouble(token.c_str(), &end);
            if (end == token.c_str() + token.size() || number != 0.0) continue;
            if (token[0] >= '0' && token[0] <= '9') {
                word = " con número incorrecto [" + token + "]";
                return true;
            }
            if (token.find('.') != std::string::npos) {
                word = " con parámetro incorrecto [" + token + "]";
                return true;
            }
            bool call = i < n && word[i] == '(';
            int found = e.findName(token, true);
            if (found < 0) {
                word = (call ? " con función inexistente [" : " con parámetro inexistente [") + token + "]";
                return true;
            }
            if (found >= e.variableCount_ && found < e.predefinedCount_ && !call) {
                word = " con función [" + token + "] sin paréntesis";
                return true;
            }
        }
    }
    word = std::string(" ") + adjective + " [" + word + "]";
    return false;
}

bool FemInput::readLinespace(std::stringstream& stream, Vector<double>& list, std::string& word) {
    std::vector<double> values;
    double part[3] = {0.0, 0.0, 0.0};  // start, end, step of the part being read
    int count = 0;                     // numbers read into it

    auto readElement = [&](double& element) {
        double read = 0.0;
        int status = readNumber(stream, read, word, true, true, true);
        if (status == 2 || status == 4) expression_.forgetLast();
        if (status != 1 && status != 2) return false;
        element = read;
        return true;
    };
    // A part closed by ',' stops at its end; the last part of the list allows for the rounding of the sums.
    auto generate = [&](bool last) {
        double a = part[0], b = count >= 2 ? part[1] : a, c = count >= 3 ? part[2] : 1.0;
        auto more = [&](double x) {
            bool near = std::fabs(x - b) < 1e-12;
            return last ? ((x < b || near) && c > 0.0) || ((x > b || near) && c < 0.0)
                        : (x <= b && c > 0.0) || (x >= b && c < 0.0);
        };
        auto tooLong = [] {
            return Error("Error en datos: Vector con más de ", std::to_string(maxItems), " elementos", 3);
        };
        // A part is counted before it is stored, so that a list too long is refused without filling it: by
        // its length where that leaves no doubt, else by the same additions that make its values. A step too
        // small to move the value would repeat it up to the cap.
        const std::size_t held = std::size_t(list.size()) + values.size();
        const std::size_t room = std::size_t(maxItems) - std::min(std::size_t(maxItems), held);
        const double estimate = (b - a) / c;
        if (!(estimate < double(room) - 2.0)) {
            std::size_t n = 0;
            for (double x = a; more(x); x += c)
                if (++n > room || x + c == x) throw tooLong();
        }
        if (estimate > 0.0) values.reserve(values.size() + std::size_t(std::min(estimate, double(room))) + 2);
        for (double x = a; more(x); x += c) {
            if (std::size_t(list.size()) + values.size() >= std::size_t(maxItems) || x + c == x) throw tooLong();
            values.push_back(last && std::fabs(x) < 1e-12 ? 0.0 : x);
        }
    };

    if (!readElement(part[0])) return true;
    count = 1;
    int after = tell(stream);
    for (;;) {
        int token = pointNext(stream, false);
        if (token != tokenColon && token != tokenComma) {
            seek(stream, after);
            break;
        }
        char separator = char(get(stream));
        skipBlanks(stream);
        if (isLineEnd(peek(stream)) || (separator == ':' && count == 3)) {
            word += separator;
            return true;
        }
        if (separator == ',') {
            generate(false);
            count = 0;
        }
        double element = 0.0;
        if (!readElement(element)) return true;
        if (count == 2 && element == 0.0) throw Error("Error en datos: Vector (:", word, "] con incremento nulo", 3);
        part[count++] = element;
        after = tell(stream);
    }
    generate(true);

    int old = list.size();
    list.resize(old + int(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) list[old + int(i)] = values[i];
    return false;
}

bool FemInput::readLinespace(std::stringstream& stream, Vector<int>& list, std::string& word, bool& all) {
    if (pointNext(stream, true) == tokenSubcommand) {
        readWord(stream, word);
        if (Language::matchCommand(word, "TODOS") || Language::matchCommand(word, "TODAS")) {
            all = true;
            return false;
        }
        return true;
    }
    Vector<double> values;
    if (readLinespace(stream, values, word)) return true;
    for (int i = 0; i < values.size(); ++i) {
        if (!fitsInt(values[i])) {
            word = Str::format(values[i], 0, 0, 0, 0);
            return true;
        }
    }
    int old = list.size();
    list.resize(old + values.size());
    for (int i = 0; i < values.size(); ++i) list[old + i] = int(values[i]);
    all = false;
    return false;
}

}  // namespace kelo

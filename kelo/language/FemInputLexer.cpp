#include "kelo/core/Error.h"
#include "kelo/core/Str.h"
#include "kelo/language/FemInput.h"
#include "kelo/language/Language.h"

namespace kelo {

void FemInput::skipBlanks(std::stringstream& stream) {
    for (int c = peek(stream); c == ' ' || c == '\t'; c = peek(stream)) get(stream);
}

void FemInput::skipComment(std::stringstream& stream) {
    // A comment ends at its line end, whether CR LF, LF or a lone CR.
    for (int c = get(stream); c >= 0 && c != '\n' && c != '\r'; c = get(stream)) {
    }
}

void FemInput::skipWhite(std::stringstream& stream) {
    for (;;) {
        int c = peek(stream);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            get(stream);
        else if (c == '$')
            skipComment(stream);
        else
            return;
    }
}

void FemInput::skipLine(std::stringstream& stream) {
    for (int c = get(stream); c >= 0 && c != '\n' && c != '\r'; c = get(stream)) {
    }
}

std::string FemInput::quote(const std::string& text) {
    return text.size() <= 40 ? text : text.substr(0, 40) + "...";
}

void FemInput::readWord(std::stringstream& stream, std::string& word) {
    skipBlanks(stream);
    word.clear();
    for (int c = peek(stream); !isLineEnd(c) && c != ' ' && c != '\t'; c = peek(stream)) {
        if (int(word.size()) == maxWord)
            throw Error("Error en datos: Instrucción [", quote(word), "] con tamaño demasiado grande", 3);
        word += char(get(stream));
    }
}

int FemInput::pointNext(std::stringstream& stream, bool control) {
    if (control)
        while (checkControl(stream, true)) {
        }
    for (;;) {
        int c = peek(stream);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            get(stream);
            continue;
        }
        if (c == '#') {
            buffer(stream)->pubseekoff(0, std::ios_base::end, std::ios_base::in);
            return tokenEnd;
        }
        if (c < 0) return tokenEnd;
        if (c == '$') {
            skipComment(stream);
            continue;
        }
        if (c == '(' || c == '+' || c == '-') return tokenExpression;
        if (c == ',') return tokenComma;
        if (c == ':') return tokenColon;
        if (!Str::isalpha(char(c))) return (c >= '0' && c <= '9') || c == '.' ? tokenNumber : tokenOther;
        if (nextParameter(stream)) return tokenExpression;
        int kind;
        if (nextCommand(stream, kind)) return kind;
        if (nextIdentifying(stream)) return tokenIdentifier;
        return tokenOther;
    }
}

void FemInput::readNext(std::stringstream& stream, std::string& word, bool back) {
    skipBlanks(stream);
    int start = tell(stream);
    readWord(stream, word);
    if (back) seek(stream, start);
}

// Plain extraction: a number must stand there, else the reading stops with a data error that shows what
// stood there instead.
void FemInput::readNext(std::stringstream& stream, int& value) {
    int start = tell(stream);
    stream.clear();
    int read = 0;
    if (!(stream >> read)) throw Error("Error en datos: Número incorrecto [", wordAt(stream, start), "]", 3);
    value = read;
}

void FemInput::readNext(std::stringstream& stream, double& value) {
    int start = tell(stream);
    stream.clear();
    double read = 0.0;
    if (!(stream >> read)) throw Error("Error en datos: Número incorrecto [", wordAt(stream, start), "]", 3);
    value = read;
}

std::string FemInput::wordAt(std::stringstream& stream, int start) {
    seek(stream, start);
    skipWhite(stream);
    std::string word;
    for (int c = peek(stream); !isLineEnd(c) && c != ' ' && c != '\t' && word.size() < 40; c = peek(stream))
        word += char(get(stream));
    return word;
}

bool FemInput::readTitle(std::stringstream& stream, const std::string& word) {
    if (!Language::matchCommand(word, "TÍTULO")) return false;
    skipBlanks(stream);
    if (isLineEnd(peek(stream)))
        throw Error("Error en datos: El título se debe escribir en la misma línea que ", "TÍTULO", 3);
    // Everything up to the line end is the title, a '$' and trailing blanks included.
    std::string title;
    for (int c = get(stream); c >= 0 && c != '\r' && c != '\n'; c = get(stream)) {
        if (int(title.size()) == maxWord) throw Error("Error en datos: Título con tamaño demasiado grande", 3);
        title += char(c);
    }
    title_ = title;
    return true;
}

bool FemInput::endLine(std::stringstream& stream) {
    skipBlanks(stream);
    return isLineEnd(peek(stream));
}

bool FemInput::endFile(std::stringstream& stream) {
    skipWhite(stream);
    int c = peek(stream);
    return c < 0 || c == '#';
}

void FemInput::checkEndLine(std::stringstream& stream, const std::string& instruction) {
    skipBlanks(stream);
    if (isLineEnd(peek(stream))) return;
    std::string next;
    readWord(stream, next);
    throw Error("Error en datos: Instrucción [", instruction, "] con expresión posterior [", next, "]", 3);
}

bool FemInput::nextParameter(std::stringstream& stream) {
    std::string word;
    readNext(stream, word, true);
    std::size_t end = 0;
    while (end < word.size() && Str::isalnum(word[end])) ++end;
    std::string name = word.substr(0, end);
    bool call = end < word.size() && word[end] == '(';
    return expression_.findName(name, call) >= 0;
}

bool FemInput::nextCommand(std::stringstream& stream, int& kind) {
    std::string word;
    readNext(stream, word, true);
    std::string type = Language::typeCommand(word);
    if (type == "COMMAND") {
        kind = tokenCommand;
        return true;
    }
    if (type == "SUBCOMMAND") {
        kind = tokenSubcommand;
        return true;
    }
    return false;
}

bool FemInput::nextIdentifying(std::stringstream& stream) {
    std::string word;
    readNext(stream, word, true);
    std::size_t cut = word.find_first_of("!<=>");
    if (cut != std::string::npos) word.resize(cut);
    if (word.empty()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (!(Str::isalpha(c) || c == '_' || (i > 0 && c >= '0' && c <= '9'))) return false;
    }
    return true;
}

void FemInput::positionError(int extra) {
    std::stringstream& stream = input_;
    if (peek(stream) < 0) {
        errorStart_ = -1;
        errorLength_ = 0;
        return;
    }
    int start = tell(stream) - 1;
    if (start < 0) start = 0;
    seek(stream, start);
    while (start > 0 && peek(stream) != '\n') seek(stream, --start);
    if (peek(stream) == '\n') {
        ++start;
        get(stream);
    }
    errorStart_ = start;
    int length = 0;
    for (int c = peek(stream); c >= 0 && c != '\r' && c != '\n'; c = peek(stream)) {
        get(stream);
        ++length;
    }
    errorLength_ = length;
    if (extra != 0) {
        int stop = tell(stream);
        seek(stream, 0);
        int lineEnds = 0;
        for (int i = 0; i < start; ++i)
            if (get(stream) == '\r') ++lineEnds;
        errorStart_ += extra * lineEnds;
        seek(stream, stop);
    }
}

}  // namespace kelo

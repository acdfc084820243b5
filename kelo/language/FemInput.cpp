#include "kelo/language/FemInput.h"

#include <filesystem>
#include <fstream>
#include <locale>

#include "kelo/core/Error.h"

namespace kelo {

FemInput::FemInput() : errorStart_(-1), errorLength_(0), elseIfPending_(false), forRuns_(0) {
    input_.imbue(std::locale::classic());
    // A stream swallows what its operations throw (a failed allocation while a text is appended or a number
    // extracted) and only sets badbit; the text would then read as cut short. Such a failure goes on instead.
    input_.exceptions(std::ios::badbit);
}

FemInput::~FemInput() = default;

bool FemInput::results(std::string&, int, void*, double&) { return false; }

void FemInput::clearInput() {
    title_.clear();
    elseIfPending_ = false;
    expression_.clear();
    ifOpen_.resize(0);
    ifElse_.resize(0);
    ifTaken_.resize(0);
    ifElseIf_.resize(0);
    ifPositions_.resize(0);
    controlBlocks_.resize(0);
    forOpen_.resize(0);
    forVariables_.resize(0);
    forPositions_.resize(0);
    forBodies_.resize(0);
    forEnds_.resize(0);
    forSteps_.resize(0);
    forRuns_ = 0;
    ifEntries_.clear();
    forEntries_.clear();
    openBlocks_.clear();
    openIfParts_.clear();
}

// The buffer the stream reads through (not necessarily the string buffer it was made with), so that every
// operation sees the same position.
std::streambuf* FemInput::buffer(std::stringstream& stream) { return static_cast<std::ios&>(stream).rdbuf(); }

int FemInput::peek(std::stringstream& stream) {
    int c = buffer(stream)->sgetc();
    return c == std::char_traits<char>::eof() ? -1 : c;
}

int FemInput::get(std::stringstream& stream) {
    int c = buffer(stream)->sbumpc();
    return c == std::char_traits<char>::eof() ? -1 : c;
}

int FemInput::tell(std::stringstream& stream) {
    std::streamoff p = buffer(stream)->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    return int(p);
}

void FemInput::seek(std::stringstream& stream, int position) {
    stream.clear();
    buffer(stream)->pubseekpos(std::streampos(std::streamoff(position < 0 ? 0 : position)), std::ios_base::in);
}

bool FemInput::readFile(const char* name, std::string& text, int limit) {
    std::string file = name ? name : "";
    if (file.size() > 1 && file.front() == '"' && file.back() == '"') file = file.substr(1, file.size() - 2);
    std::error_code ignored;
    if (std::filesystem::is_directory(file, ignored)) return true;
    std::ifstream in(file, std::ios::binary);
    if (!in) return true;
    std::streambuf* buffer = in.rdbuf();
    const int eof = std::char_traits<char>::eof();
    long long count = 0;
    int line = 1;
    for (int c; (c = buffer->sbumpc()) != eof;) {
        if (c == '\r' || c == '\n') {
            // Every line end is stored as CR LF; CR and CR LF count two, a lone LF one.
            text += "\r\n";
            ++line;
            if (c == '\r') {
                if (buffer->sgetc() == '\n') buffer->sbumpc();
                count += 2;
            } else {
                count += 1;
            }
        } else if (c == 0) {
            // A text ends at its first zero byte wherever it is handed on as a C string: the rest would be
            // lost without a word.
            throw Error("Error en datos: Carácter nulo en la línea [", line, "]", 3, nullptr);
        } else {
            text += char(c);
            count += 1;
        }
        if (count >= limit) throw Error("Error en datos: Archivo [", file, "] con tamaño demasiado grande", 3);
    }
    return false;
}

}  // namespace kelo

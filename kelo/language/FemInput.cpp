#include "kelo/language/FemInput.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <locale>

#include "kelo/core/Error.h"

namespace kelo {

FemInput::FemInput()
    : errorStart_(-1), errorLength_(0), elseIfPending_(false), forRuns_(0), readWork_(0),
      readWorkLimit_(maxReadWork), readWorkPerMade_(madeWork), made_(0) {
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
    ifEntries_.clear();
    forEntries_.clear();
    openBlocks_.clear();
    openIfParts_.clear();
    forPassed_.clear();
    forRepeating_.clear();
    forMadeBefore_.clear();
    openLoopVariables_.clear();
    countedVariable_.clear();
    startReading();
}

void FemInput::startReading() {
    forRuns_ = 0;
    readWork_ = 0;
    made_ = 0;
    repeatedWork_ = 0;
    repeating_ = 0;
    repeatStart_ = 0;
}

void FemInput::startRepeating() {
    if (repeating_++ == 0) repeatStart_ = readWork_;
}

void FemInput::stopRepeating() {
    if (repeating_ > 0 && --repeating_ == 0) repeatedWork_ += readWork_ - repeatStart_;
}

void FemInput::workExceeded() const {
    throw Error("Error en datos: Lectura de datos con más de ", std::to_string(readWorkLimit_),
                " operaciones sin generar datos del modelo", 3);
}

FemInput::LineAgain::~LineAgain() {
    if (again_) input_.stopRepeating();
}

void FemInput::LineAgain::moveTo(std::stringstream& stream, int start, int item) {
    if (item > 0) {
        if (!again_) {
            input_.startRepeating();
            again_ = true;
        }
        // The bytes gone back over are read again.
        input_.spend(std::max(0, tell(stream) - start));
    }
    seek(stream, start);
}

int FemInput::tell(std::stringstream& stream) {
    std::streamoff p = buffer(stream)->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    return int(p);
}

void FemInput::seek(std::stringstream& stream, int position) {
    stream.clear();
    buffer(stream)->pubseekpos(std::streampos(std::streamoff(position < 0 ? 0 : position)), std::ios_base::in);
}

namespace {

// The length of the UTF-8 sequence at text[i] and the character it encodes; 0 when the bytes there are not
// well-formed UTF-8 (a stray continuation byte, a sequence cut short, an overlong form, a surrogate, a value
// past U+10FFFF).
int utf8Sequence(const std::string& text, std::size_t i, unsigned& character) {
    const auto byte = [&](std::size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
    const unsigned first = byte(i);
    int length;
    unsigned least;
    if (first < 0x80) {
        character = first;
        return 1;
    }
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        least = 0x80;
        character = first & 0x1F;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        least = 0x800;
        character = first & 0x0F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        least = 0x10000;
        character = first & 0x07;
    } else {
        return 0;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned next = byte(i + std::size_t(k));
        if ((next & 0xC0) != 0x80) return 0;
        character = (character << 6) | (next & 0x3F);
    }
    if (character < least || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) return 0;
    return length;
}

// A file written as UTF-8 (what the editors of most systems write) holds the program's accented letters as
// two bytes each, which read as Windows-1252 would be two other characters. A text from `start` on that is
// well-formed UTF-8 and not plain ASCII is taken as UTF-8 and turned into the program's own single bytes;
// a character that has none is refused, naming its line. Any other text stays as it is: plain ASCII is the
// same either way, and Windows-1252 text with accents is almost never well-formed UTF-8.
void fromUtf8(std::string& text, std::size_t start) {
    bool wide = false;
    unsigned character;
    for (std::size_t i = start; i < text.size();) {
        const int length = utf8Sequence(text, i, character);
        if (length == 0) return;
        wide = wide || length > 1;
        i += std::size_t(length);
    }
    if (!wide) return;
    std::size_t to = start;
    int line = 1;
    for (std::size_t i = start; i < text.size();) {
        const int length = utf8Sequence(text, i, character);
        if (character > 0xFF)
            throw Error("Error en datos: Carácter no permitido en la línea [", line, "]", 3, nullptr);
        if (character == '\n') ++line;
        text[to++] = static_cast<char>(character);
        i += std::size_t(length);
    }
    text.resize(to);
}

}  // namespace

bool FemInput::readFile(const char* name, std::string& text, int limit) {
    std::string file = name ? name : "";
    if (file.size() > 1 && file.front() == '"' && file.back() == '"') file = file.substr(1, file.size() - 2);
    std::error_code ignored;
    if (std::filesystem::is_directory(file, ignored)) return true;
    std::ifstream in(file, std::ios::binary);
    if (!in) return true;
    std::streambuf* buffer = in.rdbuf();
    const int eof = std::char_traits<char>::eof();
    const std::size_t start = text.size();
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
    // Some editors open a file they save as UTF-8 with the byte-order mark, which is no character of the
    // text: the file reads as it would without it.
    static const char byteOrderMark[] = "\xEF\xBB\xBF";
    if (text.compare(start, 3, byteOrderMark) == 0) text.erase(start, 3);
    fromUtf8(text, start);
    return false;
}

}  // namespace kelo

// The results file: the model's data text followed by every stored iteration, and the readers of its state
// sections, which append the states to the history.
#include <algorithm>

#include "kelo/core/Error.h"
#include "kelo/core/FileWrite.h"
#include "kelo/core/Str.h"
#include "kelo/language/Language.h"
#include "truss/FemQor.h"

namespace kelo {

namespace {

const char mark = Str::columnMark_;

std::string translated(const char* text, int mode) { return Language::translate(text, mode, 0); }

std::string integer(int value, int width) { return Str::format(value, width); }

std::string real(double value) { return Str::format(value, 16, 24, 2, 0); }

// A value line: the value in columns 2 to 25, then "$ " and its name from column 28.
std::string valueLine(const std::string& value, const std::string& name) {
    return mark + Str::format(value, 24, ' ') + " " + mark + "$ " + name + "\r\n";
}

}  // namespace

void FemQor::saveResultsFile(const char* name, bool tabular) {
    const std::string file = name ? name : "";

    const std::string stateKeyword = translated("LÍNEA_ESTADO_OPTIMIZACIÓN", 0);
    const std::string jointKeyword = translated("NODOS_ESTADO_OPTIMIZACIÓN", 0);
    const std::string barKeyword = translated("ELEMENTOS_ESTADO_OPTIMIZACIÓN", 0);
    const char* const valueNames[7] = {"iteración", "número de nodos", "número de elementos", "tiempo",
                                       "masa",      "área mínima",     "área máxima"};
    std::string names[7];
    for (int i = 0; i < 7; ++i) names[i] = translated(valueNames[i], 0);
    const std::string areaTitle = translated("área", 2);
    const std::string stressTitle = translated("tensión", 2);
    const std::string jointHeader = std::string("$") + mark + Str::format("nod", 4, ' ') + mark +
                                    Str::format("X", 24, ' ') + mark + Str::format("Y", 24, ' ') + "\r\n";
    const std::string barHeader = std::string("$") + mark + "nod0" + mark + Str::format("nod1", 5, ' ') + mark +
                                  Str::format(areaTitle, 24, ' ') + mark + Str::format(stressTitle, 24, ' ') + "\r\n";

    std::string states;
    const int stored = iterationsStored_ < historySize_ ? iterationsStored_ : historySize_;
    for (int s = 0; s < stored; ++s) {
        if (s > 0) states += "\r\n";
        states += stateKeyword + "\r\n";
        for (int k = 0; k < 3; ++k) states += valueLine(integer(historyCounts_[k][s], 0), names[k]);
        // Only a state above iteration 0 has values and blocks, as the reader expects them.
        if (historyCounts_[0][s] <= 0) continue;
        states += valueLine(real(historyValues_[0][s] * timeScale_ / 100.0), names[3]);
        for (int k = 1; k < 4; ++k) states += valueLine(real(historyValues_[k][s]), names[3 + k]);

        states += "\r\n" + jointKeyword + "\r\n" + jointHeader;
        const Vector<int>& joints = historyJoints_[s];
        const Matrix<double>& coordinates = historyCoordinates_[s];
        int rows = std::min(historyJointCount_[s], std::min(joints.size(), coordinates.rows()));
        for (int k = 0; k < rows; ++k) {
            const Vector<double>& x = coordinates[k];
            states += mark + integer(joints[k], 5) + mark + real(x.size() > 0 ? x[0] : 0.0) + mark +
                      real(x.size() > 1 ? x[1] : 0.0) + "\r\n";
        }

        states += "\r\n" + barKeyword + "\r\n" + barHeader;
        const Matrix<int>& bars = historyBars_[s];
        const Vector<double>& areas = historyAreas_[s];
        const Vector<double>& stresses = historyStresses_[s];
        rows = std::min(std::min(historyBarCount_[s], bars.rows()), std::min(areas.size(), stresses.size()));
        for (int k = 0; k < rows; ++k) {
            const Vector<int>& ends = bars[k];
            states += mark + integer(ends.size() > 0 ? ends[0] : 0, 5) + mark + integer(ends.size() > 1 ? ends[1] : 0, 5) +
                      mark + real(areas[k]) + mark + real(stresses[k]) + "\r\n";
        }
    }
    Str::convertText(states, tabular);

    FileWrite::write(file, text_ + "\r\n" + states);
}

// Reading the states. A state is whole once its line and, for an iteration above 0, its joint and bar blocks
// have been read; historyPending_ marks the blocks the last state still waits for, and the model reader drops
// a state that never gets them. Counts and numbers are checked: text where a number must stand, a negative
// count or one larger than the text that follows could hold is a recovery error.

namespace {

// A number of the state part is a whole word: what follows it is a blank, a line end, a comment or the end.
// Anything else (a cut file's remains, a decimal comma) would leave the number read as a prefix of its word.
void checkWholeNumber(std::stringstream& input, int start) {
    std::streambuf* buffer = static_cast<std::ios&>(input).rdbuf();
    const int next = buffer->sgetc();
    if (next == std::char_traits<char>::eof() || next == ' ' || next == '\t' || next == '\r' || next == '\n' ||
        next == '$' || next == '#')
        return;
    buffer->pubseekpos(std::streampos(std::streamoff(start)), std::ios_base::in);
    std::string word;
    for (int c = buffer->sgetc(); c == ' ' || c == '\t' || c == '\r' || c == '\n'; c = buffer->snextc()) {
    }
    for (int c = buffer->sgetc(); c != std::char_traits<char>::eof() && c != ' ' && c != '\t' && c != '\r' &&
                                  c != '\n' && word.size() < 40;
         c = buffer->snextc())
        word += char(c);
    throw Error("Error en recuperación: Número incorrecto [", word, "]", 3);
}

}  // namespace

void FemQor::readStateInteger(std::stringstream& input, int& value) {
    std::string text;
    const int start = inputPosition(input);
    if (readNumber(input, value, text, false, false, false) == readFailed)
        throw Error("Error en recuperación: Número incorrecto [", text, "]", 3);
    checkWholeNumber(input, start);
}

void FemQor::readStateReal(std::stringstream& input, double& value) {
    std::string text;
    const int start = inputPosition(input);
    if (readNumber(input, value, text, false, false, false) == readFailed)
        throw Error("Error en recuperación: Número incorrecto [", text, "]", 3);
    checkWholeNumber(input, start);
}

bool FemQor::readStateLine(std::stringstream& input, bool& stopReading) {
    if (historyPending_) {
        const int s = iterationsStored_ - 1;
        throw Error("Error en recuperación: Estado no válido [", historyCounts_[0][s], "]", 3, nullptr);
    }
    if (iterationsStored_ >= historySize_)
        throw Error("Error en datos: Optimización con número excesivo de estados guardados [", historySize_, "]", 3,
                    nullptr);
    if (points_.size() == 0) throw Error("Error en datos: No hay ningún punto definido", 3);

    const int s = iterationsStored_;
    int counts[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        pointNext(input, false);
        readStateInteger(input, counts[k]);
        if (counts[k] < 0) throw Error("Error en recuperación: Estado con valor negativo [", counts[k], "]", 3, nullptr);
    }
    for (int k = 0; k < 3; ++k) historyCounts_[k][s] = counts[k];
    historyJointCount_[s] = 0;
    historyBarCount_[s] = 0;
    const int iteration = counts[0];
    if (iteration > 0) {
        // Every row holds at least three numbers: five bytes with their separators.
        const long long room = inputRemaining(input) / 5;
        for (int k = 1; k < 3; ++k)
            if (counts[k] > room)
                throw Error("Error en recuperación: Estado con valor no válido [", counts[k], "]", 3, nullptr);
        // The file holds two coordinates per joint; the arrays have at least that room.
        const int d = numDimensions() > 2 ? numDimensions() : 2;
        historyJoints_[s].resize(counts[1]);
        historyCoordinates_[s].resize(counts[1], d, 0.0);
        historyBars_[s].resize(counts[2], 2, 0);
        historyAreas_[s].resize(counts[2]);
        historyStresses_[s].resize(counts[2]);
        for (int k = 0; k < 4; ++k) {
            pointNext(input, false);
            readStateReal(input, historyValues_[k][s]);
        }
    }
    if (iterationLimit_ > 1 && iteration > iterationLimit_) {
        stopReading = true;
        return true;
    }
    ++iterationsStored_;
    if (iteration > 0) historyPending_ = 3;
    return true;
}

bool FemQor::readStateJoints(std::stringstream& input, const std::string& keyword) {
    if (!(historyPending_ & 1)) throw Error("Error en recuperación: Estado no válido [", keyword, "]", 3);
    const int s = iterationsStored_ - 1;
    pointNext(input, true);
    historyJointCount_[s] = 0;
    while (historyJointCount_[s] < historyCounts_[1][s]) {
        const int row = historyJointCount_[s];
        readStateInteger(input, historyJoints_[s][row]);
        Vector<double>& x = historyCoordinates_[s][row];
        readStateReal(input, x[0]);
        readStateReal(input, x[1]);
        ++historyJointCount_[s];
    }
    historyPending_ &= ~1;
    return true;
}

bool FemQor::readStateBars(std::stringstream& input, const std::string& keyword) {
    if (!(historyPending_ & 2)) throw Error("Error en recuperación: Estado no válido [", keyword, "]", 3);
    const int s = iterationsStored_ - 1;
    pointNext(input, true);
    historyBarCount_[s] = 0;
    while (historyBarCount_[s] < historyCounts_[2][s]) {
        const int row = historyBarCount_[s];
        readStateInteger(input, historyBars_[s][row][0]);
        readStateInteger(input, historyBars_[s][row][1]);
        readStateReal(input, historyAreas_[s][row]);
        if (endLine(input)) historyStresses_[s][row] = 2147483647.0;
        else readStateReal(input, historyStresses_[s][row]);
        ++historyBarCount_[s];
    }
    historyPending_ &= ~2;
    return true;
}

}  // namespace kelo

// Loads on lines (CARGAS_GLOBALES_LÍNEAS, CARGAS_LOCALES_LÍNEAS): punctual loads at a distance along a line
// and distributed loads (uniform, trapezoidal, parabolic) over a stretch of it, each in one of fifty slots
// per line and load state. A global distributed load must act across the line, which must advance steadily
// across the load's direction.

#include <cmath>

#include "kelo/analysis/Fem.h"
#include "kelo/language/Language.h"
#include "kelo/model/Line.h"
#include "kelo/readers/ReadListed.h"
#include "kelo/readers/ReadTools.h"

namespace kelo {

using reading::accepted;
using reading::dataError;

namespace {

// Reads the loads on lines and stores each in a free slot of a table kept by the line, with one
// row per load state. The callback of readLineLoads picks the reader by the type keyword, and that
// reader takes the first slot that is still empty, fills it in place and checks the result. Being
// empty is the only mark of a free slot, so a load that fails must leave its slot empty again.
// Element types must be defined, and the line be part of the model, before its loads are read.
constexpr int slots = 50;

int sign(double x) { return x > 0.0 ? 1 : x < 0.0 ? -1 : 0; }

}  // namespace

void Fem::readLineLoads(std::stringstream& input, std::string& word, bool local) {
    checkDirectFem(false);
    if (local && numDimensions() == 3)
        throw dataError("Error en datos: Cargas locales en líneas en problema tridimensional (no implementado)");
    const std::string item = local ? "Error en datos: Carga local en línea" : "Error en datos: Carga global en línea";

    readListed(input, word, lines_, item, "no válida", [&](Line* line, int state) {
        const int id = line->id_;
        if (endLine(input)) throw dataError(item, " [", id, "] sin tipo definido");
        readNext(input, word, false);
        if (Language::matchCommand(word, "PUNTUAL"))
            readPunctualLoad(input, word, line, state, local);
        else if (Language::matchCommand(word, "UNIFORME"))
            readDistributedLoad(input, word, line, state, local, 1);
        else if (Language::matchCommand(word, "TRAPEZOIDAL"))
            readDistributedLoad(input, word, line, state, local, 2);
        else if (Language::matchCommand(word, "PARABÓLICA"))
            readDistributedLoad(input, word, line, state, local, 3);
        else
            throw dataError(item, " [", id, "] con tipo no válido [", word, "]");
        // Every load of a line takes a slot of its own.
        made();
    });
}

// A slot holds one value per component followed by the distance, n + 1 numbers in all: with n = 3,
// the text 0 -10 0 2.5 puts the load 2.5 along the line. The count is checked after reading, so
// values go into the slot first and the handler empties it if a check fails.
void Fem::readPunctualLoad(std::stringstream& input, std::string& word, Line* line, int state, bool local) {
    const int id = line->id_;
    const std::string load = local ? "Error en datos: Carga local puntual" : "Error en datos: Carga global puntual";
    const std::string item = load + " en línea [" + Str::format(id, 0) + "]";
    Matrix<Vector<double> >& table = local ? line->loadsLocal_ : line->loadsGlobal_;
    // The table grows only when the state is new: state 2 on an empty table makes rows 0 to 2, and
    // the slots of row 2 are given room for six numbers and then size 0, which marks them free.
    if (table.rows() < state + 1) {
        table.resize(state + 1, slots);
        for (int k = 0; k < slots; ++k) {
            table[state][k].resize(6);
            table[state][k].resize(0);
        }
    }
    if (endLine(input)) throw dataError(item, " sin valores definidos");
    Vector<double>* slot = nullptr;
    for (int k = 0; k < table[state].size() && !slot; ++k)
        if (table[state][k].size() == 0) slot = &table[state][k];
    if (!slot)
        throw dataError("Error en datos: Línea [", id, "] con más de ", slots,
                        local ? " cargas locales puntuales" : " cargas globales puntuales");

    try {
        while (!endLine(input)) {
            double v = 0.0;
            if (!accepted(reading::readTemporary(*this, input, v, word))) {
                checkExpression(word, "no válida");
                throw dataError(load, word, " en línea [", id, "]");
            }
            appendGrowing(*slot, v);
        }
        if (!anyElementType()) throw dataError(item, " sin haber definido ningún tipo de elemento previamente");
        const int n = numDofsNode(line, true);
        if (n == 0) throw dataError(item, " que no forma parte del modelo");
        if (line->elementType_ == 13) throw dataError(item, " con elemento muelle");
        if (line->elementType_ == 2) throw dataError(item, " con elemento articulado");
        if (slot->size() != n + 1) throw dataError(item, " con número de componentes incorrecto");
        // Measured along the line from its start, short of both ends.
        const double distance = (*slot)[n];
        // The parameter r runs from -1 at the start to 1 at the end, so 0.999 stops just short of
        // the end; if it ran evenly along a line of length 10, the limit would be 9.995.
        if (distance < 0.001 || distance > line->lengthR(0.999))
            throw dataError(item, " con distancia incorrecta [", distance, "]");
    } catch (...) {
        slot->resize(0);
        reading::rethrowPlain();
    }
}

// Fills a matrix whose number of columns is 1 for uniform, 2 for trapezoidal and 3 for parabolic
// loads. With n = 2 and a trapezoidal load, 0 0 -5 -8 1 2 gives rows 0 0 and -5 -8, then 1 as the
// start distance and 2 as the end distance, each in column 0.
void Fem::readDistributedLoad(std::stringstream& input, std::string& word, Line* line, int state, bool local,
                              int values) {
    const int id = line->id_;
    const std::string load =
        local ? "Error en datos: Carga local distribuida" : "Error en datos: Carga global distribuida";
    const std::string item = load + " en línea [" + Str::format(id, 0) + "]";
    Matrix<Matrix<double> >& table = local ? line->distributedLocal_ : line->distributedGlobal_;
    if (table.rows() < state + 1) table.resize(state + 1, slots);
    if (endLine(input)) throw dataError(item, " sin valores definidos");
    Matrix<double>* slot = nullptr;
    for (int k = 0; k < table[state].size() && !slot; ++k)
        if (table[state][k].rows() == 0) slot = &table[state][k];
    if (!slot)
        throw dataError("Error en datos: Línea [", id, "] con más de ", slots,
                        local ? " cargas locales distribuidas" : " cargas globales distribuidas");
    if (!anyElementType()) throw dataError(item, " sin haber definido ningún tipo de elemento previamente");
    const int n = numDofsNode(line, false);
    if (n == 0) throw dataError(item, " que no forma parte del modelo");

    // Rows 0 to n - 1: the values of each component; row n: the start distance from the line's start; row
    // n + 1: the end distance from the line's end.
    Matrix<double>& s = *slot;
    try {
        // The zeros matter for the two distances, which may be left out: the load then reaches
        // both ends of the line.
        s.resize(n + 2, values, 0.0);
        auto value = [&](double& target) {
            if (!accepted(reading::readTemporary(*this, input, target, word))) {
                checkExpression(word, "no válida");
                throw dataError(load, word, " en línea [", id, "]");
            }
        };
        int components = 0;
        for (; components < n && !endLine(input); ++components) {
            value(s[components][0]);
            for (int c = 1; c < values; ++c) {
                if (endLine(input)) throw dataError(item, " con número de componentes incorrecto");
                value(s[components][c]);
            }
        }
        if (components == n && !endLine(input)) {
            value(s[n][0]);
            if (!endLine(input)) {
                value(s[n + 1][0]);
                if (!endLine(input)) throw dataError(item, " con número de componentes incorrecto");
            }
        }
        if (components < n) throw dataError(item, " con número de componentes incorrecto");
        if (line->elementType_ == 13) throw dataError(item, " con elemento muelle");
        if (line->elementType_ == 2) throw dataError(item, " con elemento articulado");
        const double length = line->lengthR(0.999);
        const double a = s[n][0], b = s[n + 1][0];
        if (a < 0.0 || a > length) throw dataError(item, " con distancia inicial incorrecta [", a, "]");
        if (b < 0.0 || b > length) throw dataError(item, " con distancia final incorrecta [", b, "]");
        // Both distances may be valid alone and still overlap: with a length of 10, 4 and 7 leave
        // no stretch. A sum equal to the length passes.
        if (a + b > length) throw dataError(item, " con distancias incorrectas [", a, " y ", b, "]");
        if (local) return;

        // Along each global axis with a load the chord must not run parallel to that axis, and the line must
        // advance, step by step, across it in the direction from its start to its end.
        const int d = numDimensions();
        Vector<double> x(d);
        double start[3] = {0.0, 0.0, 0.0}, end[3] = {0.0, 0.0, 0.0};
        line->coordinatesR(-1.0, x);
        for (int j = 0; j < d && j < 3; ++j) start[j] = x[j];
        line->coordinatesR(1.0, x);
        for (int j = 0; j < d && j < 3; ++j) end[j] = x[j];
        int direction[3];
        for (int j = 0; j < 3; ++j) direction[j] = sign(end[j] - start[j]);
        for (int axis = 0; axis < n && axis < 3; ++axis) {
            bool loaded = false;
            for (int c = 0; c < values; ++c) loaded = loaded || s[axis][c] != 0.0;
            if (!loaded) continue;
            // p and q are the two axes other than the loaded one: 1 and 2 for axis 0, 0 and 2 for
            // axis 1, 0 and 1 for axis 2. A line from (0, 0) to (0, 5) with a load along axis 1
            // has no direction in either and is refused.
            const int p = axis == 0 ? 1 : 0, q = axis == 2 ? 1 : 2;
            if (direction[p] == 0 && direction[q] == 0) throw dataError(item, " con dirección paralela a la línea");
            double previous[3] = {start[0], start[1], start[2]};
            bool first = true;
            for (double r = -1.0; r <= 1.0; r += 0.01) {
                line->coordinatesR(r, x);
                double here[3] = {0.0, 0.0, 0.0};
                for (int j = 0; j < d && j < 3; ++j) here[j] = x[j];
                // An advance along p or q in the chord's direction is enough for each step of 0.01
                // in r. An arc from (0, 0) to (10, 0) that bulges beyond x = 10 has to come back,
                // so under a load along axis 1 those steps fail. The first sample is the start
                // itself and has nothing to be compared with.
                if (!first &&
                    !((here[p] - previous[p]) * direction[p] > 0.0 || (here[q] - previous[q]) * direction[q] > 0.0))
                    throw dataError(item, " con doble cara");
                first = false;
                for (int j = 0; j < 3; ++j) previous[j] = here[j];
            }
        }
    } catch (...) {
        for (int r = 0; r < s.rows(); ++r) s[r].resize(0);
        // A matrix with no rows is what the slot search takes as free, so the next load can use
        // this one.
        s.resize(0, 0);
        reading::rethrowPlain();
    }
}

}  // namespace kelo

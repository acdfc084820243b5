// The load sections: which keyword opens which section, the loads on points (global, or local and turned
// into global axes), the thermal and lack-of-fit loads on the bars of lines, and gravity per load state.
// The loads on lines are read in FemReadLineLoads.cpp. Only data are read here; they are applied to the
// nodes when the model is analysed.

#include <cmath>

#include "kelo/analysis/Fem.h"
#include "kelo/language/Language.h"
#include "kelo/model/Line.h"
#include "kelo/model/Material.h"
#include "kelo/model/Point.h"
#include "kelo/model/Undefined.h"
#include "kelo/readers/ReadListed.h"
#include "kelo/readers/ReadTools.h"

namespace kelo {

using reading::accepted;
using reading::dataError;

bool Fem::readLoads(std::stringstream& input, std::string& word) {
    static const char* const keywords[] = {"CARGAS_GLOBALES_PUNTOS", "CARGAS_LOCALES_PUNTOS",  "CARGAS_GLOBALES_LÍNEAS",
                                           "CARGAS_LOCALES_LÍNEAS",  "CARGAS_TÉRMICAS_LÍNEAS", "CARGAS_AJUSTE_LÍNEAS",
                                           "CARGAS_GRAVITATORIAS"};
    int section = -1;
    for (int k = 0; k < 7 && section < 0; ++k)
        if (Language::matchCommand(word, keywords[k])) section = k;
    switch (section) {
        case 0:
        case 1:
            readPointLoads(input, word, section == 1);
            return true;
        case 2:
        case 3:
            readLineLoads(input, word, section == 3);
            return true;
        case 4:
        case 5:
            readBarLoads(input, word, section == 4);
            return true;
        case 6:
            readGravity(input, word);
            return true;
        default:
            return false;
    }
}

void Fem::readPointLoads(std::stringstream& input, std::string& word, bool local) {
    checkDirectFem(false);
    if (local && numDimensions() == 3)
        throw dataError("Error en datos: Cargas locales en puntos en problema tridimensional (no implementado)");
    const std::string item = local ? "Error en datos: Carga local en punto" : "Error en datos: Carga global en punto";
    const char* const value = local ? "Error en datos: Carga local" : "Error en datos: Carga global";

    readListed(input, word, points_, item, "no válido", [&](Point* point, int state) {
        const int id = point->id_;
        MatrixProf<double>& loads = point->globalLoads_;
        if (loads.rows() < state + 1) {
            loads.resize(state + 1);
            loads[state].resize(6);
            loads[state].resize(0);
        }
        if (endLine(input)) throw dataError(item, " [", id, "] sin valores definidos");

        // A failing line leaves the state's loads as the earlier lines made them.
        Vector<double>& row = loads[state];
        const Vector<double> old = row;
        const bool fresh = row.size() == 0;
        try {
            for (int j = 0; !endLine(input); ++j) {
                if (j == row.size()) appendGrowing(row, 0.0);
                double v = 0.0;
                if (!accepted(reading::readTemporary(*this, input, v, word))) {
                    checkExpression(word, "no válida");
                    throw dataError(value, word, " en punto [", id, "]");
                }
                // Global loads add to what earlier lines gave; a local one replaces the components it covers.
                row[j] = local ? v : row[j] + v;
            }
            if (!anyElementType())
                throw dataError(item, " [", id, "] sin haber definido ningún tipo de elemento previamente");
            const int n = numDofsNode(point);
            if (n == 0) throw dataError(item, " [", id, "] que no forma parte del modelo");
            const int c = row.size();
            if (!local) {
                if (c != n) throw dataError(item, " [", id, "] con número de componentes incorrecto");
            } else if (c == n) {
                throw dataError(item, " [", id, "] sin ángulo del sistema local definido");
            } else if (c == n + 1) {
                // The last value is the angle of the local x axis from the global one.
                const double angle = row[n];
                row.resize(n);
                const double a = row[0], b = row[1];
                row[0] = a * std::cos(angle) - b * std::sin(angle);
                row[1] = a * std::sin(angle) + b * std::cos(angle);
            } else {
                throw dataError(item, " [", id, "] con número de componentes incorrecto");
            }
        } catch (...) {
            row = old;
            reading::rethrowPlain();
        }
        // The load of a point in a state it had none; another line for the same adds to it.
        if (fresh) made();
    });
}

void Fem::readBarLoads(std::stringstream& input, std::string& word, bool thermal) {
    checkDirectFem(false);
    const std::string item =
        thermal ? "Error en datos: Carga térmica en línea" : "Error en datos: Carga por falta de ajuste en línea";

    readListed(input, word, lines_, item, "no válida", [&](Line* line, int state) {
        const int id = line->id_;
        Vector<double>& values = thermal ? line->temperature_ : line->lackOfFit_;
        const bool fresh = values.size() < state + 1;
        if (fresh) values.resize(state + 1, 0.0);
        if (endLine(input)) throw dataError(item, " [", id, "] sin valor definido");
        double v = 0.0;
        if (!accepted(reading::readTemporary(*this, input, v, word))) {
            checkExpression(word, thermal ? "no válido" : "no válida");
            throw dataError(item, " [", id, thermal ? "] con incremento de temperatura" : "] con falta de ajuste",
                            word);
        }
        // Values of several lines add up; a line that fails takes back only its own.
        const double old = values[state];
        values[state] += v;
        try {
            if (!endLine(input)) throw dataError(item, " [", id, "] con más de un valor definido");
            if (line->elementType_ < 2 || line->elementType_ > 12) throw dataError(item, " [", id, "] sin barras");
            if (thermal) {
                const Material* m = line->material_;
                if (!m) throw dataError(item, " [", id, "] sin material definido");
                if (Undefined::is(m->expansion_))
                    throw dataError(item, " [", id, "] con material [", m->id_,
                                    "] sin coeficiente de dilatación térmica definido");
            }
        } catch (...) {
            values[state] = old;
            reading::rethrowPlain();
        }
        if (fresh) made();
    });
}

void Fem::readGravity(std::stringstream& input, std::string& word) {
    const std::string item = "Error en datos: Carga gravitatoria";
    for (;;) {
        if (!reading::number(pointNext(input, true))) return;
        const int state = readState(input, word, item);
        if (accelerations_.rows() < state + 1) {
            accelerations_.resize(state + 1);
            accelerations_[state].resize(3);
            accelerations_[state].resize(0);
        }
        if (endLine(input)) throw dataError(item, " sin aceleración definida");

        // A failing line leaves the state's acceleration as it was.
        Vector<double>& row = accelerations_[state];
        const Vector<double> old = row;
        const bool fresh = row.size() == 0;
        try {
            while (!endLine(input)) {
                double v = 0.0;
                if (!accepted(reading::readTemporary(*this, input, v, word))) {
                    checkExpression(word, "no válida");
                    throw dataError(item, " con aceleración", word);
                }
                appendGrowing(row, v);
            }
            if (row.size() != numDimensions())
                throw dataError(item, " con aceleración con número de componentes incorrecto");
            workDone(lines_.size());
            for (int i = 0; i < lines_.size(); ++i) {
                const Line* line = lines_[i];
                if (line->elementType_ == 0 || !line->material_) continue;
                if (Undefined::is(line->material_->density_))
                    throw dataError(item, " en línea [", line->id_, "] con material [", line->material_->id_,
                                    "] sin densidad definida");
            }
        } catch (...) {
            row = old;
            reading::rethrowPlain();
        }
        if (fresh) made();
    }
}

}  // namespace kelo

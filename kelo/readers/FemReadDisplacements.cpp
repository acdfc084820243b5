// Imposed displacements of points (DESPLAZAMIENTOS_GLOBALES_PUNTOS, DESPLAZAMIENTOS_LOCALES_PUNTOS): per
// point and load state, which components are prescribed and their values, in global axes or in local axes
// turned by an angle. These become the model's supports.

#include "kelo/analysis/Fem.h"
#include "kelo/language/Language.h"
#include "kelo/model/Point.h"
#include "kelo/readers/ReadListed.h"
#include "kelo/readers/ReadTools.h"

namespace kelo {

using reading::accepted;
using reading::dataError;

int Fem::readState(std::stringstream& input, std::string& word, const std::string& item) {
    int state = 0;
    if (!accepted(readNumber(input, state, word, true, true, false))) {
        checkExpression(word, "no válido");
        throw dataError(item, " con estado", word);
    }
    if (state < 0) throw dataError(item, " con estado negativo [", state, "]");
    if (state >= 99) throw dataError(item, " con estado máximo alcanzado [", state, "]");
    if (statesDefined_.size() < state + 1) statesDefined_.resize(state + 1, false);
    if (state + 1 > numStates_) numStates_ = state + 1;
    statesDefined_[state] = true;
    return state;
}

bool Fem::readDisplacements(std::stringstream& input, std::string& word) {
    const bool global = Language::matchCommand(word, "DESPLAZAMIENTOS_GLOBALES_PUNTOS");
    if (!global && !Language::matchCommand(word, "DESPLAZAMIENTOS_LOCALES_PUNTOS")) return false;
    checkDirectFem(false);
    const int d = numDimensions();
    if (!global && d == 3)
        throw dataError(
            "Error en datos: Desplazamientos locales en puntos en problema tridimensional (no implementado)");
    const std::string item =
        global ? "Error en datos: Desplazamiento global en punto" : "Error en datos: Desplazamiento local en punto";
    const std::string component =
        global ? "Error en datos: Desplazamiento global" : "Error en datos: Desplazamiento local";
    const int angles = 3 * d - 5;

    readListed(input, word, points_, item, "no válido", [&](Point* point, int state) {
        const int id = point->id_;
        if (point->imposed_.rows() < state + 1) point->imposed_.resize(state + 1);
        if (point->restrained_.rows() < state + 1) point->restrained_.resize(state + 1);
        if (point->angles_.rows() < state + 1) point->angles_.resize(state + 1);
        Vector<double>& values = point->imposed_[state];
        Vector<bool>& restrained = point->restrained_[state];
        const bool fresh = point->angles_[state].size() == 0;
        if (fresh) {
            // The state is new to the point: its rows start empty, with room for six components.
            values.resize(6);
            values.resize(0);
            restrained.resize(6);
            restrained.resize(0);
            point->angles_[state].resize(angles > 0 ? angles : 0, 0.0);
        }
        if (endLine(input)) throw dataError(item, " [", id, "] sin valores definidos");

        // A failing line leaves the rows as the earlier lines made them.
        const Vector<double> oldValues = values;
        const Vector<bool> oldRestrained = restrained;
        try {
            for (int j = 0; !endLine(input); ++j) {
                if (j == values.size()) {
                    appendGrowing(values, 0.0);
                    appendGrowing(restrained, false);
                }
                if (reading::number(pointNext(input, true))) {
                    double v = 0.0;
                    if (!accepted(reading::readTemporary(*this, input, v, word))) {
                        checkExpression(word, "no válido");
                        throw dataError(component, word, " en punto [", id, "]");
                    }
                    // Global values add to what earlier lines gave; a local value replaces it.
                    values[j] = global ? values[j] + v : v;
                    restrained[j] = true;
                } else {
                    readNext(input, word, false);
                    if (!Language::matchCommand(word, "LIBRE"))
                        throw dataError(component, " no válido [", word, "] en punto [", id, "]");
                }
            }
            if (!anyElementType())
                throw dataError(item, " [", id, "] sin haber definido ningún tipo de elemento previamente");
            const int n = numDofsNode(point);
            if (n == 0) throw dataError(item, " [", id, "] que no forma parte del modelo");
            const int m = values.size();
            if (global) {
                if (m != n) throw dataError(item, " [", id, "] con número de componentes incorrecto");
            } else {
                if (m == n) throw dataError(item, " [", id, "] sin ángulos del sistema local definidos");
                if (m != n + angles || !restrained[m - 1])
                    throw dataError(item, " [", id, "] con número de componentes incorrecto");
                // The values after the components are the angles of the local axes.
                for (int a = 0; a < angles; ++a) point->angles_[state][a] = values[n + a];
                values.resize(n);
                restrained.resize(n);
            }
        } catch (...) {
            values = oldValues;
            restrained = oldRestrained;
            reading::rethrowPlain();
        }
        // The support of a point in a state it had none; another line for the same adds to it.
        if (fresh) made();
    });
    return true;
}

}  // namespace kelo

// Load states made of other load states: combinations (COMBINACIONES_ESTADOS_CARGAS), weighted sums of
// earlier states that the analysis combines instead of solving, and envelopes (ENVOLVENTES_ESTADOS_CARGAS),
// sets of states over which results take their extremes.

#include "kelo/analysis/Fem.h"
#include "kelo/language/Language.h"
#include "kelo/readers/ReadTools.h"

namespace kelo {

using reading::accepted;
using reading::dataError;
using reading::number;

namespace {

// The load-state count and the defined-state flags as a data line found them, put back when the line fails:
// a failing combination or envelope leaves no state behind.
struct StateRecord {
    int states;
    Vector<bool> defined;
    StateRecord(int count, const Vector<bool>& flags) : states(count), defined(flags) {}
    void restore(int& count, Vector<bool>& flags) const {
        count = states;
        flags = defined;
    }
};

}  // namespace

bool Fem::readCombinations(std::stringstream& input, std::string& word) {
    if (!Language::matchCommand(word, "COMBINACIONES_ESTADOS_CARGAS")) return false;
    std::string text;
    for (;;) {
        if (!number(pointNext(input, true))) return true;
        const StateRecord record(numStates_, statesDefined_);
        const int row = combinations_.rows();
        combinations_.resize(row + 1);
        combinationFactors_.resize(row + 1);
        try {
            Vector<int>& states = combinations_[row];
            Vector<double>& factors = combinationFactors_[row];
            int n = 0;
            if (!accepted(readNumber(input, n, text, true, true, false))) {
                checkExpression(text, "no válido");
                throw dataError("Error en datos: Combinación de estado de cargas", text);
            }
            states.push_back(n);
            factors.push_back(0.0);
            if (n < numStates_)
                throw dataError("Error en datos: Combinación de estado de cargas [", n,
                                "] <= número de estados de cargas [", numStates_ - 1, "]");
            if (n >= 99)
                throw dataError("Error en datos: Combinación de estado de cargas [", n,
                                "] con estado máximo alcanzado");
            numStates_ = n + 1;
            statesDefined_.resize(n + 1, false);
            statesDefined_[n] = true;
            if (endLine(input))
                throw dataError("Error en datos: Combinación de estado de cargas [", n, "] sin estados definidos");
            while (!endLine(input)) {
                int s = 0;
                if (!accepted(readNumber(input, s, text, true, true, false))) {
                    checkExpression(text, "no válido");
                    throw dataError("Error en datos: Combinación de estado de cargas [", n, "] con estado", text);
                }
                // A component is an earlier state, never the combination itself.
                if (s < 1 || s >= n)
                    throw dataError("Error en datos: Combinación de estado de cargas [", n, "] con estado no válido");
                states.push_back(s);
                if (endLine(input))
                    throw dataError("Error en datos: Combinación de estado de cargas [", n,
                                    "] sin coeficiente definido en algún estado");
                double factor = 0.0;
                const int status = readNumber(input, factor, text, true, true, false);
                // The factor is copied into its row, whose storage moves as the row grows.
                if (status == 2 || status == 4) expression_.forgetLast();
                if (!accepted(status)) {
                    checkExpression(text, "no válido");
                    throw dataError("Error en datos: Combinación de estado de cargas [", n, "] con coeficiente", text,
                                    " en algún estado");
                }
                factors.push_back(factor);
            }
        } catch (...) {
            combinations_[row].resize(0);
            combinationFactors_[row].resize(0);
            combinations_.resize(row);
            combinationFactors_.resize(row);
            record.restore(numStates_, statesDefined_);
            reading::rethrowPlain();
        }
    }
}

bool Fem::readEnvelopes(std::stringstream& input, std::string& word) {
    if (!Language::matchCommand(word, "ENVOLVENTES_ESTADOS_CARGAS")) return false;
    if (numDimensions() == 3)
        throw dataError(
            "Error en datos: Envolventes de estados de cargas en problema tridimensional (no implementado)");
    std::string text;
    for (;;) {
        if (!number(pointNext(input, true))) return true;
        const StateRecord record(numStates_, statesDefined_);
        const int row = envelopes_.rows();
        envelopes_.resize(row + 1);
        try {
            Vector<int>& states = envelopes_[row];
            int e = 0;
            if (!accepted(readNumber(input, e, text, true, true, false))) {
                checkExpression(text, "no válido");
                throw dataError("Error en datos: Envolvente de estado de cargas", text);
            }
            states.push_back(e);
            if (e < numStates_)
                throw dataError("Error en datos: Envolvente de estado de cargas [", e,
                                "] <= número de estados de cargas [", numStates_ - 1, "]");
            if (e >= 99)
                throw dataError("Error en datos: Envolvente de estado de cargas [", e, "] con estado máximo alcanzado");
            // The load states end where the first envelope begins: envelopes are no load states.
            int first = e;
            for (int r = 0; r < row; ++r)
                if (envelopes_[r].size() > 0 && envelopes_[r][0] < first) first = envelopes_[r][0];
            if (first > numStates_) numStates_ = first;
            if (statesDefined_.size() < e + 1) statesDefined_.resize(e + 1, false);
            statesDefined_[e] = true;

            while (!endLine(input)) {
                Vector<int> list;
                bool all = false;
                if (readLinespace(input, list, text, all)) {
                    checkExpression(text, "no válido");
                    throw dataError("Error en datos: Envolvente de estado de cargas [", e, "] con estado", text);
                }
                if (all)
                    for (int s = 1; s < numStates_; ++s) list.push_back(s);
                for (int k = 0; k < list.size(); ++k) {
                    const int s = list[k];
                    if (s < 1 || s >= numStates_)
                        throw dataError("Error en datos: Envolvente de estado de cargas [", e,
                                        "] con estado no válido [", s, "]");
                    states.push_back(s);
                }
            }
            for (int i = 1; i < states.size(); ++i)
                for (int j = i + 1; j < states.size(); ++j)
                    if (states[i] == states[j])
                        throw dataError("Error en datos: Envolvente de estado de cargas [", e,
                                        "] con estado repetido [", states[i], "]");
            if (states.size() < 3)
                throw dataError("Error en datos: Envolvente de estado de cargas [", e,
                                "] con menos de dos estados definidos");
        } catch (...) {
            envelopes_[row].resize(0);
            envelopes_.resize(row);
            record.restore(numStates_, statesDefined_);
            reading::rethrowPlain();
        }
    }
}

}  // namespace kelo

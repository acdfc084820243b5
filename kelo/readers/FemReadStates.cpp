// Load states made of other load states: combinations (COMBINACIONES_ESTADOS_CARGAS), weighted sums of
// earlier states that the analysis combines instead of solving, and envelopes (ENVOLVENTES_ESTADOS_CARGAS),
// sets of states over which results take their extremes.

#include <algorithm>
#include <climits>

#include "kelo/analysis/Fem.h"
#include "kelo/analysis/ModelIndex.h"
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

// Appends an empty row; a full table first grows by half its rows, so that n rows cost time in proportion to n.
template <class T>
void appendRow(MatrixProf<T>& table) {
    const int n = table.rows();
    if (n == table.capacity_ && n >= 8) {
        table.resize(n + n / 2);
        table.resize(n);
    }
    table.resize(n + 1);
}

}  // namespace

int Fem::firstEnvelope(int rows) {
    int first = INT_MAX;
    auto take = [&](int r) {
        if (envelopes_[r].size() > 0 && envelopes_[r][0] < first) first = envelopes_[r][0];
    };
    if (!index_) {
        for (int r = 0; r < rows; ++r) take(r);
        return first;
    }
    // Rows are only appended while a text is read, and keep their first state.
    ModelIndex& index = *index_;
    if (rows < index.envelopeRows) {
        index.envelopeRows = 0;
        index.envelopeFirst = INT_MAX;
    }
    first = index.envelopeFirst;
    for (; index.envelopeRows < rows; ++index.envelopeRows) take(index.envelopeRows);
    index.envelopeFirst = first;
    return first;
}

bool Fem::readCombinations(std::stringstream& input, std::string& word) {
    if (!Language::matchCommand(word, "COMBINACIONES_ESTADOS_CARGAS")) return false;
    std::string text;
    for (;;) {
        if (!number(pointNext(input, true))) return true;
        const StateRecord record(numStates_, statesDefined_);
        const int row = combinations_.rows();
        try {
            combinations_.resize(row + 1);
            combinationFactors_.resize(row + 1);
            Vector<int>& states = combinations_[row];
            Vector<double>& factors = combinationFactors_[row];
            int n = 0;
            if (!accepted(readNumber(input, n, text, true, true, false))) {
                checkExpression(text, "no válido");
                throw dataError("Error en datos: Combinación de estado de cargas", text);
            }
            appendGrowing(states, n);
            appendGrowing(factors, 0.0);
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
                appendGrowing(states, s);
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
                appendGrowing(factors, factor);
            }
        } catch (...) {
            if (combinations_.rows() > row) combinations_[row].resize(0);
            if (combinationFactors_.rows() > row) combinationFactors_[row].resize(0);
            combinations_.resize(std::min(row, combinations_.rows()));
            combinationFactors_.resize(std::min(row, combinationFactors_.rows()));
            record.restore(numStates_, statesDefined_);
            reading::rethrowPlain();
        }
        made();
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
        appendRow(envelopes_);
        try {
            Vector<int>& states = envelopes_[row];
            int e = 0;
            if (!accepted(readNumber(input, e, text, true, true, false))) {
                checkExpression(text, "no válido");
                throw dataError("Error en datos: Envolvente de estado de cargas", text);
            }
            appendGrowing(states, e);
            if (e < numStates_)
                throw dataError("Error en datos: Envolvente de estado de cargas [", e,
                                "] <= número de estados de cargas [", numStates_ - 1, "]");
            if (e >= 99)
                throw dataError("Error en datos: Envolvente de estado de cargas [", e, "] con estado máximo alcanzado");
            // The load states end where the first envelope begins: envelopes are no load states.
            const int first = std::min(e, firstEnvelope(row));
            if (statesDefined_.size() < e + 1) statesDefined_.resize(e + 1, false);
            if (first > numStates_) numStates_ = first;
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
                    appendGrowing(states, s);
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
        made();
    }
}

}  // namespace kelo

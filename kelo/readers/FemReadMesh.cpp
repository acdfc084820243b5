// Line meshing (MALLADO_LÍNEAS): the number of elements along listed lines and the spacing ratio of their
// mesh nodes. Only the data are read here; the lines use them when the model is meshed.

#include <string>
#include <utility>
#include <vector>

#include "kelo/analysis/Fem.h"
#include "kelo/analysis/ModelIndex.h"
#include "kelo/language/Language.h"
#include "kelo/model/Line.h"
#include "kelo/model/Undefined.h"
#include "kelo/readers/ReadTools.h"

namespace kelo {

using reading::accepted;
using reading::dataError;

namespace {

// Takes the remembered expressions of one target out of the evaluator, in order. The texts are copied before
// anything moves, so that a failed allocation leaves the evaluator whole.
std::vector<std::string> takeRemembered(Expression<double>& e, const double* target) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < e.rememberedTargets_.size(); ++i)
        if (e.rememberedTargets_[i] == target) texts.push_back(e.rememberedTexts_[i]);
    if (!texts.empty()) e.forgetIf([target](const double* t) { return t == target; });
    return texts;
}

}  // namespace

bool Fem::mayBeRemembered(const double* target) {
    if (!index_) return true;
    ModelIndex& index = *index_;
    if (!index.spacingsKnown) {
        index.spacings.insert(expression_.rememberedTargets_.begin(), expression_.rememberedTargets_.end());
        index.spacingsKnown = true;
    }
    return index.spacings.count(target) > 0;
}

bool Fem::readMesh(std::stringstream& input, std::string& word) {
    if (!Language::matchCommand(word, "MALLADO_LÍNEAS")) return false;
    checkDirectFem(false);
    for (;;) {
        const int kind = pointNext(input, true);
        if (!reading::startsList(kind)) return true;
        Vector<int> list;
        bool all = false;
        if (readLinespace(input, list, word, all)) {
            checkExpression(word, "no válida");
            throw dataError("Error en datos: Mallado en línea", word);
        }
        if (all) reading::appendIds(lines_, list);
        if (list.size() == 0) {
            reading::skipRestOfLine(input);
            continue;
        }
        if (endLine(input))
            throw dataError("Error en datos: Mallado en línea [", list[0], "] sin número de divisiones definido");

        // The values are read again, and their expressions evaluated again, for every listed line.
        const int start = inputPosition(input);
        LineAgain again(*this);
        for (int k = 0; k < list.size(); ++k) {
            again.moveTo(input, start, k);
            const int n = list[k];
            Line* line = lineById(n);
            if (!line) throw dataError("Error en datos: Mallado en línea inexistente [", n, "]");
            const int divisions = line->divisions_;
            const double spacing = line->spacing_;
            // A ratio given by an expression stays remembered on the line; a new ratio replaces it, unless
            // the data line fails.
            std::vector<std::string> expressions = mayBeRemembered(&line->spacing_)
                                                       ? takeRemembered(expression_, &line->spacing_)
                                                       : std::vector<std::string>();
            // They go back where they were taken from, which has room for them: nothing is allocated.
            auto keepExpressions = [&]() {
                for (std::string& text : expressions) {
                    expression_.rememberedTexts_.push_back(std::move(text));
                    expression_.rememberedTargets_.push_back(&line->spacing_);
                }
            };
            bool replaced = false;
            try {
                int count = 0;
                const int status = readNumber(input, count, word, true, true, false);
                if (status != readFailed) line->divisions_ = count;
                if (!accepted(status)) {
                    checkExpression(word, "no válido");
                    throw dataError("Error en datos: Mallado en línea [", n, "] con número de divisiones", word);
                }
                if (!Undefined::is(count) && count <= 0)
                    throw dataError("Error en datos: Mallado en línea [", n, "] con número de divisiones no positivo [",
                                    count, "]");
                if (!endLine(input)) {
                    replaced = true;
                    if (index_) index_->spacings.insert(&line->spacing_);
                    if (!accepted(readNumber(input, line->spacing_, word, true, true, false))) {
                        checkExpression(word, "no válida");
                        throw dataError("Error en datos: Mallado en línea [", n, "] con relación de espaciado", word);
                    }
                    if (!(line->spacing_ > 0.0))
                        throw dataError("Error en datos: Mallado en línea [", n,
                                        "] con relación de espaciado no positiva [", line->spacing_, "]");
                    if (line->geometryKind_ == 3)
                        throw dataError("Error en datos: Mallado en línea spline [", n,
                                        "] con relación de espaciado (no implementado)");
                }
                if (!endLine(input))
                    throw dataError("Error en datos: Mallado en línea [", n, "] con número de parámetros excesivo");
                if (line->elementType_ == 12)
                    throw dataError("Error en datos: Mallado en línea [", n, "] con elemento rígido-medio");
                if (line->elementType_ == 2)
                    throw dataError("Error en datos: Mallado en línea [", n, "] con elemento articulado");
            } catch (...) {
                // The failing line keeps the division and ratio it had.
                forgetTargets(&line->spacing_, sizeof(double));
                line->divisions_ = divisions;
                line->spacing_ = spacing;
                keepExpressions();
                reading::rethrowPlain();
            }
            if (!replaced) keepExpressions();
            // A line meshed for the first time; meshing one again keeps what it is.
            if (Undefined::is(divisions)) made();
        }
    }
}

}  // namespace kelo

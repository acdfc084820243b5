// The optimization settings of the data text: method, coordinate limits, iteration limits, candidate
// distance, crossings, degree of indeterminacy and symmetry; and the hand-over of the state keywords of a
// results file to their readers.
#include <cmath>
#include <string>

#include "kelo/core/Error.h"
#include "kelo/language/Language.h"
#include "truss/FemQor.h"
#include "truss/PointQor.h"

namespace kelo {

namespace {

bool plain(int status) { return status == 1 || status == 2; }

}  // namespace

bool FemQor::readOptimization(std::stringstream& input, std::string& word, bool& stopReading) {
    stopReading = false;
    const std::string keyword = word;
    std::string text;

    // The setting stands on the keyword's line; nothing may follow its value.
    auto sameLine = [&](const char* subject) {
        if (endLine(input))
            throw Error(std::string("Error en datos: ") + subject + " se debe escribir en la misma línea que ", keyword,
                        3);
    };
    auto lineEnds = [&](const char* subject) {
        if (endLine(input)) return;
        readNext(input, word, false);
        throw Error(std::string("Error en datos: ") + subject + " con parámetro excesivo [", word, "]", 3);
    };
    auto integer = [&](int& target, const char* subject, const char* adjective) {
        if (!plain(readNumber(input, target, text, true, true, false))) {
            checkExpression(text, adjective);
            throw Error(std::string("Error en datos: ") + subject, text, 3);
        }
    };
    auto real = [&](double& target, const char* subject, const char* adjective) {
        if (!plain(readNumber(input, target, text, true, true, false))) {
            checkExpression(text, adjective);
            throw Error(std::string("Error en datos: ") + subject, text, 3);
        }
    };

    if (Language::matchCommand(keyword, "MÉTODO_OPTIMIZACIÓN")) {
        readNext(input, word, false);
        if (!Language::matchCommand(word, "COMPLIANCE"))
            throw Error("Error en datos: Método en optimización no válido [", word, "]", 3);
        method_ = 1;
        lineEnds("Método en optimización");
        return true;
    }
    if (Language::matchCommand(keyword, "RESTRICCIONES_OPTIMIZACIÓN")) return readConstraints(input);
    if (Language::matchCommand(keyword, "ITERACIONES_OPTIMIZACIÓN")) {
        const char* subject = "Iteraciones en optimización";
        sameLine(subject);
        integer(iterationLimit_, subject, "no válidas");
        if (iterationLimit_ < 1)
            throw Error("Error en datos: Iteraciones en optimización con número no positivo [", iterationLimit_, "]", 3,
                        nullptr);
        // A run stores one state per iteration and the history holds historySize_ of them, state 0 included: a
        // larger limit is taken as the largest a run can reach, as the window's iteration field does.
        if (iterationLimit_ >= historySize_) iterationLimit_ = historySize_ - 1;
        lineEnds(subject);
        return true;
    }
    if (Language::matchCommand(keyword, "DISTANCIA_OPTIMIZACIÓN")) {
        const char* subject = "Distancia en topología en optimización";
        sameLine(subject);
        real(distance_, subject, "no válida");
        if (distance_ < 0.0)
            throw Error("Error en datos: Distancia en topología en optimización negativa [", distance_, "]", 3);
        if (distance_ >= 1.0) throw Error("Error en datos: Distancia en topología en optimización [", distance_, "] >= 1", 3);
        if (!endLine(input)) real(distance2_, subject, "no válida");
        if (distance2_ < 0.0)
            throw Error("Error en datos: Distancia en topología en optimización negativa [", distance2_, "]", 3);
        lineEnds(subject);
        return true;
    }
    const bool crossings = Language::matchCommand(keyword, "CRUCES_OPTIMIZACIÓN");
    if (crossings || Language::matchCommand(keyword, "HIPERESTATICIDAD_OPTIMIZACIÓN")) {
        const char* subject = crossings ? "Cruces en optimización" : "Hiperestaticidad en optimización";
        int& target = crossings ? crossings_ : redundancy_;
        sameLine(subject);
        const int kind = pointNext(input, true);
        if (kind == tokenNumber || kind == tokenExpression) {
            integer(target, subject, crossings ? "no válidos" : "no válida");
            if (target <= -2) {
                if (crossings)
                    throw Error("Error en datos: Cruces en optimización con número no positivo [", target, "]", 3, nullptr);
                throw Error("Error en datos: Hiperestaticidad en optimización con grado no positivo [", target, "]", 3,
                            nullptr);
            }
        } else {
            readNext(input, word, false);
            if (!Language::matchCommand(word, crossings ? "ILIMITADOS" : "ILIMITADA")) {
                if (crossings) throw Error("Error en datos: Cruces en optimización no válidos [", word, "]", 3);
                throw Error("Error en datos: Hiperestaticidad en optimización no válida [", word, "]", 3);
            }
            target = -1;
        }
        lineEnds(subject);
        return true;
    }
    if (Language::matchCommand(keyword, "SIMETRÍA_OPTIMIZACIÓN")) return readSymmetry(input, keyword);
    if (Language::matchCommand(keyword, "ITERACIONES_GEOMETRÍA_OPTIMIZACIÓN")) {
        const char* subject = "Iteraciones en geometría en optimización";
        sameLine(subject);
        integer(geometryIterations_, subject, "no válidas");
        if (geometryIterations_ < 0)
            throw Error("Error en datos: Iteraciones en geometría en optimización con número negativo [",
                        geometryIterations_, "]", 3, nullptr);
        lineEnds(subject);
        return true;
    }
    if (Language::matchCommand(keyword, "LÍNEA_ESTADO_OPTIMIZACIÓN")) return readStateLine(input, stopReading);
    if (Language::matchCommand(keyword, "NODOS_ESTADO_OPTIMIZACIÓN")) return readStateJoints(input, keyword);
    if (Language::matchCommand(keyword, "ELEMENTOS_ESTADO_OPTIMIZACIÓN")) return readStateBars(input, keyword);
    return false;
}

bool FemQor::readSymmetry(std::stringstream& input, const std::string& keyword) {
    if (numDimensions() == 3)
        throw Error("Error en datos: Simetría en optimización en problema tridimensional (no implementado)", 3);
    if (endLine(input))
        throw Error("Error en datos: Simetría en optimización se debe escribir en la misma línea que ", keyword, 3);
    // Tokens in the order they are tested, with the word and the bit each sets.
    struct Token {
        const char* name;
        int* word;
        int bit;
    };
    const Token tokens[] = {{"X0", &symmetryX_, 0x01},  {"Y", &symmetryX_, 0x01},   {"X1", &symmetryX_, 0x02},
                            {"Y0", &symmetryY_, 0x04},  {"X", &symmetryY_, 0x04},   {"Y1", &symmetryY_, 0x08},
                            {"-X0", &symmetryX_, 0x10}, {"-Y", &symmetryX_, 0x10},  {"-X1", &symmetryX_, 0x20},
                            {"-Y0", &symmetryY_, 0x40}, {"-X", &symmetryY_, 0x40},  {"-Y1", &symmetryY_, 0x80}};
    std::string token;
    for (;;) {
        const int kind = pointNext(input, true);
        if (kind != tokenNumber && kind != tokenExpression && kind != tokenSubcommand) break;
        readNext(input, token, false);
        const Token* found = nullptr;
        for (const Token& t : tokens)
            if (!found && Language::matchCommand(token, t.name)) found = &t;
        if (!found) throw Error("Error en datos: Simetría en optimización no válida [", token, "]", 3);
        *found->word |= found->bit;
    }
    if ((symmetryX_ & 0x11) == 0x11 || (symmetryX_ & 0x22) == 0x22 || (symmetryY_ & 0x44) == 0x44 ||
        (symmetryY_ & 0x88) == 0x88)
        throw Error("Error en datos: Simetría y antisimetría respecto del mismo eje", 3);
    return true;
}

bool FemQor::readConstraints(std::stringstream& input) {
    constraintsGiven_ = true;
    const int d = numDimensions();
    // A pass over every point: the section's keyword in a loop would repeat it.
    workDone(points_.size());
    for (int i = 0; i < points_.size(); ++i) {
        PointQor* q = dynamic_cast<PointQor*>(points_[i]);
        if (!q) continue;
        q->lowerLimits_.resize(d, 2147483647.0);
        q->upperLimits_.resize(d, -2147483647.0);
        q->movable_.resize(d, false);
    }
    std::string word;
    std::string text;
    for (;;) {
        const int kind = pointNext(input, true);
        if (kind != tokenNumber && kind != tokenExpression && kind != tokenSubcommand) return true;
        bool newJoints = false;
        Vector<int> targets;
        if (kind == tokenSubcommand) {
            readNext(input, word, false);
            if (!Language::matchCommand(word, "NUEVOS"))
                throw Error("Error en datos: Restricciones en optimización con punto no válido [", word, "]", 3);
            newJoints = true;
        } else {
            bool all = false;
            if (readLinespace(input, targets, text, all)) {
                checkExpression(text, "no válido");
                throw Error("Error en datos: Restricciones en optimización en punto", text, 3);
            }
            if (targets.size() == 0) {
                input.ignore(256, '\n');
                continue;
            }
        }
        const int start = inputPosition(input);
        const int count = newJoints ? 1 : targets.size();
        LineAgain again(*this);
        for (int t = 0; t < count; ++t) {
            again.moveTo(input, start, t);
            PointQor* point = nullptr;
            if (!newJoints) {
                pointIndex_.follow(points_);
                point = dynamic_cast<PointQor*>(pointIndex_.find(targets[t]));
                if (!point)
                    throw Error("Error en datos: Restricciones de optimización en punto inexistente [", targets[t], "]", 3,
                                nullptr);
            }
            readNext(input, word, false);
            if (!Language::matchCommand(word, "BORDE")) continue;
            if (newJoints) {
                borderLower_.resize(d);
                borderUpper_.resize(d);
                borderGiven_.resize(d);
                borderLower_ = -2147483647.0;
                borderUpper_ = 2147483647.0;
                borderGiven_ = false;
            }
            Vector<double>& lower = newJoints ? borderLower_ : point->lowerLimits_;
            Vector<double>& upper = newJoints ? borderUpper_ : point->upperLimits_;
            Vector<bool>& given = newJoints ? borderGiven_ : point->movable_;
            while (!endLine(input)) {
                std::string direction;
                readNext(input, direction, false);
                int axis = -1;
                if (Language::matchCommand(direction, "X")) axis = 0;
                else if (Language::matchCommand(direction, "Y")) axis = 1;
                else if (Language::matchCommand(direction, "Z")) axis = 2;
                // The limit vectors hold one entry per dimension of the model: a plane model has no Z.
                if (axis < 0 || axis >= d)
                    throw Error("Error en datos: Restricciones de optimización con dirección no válida [", direction, "]",
                                3);
                // A point movable along an axis it was not is a thing made; the joints a text adds share one
                // border, which a line gives again each time.
                const bool fresh = !newJoints && !given[axis];
                given[axis] = true;
                std::string written[2];
                for (int k = 0; k < 2; ++k) {
                    if (!plain(readNumber(input, k == 0 ? lower[axis] : upper[axis], text, true, true, false))) {
                        checkExpression(text, "no válido");
                        throw Error("Error en datos: Restricciones de optimización [", direction, "] con límite", text, 3);
                    }
                    written[k] = text;
                }
                if (newJoints ? lower[axis] > upper[axis] : lower[axis] >= upper[axis])
                    throw Error("Error en datos: Restricciones de optimización [", direction, "] con límites incompatibles",
                                3);
                // Limits so far apart that their distance is beyond the largest number leave the domain, and the
                // geometry's variables, without a size.
                if (!std::isfinite(upper[axis] - lower[axis])) {
                    const int k = std::fabs(upper[axis]) > std::fabs(lower[axis]) ? 1 : 0;
                    throw Error("Error en datos: Restricciones de optimización [", direction, "] con límite",
                                " no válido [" + written[k] + "]", 3);
                }
                if (fresh) made();
            }
        }
    }
}

}  // namespace kelo

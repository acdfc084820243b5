// Couplings of points (ACOPLAMIENTOS_PUNTOS): two or more points of the model's elements share the listed
// components of their displacement.

#include "kelo/analysis/Fem.h"
#include "kelo/language/Language.h"
#include "kelo/model/LineCoupling.h"
#include "kelo/model/Point.h"
#include "kelo/readers/ReadTools.h"

namespace kelo {

using reading::dataError;
using reading::number;

namespace {

// The component words in the order they are tried, and their codes.
struct Component {
    const char* word;
    int code;
};
const Component components[] = {
    {"DESPLAZAMIENTO_X", 0}, {"DESPLAZAMIENTO_R", 0}, {"POTENCIAL", 0}, {"DESPLAZAMIENTO_Y", 1}, {"GIRO_Z", 2}};

}  // namespace

bool Fem::readCouplings(std::stringstream& input, std::string& word) {
    if (!Language::matchCommand(word, "ACOPLAMIENTOS_PUNTOS")) return false;
    checkDirectFem(false);
    std::string text;
    for (;;) {
        const int kind = pointNext(input, true);
        if (!reading::startsList(kind)) return true;
        LineCoupling* coupling = new LineCoupling;
        try {
            appendGrowing(couplings_, static_cast<Line*>(coupling));
        } catch (...) {
            delete coupling;
            throw;
        }
        try {
            while (!endLine(input) && number(pointNext(input, true))) {
                Vector<int> list;
                bool all = false;
                if (readLinespace(input, list, text, all)) {
                    checkExpression(text, "no válido");
                    throw dataError("Error en datos: Acoplamiento en punto", text);
                }
                for (int k = 0; k < list.size(); ++k) {
                    Point* p = pointById(list[k]);
                    if (!p) throw dataError("Error en datos: Acoplamiento en punto inexistente [", list[k], "]");
                    if (!anyElementType())
                        throw dataError("Error en datos: Acoplamiento en punto [", list[k],
                                        "] sin haber definido ningún tipo de elemento previamente");
                    if (numDofsNode(p) == 0)
                        throw dataError("Error en datos: Acoplamiento en punto [", list[k],
                                        "] que no forma parte del modelo");
                    appendGrowing(coupling->points_, p);
                }
            }
            if (coupling->points_.size() < 2)
                throw dataError("Error en datos: Acoplamiento en puntos con menos de dos puntos");
            if (endLine(input))
                throw dataError("Error en datos: Acoplamiento en puntos sin grados de libertad definidos");
            while (!endLine(input)) {
                readNext(input, word, false);
                int code = -1;
                for (const Component& c : components)
                    if (code < 0 && Language::matchCommand(word, c.word)) code = c.code;
                if (code < 0)
                    throw dataError("Error en datos: Acoplamiento en puntos con grado de libertad no válido [", word,
                                    "]");
                appendGrowing(coupling->couplings_, code);
            }
        } catch (...) {
            couplings_.resize(couplings_.size() - 1);
            delete coupling;
            reading::rethrowPlain();
        }
        made();
    }
}

}  // namespace kelo

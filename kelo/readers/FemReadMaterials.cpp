// Materials (MATERIALES: Young's modulus, density, thermal expansion by keyword) and section properties
// (PROPIEDADES: a numbered list of positive values whose meaning the element that uses it decides).

#include <algorithm>
#include <vector>

#include "kelo/analysis/Fem.h"
#include "kelo/language/Language.h"
#include "kelo/model/Material.h"
#include "kelo/model/Property.h"
#include "kelo/model/Undefined.h"
#include "kelo/readers/ReadTools.h"

namespace kelo {

using reading::accepted;
using reading::dataError;
using reading::number;

// Reads materials and section properties as numbered entries, each section ending at the first
// item that is not a number. Both methods append the new object before reading and write values
// straight into it, so that expressions of parameters can be remembered with the address of their
// target. For that reason a failed entry first has its expressions forgotten, then leaves the list
// and only then is deleted. Values a material does not get are not reported here but where a load
// needs them, as for density under gravity.
bool Fem::readMaterials(std::stringstream& input, std::string& word) {
    if (!Language::matchCommand(word, "MATERIALES")) return false;
    std::string text;
    for (;;) {
        if (!number(pointNext(input, true))) return true;
        int id = 0;
        if (!accepted(readNumber(input, id, text, true, true, false))) {
            checkExpression(text, "no válido");
            throw dataError("Error en datos: Material", text);
        }
        if (materialById(id)) throw dataError("Error en datos: Material repetido [", id, "]");

        Material* material = new Material;
        try {
            appendGrowing(materials_, material);
        } catch (...) {
            delete material;
            throw;
        }
        material->id_ = id;
        // A value is read straight into the material, where an expression of parameters stays remembered; a
        // value given again replaces the earlier one and its expression (only a value of this line can have
        // left one in the new material).
        std::vector<const double*> given;
        // After YOUNG with an expression and then YOUNG 200 on one line, the expression would
        // otherwise still aim at young_ and could overwrite the 200 later. A target not yet in
        // given has nothing to forget.
        auto value = [&](double& target, const char* adjective, const char* item) {
            if (std::find(given.begin(), given.end(), &target) != given.end())
                forgetTargets(&target, sizeof(double));
            else
                given.push_back(&target);
            if (!accepted(readNumber(input, target, text, true, true, false))) {
                checkExpression(text, adjective);
                throw dataError("Error en datos: Material [", id, item, text);
            }
        };
        // Only looks ahead: a keyword after the value is no second value and is left for the next
        // pass of the loop. DILATACIÓN does not ask this, so a further number there is read as a
        // keyword and refused.
        auto secondValue = [&]() { return !endLine(input) && number(pointNext(input, true)); };
        try {
            while (!endLine(input)) {
                readNext(input, word, false);
                if (Language::matchCommand(word, "YOUNG")) {
                    if (endLine(input))
                        throw dataError("Error en datos: Material [", id,
                                        "] sin módulo de elasticidad longitudinal definido");
                    value(material->young_, "no válido", "] con módulo de elasticidad longitudinal");
                    if (secondValue())
                        throw dataError("Error en datos: Material [", id,
                                        "] con módulo de elasticidad longitudinal con más de un valor");
                    const double e = material->young_;
                    // Negated so that zero, negative values and a NaN that does not count as
                    // undefined all fail.
                    if (!Undefined::is(e) && !(e > 0.0))
                        throw dataError("Error en datos: Material [", id,
                                        "] con módulo de elasticidad longitudinal no positivo [", e, "]");
                } else if (Language::matchCommand(word, "DENSIDAD")) {
                    if (endLine(input)) throw dataError("Error en datos: Material [", id, "] sin densidad definida");
                    value(material->density_, "no válida", "] con densidad");
                    const double d = material->density_;
                    // Zero is allowed here, unlike for Young's modulus: only negative densities
                    // fail.
                    if (!Undefined::is(d) && d < 0.0)
                        throw dataError("Error en datos: Material [", id, "] con densidad negativa [", d, "]");
                    if (secondValue())
                        throw dataError("Error en datos: Material [", id, "] con densidad con más de un valor");
                } else if (Language::matchCommand(word, "DILATACIÓN")) {
                    if (endLine(input))
                        throw dataError("Error en datos: Material [", id,
                                        "] sin coeficiente de dilatación térmica definido");
                    value(material->expansion_, "no válido", "] con coeficiente de dilatación térmica");
                    const double a = material->expansion_;
                    if (!Undefined::is(a) && a < 0.0)
                        throw dataError("Error en datos: Material [", id,
                                        "] con coeficiente de dilatación térmica negativo [", a, "]");
                } else {
                    throw dataError("Error en datos: Material [", id, "] con propiedad no válida [", word, "]");
                }
            }
        } catch (...) {
            forgetTargets(material, sizeof(Material));
            materials_.resize(materials_.size() - 1);
            delete material;
            reading::rethrowPlain();
        }
        made();
    }
}

// Reads numbered lists of values in the way readMaterials reads its entries, with position instead
// of a keyword telling the values apart. A property with no values is accepted here.
bool Fem::readProperties(std::stringstream& input, std::string& word) {
    if (!Language::matchCommand(word, "PROPIEDADES")) return false;
    std::string text;
    for (;;) {
        if (!number(pointNext(input, true))) return true;
        int id = 0;
        if (!accepted(readNumber(input, id, text, true, true, false))) {
            checkExpression(text, "no válida");
            throw dataError("Error en datos: Propiedad", text);
        }
        if (propertyById(id)) throw dataError("Error en datos: Propiedad repetida [", id, "]");

        Property* property = new Property;
        try {
            appendGrowing(properties_, property);
        } catch (...) {
            delete property;
            throw;
        }
        property->id_ = id;
        Vector<double>& values = property->values_;
        try {
            // Makes room for ten values and then empties the vector, so that appending the first
            // ten does not move the earlier ones away from the addresses their expressions hold.
            values.resize(10);
            values.resize(0);
            while (!endLine(input)) {
                if (!number(pointNext(input, true))) {
                    readNext(input, word, false);
                    throw dataError("Error en datos: Propiedad [", id, "] con valor no válido [", word, "]");
                }
                double& value = appendValue(values);
                const int status = readNumber(input, value, text, true, true, false);
                // Tested ahead of accepted because it needs more than a number: evaluator_ points
                // to the model's own expression_, so the model must outlive any use of the
                // property's evaluator.
                if (status == 4) {
                    // A value of the variable x1: the element evaluates it where it is used.
                    property->expression_ = true;
                    property->evaluator_ = &expression_;
                } else if (!accepted(status)) {
                    checkExpression(text, "no válido");
                    throw dataError("Error en datos: Propiedad [", id, "] con valor", text);
                }
                // Also applies to the number that readNumber left for a value of x1; the negation
                // refuses zero, negatives and NaN.
                if (!(value > 0.0))
                    throw dataError("Error en datos: Propiedad [", id, "] con valor no positivo [", value, "]");
            }
        } catch (...) {
            // The address of element 0 exists only if something was appended; the byte count then
            // covers the values read so far, including the one that failed.
            if (values.size() > 0) forgetTargets(&values[0], sizeof(double) * std::size_t(values.size()));
            properties_.resize(properties_.size() - 1);
            delete property;
            reading::rethrowPlain();
        }
        made();
    }
}

}  // namespace kelo

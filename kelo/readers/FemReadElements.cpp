// The element sections: mass elements on points (ELEMENTOS_PUNTOS) and the element kind, material and
// property sets of lines (ELEMENTOS_LÍNEAS), with the library materials and catalogue sections they may
// name, the joints of semi-rigid bar ends and the coupling of springs between coincident points. The
// elements themselves are made when the model is meshed.

#include <algorithm>
#include <type_traits>
#include <vector>

#include "kelo/analysis/Fem.h"
#include "kelo/analysis/ModelIndex.h"
#include "kelo/core/Str.h"
#include "kelo/language/Language.h"
#include "kelo/model/LineCoupling.h"
#include "kelo/model/LinePolynomial.h"
#include "kelo/model/Material.h"
#include "kelo/model/Point.h"
#include "kelo/model/PointIndex.h"
#include "kelo/model/Property.h"
#include "kelo/model/Undefined.h"
#include "kelo/readers/ReadTools.h"

namespace kelo {

using reading::accepted;
using reading::dataError;
using reading::number;

namespace {

// The line kinds in the order they are tried; the element type is the index + 2.
const char* const lineKinds[] = {"ARTICULADO",
                                 "RÍGIDO",
                                 "ARTICULADO_ARTICULADO",
                                 "ARTICULADO_RÍGIDO",
                                 "RÍGIDO_ARTICULADO",
                                 "SEMIRRÍGIDO",
                                 "ARTICULADO_SEMIRRÍGIDO",
                                 "SEMIRRÍGIDO_ARTICULADO",
                                 "RÍGIDO_SEMIRRÍGIDO",
                                 "SEMIRRÍGIDO_RÍGIDO",
                                 "RÍGIDO_MEDIO",
                                 "MUELLE"};

// Names compared with a material's label when a bar of type 2 is accepted: a match rejects the
// bar. A material without a label is not compared at all.
const char* const concretes[] = {"HORMIGÓN20", "HORMIGÓN25", "HORMIGÓN30", "HORMIGÓN35",
                                 "HORMIGÓN40", "HORMIGÓN45", "HORMIGÓN50"};

// Types 7 to 11 are the five kinds with SEMIRRÍGIDO in their name, by the index + 2 rule of
// lineKinds: index 5 gives 7 and index 9 gives 11. Inserting or reordering kinds there shifts this
// range and every other literal type number in these methods.
bool semirigid(int type) { return type >= 7 && type <= 11; }

// Compares addresses, not places: a joint made by newSemirigid has the coordinates and id of its
// end point and still counts as a different point here.
bool holds(const Line* line, const Point* p) {
    for (int k = 0; k < line->points_.size(); ++k)
        if (line->points_[k] == p) return true;
    return false;
}

// Coordinates must be equal to the last bit, with no tolerance, and points with different numbers
// of coordinates never match. Written as !(x == y), the test also treats a NaN coordinate as a
// different place.
bool samePlace(const Point* a, const Point* b) {
    const Vector<double>& x = a->coordinates_;
    const Vector<double>& y = b->coordinates_;
    if (x.size() != y.size()) return false;
    for (int k = 0; k < x.size(); ++k)
        if (!(x[k] == y[k])) return false;
    return true;
}

// The first two coincident points of the list in the order of a walk through every pair (i < j); false
// when there are none. A long list is looked up by place instead of walked through.
bool firstCoincident(const Vector<Point*>& points, int& first, int& second) {
    const int n = points.size();
    // Below eight points the double loop makes at most 7 * 6 / 2 = 21 comparisons, so no index is
    // built for them.
    if (n < 8) {
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (reading::coincident(points[i], points[j], PointIndex::near_)) {
                    first = i;
                    second = j;
                    return true;
                }
        return false;
    }
    // For each point, the first one of the list that coincides with it; the pair of the smallest first wins.
    PointIndex index;
    index.rebuild(points);
    first = -1;
    for (int j = 0; j < n; ++j) {
        const int i = index.coincident(points[j]->coordinates_, points);
        // i < j drops the case where a point only finds itself. The strict i < first keeps the
        // earliest partner of the winning point, so the result agrees with the pair walk: for
        // places A B C B A, j = 3 gives (1, 3), then j = 4 gives (0, 4), which wins. For A A A the
        // pair (0, 1) stays, because j = 2 finds 0 again and 0 < 0 fails.
        if (i >= 0 && i < j && (first < 0 || i < first)) {
            first = i;
            second = j;
        }
    }
    return first >= 0;
}

// Undoes appends to a list that owns its objects: everything from index size on is deleted and the
// list is cut back to that length. Pointers to those objects held elsewhere must have been dropped
// or restored before the call.
template <class T>
void deleteFrom(Vector<T*>& list, int size) {
    for (int i = size; i < list.size(); ++i) delete list[i];
    if (list.size() > size) list.resize(size);
}

}  // namespace

// Returns false, having read nothing, when the word names neither section, so that another reader
// can be tried. Otherwise it reads entries until the next item cannot start a list of numbers, and
// returns true. Each entry is a list of points or lines followed by one definition that is applied
// to all of them. Errors leave as exceptions, after the point or line being read has been put
// back.
bool Fem::readElements(std::stringstream& input, std::string& word) {
    const bool pointSection = Language::matchCommand(word, "ELEMENTOS_PUNTOS");
    if (!pointSection && !Language::matchCommand(word, "ELEMENTOS_LÍNEAS")) return false;
    checkDirectFem(false);
    if (!pointSection && numDimensions() == 3)
        throw dataError("Error en datos: Elementos en líneas en problema tridimensional (no implementado)");
    const char* const item = pointSection ? "Error en datos: Elemento en punto" : "Error en datos: Elemento en línea";
    std::string text;
    for (;;) {
        const int kind = pointNext(input, true);
        if (!reading::startsList(kind)) return true;
        Vector<int> list;
        bool all = false;
        if (readLinespace(input, list, text, all)) {
            checkExpression(text, pointSection ? "no válido" : "no válida");
            throw dataError(item, text);
        }
        // The word for all gives no numbers itself, so the ids of the points or lines that exist
        // at this moment are filled in and then handled like a written list.
        if (all) {
            if (pointSection)
                reading::appendIds(points_, list);
            else
                reading::appendIds(lines_, list);
        }
        // This happens, for example, when all lines are asked for in a model that has none. The
        // definition has nothing to apply to, but it must still be skipped, or the next turn of
        // the loop would take it for a new list.
        if (list.size() == 0) {
            reading::skipRestOfLine(input);
            continue;
        }
        if (endLine(input)) throw dataError(item, " [", list[0], "] sin tipo definido");

        // The rest of the entry is read again for every listed point or line, from here. A point or line
        // whose entry fails gets back what it had; those before it in the list keep what they received.
        const int start = inputPosition(input);
        LineAgain again(*this);
        // Because the definition is parsed once per listed id, anything it creates is created once
        // per id: a list of three lines with a library material and a catalogue section makes
        // three materials and three sections, each owned by the model's lists.
        for (int k = 0; k < list.size(); ++k) {
            again.moveTo(input, start, k);
            if (pointSection) {
                Point* point = pointById(list[k]);
                if (!point) throw dataError(item, " inexistente [", list[k], "]");
                // These three fields are all that readElementPoint changes, and it creates no
                // objects, so saving them is enough to undo a failed entry.
                const int type = point->type_;
                Material* material = point->material_;
                Property* property = point->property_;
                try {
                    readElementPoint(input, word, point);
                } catch (...) {
                    point->type_ = type;
                    point->material_ = material;
                    point->property_ = property;
                    reading::rethrowPlain();
                }
                // A point that had no element gains one; one given again keeps what it is.
                if (type == 0) made();
                continue;
            }

            Line* line = lineById(list[k]);
            if (!line) throw dataError(item, " inexistente [", list[k], "]");
            // What a line entry may change: the line itself, the lists it may add to, and the couplings and
            // joint springs it adds to, which it records as it goes.
            const int type = line->elementType_;
            Material* material = line->material_;
            // The sets are saved because readElementLine empties them first, and the points
            // because newSemirigid replaces an end of the line by a joint.
            const Vector<Property*> sets = line->properties_;
            const Vector<Point*> points = line->points_;
            // These lists only grow while an entry is read, so their lengths beforehand are enough
            // to tell which objects belong to it.
            const int materials = materials_.size(), properties = properties_.size();
            const int joints = couplingPoints_.size(), couplings = couplings_.size();
            const int stiffnesses = springProperties_.size(), springs = springLines_.size();
            // touched_ points at a local vector, valid for this one line only. Both ways out of
            // the try set it back to null, since touch would otherwise write into a vector that no
            // longer exists.
            std::vector<Touched> touched;
            touched_ = &touched;
            try {
                readElementLine(input, word, line);
                touched_ = nullptr;
            } catch (...) {
                touched_ = nullptr;
                line->elementType_ = type;
                line->material_ = material;
                line->properties_ = sets;
                line->points_ = points;
                // The records are undone from newest to oldest because one coupling can be
                // recorded twice. If it had 2 points at the first record and 3 at the second,
                // going backwards cuts it to 3 and then to 2; going forwards would end at 3. This
                // also has to come before the deletions below, as a recorded line may itself be
                // one that this entry made.
                for (auto t = touched.rbegin(); t != touched.rend(); ++t) {
                    t->line->points_.resize(t->points);
                    t->line->couplings_.resize(t->couplings);
                    t->line->properties_.resize(t->properties);
                }
                // Expressions write their results straight into materials and property values, so
                // those aimed at objects of this entry are dropped by address range while the
                // objects still exist. After the deletions they would write into freed memory. A
                // set without values has no first element to take the address of, hence the size
                // test.
                for (int i = materials; i < materials_.size(); ++i) forgetTargets(materials_[i], sizeof(Material));
                for (int i = properties; i < properties_.size(); ++i) {
                    const Vector<double>& values = properties_[i]->values_;
                    if (values.size() > 0) forgetTargets(&values[0], sizeof(double) * std::size_t(values.size()));
                }
                // By now the line has its earlier material, sets and points back, and surviving
                // couplings have lost the joints of this entry, so the objects removed here are no
                // longer referred to from them.
                deleteFrom(materials_, materials);
                deleteFrom(properties_, properties);
                deleteFrom(couplingPoints_, joints);
                deleteFrom(couplings_, couplings);
                deleteFrom(springProperties_, stiffnesses);
                deleteFrom(springLines_, springs);
                reading::rethrowPlain();
            }
            if (type == 0) made();
        }
    }
}

// Must be called before the line is changed, because it records the present lengths of its three
// lists. Outside the reading of a line entry touched_ is null and nothing is recorded.
void Fem::touch(Line* line) {
    if (touched_)
        touched_->push_back(Touched{line, line->points_.size(), line->couplings_.size(), line->properties_.size()});
}

// Returns the position in couplings_ of the first coupling that holds the point, or -1. With an
// index, follow brings it up to date with the list before it is asked; without one, the list is
// walked.
int Fem::couplingHolding(const Point* p) {
    if (index_) {
        index_->coupled.follow(couplings_);
        return index_->coupled.first(couplings_, p);
    }
    for (int c = 0; c < couplings_.size(); ++c)
        if (holds(couplings_[c], p)) return c;
    return -1;
}

// Tells whether some joint spring of the whole model still has no property set. applyRigidity
// calls it last, to find a joint for which no degree of rigidity was given. With an index, only
// springs that were new or lacking at the previous call are looked at, rather than the whole list
// for every line.
bool Fem::springWithoutStiffness() {
    if (!index_) {
        for (int s = 0; s < springLines_.size(); ++s)
            if (springLines_[s]->properties_.size() == 0) return true;
        return false;
    }
    // A spring only gains stiffnesses while the text is read: each is looked at again until it has one.
    ModelIndex& index = *index_;
    // A failed entry deletes its springs, so the remembered positions may no longer fit. The notes
    // start over when the list is shorter than what was seen, or when a different spring stands at
    // the last place seen.
    if (springLines_.size() < index.springsSeen ||
        (index.springsSeen > 0 && springLines_[index.springsSeen - 1] != index.lastSpring)) {
        index.springsSeen = 0;
        index.springsWithout.clear();
    }
    for (; index.springsSeen < springLines_.size(); ++index.springsSeen) {
        index.springsWithout.push_back(index.springsSeen);
        index.lastSpring = springLines_[index.springsSeen];
    }
    // Compacts the list in place: kept never passes the position being read, so no entry is
    // overwritten before it is looked at. With springs 8 and 9 waiting and 8 now supplied, 9 moves
    // to the front, one entry stays and the answer is true.
    std::size_t kept = 0;
    for (int s : index.springsWithout)
        if (springLines_[s]->properties_.size() == 0) index.springsWithout[kept++] = s;
    index.springsWithout.resize(kept);
    return kept > 0;
}

// Reads MASA, then optionally a material and a property, each a number or NO. The checks at the
// end look at what the point holds after reading, not at what was written: MASA alone is accepted
// for a point that already has a one-value property. Fields are changed before the checks, so the
// caller has to restore them when this throws.
void Fem::readElementPoint(std::stringstream& input, std::string& word, Point* point) {
    const int n = point->id_;
    std::string text;
    // A number of the model's materials or properties, or the word NO, which keeps what the point has.
    auto reference = [&](const char* item, const char* adjective, auto*& target) {
        if (number(pointNext(input, true))) {
            int id = 0;
            if (!accepted(readNumber(input, id, text, true, true, false))) {
                checkExpression(text, adjective);
                throw dataError("Error en datos: Elemento en punto [", n, "] con ", item, text);
            }
            using Entity = std::remove_pointer_t<std::remove_reference_t<decltype(target)>>;
            // Entity is Material or Property, deduced from the pointer passed in, so the same code
            // searches the matching list. The target is assigned only once the number has been
            // found. The result is true for a number and false for NO.
            Entity* found = nullptr;
            if constexpr (std::is_same_v<Entity, Material>)
                found = materialById(id);
            else
                found = propertyById(id);
            if (!found)
                throw dataError("Error en datos: Elemento en punto [", n, "] con ", item, " inexistente [", id, "]");
            target = found;
            return true;
        }
        readNext(input, word, false);
        if (!Language::matchCommand(word, "NO"))
            throw dataError("Error en datos: Elemento en punto [", n, "] con ", item, " ", adjective, " [", word, "]");
        return false;
    };

    readNext(input, word, false);
    if (!Language::matchCommand(word, "MASA"))
        throw dataError("Error en datos: Elemento en punto [", n, "] con tipo no válido [", word, "]");
    point->type_ = 1;
    if (!endLine(input)) {
        reference("material", "no válido", point->material_);
        if (!endLine(input) && !reference("propiedad", "no válida", point->property_) && !endLine(input)) {
            readNext(input, word, false);
            throw dataError("Error en datos: Elemento en punto [", n, "] con propiedad inesperada [", word, "]");
        }
    }

    if (point->material_)
        throw dataError("Error en datos: Elemento masa en punto [", n,
                        "] con material definido innecesariamente (escribir 'NO' en el material)");
    if (!point->property_) throw dataError("Error en datos: Elemento masa en punto [", n, "] sin propiedad definida");
    if (point->property_->values_.size() != 1)
        throw dataError("Error en datos: Elemento masa en punto [", n, "] con número de propiedades incorrecto");
}

// Applies one definition to one line in a fixed order: kind, material, property sets, then the
// checks on the whole. The kind decides which joints are made, and the material must be known
// before the sets because degrees of rigidity are turned into stiffnesses with its Young's
// modulus. It changes the line and the model's lists as it goes and relies on readElements to undo
// that when it throws.
void Fem::readElementLine(std::stringstream& input, std::string& word, Line* line) {
    const int n = line->id_;
    std::string text;
    // Sets given by an earlier entry are not kept, unlike the material. An entry that names none,
    // or only NO, therefore ends with a count of 0 and is rejected below.
    line->properties_.resize(0);

    readNext(input, word, false);
    int type = 0;
    for (int k = 0; k < 12 && type == 0; ++k)
        if (Language::matchCommand(word, lineKinds[k])) type = k + 2;
    if (type == 0) throw dataError("Error en datos: Elemento en línea [", n, "] con tipo no válido [", word, "]");
    line->elementType_ = type;
    Vector<Point*>& points = line->points_;
    // Types 7, 9 and 11 are semi-rigid at the first point, and 7, 8 and 10 at the last, so type 7
    // gets two joints. The first end goes first because springs receive their degrees in the order
    // they are made. points refers to the line's own list, so each call replaces the end in the
    // line itself.
    if (type == 7 || type == 9 || type == 11) newSemirigid(points[0]);
    if (type == 7 || type == 8 || type == 10) newSemirigid(points[points.size() - 1]);

    if (type == 13) {
        // A spring between two points at one place acts on the rotation: the points share their
        // displacements through a coupling, an existing one of either point or a new one.
        if (points.size() >= 2 && samePlace(points[0], points[1])) {
            // The first coupling that holds either point; when it holds the first, the second joins it.
            const int c0 = couplingHolding(points[0]), c1 = couplingHolding(points[1]);
            const int c = c0 < 0 ? c1 : c1 < 0 ? c0 : std::min(c0, c1);
            if (c >= 0) {
                Line* coupling = couplings_[c];
                touch(coupling);
                // With the first point in coupling 5 and the second in coupling 2, c is 2 and the
                // first point joins it. With c0 = -1 and c1 = 3, c is 3 and the first point joins
                // again. The second point joins when c is c0.
                appendGrowing(coupling->points_, c == c0 ? points[1] : points[0]);
                if (index_) index_->coupled.gained(couplings_, c, coupling->points_.size() - 1);
            } else {
                // The list takes ownership before the coupling is filled; until then the handler
                // has to delete it. A new coupling needs no touch, since the caller removes it by
                // the length of the list. It ties components 0 and 1, leaving the rotation to the
                // spring.
                LineCoupling* made = new LineCoupling;
                try {
                    appendGrowing(couplings_, static_cast<Line*>(made));
                } catch (...) {
                    delete made;
                    throw;
                }
                made->points_.push_back(points[0]);
                made->points_.push_back(points[1]);
                made->couplings_.push_back(0);
                made->couplings_.push_back(1);
            }
        }
    } else {
        int i = 0, j = 0;
        // At this stage semi-rigid ends are already joints. A joint lies exactly on the point it
        // replaced, but that point has left the line's list, so the two are not reported as
        // coincident.
        if (firstCoincident(points, i, j)) {
            line->elementType_ = 0;
            throw dataError("Error en datos: Elemento en línea [", n, "] con puntos coincidentes [", points[i]->id_,
                            " y ", points[j]->id_, "]");
        }
    }

    // Material: a number of the model's materials, a material of the library (made into a material of the
    // model), or NO, which keeps what the line has.
    if (!endLine(input)) {
        if (number(pointNext(input, true))) {
            int m = 0;
            if (!accepted(readNumber(input, m, text, true, true, false))) {
                checkExpression(text, "no válido");
                throw dataError("Error en datos: Elemento en línea [", n, "] con material", text);
            }
            Material* found = materialById(m);
            if (!found)
                throw dataError("Error en datos: Elemento en línea [", n, "] con material inexistente [", m, "]");
            line->material_ = found;
        } else {
            readNext(input, word, false);
            const std::string name = Str::strupr(word.c_str());
            Vector<double> values;
            // The library is searched before the word is tested for NO. It supplies four values in
            // the order used below: Young's modulus, Poisson's ratio, density and expansion.
            if (Material::material(name, values)) {
                if (type == 13)
                    throw dataError("Error en datos: Elemento muelle en línea [", n,
                                    "] con material definido innecesariamente (escribir 'NO' en el material)");
                Material* made = new Material;
                try {
                    appendGrowing(materials_, made);
                } catch (...) {
                    delete made;
                    throw;
                }
                // The id is taken after the append: with two materials already in the list, the
                // new one gets 3 + 100000 = 100003. Error messages show this number.
                made->id_ = materials_.size() + 100000;
                made->setLabel(name);
                made->young_ = values[0];
                made->poisson_ = values[1];
                made->density_ = values[2];
                made->expansion_ = values[3];
                line->material_ = made;
            } else if (!Language::matchCommand(word, "NO")) {
                throw dataError("Error en datos: Elemento en línea [", n, "] con material no válido [", word, "]");
            }
        }
    }

    // Property sets: numbers of the model's properties, one catalogue section (the rest of the line then
    // belongs to it), or NO.
    while (!endLine(input)) {
        if (number(pointNext(input, true))) {
            int p = 0;
            if (!accepted(readNumber(input, p, text, true, true, false))) {
                checkExpression(text, "no válida");
                throw dataError("Error en datos: Elemento en línea [", n, "] con propiedad", text);
            }
            Property* found = propertyById(p);
            if (!found)
                throw dataError("Error en datos: Elemento en línea [", n, "] con propiedad inexistente [", p, "]");
            line->properties_.push_back(found);
            // The first set has to bring a degree for each joint of the line, since applyRigidity
            // ends by rejecting any spring left without one. Degrees in a second set would then
            // find the springs already supplied and be rejected as too many.
            if (semirigid(type)) applyRigidity(line, found, false);
            continue;
        }
        readNext(input, word, false);
        const std::string name = Str::strupr(word.c_str());
        Vector<double> values;
        // Springs, type 13, are kept out, so a section name on them ends in the error for an
        // invalid property. A section must also be the first set of the line: after a numbered set
        // it is refused.
        if (type >= 2 && type <= 12 && Property::profile(name, values)) {
            if (line->properties_.size() > 0)
                throw dataError("Error en datos: Elemento en línea [", n, "] con propiedad inesperada [", word, "]");
            Property* section = new Property;
            try {
                appendGrowing(properties_, section);
            } catch (...) {
                delete section;
                throw;
            }
            section->id_ = properties_.size() + 100000;
            section->setName(name);
            // Room for the degrees of rigidity or the ballast: appending them never moves the values, nor the
            // expressions that write into them.
            section->values_.resize(4);
            // Growing to 4 first and shrinking afterwards leaves room for two values plus the two
            // degrees of a bar that is semi-rigid at both ends. Type 2 uses one section value, the
            // other kinds two.
            section->values_.resize(type == 2 ? 1 : 2);
            for (int v = 0; v < section->values_.size(); ++v) section->values_[v] = values[v];
            // A round bar named by its diameter is renamed CIRCULAR here.
            section->calculateProperties();
            // Only a labelled material can fail here; one without a label is let through. A line
            // with no material at all also passes this point and is refused by the later checks.
            const Material* m = line->material_;
            if (m && m->label_[0] != '\0' && !Language::matchCommand(m->label_, "ACERO"))
                throw dataError("Error en datos: Elemento en línea [", n, "] con propiedad predefinida [", name,
                                "] que no es de acero");
            line->properties_.push_back(section);

            if (semirigid(type)) {
                while (!endLine(input)) {
                    if (!number(pointNext(input, true))) {
                        readNext(input, word, false);
                        throw dataError("Error en datos: Elemento semirrígido en línea [", n,
                                        "] con grado de rigidez no válido [", word, "]");
                    }
                    // The number is read directly into the new element of the set. Status 4 means
                    // an expression, which keeps writing to that address, so the set is marked and
                    // given the evaluator.
                    double& degree = appendValue(section->values_);
                    const int status = readNumber(input, degree, text, true, true, false);
                    if (status == 4) {
                        section->expression_ = true;
                        section->evaluator_ = &expression_;
                    } else if (!accepted(status)) {
                        checkExpression(text, "no válido");
                        throw dataError("Error en datos: Elemento semirrígido en línea [", n,
                                        "] con grado de rigidez con valor", text);
                    }
                }
                // Called once all degrees are in, because the spring a degree belongs to is worked
                // out from the total number of values.
                applyRigidity(line, section, true);
            } else if (type == 12) {
                if (endLine(input))
                    throw dataError("Error en datos: Elemento rígido-medio en línea [", n,
                                    "] con módulo de balasto no definido");
                if (!number(pointNext(input, true))) {
                    readNext(input, word, false);
                    throw dataError("Error en datos: Elemento rígido-medio en línea [", n,
                                    "] con módulo de balasto no válido [", word, "]");
                }
                double& ballast = appendValue(section->values_);
                const int status = readNumber(input, ballast, text, true, true, false);
                if (status == 4) {
                    section->expression_ = true;
                    section->evaluator_ = &expression_;
                } else if (!accepted(status)) {
                    checkExpression(text, "no válido");
                    throw dataError("Error en datos: Elemento rígido-medio en línea [", n,
                                    "] con módulo de balasto con valor", text);
                }
                if (!endLine(input))
                    throw dataError("Error en datos: Elemento rígido-medio en línea [", n,
                                    "] con con propiedad inesperada [", section->values_[2], "]");
            } else if (!endLine(input)) {
                readNext(input, word, false);
                throw dataError("Error en datos: Elemento en línea [", n, "] con propiedad inesperada [", word, "]");
            }
            continue;
        }
        if (!Language::matchCommand(word, "NO"))
            throw dataError("Error en datos: Elemento en línea [", n, "] con propiedad no válida [", word, "]");
        if (!endLine(input)) {
            readNext(input, word, false);
            throw dataError("Error en datos: Elemento en línea [", n, "] con propiedad inesperada [", word, "]");
        }
    }

    // Acceptance of the entry by kind.
    const char* const prefix = type == 2         ? "Error en datos: Elemento articulado en línea ["
                               : type <= 6       ? "Error en datos: Elemento rígido en línea ["
                               : semirigid(type) ? "Error en datos: Elemento semirrígido en línea ["
                               : type == 12      ? "Error en datos: Elemento rígido-medio en línea ["
                                                 : "Error en datos: Elemento muelle en línea [";
    const Material* m = line->material_;
    const Vector<Property*>& sets = line->properties_;
    const int count = sets.size();
    // A spring takes exactly one set with exactly one value and no material, including one kept
    // from an earlier entry. It returns here, since the checks below require a material.
    if (type == 13) {
        if (points.size() > 2) throw dataError(prefix, n, "] con más de dos puntos");
        if (m) throw dataError(prefix, n, "] con material definido innecesariamente (escribir 'NO' en el material)");
        if (count == 0) throw dataError(prefix, n, "] sin propiedad definida");
        if (count > 1) throw dataError(prefix, n, "] con número de propiedades incorrecto");
        if (sets[0]->values_.size() != 1)
            throw dataError(prefix, n, "] con conjunto de propiedades [", sets[0]->id_,
                            "] con número de propiedades incorrecto");
        return;
    }
    if (type == 2 && points.size() > 2) throw dataError(prefix, n, "] con más de dos puntos");
    if (type == 12 && !line->isStraight()) throw dataError(prefix, n, "] curva");
    if (!m) throw dataError(prefix, n, "] sin material definido");
    if (Undefined::is(m->young_))
        throw dataError(prefix, n, "] con material [", m->id_, "] sin módulo de elasticidad longitudinal definido");
    if (!Undefined::is(m->conductivity_))
        throw dataError(prefix, n, "] con material [", m->id_, "] con conductividad definida innecesariamente");
    if (type == 2 && m->label_[0] != '\0')
        for (const char* concrete : concretes)
            if (Language::matchCommand(m->label_, concrete)) throw dataError(prefix, n, "] con material de hormigón");
    if (count == 0) throw dataError(prefix, n, "] sin propiedad definida");
    const int most = type == 12 ? 1 : 2;
    if (count > most) {
        if (semirigid(type))
            throw dataError(prefix, n, "] con número de conjuntos de propiedades incorrect [", count, "]o");
        throw dataError(prefix, n, "] con número de conjuntos de propiedades incorrecto [", count, "]");
    }
    // A set passes by its count of values, or by a name of another drawing than a plain set's of this kind
    // (a catalogue section).
    const char* const plainName = type == 2 ? "RECTANGULAR" : "CIRCULAR";
    for (int s = 0; s < count; ++s) {
        const Property* set = sets[s];
        const int values = set->values_.size();
        const bool fits = type == 2         ? values == 1
                          : semirigid(type) ? values == 3 || values == 4
                          : type == 12      ? values == 3
                                            : values == 2;
        // Plain sets are named further down, CIRCULAR by type 2 and RECTANGULAR by the others, so
        // the name excluded here is the one the other family gives. A one-value set first used by
        // a bar of type 2 is CIRCULAR; a rigid bar using it later still requires two values and
        // refuses it. Any other name lets the set pass whatever its count.
        const bool named = set->name_[0] != '\0' && std::string(set->name_) != plainName;
        if (!fits && !named)
            throw dataError(prefix, n, "] con conjunto de propiedades [", set->id_,
                            "] con número de propiedades incorrecto");
    }

    // A plain set takes the drawing shape of the bars that use it first.
    if (sets[0]->name_[0] == '\0') {
        sets[0]->setName(type == 2 ? "CIRCULAR" : "RECTANGULAR");
        // The set may be shared with other lines, and the caller restores only which sets a line
        // has, not what is inside them. A failure therefore has to be undone here.
        try {
            sets[0]->calculateProperties();
        } catch (...) {
            // The set stays as plain as it was: no name, no outline.
            sets[0]->setName("");
            sets[0]->outline_.resize(0, 0);
            throw;
        }
    }
}

// Turns the degrees of rigidity of a set, its values from the third on, into stiffnesses for the
// springs newSemirigid has just made. Each degree gets its own one-value property, owned by
// springProperties_. A set with only two values skips the loop, but the final check for springs
// without stiffness still runs.
void Fem::applyRigidity(Line* line, Property* set, bool catalogue) {
    const int n = line->id_;
    const int v = set->values_.size();
    for (int k = 2; k < v; ++k) {
        const double r = set->values_[k];
        if (catalogue && r < 0.0)
            throw dataError("Error en datos: Elemento semirrígido en línea [", n, "] con grado de rigidez negativo [",
                            r, "]");
        if (r > 1.0)
            throw dataError("Error en datos: Elemento semirrígido en línea [", n,
                            "] con grado de rigidez mayor que 1 [", r, "]");
        if (!line->material_)
            throw dataError("Error en datos: Elemento semirrígido en línea [", n, "] sin material definido");
        // 2EI/L is the end stiffness of a bar with a far end held in rotation; a rigid joint stands for a
        // million times that.
        const double bar = 2.0 * line->material_->young_ * set->values_[1] / line->lengthR(1.0);
        // A degree of 0.5 gives 1 / 0.5 - 1 = 1 and so exactly bar; 0.75 gives three times bar and
        // 0.2 a quarter of it. The values 0 and 1 are handled apart because the formula would
        // divide by zero. A degree of 0 still produces a property, with stiffness 0, so its spring
        // counts as supplied.
        const double s = r == 0.0 ? 0.0 : r == 1.0 ? 1000000.0 * bar : bar / (1.0 / r - 1.0);
        Property* stiffness = new Property;
        try {
            appendGrowing(springProperties_, stiffness);
        } catch (...) {
            delete stiffness;
            throw;
        }
        stiffness->values_.push_back(s);
        // The degrees go to the newest springs: the last degree to the spring made last.
        const int spring = springLines_.size() - v + k;
        // With 10 springs and a set of 4 values, the degrees at k = 2 and 3 go to springs 8 and 9.
        // If the line made only one joint, k = 2 reaches back to a spring of an earlier line,
        // which already has its stiffness, or to -1 when there is none: both mean too many
        // degrees.
        if (spring < 0 || springLines_[spring]->properties_.size() > 0)
            throw dataError("Error en datos: Elemento semirrígido en línea [", n,
                            "] con número de grados de rigidez excesivo");
        touch(springLines_[spring]);
        springLines_[spring]->properties_.push_back(stiffness);
    }
    // Type 7 makes two springs; a single degree goes to the last one and leaves the first empty,
    // which is caught here.
    if (springWithoutStiffness())
        throw dataError("Error en datos: Elemento semirrígido en línea [", n,
                        "] con número de grados de rigidez insuficiente");
}

// Splits an end of a line into the original point and a new joint at the same place. A coupling
// makes them share components 0 and 1, and a spring between them is left to carry the rotation.
// end refers to the entry in the line's point list, so the line finishes at the joint while other
// lines keep the original point.
void Fem::newSemirigid(Point*& end) {
    Point* joint = new Point;
    try {
        appendGrowing(couplingPoints_, joint);
    } catch (...) {
        delete joint;
        throw;
    }
    // The joint carries the id of the point it stands for, so error messages that print it name a
    // point the user knows.
    joint->id_ = end->id_;
    joint->coordinates_ = end->coordinates_;

    // Looked up with the original end, before it is replaced. Bars meeting at one point thus
    // gather in the same coupling, and only the first of them creates it.
    int position = couplingHolding(end);
    Line* coupling = position >= 0 ? couplings_[position] : nullptr;
    if (coupling) {
        touch(coupling);
    } else {
        coupling = new LineCoupling;
        try {
            appendGrowing(couplings_, coupling);
        } catch (...) {
            delete coupling;
            throw;
        }
        position = couplings_.size() - 1;
        coupling->points_.push_back(end);
    }
    // A point where many bars meet gathers many joints in its coupling.
    appendGrowing(coupling->points_, joint);
    if (index_) index_->coupled.gained(couplings_, position, coupling->points_.size() - 1);
    // Every joint adds its own 0 and 1: a coupling started here holds 0, 1 after one joint and 0,
    // 1, 0, 1 after two.
    appendGrowing(coupling->couplings_, 0);
    appendGrowing(coupling->couplings_, 1);
    end = joint;

    // The spring is appended without any property set, which is how springWithoutStiffness
    // recognises it until applyRigidity supplies one. Its place at the end of springLines_ is what
    // matches it to its degree.
    LinePolynomial* spring = new LinePolynomial;
    try {
        appendGrowing(springLines_, static_cast<Line*>(spring));
    } catch (...) {
        delete spring;
        throw;
    }
    spring->points_ = coupling->points_;
    spring->elementType_ = 13;
    spring->divisions_ = 1;
}

}  // namespace kelo

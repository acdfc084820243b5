// The geometry of a design model: numbered points with their coordinates (PUNTOS) and numbered lines
// through them (LÍNEAS): polynomial lines, arcs, splines, and straight lines given by their end coordinates.

#include <cmath>
#include <unordered_set>

#include "kelo/analysis/Fem.h"
#include "kelo/language/Language.h"
#include "kelo/model/LineArc.h"
#include "kelo/model/LinePolynomial.h"
#include "kelo/model/LineSpline.h"
#include "kelo/model/Point.h"
#include "kelo/readers/ReadTools.h"

namespace kelo {

using reading::accepted;
using reading::dataError;
using reading::number;

// Reads one section of numbered points or lines, one entry per pass, and gives back false without
// reading when the keyword is neither of its two. Each object is appended to the model's list
// before its data are read, since lineStraight finds its line there as the last one; if anything
// then fails, the object is taken off the list and deleted before the error goes on. Points named
// by a line must already exist when the line is read, while a straight line gets its two points
// from its coordinates.
bool Fem::readGeometry(std::stringstream& input, std::string& word) {
    const bool pointSection = Language::matchCommand(word, "PUNTOS");
    if (!pointSection && !Language::matchCommand(word, "LÍNEAS")) return false;
    checkDirectFem(false);
    std::string text;
    for (;;) {
        if (!number(pointNext(input, true))) return true;
        int id = 0;
        if (!accepted(readNumber(input, id, text, true, true, false))) {
            checkExpression(text, pointSection ? "no válido" : "no válida");
            throw dataError(pointSection ? "Error en datos: Punto" : "Error en datos: Línea", text);
        }

        if (pointSection) {
            if (pointById(id)) throw dataError("Error en datos: Punto repetido [", id, "]");
            Point* point = new Point;
            Vector<double>& x = point->coordinates_;
            try {
                // Until this succeeds the list does not hold the point, so a failure here has to
                // delete it directly instead of also shortening the list.
                appendGrowing(points_, point);
            } catch (...) {
                delete point;
                throw;
            }
            point->id_ = id;
            try {
                // Room for three coordinates: appending them never moves them, nor the expressions that
                // write into them.
                x.resize(3);
                x.resize(0);
                while (!endLine(input)) {
                    // The reference goes straight to the new element inside the point, so an
                    // expression of parameters can be remembered with that address and write there
                    // again later.
                    double& value = appendValue(x);
                    if (!accepted(readNumber(input, value, text, true, true, false))) {
                        checkExpression(text, "no válida");
                        throw dataError("Error en datos: Punto [", id, "] con coordenada", text);
                    }
                }
                const int n = x.size();
                // The new point is already in the list, so a size of one means it is the first:
                // two coordinates pass, three are refused as not implemented, and other numbers
                // are invalid. Later points must have as many as the model's dimensions.
                if (points_.size() == 1) {
                    if (n != 2 && n != 3) throw dataError("Error en datos: Número de dimensiones no válido [", n, "]");
                    if (n == 3) throw dataError("Error en datos: Punto en problema tridimensional (no implementado)");
                } else if (n != numDimensions()) {
                    throw dataError("Error en datos: Punto [", id, "] con número de dimensiones diferente [", n,
                                    "] a las del primero");
                }
            } catch (...) {
                // The expressions that write into these coordinates go first, because deleting the
                // point frees the memory they refer to. The size is tested since an empty vector
                // has no first element to take the address of.
                if (x.size() > 0) forgetTargets(&x[0], sizeof(double) * std::size_t(x.size()));
                points_.resize(points_.size() - 1);
                delete point;
                reading::rethrowPlain();
            }
            made();
            continue;
        }

        if (lineById(id)) throw dataError("Error en datos: Línea repetida [", id, "]");
        if (endLine(input)) throw dataError("Error en datos: Línea [", id, "] sin tipo definido");
        readNext(input, word, false);
        // RECTA and the polynomial keywords build the same class, so this flag is what later tells
        // whether the rest of the line holds coordinates or point numbers.
        const bool straight = Language::matchCommand(word, "RECTA");
        Line* line = nullptr;
        if (Language::matchCommand(word, "POLINOMIAL") || Language::matchCommand(word, "POLINÓMICA")) {
            line = new LinePolynomial;
        } else if (Language::matchCommand(word, "ARCO")) {
            line = new LineArc;
        } else if (Language::matchCommand(word, "SPLINE")) {
            line = new LineSpline;
        } else if (straight) {
            if (numDimensions() == 3)
                throw dataError("Error en datos: Línea recta [", id, "] en problema tridimensional (no implementado)");
            line = new LinePolynomial;
        } else {
            throw dataError("Error en datos: Línea [", id, "] con tipo no válido [", word, "]");
        }
        try {
            appendGrowing(lines_, line);
        } catch (...) {
            delete line;
            throw;
        }
        line->id_ = id;
        try {
            if (straight) {
                Vector<double> ends;
                while (!endLine(input)) {
                    // This variable lives for one pass only, so an expression remembered with its
                    // address would be left writing into dead storage; statuses 2 and 4 therefore
                    // drop it at once, before the status is judged.
                    double value = 0.0;
                    const int status = readNumber(input, value, text, true, true, false);
                    // The ends are copied into points: nothing needs to follow the parameters.
                    if (status == 2 || status == 4) expression_.forgetLast();
                    if (!accepted(status)) {
                        checkExpression(text, "no válida");
                        throw dataError("Error en datos: Línea recta [", id, "] con coordenada", text);
                    }
                    ends.push_back(value);
                }
                if (ends.size() != 4)
                    throw dataError("Error en datos: Línea recta [", id, "] con número de coordenadas no válido [",
                                    ends.size(), "] (deben ser cuatro)");
                lineStraight(ends);
            } else {
                Vector<int> list;
                // The points the line has, once it has more than a few.
                std::unordered_set<const Point*> held;
                while (!endLine(input)) {
                    list.resize(0);
                    bool all = false;
                    if (readLinespace(input, list, text, all)) {
                        checkExpression(text, "no válido");
                        throw dataError("Error en datos: Línea [", id, "] con punto", text);
                    }
                    // The ids of all points go through the same checks as numbers written out, so
                    // asking for all after naming point 1 fails on 1 as repeated.
                    if (all) reading::appendIds(points_, list);
                    for (int k = 0; k < list.size(); ++k) {
                        Point* p = pointById(list[k]);
                        if (!p)
                            throw dataError("Error en datos: Línea [", id, "] con punto inexistente [", list[k], "]");
                        Vector<Point*>& points = line->points_;
                        bool repeated = false;
                        // The first eight points are compared one by one. When the ninth arrives,
                        // the set is filled once with the eight already held, and from then on it
                        // answers instead of a scan that would grow with the line.
                        if (points.size() < 8) {
                            for (int j = 0; j < points.size(); ++j) repeated = repeated || points[j] == p;
                        } else {
                            if (held.empty()) held.insert(&points[0], &points[0] + points.size());
                            repeated = held.count(p) > 0;
                        }
                        if (repeated)
                            throw dataError("Error en datos: Línea [", id, "] con punto repetido [", list[k], "]");
                        appendGrowing(points, p);
                        if (!held.empty()) held.insert(p);
                    }
                }
            }

            Vector<Point*>& points = line->points_;
            const int count = points.size();
            if (line->geometryKind_ == 1 && (count < 2 || count > 3))
                throw dataError("Error en datos: Línea polinomial [", id, "] con número de puntos incorrecto [", count,
                                "] (deben ser dos o tres)");
            if (line->geometryKind_ == 2) {
                if (count != 3)
                    throw dataError("Error en datos: Arco [", id, "] con número de puntos incorrecto [", count,
                                    "] (deben ser tres)");
                // The text gives the centre first; the arc keeps start, centre, end.
                Point* first = points[0];
                // A text of 5 1 2 means centre 5, start 1, end 2, and the exchange leaves 1 5 2.
                // It has to be done before determineParameters is called on the line.
                points[0] = points[1];
                points[1] = first;
            }
            if (line->geometryKind_ == 3) {
                if (count < 3)
                    throw dataError("Error en datos: Spline [", id, "] con número de puntos incorrecto [", count,
                                    "] (deben ser al menos tres)");
                if (numDimensions() == 3)
                    throw dataError("Error en datos: Spline en problema tridimensional (no implementado)");
            }
            if (count == 3) {
                // Compares the three pairs 0-1, 0-2 and 1-2; this runs for any kind of line that
                // has three points, after those of an arc have been put in order.
                for (int i = 0; i < 3; ++i)
                    for (int j = i + 1; j < 3; ++j)
                        if (reading::coincident(points[i], points[j], 1e-6))
                            throw dataError("Error en datos: Línea [", id, "] con puntos coincidentes [",
                                            points[i]->id_, " y ", points[j]->id_, "]");
            }
            line->determineParameters();
        } catch (...) {
            lines_.resize(lines_.size() - 1);
            delete line;
            reading::rethrowPlain();
        }
        made();
    }
}

// Gives the last line of the list its two end points, so the line must already be appended and
// coordinates must hold x1 y1 x2 y2. For 0 0 3 4 the length is 5, and it goes with 1e-4 to
// pointCoordinates, which supplies the point for each end.
void Fem::lineStraight(Vector<double>& coordinates) {
    Line* line = lines_[lines_.size() - 1];
    const double x1 = coordinates[0], y1 = coordinates[1], x2 = coordinates[2], y2 = coordinates[3];
    if (x1 == x2 && y1 == y2) throw dataError("Error en datos: Línea recta [", line->id_, "] con puntos coincidentes");
    const double length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    Vector<double> end(2);
    for (int k = 0; k < 2; ++k) {
        end[0] = coordinates[2 * k];
        end[1] = coordinates[2 * k + 1];
        line->points_.push_back(pointCoordinates(end, 1e-4, length, true));
    }
}

}  // namespace kelo

// Internal-force diagrams along the bar lines: axial force, shear force and bending moment, each a curve offset
// from the bar axis, with a sign symbol in each stretch of constant sign and value labels.
#include <GL/gl.h>

#include <cmath>
#include <utility>
#include <vector>

#include "kelo/analysis/Fem.h"
#include "kelo/core/Str.h"
#include "kelo/elements/ElementMatrixBar.h"
#include "kelo/model/Line.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"
#include "kelo/view/ModelRows.h"
#include "kelo/view/OpenGLFem.h"
#include "kelo/view/ViewGeometry.h"

namespace kelo {

using drawing::pi;

namespace {
// Indexed by component like componentBits and diagramScales_: 0 axial force, 1 shear force, 2
// bending moment. The three tables must keep the same order.
const double colours[3][3] = {{1, 0, 1}, {0, 0.5, 0}, {0, 0, 1}};
const int componentBits[3] = {0x200, 0x400, 0x1000};

// The cast is unchecked, so the line must already be known to hold bar elements before its
// elements are passed through here.
ElementMatrixBar* barOf(Line* line, int e) { return static_cast<ElementMatrixBar*>(line->elements_[e]); }

// The line's elements carry section forces of the state.
bool solvedIn(Line* line, int state) {
    // An empty line or a negative state counts as unsolved, which lets callers index elements_[0]
    // and stresses_[state] once this has returned true.
    if (line->elements_.size() == 0 || state < 0) return false;
    for (int e = 0; e < line->elements_.size(); ++e) {
        // One element that is no bar, or that lacks the state, rejects the whole line. Two rows
        // are required because endForce reads row 0 for the first end and row 1 for the second.
        const Element* element = line->elements_[e];
        if (dynamic_cast<const ElementMatrixBar*>(element) == nullptr || state >= element->stresses_.size() ||
            element->stresses_[state].rows() < 2)
            return false;
    }
    return true;
}

// Returns the end force as stored, not as the diagrams sign it; renderDiagrams reverses it at one
// end of the line. A component the element does not have reads as zero.
double endForce(Line* line, int e, int state, int end, int component) {
    const Matrix<double>& f = line->elements_[e]->stresses_[state];
    return component < f[end].size() ? f[end][component] : 0.0;
}
}  // namespace

// Sets the drawing length per unit of force from the largest values over all shown states, so that
// every line and every state of an envelope is drawn to the same scale.
void OpenGLFem::calculateScaleDiagrams() {
    // Clearing first means that an early return or a negligible component leaves a scale of 0, and
    // the drawn tests in renderDiagrams and renderEnvelopes then skip that component.
    diagramScales_[0] = diagramScales_[1] = diagramScales_[2] = 0;
    if (model_ == nullptr || model_->nodes_.size() == 0 || !model_->isThereBar()) return;
    const double R = model_->maxStress_;
    // The separate test for zero matters when R is 0: nothing is smaller than 0 in magnitude, so a
    // zero force would otherwise pass as significant and be divided by below.
    const auto negligible = [R](double v) { return v == 0 || std::fabs(v) < 0.001 * R; };
    double P[3] = {0, 0, 0};
    std::vector<int> states;
    shownStates(states);
    Vector<double> values(2), positions(2);
    Vector<Element*> elements(2);
    for (int state : states)
        for (int i = 0; i < model_->lines_.size(); ++i) {
            Line* line = model_->lines_[i];
            if (line->elementType_ < 2 || line->elementType_ > 12 || !solvedIn(line, state)) continue;
            // The first element stands for the whole line, and the cap at 3 keeps k inside P and
            // diagramScales_.
            const int components = std::min(line->elements_[0]->stressComponents_, 3);
            for (int k = 0; k < components; ++k) {
                line->stressMax(state, k, values, positions, elements);
                // Magnitudes are compared but the signed value is kept; the sign drops out when
                // the scales are formed.
                if (std::fabs(values[0]) > std::fabs(P[k])) P[k] = values[0];
            }
        }
    const double M = referenceLength();
    // Axial and shear share one scale so that their lengths can be compared. With M = 10,
    // radiusFactor_ = 1 and maxima of 50 and 20, the scale is 1.3 / 50 = 0.026: the axial curve
    // reaches 1.3 and the shear curve 0.52.
    if (!negligible(P[0]) || !negligible(P[1]))
        diagramScales_[0] = diagramScales_[1] = radiusFactor_ * 0.13 * M / std::max(std::fabs(P[0]), std::fabs(P[1]));
    // The moment has its own scale because its unit differs. A largest moment of 30 with M = 10
    // and radiusFactor_ = 1 gives 1.5 / 30 = 0.05.
    if (!negligible(P[2])) diagramScales_[2] = radiusFactor_ * 0.15 * M / std::fabs(P[2]);
}

// Walks the element from its first node to its second, evaluates the force at evenly spaced
// stations and moves each axis point sideways by force times scale. The result is empty when the
// element has no force components.
void OpenGLFem::diagramStations(int lineIndex, int element, int component, std::vector<double>& xyz) {
    xyz.clear();
    Line* line = model_->lines_[lineIndex];
    ElementMatrixBar* bar = barOf(line, element);
    if (bar->stressComponents_ <= 0) return;
    const int state = model_->stateShown_;
    // Element type 2 gets a single interval, so its curve is one straight piece; the other types
    // are divided according to their length relative to the view size.
    const int n = line->elementType_ == 2 ? 1 : drawing::barStations(bar->length_, referenceLength());
    // The end station is normally left to the next element, whose first station is the same point.
    // It is kept at the end of the line and at a point load or rigid union, where the force may
    // jump and both values are needed to draw the step.
    const bool last = element == line->elements_.size() - 1 || model_->isTherePunctualLoad(lineIndex, element, state) ||
                      model_->isThereUnionRigid(lineIndex, element);
    const Vector<double>& a = bar->nodes_[0]->coordinates_;
    const Vector<double>& b = bar->nodes_[1]->coordinates_;
    // Unit direction of the bar in the plane; (-dy, dx) is then the normal to the left of the
    // direction of travel, also in solid models, where the third coordinate takes no part in the
    // offset.
    const double dx = (rows::at(b, 0) - rows::at(a, 0)) / bar->length_, dy = (rows::at(b, 1) - rows::at(a, 1)) / bar->length_;
    const double s = diagramScales_[component];
    // Positive moments go to the right of the direction of travel, positive axial and shear forces
    // to the left. The same choice is made in vertexEnvelope, and both must agree for plain and
    // envelope diagrams to match.
    const double side = component == 2 ? -1 : 1;
    Vector<double> P, v(bar->stressComponents_, 0.0);
    for (int i = 0; i <= n; ++i) {
        if (i == n && !last) break;
        const double x = i * bar->length_ / n;
        bar->coordinatesX(x, P);
        // Cleared at every station so that no value of the previous station can remain in a
        // component that is not written.
        v = 0.0;
        bar->stressX(state, x, v);
        const double value = side * s * rows::at(v, component);
        // For a bar along x (dx = 1, dy = 0), a shear of 20 at scale 0.026 lands 0.52 above the
        // axis, and a moment of 30 at scale 0.05 lands 1.5 below it.
        xyz.push_back(P[0] - value * dy);
        xyz.push_back(rows::at(P, 1) + value * dx);
        xyz.push_back(solid() ? rows::at(P, 2) : 0);
    }
}

// Emits vertices only: the caller must have glBegin open, and can chain the elements of a line
// into one strip by calling this in element order.
void OpenGLFem::vertexDiagram(int line, int element, int component) {
    std::vector<double> xyz;
    diagramStations(line, element, component, xyz);
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) {
        if (solid())
            glVertex3d(xyz[i], xyz[i + 1], xyz[i + 2]);
        else
            glVertex2d(xyz[i], xyz[i + 1]);
    }
}

// Draws a small box with a pair of opposed arrows around it: along the local y axis for kind 0,
// along the local x axis for kind 1, curved for any other kind. Negligible values draw nothing, so
// callers need not filter them.
void OpenGLFem::renderMono(int kind, double x, double y, double angle, double value) {
    if (value == 0 || std::fabs(value) < 0.001 * model_->maxStress_) return;
    const double h = drawing::monoFactor(model_->lines_.size()) * referenceLength();
    // Sigma enters the two arrows of a pair with opposite signs, so a change of sign in the value
    // reverses both and the pair stays opposed.
    const double sigma = value > 0 ? 1 : -1;
    glPushMatrix();
    glTranslated(x, y, 0);
    // The angle arrives in radians while glRotated takes degrees.
    glRotated(angle / drawing::degree, 0, 0, 1);
    glBegin(GL_LINE_LOOP);
    glVertex2d(-0.5 * h, -0.3 * h);
    glVertex2d(0.5 * h, -0.3 * h);
    glVertex2d(0.5 * h, 0.3 * h);
    glVertex2d(-0.5 * h, 0.3 * h);
    glEnd();
    if (kind == 0) {
        renderArrow(0, 0.5 * h, 0, sigma * h, 0, pi / 2, 2, nullptr);
        renderArrow(0, -1.5 * h, 0, -sigma * h, 0, pi / 2, 2, nullptr);
    } else if (kind == 1) {
        renderArrow(-0.5 * h, 0.8 * h, 0, sigma * h, 0, 0, 2, nullptr);
        renderArrow(-0.5 * h, -0.8 * h, 0, -sigma * h, 0, 0, 2, nullptr);
    } else {
        renderArrow(0, 0, 0, -0.8 * sigma * h, 0, pi / 4, 3 * pi / 4, 2, nullptr);
        renderArrow(0, 0, 0, 0.8 * sigma * h, 0, 5 * pi / 4, 7 * pi / 4, 2, nullptr);
    }
    glPopMatrix();
}

// The parameter r runs from -1 at the start of the line to 1 at its end, and value must be the
// component's value there, since it sets both the offset and the direction of the symbol's arrows.
void OpenGLFem::renderSignSymbol(Line* line, int c, double r, double value) {
    Vector<double> P;
    const double a = line->normalR(r), d = value * diagramScales_[c];
    line->coordinatesR(r, P);
    // Axial and shear curves lie against the normal, the moment curve along it.
    double sign = line->normalLeft_ ? 1 : -1;
    // This must stay in step with the sign in renderDiagramLabels, or symbols and labels would
    // fall on opposite sides of the axis.
    if (c == 2) sign = -sign;
    // Half the curve's offset puts the symbol inside the diagram: a value of 20 at scale 0.026 has
    // its curve 0.52 from the axis and its symbol at 0.26.
    const double px = P[0] + sign * 0.5 * d * std::cos(a), py = rows::at(P, 1) + sign * 0.5 * d * std::sin(a);
    if (c == 2)
        renderMono(2, px, py, a, line->normalLeft_ ? value : -value);
    else
        renderMono(c, px, py, a, value);
}

// Cuts the line at the zeros of the component and picks one place in each stretch, so m zeros give
// m + 1 places. A stretch gets its middle, or a point nearer its larger end when the curve tapers,
// where there is more room for the symbol.
std::vector<double> OpenGLFem::symbolAbscissae(int lineIndex, int c) {
    Line* line = model_->lines_[lineIndex];
    const int state = model_->stateShown_;
    const double L = line->lengthR(1), R = model_->maxStress_;
    const auto negligible = [R](double v) { return v == 0 || std::fabs(v) < 0.001 * R; };
    const auto valueAt = [state, line](double x, int component) {
        Vector<double> v(line->elements_[0]->stressComponents_, 0.0);
        line->stressX(state, x, v);
        return rows::at(v, component);
    };
    Vector<double> zeroValues(1000), zeroPositions(1000);
    Vector<Element*> zeroElements(1000);
    line->stressNul(state, c, zeroValues, zeroPositions, zeroElements);
    std::vector<double> z;
    // The first null element marks the end of the zeros found, and 1000 is the capacity of the
    // three arrays.
    for (int j = 0; j < 1000 && zeroElements[j] != nullptr; ++j) z.push_back(zeroPositions[j]);
    // True when the curve at some probe is smaller in magnitude than at one of the ends by at
    // least 0.001 R. A curve that bulges above both ends fails the test and keeps its symbol in
    // the middle.
    const auto dips = [&](std::initializer_list<double> probes, double s, double e) {
        for (double p : probes)
            for (double end : {s, e})
                if (std::fabs(end) - std::fabs(p) >= 0.001 * R) return true;
        return false;
    };
    std::vector<double> places;
    const int m = static_cast<int>(z.size());
    if (m == 0) {
        // The stored end forces can be used without correcting their signs, because only their
        // magnitudes count below.
        const double s = endForce(line, 0, state, 0, c);
        const double e = endForce(line, line->elements_.size() - 1, state, 1, c);
        double x = 0.5 * L;
        // This is the centroid of a trapezium with end heights |s| and |e|: with L = 6, s = 0 and
        // e = 10 it gives 6 x 20 / 30 = 4, and equal ends give 3. Requiring one significant end
        // also keeps the divisor from being zero.
        if (dips({valueAt(0.4 * L, c), valueAt(0.6 * L, c)}, s, e) && !(negligible(s) && negligible(e)))
            x = L * (std::fabs(s) + 2 * std::fabs(e)) / (3 * (std::fabs(s) + std::fabs(e)));
        places.push_back(x);
    } else {
        {
            const double z1 = z[0];
            // The values are taken just inside the stretch, since the force may jump at a zero
            // crossing: the near side can then be large although the sign changes there.
            const double s = valueAt(1e-12 * z1, c), e = valueAt(0.999999999999 * z1, c);
            double x = 0.5 * z1;
            // Only a stretch with exactly one negligible end is treated as a triangle. With z1 = 3
            // the symbol goes to 2 when the start is the small end and to 1 when the far end is.
            if (dips({valueAt(0.4 * z1, c), valueAt(0.6 * z1, c)}, s, e) && negligible(s) != negligible(e))
                x = negligible(s) ? 2 * z1 / 3 : z1 / 3;
            places.push_back(x);
        }
        // Between two zeros an end is significant only where the force jumps. For zeros at 2 and 5
        // with a jump at 5, the place is (2 + 10) / 3 = 4; with both ends alike it is 3.5.
        for (int k = 0; k + 1 < m; ++k) {
            const bool a = negligible(valueAt(1.000000000001 * z[k], c));
            const bool b = negligible(valueAt(0.999999999999 * z[k + 1], c));
            if (a && !b)
                places.push_back((z[k] + 2 * z[k + 1]) / 3);
            else if (b && !a)
                places.push_back((2 * z[k] + z[k + 1]) / 3);
            else
                places.push_back((z[k] + z[k + 1]) / 2);
        }
        // The last stretch follows the rule of the first, measured from the last zero. With zm = 6
        // and L = 9 the place is 8 when the small end is at the zero, 7 when it is at the end of
        // the line, and 7.5 otherwise.
        const double zm = z[m - 1];
        const double s = valueAt(zm + 1e-12 * L, c), e = valueAt(0.999999999999 * L, c);
        double x = (zm + L) / 2;
        if (dips({valueAt(zm + 0.4 * (L - zm), c), valueAt(zm + 0.6 * (L - zm), c)}, s, e) &&
            negligible(s) != negligible(e))
            x = negligible(s) ? (zm + 2 * L) / 3 : (2 * zm + L) / 3;
        places.push_back(x);
    }
    return places;
}

void OpenGLFem::renderDiagrams() {
    // A coarse test for the whole group of diagram bits; drawn checks each component's own bit
    // afterwards.
    if (model_ == nullptr || (drawFlags_ & 0x1e00) == 0) return;
    if (solid() && !model_->isThereFinite()) return;
    // The scales must be ready before drawn is asked, because it refuses a component whose scale
    // is 0.
    calculateScaleDiagrams();
    // Pushes the matrix, so every way out from here on needs its own glPopMatrix.
    sceneTransform();
    const int state = model_->stateShown_;
    // A shown state at or beyond numStates_ is drawn as an envelope. renderEnvelopes relies on the
    // scales and the scene transform set just above.
    if (state >= model_->numStates_) {
        renderEnvelopes();
        glPopMatrix();
        return;
    }
    const double R = model_->maxStress_;
    const auto negligible = [R](double v) { return v == 0 || std::fabs(v) < 0.001 * R; };
    // Must be tested before drawn, which reads elements_[0] and would fail on a line without
    // elements.
    const auto takesPart = [this, state](Line* line) {
        return line->elementType_ >= 2 && line->elementType_ <= 12 && (!model_->lineSelection_ || line->selected_) &&
               solvedIn(line, state);
    };
    // Lines of element type 2 take only the axial diagram, even if the shear and moment bits are
    // set.
    const auto drawn = [this](Line* line, int c) {
        return (drawFlags_ & componentBits[c]) != 0 && diagramScales_[c] > 0 &&
               (c == 0 || (line->elementType_ >= 3 && line->elementType_ <= 12)) &&
               c < line->elements_[0]->stressComponents_;
    };
    const auto valueAt = [state](Line* line, double x, int c) {
        Vector<double> v(line->elements_[0]->stressComponents_, 0.0);
        line->stressX(state, x, v);
        return rows::at(v, c);
    };

    // Sign symbols, one per stretch of constant sign, halfway between the axis and the curve.
    for (int i = 0; i < model_->lines_.size(); ++i) {
        Line* line = model_->lines_[i];
        if (!takesPart(line)) continue;
        const double L = line->lengthR(1);
        for (int c = 0; c < 3; ++c) {
            if (!drawn(line, c)) continue;
            glColor3dv(colours[c]);
            const std::vector<double> places = symbolAbscissae(i, c);
            // Converts an abscissa from 0..L to the line parameter from -1 to 1: x = L / 4 gives
            // -0.5.
            for (double x : places) renderSignSymbol(line, c, 2 * x / L - 1, valueAt(line, x, c));
        }
    }

    // Curves, closed against the axis at both ends of the line.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < model_->lines_.size(); ++i) {
            Line* line = model_->lines_[i];
            if (!takesPart(line) || !drawn(line, c)) continue;
            glColor3dv(colours[c]);
            glBegin(GL_LINE_STRIP);
            // Starting and ending the strip on the axis draws the closing strokes at both ends,
            // since the stations themselves lie on the offset curve.
            const Vector<double>& first = line->nodes_[0]->coordinates_;
            const Vector<double>& last = line->nodes_[line->nodes_.size() - 1]->coordinates_;
            if (solid())
                glVertex3d(first[0], first[1], first[2]);
            else
                glVertex2d(first[0], first[1]);
            for (int e = 0; e < line->elements_.size(); ++e) vertexDiagram(i, e, c);
            if (solid())
                glVertex3d(last[0], last[1], last[2]);
            else
                glVertex2d(last[0], last[1]);
            glEnd();
        }

    // Values at the ends, at the largest interior extreme and at the model points on the line.
    if ((labelFlags_ & 0x60) != 0) {
        Vector<double> values(200), positions(200);
        Vector<Element*> elements(200);
        for (int i = 0; i < model_->lines_.size(); ++i) {
            Line* line = model_->lines_[i];
            if (!takesPart(line)) continue;
            const bool link = line->elementType_ == 2;
            const double L = line->lengthR(1);
            const int last = line->elements_.size() - 1;
            for (int c = 0; c < 3; ++c) {
                if (!drawn(line, c)) continue;
                std::vector<std::pair<double, double>> labels;
                // End forces are turned into section values by reversing one end: the start for
                // axial force and moment, the far end for shear. Stored axial forces of -50 at the
                // start and 50 at the end thus both read 50.
                const double start = c == 1 ? endForce(line, 0, state, 0, 1) : -endForce(line, 0, state, 0, c);
                // A link carries a single end label, placed at the middle of the line (r = 0)
                // instead of at its start.
                if (!negligible(start)) labels.emplace_back(start, link ? 0.0 : -1.0);
                if (!link) {
                    const double end = c == 1 ? -endForce(line, last, state, 1, 1) : endForce(line, last, state, 1, c);
                    if (!negligible(end)) labels.emplace_back(end, 1.0);
                }
                line->stressMax(state, c, values, positions, elements);
                // Slot 1 holds the interior extreme, and a negative position means there is none.
                // Unlike the other labels, a negligible extreme is still written, as 0.
                if (positions[1] >= 0) labels.emplace_back(negligible(values[1]) ? 0.0 : values[1], 2 * positions[1] / L - 1);
                for (int p = 0; p < model_->points_.size(); ++p) {
                    double t;
                    // On success t is the fraction of the line at which the point lies, so t =
                    // 0.25 gives the abscissa L / 4 and the parameter -0.5.
                    if (!model_->intersectionPointLine(model_->points_[p], line, t)) continue;
                    const double v = valueAt(line, t * L, c);
                    if (!negligible(v)) labels.emplace_back(v, 2 * t - 1);
                }
                renderDiagramLabels(i, c, labels);
            }
        }
    }
    glPopMatrix();
}

// The abscissa is an output when an element is given and an input when element is -1, so a caller
// using -1 must set it before each call.
double OpenGLFem::envelopeValue(int lineIndex, int element, double x, int component, bool maximum, int& state,
                                double& abscissa) {
    Vector<double> forces(3, 0.0);
    model_->stressEnvelope(model_->stateShown_, component, model_->lines_[lineIndex], element, x, maximum, state, abscissa,
                           forces);
    return rows::at(forces, component);
}

// Emits vertices into a strip the caller has opened, with the same stations and offsets as
// diagramStations but with the force taken from one side of the envelope.
void OpenGLFem::vertexEnvelope(int lineIndex, int element, int component, bool maximum, int mode) {
    Line* line = model_->lines_[lineIndex];
    ElementMatrixBar* bar = barOf(line, element);
    if (bar->stressComponents_ <= 0) return;
    const int n = line->elementType_ == 2 ? 1 : drawing::barStations(bar->length_, referenceLength());
    const bool last = element == line->elements_.size() - 1 ||
                      model_->isTherePunctualLoad(lineIndex, element, model_->stateShown_) ||
                      model_->isThereUnionRigid(lineIndex, element);
    const Vector<double>& a = bar->nodes_[0]->coordinates_;
    const Vector<double>& b = bar->nodes_[1]->coordinates_;
    const double dx = (rows::at(b, 0) - rows::at(a, 0)) / bar->length_, dy = (rows::at(b, 1) - rows::at(a, 1)) / bar->length_;
    const double s = diagramScales_[component] * (component == 2 ? -1 : 1);
    // Mode 0 runs over 0..n, -1 over station 0 alone, and any other mode over station n alone.
    const int from = mode == 0 || mode == -1 ? 0 : n, to = mode == -1 ? 0 : n;
    Vector<double> P;
    for (int i = from; i <= to; ++i) {
        // This also applies to the last-station mode, which therefore yields a vertex only where
        // the end station is kept, as on the final element of the line.
        if (i == n && !last) break;
        const double x = i * bar->length_ / n;
        bar->coordinatesX(x, P);
        int state;
        double abscissa = 0;
        const double value = s * envelopeValue(lineIndex, element, x, component, maximum, state, abscissa);
        if (solid())
            glVertex3d(P[0] - value * dy, P[1] + value * dx, P[2]);
        else
            glVertex2d(P[0] - value * dy, rows::at(P, 1) + value * dx);
    }
}

void OpenGLFem::renderEnvelopes() {
    const double R = model_->maxStress_, M = referenceLength();
    const auto negligible = [R](double v) { return v == 0 || std::fabs(v) < 0.001 * R; };
    // The lines and components as the plain diagrams take them; an envelope's lines hold every state it
    // covers.
    const auto takesPart = [this](Line* line) {
        return line->elementType_ >= 2 && line->elementType_ <= 12 && (!model_->lineSelection_ || line->selected_) &&
               line->elements_.size() > 0 && dynamic_cast<ElementMatrixBar*>(line->elements_[0]) != nullptr;
    };
    const auto drawn = [this](Line* line, int c) {
        return (drawFlags_ & componentBits[c]) != 0 && diagramScales_[c] > 0 &&
               (c == 0 || (line->elementType_ >= 3 && line->elementType_ <= 12)) &&
               c < line->elements_[0]->stressComponents_;
    };
    for (int i = 0; i < model_->lines_.size(); ++i) {
        Line* line = model_->lines_[i];
        if (!takesPart(line)) continue;
        const double L = line->lengthR(1);
        const int count = line->elements_.size();
        const int components = std::min(line->elements_[0]->stressComponents_, 3);
        // Every element's stations of one side: abscissae along the line, values and the states they come from.
        const auto stations = [&](int c, bool maximum, bool coarse, std::vector<double>& x, std::vector<double>& v,
                                  std::vector<int>& states) {
            x.clear(), v.clear(), states.clear();
            for (int e = 0; e < count; ++e) {
                ElementMatrixBar* bar = barOf(line, e);
                // The coarse division, used to find the extremes to label, gives a bar of length 2
                // in a view of size 10 20 intervals, and is held between 1 and 100.
                const int n = coarse ? drawing::roundClamped(100 * bar->length_ / M, 1, 100)
                                     : (line->elementType_ == 2 ? 1 : drawing::barStations(bar->length_, M));
                // Both ends of each element are included, so a joint between elements appears
                // twice and a jump there keeps both of its values.
                for (int k = 0; k <= n; ++k) {
                    int state;
                    double abscissa = 0;
                    v.push_back(envelopeValue(i, e, k * bar->length_ / n, c, maximum, state, abscissa));
                    x.push_back(abscissa);
                    states.push_back(state);
                }
            }
        };
        std::vector<double> zeros[3][2];
        std::vector<double> x, v;
        std::vector<int> states;
        for (int c = 0; c < components; ++c)
            for (int side = 0; side < 2; ++side) {
                stations(c, side == 0, false, x, v, states);
                std::vector<bool> small;
                for (double value : v) small.push_back(negligible(value));
                // The zeros are located from which stations are negligible, not from changes of
                // sign, because one side of an envelope can stay at zero over a whole stretch.
                zeros[c][side] = drawing::envelopeZeros(x, small, L);
            }
        // Sign symbols, maximum side first, placed as on the plain diagrams.
        for (int c = 0; c < components; ++c) {
            if (!drawn(line, c)) continue;
            glColor3dv(colours[c]);
            for (int side = 0; side < 2; ++side) {
                const bool maximum = side == 0;
                int state;
                double abscissa = 0;
                const double s = envelopeValue(i, 0, 0, c, maximum, state, abscissa);
                const double e = envelopeValue(i, count - 1, barOf(line, count - 1)->length_, c, maximum, state, abscissa);
                for (double place : drawing::envelopeSymbols(negligible(s), negligible(e), zeros[c][side], L)) {
                    // Set anew for each place because the element -1 form of envelopeValue reads
                    // it and may also write it.
                    abscissa = place;
                    const double value = envelopeValue(i, -1, 0, c, maximum, state, abscissa);
                    if (negligible(value)) continue;
                    renderSignSymbol(line, c, 2 * place / L - 1, value);
                }
            }
        }
        // The outline: the minimum's first station, the maximum along the line; the minimum along the line,
        // the maximum's last station.
        for (int c = 0; c < 3; ++c) {
            if (!drawn(line, c)) continue;
            glColor3dv(colours[c]);
            glBegin(GL_LINE_STRIP);
            // Beginning on the minimum joins the two curves at the start of the line; the second
            // strip ends on the maximum to close the far end, so the pair encloses the envelope
            // without touching the axis on purpose.
            vertexEnvelope(i, 0, c, false, -1);
            for (int e = 0; e < count; ++e) vertexEnvelope(i, e, c, true, 0);
            glEnd();
            glBegin(GL_LINE_STRIP);
            for (int e = 0; e < count; ++e) vertexEnvelope(i, e, c, false, 0);
            vertexEnvelope(i, count - 1, c, true, 1);
            glEnd();
        }
        if ((labelFlags_ & 0x60) == 0) continue;
        for (int c = 0; c < 3; ++c) {
            if (!drawn(line, c)) continue;
            std::vector<std::pair<double, double>> labels;
            // State 0 means that no state gives a value beyond zero on this side, so there is
            // nothing to label.
            const auto listed = [&](double value, int state, double r) {
                if (state > 0 && !negligible(value)) labels.emplace_back(value, r);
            };
            for (int side = 0; side < 2; ++side) {
                const bool maximum = side == 0;
                int state;
                double abscissa = 0;
                // A link gets one label for each side at the middle of the line, and skips the end
                // labels.
                if (line->elementType_ == 2) {
                    const double value = envelopeValue(i, 0, 0, c, maximum, state, abscissa);
                    listed(value, state, 0);
                    continue;
                }
                double value = envelopeValue(i, 0, 0, c, maximum, state, abscissa);
                listed(value, state, -1);
                value = envelopeValue(i, count - 1, barOf(line, count - 1)->length_, c, maximum, state, abscissa);
                listed(value, state, 1);
            }
            if (line->elementType_ != 2)
                for (int side = 0; side < 2; ++side) {
                    stations(c, side == 0, true, x, v, states);
                    // A negative index means that this side has no extreme to label.
                    const int k = drawing::envelopeExtreme(x, v, L, side == 0);
                    if (k >= 0) listed(v[k], states[k], 2 * x[k] / L - 1);
                }
            renderDiagramLabels(i, c, labels);
        }
    }
}

// Writes each value at the tip of its diagram, given as pairs of signed value and line parameter
// r. The label font exists only between labelFont and labelFontEnd, so all the texts are drawn
// between them.
void OpenGLFem::renderDiagramLabels(int lineIndex, int c, const std::vector<std::pair<double, double>>& labels) {
    Line* line = model_->lines_[lineIndex];
    glPushMatrix();
    labelFont();
    glColor3dv(colours[c]);
    Vector<double> P;
    for (const auto& [value, r] : labels) {
        line->coordinatesR(r, P);
        const double a = line->normalR(r), d = value * diagramScales_[c];
        double sign = line->normalLeft_ ? 1 : -1;
        if (c == 2) sign = -sign;
        // The full offset is used here, twice that of the sign symbol, so the text stands at the
        // curve itself.
        const double along = sign * d;
        const double tx = P[0] + along * std::cos(a), ty = rows::at(P, 1) + along * std::sin(a);
        double perCharacter, dx, dy;
        // When the curve lies against the normal, the direction is turned by half a circle so that
        // the text is moved outwards from the axis and not back over the diagram.
        drawing::labelOffsets(along > 0 ? a : a + pi, perCharacter, dx, dy);
        // The magnitude alone is written; the sign is shown by the side of the axis and by the
        // sign symbol.
        renderText(Str::format(std::fabs(value), model_->precise_ ? 5 : 3, 0, 0, 0), tx, ty, 0, perCharacter, dx, dy);
    }
    labelFontEnd();
    glPopMatrix();
}

}  // namespace kelo

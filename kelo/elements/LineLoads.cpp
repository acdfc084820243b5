// kelo::Line::applyLoad hands loads to the line's elements and integrates distributed loads with the Gauss
// rules, so it lives with the element library: the model entities never need the elements at link time.
#include <cmath>
#include <numbers>

#include "kelo/core/Error.h"
#include "kelo/elements/Element.h"
#include "kelo/elements/ElementMatrixBar.h"
#include "kelo/elements/GaussVector.h"
#include "kelo/elements/Shape.h"
#include "kelo/model/Line.h"
#include "kelo/model/Material.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"

namespace kelo {

namespace {

// Both ends count: type 12, the bar on a foundation, is a frame kind, while the spring, type 13,
// is not. The answer decides whether distributed loads go to the bars or to the nodes, and whether
// a point moment is accepted.
bool frameKind(int type) { return type >= 3 && type <= 12; }

// The text in `what` starts with the bracket that closes the line's id, so callers must pass it in
// that form.
[[noreturn]] void unmeshed(const Line& line, const char* what) {
    throw Error("Error en datos: Línea no mallada [", line.id_, what, 3, nullptr);
}

// Row `state` of a per-element table, with at least `entries` values (new ones 0.0).
Vector<double>& stateRow(MatrixProf<double>& table, int state, int entries) {
    if (table.rows() < state + 1) table.resize(state + 1);
    Vector<double>& row = table[state];
    if (row.size() < entries) {
        const int old = row.size();
        row.resize(entries);
        for (int k = old; k < entries; ++k) row[k] = 0.0;
    }
    return row;
}

// A state may have a row whose slots are all empty. That counts as no load, so an unmeshed line is
// refused only when there is something to apply.
bool slotsHold(const Matrix<Vector<double> >& table, int state) {
    if (state >= table.rows()) return false;
    for (int i = 0; i < table[state].size(); ++i)
        if (table[state][i].size() > 0) return true;
    return false;
}

// The same test for distributed loads, where a slot without rows is an empty one.
bool slotsHold(const Matrix<Matrix<double> >& table, int state) {
    if (state >= table.rows()) return false;
    for (int i = 0; i < table[state].size(); ++i)
        if (table[state][i].rows() > 0) return true;
    return false;
}

// A null node, or a state or component outside the node's force table, drops the value silently.
// Callers rely on this and pass the node they looked up without testing it.
void addForce(Node* node, int state, int component, double value) {
    if (node == nullptr || state >= node->forces_.rows() || component >= node->forces_.cols()) return;
    node->forces_[state][component] += value;
}

// Shape functions, their derivatives and the Jacobian of the element's nodes along the coordinate given.
struct LineElementShape {
    Vector<double> N;
    Matrix<double> D;
    LineElementShape(int nodes, double r) : N(nodes), D(1, nodes) {
        Shape shape;
        shape.function(r, N);
        shape.derivative(r, D);
    }
    // Sum of the derivatives times X, which is dX/dr. With two linear nodes at X = 0 and 4 the
    // derivatives are -0.5 and 0.5, giving 2, half the length.
    double along(const Vector<double>& X) const {
        double j = 0.0;
        for (int k = 0; k < N.size(); ++k) j += D[0][k] * X[k];
        return j;
    }
};

double distance(const Vector<double>& a, const Vector<double>& b) {
    double sum = 0.0;
    for (int k = 0; k < a.size() && k < b.size(); ++k) sum += (a[k] - b[k]) * (a[k] - b[k]);
    return std::sqrt(sum);
}

// The circumference at the point's radius for an axisymmetric line, else 1.
double ringFactor(const Line& line, const Vector<Node*>& nodes, const Vector<double>& N) {
    // The first coordinate is the radius, interpolated at the integration point, so the factor
    // varies along an element that is not parallel to the axis.
    if (!line.axisymmetric_) return 1.0;
    double radius = 0.0;
    for (int i = 0; i < N.size(); ++i) radius += N[i] * nodes[i]->coordinates_[0];
    return 2.0 * std::numbers::pi * radius;
}

}  // namespace

// Integrand for GaussVector: `data` is the line and `element` the row of elementNodes_. It reads
// the line's edgeValues_, which must already describe this element. Entries are grouped by node,
// so with 2 components node 1 fills entries 2 and 3.
void Line::functionLoadGlo(double r, Vector<double>& value, void* data, int element) {
    Line& line = *static_cast<Line*>(data);
    const Vector<Node*>& nodes = line.elementNodes_[element];
    const int count = nodes.size();
    const int components = line.edgeValues_.rows();
    Vector<double> X(count, 0.0);
    // Distances from the first node serve as the coordinate along the element, so its derivative
    // turns dr into length. X[0] stays 0.
    for (int k = 1; k < count; ++k) X[k] = distance(nodes[0]->coordinates_, nodes[k]->coordinates_);
    const LineElementShape shape(count, r);
    const double factor = shape.along(X) * ringFactor(line, nodes, shape.N);
    for (int c = 0; c < components; ++c) {
        const double q = loadR(line.edgeValues_[c], r);
        for (int i = 0; i < count; ++i) value[i * components + c] = shape.N[i] * q * factor;
    }
}

// Integrand for loads in the line's own axes, the first component along the tangent and the second
// along the normal to its left. T is left unnormalised: its length is already the Jacobian, so no
// other length factor appears. For T = (0, 1), a normal load of 5 gives a force of -5 in x and 0
// in y, before the shape function and ring factor.
void Line::functionLoadLoc(double r, Vector<double>& value, void* data, int element) {
    Line& line = *static_cast<Line*>(data);
    const Vector<Node*>& nodes = line.elementNodes_[element];
    const int count = nodes.size();
    const int components = line.edgeValues_.rows();
    const LineElementShape shape(count, r);
    double T[2];
    for (int j = 0; j < 2; ++j) {
        Vector<double> X(count);
        for (int k = 0; k < count; ++k) X[k] = nodes[k]->coordinates_[j];
        T[j] = shape.along(X);
    }
    const double factor = ringFactor(line, nodes, shape.N);
    const double q0 = loadR(line.edgeValues_[0], r);
    if (components == 2) {
        const double q1 = loadR(line.edgeValues_[1], r);
        for (int i = 0; i < count; ++i) {
            value[2 * i] = (q0 * T[0] - q1 * T[1]) * shape.N[i] * factor;
            value[2 * i + 1] = (q0 * T[1] + q1 * T[0]) * shape.N[i] * factor;
        }
    } else if (components == 1) {
        // With one component there is no direction to rotate, so the length of T enters
        // explicitly, and the load counts with a negative sign.
        const double length = std::sqrt(T[0] * T[0] + T[1] * T[1]);
        for (int i = 0; i < count; ++i) value[i] = -shape.N[i] * q0 * length * factor;
    }
}

namespace {

// One step of distributed loads (global or local) on the line.
void distribute(Line& line, const Matrix<Matrix<double> >& table, int state, bool local) {
    const int d = line.points_[0]->coordinates_.size();
    const double L = line.lengthR(1.0);
    const bool rigid = frameKind(line.elementType_);
    const int elements = line.elementNodes_.rows();
    const int perElement = line.elementNodes_.cols();
    // Frame bars keep the distributed load themselves. Their rows for this state are cleared once,
    // before the slots are read, so that slots can add to each other without doubling an earlier
    // application.
    if (rigid) {
        for (int e = 0; e < line.elements_.size(); ++e) {
            auto* bar = dynamic_cast<ElementMatrixBar*>(line.elements_[e]);
            if (bar == nullptr) continue;
            Matrix3<double>& loads = local ? bar->localLoads_ : bar->projectedLoads_;
            if (state < loads.rows()) loads[state] = 0.0;
        }
    }
    const Vector<Matrix<double> >& slots = table[state];
    for (int s = 0; s < slots.size(); ++s) {
        const Matrix<double>& M = slots[s];
        if (M.rows() == 0) continue;
        // The last two rows of a slot give the unloaded lengths at the start and end of the line;
        // the rows before them hold the load components.
        const int k = M.rows() - 2;
        const int components = local ? k : d;
        const double start = M[k].size() > 0 ? M[k][0] : 0.0;
        const double end = M[k + 1].size() > 0 ? M[k + 1][0] : 0.0;
        // Converts lengths to the coordinate from -1 to 1. With L = 10 and 2.5 free at each end,
        // the nodes are sought at -0.5 and 0.5.
        Node* A = line.nodeR(2.0 * start / L - 1.0);
        Node* B = line.nodeR(1.0 - 2.0 * end / L);
        // The integrands take their component count from the rows of edgeValues_, so it is sized
        // before any element is visited.
        line.edgeValues_.resize(components, 3);
        if (A == nullptr || B == nullptr) continue;
        // The loaded stretch runs from the element that starts at A to the first one, from there
        // on, that ends at B. Entries 0 and 1 of an element's nodes are its two ends. A slot whose
        // limits match no such elements is skipped.
        int first = -1;
        for (int e = 0; e < elements && first < 0; ++e)
            if (line.elementNodes_[e][0] == A) first = e;
        if (first < 0) continue;
        int lastElement = -1;
        for (int e = first; e < elements && lastElement < 0; ++e)
            if (line.elementNodes_[e][1] == B) lastElement = e;
        if (lastElement < 0) continue;
        if (!rigid && line.distributedForces_.rows() < state + 1)
            line.distributedForces_.resize(state + 1, elements);
        for (int u = first; u <= lastElement; ++u) {
            Node* e0 = line.elementNodes_[u][0];
            Node* e1 = line.elementNodes_[u][1];
            // edgeValues_ is shared by the whole line, so this call must come for each element
            // before the values are read below.
            line.edgeLoad(M, A, B, e0, e1);
            if (rigid) {
                auto* bar = u < line.elements_.size() ? dynamic_cast<ElementMatrixBar*>(line.elements_[u]) : nullptr;
                if (bar == nullptr) continue;
                Matrix3<double>& loads = local ? bar->localLoads_ : bar->projectedLoads_;
                if (state >= loads.rows()) continue;
                for (int c = 0; c < components && c < loads[state].rows(); ++c) {
                    // Columns 0 and 2 go to the bar as its two load values per component; no
                    // integration or nodal force follows for frame bars.
                    loads[state][c][0] += line.edgeValues_[c][0];
                    loads[state][c][1] += line.edgeValues_[c][2];
                }
                continue;
            }
            double t[3] = {0.0, 0.0, 0.0};
            const double length = distance(e0->coordinates_, e1->coordinates_);
            if (length > 0.0)
                for (int j = 0; j < d && j < 3; ++j) t[j] = (e1->coordinates_[j] - e0->coordinates_[j]) / length;
            Vector<double> w(perElement * components, 0.0);
            // The radius in the ring factor raises the degree of the integrand, so axisymmetric
            // lines get more points: 5 instead of 4 with three nodes, though 3 either way with
            // two.
            const int points = line.axisymmetric_ ? int(std::ceil(1.5 * perElement)) : perElement + 1;
            GaussVector::integral(local ? &Line::functionLoadLoc : &Line::functionLoadGlo, points, w, &line, u);
            Matrix<double>& kept = line.distributedForces_[state][u];
            // Resized only when the shape differs, so that several slots, and the global and local
            // passes, add up in the same matrix.
            if (kept.rows() != perElement || kept.cols() != d) kept.resize(perElement, d, 0.0);
            for (int i = 0; i < perElement; ++i) {
                Node* node = line.elementNodes_[u][i];
                for (int c = 0; c < components; ++c) {
                    double value = w[i * components + c];
                    // Global loads in the plane are given per projected length. On an element with
                    // direction (0.8, 0.6) the x load is scaled by 0.6 and the y load by 0.8; a
                    // vertical element takes no y load.
                    if (!local && d == 2) value *= c == 0 ? std::fabs(t[1]) : std::fabs(t[0]);
                    addForce(node, state, c, value);
                    // The element keeps the opposite of what its node receives, the same sign
                    // convention as fixed-end forces.
                    if (c < d) kept[i][c] -= value;
                }
            }
        }
    }
}

}  // namespace

// Works through one state: strains and body forces go to the elements, point loads to the nodes,
// distributed loads to either. Strains, body forces and nodal forces are added to what is there,
// so applying a state twice without clearing them counts them twice.
void Line::applyLoad(int state) {
    const int d = points_[0]->coordinates_.size();
    const int count = elements_.size();
    if (state < temperature_.size() && temperature_[state] != 0.0) {
        if (count == 0) unmeshed(*this, "] con incremento de temperatura");
        for (int e = 0; e < count; ++e) {
            Element* element = elements_[e];
            // Free thermal strain in the first component: an expansion of 0.00001 and a rise of 30
            // add 0.0003.
            stateRow(element->initialStrains_, state, element->stressComponents_)[0] +=
                material_->expansion_ * temperature_[state];
        }
    }
    if (state < lackOfFit_.size() && lackOfFit_[state] != 0.0) {
        if (count == 0) unmeshed(*this, "] con falta de ajuste");
        // Springs are left out.
        if (elementType_ != 13) {
            for (int e = 0; e < count; ++e) {
                auto* bar = dynamic_cast<ElementMatrixBar*>(elements_[e]);
                if (bar == nullptr) continue;
                // The gap is shared equally among the elements and divided by each bar's length:
                // 0.008 over 4 bars of length 2 adds a strain of 0.001 to each.
                stateRow(bar->initialStrains_, state, bar->stressComponents_)[0] +=
                    (lackOfFit_[state] / count) / bar->length_;
            }
        }
    }
    if (state < acceleration_.rows() && acceleration_[state].size() > 0) {
        if (count == 0) unmeshed(*this, "] con aceleración");
        const Vector<double>& a = acceleration_[state];
        for (int e = 0; e < count; ++e) {
            Vector<double>& row = stateRow(elements_[e]->bodyForces_, state, d);
            // Stored as force per volume, density times acceleration.
            for (int j = 0; j < d && j < a.size(); ++j) row[j] += material_->density_ * a[j];
        }
    }
    // Without nodes L is 0, but each use below comes after a check that throws for an unmeshed
    // line, so it never divides.
    const double L = nodes_.size() > 0 ? lengthR(1.0) : 0.0;
    if (slotsHold(loadsGlobal_, state)) {
        if (nodes_.size() == 0) unmeshed(*this, "] con carga global puntual");
        const Vector<Vector<double> >& slots = loadsGlobal_[state];
        for (int s = 0; s < slots.size(); ++s) {
            const Vector<double>& v = slots[s];
            if (v.size() == 0) continue;
            // The last entry of a slot is the distance from the start of the line, and the loop
            // below stops before it. For {0, -10, 2.5} on a line of length 10, the node at -0.5
            // receives 0 and -10.
            Node* node = nodeR(2.0 * v[v.size() - 1] / L - 1.0);
            for (int c = 0; c + 1 < v.size(); ++c) addForce(node, state, c, v[c]);
        }
    }
    if (slotsHold(loadsLocal_, state)) {
        if (nodes_.size() == 0) unmeshed(*this, "] con carga local puntual");
        const Vector<Vector<double> >& slots = loadsLocal_[state];
        for (int s = 0; s < slots.size(); ++s) {
            const Vector<double>& v = slots[s];
            if (v.size() == 0) continue;
            const double r = 2.0 * v[v.size() - 1] / L - 1.0;
            Node* node = nodeR(r);
            // The components are rotated by the tangent's angle at the load itself, which matters
            // on a curved line. At 90 degrees a tangential 5 becomes a force of 5 in y.
            const double phi = tangentAngle(r);
            const double a = v.size() > 1 ? v[0] : 0.0, b = v.size() > 2 ? v[1] : 0.0;
            addForce(node, state, 0, a * std::cos(phi) - b * std::sin(phi));
            addForce(node, state, 1, a * std::sin(phi) + b * std::cos(phi));
            // A moment about the axis normal to the plane does not change with the rotation, so it
            // is added as given. It needs three components plus the position, hence more than 3
            // entries.
            if (v.size() > 3 && frameKind(elementType_)) addForce(node, state, 2, v[2]);
        }
    }
    // Clears the kept forces of all states, so afterwards the table holds only those of this one.
    // It has to come before both passes, and not between them, because they add to the same
    // matrices.
    for (int i = 0; i < distributedForces_.rows(); ++i)
        for (int j = 0; j < distributedForces_[i].size(); ++j) distributedForces_[i][j].resize(0, 0);
    if (slotsHold(distributedGlobal_, state)) {
        if (nodes_.size() == 0) unmeshed(*this, "] con carga global distribuida");
        distribute(*this, distributedGlobal_, state, false);
    }
    if (slotsHold(distributedLocal_, state)) {
        if (nodes_.size() == 0) unmeshed(*this, "] con carga local distribuida");
        distribute(*this, distributedLocal_, state, true);
    }
}

}  // namespace kelo

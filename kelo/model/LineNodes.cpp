/*
 * Holds the meshing steps that several line kinds share. A line's meshNodes uses them in order:
 * check the mesh sizes and build the size points, place the end nodes, create the interior ones,
 * group them into elements, and last assign section values. They work directly on the line's
 * nodes_, elementNodes_ and meshR_, so each step relies on the arrays left by the one before.
 */
#include "kelo/model/LineNodes.h"

#include <cmath>

#include "kelo/core/Error.h"
#include "kelo/language/Expression.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"
#include "kelo/model/Property.h"
#include "kelo/model/Undefined.h"

namespace kelo {

Node* newLineNode(int dimensions, int dofsPerNode, int nodeArgument, int loadStates, int valuesPerNode) {
    // Whatever the constructor throws is replaced by this one error, so callers see a single kind
    // of failure.
    try {
        return new Node(dimensions, dofsPerNode, nodeArgument, loadStates, valuesPerNode);
    } catch (...) {
        throw Error("Error en asignación de memoria: Mallando línea", 3);
    }
}

void checkMeshSizes(const Line& line, int first, int last) {
    // Both bounds are included; passing the same index twice checks a single point.
    for (int i = first; i <= last; ++i) {
        const Point* p = line.points_[i];
        if (Undefined::is(p->meshSize_))
            throw Error("Error en datos: Línea [", line.id_, "] sin número de divisiones definido o Punto [", p->id_,
                        "] sin tamaño definido", 3);
    }
}

void fillElementNodes(Line& line, int order) {
    const int count = line.nodes_.size();
    // Neighbouring elements share an end node: 7 nodes of order 2 make (7 - 1) / 2 = 3 elements,
    // and element 1 is stored as nodes 2, 4, 3. An empty line gets no rows.
    const int rows = count > 0 ? (count - 1) / order : 0;
    line.elementNodes_.resize(rows, order + 1);
    for (int e = 0; e < rows; ++e) {
        const int b = e * order;
        line.elementNodes_[e][0] = line.nodes_[b];
        line.elementNodes_[e][1] = line.nodes_[b + order];
        if (order >= 2) line.elementNodes_[e][2] = line.nodes_[b + 1];
        if (order >= 3) line.elementNodes_[e][3] = line.nodes_[b + 2];
    }
}

double chordLength(Line& line, double r) {
    if (r <= -1.0) return 0.0;
    Vector<double> previous = line.points_[0]->coordinates_, c;
    double length = 0.0;
    for (int i = 1; i <= 20; ++i) {
        // The steps are equal in r, not in length. For r = 1 the last step lands exactly on 1,
        // where coordinatesR returns the end point.
        line.coordinatesR((i / 20.0) * (r + 1.0) - 1.0, c);
        double sum = 0.0;
        for (int k = 0; k < c.size(); ++k) sum += (c[k] - previous[k]) * (c[k] - previous[k]);
        length += std::sqrt(sum);
        previous = c;
    }
    return length;
}

void assignSections(Line& line, const Vector<double>& t, int step) {
    const int count = line.nodes_.size();
    if (line.properties_.size() == 0) return;
    Property* first = line.properties_[0];
    if (line.properties_.size() == 1) {
        for (int i = 0; i < count; ++i) {
            if (line.nodes_[i] == nullptr) continue;
            // The evaluator must receive this node's position and be updated before values_ is
            // copied, since the one property serves all nodes in turn.
            if (first->expression_ && first->evaluator_ != nullptr) {
                first->evaluator_->symbolValues_[0] = t[i];
                first->evaluator_->actualize(nullptr, nullptr);
            }
            line.nodes_[i]->values_ = first->values_;
        }
        return;
    }
    Property* second = line.properties_[1];
    // The first property fixes how many values are blended; those the second lacks count as zero.
    // At t = 0.25, values 4 and 8 give 5.
    const int values = first->values_.size();
    for (int i = 0; i < count && i < t.size(); i += step) {
        Node* node = line.nodes_[i];
        if (node == nullptr) continue;
        if (node->values_.size() < values) node->values_.resize(values);
        for (int j = 0; j < values; ++j)
            node->values_[j] = (1.0 - t[i]) * first->values_[j] +
                               t[i] * (j < second->values_.size() ? second->values_[j] : 0.0);
    }
}

void startLineNodes(Line& line, int count, Node* first, Node* last) {
    line.nodes_.resize(count);
    for (int i = 0; i < count; ++i) line.nodes_[i] = nullptr;
    // The ends take nodes that already exist instead of new ones, so count must be at least 1.
    line.nodes_[0] = first;
    line.nodes_[count - 1] = last;
}

void assignSectionsByR(Line& line, int step) {
    const int n = line.meshR_.size();
    Vector<double> t(n);
    // Maps r to a fraction of the line, -0.5 to 0.25 for example. meshR_ must be in the same order
    // as nodes_.
    for (int i = 0; i < n; ++i) t[i] = (line.meshR_[i] + 1.0) / 2.0;
    assignSections(line, t, step);
}

void endSizePoints(const Line& line, double s0, double s1, Vector<double>& positions, Vector<double>& sizes) {
    const int m = line.meshPoints_.size();
    if (m == 0) {
        positions = Vector<double>(2, -1.0, 1.0);
        sizes = Vector<double>(2, s0, s1);
    } else {
        positions = line.meshPoints_;
        sizes.resize(m);
        for (int i = 0; i < m; ++i) {
            // At r = 0.5, t is 1.5, so s1 weighs 0.75 and s0 0.25.
            const double t = line.meshPoints_[i] + 1.0;
            sizes[i] = (1.0 - t / 2.0) * s0 + (t / 2.0) * s1;
        }
        sizes[0] = s0;
        sizes[m - 1] = s1;
    }
}

}  // namespace kelo

// kelo::Line::mesh creates the line's elements, so it lives with the element library: the model entities
// never need the elements at link time.
#include <new>

#include "kelo/core/Error.h"
#include "kelo/elements/ElementMatrixBarLink.h"
#include "kelo/elements/ElementMatrixBarRigid.h"
#include "kelo/elements/ElementMatrixBarRigidEnvironment.h"
#include "kelo/elements/ElementMatrixSpring.h"
#include "kelo/model/Line.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"

namespace kelo {

namespace {

// Type codes of the frame bars of a line of kind k (3 to 11): alone, first of several, last of several.
// A release at an end of the line goes to the element at that end; the others are rigid at both ends.
const int kEndCodes[9][3] = {
    {3, 3, 3},     // 3 rigid
    {4, 5, 6},     // 4 hinged - hinged
    {5, 5, 3},     // 5 hinged - rigid
    {6, 3, 6},     // 6 rigid - hinged
    {7, 11, 10},   // 7 semi-rigid - semi-rigid
    {8, 5, 10},    // 8 hinged - semi-rigid
    {9, 11, 6},    // 9 semi-rigid - hinged
    {10, 3, 10},   // 10 rigid - semi-rigid
    {11, 11, 3},   // 11 semi-rigid - rigid
};

bool samePlace(const Point* a, const Point* b) {
    const Vector<double>& x = a->coordinates_;
    const Vector<double>& y = b->coordinates_;
    if (x.size() != y.size()) return false;
    for (int i = 0; i < x.size(); ++i)
        if (!(x[i] == y[i])) return false;
    return true;
}

}  // namespace

void Line::mesh(int loadStates) {
    const int d = points_[0]->coordinates_.size();
    const int k = elementType_;
    const bool coincident = k == 13 && points_.size() > 1 && samePlace(points_[0], points_[1]);
    int dofs, nodeArgument, values;
    if (k == 2) {
        dofs = d;
        nodeArgument = d;
        values = 1;
    } else if (k >= 3 && k <= 12) {
        dofs = 3 * d - 3;
        nodeArgument = 3 * d - 3;
        values = 2 * d - 2;
    } else if (k == 13) {
        dofs = coincident ? 3 * d - 3 : d;
        nodeArgument = 0;
        values = 1;
    } else {
        throw Error("Error en datos: Línea [", id_, "] con tipo de elemento incorrecto", 3, nullptr);
    }
    meshNodes(dofs, nodeArgument, loadStates, values, elementOrder_);

    const int count = elementNodes_.rows();
    elements_.resize(count);
    for (int i = 0; i < count; ++i) elements_[i] = nullptr;
    try {
        for (int i = 0; i < count; ++i) {
            Element* element = nullptr;
            try {
                if (k == 2) {
                    element = new ElementMatrixBarLink(d, loadStates, elementNodes_[i][0]->values_.size());
                } else if (k <= 11) {
                    element = new ElementMatrixBarRigid(d, loadStates, 2 * d - 2);
                    const int* codes = kEndCodes[k - 3];
                    if (count == 1) element->type_ = codes[0];
                    else if (i == 0) element->type_ = codes[1];
                    else if (i == count - 1) element->type_ = codes[2];
                } else if (k == 12) {
                    element = new ElementMatrixBarRigidEnvironment(d, loadStates);
                } else {
                    element = new ElementMatrixSpring(d, coincident ? 3 * d - 3 : d, loadStates);
                }
            } catch (...) {
                delete element;
                throw Error("Error en asignación de memoria: Mallando línea", 3);
            }
            elements_[i] = element;
            element->material_ = material_;
            for (int j = 0; j < element->nodes_.size() && j < elementNodes_[i].size(); ++j)
                element->nodes_[j] = elementNodes_[i][j];
            element->fullMatrices(false);
        }
    } catch (...) {
        // The model has not seen these elements yet: nobody else would free them.
        for (int i = 0; i < count; ++i) delete elements_[i];
        elements_.resize(0);
        throw;
    }
}

}  // namespace kelo

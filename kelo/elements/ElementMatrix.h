#pragma once

#include "kelo/elements/Element.h"

namespace kelo {

// The abstract base of the elements defined directly by their matrices (point mass, bars, spring).
class ElementMatrix : public Element {
public:
    ElementMatrix(int nodes, int dimensions, int dofsPerNode, int stressComponents, int loadStates, int values)
        : Element(nodes, dimensions, dofsPerNode, stressComponents, loadStates, values) {}
    ElementMatrix(const ElementMatrix& other) = default;
    ElementMatrix& operator=(const ElementMatrix& other) = default;
};

}  // namespace kelo

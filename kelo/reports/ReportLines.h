#pragma once

// What the reports ask of a bar line before they query its results: the line queries read the end forces of
// every element of the line for the state, and would read outside the tables of a line without elements or
// of a model not analysed for that state.

#include "kelo/elements/Element.h"
#include "kelo/model/Line.h"
#include "kelo/model/Node.h"

namespace kelo::report {

// A line of pin-jointed or frame bars (type codes 2 to 12).
inline bool barLine(const Line& line) { return line.elementType_ >= 2 && line.elementType_ <= 12; }

// A line of frame bars or bars on a foundation (type codes 3 to 12).
inline bool bendingLine(const Line& line) { return line.elementType_ >= 3 && line.elementType_ <= 12; }

// The element holds its end forces (two rows of every component) for the state, and its nodes their
// displacements.
inline bool solved(const Element& element, int state) {
    if (state < 0 || state >= element.stresses_.size() || element.stresses_[state].rows() < 2 ||
        element.stresses_[state].cols() < element.stressComponents_)
        return false;
    for (int a = 0; a < element.nodes_.size(); ++a) {
        const Node* node = element.nodes_[a];
        if (node == nullptr || state >= node->displacements_.rows() ||
            node->displacements_[state].size() < element.dofsPerNode_)
            return false;
    }
    return true;
}

// The line has elements and every one of them holds its end forces for the state.
inline bool solved(const Line& line, int state) {
    if (line.elements_.size() == 0) return false;
    for (int i = 0; i < line.elements_.size(); ++i)
        if (line.elements_[i] == nullptr || !solved(*line.elements_[i], state)) return false;
    return true;
}

}  // namespace kelo::report

#pragma once

#include "kelo/analysis/ProgressCallback.h"
#include "kelo/core/Vector.h"

#include <string>

namespace kelo {

class Element;
class Node;

// Numbering of a model's nodes (and elements): number() gives every listed node its list index as current and
// input-order number; renumber() reorders the current numbers in a way of the derived class. The object keeps
// its own copies of the two lists (the pointers only: nodes and elements are not owned).
class Numbering {
public:
    bool numberNodes_;
    bool numberElements_;
    Vector<Node*> nodeList_;
    Vector<Element*> elementList_;

    Numbering(const Vector<Node*>& nodes, const Vector<Element*>& elements, bool numberNodes, bool numberElements);
    Numbering(const Numbering&) = delete;
    Numbering& operator=(const Numbering&) = delete;
    virtual ~Numbering();

    // Rewrites number_ of every node of the list. Call after number().
    virtual void renumber(ProgressCallback progress, int channel) = 0;

    // With numberNodes_, node i gets number_ and originalNumber_ i; with numberElements_, element i gets
    // number_ i.
    void number();

    // Writes the node-adjacency pattern of the system matrix as text: for every element, every node a of it and
    // every node b of it (a itself included), the line "<larger number_>  <smaller number_>" ending in CR LF.
    // A file that cannot be created or written is a kind-3 error "Error al guardar el archivo [name]".
    void saveMatrix(const std::string& fileName);
};

}  // namespace kelo

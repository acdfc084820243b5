#pragma once

#include "kelo/analysis/Numbering.h"

#include <vector>

namespace kelo {

// Reverse Cuthill-McKee renumbering of the nodes, which keeps the profile of the system matrix small.
//
// Two nodes are neighbours when some element holds both; a node's neighbours are visited element by element in
// the order of its elements_ and, within an element, in the order of the element's nodes_. Degrees and level
// marks are kept on the nodes themselves (degree_, mark_), so no map from nodes to indices is needed; the
// renumbering leaves them set.
class NumberingOwn : public Numbering {
public:
    using Levels = std::vector<std::vector<Node*>>;

    Levels levels_;          // rooted at the start node; the numbering follows it
    Levels levelsEnd_;       // rooted at a least-degree node of the last level of levels_
    Levels levelsNumbered_;  // the copy of levels_ that the numbering reorders as it goes

    NumberingOwn(const Vector<Node*>& nodes, const Vector<Element*>& elements);
    ~NumberingOwn() override;

    // Rewrites number_ of every listed node with its place in the reverse Cuthill-McKee order; nodes that the
    // start node does not reach follow in list order before the reversal. Reports "Renumerando grados de
    // libertad" at the start, the level reached when asked, and "Renumeración grados de libertad" at the end.
    void renumber(ProgressCallback progress, int channel) override;

    // The level structure rooted at root: level 0 the root, level k the nodes first reached in k steps, each
    // level in list order. Sets mark_ of every listed node to its level, -1 when root does not reach it.
    void calculateDescentNode(Node* root, Levels& levels);

    // Sorts by increasing degree_ with an exchange sort: for each position p, every later position q with a
    // smaller degree is swapped into p. Nodes of equal degree are never swapped with each other.
    static void orderNodesGrade(std::vector<Node*>& nodes);

private:
    // Calls visit(neighbour) for every neighbour occurrence of node, repeats included, in visiting order.
    template <class Visit>
    static void forNeighbours(Node* node, Visit visit);
};

}  // namespace kelo

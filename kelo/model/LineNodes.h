#pragma once

#include "kelo/model/Line.h"

namespace kelo {

// Node meshing shared by the line kinds.

// A new interior node of a line; any failure of its making is the line's allocation error.
Node* newLineNode(int dimensions, int dofsPerNode, int nodeArgument, int loadStates, int valuesPerNode);

// Sizes nodes_ to count entries, all empty but the two ends, which take first and last.
void startLineNodes(Line& line, int count, Node* first, Node* last);

// Refuses size-based meshing when a defining point has no mesh size (points from first to last).
void checkMeshSizes(const Line& line, int first, int last);

// The points and relative mesh sizes for size-based meshing between two ends of relative sizes s0 and s1: the
// ends alone, or the line's meshPoints_ with sizes interpolated linearly between the ends.
void endSizePoints(const Line& line, double s0, double s1, Vector<double>& positions, Vector<double>& sizes);

// One row of order + 1 nodes per element: the two end nodes first, then the interior ones.
void fillElementNodes(Line& line, int order);

// Length from r = -1 to r as a polygon of 20 chords through the line's own coordinates.
double chordLength(Line& line, double r);

// Section values of the nodes from the line's properties, t[i] the relative position (0 to 1) of node i:
// one plain property is copied to every node, one with an expression is evaluated at x1 = t[i], and two or
// more are interpolated linearly between the first two, at every node or only at division ends (step order).
void assignSections(Line& line, const Vector<double>& t, int step);

// assignSections with each node placed by its natural coordinate meshR_ (-1 to 1).
void assignSectionsByR(Line& line, int step);

}  // namespace kelo

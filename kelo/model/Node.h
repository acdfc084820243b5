#pragma once

#include "kelo/core/Matrix.h"
#include "kelo/core/MatrixProf.h"
#include "kelo/core/Vector.h"

namespace kelo {

class Element;

// The finite-element node: coordinates, the values handed to its elements, and per load state (one row per
// state; state 0 is the base state, part of every other) the restraints and imposed values, loads,
// displacements and reactions and nodal results; its equation numbers and the elements that meet at it.
// The model owns its nodes; a node does not own its elements.
class Node {
public:
    Vector<double> values_;               // values handed to the elements (a point's property values)
    Vector<double> coordinates_;          // coordinates, set by whoever meshes the node
    Matrix<double> displacements_;        // per state: imposed values before the solution, displacements after
    Matrix<double> prescribed_;           // per state: prescribed value of each numbered component
    Matrix<bool> restrained_;             // per state: restrained components (row 0 holds in every state)
    MatrixProf<double> angles_;           // per state: orientation of a skew support
    Matrix<double> forces_;               // per state: nodal loads; after the solution, reactions
    MatrixProf<double> loads_;            // per state from 1: forces_ row 0 + forces_ row s
    MatrixProf<double> strains_;          // per state: nodal strains
    MatrixProf<double> stresses_;         // per state: nodal stresses
    Vector<double> equivalentStresses_;   // per state: nodal equivalent stress
    Vector<double> scalarResults_;        // per state: one further nodal result
    int number_;                          // number in the current order; the meshing's collection mark before
    int originalNumber_;                  // number in input order
    bool active_;                         // takes part in numbering, assembly, solution and results
    bool rotationFree_;                   // the plane rotation (component 2) gets no equation number
    Vector<int> dofNumbers_;              // equation number of each component, current order; -1 none
    Vector<int> originalDofNumbers_;      // equation numbers in input order; -1 none
    Vector<Element*> elements_;           // elements meeting at the node (not owned)
    int degree_;                          // scratch count (connected elements, degree in renumbering)
    int mark_;                            // scratch number (index in the model's node list, level mark)
    int color_;                           // colour of the model's colouring; never copied
    double coordinateR_;                  // natural coordinate along the line that created the node
    bool sizingMark_;                     // scratch mark of the stiffness-matrix sizing; never copied
    bool visited_;                        // search mark of the truss model's neighbour search
    int tag_;                             // number the node carries in an exported file; -1 none

    // relations (the stress components the caller expects) is accepted and not used. Values start at 0.0 and
    // equation numbers at -1, so that nothing read before it is written depends on memory contents.
    Node(int dimensions, int dofsPerNode, int relations, int loadStates, int values);
    Node(const Node& other);
    Node& operator=(const Node& other);
    virtual ~Node();

    // The largest stressComponents_ among the elements meeting at the node; 0 without elements.
    // (Defined with the element library, which knows the elements.)
    int numRelations() const;

    // Memory estimate: the node's own size plus each container's own size and storage, 8 bytes per double,
    // 4 per int, 1 per flag; per-state tables count each row's own size too. elements_ is not counted.
    long long bytes() const;
};

}  // namespace kelo

#pragma once

#include "kelo/core/MatrixProf.h"
#include "kelo/core/MatrixSym.h"
#include "kelo/core/Vector.h"

namespace kelo {

class Material;
class Node;

// The on/off flag of an element. Reading it is reading a bool. Switching it, and making, assigning or destroying
// an element, advances one count shared by all elements, so that a model's index of its active elements
// (Fem::activeElements) knows that it must be built again: whoever switches an element keeps that index in step
// without doing anything more.
class ActiveFlag {
public:
    explicit ActiveFlag(bool on) : on_(on) { ++changes_; }
    ActiveFlag(const ActiveFlag& other) : on_(other.on_) { ++changes_; }
    ~ActiveFlag() { ++changes_; }
    ActiveFlag& operator=(bool on) {
        if (on != on_) {
            on_ = on;
            ++changes_;
        }
        return *this;
    }
    // An element assigned whole may have other nodes: it counts as a change whatever its flag.
    ActiveFlag& operator=(const ActiveFlag& other) {
        on_ = other.on_;
        ++changes_;
        return *this;
    }
    operator bool() const { return on_; }
    // The count of changes so far.
    static unsigned long long changes() { return changes_; }

private:
    bool on_;
    static inline unsigned long long changes_ = 0;
};

// The abstract base of every finite element: its material, values (section or element constants), nodes,
// the per-load-state input tables that the load step fills (initial strains, body forces), the output tables
// that the element fills (fixed-end forces, strain and stress results), its packed stiffness matrix and some
// bookkeeping. The model owns its elements and drives them through the virtual operations below; an element
// owns its containers only, never its material or its nodes.
//
// Element type codes (type_): 0 none, 1 point mass, 2 pin-jointed bar, 3 to 11 frame bars by end connection
// (3 rigid-rigid, 4 hinged-hinged, 5 hinged-rigid, 6 rigid-hinged, 7 semi-rigid both, 8 hinged-semi-rigid,
// 9 semi-rigid-hinged, 10 rigid-semi-rigid, 11 semi-rigid-rigid), 12 bar on an elastic foundation, 13 spring,
// 14 potential field, 15 plane stress, 16 plane strain, 17 axisymmetric, 18 solid.
class Element {
public:
    Material* material_;
    Vector<double> values_;
    Vector<Node*> nodes_;
    MatrixProf<double> initialStrains_;      // per state, one free strain per stress component
    MatrixProf<double> bodyForces_;          // per state, dimensionCount_ components
    MatrixProf<double> fixedEndForces_;      // per state, nodes x dofsPerNode_ values in global axes
    int dimensionCount_;
    int dofsPerNode_;
    int stressComponents_;
    int loadStates_;
    int number_;
    int type_;
    int color_;                              // colour of the model's colouring; never copied
    ActiveFlag active_;                      // see ActiveFlag
    bool stressEnabled_;
    double volume_;
    double mass_;
    MatrixSym1<double> stiffness_;           // order nodes x dofsPerNode_, global axes
    MatrixProf3<double> strains_;            // per state, one row per node
    MatrixProf3<double> stresses_;           // per state, one row per node (bars: local end forces)
    MatrixProf<double> equivalentStresses_;  // per state, one value per node
    int exportType_;                         // mark for the element's users (export index, drawing variant)
    int tag_;                                // kind the element was given in an exported file; 0 none

    Element(int nodes, int dimensions, int dofsPerNode, int stressComponents, int loadStates, int values);
    Element(const Element& other);
    // Copies every field (containers deeply; material and nodes as pointers) except the colour.
    Element& operator=(const Element& other);
    virtual ~Element();

    // Memory estimate: the element's own size plus each container's own size and current storage.
    virtual long long bytes() const;
    // Fills stiffness_ completely (order nodes x dofsPerNode_).
    virtual void calculateStiffness(int option) = 0;
    // Adds the fixed-end forces of one state to fixedEndForces_ (creating its row when the state has a load).
    virtual void calculateLoad(int state) = 0;
    // The state's strain and stress results from the nodal displacements and the fixed-end forces.
    virtual void calculateStress(int state) = 0;
    // One scalar for a vector of stressComponents_ stresses.
    virtual double calculateEquivalentStress(Vector<double>& stress);
    // Sets volume_ and mass_.
    virtual void calculateMass() = 0;
    // Completes the geometry-dependent data once nodes and material are set; with onlyGeometry the values
    // are left as they are.
    virtual void fullMatrices(bool onlyGeometry);

    // out[i * dofsPerNode_ + j] = displacement of node i, component j, in the state; out is already sized.
    void displacement(int state, Vector<double>& out) const;
    // Interpolation order of a continuum element from its node count.
    int order() const;
    // A plane element of 3, 6 or 10 nodes.
    bool triangular() const;
};

}  // namespace kelo

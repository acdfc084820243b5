#pragma once

#include "kelo/core/MatrixProf.h"
#include "kelo/core/Vector.h"

namespace kelo {

class ElementMatrixMass;
class Material;
class Node;
class Property;

// A geometric point of the model as the input gives it: identifier, coordinates, an optional point element
// (type 1, a point mass), and per load state imposed displacements with their restrained components and
// support angle, a global load and an acceleration. Meshing gives it one node (shared with the lines that
// start or end at it) and, for a mass point, a mass element; every analysis then hands its loads and imposed
// displacements to them. The model owns points, nodes and elements; a point owns only its containers.
class Point {
public:
    int id_;
    int type_;                           // element type of the point's element: 0 none, 1 point mass
    double meshSize_;                    // mesh size requested at the point (undefined when not given)
    bool allLinkEnd_;                    // plane model: hinged end of frame-bar lines only; rotation fixed
    Material* material_;                 // handed to the mass element (not owned)
    Property* property_;                 // its values become the node's values (not owned)
    Vector<double> coordinates_;
    MatrixProf<double> imposed_;         // per state: imposed displacement of each component
    MatrixProf<bool> restrained_;        // per state: restrained components
    MatrixProf<double> angles_;          // per state: support angle ([0] used)
    MatrixProf<double> globalLoads_;     // per state: global load components
    MatrixProf<double> accelerations_;   // per state: acceleration of the point's mass
    Node* node_;                         // once meshed (owned by the model)
    ElementMatrixMass* massElement_;     // once meshed (owned by the model)

    Point();
    Point(const Point& other);
    // Copies everything; node and mass element are shared as pointers, not duplicated.
    Point& operator=(const Point& other);
    virtual ~Point();

    // Meshes a mass point: its node and a new mass element that takes the point's material and node.
    // (Defined with the element library.)
    void mesh(int loadStates);

    // Gives the point its node (an existing one is kept) and hands it the property's values.
    virtual void meshNode(int dofsPerNode, int relations, int loadStates, int values);

    // Adds the point's global load and acceleration of one state to its node and mass element.
    // (Defined with the element library.)
    void applyLoad(int state);

    // Hands the point's restraints and imposed displacements of one state to its node, skew supports
    // included; a point of a hinged frame end also fixes the node's rotation.
    void imposeDisplacement(int state);
};

}  // namespace kelo

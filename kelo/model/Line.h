#pragma once

#include "kelo/core/Matrix.h"
#include "kelo/core/MatrixProf.h"
#include "kelo/core/Vector.h"

namespace kelo {

class Element;
class Material;
class Node;
class Point;
class Property;

// A line of the model: a curve through two or more defining points with everything the input attaches to it
// (element type and material of its elements, properties, division, loads and imposed displacements per load
// state, couplings). Its geometry comes from a subclass in terms of the natural coordinate r, from -1 at the
// first defining point to 1 at the last (a distance x along the line is r = 2x/L - 1); the base class copies
// the data and meshes the line into nodes and elements of one type. The model owns the points, nodes,
// elements, materials and properties that a line refers to; the line owns its containers only.
class Line {
public:
    int id_;
    int geometryKind_;           // 0 coupling, 1 polynomial, 2 arc, 3 spline
    int elementType_;            // 2 link, 3 to 11 frame bars, 12 bar on a foundation, 13 spring; 0 none
    int elementOrder_;           // sub-intervals per division: 1, 2 or 3
    int divisions_;              // number of divisions (undefined when not given)
    double spacing_;             // length of the last division over that of the first
    bool normalLeft_;            // normal = tangent turned by +90 degrees (else -90)
    bool contour_;               // the line bounds a region
    bool axisymmetric_;          // the line belongs to an axisymmetric model
    bool selected_;
    Material* material_;
    Vector<Property*> properties_;
    Vector<Point*> points_;                          // defining points; first r = -1, last r = 1
    Vector<double> meshPoints_;                      // natural coordinates where a node is required
    Vector<int> couplings_;                          // coupled components
    MatrixProf<double> displacements_;               // per state: imposed values
    MatrixProf<bool> restrained_;                    // per state: imposed components
    Vector<bool> displacementsLocal_;                // per state: given in the tangent frame
    Vector<double> temperature_;                     // per state: temperature increment
    Vector<double> lackOfFit_;                       // per state: length misfit
    MatrixProf<double> acceleration_;                // per state: acceleration
    Matrix<Vector<double> > loadsGlobal_;            // per state, 50 slots: components, then the abscissa
    Matrix<Vector<double> > loadsLocal_;             // the same in the tangent frame
    Matrix<Matrix<double> > distributedGlobal_;      // per state, 50 slots: components, start and end distance
    Matrix<Matrix<double> > distributedLocal_;       // the same in the tangent frame
    Vector<Node*> nodes_;                            // mesh nodes from start to end
    Vector<Element*> elements_;                      // elements from start to end
    Matrix<Node*> elementNodes_;                     // per element: end nodes first, then interior nodes
    Matrix<Matrix<double> > distributedForces_;      // per state and element (links and springs)
    Vector<double> meshR_;                           // natural coordinate of each entry of nodes_
    Matrix<double> edgeValues_;                      // work matrix of the load placement

    Line();
    Line(const Line& other);
    // Copies every member; pointer containers copy the pointers, per-state tables row by row.
    Line& operator=(const Line& other);
    virtual ~Line();

    // Builds the line's nodes and elements (the model's load-state count is passed to every node and
    // element); end releases of frame lines go to the elements at the line's ends.
    // (Defined with the element library.)
    virtual void mesh(int loadStates);
    // Creates or fetches the line's nodes: fills nodes_, meshR_ and elementNodes_ (rows of order + 1 nodes,
    // ends first) and each node's natural coordinate. Must leave existing nodes as they are.
    virtual void meshNodes(int dofsPerNode, int nodeArgument, int loadStates, int valuesPerNode, int order) = 0;
    // Coordinates of the point at r.
    virtual void coordinatesR(double r, Vector<double>& coordinates) = 0;
    // Length along the line from r = -1 to r.
    virtual double lengthR(double r) = 0;
    // Angle of the normal at r (radians from the global x axis), on the side normalLeft_ states.
    virtual double normalR(double r) = 0;
    // Unit normal at r; a line without one leaves the vector as it was.
    virtual void normalR(double r, Vector<double>& normal) = 0;
    // Derived geometric parameters from the points; nothing here.
    virtual void determineParameters();

    // Appends to meshPoints_ the natural coordinates where the line's loads require nodes.
    void imposeMesh();
    // The natural coordinates of the nodes of a divided line (may raise divisions_ of a frame line).
    void meshDivisions(int order, Vector<double>& r);
    // Node positions between given positions from the mesh sizes at them (sizes of 2.0 or more: none given).
    void meshSizePoints(const Vector<double>& positions, const Vector<double>& sizes, int order,
                        Vector<double>& out);
    // The node at r: an end node for r exactly -1 or 1, else the nearest interior node (null with fewer than
    // three nodes).
    Node* nodeR(double r);

    // Hands the line's loads of one state to its elements and nodes (defined with the element library).
    void applyLoad(int state);
    // Imposes the line's prescribed displacements of one state on its nodes, in global axes or in the line's
    // tangent frame, combined with a skew restraint the node already has.
    void imposeDisplacement(int state);
    // The coupled components of all the line's active nodes take the equation numbers of one master node.
    void coupleDofs();
    // Values of a distributed load spread from node loadStart to loadEnd at the start, middle and end of the
    // element from elementStart to elementEnd, into edgeValues_ (sized beforehand: components x 3).
    void edgeLoad(const Matrix<double>& load, Node* loadStart, Node* loadEnd, Node* elementStart,
                  Node* elementEnd);
    // Value at r of a distribution given by 1 (uniform), 2 (start, end) or 3 (start, middle, end) values.
    static double loadR(const Vector<double>& values, double r);
    // Gauss integrands of the consistent nodal forces of a distributed load on element `element` of the line
    // `line`, in global axes and in the tangent frame (defined with the element library).
    static void functionLoadGlo(double r, Vector<double>& value, void* line, int element);
    static void functionLoadLoc(double r, Vector<double>& value, void* line, int element);
    // Results along the line at a distance x from its start, from the element that holds x (defined with the
    // element library): coordinates, section values, displacements and section forces.
    void coordinatesX(double x, Vector<double>& out);
    void propertiesX(double x, Vector<double>& out);
    void displacementX(int state, double x, Vector<double>& out, bool local);
    void stressX(int state, double x, Vector<double>& out);
    // Transverse displacement at both ends and its largest interior local extreme with its distance.
    void displacementMax(int state, double& start, double& end, double& extreme, double& position);
    // Extremes (entry 0 the overall one) and zeros of a section-force component along the line, each with
    // its distance and element; the caller sizes the vectors (at least 2 entries).
    void stressMax(int state, int component, Vector<double>& values, Vector<double>& positions,
                   Vector<Element*>& elements);
    void stressNul(int state, int component, Vector<double>& values, Vector<double>& positions,
                   Vector<Element*>& elements);
    // The line's points lie on a straight line (within 0.001 of the chord); never for arcs and couplings.
    bool isStraight();
    // An arc whose radii at start and end agree within 0.1 %.
    bool isCircular();
    // Direction of the tangent at r, from the line's start towards its end.
    double tangentAngle(double r);
};

}  // namespace kelo

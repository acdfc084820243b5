#pragma once

#include "kelo/core/Matrix.h"
#include "kelo/core/MatrixSym.h"
#include "kelo/core/Vector.h"
#include "kelo/elements/Element.h"
#include "kelo/elements/Shape.h"

namespace kelo {

// The abstract base of the isoparametric continuum elements (potential field, plane stress, plane strain,
// axisymmetric, solid). It integrates the stiffness, the load rows of the load states, the volume and the
// mass by Gauss quadrature over the element's shape functions, and recovers strains, stresses and equivalent
// stresses at the nodes after the solution. A kind gives only its geometry matrix B and its constitutive
// matrix D; the few factors that depend on the kind (thickness, 2 pi r, angular velocity, the plane-strain
// normal stress) are applied here by the type code.
//
// Shapes: in two dimensions triangles of 3, 6, 10 nodes and quadrilaterals of 4, 8, 12; in three hexahedra of
// 8, 20, 32 (node order and natural coordinates of kelo::Shape).
//
// Calling order: fullMatrices once the nodes have their coordinates; calculateStiffness (which computes D);
// calculateLoad per state; after the solution calculateStress per state. An element whose Jacobian is zero or
// negative at an integration point (collapsed, or numbered against the node order) is refused with a data
// error rather than giving a stiffness of the wrong sign.
class ElementFinite : public Element {
public:
    Vector<double*> coordinates_;    // per node, its first coordinate (not owned); set by fullMatrices
    Matrix<double> geometry_;        // B at the last point: stress components x (nodes x dofs), node-major
    MatrixSym1<double> elasticity_;  // D, order the stress-component count
    Shape shape_;                    // its determinant_ carries det J from calculateGeometry to the integrand
    Vector<bool> faceFlags_;         // six false flags for three-dimensional elements, empty otherwise

    ElementFinite(int nodes, int dimensions, int dofsPerNode, int stressComponents, int states, int values);
    // The copy points to the same node coordinates and gets a fresh shape object.
    ElementFinite(const ElementFinite& other);
    // Leaves the target's shape object as it was.
    ElementFinite& operator=(const ElementFinite& other);
    ~ElementFinite() override;

    long long bytes() const override;
    // order -1: p + 1 points; 0: the default rule (1 for a linear triangle other than axisymmetric, 2 for
    // other linear elements, 2 for quadratic, 3 for cubic); above 0: taken as the rule.
    void calculateStiffness(int order) override;
    // Minus the equivalent nodal loads of the state's initial strains and body forces (and, axisymmetric,
    // the centrifugal force); an unloaded state leaves fixedEndForces_ as it is.
    void calculateLoad(int state) override;
    // Strains, stresses and equivalent stresses evaluated at the nodes themselves.
    void calculateStress(int state) override;
    void calculateMass() override;
    // Takes the node coordinates and averages the element values over the nodes that carry them.
    void fullMatrices(bool onlyGeometry) override;

    // Fills geometry_ at the point and, when shape_.determinant_ is 0, stores det J there.
    virtual void calculateGeometry(double r, double s, double t) = 0;
    // Fills elasticity_ from the material.
    virtual void calculateElasticity() = 0;

    // Strain (B u) and stress (D (B u - initial strains of states 0 and `state`)) at one point from the element
    // vector u; strain and stress already have the stress-component count as size.
    void stressRST(int state, double r, double s, double t, Vector<double>& u, Vector<double>& strain,
                   Vector<double>& stress);
    // Global coordinates of a point (x already sized to the dimension count).
    void coordinatesRST(double r, double s, double t, Vector<double>& x);
    // Interpolated displacement of a state at a point (u already sized to the dofs per node).
    void displacementRST(int state, double r, double s, double t, Vector<double>& u);
    // Interior angle at a corner node in radians; a corner beyond the shape's corners gives pi.
    double angleNode(int corner);

    static void functionStiffness3D(double r, double s, double t, MatrixSym1<double>& k, void* element, int tag);
    static void functionStiffness2D(double r, double s, MatrixSym1<double>& k, void* element, int tag);
    static void functionLoad3D(double r, double s, double t, Vector<double>& f, void* element, int state);
    static void functionLoad2D(double r, double s, Vector<double>& f, void* element, int state);
    static double functionVolume3D(double r, double s, double t, void* element, int tag);
    static double functionVolume2D(double r, double s, void* element, int tag);

protected:
    // Shape functions at the point (two- or three-dimensional by the dimension count), N sized to the nodes.
    void shapeFunctions(double r, double s, double t, Vector<double>& N) const;
    // Radius sum N_k x_k at a point of a two-dimensional element.
    double radius(double r, double s) const;
    // Thickness of plane stress, 2 pi R of the axisymmetric element, 1 otherwise (two dimensions only).
    double planeFactor(double r, double s) const;
    // det J at a point, refused when it is not positive.
    double jacobianAt(double r, double s, double t) const;
    // Refuses a det J that is zero or negative relative to the element's size.
    void checkJacobian(double determinant) const;
    // The angular velocity of the state for an axisymmetric element, 0 otherwise.
    double angularVelocity(int state) const;
    // Natural coordinates of node k.
    void nodeCoordinates(int k, double& r, double& s, double& t) const;

private:
    void integrandLoad(double r, double s, double t, Vector<double>& f, int state);
};

}  // namespace kelo

#pragma once

#include "kelo/elements/ElementFinite.h"

namespace kelo {

// The abstract base of the linear-elastic isotropic continuum elements (plane stress, plane strain,
// axisymmetric, solid). The degrees of freedom of a node are its displacements along the global axes; shear
// strains are engineering strains.
class ElementFiniteElasticity : public ElementFinite {
public:
    ElementFiniteElasticity(int nodes, int dimensions, int dofsPerNode, int stressComponents, int states, int values);
    ElementFiniteElasticity(const ElementFiniteElasticity& other) = default;
    ElementFiniteElasticity& operator=(const ElementFiniteElasticity& other) = default;
    ~ElementFiniteElasticity() override;

    // In-plane principal stress of a two-dimensional stress vector (3 components: sx, sy, txy; 4: sx, sy, sz,
    // txy): which 1 the larger, 2 the smaller, 3 the normal stress out of the plane (0 with 3 components);
    // any other size or which gives 0.
    static double principalStress(int which, Vector<double>& stress);

protected:
    // Sets the in-plane rows of geometry_ from the global shape derivatives G (2 x nodes): row 0 du/dx,
    // row 1 dv/dy, row shearRow the engineering shear du/dy + dv/dx.
    void setInPlaneStrainRows(Matrix<double>& G, int shearRow);

    // The constitutive matrix for the strains (ex, ey, ez, gxy) of plane strain, which the axisymmetric ring
    // shares with ez the hoop strain.
    void setPlaneStrainElasticity();

    // Von Mises stress of (sx, sy, sz, txy), the two other shears being zero.
    static double equivalentStressPlaneStrain(Vector<double>& stress);
};

}  // namespace kelo

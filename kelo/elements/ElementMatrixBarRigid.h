#pragma once

#include "kelo/elements/ElementMatrixBar.h"

namespace kelo {

// The two-node frame bar (type codes 3 to 11 by end connection): an Euler-Bernoulli beam with axial
// stiffness; three degrees of freedom per node in the plane (u, v, rotation), six in space.
class ElementMatrixBarRigid : public ElementMatrixBar {
public:
    // dimensions, load states, section values (line meshing passes 2 x dimensions - 2).
    ElementMatrixBarRigid(int dimensions, int loadStates, int values);
    ElementMatrixBarRigid(const ElementMatrixBarRigid& other) = default;
    ElementMatrixBarRigid& operator=(const ElementMatrixBarRigid& other) = default;
    ~ElementMatrixBarRigid() override;

    void calculateStiffness(int option) override;
    void calculateLoad(int state) override;
    // Length and averaged section values (the flag is not used), then the local axes in rotation_.
    void fullMatrices(bool onlyGeometry) override;

    void displacementX(int state, double x, Vector<double>& out, bool local) override;
    void stressX(int state, double x, Vector<double>& out) override;
    void stressMax(int state, int component, Vector<double>& values, Vector<double>& positions) override;
    void stressNul(int state, int component, Vector<double>& positions) override;

    // Plane bars: local load intensities at the start and the end for the base state plus `state` (pz1, pz2
    // are 0). Space bars: returns at once and sets nothing.
    void distributed(int state, double& px1, double& py1, double& pz1, double& px2, double& py2,
                     double& pz2) const;

protected:
    // A hinged code on a space bar is a data error (space bars carry no end releases).
    void refuseSpaceHinges() const;
    // Writes the local stiffness k (order 2 x components per node) into stiffness_ turned to global axes.
    void storeGlobal(const double k[12][12]);
};

}  // namespace kelo

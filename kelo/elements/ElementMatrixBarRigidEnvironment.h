#pragma once

#include "kelo/elements/ElementMatrixBarRigid.h"

namespace kelo {

// The plane frame bar on a Winkler foundation (type code 12): values A, I and the foundation modulus k. The
// transverse deflection solves E I w'''' + k w = p exactly; the axial behaviour is the rigid bar's.
class ElementMatrixBarRigidEnvironment : public ElementMatrixBarRigid {
public:
    ElementMatrixBarRigidEnvironment(int dimensions, int loadStates);
    ElementMatrixBarRigidEnvironment(const ElementMatrixBarRigidEnvironment& other) = default;
    ElementMatrixBarRigidEnvironment& operator=(const ElementMatrixBarRigidEnvironment& other) = default;
    ~ElementMatrixBarRigidEnvironment() override;

    void calculateStiffness(int option) override;
    void calculateLoad(int state) override;

    void displacementX(int state, double x, Vector<double>& out, bool local) override;
    void stressX(int state, double x, Vector<double>& out) override;
    void stressMax(int state, int component, Vector<double>& values, Vector<double>& positions) override;
    void stressNul(int state, int component, Vector<double>& positions) override;

    // Solves E I w'''' + k w = p1 + (p2 - p1) x / L with w(0) = d1, w'(0) = t1, w(L) = d2, w'(L) = t2.
    // x >= 0: deflection w, slope t, moment M = E I w'' and shear V = E I w''' at x. x < 0: searches the bar
    // for the zeros (`zeros`) or the extremes of the shear (component 1) or the moment (component 2), writing
    // positions (and values, for extremes) from entry 1 on. A foundation modulus that is not positive, or one
    // for which the solution is not finite, is a data error.
    void differentialEquation(double E, double L, double I, double k, double p1, double p2, double d1, double d2,
                              double t1, double t2, double x, double& w, double& t, double& M, double& V,
                              int component, bool zeros, Vector<double>& values, Vector<double>& positions);

    // The force that the bar sends to its foundation when its ends move by `ends` (global components, the start
    // node's three then the end node's) and nothing loads it: out[0], out[1] the force in global axes, out[2]
    // its moment about the start node. It is the foundation's pressure k w integrated along the bar, so it
    // keeps its figures where the end forces of the stiffness, which sum to it, cancel (a bar short against its
    // characteristic length). Two dimensions only; zeros in three.
    void groundForce(const double ends[6], double out[3]) const;

private:
    // Local end values (u, v, rotation) of both nodes in a state.
    void localEnds(int state, double d1[3], double d2[3]) const;
};

}  // namespace kelo

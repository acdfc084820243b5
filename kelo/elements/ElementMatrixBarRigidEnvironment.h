#pragma once

#include "kelo/elements/ElementMatrixBarRigid.h"

namespace kelo {

// The plane frame bar on a Winkler foundation (type code 12): values A, I and the foundation modulus k.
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
};

}  // namespace kelo

#pragma once

#include "kelo/elements/ElementMatrix.h"

namespace kelo {

// The point mass (type code 1) on one node: no stiffness; it turns the acceleration of a load state into a
// nodal load and adds its mass (values_[0], taken from its node) to the model's total.
class ElementMatrixMass : public ElementMatrix {
public:
    ElementMatrixMass(int dimensions, int loadStates);
    ElementMatrixMass(const ElementMatrixMass& other) = default;
    ElementMatrixMass& operator=(const ElementMatrixMass& other) = default;
    ~ElementMatrixMass() override;

    void calculateStiffness(int option) override;
    void calculateLoad(int state) override;
    void calculateStress(int state) override;
    void calculateMass() override;
    // The values become a copy of the node's values (the point's property: the mass first).
    void fullMatrices(bool onlyGeometry) override;
};

}  // namespace kelo

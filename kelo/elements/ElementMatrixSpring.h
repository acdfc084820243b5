#pragma once

#include "kelo/elements/ElementMatrix.h"

namespace kelo {

// The two-node spring (type code 13) of stiffness values_[0]: translational along the line joining its two
// nodes when they lie apart (as many degrees of freedom per node as dimensions), rotational between the
// rotation components of two frame nodes at one place (3 x dimensions - 3 per node).
class ElementMatrixSpring : public ElementMatrix {
public:
    ElementMatrixSpring(int dimensions, int dofsPerNode, int loadStates);
    ElementMatrixSpring(const ElementMatrixSpring& other) = default;
    ElementMatrixSpring& operator=(const ElementMatrixSpring& other) = default;
    ~ElementMatrixSpring() override;

    void calculateStiffness(int option) override;
    void calculateLoad(int state) override;
    void calculateStress(int state) override;
    void calculateMass() override;
    // The values become a copy of the first node's values (the stiffness first).
    void fullMatrices(bool onlyGeometry) override;
};

}  // namespace kelo

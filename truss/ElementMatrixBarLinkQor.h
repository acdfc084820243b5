#pragma once

#include "kelo/elements/ElementMatrixBarLink.h"

namespace kelo {

// A candidate bar of the truss: a pin-jointed bar with five values (value 0 the area) whose mass is charged
// with the compression density while it carries a compressive force in the truss load state (state 1). It
// loads only its joints (no distributed loads) and gets its strain tables from the first analysis that needs
// them, so that a candidate that is never analysed stays small.
//
// Row 1 of the bar's state-1 matrix of stresses_ (its local end forces) holds the axial force at the second
// joint in column 0 (positive in tension) and the bar's stress in column 1; a new bar reads zero for both.
class ElementMatrixBarLinkQor : public ElementMatrixBarLink {
public:
    int activeIndex_;  // place among the active bars as the optimization numbers them, -1 none

    ElementMatrixBarLinkQor(int dimensions, int loadStates);
    ElementMatrixBarLinkQor(const ElementMatrixBarLinkQor& other);
    ElementMatrixBarLinkQor& operator=(const ElementMatrixBarLinkQor& other);
    ~ElementMatrixBarLinkQor() override;

    // Inactive: no volume and no mass. Otherwise volume = area x length, charged with the compression density
    // when the axial force of state 1 is negative (or not a number), else with the base (tension) density.
    void calculateMass() override;

    // Length and unit direction from the joints' coordinates (1e-12 for coinciding joints); unless
    // `geometryOnly`, also the values from the joints. Returns whether the two joints coincide.
    bool fullMatricesLocal(bool, bool geometryOnly);

    // Frees the tables that an analysis made (stiffness, strains, load tables) and keeps what a switched-off
    // candidate is read for: values, ends, length, direction, force and stress. The bar is then as small as a
    // candidate never analysed, and the next analysis that takes it in makes the tables again.
    void releaseAnalysisTables();

    // The axial force and the stress of state 1 (see above); the bar keeps the rows its constructor made.
    double& axialForce() { return stresses_[1][1][0]; }
    double& stress() { return stresses_[1][1][1]; }
    double axialForce() const { return stresses_[1][1][0]; }
    double stress() const { return stresses_[1][1][1]; }
};

}  // namespace kelo

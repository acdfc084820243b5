#pragma once

#include "kelo/elements/ElementMatrixBar.h"

namespace kelo {

// The pin-jointed bar (type code 2): two nodes with translations only, axial force only. Stiffness E A / L
// along its direction, loads from an imposed strain and from body forces, a constant axial force as result.
class ElementMatrixBarLink : public ElementMatrixBar {
public:
    ElementMatrixBarLink(int dimensions, int loadStates, int values);
    // Without the tables of distributed-load intensities, for a bar that only ever takes loads at its nodes.
    ElementMatrixBarLink(int dimensions, int loadStates, int values, bool distributedLoads);
    ElementMatrixBarLink(const ElementMatrixBarLink& other) = default;
    ElementMatrixBarLink& operator=(const ElementMatrixBarLink& other) = default;
    ~ElementMatrixBarLink() override;

    void calculateStiffness(int option) override;
    void calculateLoad(int state) override;
    // Length, and the unit direction from the first node to the second in rotation_ row 0 (always).
    void fullMatrices(bool onlyGeometry) override;

    void displacementX(int state, double x, Vector<double>& out, bool local) override;
    // out[0] = the axial force N (positive in tension), whatever x.
    void stressX(int state, double x, Vector<double>& out) override;
    void stressMax(int state, int component, Vector<double>& values, Vector<double>& positions) override;
    void stressNul(int state, int component, Vector<double>& positions) override;
};

}  // namespace kelo

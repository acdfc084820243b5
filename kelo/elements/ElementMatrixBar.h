#pragma once

#include "kelo/core/Matrix.h"
#include "kelo/core/Matrix3.h"
#include "kelo/elements/ElementMatrix.h"

namespace kelo {

// The abstract two-node bar: the element base plus the bar's length, its rotation from global node components
// to local section components, two per-state tables of distributed-load intensities, and the results at a
// distance x (0 to length_) from the first node. Stress recovery, mass, length and copying are shared by
// every bar.
class ElementMatrixBar : public ElementMatrix {
public:
    Matrix3<double> projectedLoads_;   // per state, dimensions x 2: intensities in global directions at each end
    Matrix3<double> localLoads_;       // the same in the bar's local directions
    double length_;
    Matrix<double> rotation_;          // stress components x dofs per node; row i is local axis i

    ElementMatrixBar(int dimensions, int dofsPerNode, int stressComponents, int loadStates, int values);
    // The same, with the two tables of distributed-load intensities sized for loadTableStates states (0: none,
    // for a bar that never carries distributed loads).
    ElementMatrixBar(int dimensions, int dofsPerNode, int stressComponents, int loadStates, int values,
                     int loadTableStates);
    ElementMatrixBar(const ElementMatrixBar& other);
    ElementMatrixBar& operator=(const ElementMatrixBar& other);
    ~ElementMatrixBar() override;

    long long bytes() const override;
    void calculateStress(int state) override;
    void calculateMass() override;
    void fullMatrices(bool onlyGeometry) override;

    // Displacement of the section at x (global axes, or local with `local`).
    virtual void displacementX(int state, double x, Vector<double>& out, bool local) = 0;
    // Section forces at x.
    virtual void stressX(int state, double x, Vector<double>& out) = 0;
    // Largest values of a section-force component along the bar and their positions.
    virtual void stressMax(int state, int component, Vector<double>& values, Vector<double>& positions);
    // Positions where a section-force component is zero.
    virtual void stressNul(int state, int component, Vector<double>& positions);

    // Coordinates of the point at x along the bar.
    void coordinatesX(double x, Vector<double>& out) const;
};

}  // namespace kelo

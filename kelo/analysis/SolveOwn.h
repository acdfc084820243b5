#pragma once

#include "kelo/analysis/MatrixSymProf1.h"
#include "kelo/analysis/Solve.h"

namespace kelo {

// Back-ends on the library's own symmetric skyline storage. For every state the matrix is copied into profile_
// in the layout that the model's storage_ names (0 full, 1 band, 2 profile), solved, and released again.
class SolveOwn : public Solve {
public:
    MatrixSymProf1<double> profile_;      // the copied stiffness matrix; empty between states
    Vector<double> forceCopy_;            // the loads, changed by the elimination of prescribed values
    Vector<double> displacementCopy_;     // the prescribed values, then the solution

    SolveOwn(Fem* model, bool symmetric);
    ~SolveOwn() override;

    void copySystem() override;
    // The free displacements back into displacementVector_; then the copies are freed.
    void readSystem() override;
    // The factor stays in profile_ until the state is checked.
    void releaseFactor() override;

protected:
    bool ownOrder() const override { return true; }
};

}  // namespace kelo

#pragma once

#include "kelo/analysis/SolveOwn.h"

namespace kelo {

// The skyline Cholesky back-end: prescribed equations skipped in place, the condition estimate tested against
// the limit (none when it is 0), progress reported row by row.
class SolveOwnCholesky : public SolveOwn {
public:
    using SolveOwn::SolveOwn;

    // Writes the model's conditionNumber_; true on failure.
    bool solver(ProgressCallback progress, double conditionLimit) override;
    // Solves again with the factor that the last successful solver() left in profile_.
    bool resolve(Vector<double>& r) override;
    void releaseFactor() override;
    bool factored() const override { return factored_; }
    double pivotRatio() const override;

private:
    bool factored_ = false;  // profile_ holds the factor of a successful solver()
};

}  // namespace kelo

#pragma once

#include "kelo/analysis/AnalysisStatic.h"

namespace kelo {

// The linear static analysis: checks that the model has load states and supports, lets the model prepare
// itself (runFem), computes the element matrices, solves every simple load state, computes the stresses and
// records the largest displacement, strain and stress of the simple states (each at least 1.0 when all are
// below 1e-12, so that callers may divide by them).
class AnalysisStaticLineal : public AnalysisStatic {
public:
    using AnalysisStatic::AnalysisStatic;

    bool analyze(ProgressCallback progress, bool throwOnError, bool runFem, double conditionLimit) override;
};

}  // namespace kelo

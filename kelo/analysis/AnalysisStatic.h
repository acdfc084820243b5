#pragma once

#include "kelo/analysis/Analysis.h"

namespace kelo {

// A static analysis.
class AnalysisStatic : public Analysis {
public:
    using Analysis::Analysis;
};

}  // namespace kelo

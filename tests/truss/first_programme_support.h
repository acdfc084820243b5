#pragma once

// The programme of a ground structure as the start of a run solves it, whole or grown from its short bars.

#include <string>
#include <vector>

#include "optimization_test_support.h"
#include "truss/Simplex.h"

namespace first_programme {

using kelo::OptimizationCompliance;

struct GrowFrom {
    explicit GrowFrom(int rows) { OptimizationCompliance::growFrom_ = rows; }
    ~GrowFrom() { OptimizationCompliance::growFrom_ = 100000; }
};

// The mass, active bars and degree after the ground structure's programme, as the start of a run solves it.
struct Outcome {
    double optimum;   // of the last pass solved
    double mass;
    std::vector<bool> active;
    int degree;
};

inline Outcome firstProgramme(const std::string& text, int growFrom) {
    GrowFrom grow(growFrom);
    optimization_test::Truss run(text);
    OptimizationCompliance& o = *run.optimization;
    o.initialize();
    o.firstProgramme_ = true;
    o.optimizeTopology();
    o.firstProgramme_ = false;
    Outcome out{o.simplex_->objective_, o.objective_, {}, run.model.GradoHiperestaticidad(1)};
    for (int e = 0; e < run.model.elements_.size(); ++e) out.active.push_back(run.model.elements_[e]->active_);
    return out;
}

}  // namespace first_programme

#pragma once

#include "truss/Optimization.h"

namespace kelo {

class Simplex;

// The minimum-mass topology step written as a linear programme in joint displacements: one free column per
// free degree of freedom of an active joint (cost minus its load), one row per active bar (its elongation per
// unit length, between -rho_c/sigma_c and rho_t/sigma_t). The bar forces are the row duals, N = -y / L, and
// each bar gets the area its force needs at its allowable stress; a bar without force drops out.
//
// A mechanism after the programme is retried once with the costs perturbed by the program's own generator
// (seeded 1), so that the solver picks a statically determinate layout, which is then sized by analysis.
class OptimizationCompliance : public Optimization {
public:
    Simplex* simplex_;   // the linear-programme holder, kept while the programme's counts stay the same (owned)

    explicit OptimizationCompliance(FemQor* model);
    ~OptimizationCompliance() override;

    void optimizeTopology() override;
};

}  // namespace kelo

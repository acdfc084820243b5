#pragma once

#include "kelo/core/Vector.h"
#include "truss/Optimization.h"

namespace kelo {

class Element;
class Simplex;

// The topology step written in bar forces: one column per bar of the model (active or not), one equilibrium
// row per free degree of freedom of the active joints, costs rho L / sigma by the sign of the force, floors
// from the minimum area and the slenderness limits. Each load state is solved by the own tableau solver
// (SimplexModified) from a statically determinate start basis, and each bar is sized for the largest force
// it carries over the states.
class OptimizationPedersen : public Optimization {
public:
    Simplex* simplex_;   // the SimplexModified holder, kept while the programme's counts stay the same (owned)

    explicit OptimizationPedersen(FemQor* model);
    ~OptimizationPedersen() override;

    void optimizeTopology() override;

    // Completes `list` (freeDofs_ entries, the first bars of the model, null where there are fewer) into a
    // statically determinate set of bars, one per free degree of freedom: the listed bars first, then bars
    // chosen joint by joint so that each new joint is held. Leaves every bar active; the joints' flags change.
    // True on failure (no such set can be started or completed).
    bool DeterminarTopologiaIsostatica(Vector<Element*>& list);
};

}  // namespace kelo

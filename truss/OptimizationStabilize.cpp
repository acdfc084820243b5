// Clean-up and stabilisation of the truss a topology step leaves.
#include "truss/FemQor.h"
#include "truss/Optimization.h"

namespace kelo {

void Optimization::eliminateNodesUnstablesElementsInactives() {}

bool Optimization::EstabilizarEstructura() { return false; }

bool Optimization::EstabilizarEstructuraEstaticamente() { return false; }

}  // namespace kelo

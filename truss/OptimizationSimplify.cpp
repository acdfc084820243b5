// Simplification of the truss a geometry pass leaves.
#include "truss/FemQor.h"
#include "truss/Optimization.h"

namespace kelo {

bool Optimization::SimplificarEstructura() { return false; }

}  // namespace kelo

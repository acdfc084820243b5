#include "kelo/elements/ElementMatrixBarRigidEnvironment.h"

#include "kelo/core/Error.h"

namespace kelo {

ElementMatrixBarRigidEnvironment::ElementMatrixBarRigidEnvironment(int dimensions, int loadStates)
    : ElementMatrixBarRigid(dimensions, loadStates, 2 * dimensions - 1) {
    type_ = 12;
}

ElementMatrixBarRigidEnvironment::~ElementMatrixBarRigidEnvironment() = default;

// The foundation bar's own computations come with its own work; until then they refuse to run rather than
// give a result that is not the bar's.
namespace {
[[noreturn]] void notBuilt() { throw Error("Error en análisis: Elemento rígido-medio no implementado", 4); }
}  // namespace

void ElementMatrixBarRigidEnvironment::calculateStiffness(int) { notBuilt(); }
void ElementMatrixBarRigidEnvironment::calculateLoad(int) { notBuilt(); }
void ElementMatrixBarRigidEnvironment::displacementX(int, double, Vector<double>&, bool) { notBuilt(); }
void ElementMatrixBarRigidEnvironment::stressX(int, double, Vector<double>&) { notBuilt(); }
void ElementMatrixBarRigidEnvironment::stressMax(int, int, Vector<double>&, Vector<double>&) { notBuilt(); }
void ElementMatrixBarRigidEnvironment::stressNul(int, int, Vector<double>&) { notBuilt(); }

}  // namespace kelo

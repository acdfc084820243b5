#include "kelo/core/Error.h"
#include "kelo/model/LineCoupling.h"

namespace kelo {

// The geometry and node meshing of this kind come with their own work; until then they refuse to run rather
// than give a line that is not the kind's.
namespace {
[[noreturn]] void notBuilt() { throw Error("Error en análisis: Línea no implementada", 4); }
}  // namespace

LineCoupling::LineCoupling() { geometryKind_ = 0; }
LineCoupling::~LineCoupling() = default;
void LineCoupling::meshNodes(int, int, int, int, int) { notBuilt(); }
void LineCoupling::coordinatesR(double, Vector<double>&) { notBuilt(); }
double LineCoupling::lengthR(double) { notBuilt(); }
double LineCoupling::normalR(double) { notBuilt(); }
void LineCoupling::normalR(double, Vector<double>&) { notBuilt(); }

}  // namespace kelo

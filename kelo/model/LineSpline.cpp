#include "kelo/core/Error.h"
#include "kelo/model/LineSpline.h"

namespace kelo {

// The geometry and node meshing of this kind come with their own work; until then they refuse to run rather
// than give a line that is not the kind's.
namespace {
[[noreturn]] void notBuilt() { throw Error("Error en análisis: Línea no implementada", 4); }
}  // namespace

LineSpline::LineSpline() {
    geometryKind_ = 3;
    normalLeft_ = true;
}
LineSpline::~LineSpline() = default;
void LineSpline::meshNodes(int, int, int, int, int) { notBuilt(); }
void LineSpline::coordinatesR(double, Vector<double>&) { notBuilt(); }
double LineSpline::lengthR(double) { notBuilt(); }
double LineSpline::normalR(double) { notBuilt(); }
void LineSpline::normalR(double, Vector<double>&) { notBuilt(); }
void LineSpline::determineParameters() { notBuilt(); }

}  // namespace kelo

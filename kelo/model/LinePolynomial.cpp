#include "kelo/core/Error.h"
#include "kelo/model/LinePolynomial.h"

namespace kelo {

// The geometry and node meshing of this kind come with their own work; until then they refuse to run rather
// than give a line that is not the kind's.
namespace {
[[noreturn]] void notBuilt() { throw Error("Error en análisis: Línea no implementada", 4); }
}  // namespace

LinePolynomial::LinePolynomial() {
    geometryKind_ = 1;
    normalLeft_ = true;
}
LinePolynomial::~LinePolynomial() = default;
void LinePolynomial::meshNodes(int, int, int, int, int) { notBuilt(); }
void LinePolynomial::coordinatesR(double, Vector<double>&) { notBuilt(); }
double LinePolynomial::lengthR(double) { notBuilt(); }
double LinePolynomial::normalR(double) { notBuilt(); }
void LinePolynomial::normalR(double, Vector<double>&) { notBuilt(); }

}  // namespace kelo

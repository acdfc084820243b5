#include "kelo/core/Error.h"
#include "kelo/model/LineArc.h"

namespace kelo {

// The geometry and node meshing of this kind come with their own work; until then they refuse to run rather
// than give a line that is not the kind's.
namespace {
[[noreturn]] void notBuilt() { throw Error("Error en análisis: Línea no implementada", 4); }
}  // namespace

LineArc::LineArc()
    : planeOffset_(0.0), localAxes_(3, 3), radiusX_(0.0), radiusY_(0.0), angleStart_(0.0), angleEnd_(0.0) {
    geometryKind_ = 2;
    normalLeft_ = false;
}

LineArc::LineArc(const LineArc& other)
    : Line(other),
      planeOffset_(other.planeOffset_),
      localAxes_(other.localAxes_),
      radiusX_(other.radiusX_),
      radiusY_(other.radiusY_),
      angleStart_(other.angleStart_),
      angleEnd_(other.angleEnd_) {}

LineArc& LineArc::operator=(const LineArc& other) {
    if (this == &other) return *this;
    Line::operator=(other);
    planeOffset_ = other.planeOffset_;
    localAxes_ = other.localAxes_;
    radiusX_ = other.radiusX_;
    radiusY_ = other.radiusY_;
    angleStart_ = other.angleStart_;
    angleEnd_ = other.angleEnd_;
    return *this;
}

LineArc::~LineArc() = default;
void LineArc::meshNodes(int, int, int, int, int) { notBuilt(); }
void LineArc::coordinatesR(double, Vector<double>&) { notBuilt(); }
double LineArc::lengthR(double) { notBuilt(); }
double LineArc::normalR(double) { notBuilt(); }
void LineArc::normalR(double, Vector<double>&) { notBuilt(); }
void LineArc::determineParameters() { notBuilt(); }

}  // namespace kelo

#include "kelo/elements/ElementMatrixBarRigid.h"

#include <cmath>

#include "kelo/core/Error.h"
#include "kelo/model/Node.h"

namespace kelo {

ElementMatrixBarRigid::ElementMatrixBarRigid(int dimensions, int loadStates, int values)
    : ElementMatrixBar(dimensions, 3 * dimensions - 3, 3 * dimensions - 3, loadStates, values) {
    type_ = 3;
}

ElementMatrixBarRigid::~ElementMatrixBarRigid() = default;

void ElementMatrixBarRigid::fullMatrices(bool /*onlyGeometry*/) {
    ElementMatrixBar::fullMatrices(false);
    const Vector<double>& a = nodes_[0]->coordinates_;
    const Vector<double>& b = nodes_[nodes_.size() - 1]->coordinates_;
    const double L = length_;
    if (dimensionCount_ != 3) {
        double c = (b[0] - a[0]) / L, s = (b[1] - a[1]) / L;
        rotation_.resize(3, 3);
        rotation_ = c, s, 0.0, -s, c, 0.0, 0.0, 0.0, 1.0;
        return;
    }
    double e1[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < 3 && i < a.size(); ++i) e1[i] = (b[i] - a[i]) / L;
    double r[3][3];
    if (std::fabs(e1[0]) < 1e-6 && std::fabs(e1[1]) < 1e-6) {
        // Along global Z: the local axes are fixed by the sense of the bar.
        double sign = e1[2] > 0.0 ? 1.0 : -1.0;
        double z[3][3] = {{0.0, 0.0, sign}, {0.0, sign, 0.0}, {-1.0, 0.0, 0.0}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r[i][j] = z[i][j];
    } else {
        double e2[3] = {-e1[1], e1[0], 0.0};
        double n = std::sqrt(e2[0] * e2[0] + e2[1] * e2[1]);
        if (n > 0.0) {
            e2[0] /= n;
            e2[1] /= n;
        }
        double e3[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        for (int j = 0; j < 3; ++j) {
            r[0][j] = e1[j];
            r[1][j] = e2[j];
            r[2][j] = e3[j];
        }
    }
    rotation_.resize(6, 6);
    rotation_ = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            rotation_[i][j] = r[i][j];
            rotation_[3 + i][3 + j] = r[i][j];
        }
}

// The frame bar's own computations come with its own work; until then they refuse to run rather than give a
// result that is not the bar's.
namespace {
[[noreturn]] void notBuilt() { throw Error("Error en análisis: Elemento rígido no implementado", 4); }
}  // namespace

void ElementMatrixBarRigid::calculateStiffness(int) { notBuilt(); }
void ElementMatrixBarRigid::calculateLoad(int) { notBuilt(); }
void ElementMatrixBarRigid::displacementX(int, double, Vector<double>&, bool) { notBuilt(); }
void ElementMatrixBarRigid::stressX(int, double, Vector<double>&) { notBuilt(); }
void ElementMatrixBarRigid::stressMax(int, int, Vector<double>&, Vector<double>&) { notBuilt(); }
void ElementMatrixBarRigid::stressNul(int, int, Vector<double>&) { notBuilt(); }

}  // namespace kelo

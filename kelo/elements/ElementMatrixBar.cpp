#include "kelo/elements/ElementMatrixBar.h"

#include <cmath>
#include <vector>

#include "kelo/core/Error.h"
#include "kelo/model/Material.h"
#include "kelo/model/MemorySize.h"
#include "kelo/model/Node.h"
#include "kelo/model/Undefined.h"

namespace kelo {

ElementMatrixBar::ElementMatrixBar(int dimensions, int dofsPerNode, int stressComponents, int loadStates,
                                   int values)
    : ElementMatrixBar(dimensions, dofsPerNode, stressComponents, loadStates, values, loadStates) {}

ElementMatrixBar::ElementMatrixBar(int dimensions, int dofsPerNode, int stressComponents, int loadStates,
                                   int values, int loadTableStates)
    : ElementMatrix(2, dimensions, dofsPerNode, stressComponents, loadStates, values),
      projectedLoads_(loadTableStates, dimensions, 2, 0.0),
      localLoads_(loadTableStates, dimensions, 2, 0.0),
      length_(0.0),
      rotation_(stressComponents, dofsPerNode) {}

ElementMatrixBar::ElementMatrixBar(const ElementMatrixBar& other) : ElementMatrix(other), length_(0.0) {
    *this = other;
}

namespace {

void copyTable(Matrix3<double>& to, const Matrix3<double>& from) {
    to.resize(from.rows(), from.cols(), from.planes());
    for (int i = 0; i < from.rows(); ++i) to[i] = from[i];
}

}  // namespace

ElementMatrixBar& ElementMatrixBar::operator=(const ElementMatrixBar& other) {
    if (this == &other) return *this;
    ElementMatrix::operator=(other);
    copyTable(projectedLoads_, other.projectedLoads_);
    copyTable(localLoads_, other.localLoads_);
    length_ = other.length_;
    rotation_ = other.rotation_;
    return *this;
}

ElementMatrixBar::~ElementMatrixBar() = default;

long long ElementMatrixBar::bytes() const {
    auto table = [](const Matrix3<double>& t) {
        long long total = sizeof(t);
        for (int i = 0; i < t.rows(); ++i) total += MemorySize::of(t[i]);
        return total;
    };
    return Element::bytes() + static_cast<long long>(sizeof(ElementMatrixBar) - sizeof(ElementMatrix)) +
           table(projectedLoads_) + table(localLoads_);
}

void ElementMatrixBar::fullMatrices(bool onlyGeometry) {
    const Vector<double>& a = nodes_[0]->coordinates_;
    const Vector<double>& b = nodes_[1]->coordinates_;
    double sum = 0.0;
    for (int i = 0; i < a.size(); ++i) sum += (b[i] - a[i]) * (b[i] - a[i]);
    length_ = std::sqrt(sum);
    // Two nodes at one place: a very stiff bar rather than an infinite one.
    if (length_ == 0.0) length_ = 1e-12;
    if (onlyGeometry) return;
    int n = values_.size();
    if (n == 0) return;
    const Vector<double>& va = nodes_[0]->values_;
    const Vector<double>& vb = nodes_[1]->values_;
    // The section values come from the end nodes, which must carry at least as many as the bar.
    if (va.size() < n || vb.size() < n)
        throw Error("Error en datos: Elemento [", number_, "] con número de componentes incorrecto", 3, this);
    if (va[0] != 0.0 || vb[0] != 0.0) {
        for (int i = 0; i < n; ++i) values_[i] = (va[i] + vb[i]) * 0.5;
    }
}

void ElementMatrixBar::calculateStress(int state) {
    if (strains_.size() <= state) {
        strains_.resize(state + 1);
        stresses_.resize(state + 1);
        equivalentStresses_.resize(state + 1);
    }
    // Rows made ahead (a later state computed first leaves the earlier ones empty) get their size here;
    // rows already of the size keep what they hold.
    auto fit = [this](Matrix<double>& m) {
        if (m.rows() < 2 || m.cols() < stressComponents_) m.resize(2, stressComponents_, 0.0);
    };
    fit(strains_[state]);
    fit(stresses_[state]);
    if (equivalentStresses_.rows() <= state) equivalentStresses_.resize(state + 1);
    if (equivalentStresses_[state].size() < 2) equivalentStresses_[state].resize(2, 0.0);
    const int n = dofsPerNode_;
    // The end values of a bar (at most six components per node) fit on the stack: a model analysed again and
    // again allocates nothing here.
    double uStack[12], fStack[12];
    std::vector<double> uHeap, fHeap;
    double* u = uStack;
    double* f = fStack;
    if (2 * n > 12) {
        uHeap.resize(static_cast<std::size_t>(2 * n));
        fHeap.resize(static_cast<std::size_t>(2 * n));
        u = uHeap.data();
        f = fHeap.data();
    }
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < n; ++j) u[i * n + j] = nodes_[i]->displacements_[state][j];
    for (int i = 0; i < 2 * n; ++i) {
        double s = 0.0;
        for (int j = 0; j < 2 * n; ++j) s += stiffness_(i, j) * u[j];
        f[i] = s;
    }
    auto add = [&f, n](const Vector<double>& row) {
        for (int i = 0; i < row.size() && i < 2 * n; ++i) f[i] += row[i];
    };
    if (fixedEndForces_.rows() > 0) {
        if (fixedEndForces_[0].size() > 0) add(fixedEndForces_[0]);
        if (state < fixedEndForces_.rows() && fixedEndForces_[state].size() > 0) add(fixedEndForces_[state]);
    }
    Matrix<double>& stress = stresses_[state];
    for (int r = 0; r < stressComponents_; ++r) {
        double la = 0.0, lb = 0.0;
        for (int k = 0; k < n; ++k) {
            la += rotation_[r][k] * f[k];
            lb += rotation_[r][k] * f[n + k];
        }
        stress[0][r] = la;
        stress[1][r] = lb;
    }
    if (type_ == 2) {
        double shortening = 0.0;
        for (int j = 0; j < dimensionCount_; ++j) shortening += (u[n + j] - u[j]) * rotation_[0][j];
        strains_[state][0][0] = -shortening;
    }
}

void ElementMatrixBar::calculateMass() {
    volume_ = values_[0] * length_;
    if (material_ && !Undefined::is(material_->density_)) mass_ = volume_ * material_->density_;
}

void ElementMatrixBar::stressMax(int, int, Vector<double>&, Vector<double>&) {}

void ElementMatrixBar::stressNul(int, int, Vector<double>&) {}

void ElementMatrixBar::coordinatesX(double x, Vector<double>& out) const {
    const Vector<double>& a = nodes_[0]->coordinates_;
    const Vector<double>& b = nodes_[1]->coordinates_;
    out.resize(a.size());
    double t = x / length_;
    for (int i = 0; i < a.size(); ++i) out[i] = (1.0 - t) * a[i] + t * b[i];
}

}  // namespace kelo

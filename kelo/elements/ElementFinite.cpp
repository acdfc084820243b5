#include "kelo/elements/ElementFinite.h"

#include <algorithm>
#include <cmath>

#include "kelo/core/Error.h"
#include "kelo/elements/ElementFiniteElasticityAxisymmetric.h"
#include "kelo/elements/GaussMatrixSym.h"
#include "kelo/elements/GaussVector.h"
#include "kelo/elements/Gauss.h"
#include "kelo/model/Material.h"
#include "kelo/model/MemorySize.h"
#include "kelo/model/Node.h"
#include "kelo/model/TableCopy.h"
#include "kelo/model/Undefined.h"

namespace kelo {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

// A state's row of a per-state table that exists and holds a value other than zero.
bool rowActive(const MatrixProf<double>& table, int state) {
    if (state < 0 || state >= table.rows()) return false;
    const Vector<double>& row = table[state];
    for (int i = 0; i < row.size(); ++i)
        if (row[i] != 0.0) return true;
    return false;
}

ElementFinite* self(void* element) { return static_cast<ElementFinite*>(element); }

}  // namespace

ElementFinite::ElementFinite(int nodes, int dimensions, int dofsPerNode, int stressComponents, int states,
                             int values)
    : Element(nodes, dimensions, dofsPerNode, stressComponents, states, values),
      coordinates_(nodes, nullptr),
      faceFlags_(dimensions == 3 ? 6 : 0, false) {}

ElementFinite::ElementFinite(const ElementFinite& other)
    : Element(other),
      coordinates_(other.coordinates_),
      geometry_(other.geometry_),
      elasticity_(other.elasticity_),
      faceFlags_(other.faceFlags_) {}

ElementFinite& ElementFinite::operator=(const ElementFinite& other) {
    if (this == &other) return *this;
    Element::operator=(other);
    coordinates_ = other.coordinates_;
    geometry_ = other.geometry_;
    TableCopy::packed(elasticity_, other.elasticity_);
    faceFlags_ = other.faceFlags_;
    return *this;
}

ElementFinite::~ElementFinite() = default;

long long ElementFinite::bytes() const {
    return Element::bytes() + static_cast<long long>(sizeof(ElementFinite) - sizeof(Element)) +
           8LL * coordinates_.size() + 8LL * elasticity_.count_ + MemorySize::of(faceFlags_) +
           MemorySize::of(geometry_);
}

void ElementFinite::calculateStiffness(int order) {
    int p = Element::order();
    int n = order;
    if (order == -1) {
        n = p + 1;
    } else if (order == 0) {
        if (p == 1) n = (dimensionCount_ == 2 && nodes_.size() == 3 && type_ != 17) ? 1 : 2;
        else n = p == 2 ? 2 : 3;
    }
    int size = nodes_.size() * dofsPerNode_;
    stiffness_.resize(size, 0.0);
    calculateElasticity();
    if (dimensionCount_ == 3) GaussMatrixSym::integral(functionStiffness3D, n, stiffness_, this, 0);
    else GaussMatrixSym::integral(functionStiffness2D, n, stiffness_, this, 0, triangular());
    geometry_.clear(true);
}

void ElementFinite::functionStiffness3D(double r, double s, double t, MatrixSym1<double>& k, void* element, int) {
    ElementFinite* e = self(element);
    e->shape_.determinant_ = 0.0;
    e->calculateGeometry(r, s, t);
    double det = e->shape_.determinant_;
    e->checkJacobian(det);
    k.rotation(e->elasticity_, e->geometry_);
    for (int i = 0; i < k.count_; ++i) k.data_[i] *= det;
}

void ElementFinite::functionStiffness2D(double r, double s, MatrixSym1<double>& k, void* element, int) {
    ElementFinite* e = self(element);
    e->shape_.determinant_ = 0.0;
    e->calculateGeometry(r, s, 0.0);
    double det = e->shape_.determinant_;
    e->checkJacobian(det);
    k.rotation(e->elasticity_, e->geometry_);
    double factor = det * e->planeFactor(r, s);
    for (int i = 0; i < k.count_; ++i) k.data_[i] *= factor;
}

void ElementFinite::calculateLoad(int state) {
    if (!rowActive(initialStrains_, state) && !rowActive(bodyForces_, state) && angularVelocity(state) == 0.0)
        return;
    if (fixedEndForces_.rows() < state + 1) fixedEndForces_.resize(state + 1);
    Vector<double>& row = fixedEndForces_[state];
    row.resize(nodes_.size() * dofsPerNode_);
    row = 0.0;
    int p = Element::order();
    int n;
    if (type_ == 17) n = (5 * p + 1) / 2;
    else if (dimensionCount_ == 3) n = 2 * p;
    else n = (3 * p + 1) / 2;
    if (dimensionCount_ == 3) GaussVector::integral(functionLoad3D, n, row, this, state);
    else GaussVector::integral(functionLoad2D, n, row, this, state, triangular());
}

void ElementFinite::functionLoad3D(double r, double s, double t, Vector<double>& f, void* element, int state) {
    self(element)->integrandLoad(r, s, t, f, state);
}

void ElementFinite::functionLoad2D(double r, double s, Vector<double>& f, void* element, int state) {
    self(element)->integrandLoad(r, s, 0.0, f, state);
}

void ElementFinite::integrandLoad(double r, double s, double t, Vector<double>& f, int state) {
    Vector<double> b(dimensionCount_, 0.0);
    if (rowActive(bodyForces_, state)) {
        const Vector<double>& row = bodyForces_[state];
        for (int i = 0; i < std::min(dimensionCount_, row.size()); ++i) b[i] = row[i];
    }
    if (type_ == 17) {
        double omega = angularVelocity(state);
        if (omega != 0.0) b[0] += omega * omega * material_->density_ * radius(r, s);
    }
    if (rowActive(initialStrains_, state)) {
        // A row shorter than the stress components reads as zeros beyond its end.
        Vector<double> strain0(stressComponents_, 0.0);
        const Vector<double>& row = initialStrains_[state];
        for (int j = 0; j < std::min(stressComponents_, row.size()); ++j) strain0[j] = row[j];
        calculateGeometry(r, s, t);
        f.matmul(strain0, elasticity_, geometry_);
    } else {
        f = 0.0;
    }
    Vector<double> N(nodes_.size());
    shapeFunctions(r, s, t, N);
    int d = dofsPerNode_;
    for (int k = 0; k < nodes_.size(); ++k)
        for (int i = 0; i < std::min(d, dimensionCount_); ++i) f[k * d + i] += N[k] * b[i];
    double factor = -jacobianAt(r, s, t);
    if (dimensionCount_ != 3) factor *= planeFactor(r, s);
    f *= factor;
}

void ElementFinite::calculateMass() {
    int p = Element::order();
    double volume;
    if (dimensionCount_ == 3) {
        volume = Gauss::integral(functionVolume3D, (3 * p + 1) / 2, this, 0);
    } else {
        int n = type_ == 17 ? (3 * p + 1) / 2 : p;
        volume = Gauss::integral(functionVolume2D, n, this, 0, triangular());
    }
    volume_ = volume;
    if (material_ && !Undefined::is(material_->density_)) mass_ = volume * material_->density_;
}

double ElementFinite::functionVolume3D(double r, double s, double t, void* element, int) {
    return self(element)->jacobianAt(r, s, t);
}

double ElementFinite::functionVolume2D(double r, double s, void* element, int) {
    ElementFinite* e = self(element);
    return e->jacobianAt(r, s, 0.0) * e->planeFactor(r, s);
}

void ElementFinite::fullMatrices(bool /*onlyGeometry*/) {
    for (int k = 0; k < nodes_.size(); ++k) coordinates_[k] = nodes_[k]->coordinates_.data_;
    // The element values are the mean over the nodes that carry a full list of them: a node without values
    // must not thin out the thickness of its neighbours.
    values_ = 0.0;
    int contributing = 0;
    for (int k = 0; k < nodes_.size(); ++k) {
        const Vector<double>& v = nodes_[k]->values_;
        if (v.size() == 0 || v.size() != values_.size()) continue;
        for (int i = 0; i < values_.size(); ++i) values_[i] += v[i];
        ++contributing;
    }
    if (contributing > 0) values_ /= static_cast<double>(contributing);
}

void ElementFinite::calculateStress(int state) {
    int nodes = nodes_.size();
    if (strains_.size() < state + 1) strains_.resize(state + 1);
    if (stresses_.size() < state + 1) stresses_.resize(state + 1);
    if (equivalentStresses_.rows() < state + 1) equivalentStresses_.resize(state + 1);
    strains_[state].resize(nodes, stressComponents_, 0.0);
    stresses_[state].resize(nodes, stressComponents_, 0.0);
    equivalentStresses_[state].resize(nodes, 0.0);
    Vector<double> u(nodes * dofsPerNode_, 0.0);
    displacement(state, u);
    for (int k = 0; k < nodes; ++k) {
        double r, s, t;
        nodeCoordinates(k, r, s, t);
        stressRST(state, r, s, t, u, strains_[state][k], stresses_[state][k]);
    }
    for (int k = 0; k < nodes; ++k) equivalentStresses_[state][k] = calculateEquivalentStress(stresses_[state][k]);
    geometry_.clear(true);
}

void ElementFinite::stressRST(int state, double r, double s, double t, Vector<double>& u, Vector<double>& strain,
                              Vector<double>& stress) {
    calculateGeometry(r, s, t);
    for (int j = 0; j < strain.size(); ++j) {
        double sum = 0.0;
        for (int m = 0; m < u.size(); ++m) sum += geometry_[j][m] * u[m];
        strain[j] = sum;
    }
    Vector<double> elastic(stressComponents_, 0.0);
    for (int j = 0; j < stressComponents_ && j < strain.size(); ++j) elastic[j] = strain[j];
    auto subtract = [&](int row) {
        if (!rowActive(initialStrains_, row)) return;
        const Vector<double>& e0 = initialStrains_[row];
        for (int j = 0; j < std::min(stressComponents_, e0.size()); ++j) elastic[j] -= e0[j];
    };
    subtract(0);
    if (state != 0) subtract(state);
    stress.matmul(elasticity_, elastic);
    if (type_ == 16) stress[2] = material_->poisson_ * (stress[0] + stress[1]);
}

void ElementFinite::coordinatesRST(double r, double s, double t, Vector<double>& x) {
    Vector<double> N(nodes_.size());
    shapeFunctions(r, s, t, N);
    x = 0.0;
    for (int k = 0; k < nodes_.size(); ++k)
        for (int i = 0; i < dimensionCount_ && i < x.size(); ++i) x[i] += N[k] * nodes_[k]->coordinates_[i];
}

void ElementFinite::displacementRST(int state, double r, double s, double t, Vector<double>& u) {
    Vector<double> N(nodes_.size());
    shapeFunctions(r, s, t, N);
    u = 0.0;
    for (int k = 0; k < nodes_.size(); ++k)
        for (int i = 0; i < dofsPerNode_ && i < u.size(); ++i) u[i] += N[k] * nodes_[k]->displacements_[state][i];
}

double ElementFinite::angleNode(int corner) {
    int corners = triangular() ? 3 : 4;
    if (corner < 0 || corner >= corners) return kPi;
    const Vector<double>& x = nodes_[corner]->coordinates_;
    const Vector<double>& first = nodes_[(corner + 1) % corners]->coordinates_;
    const Vector<double>& second = nodes_[(corner + corners - 1) % corners]->coordinates_;
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (int i = 0; i < x.size(); ++i) {
        double a = second[i] - x[i];
        double b = first[i] - x[i];
        ab += a * b;
        aa += a * a;
        bb += b * b;
    }
    double norms = std::sqrt(aa) * std::sqrt(bb);
    if (norms == 0.0) return 0.0;
    double c = ab / norms;
    if (c <= -1.0) return kPi;
    if (c >= 1.0) return 0.0;
    return std::acos(c);
}

void ElementFinite::shapeFunctions(double r, double s, double t, Vector<double>& N) const {
    if (dimensionCount_ == 3) shape_.function(r, s, t, N);
    else shape_.function(r, s, N);
}

double ElementFinite::radius(double r, double s) const {
    Vector<double> N(nodes_.size());
    shape_.function(r, s, N);
    double R = 0.0;
    for (int k = 0; k < nodes_.size(); ++k) R += N[k] * coordinates_[k][0];
    return R;
}

double ElementFinite::planeFactor(double r, double s) const {
    if (type_ == 17) return kTwoPi * radius(r, s);
    if (type_ == 15) return values_[0];
    return 1.0;
}

double ElementFinite::jacobianAt(double r, double s, double t) const {
    double det = dimensionCount_ == 3 ? shape_.detJacobian(r, s, t, coordinates_) : shape_.detJacobian(r, s, coordinates_);
    checkJacobian(det);
    return det;
}

void ElementFinite::checkJacobian(double determinant) const {
    // det J scales with the element's size to the power of the dimension count: compare it with the size of
    // the box around the nodes, so that rounding in a collapsed element does not pass for a volume.
    double size = 0.0;
    for (int i = 0; i < dimensionCount_; ++i) {
        double low = coordinates_[0][i], high = low;
        for (int k = 1; k < nodes_.size(); ++k) {
            low = std::min(low, coordinates_[k][i]);
            high = std::max(high, coordinates_[k][i]);
        }
        size = std::max(size, high - low);
    }
    double scale = std::pow(size, dimensionCount_);
    if (!(determinant > 1e-12 * scale))
        throw Error("Error en datos: Elemento [", number_, "] con jacobiano nulo o negativo", 3,
                    const_cast<ElementFinite*>(this));
}

double ElementFinite::angularVelocity(int state) const {
    if (type_ != 17) return 0.0;
    auto axisymmetric = dynamic_cast<const ElementFiniteElasticityAxisymmetric*>(this);
    if (!axisymmetric || state < 0 || state >= axisymmetric->angularVelocities_.size()) return 0.0;
    return axisymmetric->angularVelocities_[state];
}

void ElementFinite::nodeCoordinates(int k, double& r, double& s, double& t) const {
    static constexpr double kTriangle[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    static constexpr double kQuad[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    static constexpr double kHexa[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                           {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    static constexpr int kHexaEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    int n = nodes_.size();
    t = 0.0;
    if (dimensionCount_ == 3) {
        // 8, 20, otherwise the 32-node table: corners, then the edges at one half or one third, two thirds.
        if (k < 8) {
            r = kHexa[k][0], s = kHexa[k][1], t = kHexa[k][2];
            return;
        }
        int edge = (k - 8) % 12;
        double f = n == 20 ? 0.5 : (k - 8 < 12 ? 1.0 / 3.0 : 2.0 / 3.0);
        const double* a = kHexa[kHexaEdges[edge][0]];
        const double* b = kHexa[kHexaEdges[edge][1]];
        r = a[0] + f * (b[0] - a[0]);
        s = a[1] + f * (b[1] - a[1]);
        t = a[2] + f * (b[2] - a[2]);
        return;
    }
    bool triangle = n == 3 || n == 6 || n == 10;
    int corners = triangle ? 3 : 4;
    const double(*corner)[2] = triangle ? kTriangle : kQuad;
    if (k < corners) {
        r = corner[k][0], s = corner[k][1];
        return;
    }
    if (triangle && n == 10 && k == 9) {
        r = s = 1.0 / 3.0;
        return;
    }
    int edge = (k - corners) % corners;
    bool quadratic = n == 6 || n == 8;
    double f = quadratic ? 0.5 : (k - corners < corners ? 1.0 / 3.0 : 2.0 / 3.0);
    const double* a = corner[edge];
    const double* b = corner[(edge + 1) % corners];
    r = a[0] + f * (b[0] - a[0]);
    s = a[1] + f * (b[1] - a[1]);
}

}  // namespace kelo

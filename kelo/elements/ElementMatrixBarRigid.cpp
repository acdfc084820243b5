#include "kelo/elements/ElementMatrixBarRigid.h"

#include "kelo/elements/StateTables.h"

#include <cmath>

#include "kelo/core/Condense.h"
#include "kelo/core/Error.h"
#include "kelo/model/Material.h"
#include "kelo/model/Node.h"

namespace kelo {

using detail::loaded;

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

namespace {

// Codes whose bar has at least one hinged end.
bool hinged(int type) { return type == 4 || type == 5 || type == 6 || type == 8 || type == 9; }

// The plane bar's released degrees of freedom: the start rotation (2) and/or the end rotation (5).
Vector<bool> releases(int type) {
    Vector<bool> flags(6);
    for (int i = 0; i < 6; ++i) flags[i] = false;
    if (type == 4 || type == 5 || type == 8) flags[2] = true;
    if (type == 4 || type == 6 || type == 9) flags[5] = true;
    return flags;
}

}  // namespace

void ElementMatrixBarRigid::refuseSpaceHinges() const {
    // Space bars carry no end releases: a hinge given for one must not turn silently into a rigid joint.
    if (dimensionCount_ == 3 && hinged(type_))
        throw Error("Error en datos: Elemento [", number_, "] con extremo articulado en tres dimensiones", 3,
                    const_cast<ElementMatrixBarRigid*>(this));
}

void ElementMatrixBarRigid::calculateStiffness(int /*option*/) {
    refuseSpaceHinges();
    const bool space = dimensionCount_ == 3;
    const double L = length_;
    const double E = material_->young_;
    const double A = values_[0];
    double k[12][12] = {};
    if (!space) {
        const double I = values_[1];
        double a = E * A / L, b = 12.0 * E * I / (L * L * L), d = 6.0 * E * I / (L * L), e = 4.0 * E * I / L,
               f = 2.0 * E * I / L;
        double local[6][6] = {{a, 0, 0, -a, 0, 0},  {0, b, d, 0, -b, d},  {0, d, e, 0, -d, f},
                              {-a, 0, 0, a, 0, 0},  {0, -b, -d, 0, b, -d}, {0, d, f, 0, -d, e}};
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) k[i][j] = local[i][j];
    } else {
        const double J = values_[1], Iy = values_[2], Iz = values_[3];
        const double G = E * 0.5 / (1.0 + material_->poisson_);
        double a = E * A / L, t = G * J / L;
        double by = 12.0 * E * Iy / (L * L * L), dy = 6.0 * E * Iy / (L * L), ey = 4.0 * E * Iy / L,
               fy = 2.0 * E * Iy / L;
        double bz = 12.0 * E * Iz / (L * L * L), dz = 6.0 * E * Iz / (L * L), ez = 4.0 * E * Iz / L,
               fz = 2.0 * E * Iz / L;
        auto sym = [&k](int i, int j, double v) { k[i][j] = k[j][i] = v; };
        // start-start block
        sym(0, 0, a); sym(1, 1, bz); sym(2, 2, by); sym(3, 3, t);
        sym(4, 2, -dy); sym(4, 4, ey); sym(5, 1, dz); sym(5, 5, ez);
        // end rows, start columns
        sym(6, 0, -a); sym(7, 1, -bz); sym(7, 5, -dz); sym(8, 2, -by); sym(8, 4, dy); sym(9, 3, -t);
        sym(10, 2, -dy); sym(10, 4, fy); sym(11, 1, dz); sym(11, 5, fz);
        // end-end block
        sym(6, 6, a); sym(7, 7, bz); sym(8, 8, by); sym(9, 9, t);
        sym(10, 8, dy); sym(10, 10, ey); sym(11, 7, -dz); sym(11, 11, ez);
    }
    storeGlobal(k);
    if (!space && hinged(type_)) {
        MatrixProf<double> none;
        condense(stiffness_, none, releases(type_));
    }
}

void ElementMatrixBarRigid::storeGlobal(const double k[12][12]) {
    const int m = dimensionCount_ == 3 ? 6 : 3;  // components per node
    const int n = 2 * m;
    // Tᵀ K T with T the rotation of each node's components.
    auto t = [this, m](int i, int j) { return (i < m) == (j < m) ? rotation_[i % m][j % m] : 0.0; };
    double kt[12][12];
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double s = 0.0;
            for (int r = 0; r < n; ++r) s += k[i][r] * t(r, j);
            kt[i][j] = s;
        }
    stiffness_.resize(n, 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
            double s = 0.0;
            for (int r = 0; r < n; ++r) s += t(r, i) * kt[r][j];
            stiffness_(i, j) = s;
        }
}

void ElementMatrixBarRigid::calculateLoad(int state) {
    const bool space = dimensionCount_ == 3;
    const int m = space ? 6 : 3;
    const double L = length_;
    const double E = material_->young_;
    const double A = values_[0];
    auto forces = [this, state]() -> Vector<double>& {
        if (fixedEndForces_.rows() <= state) fixedEndForces_.resize(state + 1);
        Vector<double>& row = fixedEndForces_[state];
        if (row.size_ < 2 * dofsPerNode_) row.resize(2 * dofsPerNode_, 0.0);
        return row;
    };
    // Adds local end vectors f1, f2 turned to global axes.
    auto add = [this, m](Vector<double>& row, const double* f1, const double* f2) {
        for (int j = 0; j < m; ++j) {
            double g1 = 0.0, g2 = 0.0;
            for (int i = 0; i < m; ++i) {
                g1 += rotation_[i][j] * f1[i];
                g2 += rotation_[i][j] * f2[i];
            }
            row[j] += g1;
            row[m + j] += g2;
        }
    };
    if (loaded(initialStrains_, state)) {
        Vector<double>& row = forces();
        double n0 = E * A * initialStrains_[state][0];
        int d = space ? 3 : 2;
        for (int j = 0; j < d; ++j) {
            row[j] += n0 * rotation_[0][j];
            row[m + j] -= n0 * rotation_[0][j];
        }
    }
    if (loaded(bodyForces_, state)) {
        Vector<double>& row = forces();
        const Vector<double>& b = bodyForces_[state];
        int d = space ? 3 : 2;
        double q[3] = {0.0, 0.0, 0.0};
        for (int i = 0; i < d; ++i)
            for (int j = 0; j < d && j < b.size_; ++j) q[i] += A * rotation_[i][j] * b[j];
        if (!space) {
            double f1[3] = {-q[0] * L / 2, -q[1] * L / 2, -q[1] * L * L / 12};
            double f2[3] = {-q[0] * L / 2, -q[1] * L / 2, q[1] * L * L / 12};
            add(row, f1, f2);
        } else {
            double f1[6] = {-q[0] * L / 2, -q[1] * L / 2, -q[2] * L / 2, 0.0, q[2] * L * L / 12, -q[1] * L * L / 12};
            double f2[6] = {-q[0] * L / 2, -q[1] * L / 2, -q[2] * L / 2, 0.0, -q[2] * L * L / 12, q[1] * L * L / 12};
            add(row, f1, f2);
        }
    }
    if (space) return;
    const double c = rotation_[0][0], s = rotation_[0][1];
    // A load varying linearly from (p1x, p1y) at the start to (p2x, p2y) at the end.
    auto linear = [&](double p1x, double p1y, double p2x, double p2y) {
        Vector<double>& row = forces();
        double f1[3] = {-L * (7 * p1x + 3 * p2x) / 20, -L * (7 * p1y + 3 * p2y) / 20, -L * L * (3 * p1y + 2 * p2y) / 60};
        double f2[3] = {-L * (3 * p1x + 7 * p2x) / 20, -L * (3 * p1y + 7 * p2y) / 20, L * L * (2 * p1y + 3 * p2y) / 60};
        add(row, f1, f2);
    };
    if (loaded(projectedLoads_, state)) {
        const Matrix<double>& g = projectedLoads_[state];
        // Each global component acts per unit length of the bar's projection across it.
        double p1x = g[0][0] * c * std::fabs(s) + g[1][0] * s * std::fabs(c);
        double p1y = g[1][0] * c * std::fabs(c) - g[0][0] * s * std::fabs(s);
        double p2x = g[0][1] * c * std::fabs(s) + g[1][1] * s * std::fabs(c);
        double p2y = g[1][1] * c * std::fabs(c) - g[0][1] * s * std::fabs(s);
        linear(p1x, p1y, p2x, p2y);
    }
    if (loaded(localLoads_, state)) {
        const Matrix<double>& g = localLoads_[state];
        linear(g[0][0], g[1][0], g[0][1], g[1][1]);
    }
    if (hinged(type_)) {
        // The loads of a released end go to the other degrees of freedom with the full stiffness, which is then
        // condensed again.
        int code = type_;
        type_ = 3;
        try {
            calculateStiffness(0);
        } catch (...) {
            type_ = code;
            throw;
        }
        type_ = code;
        condense(stiffness_, fixedEndForces_, releases(type_));
    }
}

void ElementMatrixBarRigid::distributed(int state, double& px1, double& py1, double& pz1, double& px2, double& py2,
                                        double& pz2) const {
    if (dimensionCount_ == 3) return;
    const double c = rotation_[0][0], s = rotation_[0][1];
    const double A = values_[0];
    px1 = py1 = pz1 = px2 = py2 = pz2 = 0.0;
    const int states[2] = {0, state};
    for (int k = 0; k < 2; ++k) {
        int st = states[k];
        if (st < projectedLoads_.rows()) {
            const Matrix<double>& g = projectedLoads_[st];
            px1 += g[0][0] * c * std::fabs(s) + g[1][0] * s * std::fabs(c);
            py1 += g[1][0] * c * std::fabs(c) - g[0][0] * s * std::fabs(s);
            px2 += g[0][1] * c * std::fabs(s) + g[1][1] * s * std::fabs(c);
            py2 += g[1][1] * c * std::fabs(c) - g[0][1] * s * std::fabs(s);
        }
        if (st < localLoads_.rows()) {
            const Matrix<double>& g = localLoads_[st];
            px1 += g[0][0];
            px2 += g[0][1];
            py1 += g[1][0];
            py2 += g[1][1];
        }
        if (st < bodyForces_.rows() && bodyForces_[st].size_ >= 2) {
            const Vector<double>& b = bodyForces_[st];
            double qx = A * (b[0] * c + b[1] * s), qy = A * (b[1] * c - b[0] * s);
            px1 += qx;
            px2 += qx;
            py1 += qy;
            py2 += qy;
        }
    }
}

void ElementMatrixBarRigid::displacementX(int state, double x, Vector<double>& out, bool local) {
    const Vector<double>& U1 = nodes_[0]->displacements_[state];
    const Vector<double>& U2 = nodes_[nodes_.size_ - 1]->displacements_[state];
    const double L = length_;
    if (dimensionCount_ == 3) {
        out.resize(U1.size_);
        for (int i = 0; i < U1.size_; ++i) out[i] = (1.0 - x / L) * U1[i] + (x / L) * U2[i];
        return;
    }
    double d1[3], d2[3];
    for (int i = 0; i < 3; ++i) {
        d1[i] = d2[i] = 0.0;
        for (int j = 0; j < 3; ++j) {
            d1[i] += rotation_[i][j] * U1[j];
            d2[i] += rotation_[i][j] * U2[j];
        }
    }
    double r[3];
    if (x <= 0.0) {
        for (int i = 0; i < 3; ++i) r[i] = d1[i];
    } else if (x >= L) {
        for (int i = 0; i < 3; ++i) r[i] = d2[i];
    } else {
        double px1, py1, pz1, px2, py2, pz2;
        distributed(state, px1, py1, pz1, px2, py2, pz2);
        const Vector<double>& end = stresses_[state][0];
        double N1 = end[0], V1 = end[1], M1 = end[2];
        const double E = material_->young_, A = values_[0], I = values_[1];
        double eps = 0.0;
        if (initialStrains_.rows() > 0 && initialStrains_[0].size_ > 0) eps += initialStrains_[0][0];
        if (state < initialStrains_.rows() && initialStrains_[state].size_ > 0) eps += initialStrains_[state][0];
        double u1 = d1[0], delta1 = d1[1], theta1 = d1[2], delta2 = d2[1], theta2 = d2[2];
        // A hinged start has no rotation of its own node: take the bar's from the loads and the end values.
        if (type_ == 4)
            theta1 = L * L * L * (8 * py1 + 7 * py2) / (360 * E * I) + (delta2 - delta1) / L;
        else if (type_ == 5 || type_ == 8)
            theta1 = L * L * L * (3 * py1 + 2 * py2) / (240 * E * I) + 3 * (delta2 - delta1) / (2 * L) - theta2 / 2;
        double x2 = x * x, x3 = x2 * x;
        r[0] = u1 + eps * x - (N1 * x + px1 * x2 / 2 + (px2 - px1) * x3 / (6 * L)) / (E * A);
        r[1] = delta1 + theta1 * x +
               (V1 * x3 / 6 - M1 * x2 / 2 + py1 * x3 * x / 24 + (py2 - py1) * x3 * x2 / (120 * L)) / (E * I);
        r[2] = theta1 + (V1 * x2 / 2 - M1 * x + py1 * x3 / 6 + (py2 - py1) * x3 * x / (24 * L)) / (E * I);
    }
    out.resize(3);
    for (int i = 0; i < 3; ++i) {
        if (local) {
            out[i] = r[i];
        } else {
            double g = 0.0;
            for (int j = 0; j < 3; ++j) g += rotation_[j][i] * r[j];
            out[i] = g;
        }
    }
}

void ElementMatrixBarRigid::stressX(int state, double x, Vector<double>& out) {
    if (dimensionCount_ == 3) return;
    const Matrix<double>& f = stresses_[state];
    const double L = length_;
    out.resize(3);
    if (x <= 0.0) {
        out[0] = -f[0][0];
        out[1] = f[0][1];
        out[2] = -f[0][2];
        return;
    }
    if (x >= L) {
        out[0] = f[1][0];
        out[1] = -f[1][1];
        out[2] = f[1][2];
        return;
    }
    double px1, py1, pz1, px2, py2, pz2;
    distributed(state, px1, py1, pz1, px2, py2, pz2);
    double N1 = f[0][0], V1 = f[0][1], M1 = f[0][2];
    out[0] = -N1 - px1 * x - (px2 - px1) * x * x / (2 * L);
    out[1] = V1 + py1 * x + (py2 - py1) * x * x / (2 * L);
    out[2] = -M1 + V1 * x + py1 * x * x / 2 + (py2 - py1) * x * x * x / (6 * L);
}

void ElementMatrixBarRigid::stressMax(int state, int component, Vector<double>& values, Vector<double>& positions) {
    values = 0.0;
    positions = -1.0;
    if (dimensionCount_ == 3) return;
    const double L = length_;
    double px1, py1, pz1, px2, py2, pz2;
    distributed(state, px1, py1, pz1, px2, py2, pz2);
    Vector<double> at(3);
    auto value = [&](double x) {
        stressX(state, x, at);
        return at[component];
    };
    const int slots = positions.size_;
    if (component == 0) {
        if (px1 * px2 < 0.0 && slots > 1) {
            double xs = L / (1.0 - px2 / px1);
            positions[1] = xs;
            values[1] = value(xs);
        }
    } else if (component == 1) {
        if (py1 * py2 < 0.0 && slots > 1) {
            double xs = L / (1.0 - py2 / py1);
            positions[1] = xs;
            values[1] = value(xs);
        }
    } else {
        double V1 = stresses_[state][0][1];
        double roots[2];
        bool found[2];
        polynomial((py2 - py1) / (2 * L), py1, V1, roots, found);
        int next = 1;
        for (int i = 0; i < 2; ++i)
            if (found[i] && roots[i] > 0.0 && roots[i] < L && next < slots) {
                positions[next] = roots[i];
                values[next] = value(roots[i]);
                ++next;
            }
    }
    double y0 = value(0.0);
    values[0] = std::fabs(y0) < 1e-6 ? 0.0 : y0;
    positions[0] = 0.0;
    double yL = value(L);
    if (std::fabs(yL) - std::fabs(values[0]) > 1e-6) {
        positions[0] = L;
        values[0] = yL;
    }
    for (int i = 1; i <= 2 && i < slots; ++i)
        if (positions[i] > 0.0 && std::fabs(values[i]) > std::fabs(values[0])) {
            positions[0] = positions[i];
            values[0] = values[i];
        }
}

void ElementMatrixBarRigid::stressNul(int state, int component, Vector<double>& positions) {
    positions = -1.0;
    if (dimensionCount_ == 3) return;
    const double L = length_;
    double px1, py1, pz1, px2, py2, pz2;
    distributed(state, px1, py1, pz1, px2, py2, pz2);
    const Vector<double>& end = stresses_[state][0];
    double N1 = end[0], V1 = end[1], M1 = end[2];
    double roots[3] = {0.0, 0.0, 0.0};
    bool found[3] = {false, false, false};
    if (component == 0) {
        double eps = state < initialStrains_.rows() && initialStrains_[state].size_ > 0 ? initialStrains_[state][0] : 0.0;
        double EA = material_->young_ * values_[0];
        polynomial(-(px2 - px1) / (2 * L), -px1, EA * eps - N1, roots, found);
    } else if (component == 1) {
        polynomial((py2 - py1) / (2 * L), py1, V1, roots, found);
    } else {
        polynomial((py2 - py1) / (6 * L), py1 / 2, V1, -M1, roots, found);
    }
    int next = 0;
    for (int i = 0; i < 3 && next < positions.size_; ++i) {
        if (!found[i]) continue;
        double r = roots[i];
        if (std::fabs(r / L) < 1e-6) r = 0.0;
        if (std::fabs(r / L - 1.0) < 1e-6) r = L;
        if (r >= 0.0 && r <= L) positions[next++] = r;
    }
}

}  // namespace kelo

#include "kelo/elements/ElementMatrixBarRigidEnvironment.h"

#include "kelo/elements/StateTables.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kelo/core/Condense.h"
#include "kelo/core/Error.h"
#include "kelo/model/Material.h"
#include "kelo/model/Node.h"

namespace kelo {

using detail::loaded;

ElementMatrixBarRigidEnvironment::ElementMatrixBarRigidEnvironment(int dimensions, int loadStates)
    : ElementMatrixBarRigid(dimensions, loadStates, 2 * dimensions - 1) {
    type_ = 12;
}

ElementMatrixBarRigidEnvironment::~ElementMatrixBarRigidEnvironment() = default;

namespace {

// The exact solution on one bar. A bar long against its characteristic length (Λ > 1) is written with the
// growing exponential as e^(ξ - Λ), so that every term stays at most of order 1 however long the bar is; the
// constants C and D are those of the usual form times e^Λ. A short one (Λ <= 1) is written with the power series
// F_j(x) = Σ (-κ)^n x^(4n+j) / (4n+j)! (κ = k / E I) from its values at the start, because there the exponential
// terms and the particular deflection p / k nearly cancel and would lose every figure of the result.
struct Solution {
    // lambda is the characteristic length, Lam = L / lambda, and g the slope of the particular
    // deflection p / k. g and A to D are set only in the exponential form, kappa and w0 to w3 only
    // in the series form, so at() must branch on the same flag as solve().
    double lambda = 0.0, Lam = 0.0, EI = 0.0, k = 0.0, L = 0.0, p1 = 0.0, p2 = 0.0, g = 0.0;
    double A = 0.0, B = 0.0, C = 0.0, D = 0.0;
    bool series = false;
    double kappa = 0.0, w0 = 0.0, w1 = 0.0, w2 = 0.0, w3 = 0.0;  // series: deflection and its derivatives at 0

    // F_0 .. F_5 at x.
    void functions(double x, double F[6]) const {
        // kappa = 4 / λ^4 and the series serves only x <= L <= λ, so |q| is at most 4 and the
        // terms shrink fast: F_0 at its worst starts 1 - 4/24 + 16/40320.
        double q = -kappa * x * x * x * x;
        for (int j = 0; j < 6; ++j) {
            double term = 1.0;
            for (int i = 1; i <= j; ++i) term *= x / i;
            double sum = term;
            for (int n = 1; n < 60; ++n) {
                int m = 4 * n + j;
                // Each term follows from the previous one, which avoids forming large powers and
                // factorials; going from n - 1 to n adds four factors to the factorial.
                term *= q / ((m - 3.0) * (m - 2.0) * (m - 1.0) * m);
                sum += term;
                // The comparison must accept equality: at x = 0 the functions F_1 to F_5 have zero
                // term and zero sum, and the loop ends here at once.
                if (std::fabs(term) <= 1e-17 * std::fabs(sum)) break;
            }
            F[j] = sum;
        }
    }

    // Returns false when the solution has no finite value.
    bool solve(double E, double length, double I, double kk, double q1, double q2, double d1, double d2, double t1,
               double t2) {
        EI = E * I;
        k = kk;
        L = length;
        p1 = q1;
        p2 = q2;
        // Fourth root of 4 E I / k. With E I = 4 and k = 1, λ is 2, and a bar of length 6 has Λ =
        // 3 and takes the exponential form.
        lambda = std::sqrt(std::sqrt(4.0 * EI / k));
        Lam = L / lambda;
        if (!std::isfinite(Lam)) return false;
        series = Lam <= 1.0;
        if (series) {
            kappa = k / EI;
            double F[6];
            functions(L, F);
            double s = (p2 - p1) / L;
            // End values with w''(0) = w'''(0) = 0, then the two start values that meet them.
            double w = d1 * F[0] + t1 * F[1] + (p1 * F[4] + s * F[5]) / EI;
            // The functions differentiate into one another, F_j' = F_(j-1) and F_0' = -κ F_3; this
            // line and the series branch of at() rest on that.
            double t = -kappa * d1 * F[3] + t1 * F[0] + (p1 * F[3] + s * F[4]) / EI;
            // Determinant of the two equations for w''(0) and w'''(0). It tends to L^4/4 - L^4/6 =
            // L^4/12 as the foundation softens, so the series form still works where the bar is
            // almost an ordinary beam. A zero length makes it 0, and the finite check below then
            // returns false.
            double det = F[2] * F[2] - F[1] * F[3];
            w0 = d1;
            w1 = t1;
            w2 = ((d2 - w) * F[2] - (t2 - t) * F[3]) / det;
            w3 = ((t2 - t) * F[2] - (d2 - w) * F[1]) / det;
            return std::isfinite(w2) && std::isfinite(w3);
        }
        // p / k solves the equation exactly because the fourth derivative of a linear load is
        // zero. The end conditions for the constants are therefore the given values less p / k and
        // the given slopes less g.
        g = (p2 - p1) / (k * L);
        double e = std::exp(-Lam), sL = std::sin(Lam), cL = std::cos(Lam);
        // Unknowns A, B, C, D; rows: w(0), λ w'(0), w(L), λ w'(L).
        double m[4][5] = {
            {0.0, 1.0, 0.0, e, d1 - p1 / k},
            {1.0, -1.0, e, e, (t1 - g) * lambda},
            {e * sL, e * cL, sL, cL, d2 - p2 / k},
            {e * (cL - sL), -e * (sL + cL), cL + sL, cL - sL, (t2 - g) * lambda},
        };
        // Gaussian elimination with row exchange. The exchange is needed from the first column on,
        // since m[0][0] is 0.
        for (int col = 0; col < 4; ++col) {
            int pivot = col;
            for (int r = col + 1; r < 4; ++r)
                if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
            // NaN differs from 0 and passes this test; the finite checks on the results catch it.
            if (!(m[pivot][col] != 0.0)) return false;
            if (pivot != col)
                for (int j = 0; j < 5; ++j) std::swap(m[pivot][j], m[col][j]);
            for (int r = col + 1; r < 4; ++r) {
                double f = m[r][col] / m[col][col];
                for (int j = col; j < 5; ++j) m[r][j] -= f * m[col][j];
            }
        }
        double x[4];
        for (int r = 3; r >= 0; --r) {
            double s = m[r][4];
            for (int j = r + 1; j < 4; ++j) s -= m[r][j] * x[j];
            x[r] = s / m[r][r];
        }
        A = x[0];
        B = x[1];
        C = x[2];
        D = x[3];
        return std::isfinite(A) && std::isfinite(B) && std::isfinite(C) && std::isfinite(D) && std::isfinite(lambda) &&
               std::isfinite(g) && std::isfinite(p1 / k) && std::isfinite(p2 / k);
    }

    // Deflection, slope, moment, shear and the shear's derivative at x.
    void at(double x, double& w, double& t, double& M, double& V, double& dV) const {
        // Evaluates either form; solve() must have returned true first. x is meant to lie in 0..L,
        // where both exponentials stay at or below 1.
        double p = p1 + (p2 - p1) * x / L;
        if (series) {
            double F[6];
            functions(x, F);
            double s = (p2 - p1) / L;
            w = w0 * F[0] + w1 * F[1] + w2 * F[2] + w3 * F[3] + (p1 * F[4] + s * F[5]) / EI;
            t = -kappa * w0 * F[3] + w1 * F[0] + w2 * F[1] + w3 * F[2] + (p1 * F[3] + s * F[4]) / EI;
            M = EI * (-kappa * (w0 * F[2] + w1 * F[3]) + w2 * F[0] + w3 * F[1]) + p1 * F[2] + s * F[3];
            V = EI * (-kappa * (w0 * F[1] + w1 * F[2] + w2 * F[3]) + w3 * F[0]) + p1 * F[1] + s * F[2];
            dV = p - k * w;
            return;
        }
        double xi = x / lambda;
        double sn = std::sin(xi), cs = std::cos(xi), em = std::exp(-xi), ep = std::exp(xi - Lam);
        double wh = em * (A * sn + B * cs) + ep * (C * sn + D * cs);
        w = wh + p / k;
        t = (em * ((A - B) * cs - (A + B) * sn) + ep * ((C + D) * cs + (C - D) * sn)) / lambda + g;
        double l2 = lambda * lambda;
        M = 2.0 * EI / l2 * (ep * (C * cs - D * sn) - em * (A * cs - B * sn));
        V = 2.0 * EI / (l2 * lambda) * (ep * ((C - D) * cs - (C + D) * sn) + em * ((A + B) * cs + (A - B) * sn));
        // Only the homogeneous part counts, as the linear p / k has no fourth derivative; 4 E I /
        // λ^4 equals k, so this is -k wh, the same as p - k w.
        dV = -4.0 * EI / (l2 * l2) * wh;
    }
};

}  // namespace

// Works in two modes chosen by the sign of x. With x >= 0 it sets w, t, M and V at that point and
// ignores component, zeros and both vectors. With a negative x it leaves those four untouched and
// searches the span, writing positions and, unless zeros is true, values. Component 1 is the shear
// and 2 the moment.
void ElementMatrixBarRigidEnvironment::differentialEquation(double E, double L, double I, double k, double p1,
                                                            double p2, double d1, double d2, double t1, double t2,
                                                            double x, double& w, double& t, double& M, double& V,
                                                            int component, bool zeros, Vector<double>& values,
                                                            Vector<double>& positions) {
    // The closed form needs a foundation; without one (or with one so soft that the solution overflows) the
    // results would be infinite or undefined.
    Solution s;
    // Written as !(k > 0.0) so that a NaN modulus is refused along with zero and negative ones.
    if (!(k > 0.0) || !s.solve(E, L, I, k, p1, p2, d1, d2, t1, t2))
        throw Error("Error en datos: Elemento [", number_, "] con módulo de balasto incorrecto", 3, this);
    if (x >= 0.0) {
        double dV;
        s.at(x, w, t, M, V, dV);
        return;
    }
    const double length = length_;
    // The function whose zeros are sought: the section force itself when zeros is true, otherwise
    // its derivative, V for the moment and V' for the shear, since an interior extreme lies where
    // the derivative vanishes.
    auto f = [&s, component, zeros](double at) {
        double w0, t0, M0, V0, dV0;
        s.at(at, w0, t0, M0, V0, dV0);
        if (zeros) return component == 1 ? V0 : M0;
        return component == 1 ? dV0 : V0;
    };
    auto result = [&s, component](double at) {
        double w0, t0, M0, V0, dV0;
        s.at(at, w0, t0, M0, V0, dV0);
        return component == 2 ? M0 : V0;
    };
    double xs[10], fs[10];
    // Ten samples from 0.01 to 0.99 of the length, about 0.109 of the length apart. The ends are
    // left out, so callers that need them must evaluate them separately, as stressMax does.
    for (int i = 0; i < 10; ++i) {
        xs[i] = 0.01 * length + 0.98 * length * i / 9.0;
        fs[i] = f(xs[i]);
    }
    // Slot 0 is not written here; stressMax keeps the governing value there. The search stops when
    // positions is full, and values needs at least as many slots as positions when zeros is false.
    int j = 1;
    for (int i = 1; i < 10 && j < positions.size_; ++i) {
        double r;
        // A sample that is practically zero counts only when the next one is not, so a stretch
        // where the function vanishes throughout, as on an unloaded bar at rest, reports nothing.
        if (std::fabs(fs[i - 1]) < 1e-6 && std::fabs(fs[i]) > 1e-6) {
            r = xs[i - 1];
        } else if (fs[i - 1] * fs[i] < -1e-6) {
            double a = xs[i - 1], b = xs[i], fa = fs[i - 1], m = a;
            while (b - a > 1e-9 * length) {
                m = (a + b) / 2;
                double fm = f(m);
                if (fa * fm < 0.0) {
                    b = m;
                } else {
                    a = m;
                    fa = fm;
                }
            }
            r = m;
        } else {
            continue;
        }
        positions[j] = r;
        // With zeros true the values are never touched, so the caller may pass an empty vector.
        if (!zeros) values[j] = result(r);
        ++j;
    }
}

// Integrates k w along the bar for the given six global end displacements and returns the global
// force and the moment about the start node. The sign is that of the deflection, so this is the
// push of the bar on the ground, not the reaction. Being k w = -V', the force equals V(0) - V(L),
// the sum of the transverse end forces that the stiffness gives.
void ElementMatrixBarRigidEnvironment::groundForce(const double ends[6], double out[3]) const {
    out[0] = out[1] = out[2] = 0.0;
    if (dimensionCount_ == 3) return;
    const double L = length_, E = material_->young_, I = values_[1], k = values_[2];
    double d1[3], d2[3];
    for (int i = 0; i < 3; ++i) {
        d1[i] = d2[i] = 0.0;
        for (int j = 0; j < 3; ++j) {
            d1[i] += rotation_[i][j] * ends[j];
            d2[i] += rotation_[i][j] * ends[3 + j];
        }
    }
    Solution s;
    // The load is passed as zero, so only the deflection caused by the end displacements is
    // integrated, not that of loads on the span.
    if (!(k > 0.0) || !s.solve(E, L, I, k, 0.0, 0.0, d1[1], d2[1], d1[2], d2[2]))
        throw Error("Error en datos: Elemento [", number_, "] con módulo de balasto incorrecto", 3,
                    const_cast<ElementMatrixBarRigidEnvironment*>(this));
    // Gauss-Legendre in five points on pieces no longer than half the characteristic length, where the
    // deflection is nearly a polynomial of low degree.
    static const double node[5] = {0.04691007703066800360, 0.23076534494715845448, 0.5, 0.76923465505284154552,
                                   0.95308992296933199640};
    // Nodes and weights are for the interval 0 to 1 and the weights add up to 1, hence the factor
    // h in the sums.
    static const double weight[5] = {0.11846344252809454376, 0.23931433524968323402, 0.28444444444444444444,
                                     0.23931433524968323402, 0.11846344252809454376};
    // Λ = 3.2 gives ceil(6.4) = 7 pieces of about 0.46 λ. The upper limit bounds the work on very
    // long bars; above Λ = 512 the pieces grow longer than half of λ.
    const int pieces = static_cast<int>(std::min(1024.0, std::max(1.0, std::ceil(2.0 * s.Lam))));
    const double h = L / pieces;
    double force = 0.0, moment = 0.0;
    for (int p = 0; p < pieces; ++p) {
        for (int g = 0; g < 5; ++g) {
            const double x = (p + node[g]) * h;
            double w, t, M, V, dV;
            s.at(x, w, t, M, V, dV);
            force += weight[g] * h * k * w;
            moment += weight[g] * h * k * w * x;
        }
    }
    // The pressure acts along local y; its moment about the start node turns as local x to local y does.
    const double c = rotation_[0][0], sn = rotation_[0][1];
    out[0] = -sn * force;
    out[1] = c * force;
    out[2] = moment;
}

// The rows of rotation_ are the local axes, so this product turns global displacements into local
// ones (axial, transverse, rotation) at the first and the last node. The transposed product, used
// in add and displacementX, turns back to global.
void ElementMatrixBarRigidEnvironment::localEnds(int state, double d1[3], double d2[3]) const {
    const Vector<double>& U1 = nodes_[0]->displacements_[state];
    const Vector<double>& U2 = nodes_[nodes_.size_ - 1]->displacements_[state];
    for (int i = 0; i < 3; ++i) {
        d1[i] = d2[i] = 0.0;
        for (int j = 0; j < 3; ++j) {
            d1[i] += rotation_[i][j] * U1[j];
            d2[i] += rotation_[i][j] * U2[j];
        }
    }
}

// Axial and transverse action are uncoupled: the axial terms are the usual E A / L, and the ten
// distinct transverse ones come from six evaluations of the foundation solution.
void ElementMatrixBarRigidEnvironment::calculateStiffness(int /*option*/) {
    if (dimensionCount_ == 3)
        throw Error("Error en datos: Elemento [", number_, "] sobre medio elástico en tres dimensiones", 3, this);
    const double L = length_, E = material_->young_, A = values_[0], I = values_[1], k = values_[2];
    double local[12][12] = {};
    double a = E * A / L;
    local[0][0] = local[3][3] = a;
    local[3][0] = local[0][3] = -a;
    // Never filled: these calls give x >= 0, where the vectors, component and zeros have no
    // effect.
    Vector<double> none;
    double w, t, M, V;
    // Each term is written to both triangles, so one evaluation at the start also supplies the
    // matching force at the far end by symmetry.
    auto set = [&local](int i, int j, double v) { local[i][j] = local[j][i] = v; };
    // Each transverse column: the end forces of the unloaded bar with one unit end displacement.
    differentialEquation(E, L, I, k, 0, 0, 1, 0, 0, 0, 0.0, w, t, M, V, 0, true, none, none);
    set(1, 1, V);
    differentialEquation(E, L, I, k, 0, 0, 0, 0, 1, 0, 0.0, w, t, M, V, 0, true, none, none);
    set(2, 1, V);
    set(2, 2, -M);
    // Unit transverse displacement at the far end, read at the start. The end forces on the bar
    // are V and -M at the start and -V and M at the end, which fixes the signs of all these terms;
    // held() and stressX use the same convention.
    differentialEquation(E, L, I, k, 0, 0, 0, 1, 0, 0, 0.0, w, t, M, V, 0, true, none, none);
    set(4, 1, V);
    set(4, 2, -M);
    differentialEquation(E, L, I, k, 0, 0, 0, 0, 0, 1, 0.0, w, t, M, V, 0, true, none, none);
    set(5, 1, V);
    set(5, 2, -M);
    // The far end's own terms cannot be read at the start, so the same unit displacements are
    // solved again and evaluated at L.
    differentialEquation(E, L, I, k, 0, 0, 0, 1, 0, 0, L, w, t, M, V, 0, true, none, none);
    set(4, 4, -V);
    differentialEquation(E, L, I, k, 0, 0, 0, 0, 0, 1, L, w, t, M, V, 0, true, none, none);
    set(5, 4, -V);
    set(5, 5, M);
    storeGlobal(local);
}

// Adds the forces that the held ends exert on the bar to the row of this state. Contributions
// accumulate, so calling twice for one state without clearing the row doubles them.
void ElementMatrixBarRigidEnvironment::calculateLoad(int state) {
    if (dimensionCount_ == 3) return;
    const double L = length_, E = material_->young_, A = values_[0], I = values_[1], k = values_[2];
    const double c = rotation_[0][0], s = rotation_[0][1];
    // Creates the row on first use, so a state without loads gets none. The resize can move rows,
    // so the reference should be fetched anew and not kept across states.
    auto forces = [this, state]() -> Vector<double>& {
        if (fixedEndForces_.rows() <= state) fixedEndForces_.resize(state + 1);
        Vector<double>& row = fixedEndForces_[state];
        if (row.size_ < 2 * dofsPerNode_) row.resize(2 * dofsPerNode_, 0.0);
        return row;
    };
    auto add = [this](Vector<double>& row, const double* f1, const double* f2) {
        for (int j = 0; j < 3; ++j) {
            double g1 = 0.0, g2 = 0.0;
            for (int i = 0; i < 3; ++i) {
                g1 += rotation_[i][j] * f1[i];
                g2 += rotation_[i][j] * f2[i];
            }
            row[j] += g1;
            row[3 + j] += g2;
        }
    };
    // Axial end forces a1, a2 and the held ends' transverse forces of a load from p1 to p2.
    auto held = [&](double a1, double a2, double p1, double p2) {
        Vector<double> none;
        double w, t, M0, V0, ML, VL;
        // With both ends held, a uniform load p gives V0 near -p L / 2 and -M0 near -p L² / 12 on
        // a very soft foundation: -6 and -2 for p = 6, L = 2. A stiffer foundation carries part of
        // the load and lowers both.
        differentialEquation(E, L, I, k, p1, p2, 0, 0, 0, 0, 0.0, w, t, M0, V0, 0, true, none, none);
        differentialEquation(E, L, I, k, p1, p2, 0, 0, 0, 0, L, w, t, ML, VL, 0, true, none, none);
        double f1[3] = {a1, V0, -M0}, f2[3] = {a2, -VL, ML};
        add(forces(), f1, f2);
    };
    if (loaded(initialStrains_, state)) {
        Vector<double>& row = forces();
        // A positive strain wants to lengthen the bar, so the held ends push inwards: +n0 along
        // the axis at the start and -n0 at the end.
        double n0 = E * A * initialStrains_[state][0];
        row[0] += n0 * c;
        row[1] += n0 * s;
        row[3] -= n0 * c;
        row[4] -= n0 * s;
    }
    if (loaded(bodyForces_, state)) {
        const Vector<double>& b = bodyForces_[state];
        double bx = b[0], by = b.size_ > 1 ? b[1] : 0.0;
        // Body forces are global and per unit volume; the area makes them a load per unit length,
        // which is then split along the local axes.
        double qx = A * (bx * c + by * s), qy = A * (by * c - bx * s);
        held(-qx * L / 2, -qx * L / 2, qy, qy);
    }
    auto linear = [&](double p1x, double p1y, double p2x, double p2y) {
        held(-L * (7 * p1x + 3 * p2x) / 20, -L * (3 * p1x + 7 * p2x) / 20, p1y, p2y);
    };
    if (loaded(projectedLoads_, state)) {
        const Matrix<double>& g = projectedLoads_[state];
        // Projected loads are global intensities per unit of projected length: the x component
        // acts on the height |s|, the y component on the width |c|. With c = 0.6, s = 0.8 and only
        // y = -10, the bar carries -6 per unit length, that is -4.8 along it and -3.6 across.
        // Column 0 is the start and column 1 the end.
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
}

// Needs the displacements of the state and, inside the span, its end forces in stresses_. out is
// resized to three entries, global unless local is true.
void ElementMatrixBarRigidEnvironment::displacementX(int state, double x, Vector<double>& out, bool local) {
    if (dimensionCount_ == 3) return;
    const double L = length_;
    double d1[3], d2[3], r[3];
    localEnds(state, d1, d2);
    // At the ends, and for x beyond them, the nodal values are returned directly, so neighbouring
    // bars agree exactly at a shared node.
    if (x <= 0.0) {
        for (int i = 0; i < 3; ++i) r[i] = d1[i];
    } else if (x >= L) {
        for (int i = 0; i < 3; ++i) r[i] = d2[i];
    } else {
        const double E = material_->young_, A = values_[0], I = values_[1], k = values_[2];
        double px1, py1, pz1, px2, py2, pz2;
        distributed(state, px1, py1, pz1, px2, py2, pz2);
        Vector<double> none;
        double M, V;
        differentialEquation(E, L, I, k, py1, py2, d1[1], d2[1], d1[2], d2[2], x, r[1], r[2], M, V, 0, true, none,
                             none);
        double eps = 0.0;
        if (initialStrains_.rows() > 0 && initialStrains_[0].size_ > 0) eps += initialStrains_[0][0];
        if (state < initialStrains_.rows() && initialStrains_[state].size_ > 0) eps += initialStrains_[state][0];
        double N1 = stresses_[state][0][0];
        // Start displacement plus the integral of the strain: the axial force at x is -N1 - px1 x
        // - (px2 - px1) x² / (2 L), as in stressX, and its integral over E A gives the terms in x,
        // x² and x³.
        r[0] = d1[0] + eps * x - (N1 * x + px1 * x * x / 2 + (px2 - px1) * x * x * x / (6 * L)) / (E * A);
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

// Returns axial force, shear and moment. out is not resized, so the caller must supply at least
// three entries.
void ElementMatrixBarRigidEnvironment::stressX(int state, double x, Vector<double>& out) {
    if (dimensionCount_ == 3) return;
    const Matrix<double>& f = stresses_[state];
    const double L = length_;
    // At the ends the stored end forces are used without solving. The signs turn forces on the bar
    // into section forces and differ between the ends: a pull on the bar is negative at the start
    // and positive at the end, and both give a positive axial force.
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
    const double E = material_->young_, I = values_[1], k = values_[2];
    double px1, py1, pz1, px2, py2, pz2;
    distributed(state, px1, py1, pz1, px2, py2, pz2);
    double d1[3], d2[3];
    localEnds(state, d1, d2);
    Vector<double> none;
    double w, t, M, V;
    differentialEquation(E, L, I, k, py1, py2, d1[1], d2[1], d1[2], d2[2], x, w, t, M, V, 0, true, none, none);
    // Equilibrium from the start node, without the foundation, which acts only across the bar.
    // With f[0][0] = -10 and a uniform px = 2, the force at x = 3 is 10 - 6 = 4.
    out[0] = -f[0][0] - px1 * x - (px2 - px1) * x * x / (2 * L);
    out[1] = V;
    out[2] = M;
}

// Leaves the value of largest magnitude and its position in slot 0, and the interior extremes in
// the slots from 1 on.
void ElementMatrixBarRigidEnvironment::stressMax(int state, int component, Vector<double>& values,
                                                 Vector<double>& positions) {
    values = 0.0;
    // -1 marks an unused slot, as real positions are never negative; the last loop relies on it.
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
    if (component == 0) {
        if (px1 * px2 < 0.0 && positions.size_ > 1) {
            // The axial force is extreme where its load changes sign. With px1 = 3 and px2 = -1
            // this is L / (1 + 1/3) = 0.75 L. The product being negative ensures that px1 is not
            // zero.
            double xs = L / (1.0 - px2 / px1);
            positions[1] = xs;
            values[1] = value(xs);
        }
    } else {
        const double E = material_->young_, I = values_[1], k = values_[2];
        double d1[3], d2[3];
        localEnds(state, d1, d2);
        double w, t, M, V;
        // The negative x selects the search, and zeros = false makes it look for extremes and fill
        // values as well; w, t, M and V stay unset and must not be read.
        differentialEquation(E, L, I, k, py1, py2, d1[1], d2[1], d1[2], d2[2], -1.0, w, t, M, V, component, false,
                             values, positions);
    }
    double y0 = value(0.0);
    values[0] = std::fabs(y0) < 1e-6 ? 0.0 : y0;
    positions[0] = 0.0;
    double yL = value(L);
    if (std::fabs(yL) > std::fabs(values[0])) {
        positions[0] = L;
        values[0] = yL;
    }
    // Strict comparisons keep the earlier candidate on a tie: the start before the end, and an end
    // before an interior point.
    for (int i = 1; i < positions.size_; ++i)
        if (positions[i] > 0.0 && std::fabs(values[i]) > std::fabs(values[0])) {
            positions[0] = positions[i];
            values[0] = values[i];
        }
}

// Positions of zero section force; unused slots hold -1. The axial force is a quadratic in x and
// is solved directly, while shear and moment go through the sampled search.
void ElementMatrixBarRigidEnvironment::stressNul(int state, int component, Vector<double>& positions) {
    positions = -1.0;
    if (dimensionCount_ == 3) return;
    const double L = length_;
    double px1, py1, pz1, px2, py2, pz2;
    distributed(state, px1, py1, pz1, px2, py2, pz2);
    if (component == 0) {
        double eps = state < initialStrains_.rows() && initialStrains_[state].size_ > 0 ? initialStrains_[state][0] : 0.0;
        double N1 = stresses_[state][0][0];
        double roots[2] = {0.0, 0.0};
        bool found[2] = {false, false};
        polynomial(-(px2 - px1) / (2 * L), -px1, material_->young_ * values_[0] * eps - N1, roots, found);
        int next = 0;
        for (int i = 0; i < 2 && next < positions.size_; ++i) {
            if (!found[i]) continue;
            double r = roots[i];
            // Roots within a millionth of the length of an end are moved onto it, so that
            // rounding, for example a root at -1e-7 L, does not drop a zero at the end in the
            // range test below.
            if (std::fabs(r / L) < 1e-6) r = 0.0;
            if (std::fabs(r / L - 1.0) < 1e-6) r = L;
            if (r >= 0.0 && r <= L) positions[next++] = r;
        }
        return;
    }
    const double E = material_->young_, I = values_[1], k = values_[2];
    double d1[3], d2[3];
    localEnds(state, d1, d2);
    Vector<double> none;
    double w, t, M, V;
    // zeros = true searches for the zeros of the component itself, so the empty vector passed for
    // the values is never written.
    differentialEquation(E, L, I, k, py1, py2, d1[1], d2[1], d1[2], d2[2], -1.0, w, t, M, V, component, true, none,
                         positions);
}

}  // namespace kelo

// What leaves the solver as a load state's result: the checks of a solution against its equations, its error and
// the balance of its reactions, and the verdict on a system that fails them (see Solve::system).

#include "kelo/analysis/Cholesky.h"
#include "kelo/analysis/Fem.h"
#include "kelo/analysis/MatrixSymProf1.h"
#include "kelo/analysis/Solve.h"
#include "kelo/core/Error.h"
#include "kelo/model/Node.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace kelo {

Solve::Verdict Solve::checkSolution(double conditionLimit, double& estimate) {
    // A back-end may hand back a solution that does not satisfy the equations at all: a mechanism whose free
    // motion leaves a tiny positive pivot after rounding factorises "successfully" into displacements of 1e10.
    if (!finite(displacementVector_)) return Verdict::notFinite;
    const int n = displacementVector_.size();

    if (conditionLimit <= 0.0) {
        // Without loads or prescribed values the solution is rest, exactly: any motion is the back-end's fault.
        bool rest = true;
        for (int i = 0; i < n && rest; ++i)
            rest = restrainedVector_[i] ? displacementVector_[i] == 0.0 : forceVector_[i] == 0.0;
        if (rest) {
            for (int i = 0; i < n; ++i)
                if (displacementVector_[i] != 0.0) return Verdict::refused;
            return Verdict::sound;
        }
        Vector<double> d(n);
        if (!residualOf(d)) return Verdict::notFinite;
        if (resolve(d)) {
            // d is the correction the factor makes of the residual: the solution's error, as far as the factor
            // can tell it. Each step of refinement takes it away and measures what is left.
            if (!finite(d)) return outOfRange() ? Verdict::notFinite : Verdict::refused;
            double error = relativeError(d);
            for (int step = 0; step < refinements_ && error > errorLimit_; ++step) {
                for (int i = 0; i < n; ++i)
                    if (!restrainedVector_[i]) displacementVector_[i] += d[i];
                if (!residualOf(d) || !resolve(d) || !finite(d)) break;
                const double next = relativeError(d);
                const bool halved = next <= 0.5 * error;
                error = next;
                if (!halved) break;
            }
            if (error <= errorLimit_ && finite(displacementVector_)) return Verdict::sound;
            return outOfRange() ? Verdict::notFinite : Verdict::refused;
        }
    }

    // The screen: the residual of the back-end's solution over its loads.
    const double mismatch = residual();
    if (!std::isfinite(mismatch)) return Verdict::notFinite;
    const double allowed = conditionLimit > 0.0 ? conditionLimit * roundoff_ : residualLimit_;
    if (mismatch <= allowed) return Verdict::sound;
    if (outOfRange()) return Verdict::notFinite;
    if (conditionLimit > 0.0) estimate = mismatch / roundoff_;
    return Verdict::refused;
}

bool Solve::residualOf(Vector<double>& r) const {
    // The residual of a nearly singular system is what is left of terms that cancel by many orders of magnitude:
    // summed in double it is mostly the rounding of those terms, and the correction made of it would be noise.
    const MatrixCsr<double>& K = stiffnessMatrix_;
    const int n = forceVector_.size();
    std::vector<long double> sum(static_cast<std::size_t>(n), 0.0L);
    for (int i = 0; i < n; ++i) {
        if (!restrainedVector_[i]) sum[static_cast<std::size_t>(i)] = forceVector_[i];
    }
    for (int i = 0; i < K.rows_; ++i) {
        const long long start = K.rowStart_[i];
        const long long end = start + K.used_[i];
        const bool rowFree = !restrainedVector_[i];
        for (long long q = start; q < end; ++q) {
            const int c = K.slotColumn_[q];
            const long double v = K.slotValue_[q];
            if (rowFree) sum[static_cast<std::size_t>(i)] -= v * displacementVector_[c];
            if (symmetric_ && c != i && !restrainedVector_[c])
                sum[static_cast<std::size_t>(c)] -= v * displacementVector_[i];
        }
    }
    for (int i = 0; i < n; ++i) r[i] = static_cast<double>(sum[static_cast<std::size_t>(i)]);
    return finite(r);
}

double Solve::relativeError(const Vector<double>& d) const {
    double error = 0.0;
    double size = 0.0;
    for (int i = 0; i < d.size(); ++i) {
        size = std::max(size, std::abs(displacementVector_[i]));
        if (!restrainedVector_[i]) error = std::max(error, std::abs(d[i]));
    }
    if (error == 0.0) return 0.0;
    return size > 0.0 ? error / size : std::numeric_limits<double>::infinity();
}

double Solve::imbalance(int state, const Vector<double>& held) {
    Fem& model = *model_;
    const int dims = dimensions();
    const int n = forceVector_.size();
    const MatrixCsr<double>& K = stiffnessMatrix_;

    // What each equation stands for: 1 a translation, 2 a rotation. A node whose components are neither (a
    // potential) leaves nothing to balance.
    Vector<int> kind(n, 0);
    double low[3] = {INFINITY, INFINITY, INFINITY};
    double high[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (int i = 0; i < model.nodes_.size(); ++i) {
        const Node* node = model.nodes_[i];
        if (!node->active_) continue;
        const int count = node->dofNumbers_.size();
        const int translations = count >= dims ? dims : 0;
        const int rotations = count == 3 * dims - 3 ? 2 * dims - 3 : 0;
        if (translations + rotations != count) return 0.0;
        for (int k = 0; k < count; ++k) {
            const int eq = node->dofNumbers_[k];
            if (eq >= 0) kind[eq] = k < translations ? 1 : 2;
        }
        for (int a = 0; a < dims && a < node->coordinates_.size(); ++a) {
            low[a] = std::min(low[a], node->coordinates_[a]);
            high[a] = std::max(high[a], node->coordinates_[a]);
        }
    }
    // Moments are taken about the middle of the nodes; their size is that of the forces times the half
    // diagonal of the nodes' box, plus the moments themselves.
    double centre[3] = {0.0, 0.0, 0.0};
    double reach = 0.0;
    for (int a = 0; a < dims; ++a) {
        if (!(low[a] <= high[a])) continue;
        centre[a] = 0.5 * (low[a] + high[a]);
        reach += 0.25 * (high[a] - low[a]) * (high[a] - low[a]);
    }
    reach = std::sqrt(reach);

    // The force at each equation: the load, and at a prescribed one the load plus the reaction. The sizes
    // involved: these forces, and those that the prescribed displacements exert through the stiffness (a
    // settlement that strains nothing leaves reactions of rounding size, to be measured against them).
    Vector<double> total(n);
    double forces = 0.0, moments = 0.0;
    for (int i = 0; i < n; ++i) {
        total[i] = restrainedVector_[i] ? held[i] + forceVector_[i] : forceVector_[i];
        if (kind[i] == 1) forces += std::abs(total[i]);
        if (kind[i] == 2) moments += std::abs(total[i]);
    }
    auto add = [&](int row, double term) {
        if (kind[row] == 1) forces += std::abs(term);
        if (kind[row] == 2) moments += std::abs(term);
    };
    bool settled = false;
    for (int i = 0; i < n && !settled; ++i) settled = restrainedVector_[i] && displacementVector_[i] != 0.0;
    for (int i = 0; settled && i < K.rows_; ++i) {
        for (long long q = K.rowStart_[i]; q < K.rowStart_[i] + K.used_[i]; ++q) {
            const int c = K.slotColumn_[q];
            const double v = K.slotValue_[q];
            if (restrainedVector_[c]) add(i, v * displacementVector_[c]);
            if (symmetric_ && c != i && restrainedVector_[i]) add(c, v * displacementVector_[i]);
        }
    }

    // The rigid motions over the equations, side by side: the translations, then the turns about the axes (the
    // plane's normal in two dimensions), in each inclined node's turned directions.
    const bool field = model.isThereField();
    const int modes = dims == 2 ? 3 : 6;
    std::vector<double> motion(static_cast<std::size_t>(n) * modes, 0.0);
    std::vector<char> given(static_cast<std::size_t>(n), 0);
    bool valid[6] = {true, true, true, true, true, true};
    Vector<double> angles;
    for (int i = 0; i < model.nodes_.size(); ++i) {
        const Node* node = model.nodes_[i];
        if (!node->active_) continue;
        const int count = node->dofNumbers_.size();
        double x[3] = {0.0, 0.0, 0.0};
        for (int a = 0; a < dims && a < node->coordinates_.size(); ++a) x[a] = node->coordinates_[a] - centre[a];
        const bool inclined = !field && inclination(i, state, angles);
        Matrix<double> T;
        if (inclined) {
            T.resize(count, count);
            directorCosines(angles, T);
        }
        for (int m = 0; m < modes; ++m) {
            double v[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
            if (m < dims) {
                v[m] = 1.0;
            } else if (dims == 2) {
                v[0] = -x[1];
                v[1] = x[0];
                v[2] = 1.0;
            } else {
                const int axis = m - dims;
                const double w[3] = {axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0};
                v[0] = w[1] * x[2] - w[2] * x[1];
                v[1] = w[2] * x[0] - w[0] * x[2];
                v[2] = w[0] * x[1] - w[1] * x[0];
                v[3 + axis] = 1.0;
            }
            if (inclined) {
                Vector<double> turned(count);
                for (int k = 0; k < count; ++k) turned[k] = v[k];
                prerotation(T, turned);
                for (int k = 0; k < count; ++k) v[k] = turned[k];
            }
            for (int k = 0; k < count; ++k) {
                const int eq = node->dofNumbers_[k];
                if (eq < 0) continue;
                double& at = motion[static_cast<std::size_t>(eq) * modes + m];
                // Coupled components share an equation; a motion that moves them apart is none of the model's.
                if (given[static_cast<std::size_t>(eq)] && std::abs(at - v[k]) > 1e-12 * (1.0 + std::abs(v[k])))
                    valid[m] = false;
                at = v[k];
            }
        }
        for (int k = 0; k < count; ++k)
            if (node->dofNumbers_[k] >= 0) given[static_cast<std::size_t>(node->dofNumbers_[k])] = 1;
    }

    // A rigid motion of the model leaves its stiffness at rest (to rounding); one that does not (a foundation, a
    // spring to the ground) is not a motion along which the loads and reactions balance.
    std::vector<double> pushed(motion.size(), 0.0), size(motion.size(), 0.0);
    for (int i = 0; i < K.rows_; ++i) {
        const std::size_t row = static_cast<std::size_t>(i) * modes;
        for (long long q = K.rowStart_[i]; q < K.rowStart_[i] + K.used_[i]; ++q) {
            const int c = K.slotColumn_[q];
            const double v = K.slotValue_[q];
            const std::size_t column = static_cast<std::size_t>(c) * modes;
            for (int m = 0; m < modes; ++m) {
                pushed[row + m] += v * motion[column + m];
                size[row + m] += std::abs(v * motion[column + m]);
                if (symmetric_ && c != i) {
                    pushed[column + m] += v * motion[row + m];
                    size[column + m] += std::abs(v * motion[row + m]);
                }
            }
        }
    }
    double worst = 0.0;
    for (int m = 0; m < modes; ++m) {
        if (!valid[m]) continue;
        bool rigid = true;
        double sum = 0.0;
        for (int i = 0; i < n && rigid; ++i) {
            const std::size_t at = static_cast<std::size_t>(i) * modes + m;
            rigid = std::abs(pushed[at]) <= 1e-9 * size[at];
            sum += motion[at] * total[i];
        }
        if (!rigid) continue;
        const double magnitude = m < dims ? forces : forces * reach + moments;
        if (magnitude > 0.0) worst = std::max(worst, std::abs(sum) / magnitude);
    }
    return worst;
}

bool Solve::mechanism(double& condition) const {
    // The order of elimination decides where the smallness of a stiffness shows: a fill-reducing order ends a
    // long cantilever at a node between two long arms, whose pivot holds the whole beam's softness, while the
    // order of the equations (the mesh's own, or its renumbering) builds it up node by node and no pivot comes
    // near rounding. A mechanism has a pivot at rounding in every order. Its own order, on the skyline, is the
    // x86 build's solver: both builds decide alike.
    condition = 0.0;
    const Vector<bool>& prescribed = restrainedVector_;
    const int n = prescribed.size();
    MatrixSymProf1<double> A;
    A.layout_ = 2;
    A = stiffnessMatrix_;
    Vector<double> f(n, 0.0), u(n, 0.0);
    double unused = 0.0;
    if (cholesky<double>(A, f, u, prescribed, 0.0, unused, nullptr, 0)) return true;

    // Pivots and the diagonal they came from (the sum of the squares of the factor's row).
    struct Candidate {
        double ratio;
        int row;
    };
    std::vector<Candidate> candidates;
    double trace = 0.0;
    double smallest = std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; ++i) {
        if (prescribed[i]) continue;
        const double* row = A.row(i);
        double diagonal = 0.0;
        for (long long c = 0; c < A.height(i); ++c) diagonal += row[c] * row[c];
        const double pivot = A(i, i) * A(i, i);
        trace += diagonal;
        smallest = std::min(smallest, pivot);
        if (diagonal > candidateRatio_ * pivot) candidates.push_back({diagonal / pivot, i});
    }
    if (smallest > 0.0 && std::isfinite(smallest)) condition = trace / smallest;
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.ratio > b.ratio; });
    if (candidates.size() > candidatesTested_) candidates.resize(candidatesTested_);

    // For a candidate pivot k: w, the motion of the equations up to k with w_k = 1 that the stiffness of those
    // equations resists least, is the solution of Lt w = L_kk e_k; its energy w K w is the pivot. Rounding
    // makes an error of about the unit roundoff times sum |K_ij| |w_i| |w_j| in that energy: a pivot within a
    // few times that is a motion the structure does not resist.
    Vector<double> w(n), carried(n);
    const MatrixCsr<double>& K = stiffnessMatrix_;
    for (const Candidate& candidate : candidates) {
        const int k = candidate.row;
        w = 0.0;
        carried = 0.0;
        for (int r = k; r >= 0; --r) {
            if (prescribed[r]) continue;
            const double wr = r == k ? 1.0 : -carried[r] / A(r, r);
            w[r] = wr;
            const int first = A.first(r);
            const double* row = A.row(r);
            for (int c = first; c < r; ++c) carried[c] += row[c - first] * wr;
        }
        double rounding = 0.0;
        for (int i = 0; i <= k && i < K.rows_; ++i) {
            if (prescribed[i] || w[i] == 0.0) continue;
            for (long long q = K.rowStart_[i]; q < K.rowStart_[i] + K.used_[i]; ++q) {
                const int c = K.slotColumn_[q];
                if (c > i || prescribed[c]) continue;
                const double term = std::abs(K.slotValue_[q] * w[i] * w[c]);
                rounding += c == i ? term : 2.0 * term;
            }
        }
        const double pivot = A(k, k) * A(k, k);
        if (pivot <= collapse_ * std::numeric_limits<double>::epsilon() * rounding) {
            condition = 0.0;
            return true;
        }
    }
    return false;
}

bool Solve::refuse(int state, bool throwOnError, double estimate) {
    if (!throwOnError) return true;
    Fem& model = *model_;
    double condition = 0.0;
    bool singular = false;
    try {
        singular = mechanism(condition);
    } catch (const std::bad_alloc&) {
        condition = 0.0;  // the skyline does not fit: the verdict of the solution's own measure stands
    } catch (const Error& e) {
        if (e.kind_ != 4) throw;
        condition = 0.0;
    }
    if (singular) {
        model.conditionNumber_ = 0.0;
        throw Error("Error en análisis: Sistema de ecuaciones (estado ", state, ") con matriz de rigidez singular", 3,
                    nullptr);
    }
    if (estimate < 0.0) estimate = condition > 0.0 ? condition : residual() / roundoff_;
    model.conditionNumber_ = estimate;
    throw Error("Error en análisis: Sistema de ecuaciones mal condicionado (estado ", state,
                ") (número de condición = ", estimate, ")", 3);
}

}  // namespace kelo

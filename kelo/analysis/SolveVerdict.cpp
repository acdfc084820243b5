// What leaves the solver as a load state's result: the checks of a solution against its equations, its error and
// the balance of its reactions, and the verdict on a system that fails them (see Solve::system).

#include "kelo/analysis/Cholesky.h"
#include "kelo/analysis/Fem.h"
#include "kelo/analysis/MatrixSymProf1.h"
#include "kelo/analysis/Solve.h"
#include "kelo/core/Error.h"
#include "kelo/elements/Element.h"
#include "kelo/elements/ElementMatrixBarRigidEnvironment.h"
#include "kelo/model/Node.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kelo {

namespace {

// A sum carried in two doubles (the second the rounding of the first), to about twice the figures of one:
// the residual of a fine mesh cancels terms 1e12 times its size and more, beyond what extended precision keeps.
struct Pair {
    double high = 0.0;
    double low = 0.0;
    void add(double x) {
        const double s = high + x;
        const double back = s - high;
        low += (high - (s - back)) + (x - back);
        high = s;
    }
    // a b, its rounding kept (exact by a fused multiply-add).
    void add(double a, double b) {
        const double p = a * b;
        const double e = std::fma(a, b, -p);
        add(p);
        low += e;
    }
};

}  // namespace

Solve::Verdict Solve::checkSolution(double conditionLimit, double& estimate, double& error) {
    // A back-end may hand back a solution that does not satisfy the equations at all: a mechanism whose free
    // motion leaves a tiny positive pivot after rounding factorises "successfully" into displacements of 1e10.
    error = std::numeric_limits<double>::infinity();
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
            error = 0.0;
            return Verdict::sound;
        }
        Vector<double> d(n);
        if (!residualOf(d)) return Verdict::notFinite;
        if (resolve(d)) {
            // d is the correction the factor makes of the residual: the solution's error, as far as the factor
            // can tell it. Each step of refinement takes it away and measures what is left.
            if (!finite(d)) return outOfRange() ? Verdict::notFinite : Verdict::refused;
            error = relativeError(d);
            for (int step = 0; step < refinements_ && error > errorLimit_; ++step) {
                for (int i = 0; i < n; ++i)
                    if (!restrainedVector_[i]) displacementVector_[i] += d[i];
                if (!residualOf(d) || !resolve(d) || !finite(d)) {
                    error = std::numeric_limits<double>::infinity();
                    break;
                }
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

double Solve::refine(Resolver resolver, bool exact, int steps) {
    const double none = std::numeric_limits<double>::infinity();
    const int n = displacementVector_.size();
    Vector<double> d(n);
    auto next = [&]() {
        // The residual, summed to twice the figures of a double, and the correction that solves for it.
        Vector<double> sum(n);
        products(displacementVector_, &forceVector_, false, exact, sum);
        for (int i = 0; i < n; ++i) d[i] = restrainedVector_[i] ? 0.0 : -sum[i];
        return finite(d) && correction(resolver, exact, d) && finite(d);
    };
    if (!next()) return none;
    double error = relativeError(d);
    // Below a few units of the last place there is nothing left to take away.
    const double floor = 4.0 * std::numeric_limits<double>::epsilon();
    // The rate at which the corrections shrink: what is left after the last one is about rate / (1 - rate)
    // times it. Where they stop shrinking, at the rounding of the residual, the rate before stands.
    double rate = 0.0;
    for (int step = 0; step < steps && error > floor; ++step) {
        for (int i = 0; i < n; ++i)
            if (!restrainedVector_[i]) displacementVector_[i] += d[i];
        if (!next()) return none;
        const double after = relativeError(d);
        if (!(after <= shrink_ * error)) {
            // Growing: the factor does not take this system's solution any nearer.
            if (!(after <= error)) return none;
            error = after;
            break;
        }
        rate = after / error;
        error = after;
    }
    if (!finite(displacementVector_)) return none;
    return error / (1.0 - rate);
}

bool Solve::correction(Resolver resolver, bool exact, Vector<double>& r) {
    // Conjugate gradients on the system, the factor as preconditioner: where the factor is good one step gives
    // its own solve; where rounding has made it poor (or it is of the stiffness with its diagonal raised a
    // little) the steps take what it misses, which lies along a few soft motions.
    const int n = r.size();
    Vector<double> x(n, 0.0), rest(r), z(r), p, q(n);
    if (!resolver(*this, z) || !finite(z)) return false;
    auto dot = [n](const Vector<double>& a, const Vector<double>& b) {
        double sum = 0.0;
        for (int i = 0; i < n; ++i) sum += a[i] * b[i];
        return sum;
    };
    double rz = dot(rest, z);
    if (!(rz > 0.0)) {
        r = z;
        return true;
    }
    const double first = rz;
    p = z;
    for (int step = 0; step < innerSteps_; ++step) {
        products(p, nullptr, false, exact, q);
        const double pq = dot(p, q);
        if (!(pq > 0.0) || !std::isfinite(pq)) {
            if (step == 0) return false;
            break;
        }
        const double alpha = rz / pq;
        for (int i = 0; i < n; ++i) {
            x[i] += alpha * p[i];
            rest[i] -= alpha * q[i];
        }
        z = rest;
        if (!resolver(*this, z) || !finite(z)) return false;
        const double next = dot(rest, z);
        if (!(next > innerShrink_ * innerShrink_ * first)) break;
        const double beta = next / rz;
        rz = next;
        for (int i = 0; i < n; ++i) p[i] = z[i] + beta * p[i];
    }
    r = x;
    return true;
}

bool Solve::exactSums() {
    if (rotated_) return false;
    if (exactState_ != 0) return exactState_ > 0;
    exactState_ = -1;
    Fem& model = *model_;
    const MatrixCsr<double>& K = stiffnessMatrix_;
    // The elements' terms summed to twice the figures of a double, in the assembly's own places: what the
    // double sums lost is their difference from the stored values.
    std::vector<Pair> sums(static_cast<std::size_t>(K.count_));
    const Vector<Element*>& active = model.activeElements();
    for (int i = 0; i < active.size(); ++i) {
        const Element* e = active[i];
        const int dofs = e->dofsPerNode_;
        int count = 0;
        for (int a = 0; a < e->nodes_.size(); ++a)
            if (e->nodes_[a]->active_) ++count;
        if (e->stiffness_.n_ < count * dofs) return false;  // let go after assembly
        int k = 0;
        for (int a = 0; a < e->nodes_.size(); ++a) {
            const Node* rowNode = e->nodes_[a];
            if (!rowNode->active_) continue;
            for (int j = 0; j < dofs; ++j, ++k) {
                const int r = j < rowNode->dofNumbers_.size() ? rowNode->dofNumbers_[j] : -1;
                if (r < 0) continue;
                int f = 0;
                for (int b = 0; b < e->nodes_.size(); ++b) {
                    const Node* colNode = e->nodes_[b];
                    if (!colNode->active_) continue;
                    for (int l = 0; l < dofs; ++l, ++f) {
                        const int c = l < colNode->dofNumbers_.size() ? colNode->dofNumbers_[l] : -1;
                        if (c < 0 || c > r) continue;
                        const double* at = entry(r, c);
                        if (at == nullptr) return false;
                        sums[static_cast<std::size_t>(at - K.slotValue_)].add(e->stiffness_(k, f));
                    }
                }
            }
        }
    }
    low_.resize(sums.size());
    for (std::size_t q = 0; q < sums.size(); ++q) {
        Pair& sum = sums[q];
        sum.add(-K.slotValue_[q]);
        low_[q] = sum.high + sum.low;
    }
    exactState_ = 1;
    return true;
}

bool Solve::ownSolve(double shift) {
    own_.reset();
    try {
        auto A = std::make_unique<MatrixSymProf1<double>>();
        A->layout_ = 2;
        *A = stiffnessMatrix_;
        if (shift > 0.0) {
            for (int i = 0; i < A->rows(); ++i)
                if (!restrainedVector_[i] && A->height(i) > 0) (*A)(i, i) += shift * std::abs((*A)(i, i));
        }
        Vector<double> f(forceVector_);
        Vector<double> u(displacementVector_);
        double unused = 0.0;
        if (cholesky<double>(*A, f, u, restrainedVector_, 0.0, unused, nullptr, 0)) {
            if (shift == 0.0) ownCondition_ = 0.0;
            return false;
        }
        if (shift == 0.0) ownCondition_ = conditionOf(*A, restrainedVector_);
        for (int i = 0; i < u.size(); ++i)
            if (!restrainedVector_[i]) displacementVector_[i] = u[i];
        own_ = std::move(A);
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    } catch (const Error& e) {
        if (e.kind_ != 4) throw;
    }
    own_.reset();
    return false;
}

bool Solve::residualOf(Vector<double>& r) const {
    const int n = forceVector_.size();
    // The residual of a nearly singular system is what is left of terms that cancel by many orders of magnitude:
    // summed in double it is mostly the rounding of those terms, and the correction made of it would be noise.
    const MatrixCsr<double>& K = stiffnessMatrix_;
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


void Solve::products(const Vector<double>& x, const Vector<double>* minus, bool held, bool exact,
                     Vector<double>& out) const {
    const MatrixCsr<double>& K = stiffnessMatrix_;
    const int n = forceVector_.size();
    std::vector<Pair> pairs(static_cast<std::size_t>(n));
    if (minus != nullptr) {
        for (int i = 0; i < n; ++i)
            if (restrainedVector_[i] == held) pairs[static_cast<std::size_t>(i)].add(-(*minus)[i]);
    }
    const bool lows = exact && exactState_ > 0 && !rotated_ && !low_.empty();
    for (int i = 0; i < K.rows_; ++i) {
        const long long start = K.rowStart_[i];
        const long long end = start + K.used_[i];
        const bool rowTaken = restrainedVector_[i] == held;
        for (long long q = start; q < end; ++q) {
            const int c = K.slotColumn_[q];
            const double v = K.slotValue_[q];
            const double lost = lows ? low_[static_cast<std::size_t>(q)] : 0.0;
            if (rowTaken) {
                Pair& p = pairs[static_cast<std::size_t>(i)];
                p.add(v, x[c]);
                p.low += lost * x[c];
            }
            if (symmetric_ && c != i && restrainedVector_[c] == held) {
                Pair& p = pairs[static_cast<std::size_t>(c)];
                p.add(v, x[i]);
                p.low += lost * x[i];
            }
        }
    }
    out.resize(n);
    for (int i = 0; i < n; ++i) {
        const Pair& p = pairs[static_cast<std::size_t>(i)];
        out[i] = restrainedVector_[i] == held ? p.high + p.low : 0.0;
    }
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

double Solve::imbalance(int state, const Vector<double>& held) { return imbalanceOf(state, held, false); }

double Solve::balance(int state, const Vector<double>& held) { return imbalanceOf(state, held, true); }

double Solve::imbalanceOf(int state, const Vector<double>& held, bool grounded) {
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
    // involved: these forces (without a limit the loads alone: reactions may be many times the loads, and it
    // is the loads they must balance), and those that the prescribed displacements exert through the
    // stiffness (a settlement that strains nothing leaves reactions of rounding size, to be measured against
    // them).
    Vector<double> total(n);
    double forces = 0.0, moments = 0.0;
    for (int i = 0; i < n; ++i) {
        total[i] = restrainedVector_[i] ? held[i] + forceVector_[i] : forceVector_[i];
        const double size = grounded ? std::abs(restrainedVector_[i] ? held[i] : forceVector_[i]) : std::abs(total[i]);
        if (kind[i] == 1) forces += size;
        if (kind[i] == 2) moments += size;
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

    // What the elastic foundations take along each motion: the force (or moment) that their pressure sends to
    // the ground, and its size. Their equations are free to push the stiffness out of rest along the motion.
    std::vector<double> ground(static_cast<std::size_t>(modes), 0.0), groundSize(static_cast<std::size_t>(modes), 0.0);
    std::vector<char> founded;
    if (grounded) groundForces(state, centre, ground, groundSize, founded);

    // A rigid motion of the model leaves its stiffness at rest (to rounding); one that does not (a spring to the
    // ground, a support that is not a prescribed equation) is not a motion along which the loads and reactions
    // balance.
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
            rigid = std::abs(pushed[at]) <= 1e-9 * size[at] || (!founded.empty() && founded[static_cast<std::size_t>(i)]);
            sum += motion[at] * total[i];
        }
        if (!rigid) continue;
        double magnitude = m < dims ? forces : forces * reach + moments;
        if (grounded) {
            // The foundations' forces balance the loads, or part of them: the larger of the two is the size.
            sum -= ground[static_cast<std::size_t>(m)];
            magnitude = std::max(magnitude, groundSize[static_cast<std::size_t>(m)]);
        }
        if (magnitude > 0.0) worst = std::max(worst, std::abs(sum) / magnitude);
    }
    return worst;
}

void Solve::groundForces(int state, const double centre[3], std::vector<double>& ground,
                         std::vector<double>& groundSize, std::vector<char>& founded) {
    Fem& model = *model_;
    const Vector<Element*>& active = model.activeElements();
    bool any = false;
    for (int i = 0; i < active.size() && !any; ++i)
        any = dynamic_cast<const ElementMatrixBarRigidEnvironment*>(active[i]) != nullptr;
    if (!any || dimensions() != 2) return;

    // The displacements in global directions: inclined nodes turned back.
    const int n = displacementVector_.size();
    Vector<double> global(displacementVector_);
    const bool field = model.isThereField();
    Vector<double> angles;
    for (int i = 0; i < model.nodes_.size(); ++i) {
        const Node* node = model.nodes_[i];
        if (!node->active_ || field || !inclination(i, state, angles)) continue;
        const int count = node->dofNumbers_.size();
        Matrix<double> T(count, count);
        directorCosines(angles, T);
        const int d = std::min(translations(T), count);
        Vector<double> v(d, 0.0);
        for (int k = 0; k < d; ++k) v[k] = node->dofNumbers_[k] >= 0 ? global[node->dofNumbers_[k]] : 0.0;
        postrotation(T, v);
        for (int k = 0; k < d; ++k)
            if (node->dofNumbers_[k] >= 0) global[node->dofNumbers_[k]] = v[k];
    }

    founded.assign(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < active.size(); ++i) {
        const auto* bar = dynamic_cast<const ElementMatrixBarRigidEnvironment*>(active[i]);
        if (bar == nullptr || bar->nodes_.size() < 2) continue;
        const Node* ends[2] = {bar->nodes_[0], bar->nodes_[bar->nodes_.size() - 1]};
        double u[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
        for (int a = 0; a < 2; ++a) {
            for (int k = 0; k < 3 && k < ends[a]->dofNumbers_.size(); ++k) {
                const int eq = ends[a]->dofNumbers_[k];
                if (eq < 0) continue;
                u[3 * a + k] = global[eq];
                founded[static_cast<std::size_t>(eq)] = 1;
            }
        }
        double out[3];
        bar->groundForce(u, out);
        const Vector<double>& start = ends[0]->coordinates_;
        const double x = start.size() > 0 ? start[0] - centre[0] : 0.0;
        const double y = start.size() > 1 ? start[1] - centre[1] : 0.0;
        const double along[3] = {out[0], out[1], out[2] + x * out[1] - y * out[0]};
        for (std::size_t m = 0; m < 3 && m < ground.size(); ++m) {
            ground[m] += along[m];
            groundSize[m] += std::abs(along[m]);
        }
    }
}

bool Solve::stiffnessMechanism(double& condition) const {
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
    condition = conditionOf(A, prescribed);
    if (roundingPivot(A, stiffnessMatrix_.slotValue_)) {
        condition = 0.0;
        return true;
    }
    return false;
}

double Solve::conditionOf(const MatrixSymProf1<double>& A, const Vector<bool>& prescribed) {
    // Each pivot's diagonal is the sum of the squares of the factor's row.
    double trace = 0.0;
    double smallest = std::numeric_limits<double>::infinity();
    for (int i = 0; i < A.rows(); ++i) {
        if (prescribed[i]) continue;
        const double* row = A.row(i);
        for (long long c = 0; c < A.height(i); ++c) trace += row[c] * row[c];
        smallest = std::min(smallest, A(i, i) * A(i, i));
    }
    return smallest > 0.0 && std::isfinite(smallest) ? trace / smallest : 0.0;
}

bool Solve::roundingPivot(const MatrixSymProf1<double>& A, const double* values) const {
    const Vector<bool>& prescribed = restrainedVector_;
    const int n = prescribed.size();
    // Pivots and the diagonal they came from (the sum of the squares of the factor's row).
    struct Candidate {
        double ratio;
        int row;
    };
    std::vector<Candidate> candidates;
    for (int i = 0; i < n; ++i) {
        if (prescribed[i]) continue;
        const double* row = A.row(i);
        double diagonal = 0.0;
        for (long long c = 0; c < A.height(i); ++c) diagonal += row[c] * row[c];
        const double pivot = A(i, i) * A(i, i);
        if (diagonal > candidateRatio_ * pivot) candidates.push_back({diagonal / pivot, i});
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.ratio > b.ratio; });
    if (candidates.size() > candidatesTested_) candidates.resize(candidatesTested_);

    // For a candidate pivot k: w, the motion of the equations up to k with w_k = 1 that the matrix of those
    // equations resists least, is the solution of Lt w = L_kk e_k; its energy w K w is the pivot. Rounding
    // makes an error of about the unit roundoff times sum |K_ij| |w_i| |w_j| in that energy: a pivot within a
    // few times that is a motion the matrix does not resist.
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
                const double term = std::abs(values[q] * w[i] * w[c]);
                rounding += c == i ? term : 2.0 * term;
            }
        }
        const double pivot = A(k, k) * A(k, k);
        if (pivot <= collapse_ * std::numeric_limits<double>::epsilon() * rounding) return true;
    }
    return false;
}

double Solve::ownCondition() {
    if (ownCondition_ >= 0.0) return ownCondition_;
    ownCondition_ = 0.0;
    MatrixSymProf1<double> A;
    A.layout_ = 2;
    A = stiffnessMatrix_;
    const int n = restrainedVector_.size();
    Vector<double> f(n, 0.0), u(n, 0.0);
    double unused = 0.0;
    if (!cholesky<double>(A, f, u, restrainedVector_, 0.0, unused, nullptr, 0))
        ownCondition_ = conditionOf(A, restrainedVector_);
    return ownCondition_;
}

bool Solve::mechanism(int state, bool& judged) {
    judged = false;
    Fem& model = *model_;
    const int dims = dimensions();
    const int frame = 3 * dims - 3;  // components of a node with rotations
    const Vector<Element*>& active = model.activeElements();
    for (int i = 0; i < active.size(); ++i) {
        const Element* e = active[i];
        if (e->type_ >= 14 || (e->dofsPerNode_ != dims && e->dofsPerNode_ != frame)) return false;
    }

    // Translations are measured in units of the model's half diagonal, rotations in radians: a turn of the
    // whole model then moves its far nodes about as much as it turns, whatever the model's size.
    double low[3] = {INFINITY, INFINITY, INFINITY};
    double high[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (int i = 0; i < model.nodes_.size(); ++i) {
        const Node* node = model.nodes_[i];
        if (!node->active_) continue;
        for (int a = 0; a < dims && a < node->coordinates_.size(); ++a) {
            low[a] = std::min(low[a], node->coordinates_[a]);
            high[a] = std::max(high[a], node->coordinates_[a]);
        }
    }
    double reach = 0.0;
    for (int a = 0; a < dims; ++a)
        if (low[a] <= high[a]) reach += 0.25 * (high[a] - low[a]) * (high[a] - low[a]);
    reach = std::sqrt(reach);
    if (!(reach > 0.0) || !std::isfinite(reach)) reach = 1.0;

    // The turns of the state's inclined nodes, which the equations follow.
    std::vector<std::pair<const Node*, Matrix<double>>> turns;
    if (!model.isThereField()) {
        Vector<double> angles;
        for (int i = 0; i < model.nodes_.size(); ++i) {
            const Node* node = model.nodes_[i];
            if (!node->active_ || !inclination(i, state, angles)) continue;
            const int count = node->dofNumbers_.size();
            Matrix<double> T(count, count);
            directorCosines(angles, T);
            turns.emplace_back(node, std::move(T));
        }
    }
    auto turnOf = [&turns](const Node* node) -> const Matrix<double>* {
        for (const auto& turn : turns)
            if (turn.first == node) return &turn.second;
        return nullptr;
    };

    // Each element takes unit stiffness for every motion of its nodes that it resists: the projection away from
    // the motions that strain it not at all, which are its rigid motions (only the one along its axis for a bar
    // on an elastic foundation, which holds it against the others) and the components it takes no part in (a
    // hinged end). The sum is singular exactly when the structure is a mechanism.
    const MatrixCsr<double>& K = stiffnessMatrix_;
    std::vector<double> unit(static_cast<std::size_t>(K.count_) + 1, 0.0);
    std::vector<double> basis;  // the null motions of an element, one after another
    std::vector<int> equations;
    std::vector<const Node*> nodes;
    for (int i = 0; i < active.size(); ++i) {
        const Element* e = active[i];
        const int dofs = e->dofsPerNode_;
        nodes.clear();
        for (int a = 0; a < e->nodes_.size(); ++a)
            if (e->nodes_[a]->active_) nodes.push_back(e->nodes_[a]);
        const int count = static_cast<int>(nodes.size());
        const int size = count * dofs;
        if (size == 0) continue;
        equations.assign(static_cast<std::size_t>(size), -1);
        bool any = false;
        for (int a = 0; a < count; ++a)
            for (int j = 0; j < dofs && j < nodes[static_cast<std::size_t>(a)]->dofNumbers_.size(); ++j) {
                equations[static_cast<std::size_t>(a * dofs + j)] = nodes[static_cast<std::size_t>(a)]->dofNumbers_[j];
                any = any || nodes[static_cast<std::size_t>(a)]->dofNumbers_[j] >= 0;
            }
        if (!any) continue;

        double centre[3] = {0.0, 0.0, 0.0};
        for (const Node* node : nodes)
            for (int a = 0; a < dims && a < node->coordinates_.size(); ++a) centre[a] += node->coordinates_[a] / count;

        basis.clear();
        auto add = [&](const std::vector<double>& v) { basis.insert(basis.end(), v.begin(), v.end()); };
        std::vector<double> v(static_cast<std::size_t>(size));
        const auto* founded = dynamic_cast<const ElementMatrixBarRigidEnvironment*>(e);
        if (founded != nullptr) {
            // Along its axis only.
            const Vector<double>& p = nodes.front()->coordinates_;
            const Vector<double>& q = nodes.back()->coordinates_;
            double axis[3] = {0.0, 0.0, 0.0}, length = 0.0;
            for (int a = 0; a < dims && a < p.size() && a < q.size(); ++a) {
                axis[a] = q[a] - p[a];
                length += axis[a] * axis[a];
            }
            length = std::sqrt(length);
            if (length > 0.0) {
                std::fill(v.begin(), v.end(), 0.0);
                for (int a = 0; a < count; ++a)
                    for (int d = 0; d < dims; ++d) v[static_cast<std::size_t>(a * dofs + d)] = axis[d] / length;
                add(v);
            }
        } else {
            for (int t = 0; t < dims; ++t) {
                std::fill(v.begin(), v.end(), 0.0);
                for (int a = 0; a < count; ++a) v[static_cast<std::size_t>(a * dofs + t)] = 1.0;
                add(v);
            }
            const int turnsOf = dims == 2 ? 1 : 3;
            for (int r = 0; r < turnsOf; ++r) {
                // About z in the plane; about x, y and z in space.
                double axis[3] = {0.0, 0.0, 0.0};
                axis[dims == 2 ? 2 : r] = 1.0;
                std::fill(v.begin(), v.end(), 0.0);
                for (int a = 0; a < count; ++a) {
                    const Vector<double>& c = nodes[static_cast<std::size_t>(a)]->coordinates_;
                    double x[3] = {0.0, 0.0, 0.0};
                    for (int d = 0; d < dims && d < c.size(); ++d) x[d] = (c[d] - centre[d]) / reach;
                    const double moved[3] = {axis[1] * x[2] - axis[2] * x[1], axis[2] * x[0] - axis[0] * x[2],
                                             axis[0] * x[1] - axis[1] * x[0]};
                    for (int d = 0; d < dims; ++d) v[static_cast<std::size_t>(a * dofs + d)] = moved[d];
                    if (dofs == frame) {
                        if (dims == 2) v[static_cast<std::size_t>(a * dofs + 2)] = 1.0;
                        else
                            for (int d = 0; d < 3; ++d) v[static_cast<std::size_t>(a * dofs + 3 + d)] = axis[d];
                    }
                }
                add(v);
            }
        }
        // Components whose stiffness is nothing at all.
        if (e->stiffness_.n_ >= size) {
            for (int k = 0; k < size; ++k) {
                bool zero = true;
                for (int f = 0; f < size && zero; ++f) zero = e->stiffness_(k, f) == 0.0;
                if (!zero) continue;
                std::fill(v.begin(), v.end(), 0.0);
                v[static_cast<std::size_t>(k)] = 1.0;
                add(v);
            }
        }
        // Into the equations' directions at inclined nodes.
        const int vectors = static_cast<int>(basis.size()) / size;
        for (int a = 0; a < count; ++a) {
            const Matrix<double>* T = turnOf(nodes[static_cast<std::size_t>(a)]);
            if (T == nullptr) continue;
            const int d = std::min(translations(*T), dofs);
            for (int b = 0; b < vectors; ++b) {
                double* at = basis.data() + static_cast<std::size_t>(b) * size + a * dofs;
                double moved[3] = {0.0, 0.0, 0.0};
                for (int r = 0; r < d; ++r)
                    for (int c = 0; c < d; ++c) moved[r] += (*T)[r][c] * at[c];
                for (int r = 0; r < d; ++r) at[r] = moved[r];
            }
        }
        // An orthonormal basis of them (twice orthogonalised; a vector that the others span is dropped).
        int kept = 0;
        for (int b = 0; b < vectors; ++b) {
            double* at = basis.data() + static_cast<std::size_t>(b) * size;
            double before = 0.0;
            for (int k = 0; k < size; ++k) before += at[k] * at[k];
            for (int pass = 0; pass < 2; ++pass) {
                for (int o = 0; o < kept; ++o) {
                    const double* other = basis.data() + static_cast<std::size_t>(o) * size;
                    double dot = 0.0;
                    for (int k = 0; k < size; ++k) dot += at[k] * other[k];
                    for (int k = 0; k < size; ++k) at[k] -= dot * other[k];
                }
            }
            double after = 0.0;
            for (int k = 0; k < size; ++k) after += at[k] * at[k];
            if (!(after > 1e-16 * before)) continue;
            const double scale = 1.0 / std::sqrt(after);
            double* to = basis.data() + static_cast<std::size_t>(kept) * size;
            for (int k = 0; k < size; ++k) to[k] = at[k] * scale;
            ++kept;
        }
        // I - Q Qt into the equations' places.
        for (int k = 0; k < size; ++k) {
            const int r = equations[static_cast<std::size_t>(k)];
            if (r < 0) continue;
            for (int f = 0; f < size; ++f) {
                const int c = equations[static_cast<std::size_t>(f)];
                if (c < 0 || c > r) continue;
                double value = k == f ? 1.0 : 0.0;
                for (int o = 0; o < kept; ++o) {
                    const double* q = basis.data() + static_cast<std::size_t>(o) * size;
                    value -= q[k] * q[f];
                }
                const double* at = entry(r, c);
                if (at == nullptr) return false;
                unit[static_cast<std::size_t>(at - K.slotValue_)] += value;
            }
        }
    }

    MatrixSymProf1<double> A;
    A.layout_ = 2;
    A = stiffnessMatrix_;
    for (int i = 0; i < K.rows_; ++i)
        for (long long q = K.rowStart_[i]; q < K.rowStart_[i] + K.used_[i]; ++q) {
            const int c = K.slotColumn_[q];
            if (c <= i) A(i, c) = unit[static_cast<std::size_t>(q)];
        }
    judged = true;
    const int n = restrainedVector_.size();
    Vector<double> f(n, 0.0), u(n, 0.0);
    double unused = 0.0;
    if (cholesky<double>(A, f, u, restrainedVector_, 0.0, unused, nullptr, 0)) return true;
    return roundingPivot(A, unit.data());
}

int Solve::kinematics(int state) {
    if (kinematics_ < 0) {
        kinematics_ = 2;
        try {
            bool judged = false;
            const bool moves = mechanism(state, judged);
            if (judged) kinematics_ = moves ? 1 : 0;
        } catch (const std::bad_alloc&) {
        } catch (const std::length_error&) {
        } catch (const Error& e) {
            if (e.kind_ != 4) throw;
        }
    }
    return kinematics_;
}

bool Solve::refuse(int state, bool throwOnError, double estimate) {
    if (!throwOnError) return true;
    Fem& model = *model_;
    double condition = 0.0;
    bool singular = false;
    try {
        const int kind = kinematics(state);
        if (kind == 2) singular = stiffnessMechanism(condition);
        else singular = kind == 1;
        if (!singular && kind != 2 && estimate < 0.0) condition = ownCondition();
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
    // A stiffness that no order factorises is at least as ill-conditioned as rounding can tell.
    if (!(estimate > 0.0) || !std::isfinite(estimate)) estimate = 1.0 / roundoff_;
    model.conditionNumber_ = estimate;
    throw Error("Error en análisis: Sistema de ecuaciones mal condicionado (estado ", state,
                ") (número de condición = ", estimate, ")", 3);
}

}  // namespace kelo

#include "kelo/analysis/Solve.h"

#include "kelo/analysis/Cholesky.h"
#include "kelo/analysis/Fem.h"
#include "kelo/core/Error.h"
#include "kelo/model/Node.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelo {

namespace {

// Makes sure the per-state table has the row (tables normally hold every state already).
template <class T>
void ensureRow(Matrix<T>& table, int row, int cols) {
    if (table.rows() <= row) table.resize(row + 1, std::max(table.cols(), cols), T());
}

int dofCount(const Node* node) { return node->dofNumbers_.size(); }

}  // namespace

Solve::Solve(Fem* model, bool symmetric)
    : model_(model),
      symmetric_(symmetric),
      forceVector_(model->numDofs_),
      displacementVector_(model->numDofs_),
      restrainedVector_(model->numDofs_) {}

Solve::~Solve() = default;

void Solve::releaseSystem() {
    stiffnessMatrix_.clear(true);
    freeVector(forceVector_);
    freeVector(displacementVector_);
    freeVector(restrainedVector_);
}

double* Solve::entry(int row, int col) {
    const MatrixCsr<double>& K = stiffnessMatrix_;
    if (row < 0 || col < 0 || row >= K.rows_) return nullptr;
    int* first = K.slotColumn_ + K.rowStart_[row];
    int* last = first + K.used_[row];
    int* at = std::lower_bound(first, last, col);
    if (at == last || *at != col) return nullptr;
    return K.slotValue_ + (at - K.slotColumn_);
}

bool Solve::solve(ProgressCallback progress, bool throwOnError, double conditionLimit) {
    Fem& model = *model_;
    model.matrixAssembly(stiffnessMatrix_, false, progress);

    const int states = model.numStates_;
    const int combinations = model.combinations_.rows();
    const bool field = model.isThereField();
    std::vector<double> assembled;  // the matrix as assembled, while a state's rotation is on it

    for (int j = 1; j < states - combinations; ++j) {
        model.vectorAssembly(j, forceVector_, displacementVector_, restrainedVector_, false);

        bool rotated = false;
        if (!field) {
            Vector<double> angles;
            for (int i = 0; i < model.nodes_.size() && !rotated; ++i) {
                rotated = model.nodes_[i]->active_ && inclination(i, j, angles);
            }
        }
        if (rotated) {
            const MatrixCsr<double>& K = stiffnessMatrix_;
            assembled.assign(K.slotValue_, K.slotValue_ + K.count_);
        }

        prerotationNodes(j, progress);
        rotated_ = rotated;
        if (system(j, progress, throwOnError, conditionLimit)) return true;
        postrotationNodes(j);

        // Displacements and reactions into the nodes.
        Vector<double> w;
        for (int i = 0; i < model.nodes_.size(); ++i) {
            Node* node = model.nodes_[i];
            if (!node->active_) continue;
            const int n = dofCount(node);
            w.resize(n);
            w = 0.0;
            const bool hasRow = node->restrained_.rows() > j;
            for (int k = 0; k < n; ++k) {
                bool held = (node->restrained_.rows() > 0 && node->restrained_[0].size() > k &&
                             node->restrained_[0][k]) ||
                            (hasRow && node->restrained_[j].size() > k && node->restrained_[j][k]);
                if (node->dofNumbers_[k] >= 0 && held) w[k] = 1.0;
            }
            Vector<double> angles;
            if (!field && inclination(i, j, angles)) {
                Matrix<double> T(n, n);
                directorCosines(angles, T);
                prerotation(T, w);
            }
            ensureRow(node->displacements_, j, n);
            ensureRow(node->forces_, j, n);
            for (int k = 0; k < n; ++k) {
                int eq = node->dofNumbers_[k];
                if (eq < 0) continue;
                node->displacements_[j][k] = displacementVector_[eq];
                if (std::abs(w[k]) > 1e-6) node->forces_[j][k] = forceVector_[eq];
            }
        }

        if (rotated) std::copy(assembled.begin(), assembled.end(), stiffnessMatrix_.slotValue_);
    }

    releaseSystem();

    // Combination states, in order: a row may use an earlier one's result.
    for (int c = 0; c < combinations; ++c) {
        const Vector<int>& row = model.combinations_[c];
        if (row.size() == 0) continue;
        const Vector<double>& factors = model.combinationFactors_[c];
        const int t = row[0];
        for (int i = 0; i < model.nodes_.size(); ++i) {
            Node* node = model.nodes_[i];
            if (!node->active_) continue;
            const int n = dofCount(node);
            ensureRow(node->displacements_, t, n);
            ensureRow(node->restrained_, t, n);
            ensureRow(node->forces_, t, n);
            node->displacements_[t] = 0.0;
            node->restrained_[t] = false;
            node->forces_[t] = 0.0;
            for (int k = 1; k < row.size(); ++k) {
                const int s = row[k];
                const double f = k < factors.size() ? factors[k] : 0.0;
                ensureRow(node->displacements_, s, n);
                ensureRow(node->restrained_, s, n);
                ensureRow(node->forces_, s, n);
                Vector<double>& d = node->displacements_[t];
                Vector<bool>& r = node->restrained_[t];
                Vector<double>& p = node->forces_[t];
                for (int m = 0; m < d.size() && m < node->displacements_[s].size(); ++m)
                    d[m] += f * node->displacements_[s][m];
                for (int m = 0; m < r.size() && m < node->restrained_[s].size(); ++m)
                    r[m] = r[m] || node->restrained_[s][m];
                for (int m = 0; m < p.size() && m < node->forces_[s].size(); ++m) p[m] += f * node->forces_[s][m];
            }
        }
    }

    model.clock_.split(-1);
    return false;
}

bool Solve::system(int state, ProgressCallback progress, bool throwOnError, double conditionLimit) {
    Fem& model = *model_;
    const std::string number = std::to_string(state);
    if (progress != nullptr) progress(model.progressChannel_, "Copiando sistema de ecuaciones " + number);
    try {
        copySystem();
    } catch (const Error& e) {
        throw Error("Error en asignación de memoria: Copiando sistema de ecuaciones", e.kind_ == 4 ? 4 : 3);
    } catch (const std::bad_alloc&) {
        throw Error("Error en asignación de memoria: Copiando sistema de ecuaciones", 4);
    } catch (const std::length_error&) {
        throw Error("Error en asignación de memoria: Copiando sistema de ecuaciones", 4);
    } catch (...) {
        throw Error("Error en asignación de memoria: Copiando sistema de ecuaciones", 3);
    }

    if (progress != nullptr) progress(model.progressChannel_, "Resolviendo sistema de ecuaciones " + number);
    bool failed;
    try {
        failed = solver(progress, conditionLimit);
    } catch (const Error& e) {
        throw Error(e.message_, e.kind_);
    } catch (const std::bad_alloc&) {
        throw;  // the memory error of the analysis
    } catch (const std::length_error&) {
        throw;
    } catch (...) {
        throw Error("Error indeterminado en solver", 3);
    }
    own_.reset();
    ownCondition_ = -1.0;
    kinematics_ = -1;
    const bool screened = conditionLimit > 0.0;
    if (failed) {
        // A factorisation or iteration squares the system's numbers: past the square root of the largest real
        // they overflow, below that of the smallest they underflow, and the failure is that of numbers out of
        // range, not of a singular structure.
        if (outOfRange()) return nonFiniteResults(state, throwOnError);
        if (screened) {
            if (!throwOnError) return true;
            if (model.conditionNumber_ != 0.0) {
                throw Error("Error en análisis: Sistema de ecuaciones mal condicionado (estado ", state,
                            ") (número de condición = ", model.conditionNumber_, ")", 3);
            }
            // A pivot that is not positive: a mechanism, or a structure too ill-conditioned for the skyline.
            return refuse(state, throwOnError, -1.0);
        }
        // The back-end could not factorise it; the model's own order, or the diagonal raised a little, may serve
        // to refine on (settle() tries them).
        return settle(state, throwOnError, false);
    }

    if (progress != nullptr) {
        std::string text = "Sistema de ecuaciones " + number + " resuelto";
        if (model.iterations_ != 0) text += " (ite = " + std::to_string(model.iterations_) + ")";
        progress(model.progressChannel_, text);
    }

    readSystem();
    if (!screened) return settle(state, throwOnError, true);

    double estimate = -1.0, error = 0.0;
    const Verdict verdict = checkSolution(conditionLimit, estimate, error);
    releaseFactor();
    if (verdict == Verdict::notFinite) return nonFiniteResults(state, throwOnError);
    if (verdict == Verdict::refused) return refuse(state, throwOnError, estimate);

    Vector<double> held;
    reactions(held, false);
    if (!finite(forceVector_)) return nonFiniteResults(state, throwOnError);
    // Displacements that solve the equations may still hold reactions made of sums that cancel beyond what the
    // numbers carry (a stiff part moving far on a soft one): they must balance the loads.
    if (imbalance(state, held) > balanceLimit_) return refuse(state, throwOnError, -1.0);
    return false;
}

bool Solve::settle(int state, bool throwOnError, bool solved) {
    Vector<double> held;
    // A result that leaves: reactions finite and balanced within the limit. Otherwise the loads go back in.
    // What the better means make of a mechanism whose motion nothing loads is a solution, but not the only one:
    // it does not leave either.
    auto leaves = [&](bool careful, double limit) {
        if (careful && kinematics(state) == 1) return false;
        reactions(held, careful);
        if (finite(forceVector_) && balance(state, held) <= limit) return true;
        restoreLoads(held);
        return false;
    };
    bool refinable = false;
    if (solved) {
        // The back-end's own solution: the better means start from it, as the skyline's start from its own.
        const Vector<double> first(displacementVector_);
        double estimate = -1.0, error = 0.0;
        const Verdict verdict = checkSolution(0.0, estimate, error);
        if (verdict == Verdict::notFinite) {
            releaseFactor();
            return nonFiniteResults(state, throwOnError);
        }
        // A mechanism whose motion the loads leave alone may factorise on a pivot of rounding size and solve;
        // a pivot that small has the structure judged.
        if (verdict == Verdict::sound && (pivotRatio() > suspectPivot_ || kinematics(state) != 1) &&
            leaves(false, firstBalance_)) {
            releaseFactor();
            return false;
        }
        // Better means: refined against the exact sums of the elements' stiffness. A system without loads or
        // prescribed values whose solution moves is no matter of precision, nor is a mechanism; the iterative
        // back-end keeps no factor to refine on.
        bool rest = true;
        for (int i = 0; i < forceVector_.size() && rest; ++i)
            rest = restrainedVector_[i] ? displacementVector_[i] == 0.0 : forceVector_[i] == 0.0;
        refinable = factored() && !(rest && verdict != Verdict::sound) && kinematics(state) != 1;
        if (refinable) {
            const bool exact = exactSums();
            displacementVector_ = first;
            const double refined = refine([](Solve& s, Vector<double>& r) { return s.resolve(r); }, exact,
                                          moreRefinements_);
            if (refined <= acceptedError_ && leaves(true, acceptedBalance_)) {
                releaseFactor();
                return false;
            }
        }
        releaseFactor();
    }
    // The skyline in the model's own order, where the back-end eliminates in another, and with its diagonal
    // raised a little where it does not factorise as it is: a preconditioner for the refinement.
    if (refinable || (!solved && kinematics(state) != 1)) {
        const bool exact = exactSums();
        for (double shift : shifts_) {
            if (shift == 0.0 && ownOrder() && solved) continue;  // the back-end's own factor, refined above
            if (!ownSolve(shift)) continue;                      // not factorised: raised further
            const double refined = refine([](Solve& s, Vector<double>& r) { return s.resolveOwn(r); }, exact,
                                          moreRefinements_);
            own_.reset();
            if (refined <= acceptedError_ && leaves(true, acceptedBalance_)) return false;
            break;
        }
    }
    if (!finite(displacementVector_) && outOfRange()) return nonFiniteResults(state, throwOnError);
    return refuse(state, throwOnError, -1.0);
}

bool Solve::resolveOwn(Vector<double>& r) {
    if (!own_) return false;
    const int n = r.size();
    Vector<double> x(n, 0.0);
    choleskySubstitute(*own_, r, x, restrainedVector_, nullptr, 0);
    for (int i = 0; i < n; ++i) r[i] = restrainedVector_[i] ? 0.0 : x[i];
    return true;
}

void Solve::reactions(Vector<double>& held, bool careful) {
    // (row of K times u) - load at every prescribed equation.
    const MatrixCsr<double>& K = stiffnessMatrix_;
    const int n = forceVector_.size();
    held.resize(n);
    held = 0.0;
    for (int i = 0; i < n; ++i) {
        if (!restrainedVector_[i]) continue;
        held[i] = forceVector_[i];
        forceVector_[i] = -forceVector_[i];
    }
    if (!careful) {
        for (int i = 0; i < K.rows_; ++i) {
            const long long start = K.rowStart_[i];
            const long long end = start + K.used_[i];
            const bool rowHeld = restrainedVector_[i];
            for (long long q = start; q < end; ++q) {
                const int c = K.slotColumn_[q];
                const double v = K.slotValue_[q];
                if (rowHeld) forceVector_[i] += v * displacementVector_[c];
                if (symmetric_ && c != i && restrainedVector_[c]) forceVector_[c] += v * displacementVector_[i];
            }
        }
        return;
    }
    // The loads are in held; forceVector_ holds their negatives at the prescribed equations.
    restoreLoads(held);
    Vector<double> sum(n);
    products(displacementVector_, &held, true, true, sum);
    for (int i = 0; i < n; ++i)
        if (restrainedVector_[i]) forceVector_[i] = sum[i];
}

void Solve::restoreLoads(const Vector<double>& held) {
    for (int i = 0; i < forceVector_.size(); ++i)
        if (restrainedVector_[i]) forceVector_[i] = held[i];
}

bool Solve::resolve(Vector<double>&) { return false; }

void Solve::releaseFactor() {}

bool Solve::finite(const Vector<double>& values) {
    for (int i = 0; i < values.size(); ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}

bool Solve::nonFiniteResults(int state, bool throwOnError) {
    if (!throwOnError) return true;
    throw Error("Error en datos: Estado de cargas [", state, "] con resultados no finitos", 3, nullptr);
}

bool Solve::outOfRange() const {
    const double largest = std::sqrt(std::numeric_limits<double>::max());
    const double smallest = std::sqrt(std::numeric_limits<double>::min());
    const MatrixCsr<double>& K = stiffnessMatrix_;
    double stiffness = 0.0;
    for (int i = 0; i < K.rows_; ++i) {
        const long long start = K.rowStart_[i];
        for (long long q = start; q < start + K.used_[i]; ++q) {
            const double v = std::abs(K.slotValue_[q]);
            if (!(v <= largest)) return true;  // NaN and inf included
            if (v != 0.0 && v < smallest) return true;
            stiffness = std::max(stiffness, v);
        }
    }
    for (int i = 0; i < forceVector_.size(); ++i) {
        if (!restrainedVector_[i] && !(std::abs(forceVector_[i]) <= largest)) return true;
        if (restrainedVector_[i] && !(std::abs(displacementVector_[i]) * stiffness <= largest)) return true;
    }
    return false;
}

double Solve::residual() const {
    // r = K u - f over the free equations; the size of the loads is that of the terms that make up their
    // right-hand side (the loads and the prescribed values times their stiffness), taken without cancelling.
    const MatrixCsr<double>& K = stiffnessMatrix_;
    const int n = forceVector_.size();
    std::vector<double> r(static_cast<std::size_t>(n), 0.0);
    std::vector<double> size(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        if (restrainedVector_[i]) continue;
        r[static_cast<std::size_t>(i)] = -forceVector_[i];
        size[static_cast<std::size_t>(i)] = std::abs(forceVector_[i]);
    }
    for (int i = 0; i < K.rows_; ++i) {
        const long long start = K.rowStart_[i];
        const long long end = start + K.used_[i];
        const bool rowFree = !restrainedVector_[i];
        for (long long q = start; q < end; ++q) {
            const int c = K.slotColumn_[q];
            const double v = K.slotValue_[q];
            const bool columnFree = !restrainedVector_[c];
            if (rowFree) {
                const double term = v * displacementVector_[c];
                r[static_cast<std::size_t>(i)] += term;
                if (!columnFree) size[static_cast<std::size_t>(i)] += std::abs(term);
            }
            if (symmetric_ && c != i && columnFree) {
                const double term = v * displacementVector_[i];
                r[static_cast<std::size_t>(c)] += term;
                if (!rowFree) size[static_cast<std::size_t>(c)] += std::abs(term);
            }
        }
    }
    double worst = 0.0;
    double loads = 0.0;
    for (int i = 0; i < n; ++i) {
        worst = std::max(worst, std::abs(r[static_cast<std::size_t>(i)]));
        loads = std::max(loads, size[static_cast<std::size_t>(i)]);
        if (!std::isfinite(r[static_cast<std::size_t>(i)]) || !std::isfinite(size[static_cast<std::size_t>(i)]))
            return std::numeric_limits<double>::infinity();
    }
    if (worst == 0.0) return 0.0;
    // Without any load a solution must be exactly at rest: any residual refuses it (as a singular system).
    return loads > 0.0 ? worst / loads : std::numeric_limits<double>::max();
}

bool Solve::inclination(int node, int state, Vector<double>& angles) {
    const Node* p = model_->nodes_[node];
    const MatrixProf<double>& table = p->angles_;
    const bool base = table.rows() > 0 && table[0].size() > 0;
    const bool own = table.rows() > state && table[state].size() > 0;
    if (!base && !own) return false;
    const int dims = dimensions();
    const int count = 3 * dims - 5;
    angles.resize(count);
    for (int k = 0; k < count; ++k) angles[k] = 0.0;
    if (base) {
        for (int k = 0; k < count && k < table[0].size(); ++k) angles[k] += table[0][k];
    }
    if (own && state != 0) {
        for (int k = 0; k < count && k < table[state].size(); ++k) angles[k] += table[state][k];
    }
    return angles[0] != 0.0 || (dims == 3 && angles[3] != 0.0);
}

void Solve::directorCosines(Vector<double>& angles, Matrix<double>& T) {
    const int n = T.rows();
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < T[a].size(); ++b) T[a][b] = a == b ? 1.0 : 0.0;
    if (angles.size() == 1) {
        const double c = std::cos(angles[0]);
        const double s = std::sin(angles[0]);
        if (n >= 2) {
            T[0][0] = c;
            T[0][1] = s;
            T[1][0] = -s;
            T[1][1] = c;
        }
        return;
    }
    auto third = [](double a, double b) {
        double r = 1.0 - a * a - b * b;
        return std::abs(r) < 1e-6 ? 0.0 : std::sqrt(r);
    };
    const double x[3] = {std::cos(angles[0]), std::cos(angles[1]), third(std::cos(angles[0]), std::cos(angles[1]))};
    const double y[3] = {std::cos(angles[2]), std::cos(angles[3]), third(std::cos(angles[2]), std::cos(angles[3]))};
    const double z[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    if (n >= 3) {
        for (int a = 0; a < 3; ++a) {
            T[a][0] = x[a];
            T[a][1] = y[a];
            T[a][2] = z[a];
        }
    }
}

bool Solve::stiffnessNode(int node, int other, Matrix<double>& block, bool read) {
    const Node* p = model_->nodes_[node];
    const Node* q = model_->nodes_[other];
    const int f = p->dofNumbers_.size() > 0 ? p->dofNumbers_[0] : -1;
    const int g = q->dofNumbers_.size() > 0 ? q->dofNumbers_[0] : -1;
    if (f < 0 || g < 0) return false;
    if (read && entry(f, g) == nullptr) return false;
    const int rows = std::min(block.rows(), dofCount(p));
    const bool diagonal = node == other;
    for (int a = 0; a < rows; ++a) {
        const int r = p->dofNumbers_[a];
        const int cols = std::min(block[a].size(), dofCount(q));
        for (int b = 0; b < cols; ++b) {
            const int c = q->dofNumbers_[b];
            double* value = nullptr;
            if (r >= 0 && c >= 0) {
                if (!symmetric_) value = entry(r, c);
                else if (diagonal) value = b <= a ? entry(r, c) : nullptr;
                else value = r >= c ? entry(r, c) : entry(c, r);
            }
            if (read) {
                block[a][b] = value != nullptr ? *value : 0.0;
            } else if (value != nullptr) {
                *value = block[a][b];
            } else if (block[a][b] != 0.0 && !(symmetric_ && diagonal && b > a)) {
                // The pattern lacks an entry that the rotation fills: the system cannot be turned in place.
                throw Error("Error en análisis: Resolución del sistema de ecuaciones", 3);
            }
        }
    }
    return true;
}

void Solve::prepostrotation(Matrix<double>& T, Matrix<double>& block) {
    const int n = block.rows();
    // S from the lower triangle, then T S Tt.
    std::vector<double> S(static_cast<std::size_t>(n) * n), TS(static_cast<std::size_t>(n) * n);
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) S[a * n + b] = a >= b ? block[a][b] : block[b][a];
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            double sum = 0.0;
            for (int k = 0; k < n; ++k) sum += T[a][k] * S[k * n + b];
            TS[a * n + b] = sum;
        }
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            if (symmetric_ && b > a) continue;
            double sum = 0.0;
            for (int k = 0; k < n; ++k) sum += TS[a * n + k] * T[b][k];
            block[a][b] = sum;
        }
}

int Solve::dimensions() const {
    int dims = model_->numDimensions();
    // A model without points (built node by node) takes the dimension from its nodes.
    for (int i = 0; dims < 2 && i < model_->nodes_.size(); ++i) dims = model_->nodes_[i]->coordinates_.size();
    return std::clamp(dims, 2, 3);
}

int Solve::translations(const Matrix<double>& T) const { return std::min(dimensions(), T.rows()); }

void Solve::prerotation(Matrix<double>& T, Matrix<double>& block) {
    const int d = translations(T);
    for (int b = 0; b < block.cols(); ++b) {
        double v[3] = {0.0, 0.0, 0.0};
        for (int a = 0; a < d; ++a) v[a] = block[a][b];
        for (int a = 0; a < d; ++a) {
            double sum = 0.0;
            for (int k = 0; k < d; ++k) sum += T[a][k] * v[k];
            block[a][b] = sum;
        }
    }
}

void Solve::postrotation(Matrix<double>& T, Matrix<double>& block) {
    const int d = translations(T);
    for (int a = 0; a < block.rows(); ++a) {
        double v[3] = {0.0, 0.0, 0.0};
        for (int b = 0; b < d; ++b) v[b] = block[a][b];
        for (int b = 0; b < d; ++b) {
            double sum = 0.0;
            for (int k = 0; k < d; ++k) sum += v[k] * T[b][k];
            block[a][b] = sum;
        }
    }
}

void Solve::prerotation(Matrix<double>& T, Vector<double>& v) {
    const int d = std::min(translations(T), v.size());
    double w[3] = {0.0, 0.0, 0.0};
    for (int a = 0; a < d; ++a) w[a] = v[a];
    for (int a = 0; a < d; ++a) {
        double sum = 0.0;
        for (int k = 0; k < d; ++k) sum += T[a][k] * w[k];
        v[a] = sum;
    }
}

void Solve::postrotation(Matrix<double>& T, Vector<double>& v) {
    const int d = std::min(translations(T), v.size());
    double w[3] = {0.0, 0.0, 0.0};
    for (int a = 0; a < d; ++a) w[a] = v[a];
    for (int a = 0; a < d; ++a) {
        double sum = 0.0;
        for (int k = 0; k < d; ++k) sum += T[k][a] * w[k];
        v[a] = sum;
    }
}

void Solve::loadNode(int node, Vector<double>& v, bool read) {
    const Node* p = model_->nodes_[node];
    for (int k = 0; k < v.size() && k < dofCount(p); ++k) {
        const int eq = p->dofNumbers_[k];
        if (eq < 0) continue;
        if (read) v[k] = forceVector_[eq];
        else forceVector_[eq] = v[k];
    }
}

void Solve::displacementNode(int node, Vector<double>& v, bool read) {
    const Node* p = model_->nodes_[node];
    for (int k = 0; k < v.size() && k < dofCount(p); ++k) {
        const int eq = p->dofNumbers_[k];
        if (eq < 0) continue;
        if (read) v[k] = displacementVector_[eq];
        else displacementVector_[eq] = v[k];
    }
}

void Solve::prerotationNodes(int state, ProgressCallback progress) {
    Fem& model = *model_;
    if (model.isThereField()) return;
    const int count = model.nodes_.size();
    Vector<double> angles;
    for (int i = 0; i < count; ++i) {
        Node* node = model.nodes_[i];
        if (!node->active_ || !inclination(i, state, angles)) continue;
        const int n = dofCount(node);
        Matrix<double> T(n, n);
        directorCosines(angles, T);
        Matrix<double> block(n, n, 0.0);
        if (stiffnessNode(i, i, block, true)) {
            prepostrotation(T, block);
            stiffnessNode(i, i, block, false);
        }
        for (int m = 0; m < count; ++m) {
            if (m == i || !model.nodes_[m]->active_) continue;
            Matrix<double> side(n, dofCount(model.nodes_[m]), 0.0);
            if (stiffnessNode(i, m, side, true)) {
                prerotation(T, side);
                stiffnessNode(i, m, side, false);
            }
        }
        for (int m = 0; m < count; ++m) {
            if (m == i || !model.nodes_[m]->active_) continue;
            Matrix<double> side(dofCount(model.nodes_[m]), n, 0.0);
            if (stiffnessNode(m, i, side, true)) {
                postrotation(T, side);
                stiffnessNode(m, i, side, false);
            }
        }
        const int d = std::min(translations(T), n);
        Vector<double> v(d, 0.0);
        loadNode(i, v, true);
        prerotation(T, v);
        loadNode(i, v, false);
        if (progress != nullptr && progress(-1, std::string())) {
            progress(model.progressChannel_,
                     "Prerrotando nodos " + std::to_string(state) + " (" + std::to_string(i + 1) + ")");
        }
    }
}

void Solve::postrotationNodes(int state) {
    Fem& model = *model_;
    if (model.isThereField()) return;
    Vector<double> angles;
    for (int i = 0; i < model.nodes_.size(); ++i) {
        Node* node = model.nodes_[i];
        if (!node->active_ || !inclination(i, state, angles)) continue;
        const int n = dofCount(node);
        Matrix<double> T(n, n);
        directorCosines(angles, T);
        const int d = std::min(translations(T), n);
        Vector<double> v(d, 0.0);
        displacementNode(i, v, true);
        postrotation(T, v);
        displacementNode(i, v, false);

        loadNode(i, v, true);
        for (int k = 0; k < d; ++k) {
            bool held = (node->restrained_.rows() > 0 && node->restrained_[0].size() > k && node->restrained_[0][k]) ||
                        (node->restrained_.rows() > state && node->restrained_[state].size() > k &&
                         node->restrained_[state][k]);
            if (!held) v[k] = 0.0;
        }
        postrotation(T, v);
        loadNode(i, v, false);
    }
}

}  // namespace kelo

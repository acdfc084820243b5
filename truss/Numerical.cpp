#include "truss/Numerical.h"

#include <glpk.h>

#include <algorithm>
#include <cmath>
#include <vector>

#ifndef QORWIN_X86
#include <Eigen/SparseCore>
#include <Eigen/SparseLU>
#endif

namespace kelo {

namespace {

constexpr double NO_BOUND = 2147483647.0;   // an absent lower bound; its negative is an absent upper bound

bool isMarker(double value, double marker) { return value == marker || std::fabs(value - marker) < 1e-15; }

// GLPK's kind of a column from its two bounds.
int columnKind(double lower, double upper) {
    if (lower == upper) return GLP_FX;
    bool noLower = isMarker(lower, NO_BOUND);
    bool noUpper = isMarker(upper, -NO_BOUND);
    if (noLower && noUpper) return GLP_FR;
    if (noLower) return GLP_UP;
    if (noUpper) return GLP_LO;
    return GLP_DB;
}

// GLPK's kind of a row from its type.
int rowKind(int type) {
    switch (type) {
        case 0: return GLP_FX;
        case 1: return GLP_UP;
        case 2: return GLP_LO;
        case 3: return GLP_DB;
        default: return GLP_FR;
    }
}

}  // namespace

namespace {

template <class T>
bool sameValues(const std::vector<T>& kept, const Vector<T>& now) {
    if (static_cast<int>(kept.size()) != now.size()) return false;
    for (int i = 0; i < now.size(); ++i)
        if (!(kept[static_cast<std::size_t>(i)] == now[i])) return false;
    return true;
}

template <class T>
void copyValues(std::vector<T>& to, const Vector<T>& from) {
    to.assign(from.data_, from.data_ + from.size());
}

// The arrays of a programme as the gateway reads them (see Numerical::simplex).
struct Arrays {
    int columns, rows, entries;
    const double* values;
    const int* entryRows;
    const int* entryColumns;
    const double* rowLower;
    const double* rowUpper;
    const double* costs;
    const int* rowTypes;
    const double* columnLower;
    const double* columnUpper;
};

Arrays arrays(const Vector<double>& values, const Vector<int>& entryRows, const Vector<int>& entryColumns,
              const Vector<double>& rowLower, const Vector<double>& rowUpper, const Vector<double>& costs,
              const Vector<int>& rowTypes, const Vector<double>& columnLower, const Vector<double>& columnUpper,
              int n, int m) {
    return {n,           m,           entryRows.size(), values.data_,      entryRows.data_,  entryColumns.data_,
            rowLower.data_, rowUpper.data_, costs.data_,      rowTypes.data_, columnLower.data_, columnUpper.data_};
}

// A new GLPK problem of the programme.
glp_prob* buildProblem(const Arrays& a) {
    const int n = a.columns;
    const int m = a.rows;
    const int entries = a.entries;
    // GLPK reads the triplets from position 1. (Made first: nothing may throw while the problem exists.)
    std::vector<int> ia(static_cast<std::size_t>(entries) + 1, 0);
    std::vector<int> ja(static_cast<std::size_t>(entries) + 1, 0);
    std::vector<double> ar(static_cast<std::size_t>(entries) + 1, 0.0);
    for (int k = 0; k < entries; ++k) {
        ia[k + 1] = a.entryRows[k];
        ja[k + 1] = a.entryColumns[k];
        ar[k + 1] = a.values[k];
    }
    glp_prob* problem = glp_create_prob();
    glp_set_obj_dir(problem, GLP_MIN);
    glp_add_cols(problem, n);
    for (int j = 1; j <= n; ++j) {
        glp_set_obj_coef(problem, j, a.costs[j - 1]);
        double lower = a.columnLower[j - 1];
        double upper = a.columnUpper[j - 1];
        glp_set_col_bnds(problem, j, columnKind(lower, upper), lower, upper);
    }
    glp_add_rows(problem, m);
    for (int i = 1; i <= m; ++i)
        glp_set_row_bnds(problem, i, rowKind(a.rowTypes[i - 1]), a.rowLower[i - 1], a.rowUpper[i - 1]);

    glp_load_matrix(problem, entries, ia.data(), ja.data(), ar.data());
    return problem;
}

// GLPK's terminal output is its only call back during a solve: while this thread has a pulse, the solver
// reports about every tenth of a second, and each report (never printed) gives the host its pulse.
int pulseOnOutput(void*, const char*) {
    Numerical::pulse();
    return 1;
}

class PulseDuringSolve {
public:
    explicit PulseDuringSolve(glp_smcp& parameters) : on_(static_cast<bool>(Numerical::pulse_)) {
        if (!on_) return;
        parameters.msg_lev = GLP_MSG_ON;
        parameters.out_frq = 100;
        parameters.out_dly = 0;
        glp_term_hook(pulseOnOutput, nullptr);
    }
    ~PulseDuringSolve() {
        if (on_) glp_term_hook(nullptr, nullptr);
    }
    PulseDuringSolve(const PulseDuringSolve&) = delete;
    PulseDuringSolve& operator=(const PulseDuringSolve&) = delete;

private:
    bool on_;
};

// Solves the problem from its current basis and reads the n primal and m dual values back; true on failure.
bool solveProblem(glp_prob* problem, double& objective, double* primal, int n, double* duals, int m) {
    glp_smcp parameters;
    glp_init_smcp(&parameters);
    parameters.msg_lev = GLP_MSG_OFF;
    parameters.tol_dj = 1e-9;
    const PulseDuringSolve pulse(parameters);
    int code = glp_simplex(problem, &parameters);
    if (code != 0) code = glp_exact(problem, &parameters);
    // A solver that ends without an error code may still have found the programme infeasible or unbounded;
    // only an optimal solution has values worth reading.
    bool failed = code != 0 || glp_get_status(problem) != GLP_OPT;

    objective = glp_get_obj_val(problem);
    for (int j = 1; j <= n; ++j) primal[j - 1] = glp_get_col_prim(problem, j);
    for (int i = 1; i <= m; ++i) duals[i - 1] = glp_get_row_dual(problem, i);
    return failed;
}

bool solveProblem(glp_prob* problem, double& objective, Vector<double>& primal, Vector<double>& duals) {
    return solveProblem(problem, objective, primal.data_, primal.size(), duals.data_, duals.size());
}

}  // namespace

void Numerical::pulse() {
    if (!pulse_) return;
    try {
        pulse_();
    } catch (...) {
    }
}

SimplexProblem::~SimplexProblem() { release(); }

void SimplexProblem::release() {
    if (problem_) glp_delete_prob(problem_);
    problem_ = nullptr;
    for (std::vector<double>* v : {&values_, &rowLower_, &rowUpper_, &columnLower_, &columnUpper_})
        std::vector<double>().swap(*v);
    for (std::vector<int>* v : {&entryRows_, &entryColumns_, &rowTypes_}) std::vector<int>().swap(*v);
}

bool Numerical::simplex(const Vector<double>& values, const Vector<int>& entryRows,
                        const Vector<int>& entryColumns, const Vector<double>& rowLower,
                        const Vector<double>& rowUpper, const Vector<double>& costs, const Vector<int>& rowTypes,
                        const Vector<double>& columnLower, const Vector<double>& columnUpper, double& objective,
                        Vector<double>& primal, Vector<double>& duals) {
    int n = primal.size();
    int m = duals.size();
    // GLPK ends the process on a problem without columns or rows: that is a failed programme here.
    if (n < 1 || m < 1) return true;
    glp_prob* problem = buildProblem(
        arrays(values, entryRows, entryColumns, rowLower, rowUpper, costs, rowTypes, columnLower, columnUpper, n, m));
    const bool failed = solveProblem(problem, objective, primal, duals);
    glp_delete_prob(problem);
    return failed;
}

bool Numerical::simplex(const Vector<double>& values, const Vector<int>& entryRows,
                        const Vector<int>& entryColumns, const Vector<double>& rowLower,
                        const Vector<double>& rowUpper, const Vector<double>& costs, const Vector<int>& rowTypes,
                        const Vector<double>& columnLower, const Vector<double>& columnUpper, double& objective,
                        Vector<double>& primal, Vector<double>& duals, SimplexProblem& kept, bool fromBasis) {
    int n = primal.size();
    int m = duals.size();
    const bool same = fromBasis && kept.problem_ != nullptr && glp_get_num_cols(kept.problem_) == n &&
                      glp_get_num_rows(kept.problem_) == m && sameValues(kept.values_, values) &&
                      sameValues(kept.entryRows_, entryRows) && sameValues(kept.entryColumns_, entryColumns) &&
                      sameValues(kept.rowLower_, rowLower) && sameValues(kept.rowUpper_, rowUpper) &&
                      sameValues(kept.rowTypes_, rowTypes) && sameValues(kept.columnLower_, columnLower) &&
                      sameValues(kept.columnUpper_, columnUpper);
    if (!same) {
        kept.release();
        if (n < 1 || m < 1) return true;
        kept.problem_ = buildProblem(arrays(values, entryRows, entryColumns, rowLower, rowUpper, costs, rowTypes,
                                            columnLower, columnUpper, n, m));
        copyValues(kept.values_, values);
        copyValues(kept.entryRows_, entryRows);
        copyValues(kept.entryColumns_, entryColumns);
        copyValues(kept.rowLower_, rowLower);
        copyValues(kept.rowUpper_, rowUpper);
        copyValues(kept.rowTypes_, rowTypes);
        copyValues(kept.columnLower_, columnLower);
        copyValues(kept.columnUpper_, columnUpper);
    } else {
        for (int j = 1; j <= n; ++j) glp_set_obj_coef(kept.problem_, j, costs[j - 1]);
    }
    return solveProblem(kept.problem_, objective, primal, duals);
}

void Numerical::simplex(const LinearProgramme& programme, const std::vector<double>& again, LinearSolution& first,
                        LinearSolution& second) {
    const int n = static_cast<int>(programme.costs.size());
    const int m = static_cast<int>(programme.rowTypes.size());
    first.failed = second.failed = true;
    first.objective = second.objective = 0.0;
    if (n < 1 || m < 1) return;
    const bool twice = static_cast<int>(again.size()) == n;
    // Everything that may throw comes before the GLPK problem exists.
    first.primal.assign(static_cast<std::size_t>(n), 0.0);
    first.duals.assign(static_cast<std::size_t>(m), 0.0);
    second.primal.assign(twice ? static_cast<std::size_t>(n) : 0, 0.0);
    second.duals.assign(twice ? static_cast<std::size_t>(m) : 0, 0.0);
    const Arrays a{n,
                   m,
                   static_cast<int>(programme.entryRows.size()),
                   programme.values.data(),
                   programme.entryRows.data(),
                   programme.entryColumns.data(),
                   programme.rowLower.data(),
                   programme.rowUpper.data(),
                   programme.costs.data(),
                   programme.rowTypes.data(),
                   programme.columnLower.data(),
                   programme.columnUpper.data()};
    glp_prob* problem = buildProblem(a);
    first.failed = solveProblem(problem, first.objective, first.primal.data(), n, first.duals.data(), m);
    if (!first.failed && twice) {
        for (int j = 1; j <= n; ++j) glp_set_obj_coef(problem, j, again[static_cast<std::size_t>(j) - 1]);
        second.failed = solveProblem(problem, second.objective, second.primal.data(), n, second.duals.data(), m);
    }
    glp_delete_prob(problem);
}

void Numerical::releaseThread() { glp_free_env(); }

bool Numerical::minimize(const Dfpmin::Callback& objective, const Dfpmin::Callback& gradient,
                         const Vector<double>& start, const Vector<double>& lower, const Vector<double>& upper,
                         Vector<double>& x, double& f) {
    int n = start.size();
    x.resize(n);
    for (int i = 0; i < n; ++i) x[i] = start[i];
    return Dfpmin::dfpminb(n, x.data_, lower.data_, upper.data_, GRADIENT_TOLERANCE, f, objective, gradient);
}

#ifndef QORWIN_X86
struct LuMemory::State {
    Eigen::SparseLU<Eigen::SparseMatrix<double, Eigen::ColMajor, int>, Eigen::COLAMDOrdering<int>> lu;
    std::vector<int> starts, indices;
    bool analysed = false;
};
#else
struct LuMemory::State {};
#endif

LuMemory::LuMemory() = default;
LuMemory::~LuMemory() = default;

bool Numerical::solve(int n, const std::vector<int>& rows, const std::vector<int>& columns,
                      const std::vector<double>& values, std::vector<double>& b, LuMemory* memory) {
    if (n < 0 || static_cast<int>(b.size()) != n || rows.size() != columns.size() || rows.size() != values.size())
        return true;
    for (std::size_t k = 0; k < rows.size(); ++k)
        if (rows[k] < 0 || rows[k] >= n || columns[k] < 0 || columns[k] >= n) return true;
    if (n == 0) return false;
#ifndef QORWIN_X86
    using Sparse = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;
    std::vector<Eigen::Triplet<double, int>> entries;
    entries.reserve(rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) entries.emplace_back(rows[k], columns[k], values[k]);
    Sparse A(n, n);
    A.setFromTriplets(entries.begin(), entries.end());
    A.makeCompressed();
    using Lu = Eigen::SparseLU<Sparse, Eigen::COLAMDOrdering<int>>;
    Lu local;
    Lu* factor = &local;
    if (memory) {
        if (!memory->state_) memory->state_ = std::make_unique<LuMemory::State>();
        LuMemory::State& state = *memory->state_;
        factor = &state.lu;
        const int* outer = A.outerIndexPtr();
        const int* inner = A.innerIndexPtr();
        const std::size_t count = static_cast<std::size_t>(A.nonZeros());
        const bool same = state.analysed && state.starts.size() == static_cast<std::size_t>(n) + 1 &&
                          state.indices.size() == count && std::equal(outer, outer + n + 1, state.starts.begin()) &&
                          std::equal(inner, inner + count, state.indices.begin());
        if (!same) {
            state.analysed = false;
            state.lu.analyzePattern(A);
            state.starts.assign(outer, outer + n + 1);
            state.indices.assign(inner, inner + count);
            state.analysed = true;
        }
        state.lu.factorize(A);
    } else {
        local.compute(A);
    }
    Lu& lu = *factor;
    if (lu.info() != Eigen::Success) return true;
    const Eigen::Map<const Eigen::VectorXd> rhs(b.data(), n);
    const Eigen::VectorXd x = lu.solve(rhs);
    if (lu.info() != Eigen::Success) return true;
    for (int i = 0; i < n; ++i) b[static_cast<std::size_t>(i)] = x[i];
    return false;
#else
    // Dense: row-major n x n, elimination with row exchanges, then back substitution. Nothing is kept.
    (void)memory;
    const std::size_t size = static_cast<std::size_t>(n);
    std::vector<double> a(size * size, 0.0);
    for (std::size_t k = 0; k < rows.size(); ++k)
        a[static_cast<std::size_t>(rows[k]) * size + static_cast<std::size_t>(columns[k])] += values[k];
    std::vector<double> x(b);
    for (std::size_t c = 0; c < size; ++c) {
        std::size_t e = c;
        double best = 0.0;
        for (std::size_t j = c; j < size; ++j) {
            const double magnitude = std::fabs(a[j * size + c]);
            if (magnitude > best) {
                best = magnitude;
                e = j;
            }
        }
        if (!(best > 0.0)) return true;
        if (e != c) {
            for (std::size_t k = c; k < size; ++k) std::swap(a[c * size + k], a[e * size + k]);
            std::swap(x[c], x[e]);
        }
        const double pivot = a[c * size + c];
        for (std::size_t j = c + 1; j < size; ++j) {
            const double f = a[j * size + c] / pivot;
            if (f == 0.0) continue;
            for (std::size_t k = c + 1; k < size; ++k) a[j * size + k] -= f * a[c * size + k];
            x[j] -= f * x[c];
        }
    }
    for (std::size_t c = size; c-- > 0;) {
        double sum = x[c];
        for (std::size_t k = c + 1; k < size; ++k) sum -= a[c * size + k] * x[k];
        x[c] = sum / a[c * size + c];
    }
    b = x;
    return false;
#endif
}

bool Numerical::inverse(Matrix1<double>& a, Matrix1<double>& result) {
    Matrix1<double> work(a);
    result.inverse(work);
    if (result.count_ == 0) return false;
    return isMarker(result.data_[0], 2147483647.0);
}

}  // namespace kelo

#include "truss/Numerical.h"

#include <glpk.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>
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

// The arrays of a programme as the gateway reads them (see Numerical::simplex), and the powers of two GLPK
// gets its bounds and costs scaled by (see Numerical::scaleOf).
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
    ProgrammeScale scale{};

    // What GLPK is handed: a bound or a cost times its power of two (exact; the value itself at 0).
    double bound(double value) const { return std::ldexp(value, scale.bounds); }
    double cost(double value) const { return std::ldexp(value, scale.costs); }
    // What GLPK's solution means in the programme's own terms.
    double primal(double value) const { return std::ldexp(value, -scale.bounds); }
    double dual(double value) const { return std::ldexp(value, -scale.costs); }
    double objective(double value) const { return std::ldexp(value, -scale.bounds - scale.costs); }
};

// The largest magnitude of the bounds a programme's rows and columns use, and that of its costs.
void largestMagnitudes(const Arrays& a, double& bounds, double& costs) {
    bounds = costs = 0.0;
    auto take = [](double& largest, double value) {
        if (std::isfinite(value)) largest = std::max(largest, std::fabs(value));
    };
    for (int i = 0; i < a.rows; ++i) {
        const int kind = rowKind(a.rowTypes[i]);
        if (kind == GLP_LO || kind == GLP_DB || kind == GLP_FX) take(bounds, a.rowLower[i]);
        if (kind == GLP_UP || kind == GLP_DB || kind == GLP_FX) take(bounds, a.rowUpper[i]);
    }
    for (int j = 0; j < a.columns; ++j) {
        const int kind = columnKind(a.columnLower[j], a.columnUpper[j]);
        if (kind == GLP_LO || kind == GLP_DB || kind == GLP_FX) take(bounds, a.columnLower[j]);
        if (kind == GLP_UP || kind == GLP_DB || kind == GLP_FX) take(bounds, a.columnUpper[j]);
        take(costs, a.costs[j]);
    }
}

// How far a row is beyond its bound, relative to the bound: the excess over the bound's magnitude, and for a
// bound of 0 any excess at all counts as the largest.
double relativeExcess(double excess, double bound) {
    const double size = std::fabs(bound);
    return size > 0.0 ? excess / size : excess > 0.0 ? std::numeric_limits<double>::max() : 0.0;
}

Arrays& scaled(Arrays& a) {
    double bounds, costs;
    largestMagnitudes(a, bounds, costs);
    a.scale = Numerical::scaleOf(bounds, costs);
    return a;
}

// The triplets as GLPK reads them, from position 1. Made before any GLPK call: nothing that owns memory may
// live inside the guarded calls below.
struct Triplets {
    std::vector<int> ia, ja;
    std::vector<double> ar;
    explicit Triplets(const Arrays& a)
        : ia(static_cast<std::size_t>(a.entries) + 1, 0),
          ja(static_cast<std::size_t>(a.entries) + 1, 0),
          ar(static_cast<std::size_t>(a.entries) + 1, 0.0) {
        for (int k = 0; k < a.entries; ++k) {
            ia[static_cast<std::size_t>(k) + 1] = a.entryRows[k];
            ja[static_cast<std::size_t>(k) + 1] = a.entryColumns[k];
            ar[static_cast<std::size_t>(k) + 1] = a.values[k];
        }
    }
};

// The arrays of a programme held in vectors.
Arrays arraysOf(const LinearProgramme& p) {
    Arrays a{static_cast<int>(p.costs.size()),
                  static_cast<int>(p.rowTypes.size()),
                  static_cast<int>(p.entryRows.size()),
                  p.values.data(),
                  p.entryRows.data(),
                  p.entryColumns.data(),
                  p.rowLower.data(),
                  p.rowUpper.data(),
                  p.costs.data(),
                  p.rowTypes.data(),
                  p.columnLower.data(),
                  p.columnUpper.data()};
    return scaled(a);
}

// ---- GLPK's failures ----
// GLPK ends the process on an internal error, running out of memory among them, unless an error hook leaves
// by a long jump; its environment (every problem of the thread with it) must then be freed. Every GLPK call
// therefore runs inside guarded(), whose work holds nothing that a jump could skip the destruction of.

struct GlpkCall {
    std::jmp_buf jump;
    char said[200];   // the end of what GLPK last printed: the reason of a failure
    std::size_t length;
    bool abandoned;   // the thread's work was abandoned during the call
};
thread_local GlpkCall glpkCall;

int heard(void* info, const char* text) {
    GlpkCall& call = *static_cast<GlpkCall*>(info);
    const std::size_t size = std::strlen(text);
    if (call.length + size + 1 > sizeof call.said) call.length = 0;
    for (std::size_t k = 0; k < size && call.length + 1 < sizeof call.said; ++k) call.said[call.length++] = text[k];
    call.said[call.length] = '\0';
    Numerical::pulse();
    // Work abandoned leaves the solve here, as a failure of GLPK leaves it.
    if (Numerical::abandoned()) {
        call.abandoned = true;
        std::longjmp(call.jump, 1);
    }
    return 1;   // nothing reaches the terminal
}

[[noreturn]] void glpkFailed(void* info) { std::longjmp(static_cast<GlpkCall*>(info)->jump, 1); }

// The memory GLPK may take on one thread, in megabytes: three quarters of what the process may have (its
// address-space and data limits, and the machine's memory).
int glpkMemoryLimit() {
    if (Numerical::glpkMemoryLimit_ > 0) return Numerical::glpkMemoryLimit_;
    std::uint64_t bytes = std::numeric_limits<std::uint64_t>::max();
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) bytes = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit limit{};
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            bytes = std::min<std::uint64_t>(bytes, limit.rlim_cur);
    }
    const std::uint64_t megabytes = bytes / 4 * 3 >> 20;
    return static_cast<int>(std::clamp<std::uint64_t>(megabytes, 1, std::numeric_limits<int>::max()));
}

// Runs `work` (GLPK calls on plain data only) under the error hook. True when it ran to its end. False when
// GLPK failed inside it: the thread's GLPK environment is freed, with every problem it held. A failure for
// want of memory throws std::bad_alloc instead, as any allocation of the program does.
template <class Work>
bool guarded(Work& work) {
    const int started = glp_init_env();
    if (started == 2) throw std::bad_alloc();
    if (started != 0 && started != 1) return false;
    GlpkCall& call = glpkCall;
    call.length = 0;
    call.said[0] = '\0';
    call.abandoned = false;
    glp_term_hook(heard, &call);
    glp_error_hook(glpkFailed, &call);
    if (setjmp(call.jump) == 0) {
        glp_mem_limit(glpkMemoryLimit());
        work();
        glp_error_hook(nullptr, nullptr);
        glp_term_hook(nullptr, nullptr);
        return true;
    }
    glp_free_env();
    if (call.abandoned) throw Numerical::Abandoned();
    if (std::strstr(call.said, "memory") != nullptr) throw std::bad_alloc();
    return false;
}

// A new GLPK problem of the programme.
glp_prob* buildProblem(const Arrays& a, const Triplets& t) {
    glp_prob* problem = glp_create_prob();
    glp_set_obj_dir(problem, GLP_MIN);
    glp_add_cols(problem, a.columns);
    for (int j = 1; j <= a.columns; ++j) {
        glp_set_obj_coef(problem, j, a.cost(a.costs[j - 1]));
        double lower = a.columnLower[j - 1];
        double upper = a.columnUpper[j - 1];
        glp_set_col_bnds(problem, j, columnKind(lower, upper), a.bound(lower), a.bound(upper));
    }
    glp_add_rows(problem, a.rows);
    for (int i = 1; i <= a.rows; ++i)
        glp_set_row_bnds(problem, i, rowKind(a.rowTypes[i - 1]), a.bound(a.rowLower[i - 1]),
                         a.bound(a.rowUpper[i - 1]));
    glp_load_matrix(problem, a.entries, t.ia.data(), t.ja.data(), t.ar.data());
    return problem;
}

// The most simplex iterations one solve may take. A sound solve of these programmes takes fewer iterations than
// it has rows and columns; a degenerate one can cycle among bases of equal cost and never end. With the bound
// such a solve ends as failed, and the next way of solving it (or the caller's fresh start) takes over.
int iterationLimit(long rows, long columns) {
    const long limit = 10 * (rows + columns) + 1000;
    return limit > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(limit);
}

// GLPK's terminal output is its only call back during a solve: while this thread has a pulse, or work that may
// be abandoned, the solver reports about every tenth of a second, and each report (never printed: the guard's
// hook hears it) gives the host its pulse and asks whether the work is abandoned.
class PulseDuringSolve {
public:
    explicit PulseDuringSolve(glp_smcp& parameters) {
        if (!Numerical::pulse_ && !Numerical::abandon_) return;
        parameters.msg_lev = GLP_MSG_ON;
        parameters.out_frq = 100;
        parameters.out_dly = 0;
    }
    PulseDuringSolve(const PulseDuringSolve&) = delete;
    PulseDuringSolve& operator=(const PulseDuringSolve&) = delete;
};

// One way of solving the problem; 0 when the solver ended without an error code.
int attempt(glp_prob* problem, const glp_smcp& base, Numerical::Attempt kind) {
    if (Numerical::refuseAttempt_ && Numerical::refuseAttempt_(kind)) return GLP_EFAIL;
    glp_smcp parameters = base;
    switch (kind) {
        case Numerical::Attempt::plain: return glp_simplex(problem, &parameters);
        case Numerical::Attempt::exact: return glp_exact(problem, &parameters);
        case Numerical::Attempt::scaled:
            glp_scale_prob(problem, GLP_SF_AUTO);
            glp_std_basis(problem);
            return glp_simplex(problem, &parameters);
        case Numerical::Attempt::dual:
            glp_std_basis(problem);
            parameters.meth = GLP_DUALP;
            return glp_simplex(problem, &parameters);
        case Numerical::Attempt::presolved:
            parameters.presolve = GLP_ON;
            return glp_simplex(problem, &parameters);
    }
    return GLP_EFAIL;
}

// Solves the problem and reads the n primal and m dual values back; true on failure. When the simplex method
// fails (an error code, not a verdict of infeasible or unbounded), it is tried again: in exact arithmetic on a
// small programme only, whose cost stays small, and then in floating point with the problem scaled from a
// fresh basis, with the dual method, and after presolving. When every way fails, the programme counts as
// not solved and a line says so.
bool solveProblem(glp_prob* problem, const Arrays& a, double& objective, double* primal, double* duals) {
    const int n = a.columns, m = a.rows;
    glp_smcp parameters;
    glp_init_smcp(&parameters);
    parameters.msg_lev = GLP_MSG_OFF;
    parameters.tol_dj = 1e-9;
    parameters.it_lim = iterationLimit(m, n);
    const PulseDuringSolve pulse(parameters);
    using Attempt = Numerical::Attempt;
    int code = attempt(problem, parameters, Attempt::plain);
    if (code != 0 && static_cast<long>(n) + m <= Numerical::EXACT_LIMIT)
        code = attempt(problem, parameters, Attempt::exact);
    for (Attempt retry : {Attempt::scaled, Attempt::dual, Attempt::presolved})
        if (code != 0) code = attempt(problem, parameters, retry);
    if (code != 0)
        std::fprintf(stderr, "simplex: programme of %d rows and %d columns not solved (code %d)\n", m, n, code);
    // A solver that ends without an error code may still have found the programme infeasible or unbounded;
    // only an optimal solution has values worth reading.
    bool failed = code != 0 || glp_get_status(problem) != GLP_OPT;

    objective = a.objective(glp_get_obj_val(problem));
    for (int j = 1; j <= n; ++j) primal[j - 1] = a.primal(glp_get_col_prim(problem, j));
    for (int i = 1; i <= m; ++i) duals[i - 1] = a.dual(glp_get_row_dual(problem, i));
    return failed;
}

// Builds, solves, reads and deletes a problem of the programme under the guard; true on failure.
bool solveFresh(const Arrays& a, const Triplets& t, double& objective, double* primal, double* duals) {
    bool failed = true;
    std::string writeTo;
    writeTo.swap(Numerical::writeProgrammeTo_);
    auto work = [&] {
        glp_prob* problem = buildProblem(a, t);
        if (!writeTo.empty()) glp_write_mps(problem, GLP_MPS_FILE, nullptr, writeTo.c_str());
        failed = solveProblem(problem, a, objective, primal, duals);
        glp_delete_prob(problem);
    };
    if (!guarded(work)) return true;
    return failed;
}

}  // namespace

void Numerical::pulse() {
    if (!pulse_) return;
    try {
        pulse_();
    } catch (...) {
    }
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
    Arrays a{n,           m,           entryRows.size(), values.data_,      entryRows.data_,  entryColumns.data_,
             rowLower.data_, rowUpper.data_, costs.data_,      rowTypes.data_, columnLower.data_, columnUpper.data_};
    const Triplets t(scaled(a));
    return solveFresh(a, t, objective, primal.data_, duals.data_);
}

void Numerical::simplex(const LinearProgramme& programme, const std::vector<double>& again, LinearSolution& first,
                        LinearSolution& second, const std::function<bool(const LinearSolution&)>& againWhen) {
    const int n = static_cast<int>(programme.costs.size());
    const int m = static_cast<int>(programme.rowTypes.size());
    first.failed = second.failed = true;
    first.objective = second.objective = 0.0;
    if (n < 1 || m < 1) return;
    const bool twice = static_cast<int>(again.size()) == n;
    first.primal.assign(static_cast<std::size_t>(n), 0.0);
    first.duals.assign(static_cast<std::size_t>(m), 0.0);
    second.primal.clear();
    second.duals.clear();
    Arrays a = arraysOf(programme);
    const Triplets t(a);
    first.failed = solveFresh(a, t, first.objective, first.primal.data(), first.duals.data());
    if (!first.failed && twice && (!againWhen || againWhen(first))) {
        // A programme of its own, solved from the start: a basis carried over from the first solve may end at
        // another of the optimal vertices of a degenerate programme.
        second.primal.assign(static_cast<std::size_t>(n), 0.0);
        second.duals.assign(static_cast<std::size_t>(m), 0.0);
        a.costs = again.data();
        scaled(a);
        second.failed = solveFresh(a, t, second.objective, second.primal.data(), second.duals.data());
    }
}

static_assert(LinearBasis::basic == GLP_BS);

namespace {

void readSolution(glp_prob* problem, const Arrays& a, LinearSolution& out) {
    out.objective = a.objective(glp_get_obj_val(problem));
    for (std::size_t j = 0; j < out.primal.size(); ++j)
        out.primal[j] = a.primal(glp_get_col_prim(problem, static_cast<int>(j) + 1));
    for (std::size_t i = 0; i < out.duals.size(); ++i)
        out.duals[i] = a.dual(glp_get_row_dual(problem, static_cast<int>(i) + 1));
}

// The nonbasic status a column not in the kept basis starts with, from its kind of bounds.
int nonbasic(int kind) {
    switch (kind) {
        case GLP_FR: return GLP_NF;
        case GLP_UP: return GLP_NU;
        case GLP_FX: return GLP_NS;
        default: return GLP_NL;
    }
}

}  // namespace

void Numerical::simplexKeeping(const LinearProgramme& programme, const std::vector<long long>& rowKeys,
                               const std::vector<long long>& columnKeys, LinearBasis& basis, LinearSolution& out) {
    basis.rows.clear();
    basis.columns.clear();
    const Arrays a = arraysOf(programme);
    out.failed = true;
    if (a.columns < 1 || a.rows < 1 || static_cast<int>(rowKeys.size()) != a.rows ||
        static_cast<int>(columnKeys.size()) != a.columns)
        return;
    out.primal.assign(static_cast<std::size_t>(a.columns), 0.0);
    out.duals.assign(static_cast<std::size_t>(a.rows), 0.0);
    std::vector<int> rowStatus(static_cast<std::size_t>(a.rows)), columnStatus(static_cast<std::size_t>(a.columns));
    const Triplets t(a);
    bool failed = true;
    auto work = [&] {
        glp_prob* problem = buildProblem(a, t);
        failed = solveProblem(problem, a, out.objective, out.primal.data(), out.duals.data());
        for (int i = 1; i <= a.rows; ++i) rowStatus[static_cast<std::size_t>(i) - 1] = glp_get_row_stat(problem, i);
        for (int j = 1; j <= a.columns; ++j)
            columnStatus[static_cast<std::size_t>(j) - 1] = glp_get_col_stat(problem, j);
        glp_delete_prob(problem);
    };
    if (!guarded(work) || failed) return;
    out.failed = false;
    for (std::size_t i = 0; i < rowKeys.size(); ++i) basis.rows[rowKeys[i]] = rowStatus[i];
    for (std::size_t j = 0; j < columnKeys.size(); ++j) basis.columns[columnKeys[j]] = columnStatus[j];
}

void Numerical::simplexFrom(const LinearProgramme& programme, const std::vector<long long>& rowKeys,
                            const std::vector<long long>& columnKeys, const LinearBasis& basis, LinearSolution& out,
                            LinearBasis* keep) {
    const Arrays a = arraysOf(programme);
    out.failed = true;
    if (a.columns < 1 || a.rows < 1 || static_cast<int>(rowKeys.size()) != a.rows ||
        static_cast<int>(columnKeys.size()) != a.columns)
        return;
    out.primal.assign(static_cast<std::size_t>(a.columns), 0.0);
    out.duals.assign(static_cast<std::size_t>(a.rows), 0.0);

    // The statuses to start from. A basis needs one basic variable per row: where columns basic in the kept
    // basis are gone, as many nonbasic rows are made basic, the first ones met.
    std::vector<int> rowStatus(static_cast<std::size_t>(a.rows)), columnStatus(static_cast<std::size_t>(a.columns));
    int basic = 0;
    for (int i = 0; i < a.rows; ++i) {
        const auto found = basis.rows.find(rowKeys[static_cast<std::size_t>(i)]);
        int status = found == basis.rows.end() ? GLP_BS : found->second;
        if (status != GLP_BS) {
            // The row's kind of bounds decides where a nonbasic row may sit.
            const int kind = rowKind(a.rowTypes[i]);
            if (kind == GLP_FR) status = GLP_BS;
            else if (kind == GLP_FX) status = GLP_NS;
            else if (kind == GLP_LO) status = GLP_NL;
            else if (kind == GLP_UP) status = GLP_NU;
        }
        rowStatus[static_cast<std::size_t>(i)] = status;
        basic += status == GLP_BS ? 1 : 0;
    }
    for (int j = 0; j < a.columns; ++j) {
        const int kind = columnKind(a.columnLower[j], a.columnUpper[j]);
        const auto found = basis.columns.find(columnKeys[static_cast<std::size_t>(j)]);
        int status = found == basis.columns.end() ? nonbasic(kind) : found->second;
        if (status != GLP_BS && kind == GLP_FR) status = GLP_NF;
        if (status != GLP_BS && kind == GLP_FX) status = GLP_NS;
        columnStatus[static_cast<std::size_t>(j)] = status;
        basic += status == GLP_BS ? 1 : 0;
    }
    for (int i = 0; i < a.rows && basic < a.rows; ++i)
        if (rowStatus[static_cast<std::size_t>(i)] != GLP_BS) {
            rowStatus[static_cast<std::size_t>(i)] = GLP_BS;
            ++basic;
        }
    if (basic != a.rows) return;

    const Triplets t(a);
    bool failed = true;
    auto work = [&] {
        glp_prob* problem = buildProblem(a, t);
        for (int i = 1; i <= a.rows; ++i) glp_set_row_stat(problem, i, rowStatus[static_cast<std::size_t>(i) - 1]);
        for (int j = 1; j <= a.columns; ++j)
            glp_set_col_stat(problem, j, columnStatus[static_cast<std::size_t>(j) - 1]);
        glp_smcp parameters;
        glp_init_smcp(&parameters);
        parameters.msg_lev = GLP_MSG_OFF;
        parameters.meth = GLP_DUALP;
        parameters.it_lim = iterationLimit(a.rows, a.columns);
        const PulseDuringSolve pulse(parameters);
        const int code = glp_simplex(problem, &parameters);
        failed = code != 0 || glp_get_status(problem) != GLP_OPT;
        if (!failed) readSolution(problem, a, out);
        if (!failed && keep) {
            for (int i = 1; i <= a.rows; ++i) rowStatus[static_cast<std::size_t>(i) - 1] = glp_get_row_stat(problem, i);
            for (int j = 1; j <= a.columns; ++j)
                columnStatus[static_cast<std::size_t>(j) - 1] = glp_get_col_stat(problem, j);
        }
        glp_delete_prob(problem);
    };
    if (!guarded(work) || failed) return;
    out.failed = false;
    if (keep) {
        keep->rows.clear();
        keep->columns.clear();
        for (std::size_t i = 0; i < rowKeys.size(); ++i) keep->rows[rowKeys[i]] = rowStatus[i];
        for (std::size_t j = 0; j < columnKeys.size(); ++j) keep->columns[columnKeys[j]] = columnStatus[j];
    }
}

void Numerical::simplexGrowing(const LinearProgramme& programme, const std::vector<char>& start, std::size_t step,
                               LinearSolution& out, const std::vector<long long>* rowKeys,
                               const std::vector<long long>* columnKeys, LinearBasis* keep, int* rounds) {
    const Arrays a = arraysOf(programme);
    const bool keys = rowKeys && columnKeys && keep;
    if (rounds) *rounds = 0;
    auto whole = [&] {
        if (keys) {
            simplexKeeping(programme, *rowKeys, *columnKeys, *keep, out);
            return;
        }
        LinearSolution unused;
        simplex(programme, {}, out, unused);
    };
    if (a.columns < 1 || a.rows < 1 || start.size() != static_cast<std::size_t>(a.rows) || step == 0 ||
        (keys && (static_cast<int>(rowKeys->size()) != a.rows || static_cast<int>(columnKeys->size()) != a.columns)))
        return whole();
    const auto m = static_cast<std::size_t>(a.rows);
    const auto n = static_cast<std::size_t>(a.columns);

    // The entries row by row, as a row is added to GLPK (positions from 1).
    std::vector<int> rowStart(m + 1, 0);
    for (int e = 0; e < a.entries; ++e) {
        const int r = a.entryRows[e];
        if (r < 1 || r > a.rows || a.entryColumns[e] < 1 || a.entryColumns[e] > a.columns) return whole();
        ++rowStart[static_cast<std::size_t>(r)];
    }
    std::size_t longest = 0;
    for (std::size_t r = 0; r < m; ++r) {
        longest = std::max(longest, static_cast<std::size_t>(rowStart[r + 1]));
        rowStart[r + 1] += rowStart[r];
    }
    std::vector<int> rowColumns(static_cast<std::size_t>(a.entries));
    std::vector<double> rowValues(static_cast<std::size_t>(a.entries));
    {
        std::vector<int> next(rowStart.begin(), rowStart.end() - 1);
        for (int e = 0; e < a.entries; ++e) {
            const auto at = static_cast<std::size_t>(next[static_cast<std::size_t>(a.entryRows[e]) - 1]++);
            rowColumns[at] = a.entryColumns[e];
            rowValues[at] = a.values[e];
        }
    }

    // Everything the rounds use is made here: nothing that owns memory may be made inside the guarded work.
    std::vector<int> order;            // the programme row of each GLPK row
    order.reserve(m);
    std::vector<char> inside(m, 0);
    std::vector<int> index(longest + 1, 0);
    std::vector<double> value(longest + 1, 0.0);
    std::vector<double> x(n, 0.0);
    std::vector<std::pair<double, int>> broken;
    broken.reserve(m);
    std::vector<int> rowStatus(m, GLP_BS), columnStatus(n, GLP_NF);
    out.failed = true;
    out.primal.assign(n, 0.0);
    out.duals.assign(m, 0.0);
    bool solved = false;
    int made = 0;

    auto addRows = [&](glp_prob* problem, std::size_t from) {
        glp_add_rows(problem, static_cast<int>(order.size() - from));
        for (std::size_t i = from; i < order.size(); ++i) {
            const auto r = static_cast<std::size_t>(order[i]);
            const int row = static_cast<int>(i) + 1;
            glp_set_row_bnds(problem, row, rowKind(a.rowTypes[r]), a.bound(a.rowLower[r]), a.bound(a.rowUpper[r]));
            int length = 0;
            for (int k = rowStart[r]; k < rowStart[r + 1]; ++k) {
                ++length;
                index[static_cast<std::size_t>(length)] = rowColumns[static_cast<std::size_t>(k)];
                value[static_cast<std::size_t>(length)] = rowValues[static_cast<std::size_t>(k)];
            }
            glp_set_mat_row(problem, row, length, index.data(), value.data());
        }
    };
    auto work = [&] {
        glp_prob* problem = glp_create_prob();
        glp_set_obj_dir(problem, GLP_MIN);
        glp_add_cols(problem, a.columns);
        for (int j = 1; j <= a.columns; ++j) {
            glp_set_obj_coef(problem, j, a.cost(a.costs[j - 1]));
            const int kind = columnKind(a.columnLower[j - 1], a.columnUpper[j - 1]);
            glp_set_col_bnds(problem, j, kind, a.bound(a.columnLower[j - 1]), a.bound(a.columnUpper[j - 1]));
        }
        for (std::size_t r = 0; r < m; ++r)
            if (start[r]) {
                inside[r] = 1;
                order.push_back(static_cast<int>(r));
            }
        addRows(problem, 0);
        glp_smcp parameters;
        glp_init_smcp(&parameters);
        parameters.msg_lev = GLP_MSG_OFF;
        parameters.tol_dj = 1e-9;
        parameters.it_lim = iterationLimit(static_cast<long>(m), static_cast<long>(n));
        const PulseDuringSolve pulse(parameters);
        for (;;) {
            ++made;
            if (glp_simplex(problem, &parameters) != 0 || glp_get_status(problem) != GLP_OPT) break;
            // Every row left out, measured against the solution; a row breaks when it is beyond a bound by more
            // than a billionth of the bound, whatever the bound's size (a bound of 0 by anything at all).
            for (std::size_t j = 0; j < n; ++j) x[j] = a.primal(glp_get_col_prim(problem, static_cast<int>(j) + 1));
            broken.clear();
            for (std::size_t r = 0; r < m; ++r) {
                if (inside[r]) continue;
                double s = 0.0;
                for (int k = rowStart[r]; k < rowStart[r + 1]; ++k)
                    s += rowValues[static_cast<std::size_t>(k)] *
                         x[static_cast<std::size_t>(rowColumns[static_cast<std::size_t>(k)]) - 1];
                const int kind = rowKind(a.rowTypes[r]);
                double beyond = 0.0;
                if ((kind == GLP_UP || kind == GLP_DB || kind == GLP_FX) && s > a.rowUpper[r])
                    beyond = relativeExcess(s - a.rowUpper[r], a.rowUpper[r]);
                if ((kind == GLP_LO || kind == GLP_DB || kind == GLP_FX) && s < a.rowLower[r])
                    beyond = relativeExcess(a.rowLower[r] - s, a.rowLower[r]);
                if (!std::isfinite(s)) beyond = std::numeric_limits<double>::max();
                if (beyond > 1e-9) broken.emplace_back(beyond, static_cast<int>(r));
            }
            if (broken.empty()) {
                solved = true;
                break;
            }
            // The most broken rows join, in the programme's order.
            if (broken.size() > step) {
                std::nth_element(broken.begin(), broken.begin() + static_cast<std::ptrdiff_t>(step), broken.end(),
                                 [](const auto& p, const auto& q) { return p.first > q.first; });
                broken.resize(step);
            }
            std::sort(broken.begin(), broken.end(), [](const auto& p, const auto& q) { return p.second < q.second; });
            const std::size_t from = order.size();
            for (const auto& b : broken) {
                inside[static_cast<std::size_t>(b.second)] = 1;
                order.push_back(b.second);
            }
            addRows(problem, from);
            // The rows added are basic: the basis stays dual feasible, and the dual method goes on from it.
            parameters.meth = GLP_DUALP;
        }
        if (solved) {
            out.objective = a.objective(glp_get_obj_val(problem));
            for (std::size_t j = 0; j < n; ++j)
                out.primal[j] = a.primal(glp_get_col_prim(problem, static_cast<int>(j) + 1));
            for (std::size_t i = 0; i < order.size(); ++i) {
                const auto r = static_cast<std::size_t>(order[i]);
                out.duals[r] = a.dual(glp_get_row_dual(problem, static_cast<int>(i) + 1));
                rowStatus[r] = glp_get_row_stat(problem, static_cast<int>(i) + 1);
            }
            for (std::size_t j = 0; j < n; ++j) columnStatus[j] = glp_get_col_stat(problem, static_cast<int>(j) + 1);
        }
        glp_delete_prob(problem);
    };
    if (!guarded(work) || !solved) {
        std::fill(out.duals.begin(), out.duals.end(), 0.0);
        return whole();
    }
    out.failed = false;
    if (rounds) *rounds = made;
    if (keys) {
        keep->rows.clear();
        keep->columns.clear();
        for (std::size_t i = 0; i < m; ++i) keep->rows[(*rowKeys)[i]] = rowStatus[i];
        for (std::size_t j = 0; j < n; ++j) keep->columns[(*columnKeys)[j]] = columnStatus[j];
    }
}

ProgrammeScale Numerical::scaleOf(double largestBound, double largestCost) {
    // The power that brings a magnitude outside [from, to] to [target, 2 target).
    auto power = [](double magnitude, double from, double to, int target) {
        if (!(magnitude > 0.0) || !std::isfinite(magnitude) || (magnitude >= from && magnitude <= to)) return 0;
        return std::ilogb(static_cast<double>(target)) - std::ilogb(magnitude);
    };
    ProgrammeScale scale;
    scale.bounds = power(largestBound, BOUNDS_FROM, BOUNDS_TO, BOUND_TARGET);
    scale.costs = power(largestCost, COSTS_FROM, COSTS_TO, 1);
    return scale;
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

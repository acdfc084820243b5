#pragma once

#include <functional>

#include "kelo/core/Matrix1.h"
#include "kelo/core/Vector.h"
#include "truss/Dfpmin.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelo {

// A linear programme in plain arrays, laid out as Numerical::simplex reads it: the constraint entries (values,
// 1-based rows, 1-based columns), row bounds and types, objective coefficients and column bounds. The column
// count is the size of costs, the row count that of rowTypes.
struct LinearProgramme {
    std::vector<double> values;
    std::vector<int> entryRows, entryColumns;
    std::vector<double> rowLower, rowUpper;
    std::vector<int> rowTypes;
    std::vector<double> costs;
    std::vector<double> columnLower, columnUpper;
};

// The statuses of the rows and columns of a programme's basis, by the keys the caller gave them.
struct LinearBasis {
    static constexpr int basic = 1;   // the status of a basic row or column
    std::unordered_map<long long, int> rows, columns;
};

// The powers of two by which the bounds and the costs of a programme are multiplied before GLPK gets them
// (see Numerical::scaleOf).
struct ProgrammeScale {
    int bounds = 0;
    int costs = 0;
};

// What a solve gives back: the failure flag, the objective value, the primal value of each column and the dual
// value of each row.
struct LinearSolution {
    bool failed = true;
    double objective = 0.0;
    std::vector<double> primal, duals;
};

// What the LU solve keeps from one solve to the next: the column ordering and symbolic analysis of the last
// pattern it factorised, used again while the pattern stays (the equilibrium matrix of a geometry pass keeps its
// pattern while the joints move). Only the sparse build keeps anything.
class LuMemory {
public:
    LuMemory();
    ~LuMemory();
    LuMemory(const LuMemory&) = delete;
    LuMemory& operator=(const LuMemory&) = delete;

private:
    friend class Numerical;
    struct State;
    std::unique_ptr<State> state_;
};

// The numerical services the optimization calls: the linear-programme solver (GLPK), the bounded
// quasi-Newton minimiser and the inverse of a dense matrix. Static operations only.
class Numerical {
public:
    // Does nothing; kept for the callers that announce a debugging flag.
    static void initialize(bool) {}

    // Minimises a linear programme with GLPK. In: the constraint entries (values, 1-based rows, 1-based
    // columns), row lower and upper bounds, objective coefficients, row types (0 fixed, 1 upper only, 2 lower
    // only, 3 both, other free), column lower and upper bounds (the kind of each column follows from its
    // bounds: equal bounds fix it, +2147483647.0 as lower and -2147483647.0 as upper mean none). Out: the
    // objective value, the primal value of each column and the dual value of each row. The column count is
    // the size of the primal vector, the row count that of the dual vector, the entry count that of the
    // entry-row vector. Returns true on failure: a solver error that the retries below did not overcome, or a
    // programme without columns or rows, or a solution that is not optimal (infeasible, unbounded), whose
    // values mean nothing. Each call builds and deletes its own GLPK problem.
    static bool simplex(const Vector<double>& values, const Vector<int>& entryRows, const Vector<int>& entryColumns,
                        const Vector<double>& rowLower, const Vector<double>& rowUpper, const Vector<double>& costs,
                        const Vector<int>& rowTypes, const Vector<double>& columnLower,
                        const Vector<double>& columnUpper, double& objective, Vector<double>& primal,
                        Vector<double>& duals);
    // Solves a programme as the first simplex() does and, when `again` holds one cost per column, the first
    // solve did not fail and `againWhen` (when given) wants it of the first solution, solves the programme with
    // those costs as well, as a programme of its own; otherwise `second` is failed and empty. Each solution is
    // bit for bit that of the first simplex() on the same arrays. Any thread may call it: each solve has its
    // own GLPK problem, and GLPK keeps one environment per thread, which stays until the thread calls
    // releaseThread().
    static void simplex(const LinearProgramme& programme, const std::vector<double>& again, LinearSolution& first,
                        LinearSolution& second,
                        const std::function<bool(const LinearSolution&)>& againWhen = nullptr);
    // Solves a programme afresh, as simplex() does, and keeps the statuses of its optimal basis in `basis` by
    // the keys given to its rows and columns (one key per row, one per column).
    static void simplexKeeping(const LinearProgramme& programme, const std::vector<long long>& rowKeys,
                               const std::vector<long long>& columnKeys, LinearBasis& basis, LinearSolution& out);
    // Solves a programme that shares most rows and columns with the one whose basis was kept, starting from
    // that basis (a row or column it does not know of starts basic, or nonbasic, as the added rows and columns
    // of a grown programme do) by the dual method. For the optimum's value only: which optimal vertex it ends
    // at is not that of a fresh solve. Failed when the basis cannot be started from. With `keep`, the basis it
    // ends at is kept there as simplexKeeping keeps it.
    static void simplexFrom(const LinearProgramme& programme, const std::vector<long long>& rowKeys,
                            const std::vector<long long>& columnKeys, const LinearBasis& basis, LinearSolution& out,
                            LinearBasis* keep = nullptr);
    // Solves a programme of many rows over a part of them, as the layout optimizers of large ground structures
    // do: first over the rows flagged in `start`, then, round after round, the rows left out that the solution
    // breaks join in (the most broken first, at most `step` a round) and the grown programme is solved again by
    // the dual method from the basis it has. It ends when the solution keeps every row: its value is then the
    // programme's optimum (the rows left out have zero duals), though the optimal vertex it ends at need not be
    // the one a fresh solve of the whole programme ends at. When the part cannot be solved (unbounded for want
    // of rows, or a failure), the whole programme is solved afresh as simplexKeeping solves it. With keys and
    // `keep`, the optimal basis is kept as simplexKeeping keeps it (the rows left out are basic in it). `rounds`,
    // when given, gets the number of solves made over parts (0: the whole programme was solved).
    static void simplexGrowing(const LinearProgramme& programme, const std::vector<char>& start, std::size_t step,
                               LinearSolution& out, const std::vector<long long>* rowKeys = nullptr,
                               const std::vector<long long>* columnKeys = nullptr, LinearBasis* keep = nullptr,
                               int* rounds = nullptr);
    // GLPK's tolerances are absolute where values are small: a row whose bounds are 3e-5 (the density over the
    // allowable stress in SI units) may be broken by a thousandth of its bound, and a cost of 1e-6 is near its
    // tolerance of optimality. Every programme is therefore handed to GLPK with its bounds multiplied by one
    // power of two and its costs by another, chosen from the largest bound and the largest cost. Bounds times
    // 2^b give primal values times 2^b and the same duals; costs times 2^c give duals times 2^c and the same
    // primal values; the objective takes both. Dividing the powers out again is exact. A largest magnitude
    // inside its window is left as it is (power 0: GLPK gets the programme's own numbers, bit for bit); one
    // outside is brought to [BOUND_TARGET, 2 BOUND_TARGET), resp. [1, 2). The windows hold what data in the
    // usual units give: bounds near 30 (7850 / 260) and costs of 1 or 0.033 (the window's load).
    static constexpr double BOUNDS_FROM = 1.0, BOUNDS_TO = 65536.0;
    static constexpr double COSTS_FROM = 1.0 / 64.0, COSTS_TO = 1048576.0;
    static constexpr int BOUND_TARGET = 16;
    // The powers for a programme whose largest bound and cost are these magnitudes (0 for none).
    static ProgrammeScale scaleOf(double largestBound, double largestCost);

    // Frees the calling thread's GLPK environment; no GLPK problem of the thread may be left.
    static void releaseThread();

    // The ways a programme is solved, in the order they are tried while the solver fails: the simplex method,
    // exact arithmetic (small programmes only), the simplex method on the scaled problem from a fresh basis,
    // the dual method, the simplex method after presolving. A failure of GLPK itself for want of memory throws
    // std::bad_alloc; any other failure of GLPK counts as a failed programme.
    enum class Attempt { plain, exact, scaled, dual, presolved };
    // Exact arithmetic is tried only on programmes of at most this many rows and columns together: its cost
    // grows without a useful bound on large ones.
    static constexpr long EXACT_LIMIT = 400;
    // A test seam: when set, an attempt for which it returns true fails without being made.
    static inline std::function<bool(Attempt)> refuseAttempt_;
    // A developer's seam, for timing other solvers on the same programme: when set, the next programme solved
    // afresh on the thread that set it is first written to that file (free MPS), and the seam is cleared.
    static inline thread_local std::string writeProgrammeTo_;
    // The memory GLPK may use on one thread, in megabytes; 0: three quarters of what the process may have.
    static inline int glpkMemoryLimit_ = 0;

    // The host's pulse: called now and then while this thread is inside a long solve, or waits for a solve on a
    // worker, so that a window can repaint and take a pause request meanwhile (the host paces it). It belongs
    // to the thread that sets it: workers never call it. It must not throw; should it, that is dropped.
    static inline thread_local std::function<void()> pulse_;
    static void pulse();

    // Work of a thread that may be left unfinished: while abandon_ is set on a thread, every solve on it asks it
    // at each report (about every tenth of a second) and, when it answers true, stops there, its GLPK problem
    // and the thread's GLPK environment freed, and throws Abandoned; so do the long loops and waits that ask
    // abandoned(). It belongs to the thread that sets it.
    struct Abandoned {};
    static inline thread_local std::function<bool()> abandon_;
    static bool abandoned() { return abandon_ && abandon_(); }
    // The pulse, then Abandoned when the work is abandoned: for loops that leave nothing half made by stopping.
    static void pulseOrAbandon() {
        pulse();
        if (abandoned()) throw Abandoned();
    }

    // Minimises inside [lower, upper] from start: x is sized to the start point and set to it, then handed to
    // the minimiser with the gradient tolerance 6.055454452393342e-08. False means converged (x the minimum,
    // f its value); a negative f tells that the L-BFGS-B restart produced the result.
    static bool minimize(const Dfpmin::Callback& objective, const Dfpmin::Callback& gradient,
                         const Vector<double>& start, const Vector<double>& lower, const Vector<double>& upper,
                         Vector<double>& x, double& f);

    // result = inverse of a copy of a (a and result may be the same matrix). True when the inverse does not
    // exist: its first entry is then the marker 2147483647.0, as every entry is.
    static bool inverse(Matrix1<double>& a, Matrix1<double>& result);

    // Solves A x = b for the n x n matrix A given by its entries (0-based rows and columns and values; entries
    // at one place add up), by an LU factorisation with partial pivoting: sparse where the build has the
    // sparse solvers, dense in the x86 build. b holds the right-hand side on entry and the solution on return.
    // True when A is singular (a zero pivot) or the entries do not fit n; b is then left as it was. With a
    // memory, the symbolic analysis of an unchanged pattern is taken from it (the solution is the same).
    static bool solve(int n, const std::vector<int>& rows, const std::vector<int>& columns,
                      const std::vector<double>& values, std::vector<double>& b, LuMemory* memory = nullptr);

    // The gradient tolerance of minimize: the cube root of the machine epsilon divided by 100.
    static constexpr double GRADIENT_TOLERANCE = 6.055454452393342e-08;

    Numerical() = delete;
};

}  // namespace kelo

#pragma once

#include "kelo/analysis/MatrixSymProf1.h"
#include "kelo/analysis/ProgressCallback.h"
#include "kelo/core/Matrix.h"
#include "kelo/core/MatrixCsr.h"
#include "kelo/core/Vector.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace kelo {

class Fem;

// What a back-end keeps from one solve of a model to the next: the sparse Cholesky keeps the ordering and the
// symbolic factorisation of the last pattern it factorised, which a model whose pattern stays the same (a
// geometry pass moves joints, never switches bars) reuses, so that only the numeric factorisation is repeated.
class SolveMemory {
public:
    virtual ~SolveMemory() = default;
};

// The equation solver of one model. solve() assembles the stiffness matrix once; then, for every simple load
// state, it assembles the loads and prescribed values, turns the degrees of freedom of nodes with inclined
// supports into their support directions, has the back-end solve the system with the prescribed equations
// eliminated, computes the reactions, turns the inclined nodes back and writes displacements and reactions into
// the nodes; at the end it forms the combination states from the simple ones.
//
// A back-end only copies the system into its own storage (copySystem), solves it (solver, true on failure) and
// copies the free displacements back (readSystem).
//
// The rotation of one state's inclined nodes is applied to the assembled matrix and undone after that state, so
// no state sees another state's rotation. Node blocks are read and written entry by entry; an entry that the
// pattern does not hold reads as zero.
class Solve {
public:
    Fem* model_;
    bool symmetric_;                      // stiffnessMatrix_ holds the lower triangle only
    MatrixCsr<double> stiffnessMatrix_;   // over every equation, prescribed ones included
    Vector<double> forceVector_;          // loads; after the state is solved, reactions at the prescribed ones
    Vector<double> displacementVector_;   // prescribed values on input; every displacement after the solve
    Vector<bool> restrainedVector_;       // the prescribed equations of the current state
    std::unique_ptr<SolveMemory>* memory_ = nullptr;  // where the back-end may keep its memory; null: none

    Solve(Fem* model, bool symmetric);
    Solve(const Solve&) = delete;
    Solve& operator=(const Solve&) = delete;
    virtual ~Solve();

    virtual void copySystem() = 0;
    virtual void readSystem() = 0;
    virtual bool solver(ProgressCallback progress, double conditionLimit) = 0;
    // After a successful solver(), with the factor it made: r (one value per equation) := the solution of the
    // free equations for the right-hand side r, 0 at the prescribed ones. False, r untouched, when the back-end
    // keeps no factor (the iterative one).
    virtual bool resolve(Vector<double>& r);
    // Lets go of what solver() made for the state; called once the state's solution has been checked.
    virtual void releaseFactor();
    // Whether resolve() has a factor to solve with.
    virtual bool factored() const { return false; }
    // The smallest ratio of a pivot of that factor to the diagonal it came from (1 without a factor).
    virtual double pivotRatio() const { return 1.0; }

    // The whole solve; true on failure (only when throwOnError is false). Call once per object.
    bool solve(ProgressCallback progress, bool throwOnError, double conditionLimit);

    // Copy, solve and read back one state, check its solution (see below), then its reactions. A displacement or
    // reaction that is not finite ends the state with a data error that names it.
    //
    // What leaves as a result:
    // - With a condition limit (the optimization screens its candidates with one), the back-end's solution as it
    //   is, unless its residual over its loads passes limit x 1e-16: rounding leaves about 1e-16 |K| |u| in a
    //   sound solution, so the ratio over 1e-16 measures how much this load's solution amplifies rounding, and
    //   that is held against the limit; and only when the reactions balance the loads (forces and moments)
    //   within balanceLimit_ of the loads and reactions. The iterative back-end, which keeps no factor, is held
    //   to residualLimit_ the same way whatever the limit.
    // - Without one, results right to about four figures, the same on every back-end:
    //   1. the back-end's solution, refined on its factor against the matrix as assembled (at most refinements_
    //      steps, while each step at least halves the estimate) until its error, estimated from its residual
    //      summed in extended precision, is within errorLimit_ of the largest displacement, and whose reactions
    //      balance the loads within firstBalance_ (a factor with a pivot of rounding size has the structure
    //      judged first: a mechanism whose motion nothing loads factorises so and solves);
    //   2. when it is not, better means: the back-end's solution refined against the exact sums of the
    //      elements' stiffness (the assembled matrix rounds each sum, and in a fine mesh that rounding alone
    //      moves the results in their fourth figure), each correction solved by conjugate gradients on the
    //      factor, for as long as the corrections shrink; it leaves when what is left of them is within
    //      acceptedError_, the reactions, summed as exactly, balance within acceptedBalance_ and the structure
    //      is no mechanism;
    //   3. when the back-end's factor fails or cannot be refined so far, the same on the skyline in the model's
    //      own order (the x86 build's solver), and where that does not factorise, on the skyline of the
    //      stiffness with its diagonal raised a little (shifts_).
    //   What limits these is what the elements' matrices carry: a turned element rounds its rigid motions, a
    //   foundation far softer than the bending terms it is summed with keeps few figures, and what they spoil
    //   shows in the balance.
    // Anything else is refused: as singular when the structure is a mechanism (a motion that strains none of
    // its elements, mechanism()), otherwise as ill-conditioned, with the condition estimate of the stiffness in
    // its own equation order.
    bool system(int state, ProgressCallback progress, bool throwOnError, double conditionLimit);

    // The residual over the loads that the iterative back-end's solution may leave.
    static constexpr double residualLimit_ = 1e-6;
    // What rounding leaves of a sound solution, relative to the terms it is made of: the condition limit's
    // measure of the residual.
    static constexpr double roundoff_ = 1e-16;
    // The first check without a limit: the largest estimated error of the displacements, relative to the
    // largest of them, after at most refinements_ steps, and the balance asked of its reactions.
    static constexpr double errorLimit_ = 1e-8;
    static constexpr int refinements_ = 4;
    static constexpr double firstBalance_ = 1e-5;
    // A factor with a pivot below this fraction of its diagonal has the structure judged (mechanism()) before its
    // solution leaves.
    static constexpr double suspectPivot_ = 1e-10;
    // The better means: at most moreRefinements_ corrections, each shrinking the estimate by shrink_ at least,
    // after which the estimated error (what the last correction and those it would still take add up to,
    // relative to the largest displacement) and the imbalance must be within acceptedError_ and
    // acceptedBalance_: results right to about four figures. Each correction takes at most innerSteps_
    // conjugate-gradient steps, until their residual has shrunk by innerShrink_.
    static constexpr int moreRefinements_ = 40;
    static constexpr double shrink_ = 0.95;
    static constexpr double acceptedError_ = 1e-5;
    static constexpr double acceptedBalance_ = 1e-4;
    static constexpr int innerSteps_ = 100;
    static constexpr double innerShrink_ = 1e-3;
    // The raisings of the diagonal (times itself) with which the skyline is tried when it does not factorise as
    // it is.
    static constexpr double shifts_[] = {0.0, 1e-15, 1e-13, 1e-11, 1e-9, 1e-7};
    // With a condition limit: the largest sum of the loads and reactions along a rigid motion, relative to the
    // sum of their sizes.
    static constexpr double balanceLimit_ = 1e-5;
    // The mechanism test: pivots below a candidateRatio_-th of their diagonal (the candidatesTested_ smallest
    // relative to it) are tested; one within collapse_ times the rounding of its motion's energy is rounding.
    static constexpr double candidateRatio_ = 1e3;
    static constexpr std::size_t candidatesTested_ = 8;
    static constexpr double collapse_ = 64.0;
    // The data error of a state whose results are not finite ("Error en datos: Estado de cargas [state] con
    // resultados no finitos"); without throwOnError true instead, as for any failed state.
    static bool nonFiniteResults(int state, bool throwOnError);

    // Turn the inclined nodes of the state into (pre) and out of (post) their support directions.
    void prerotationNodes(int state, ProgressCallback progress);
    void postrotationNodes(int state);

    // T (already sized to the node's DOF count) from a node's summed support angles; DOFs beyond the
    // translations are left as they are.
    void directorCosines(Vector<double>& angles, Matrix<double>& T);

    // Node indices are positions in the model's node list. read: copies the block (rows of node, columns of
    // other; sized by the caller) out of stiffnessMatrix_, false when it is not stored; !read: writes it back.
    bool stiffnessNode(int node, int other, Matrix<double>& block, bool read);

    // block := T S Tt, S the symmetric matrix of block's lower triangle (only that triangle is written when
    // symmetric_).
    void prepostrotation(Matrix<double>& T, Matrix<double>& block);
    // The translational rows of block := Tt-part times them; postrotation: the translational columns :=
    // them times the transposed Tt-part.
    void prerotation(Matrix<double>& T, Matrix<double>& block);
    void postrotation(Matrix<double>& T, Matrix<double>& block);
    // v_t := T_t v_t over the translational entries; postrotation: v_t := T_t^T v_t.
    void prerotation(Matrix<double>& T, Vector<double>& v);
    void postrotation(Matrix<double>& T, Vector<double>& v);

    // The node's translational entries of forceVector_ / displacementVector_ into v (read) or from v.
    void loadNode(int node, Vector<double>& v, bool read);
    void displacementNode(int node, Vector<double>& v, bool read);

protected:
    std::vector<double> low_;              // the exact sums minus the assembled values, per stored entry
    int exactState_ = 0;                   // 0 not worked out, 1 available, -1 not to be had
    bool rotated_ = false;                 // the current state's inclined supports have turned the matrix
    std::unique_ptr<MatrixSymProf1<double>> own_;  // the skyline factor of ownSolve()
    double ownCondition_ = -1.0;           // its condition estimate; negative: not worked out for the state
    int kinematics_ = -1;                  // kinematics() of the state; negative: not worked out

    // The summed support angles of node i in the state (row 0 plus row state), and whether they incline it.
    bool inclination(int node, int state, Vector<double>& angles);
    // The model's dimension count (2 or 3), and the translational DOFs that a rotation T acts on.
    int dimensions() const;
    int translations(const Matrix<double>& T) const;
    // The stored value of K(row, col), or null.
    double* entry(int row, int col);
    // Frees the storage of the matrix and the three vectors.
    void releaseSystem();
    // The largest residual |K u - f| of the free equations over the size of the loads that make up their
    // right-hand side; infinite when the sums overflow; the largest real when there are no loads but a
    // residual.
    double residual() const;

    // The verdict on a state's solution (see system()).
    enum class Verdict { sound, notFinite, refused };
    // The first check of the back-end's solution in displacementVector_, before the reactions (refined without a
    // limit). error receives the last estimate without a limit (infinite when there is none).
    Verdict checkSolution(double conditionLimit, double& estimate, double& error);
    // Solves r in place with a factor (r: one value per equation, the residual of the free equations, 0 at the
    // prescribed ones); false when there is no factor.
    using Resolver = bool (*)(Solve& solve, Vector<double>& r);
    // Refines displacementVector_ on a factor for as long as each step shrinks the estimate (at most steps
    // steps), measuring the residual against the exact sums of the elements' stiffness when exact; the error
    // left, estimated from the last correction and the rate at which they shrank (infinite when a residual or a
    // correction is not finite, or the corrections grow).
    double refine(Resolver resolver, bool exact, int steps);
    // Solves K e = r approximately (r in, e out; free equations): conjugate gradients preconditioned by the
    // factor, on the exact sums when exact, at most innerSteps_ steps, until the preconditioned residual has
    // shrunk by innerShrink_. False when the factor cannot solve or the system is not positive along r.
    bool correction(Resolver resolver, bool exact, Vector<double>& r);
    // r := f - K u over the free equations (0 at the prescribed ones), summed in extended precision; false when
    // it is not finite.
    bool residualOf(Vector<double>& r) const;
    // out := K x - minus (minus null: K x) at the free equations (held false) or at the prescribed ones (held
    // true), 0 at the others, summed to about twice the figures of a double; K the exact sums of the
    // elements' stiffness when exact (and worked out), else the matrix as assembled.
    void products(const Vector<double>& x, const Vector<double>* minus, bool held, bool exact,
                  Vector<double>& out) const;
    // The largest free entry of d over the largest displacement.
    double relativeError(const Vector<double>& d) const;
    // Reactions into the prescribed entries of forceVector_ (row of K times u, minus the load), their loads into
    // held; when careful, summed to twice the figures of a double over the exact sums (where they are worked
    // out). restoreLoads() puts the loads back.
    void reactions(Vector<double>& held, bool careful);
    void restoreLoads(const Vector<double>& held);
    // With the reactions in forceVector_ and the loads of the prescribed equations in `held`: the largest
    // imbalance of loads and reactions along a rigid motion of the model, relative to their sizes (forces, or
    // forces times the model's half diagonal plus moments); motions that the stiffness does not leave free
    // take no part. The condition limit's balance.
    double imbalance(int state, const Vector<double>& held);
    // The same without a limit: along every rigid motion, the loads, the reactions and the forces that the
    // elements send to the ground (elastic foundations) must sum to nothing, relative to the loads and those
    // forces (and the forces of the prescribed displacements), whatever size the reactions have.
    double balance(int state, const Vector<double>& held);
    // The exact sums of the elements' stiffness, as what the assembled matrix's values lack (low_), worked out
    // once per solve when first needed; false when they cannot be had (an element whose stiffness was let go
    // after assembly, a matrix whose pattern lacks a term) or when the state's inclined supports have turned
    // the matrix.
    bool exactSums();
    // Factorises the stiffness on the skyline in its own equation order, every free diagonal raised by shift
    // times itself, and solves the state with it into displacementVector_; false when the factorisation fails.
    // Its factor stays in own_ (a raised one serves only to be refined on).
    bool ownSolve(double shift);
    // The state's verdict without a limit (see system()), after the back-end solved it (solved) or failed to.
    bool settle(int state, bool throwOnError, bool solved);
    // Solves r in place with the factor of ownSolve(); false without one.
    bool resolveOwn(Vector<double>& r);
    // Whether the back-end eliminates in the model's own order on the skyline already.
    virtual bool ownOrder() const { return false; }
    // Whether the structure is a mechanism: a motion of its free equations that strains none of its elements.
    // Judged on the structure itself, each element with unit stiffness for every motion its kind resists, so
    // that neither the spread of the stiffness nor the fineness of a mesh makes a sound structure look like
    // one; judged false when an element's kind is not known (continuum and field elements), and then
    // stiffnessMechanism() decides.
    bool mechanism(int state, bool& judged);
    // mechanism() for the state, worked out once: 1 a mechanism, 0 not, 2 not judged (or not enough memory).
    int kinematics(int state);
    // Whether the stiffness, factorised on the skyline in its own equation order, fails or leaves a pivot that
    // is rounding. condition receives the skyline's estimate (the trace of the free part over the square of
    // the smallest pivot; 0 for a mechanism).
    bool stiffnessMechanism(double& condition) const;
    // The skyline's condition estimate of the stiffness in its own order (0 when it does not factorise).
    double ownCondition();
    // A refused state: true without throwOnError, else the singular or the ill-conditioned error (estimate: the
    // condition estimate to report, negative when the skyline's is to be worked out).
    bool refuse(int state, bool throwOnError, double estimate);
    // Whether a pivot of the factor in A is rounding: the candidate test of the mechanism tests. The factored
    // matrix has the pattern of the stiffness and `values` in its places.
    bool roundingPivot(const MatrixSymProf1<double>& A, const double* values) const;
    // The trace of the free part of a factored matrix over the square of its smallest pivot.
    static double conditionOf(const MatrixSymProf1<double>& A, const Vector<bool>& prescribed);
    // imbalance() (grounded false) and balance() (true).
    double imbalanceOf(int state, const Vector<double>& held, bool grounded);
    // What the elastic foundations send to the ground along the rigid motions (translations, then the turn
    // about centre): their sum and the sum of their sizes per motion, and the equations they hold (founded).
    void groundForces(int state, const double centre[3], std::vector<double>& ground, std::vector<double>& groundSize,
                      std::vector<char>& founded);
    static bool finite(const Vector<double>& values);
    // The system holds a stiffness, a load or a prescribed value times the stiffness beyond the square root of
    // the largest real (or a stiffness that is not finite, or nonzero below the square root of the smallest
    // normal real), where a factorisation or an iteration overflows or underflows.
    bool outOfRange() const;
};

}  // namespace kelo

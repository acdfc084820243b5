#pragma once

#include "kelo/analysis/ProgressCallback.h"
#include "kelo/core/Matrix.h"
#include "kelo/core/MatrixCsr.h"
#include "kelo/core/Vector.h"

#include <cstddef>
#include <memory>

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

    // The whole solve; true on failure (only when throwOnError is false). Call once per object.
    bool solve(ProgressCallback progress, bool throwOnError, double conditionLimit);

    // Copy, solve and read back one state, check its solution (see below), then its reactions. A displacement or
    // reaction that is not finite ends the state with a data error that names it.
    //
    // What leaves as a result:
    // - With a condition limit (the optimization screens its candidates with one), the back-end's solution as it
    //   is, unless its residual over its loads passes limit x 1e-16: rounding leaves about 1e-16 |K| |u| in a
    //   sound solution, so the ratio over 1e-16 measures how much this load's solution amplifies rounding, and
    //   that is held against the limit. The iterative back-end, which keeps no factor, is held to
    //   residualLimit_ the same way whatever the limit.
    // - Without one, a solution whose error, estimated on the back-end's factor from its residual (summed in
    //   extended precision), is within errorLimit_ of the largest displacement; one that is not is refined on the
    //   same factor (at most refinements_ steps, while each step at least halves the estimate) and leaves when it
    //   gets there.
    // - In either case only when the reactions balance the loads (forces and moments) within balanceLimit_.
    // Anything else is refused: as singular when the system is a mechanism (mechanism()), otherwise as
    // ill-conditioned, with the condition estimate of the stiffness in its own equation order.
    bool system(int state, ProgressCallback progress, bool throwOnError, double conditionLimit);

    // The residual over the loads that the iterative back-end's solution may leave.
    static constexpr double residualLimit_ = 1e-6;
    // What rounding leaves of a sound solution, relative to the terms it is made of: the condition limit's
    // measure of the residual.
    static constexpr double roundoff_ = 1e-16;
    // The largest estimated error of the displacements, relative to the largest of them, with which a solution
    // leaves without a limit.
    static constexpr double errorLimit_ = 1e-8;
    static constexpr int refinements_ = 4;
    // The largest sum of the loads and reactions along a rigid motion, relative to the sum of their sizes.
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
    // The back-end's solution in displacementVector_, checked before the reactions (and refined without a limit).
    Verdict checkSolution(double conditionLimit, double& estimate);
    // r := f - K u over the free equations (0 at the prescribed ones), summed in extended precision; false
    // when it is not finite.
    bool residualOf(Vector<double>& r) const;
    // The largest free entry of d over the largest displacement.
    double relativeError(const Vector<double>& d) const;
    // With the reactions in forceVector_ and the loads of the prescribed equations in `held`: the largest
    // imbalance of loads and reactions along a rigid motion of the model, relative to their sizes (forces, or
    // forces times the model's half diagonal plus moments); motions that the stiffness does not leave free
    // take no part.
    double imbalance(int state, const Vector<double>& held);
    // Whether the stiffness, factorised on the skyline in its own equation order, fails or leaves a pivot that
    // is rounding: a mechanism. condition receives the skyline's estimate (the trace of the free part over the
    // square of the smallest pivot; 0 for a mechanism).
    bool mechanism(double& condition) const;
    // A refused state: true without throwOnError, else the singular or the ill-conditioned error (estimate: the
    // condition estimate to report, negative when the skyline's is to be worked out).
    bool refuse(int state, bool throwOnError, double estimate);
    static bool finite(const Vector<double>& values);
    // The system holds a stiffness, a load or a prescribed value times the stiffness beyond the square root of
    // the largest real (or a stiffness that is not finite, or nonzero below the square root of the smallest
    // normal real), where a factorisation or an iteration overflows or underflows.
    bool outOfRange() const;
};

}  // namespace kelo

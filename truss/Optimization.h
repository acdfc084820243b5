#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kelo/core/Clock.h"
#include "kelo/core/Matrix1.h"
#include "kelo/core/MatrixProf.h"
#include "kelo/core/Vector.h"
#include "truss/Numerical.h"

namespace kelo {

class AnalysisStaticLineal;
class Element;
class ElementMatrixBarLinkQor;
class FemQor;
class Node;

// The driver that optimizes one truss model for minimum mass: it owns the model's linear static analysis,
// keeps the objective (the truss mass, 2147483647.0 for a topology that cannot be used) and the iteration
// counter, sizes statically determinate trusses from their bar forces, moves the movable joints by a bounded
// quasi-Newton search with an analytic gradient, and stores, restores and browses the iterations in the
// model's history. A subclass supplies the topology step.
//
// The driver never talks to the user itself: it calls the host hooks below, which the host may replace
// (Optimization::hooks_) and which do nothing by default. A pause is cooperative: a hook may set the model's
// stop_, which the driver polls.
//
// Numbering shared by the sizing and the gradient: the active bars get activeIndex_ 0, 1, ... in list order,
// the free degrees of freedom of the active joints are the equations 0, 1, ... joint by joint, x before y
// (dofJoints_, dofComponents_ and each joint's freeDofIndex_).
class Optimization {
public:
    // The host's side of the hooks. Each is called with the optimization; an empty one does nothing.
    //   operatingSystem: show the model's statusText_ and let the interface process its messages (called at
    //                    most every 0.1 s of hookClock_: the driver keeps the pace);
    //   writeOptimization: the status line of the iteration shown;
    //   drawOptimization: process messages and repaint the view;
    //   traceOptimization: after each stored or restored state;
    //   showMessage: a confirmation box with the (Spanish) text; a Cancel clears the model's singleStep_.
    struct Hooks {
        std::function<void(Optimization&)> operatingSystem;
        std::function<void(Optimization&)> writeOptimization;
        std::function<void(Optimization&)> drawOptimization;
        std::function<void(Optimization&)> traceOptimization;
        std::function<void(Optimization&, const char*)> showMessage;
    };
    static inline Hooks hooks_;

    static constexpr double infeasible_ = 2147483647.0;   // objective of a topology that cannot be used

    FemQor* model_;                    // the truss model (not owned)
    AnalysisStaticLineal* analysis_;   // linear static analysis of model_ (owned)
    int variableCount_;                // geometry variables of the current geometry pass
    double objective_;                 // mass of the current topology; infeasible_ when it cannot be used
    double reportTime_;                // run time of the last report row
    double reportFirst_;               // mass at iteration 1, for the report
    double reportPrevious_;            // mass of the previous report row
    int iteration_;                    // iteration counter; the number stored with each history state
    int reportMark_;                   // last iteration already reported, -1 none
    int gradientEvaluations_;          // gradient evaluations since the run loop last reset it
    int fallbackCount_;                // geometry passes whose minimiser fell back to L-BFGS-B
    Clock runClock_;                   // run time; paused between runs and while the host draws
    Clock geometryClock_;              // restarted before each geometry pass of the run loop
    Clock hookClock_;                  // pace of the host hook operatingSystem
    double objectiveScale_;            // divisor of the geometry objective
    Vector<double> savedObjectives_;   // objective_ when saved-topology slot 0 or 1 was written
    double variableScale_[3];          // per axis: scale of the geometry variables
    double variableOrigin_[3] = {0.0, 0.0, 0.0};   // per axis: the coordinate of a geometry variable's 0
    bool variableOnJoints_[3] = {false, false, false};   // per axis: the variables span the joints' own box
    bool geometryStatusShown_;         // geometry progress goes into the model's status text
    int retrySeed_;                    // seed of the current geometry retry, 1 to 5; -1 outside retries
    bool crossingRetry_;               // candidate search repeated with the crossing preference off
    bool anchoredRetry_;               // candidate search repeated at distance 1/3, anchored
    bool anchoredSameSignRetry_;       // anchored search repeated a second time
    bool distanceOverride_;            // distance 1/3 kept for the next iterations
    double bestSoFar_ = 0.0;           // the candidate loop's best mass so far, while it runs
    int bestRowSoFar_ = -1;            // and the candidate that has it; -1 none
    long retriesPassed_ = 0;           // retries the candidate loops passed by as unable to win
    bool firstProgramme_ = false;      // the programme of the ground structure, at the start of a run, is solving
    bool programmeFailed_ = false;     // a topology programme could not be solved in any way since the run last
                                       // cleared it (at the topology step's programme and its check)
    MatrixProf<Vector<double>> candidateJoints_;   // per candidate topology: coordinates of the joints it adds
    MatrixProf<Element*> candidateBars_;           // per candidate: the bars it splits (null entries allowed)
    Vector<int> dofComponents_;        // axis of each free degree of freedom, in equation order
    Vector<Node*> dofJoints_;          // joint of each free degree of freedom
    Vector<int> variableComponents_;   // axis of each geometry variable
    Vector<Node*> variableJoints_;     // joint of each geometry variable
    LuMemory equilibriumLu_;           // the gradient's LU solve keeps the analysis of the last pattern here
    LuMemory balanceLu_;               // and the balance of the forces that of its own
    // The truss of the state stored last, exactly as the run goes on from it: its joints and bars (with those
    // switched off, in their order) in the model's slot 2, and the settings an iteration may change before it
    // stores. A pause brings the model back from here, so that the run goes on as if never paused; the rows of
    // the history keep neither the order of the joints nor what is switched off.
    struct StoredTruss {
        int state = -1;   // the state it is of; -1 none
        int iteration = 0, joints = 0, bars = 0;
        double mass = 0.0;
        double forceMax = 0.0, modelMass = 0.0, distance = 0.0;
        bool crossingsPreferred = false, oppositeTopology = false, distanceOverride = false;
        std::vector<long long> pointJoints;                // the joint of each point (its identity; 0 none)
        std::vector<std::vector<long long>> lineJoints;    // the joints of each line
    };
    static constexpr int storedSlot_ = 2;
    StoredTruss storedTruss_;

    // Meshes the model into its ground structure (nothing when it stands), numbers its degrees of freedom,
    // counts the free ones and creates the analysis. Clears the model's stop_ and forceMax_.
    explicit Optimization(FemQor* model);
    virtual ~Optimization();
    Optimization(const Optimization&) = delete;
    Optimization& operator=(const Optimization&) = delete;

    // ---- Virtual operations (in this order) ----
    // Sizes a statically determinate truss from the forces of one analysis and sets objective_. A mechanism or
    // a hyperstatic truss is a kind-3 error (failed_ set); a failed analysis marks the topology infeasible.
    virtual void optimizeSize();
    // The topology step: the lightest truss the active joints and bars can form; sets objective_.
    virtual void optimizeTopology() = 0;
    // One geometry pass with retries: all joints (all), the newest joint only (last), or all joints with up to
    // five seeded retries when the pass is rejected.
    virtual void optimizeGeometry(bool all, bool last);
    // Start of a run: empties the history, numbers the joints, decides the movable coordinates, makes every
    // bar active and analyses the truss ("La topología es inestable" when that fails, naming the joints that
    // their bars and supports do not hold when there are such).
    virtual void initialize();
    // The numbers of the active joints that their bars and supports do not hold (the number of their point,
    // else their place counted from 1), as "3, 4 y 7"; the first ten and "..." after them. Empty when none.
    std::string unstableJoints();
    // Geometry objective at the scaled variables x: the sized mass / objectiveScale_ (0 while a pause is
    // requested).
    virtual void functionGeometry(double* x, double& f);
    // Analytic gradient of the geometry objective at x (trace: progress and pause polling).
    virtual void gradientFunctionGeometry(double* x, double* g, bool trace);
    // Called by the candidate loop before it tries candidate `next` (0 first, right after the search), while
    // the model holds the truss saved in slot 0: a subclass may prepare the candidates' topology steps, leaving
    // the model as it found it. Nothing by default.
    virtual void anticipateTopologies(int) {}
    // Called by the candidate loop right after the search, while the model holds the truss saved in slot 0: a
    // subclass may prepare what retryCannotWin needs, leaving the model as it found it. Nothing by default.
    virtual void prepareRetryBounds() {}
    // With a candidate's retry topology on the model (every bar switched on, its joints joined again without
    // splitting): true only when it is certain that the retry cannot end lighter than `best` by the loop's
    // margin, so that the loop may pass it by without solving it. False by default.
    virtual bool retryCannotWin(double) { return false; }
    // Called by the candidate loop right before it solves the retry of candidate `candidate` on the model: a
    // subclass may have its passes solved side by side. Nothing by default.
    virtual void anticipateRetry(int) {}
    // Called when a pause leaves an iteration unfinished, before the model is brought back: what was being
    // prepared or solved for it is let go. Nothing by default.
    virtual void abandonIteration() {}

    // ---- Sizing and run start ----
    // The area a bar needs for the axial force N: the stress area, the slenderness area and the floor
    // (minimumAreaGeometry_ with alternativeFloor, else minimumArea_), whichever is largest.
    double AreaFuerza(Element* bar, double N, bool alternativeFloor);
    // Numbers the active bars and the free degrees of freedom and gives the joints their movable coordinates
    // and limits; true when some joint coordinate may move.
    bool DimensionarMoviles();
    // stress = force / area for every active bar (0 for a zero area).
    void CalcularTensiones();
    // Brings the bar forces of a statically determinate truss into balance with the loads where the way they
    // were found (the stiffness's rounding, the programme's tolerances) left them out of it: kept when they
    // balance, balanced when it changed them, unbalanced when no forces of these bars balance the loads (a
    // straight chord between two pins, say, holds a force of its own and leaves a motion free).
    enum class Balance { kept, balanced, unbalanced };
    Balance balanceAxialForces();
    // The model's total mass, recomputed.
    double objectiveFunction();
    // Empties the history and analyses the truss once more.
    void clearResultsMatrices();
    // Entry checks of a topology step; true when the step is over because the topology is a mechanism in a
    // run of more than one iteration. A statically determinate topology is sized here first.
    bool PreoptimizarTopologia();

    // ---- Geometry ----
    // One minimisation over the movable coordinates of joints first .. last - 1; true when the result was
    // rejected (heavier, or negligibly lighter after little work) and the truss restored.
    bool OptimizarGeometria(int first, int last);
    // Numbers the geometry variables of the active joints first .. last - 1.
    void initVariables(int first, int last);
    // The scaled start point, the scales and the bounds of a pass over joints first .. last - 1; on a retry
    // (retrySeed_ >= 1) the start point is pushed by a seeded random amount.
    void ParametrosOptimizacion(int first, int last, Vector<double>& x, Vector<double>& lower, Vector<double>& upper);
    // The origin and scale of the geometry variables per axis: the model's box, or the joints' own box along an
    // axis where the model's box is more than FAR_DOMAIN times as wide as the truss. A domain a few times the
    // truss's size keeps its box; one so wide that its limits cannot bind leaves the variables as they would be
    // with any other limits that wide.
    void variableFrame();
    static constexpr double FAR_DOMAIN = 64.0;
    // The gradient, and with check its finite-difference estimate, which then replaces it; mismatch (when not
    // null) marks the variables where the two disagree; report shows each disagreement through showMessage.
    void gradientFunctionGeometry(double* x, double* g, bool check, bool report, bool* mismatch, bool trace);
    // Moves the movable joints to the scaled variables x and recomputes the bars' lengths and directions.
    void SetGeometria(double* x);
    // The scaled variables of the current geometry.
    void GetGeometria(double* x);
    // Geometry progress into the model's status text.
    void TraceGeomOptim(int evaluation);
    // The equilibrium matrix: free degrees of freedom by active bars, C N = loads.
    void MatrizCosenos(Matrix1<double>& C);
    void MatrizInversaCosenos(Matrix1<double>& C);
    // Derivative of the equilibrium matrix with respect to the scaled coordinate `axis` of `joint`.
    void DerivadaMatrizCosenosVariable(Node* joint, int axis, Matrix1<double>& D);
    // Derivatives of a bar's axial force and of its mass with respect to that coordinate.
    double DerivadaAxilVariable(Node* joint, int axis, Element* bar, Matrix1<double>& inverse, Matrix1<double>& D);
    double DerivadaMasaVariable(Node* joint, int axis, Element* bar, Matrix1<double>& inverse, Matrix1<double>& D);
    // dA/dN of AreaFuerza (with the length change dL and the force change dN of the same step).
    double DerivadaAreaFuerza(Element* bar, double N, double A, double dL, double dN, bool alternativeFloor);
    // The gradient of the geometry objective at the current geometry, by one solve with the transposed
    // equilibrium matrix (see the definition); true, with g untouched, when that matrix has no solution.
    bool gradientAdjoint(double* g);
    // The minimiser's callbacks: they reach the optimization that minimises now.
    static void FuncionGeometria(int* n, double* x, double* f);
    static void GradientesFuncionGeometria(int* n, double* x, double* g);

    // ---- History and browsing ----
    // Stores the current truss as the next state (state 0, the ground structure, keeps its counts only).
    void saveResultsMatrices();
    // Rebuilds the model from state s.
    void resumeResultsMatrices(int s);
    void resumeState(int s);   // resumeResultsMatrices without the translation of failed allocations
    void showOptimization();
    void goFirst();
    void goPrevious();
    void goNext();
    void goLast();
    // Replays the stored states from the one shown (from the first when the finished run shows its last)
    // up to the last, stopping early on a pause.
    void goCurrent();
    // The model's saved-topology slot, with the objective that belongs to it.
    void saveTopology(int slot);
    void resumeTopology(int slot);
    void abort();
    void finish();
    void DebugGeometria() {}

    // ---- Stabilisation and simplification ----
    // Switches off isolated and unstable joints (thin bars ignored, restrained joints kept) and deletes the
    // inactive joints and bars.
    void eliminateNodesUnstablesElementsInactives();
    // Brings a mechanism back to a usable truss: a single missing bar re-activated, unstable two-bar joints
    // merged, a lost support direction reconnected, or tiny bars added; true when the structure changed.
    bool EstabilizarEstructura();
    // A plane truss that lost every support in x, or in y, is reconnected to an inactive joint restrained in
    // that direction; true when such a direction was missing.
    bool EstabilizarEstructuraEstaticamente();
    // Removes the clutter a geometry pass leaves, re-stabilises and re-solves, and tries to move one zero-force
    // bar; true when the structure changed or must be evaluated again (always with objective_ infeasible).
    bool SimplificarEstructura();
    // Joints closer to each other than the coincidence tolerance (a geometry pass may drive a joint onto
    // another) become one, and the truss is solved again; when that gives no statically determinate truss that
    // can be sized, the truss is left as it was. True when joints were merged and kept merged.
    bool mergeCoincidentJoints();
    // Two joints closer than this fraction of the model's extent stand at one place.
    static constexpr double coincidence_ = 1e-5;

    // ---- Topology step and run loop ----
    // Runs iterations until the iteration limit, a pause, one iteration in single-step mode, or no better
    // topology (a kind-2 warning); the next call continues where this one stopped. A failed allocation is the
    // kind-4 memory error. Once the first state is stored, a pause does not wait for the iteration in progress
    // to end: that iteration is thrown away anyway, and the run leaves it at the next chance (a hook, a report
    // of the solver, a wait for a worker), the solves under way for it abandoned.
    void optimize();
    // The candidate that lightens the truss most (the first among equals), -1 when none does or on a pause.
    int bestTopology();
    // Joins candidate `row` to the truss: its new joints and bars, splitting its bars (split), or only
    // reconnecting joints already added (not split).
    void setTopology(int row, bool split);
    // After the linear program of a statically determinate topology: a geometry pass, or a small move of the
    // newest joint.
    void modifyTopology(int row, bool geometryPass);
    // After the geometry pass of the chosen row: the candidate reconnected and solved again, kept if lighter.
    void optimizeTopologyPostgeometry(int row);
    // Clean-up after a topology step; a mechanism that cannot be stabilised or a hyperstatic truss is an error.
    void checkTopology();
    // Clean-up and simplification after a geometry pass; true when the simplification changed the truss.
    bool checkGeometry();
    // Check points of a run: the pause request (the other arguments name the place for a trace).
    bool TrazarTopologia(std::string label, int, int, bool);
    bool TrazarGeometria(std::string label, bool);
    // The candidate topologies of the current truss into candidateJoints_ and candidateBars_.
    void searchTopologies();
    // Every free joint of the active truss is in equilibrium with its load (tolerance 1e-6 LoadMax()).
    bool EquilibrioNudos();
    // The point at relative place a (-1 first end, 1 second end) of a bar, offset sideways by b (0: from the
    // end slopes), to the other side when c is not 0.
    void CoordenadasPuntoElemento(Element* bar, double a, double b, double c, Vector<double>& point);
    // The candidate point for the crossing of two bars.
    void CoordenadasPuntoElementos(Element* bar1, Element* bar2, double b, Vector<double>& crossing,
                                   Vector<double>& point);
    // The two end slopes of a bar, from the bars of opposite force at its ends.
    void PendientePuntoElemento(Element* bar, double* slopes);
    // Appends the candidate's joints, then joins them with AnadirElementos.
    void AnadirNodosElementos(Vector<Vector<double>>& points, Vector<Element*> bars);
    // Joins the last n joints to the old ones (bars: the split bars, two per joint, or null).
    void AnadirElementos(int n, Vector<Element*> bars);
    // A bar from p on the split bar towards q leaves on the side that carries the force.
    bool BarraOpuesta(Element* bar, Node* p, Node* q);
    // One line of the run's progress table into out: the heading first in a run, then the row of the current
    // iteration; empty when this iteration was already written.
    void writeOptimization(std::string& out);

    // ---- Host hooks ----
    // The host's turn (paced); while a run may leave its iteration unfinished, a pause asked for leaves it here
    // (Numerical::Abandoned, which the run loop catches).
    void operatingSystem();
    void writeOptimization();
    void drawOptimization();
    void traceOptimization();
    void showMessage(const char* text);
    void debugOptimization(Vector<double>&, Vector<double>&, Vector<double>&, Vector<double>&, int) {}

    // The objective marks a topology that cannot be used.
    static bool isInfeasible(double objective);
    // Comparisons of two objectives in which the marker means "heavier than any truss", whatever the truss's
    // size: a mass in millions of tonnes, or in grams, may well exceed the marker's value. heavier: candidate >
    // reference; massRatio: candidate / reference, with 1 for two markers, a huge ratio for a marker against a
    // mass and 0 for a mass against a marker.
    static bool heavier(double candidate, double reference);
    static double massRatio(double candidate, double reference);

protected:
    // The run loop itself: optimize() without the translation of failed allocations and without the exit of a
    // pause that left an iteration unfinished.
    void optimizeSteps();
    // The exits of a call of the run loop. A pause brings the model back to the state stored last; a pause in the
    // first call discards the run as well, and the next call starts it again.
    void pauseExit();
    void initialPauseExit();
    bool firstCall_ = false;   // the call of the run loop is the run's first and has not stored its iteration yet

    // The optimization whose geometry pass is minimising now.
    static inline Optimization* current_ = nullptr;

    // The truss bar behind a model element.
    static ElementMatrixBarLinkQor* trussBar(Element* e);
    // Component k of a joint is restrained in the truss load state.
    static bool restrainedComponent(const Node* n, int k);
    // The load applied on component k of a joint in the truss load state (a reaction is no load).
    static double appliedLoad(const Node* n, int k);
    // The joint carries no load in the truss load state.
    static bool unloaded(const Node* n);
    // The area of the model's first cross-section property.
    double propertyArea() const;
    // A candidate point kept inside the border limits.
    void clampToBorder(Vector<double>& point);
    // What a failed check undoes while only state 0 is stored.
    void failureReset();
    // A topology programme of the step could not be solved in any way: the step ends with the solver's error,
    // never with a verdict on a truss that no programme decided.
    [[noreturn]] void failProgramme();
    // Pieces of the sizing rule's derivative: the area is held at a floor (it does not follow the force); the
    // slenderness area of a bar under force N, with the slenderness limit that gives it (0: none); and dA/dN
    // while the force governs the area.
    bool areaAtFloor(double A, bool alternativeFloor) const;
    double slendernessArea(const ElementMatrixBarLinkQor* bar, double N, double& lambda) const;
    double areaForceSlope(const ElementMatrixBarLinkQor* bar, double N) const;
};

}  // namespace kelo

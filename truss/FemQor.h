#pragma once

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "kelo/analysis/Fem.h"
#include "kelo/core/Matrix.h"
#include "kelo/core/MatrixProf.h"
#include "kelo/core/Vector.h"
#include "kelo/model/PointIndex.h"

namespace kelo {

class ElementMatrixBarLinkQor;
class MaterialQor;
class NodeQor;
class PointQor;

// The model of the truss program: a finite-element model whose input joints are joined pairwise by candidate
// pin-jointed bars (the ground structure), with the optimization settings read from the data text, the design
// domain, the flags that the main window and the optimization share, the status text of a run, two saved
// topologies and the history of up to 1000 stored iterations.
//
// Load state 1 is the truss load case; state 0 is the library's base state. The joints, points, material and
// bars in the base lists are NodeQor, PointQor, MaterialQor and ElementMatrixBarLinkQor objects.
//
// Symmetry words: symmetryX_ holds the lines x = const (bits 1 and 2 symmetry about x = borderLower_[0] and
// x = borderUpper_[0], 0x10 and 0x20 antisymmetry about them); symmetryY_ the lines y = const (4, 8, 0x40,
// 0x80). The data text names a line by the axis it runs along as well: the token "Y" is the line x = lower
// limit (symmetryX_ bit 1) and "X" the line y = lower limit (symmetryY_ bit 4).
class FemQor : public Fem {
public:
    static constexpr int historySize_ = 1000;  // states the history holds
    static constexpr int statusSize_ = 268;    // bytes of statusText_, its terminating zero included

    // ---- Settings read from the data text ----
    int nodeElementKind_;            // 2: pin-jointed bars join the joints pairwise; 0 none
    int method_;                     // optimization method: 0 none, 1 compliance
    bool constraintsGiven_;          // a constraints section was read
    Vector<double> borderLower_;     // per direction: lower limit for new joints; -2147483647.0 none
    Vector<double> borderUpper_;     // per direction: upper limit; 2147483647.0 none
    Vector<bool> borderGiven_;       // per direction: a limit was given
    int iterationLimit_;             // iterations of a run
    double distance_;                // relative position of candidate joints on bars
    double distance2_;               // second distance
    int crossings_;                  // allowed crossings of a candidate bar; -1 unlimited
    int redundancy_;                 // allowed degree of static indeterminacy; -1 unlimited
    int geometryIterations_;         // first iterations whose topology change is a geometry pass
    int topologyIterations_;         // iterations whose candidate only completes the ground structure
    bool oppositeTopology_;          // opposite-topology retry of the candidate search
    int symmetryX_;                  // symmetry bits of the lines x = const (see above)
    int symmetryY_;                  // symmetry bits of the lines y = const
    int bucklingSizing_;             // non-zero: compressed bars are also sized against buckling
    int reportDoubling_;             // not -1: the iteration report doubles the objective of its row
    bool debugGeometry_;             // geometry retries report their status
    bool singleStep_;                // stop after the current iteration
    bool stepTrace1_;                // the topology step pauses at its check points (with stepTrace2_)
    bool stepTrace2_;
    bool barKindsLined_;             // view: bars of other drawing kinds as thick dashed lines
    bool wireframe_;                 // view: supports and loads by the library, bars as lines
    bool inactiveJointsShown_;       // view: inactive joints drawn too
    int gridShown_;                  // view: draw the domain grid
    double slopeRule_;               // selector of the slope rule of candidate joints
    bool crossingsPreferred_;        // candidates at bar crossings only, when there are some
    bool geometryModification_;      // every topology modification is a geometry pass
    bool divideBars_;                // the simplification may split bars on the border lines
    bool collapseJoints_;            // the simplification and stabilisation may merge close joints
    int timeScale_;                  // percentage applied to stored times in the results file
    Matrix<double> domain_;          // design domain: 4 x 2 corners counter-clockwise from the lower left

    // ---- Saved topologies: row k of each is slot k (copies owned here); slots 0 and 1 serve the steps of an
    // iteration, slot 2 keeps the truss of the state a run stored last ----
    MatrixProf<Node*> savedNodes_;
    MatrixProf<Element*> savedElements_;

    // ---- Data text, degrees of freedom, box ----
    std::string text_;               // the text the model was built from; heads every results file
    int freeDofs_;                   // free degrees of freedom of the active joints (state 1)
    int totalDofs_;                  // all degrees of freedom of the active joints
    Vector<double> boxMin_;          // per direction: smallest coordinate (or the border's lower limit)
    Vector<double> boxMax_;          // per direction: largest coordinate (or the border's upper limit)
    Vector<double> boxCentre_;
    Vector<double> boxSize_;
    double boxExtent_;               // largest component of boxSize_: the scale of relative tolerances
    // The most boxExtent_ may be, in times the largest side of the points' own box.
    static constexpr double FAR_BOX = 64.0;
    // The truss's own length unit, 10^lengthExponent_: the power of ten at or below the extent of the points'
    // own box (boxExtent_ when they span none), as one picks metres or millimetres to write a truss in; 1 for
    // a truss from 1 to 10 across. Tolerances that are lengths are set for a truss written in that unit and
    // are taken in it, and the topology programme is written in it: the same truss written in millimetres
    // rather than in metres is judged alike, and one from 1 to 10 across keeps every digit it had.
    int lengthExponent_;
    double lengthUnit_;
    static int lengthExponentOf(double extent);
    // `value` divided by 10^places, as the number its shortest decimal form gives with the decimal point moved
    // (a form of more than 15 digits is divided as it stands).
    static double shiftedDecimal(double value, int places);
    // A quantity of the given power of length (1 a length; 2 a force or an area, as stresses stay; 3 a mass)
    // in the unit's power, and back: one rounding, by an exact power of ten.
    double inLengthUnit(double value, int power) const;
    double fromLengthUnit(double value, int power) const;
    // The unit the model's own numbers are in, 10^dataExponent_ of the unit the data were written in. A truss
    // read for optimization is taken into its own unit as it is read (coordinates and limits divided by the
    // unit, loads and areas by its square; stresses, modulus and density as they are): the same truss written
    // in millimetres, in metres or in kilometres then holds the same numbers and runs the same computation, to
    // the last digit. Whatever is shown, stored in the history or written to a file goes back to the data's
    // unit; the history is kept in it.
    int dataExponent_;
    // A quantity of the given power of length in the model's numbers, in the data's unit, and back.
    double toDataUnit(double value, int power) const;
    double fromDataUnit(double value, int power) const;

    // ---- Run flags and status ----
    bool started_;                   // a run has started on this model
    bool finished_;                  // the run reached its iteration limit
    bool stopped_;                   // no run is executing
    bool failed_;                    // the last step found the topology unusable
    char statusText_[statusSize_];   // status shown by the window; written through setStatusText

    // ---- Sizing and drawing limits ----
    double minimumArea_;             // lower bound of areas sized from forces
    double minimumAreaGeometry_;     // lower bound of areas sized in the geometry phase (when positive)
    double drawAreaMin_;             // the view skips bars and joints below this area
    double maximumLength_;           // the overlap clean-up switches off longer bars
    double activeAreaMin_;           // smallest area of the active bars, 0 when none
    double activeAreaMax_;           // largest area of the active bars
    double forceMax_;                // largest absolute axial force of the active bars in state 1
    bool jointsShown_;               // view: every joint, else only supported or loaded ones
    double drawScale_;               // view: area-to-radius scale
    int gradientCheck_;              // non-zero: the geometry gradient is checked by finite differences
    int gridX_;                      // grid divisions along x (set by the window)
    int gridY_;                      // grid divisions along y

    // ---- Iteration history ----
    int iterationShown_;             // state shown, -1 none
    int iterationsStored_;           // states stored, at most historySize_
    int historyCounts_[3][historySize_];      // [0] iteration, [1] joints, [2] bars
    double historyValues_[4][historySize_];   // [0] time (s), [1] mass, [2] smallest, [3] largest area
    int historyJointCount_[historySize_];     // joint rows filled for the state
    int historyBarCount_[historySize_];       // bar rows filled for the state
    Vector<int> historyJoints_[historySize_];           // joint numbers
    Matrix<double> historyCoordinates_[historySize_];   // one row per joint, one column per dimension
    Matrix<int> historyBars_[historySize_];             // joint numbers of the two ends of each bar
    Vector<double> historyAreas_[historySize_];
    Vector<double> historyStresses_[historySize_];      // state-1 stress; 2147483647.0 when a file gave none

    // ---- Lifecycle ----
    FemQor();
    ~FemQor() override;
    FemQor(const FemQor&) = delete;
    FemQor& operator=(const FemQor&) = delete;

    // Back to an empty model with the settings' defaults; the border vectors, text_, the box and the history
    // contents stay (iterationsStored_ 0, iterationShown_ -1). Saved topologies are deleted.
    void clear() override;
    // The coordinate count of the first point, 2 without points.
    int numDimensions() const override;
    int numDimensionsDomain() const { return numDimensions(); }
    // Writes the status text the window shows, printf-style, cut to the room of statusText_.
    void setStatusText(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // ---- Reading the data text ----
    // Reads a data text, or with `isFile` the file of that name: a results file whose head must equal text_
    // and whose stored states fill the history. True only when the file cannot be opened; every other failure
    // is a thrown Error. With `check`, checkData and completeData(true) follow.
    bool read(const char* textOrFile, bool isFile, bool check, int mode) override;
    bool readParameters(std::stringstream& input, std::string& word, int mode) override;
    bool readGeometry(std::stringstream& input, std::string& word) override;
    bool readMaterials(std::stringstream& input, std::string& word) override;
    bool readProperties(std::stringstream& input, std::string& word) override;
    bool readElements(std::stringstream& input, std::string& word) override;
    bool readMesh(std::stringstream& input, std::string& word) override;
    bool readDisplacements(std::stringstream& input, std::string& word) override;
    bool readLoads(std::stringstream& input, std::string& word) override;
    // The optimization settings and the stored states of a results file; `stopReading` asks the model reader
    // to stop (a state beyond the iteration limit).
    bool readOptimization(std::stringstream& input, std::string& word, bool& stopReading);
    void checkData() override;
    // Densities of 0 become 1e-12, every property gets exactly five values (the fifth, the wall ratio of the
    // equivalent tube, derived from the second), and with a method the border vectors are sized and the
    // design domain is built from them, the points and the points' limits.
    void completeData(bool) override;
    // What a run needs of the data before its first linear program: the ground structure's material (the
    // first) with a Young's modulus, both densities and both allowable stresses given and the stresses
    // positive. A kind-3 data error naming the material otherwise. The optimization calls it when a run starts.
    void checkOptimizationData();
    // Takes the points, their loads, imposed displacements and limits, the border limits and the properties'
    // areas into the truss's own unit (see dataExponent_). A property given by an expression keeps the data's
    // unit, as nothing can scale what it will give.
    void takeOwnUnit();

    // ---- Results file ----
    // text_, CR LF, then every stored state; the state part in the current language. A file that cannot be
    // created or written is a kind-3 error.
    void saveResultsFile(const char* name, bool tabular);
    // The listing of the current joints and bars: "NODOS", one line of coordinates per joint in the order of
    // a reverse Cuthill-McKee renumbering (which the joints keep as their current numbers), an empty line,
    // "ELEMENTOS" and one line per bar with its joints' numbers from 1; CR LF line ends, the titles in the
    // current language, the column marks made blanks or (tabular) tabs. A file that cannot be created or
    // written is a kind-3 error.
    void saveModelFile(const char* name, bool tabular);

    // ---- Ground structure: meshing, loads, supports ----
    // The total volume and mass of the active bars (a switched-off bar weighs nothing).
    void calculateMass(ProgressCallback progress) override;
    void mesh(ProgressCallback progress) override;
    void clearMesh() override;
    void applyLoads(ProgressCallback progress) override;
    void imposeDisplacements(ProgressCallback progress) override;
    bool isThereLink() override;
    int numDofsNode(Point* p) override;
    int numDofsNode(Line* l, bool frame) override;
    // A new candidate bar between two joints into `slot`, with the first material and property.
    void addElementLinkQor(Element*& slot, Node* first, Node* second);
    // Switches off, at every joint, the longer of two bars that leave it in the same direction, and the bars
    // longer than maximumLength_; then deletes what is switched off.
    void EliminarElementosSuperpuestos();
    void EliminarElementosProhibidos() {}
    // freeDofs_ and totalDofs_ of the active joints for a load state.
    void GradosLibertad(int state);
    // Appends a joint (base number `number` when not negative) with the symmetry restraints of its place.
    NodeQor* addNodeQor(int number, int jointNumber, const Vector<double>& coordinates);
    // Unchecked accessors of joints and bars in the truss load state.
    Vector<double>& coordinatesNode(Node* n);
    Vector<bool>& imposedNode(Node* n);
    Vector<double>& loadNode(Node* n);
    double& lengthElement(Element* e);
    Vector<double>& rotationElement(Element* e);
    // Hooks of coordinate transformations; the truss model works in global axes only.
    void copyCadGlobals() {}
    void copyFemLocals() {}
    void transformCadGlobals(Point*) {}
    void transformFemGlobals(Node*) {}
    void copyCadLocals() {}
    void rotateCadGlobals(Point*) {}
    void rotateFemGlobals(Node*) {}
    void normalGlobals(Vector<double>&, Vector<double>&, Matrix<double>&) {}

    // ---- Symmetry restraints and deletions ----
    // -1 on no symmetry line (or every component restrained or loaded), 0 on an x-line, 1 on a y-line, 2 both.
    int nodeAxeSymmetry(Node* n);
    // Sets the state-1 restraints that the symmetry lines through the joint demand (never clears one).
    void imposeSymmetryNode(Node* n);
    // Deletes the inactive joints (with `all` false, those with a state-1 restraint stay).
    void EliminarNodosInactivos(bool all);
    void EliminarElementosInactivos();
    void AnularElementoEliminado(Element* e);
    void EliminarNodosElementosInactivos(bool all);

    // ---- Saved topologies ----
    void saveTopology(int slot);
    // Makes the joints and bars equal to the slot again; every point, line and bar refers to the restored
    // joint that stands for its joint at save time. A slot never saved empties the model's joints and bars.
    void resumeTopology(int slot);

    // ---- Geometric predicates and measures of bars and joints (plane truss; none throws) ----
    // A bar joins a and b: among the first n bars of the model when n > 0, else in a's bar list.
    bool ExisteElemento(Node* a, Node* b, int n);
    // A joint between a and b has a bar running along the segment a-b.
    bool ExisteElementoSuperpuesto(Node* a, Node* b);
    // The prospective bar j1-j2 is ruled out by the bars it would cross among the first `count` bars (e1 and
    // e2, the bars being split, ignored): more than `limit` crossings (-1 unlimited), a crossing nearer a bar
    // end than t1 or beyond it by t2, or one across a bar of the opposite force sign to e1.
    bool NumeroCrucesElemento(Node* j1, Node* j2, Element* e1, Element* e2, int count, int limit, double t1,
                              double t2);
    // The same, with the bars that can count as crossed given: `thick` lists, in list order, those of the
    // first `count` bars not thinner than 1e-7 activeAreaMax_ (thinner ones never count), as crossers() gives
    // them. Asked of many segments while the bars stay, it reads only those.
    bool NumeroCrucesElemento(Node* j1, Node* j2, Element* e1, Element* e2, const std::vector<Element*>& thick,
                              int limit, double t1, double t2);
    std::vector<Element*> crossers(int count);
    // Bars a and b cross (relative position tolerance t on both); the crossing point goes to point[0..1].
    bool CruceElementos(Element* a, Element* b, Vector<double>& point, double t);
    // Bar e (not thinner than 1e-7 activeAreaMax_) crosses the open segment j1-j2 (tolerance t on the bar).
    bool CruceElementos(Element* e, Node* j1, Node* j2, double t);
    // Bar e crosses the segment of the line's first two defining points.
    bool CruceElementoLinea(Element* e, Line* line);
    // A bar joins j1 and j2 or lies anywhere on their straight line.
    bool HayElementoSuperpuesto(Node* j1, Node* j2);
    // What HayElementoSuperpuesto reads of each bar, gathered once for many questions while the bars and their
    // joints stay as they are.
    struct BarLine {
        const Node* ends[2];
        double direction[2];   // unit direction
        double start[2];       // first end
    };
    std::vector<BarLine> barLines();
    bool HayElementoSuperpuesto(Node* j1, Node* j2, const std::vector<BarLine>& lines);
    // Both ends of e belong to one line that carries supports, imposed values or loads.
    bool ElementoLineaRestringidaCargada(Element* e);
    // b is reached from a by a greedy walk of at most `depth` bars; the joints' visited_ marks end cleared.
    bool NodosVecinos(Node* a, Node* b, int depth);
    bool HayPuntoNodo(Node* n);
    // Index of p in the point list, -1 when absent.
    int IndicePunto(Point* p);
    // (1, 0, 0) in a plane model; zeros otherwise.
    void NormalPlanoNodo(Node* n, Vector<double>& normal);
    // The box of the points and ground-structure joints (border limits where given), its extent, the area
    // range of the active bars and, while results_ is set, their largest absolute force. Nothing without points.
    void CalcularLimitesMaximos();
    int numElementosNetos();   // active bars
    int numNodosNetos();       // active joints with an active bar
    double AreaMax();          // largest area of the active bars, 0 with none
    double LoadMax();          // largest absolute state-1 load on a free component of an active joint
    double AreaMaxElementosNodo(Node* n);
    int NumeroElementosActivosNodo(Node* n);

    // ---- Topology clean-up and stability ----
    // Active bars minus the free degrees of freedom of the active joints (negative: a mechanism); updates
    // freeDofs_ and totalDofs_.
    int GradoHiperestaticidad(int state);
    // The joint is held by its active bars and its restraints.
    bool HayEstabilidadNodo(Node* n, double tol);
    // One bar holds every free component of n.
    bool HayEstabilidadNodo(Node* n, Element* b, double tol);
    // Two bar directions are not parallel.
    bool HayEstabilidadNodo(Node* n, Element* b1, Element* b2, double tol);
    // Three bar directions are not coplanar (never in a plane model).
    bool HayEstabilidadNodo(Element* b1, Element* b2, Element* b3, double tol);
    // Switches off the joints held by thin bars only, or by a single bar on a roller, with their bars; then a
    // joint is active exactly when an active bar ends at it.
    void disactivateNodesIsolated();
    // Switches off or bypasses unstable joints until nothing changes; true when an examined joint had only
    // parallel usable bars or was switched off.
    bool DesactivarNodosInestables(bool ignoreThin, bool withRestrained, bool tensionPairs);
    // Merges joint a into joint b (a bar that would double one of b's takes its area there), deletes what is
    // switched off and replaces free, unloaded joints between exactly two bars by one bar.
    void ColapsarNodos(Node* a, Node* b);
    // Frees what the analyses made in every bar (an analysis makes it again for the bars it takes in): the run
    // start analyses the whole ground structure, of which the first programme keeps a few bars.
    void releaseAnalysisTables();
    // Adds the missing candidate bars between ground-structure joints (with a non-empty list, from its joints).
    void completeGround(Vector<Node*>& list);

    // ---- Auxiliary joints along the symmetry lines ----
    // Some state-1 component is neither restrained nor loaded.
    // The joint meshes a point that the data supports or loads: it is part of the problem, whether the truss
    // uses it or not. Taken for an auxiliary joint, it would be moved or deleted, and a deleted one would leave the
    // point's support or load without a joint, which no analysis can take.
    bool dataJoint(const Node* n) const;
    bool nodeMobileAxeSymmetry(Node* n);
    // Keeps `mode` inactive auxiliary joints in every gap between structural joints on each active symmetry
    // line, evenly spaced; nothing when a load breaks the symmetry of a line it stands on.
    void addNodesSymmetry(int mode);

    // ---- Border lines and collinear input points ----
    // Gathers into onLine the active joints near the line l0 + l1 x + l2 y = 0 (tol relative to boxExtent_)
    // that a bar along it leaves, snapping them onto it with `move`, and merges joints that came too close
    // (`merged` set). True when more than two joints are on the line and no three form a triangle of bars.
    bool NodosRecta(const double* line, double tol, bool move, Vector<Node*>& onLine, bool& merged);
    // Re-cuts the collinear bars among the joints into a chain between consecutive joints (sorting `joints`
    // along the line); true when some bar passed over a joint.
    bool DividirElementos(Vector<Node*>& joints);
    // NodosRecta and DividirElementos on the four border lines; true when some line was re-cut or joints merged.
    bool DividirElementosSuperpuestos(double tol, bool move);
    // When every input point lies on one straight line (and no symmetry is set), adds a joint off it, or two,
    // joined by bars to every joint.
    void ComprobarAlineacionPuntos();

private:
    // CruceElementos(e, j1, j2, t) with the unit direction s from j1 to j2 given.
    bool crossesSegment(Element* e, Node* j1, Node* j2, const Vector<double>& s, double t);
    // Reading helpers. readSource is read without the translation of failed allocations.
    bool readSource(const char* textOrFile, bool isFile, bool check, int mode);
    bool readPointValues(std::stringstream& input, const std::string& word, bool supports);
    bool readConstraints(std::stringstream& input);
    bool readSymmetry(std::stringstream& input, const std::string& keyword);
    bool readStateLine(std::stringstream& input, bool& stopReading);
    bool readStateJoints(std::stringstream& input, const std::string& keyword);
    bool readStateBars(std::stringstream& input, const std::string& keyword);
    void readStateInteger(std::stringstream& input, int& value);
    void readStateReal(std::stringstream& input, double& value);
    // The bytes that remain in a stream after the reading position.
    static long long inputRemaining(std::stringstream& input);
    // Reads the identifier that opens an entry of a section (a point, a material, a property); false when the
    // section ends there. A value that is not a plain number is a data error: `entry` begins its message and
    // `adjective` qualifies a faulty expression in it.
    bool readEntryId(std::stringstream& input, int& id, const char* entry, const char* adjective);
    // The points by identifier and by place, for the readers.
    PointIndex pointIndex_;
    // The state being read from a results file still waits for its blocks: bit 1 joints, bit 2 bars.
    int historyPending_;
    void dropPendingState();

    // Helpers of the ground structure. meshGround is mesh without the translation of failed allocations.
    void meshGround();
    // Frees the analysis tables of the switched-off bars, once for every change of the bars' flags.
    void releaseSwitchedOff();
    unsigned long long releasedAtChange_ = ~0ULL;  // the element change count of the last release
    static bool fullyFixed(const Node* n, bool withoutRowFixed);
    void deleteSlot(int slot);

    // Helpers of the topology toolkit: a joint's restraint and load of component k in the truss load state
    // (false and 0 where it has no such entry), and a bar's length and direction from its joints.
    static bool restrainedComponent(const Node* n, int k);
    static double loadComponent(const Node* n, int k);
    static bool anyRestrained(const Node* n);
    static bool loadedFreeComponent(const Node* n);
    static void recomputeBar(Element* e);
};

}  // namespace kelo

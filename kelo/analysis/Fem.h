#pragma once

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "kelo/analysis/ProgressCallback.h"
#include "kelo/core/Clock.h"
#include "kelo/core/MatrixCsr.h"
#include "kelo/core/MatrixProf.h"
#include "kelo/core/MatrixSym.h"
#include "kelo/core/Vector.h"
#include "kelo/language/FemInput.h"

namespace kelo {

class Element;
class Line;
class Material;
class Node;
class Point;
class Property;
struct ModelIndex;

// The finite-element model: its input entities (points, lines, materials, properties), the mesh made from
// them (nodes and elements), the load-state tables, the analysis settings and the scalar results that the
// analysis and the view leave in it. Reading its input text (lexer, numbers, IF and FOR, the title, the
// evaluator and the located error line) is inherited from FemInput.
//
// Load states are numbered 0 to numStates_ - 1. State 0 is the base state: its loads, element loads and
// imposed displacements are part of every other state and it is never solved by itself. The last
// combinations_.rows() states are combinations; the states between are the simple states that are assembled
// and solved. Every per-state table of points, lines, nodes and elements is indexed by this number; a row
// that a table does not hold reads as empty.
//
// The model owns every object in points_, lines_, materials_, properties_, couplingPoints_, couplings_,
// springProperties_, springLines_, nodes_ and elements_. The objects refer to one another by plain pointers.
// The virtual operations are the hooks that a model kind overrides; the library calls them through the
// virtual table everywhere, so an override takes effect in every step.
class Fem : public FemInput {
public:
    bool results_;                      // holds results worth drawing
    bool stop_;                         // stop flag of an optimization run
    int pointSelected_;                 // node or joint selected (-1 none)
    int nodeSelection_[2];              // further node-selection indices
    int elementSelection_[3];           // element-selection indices; [0] is highlighted by the view
    bool lineSelection_;                // only lines with their own selected_ flag count
    bool showStiffness_;                // the view draws the stiffness picture
    bool showSection_;                  // the view draws the cross-section picture
    void* objectSelected_;              // the object named by an error of the mesh check
    Vector<Point*> points_;
    Vector<Line*> lines_;
    Vector<Material*> materials_;
    Vector<Property*> properties_;
    int numStates_;                     // base, simple and combination states
    MatrixProf<double> accelerations_;  // per state: acceleration vector
    MatrixProf<int> combinations_;      // per combination: its own state, then the states it sums
    MatrixProf<double> combinationFactors_;  // same shape: entry k weighs the state of entry k (entry 0 unused)
    MatrixProf<int> envelopes_;         // per envelope: the states it covers
    Vector<bool> statesDefined_;        // the input defined state s
    Vector<Point*> couplingPoints_;     // points made for semi-rigid bar ends
    Vector<Line*> couplings_;           // coupling lines
    Vector<Property*> springProperties_;  // properties of the springs of semi-rigid bar ends
    Vector<Line*> springLines_;         // spring lines of semi-rigid bar ends
    int progressChannel_;               // first argument of every progress report
    int numDofs_;                       // number of equations
    int integrationOrder_;              // 0 automatic, negative element order + 1, positive that order
    int storage_;                       // system storage: 0 dense lower triangle, 1 band, 2 profile, 3 sparse
    bool renumber_;                     // reverse Cuthill-McKee renumbering enabled
    bool iterative_;                    // conjugate-gradient solver selected
    Vector<Node*> nodes_;
    Vector<Element*> elements_;
    Clock clock_;
    int stateShown_;                    // load state that the view draws
    double amplification_;              // amplification of the deformed shape
    bool dataError_;                    // default model shown after a data file failed to load
    double volume_;                     // total volume of the elements
    double mass_;                       // total mass of the elements
    int iterations_;                    // iterations of the last iterative solve
    double conditionNumber_;            // condition estimate of the last skyline factorisation (0 singular)
    double maxDisplacement_;            // largest nodal displacement over the simple states
    double maxStrain_;
    double maxStress_;
    bool barResults_;
    bool showStrains_;
    bool precise_;                      // results written with 8 significant digits instead of 4
    bool designModel_;                  // a design-model section (points, lines) has been read
    bool elementModel_;                 // a direct finite-element section (nodes, elements) has been read

    Fem();
    ~Fem() override;

    // Lifecycle and bookkeeping.
    // Empties the model back to its constructed state; storage_, iterative_, the located error line and
    // iterations_ keep their values. The mesh goes through the virtual clearMesh.
    virtual void clear();
    // Deletes the input entities and empties the load-state tables; numStates_ and the mesh stay.
    void clearCad();
    void resetSelect(bool all);
    void resetNodeSelect();
    void resetElementSelect();
    void resetLineSelect();
    // Memory of the mesh: every node's and every element's own estimate.
    long long bytes() const;
    // The active elements of elements_, in list order: the elements that analyses, masses and results visit.
    // The index is built again on the first call after an element was switched on or off, made, assigned or
    // destroyed, or after the list changed its length or storage, so it never needs to be told (see
    // ActiveFlag). Entries of the list exchanged among themselves, and nothing else, would go unnoticed;
    // nothing in the program reorders its elements that way.
    const Vector<Element*>& activeElements();
    // The coordinate count of the first point; 0 without points.
    virtual int numDimensions() const;
    // Brings the model up to date after a parameter changed: mesh dropped, remembered expressions
    // recomputed, every line's derived parameters.
    void actualize();
    // Removes coupling c: the first line end on its second point moves to its first point, and the second
    // point and the coupling are deleted.
    void eliminateLineCoupling(int c);
    // The Gauss order for an element under integrationOrder_.
    int GaussIntegrationOrder(Element* e);

    // The general reader and its section readers (defined under kelo/readers). read appends the text (or
    // the file's) to input_ and reads it section by section; it returns true only when the file cannot be
    // opened. Each section reader returns true when `word` was its keyword and it read the section, false
    // (having consumed nothing) otherwise. A data line that fails withdraws what it was making and nothing
    // else: the model keeps every entity of the lines read before it.
    virtual bool read(const char* textOrFile, bool isFile, bool check, int mode);
    virtual bool readParameters(std::stringstream& input, std::string& word, int mode);
    virtual bool readGeometry(std::stringstream& input, std::string& word);
    virtual bool readMaterials(std::stringstream& input, std::string& word);
    virtual bool readProperties(std::stringstream& input, std::string& word);
    virtual bool readElements(std::stringstream& input, std::string& word);
    virtual bool readMesh(std::stringstream& input, std::string& word);
    virtual bool readDisplacements(std::stringstream& input, std::string& word);
    virtual bool readLoads(std::stringstream& input, std::string& word);
    bool readCouplings(std::stringstream& input, std::string& word);
    bool readCombinations(std::stringstream& input, std::string& word);
    bool readEnvelopes(std::stringstream& input, std::string& word);
    // Records the style of model a section belongs to: direct (nodes and elements given) or design (points
    // and lines to be meshed). A section of the other style than the model's is a data error.
    void checkDirectFem(bool direct);
    // Gives the last line its two end points, found among the points near (x1, y1) and (x2, y2) or made.
    void lineStraight(Vector<double>& coordinates);
    // Moves a semi-rigid bar end onto a new joint point at the same place, coupled to the end point in both
    // displacements, with a spring line between them that later takes the joint's rotational stiffness.
    void newSemirigid(Point*& end);

    // Analysis preparation. fem: mesh, mesh check, numbering, couplings, loads, imposed displacements, masses.
    virtual void fem(ProgressCallback progress, bool);
    void checkMesh(ProgressCallback progress);
    // Numbers the nodes (renumbered when renumber_ and renumber are both set) and the degrees of freedom of
    // the active nodes in both orders; sets numDofs_.
    void numberDofs(ProgressCallback progress, bool renumber);
    // Applies the couplings and closes the gaps they leave in the numbering.
    void coupleDofs(ProgressCallback progress);
    // Totals volume_ and mass_ over the elements; a model whose elements weigh otherwise totals its own way.
    virtual void calculateMass(ProgressCallback progress);
    // Stiffness and the loads of the base and simple states of every active element.
    virtual void calculateElements(ProgressCallback progress);
    // Element results of every state, then the combination states of elements and nodes.
    void calculateStress(ProgressCallback progress);

    // Assembly. The lower triangle of the stiffness matrix into exactly sized compressed rows, by current or
    // input-order equation numbers.
    void matrixAssembly(MatrixCsr<double>& K, bool inputOrder, ProgressCallback progress);
    // Loads, imposed values and imposed flags of one simple state (base state included); the three vectors
    // hold numDofs_ entries and are overwritten.
    void vectorAssembly(int state, Vector<double>& loads, Vector<double>& imposed, Vector<bool>& imposedFlags,
                        bool inputOrder);

    // Meshing, loads and imposed displacements.
    virtual void clearMesh();
    // Builds nodes_ and elements_ from the lines, mass points, spring lines and couplings; once until
    // clearMesh. A failure leaves no mesh and no node or element behind.
    virtual void mesh(ProgressCallback progress);
    // Rebuilds every node's list of elements; true when a list would overflow.
    bool searchElementsNodes();
    virtual void applyLoads(ProgressCallback progress);
    virtual void imposeDisplacements(ProgressCallback progress);
    // Greedy colouring: neighbouring nodes (and elements sharing a node) get different colours.
    void coloringNodesElements(int& nodeColours, int& elementColours);
    // Degrees of freedom of a node at a point, or of the nodes along a line.
    virtual int numDofsNode(Point* p);
    virtual int numDofsNode(Line* l, bool frame);

    // Data checks and completion.
    virtual void checkData();
    virtual void completeData(bool);
    // In a plane model: p is a hinged end of some frame-bar line and no frame-bar line holds it otherwise.
    bool allLinkEnd(Point* p);
    // Some point of the coupling is a rigid end of a frame-bar line (always in space).
    bool anyRigidEnd(Line* coupling);
    // In a plane model, every restraint row leaves the rotation (entry 2) free.
    bool allFreeRotation(MatrixProf<bool>& restrained);
    // The diagonal of the bounding box of all points.
    double rangeMax();

    // Queries.
    bool isThereTypeElement();
    bool isThereCoupling();
    bool isThereMass();
    virtual bool isThereLink();
    bool isThereRigid();
    bool isThereBar();
    bool isThereSpring(bool distinct);
    bool isThereStructural();
    bool isThereInclined();
    // Continuum element kinds, from the element types of the lines and elements.
    bool isThereFinite();
    bool isThereField();
    bool isThereAxisymmetric();
    bool isThereElasticity();
    bool isThereElasticity(Point* p);
    bool isTherePlaneStress();
    bool isTherePlaneStrain();
    bool isThereSolid();
    bool isTherePunctualLoad(int line, int element, int state);
    bool isThereUnionRigid(int line, int element);
    // The nearest point within tolerance x scale in every coordinate, else a new point (create) or null.
    virtual Point* pointCoordinates(Vector<double>& coordinates, double tolerance, double scale, bool create);
    int firstFreePoint();
    // The line with these defining points, else a new polynomial line (create) or null.
    virtual Line* linePoints(Vector<Point*>& points, bool create);
    int firstFreeLine();

    // Geometric helpers.
    bool intersectionPointLine(Point* p, Line* l, double& position);
    bool intersectionLines(Line* a, Line* b, Vector<double>& point);
    // Angle (radians from x) of the boundary's outward direction at a point or at a node.
    double normalPoint(Point* p);
    double normalNode(Node* n);
    // The fixed normal (0, 0, 1), or (0, 1) for two entries.
    void normalPoint(Point* p, Vector<double>& normal);
    void normalLine(Line* l, Vector<double>& normal);
    // Unit normal of a face of an 8-node hexahedron; normal holds 3 entries.
    void normalFace(Element* e, int face, Vector<double>& normal);

    // Reports and export, defined with the reports library (kelo/reports), which callers link.
    // Report texts are Windows-1252 with CR LF line ends and 0xA0 column marks.
    //
    // The results listing of load state `selection`, of envelope `selection` - numStates_, or of every state
    // and then every envelope (selection < 0); the empty text for any other selection.
    std::string readResults(int selection);
    // Stresses at one fibre of the section of a bar line at distance x from its start under N, V and M: d from
    // 0 (upper face) to 1 (lower face), e from 0 (left edge) to 1 (right edge).
    void tensionSection(Line* line, double x, double N, double V, double M, double d, double e, double& sigma,
                        double& tau1, double& tau2, double& equivalent);
    // The section of the bar lines with the largest equivalent stress in a load state; line -1 (and
    // equivalent -1.0) when no line was examined.
    void sectionUnfavorable(int state, int& line, double& x, double& N, double& V, double& M, double& equivalent);
    // The state of envelope envelopeState - numStates_ that gives the largest (maximum) or smallest value of a
    // section-force component at one section of a bar line, and that state's section forces there; state 0
    // and zeros when no state goes beyond zero. The section is element `element` at local distance x, or,
    // for a negative element, the distance `position` from the line's start.
    void stressEnvelope(int envelopeState, int component, Line* line, int element, double x, bool maximum,
                        int& state, double& position, Vector<double>& forces);
    // Entries the stiffness matrix would take in dense, band and profile storage (input and current order)
    // and sparse storage, from the current numbering; nothing is assembled.
    void stiffnessMatrix(long long& dense, long long& bandInput, long long& bandCurrent, long long& profileInput,
                         long long& profileCurrent, long long& sparse);
    // The report of the system of equations: summary and storage table above 64 equations, otherwise the
    // written-out partitioned system. The model's numbering and nodal loads are as before, whatever happens.
    void writeSystem(std::string& text);
    // Dense tables of the partitioned system in input-order equation numbers (see FemSystem.cpp).
    void systemAssembling(MatrixProf<double>& U, MatrixProf<bool>& P, MatrixProf<double>& F, MatrixSym1<double>& K,
                          MatrixSym1<bool>& E);
    void systemImposed(MatrixProf<double>& R, MatrixProf<double>& U, MatrixProf<bool>& P, MatrixProf<double>& F,
                       MatrixSym1<double>& K);
    bool systemInclining(MatrixProf<double>& G, MatrixSym1<double>& K);
    bool systemCoupling(Vector<bool>& C, MatrixProf<bool>& P, MatrixProf<double>& G, MatrixSym1<double>& K,
                        MatrixSym1<bool>& E);
    void systemText(std::string& text, int layout, bool primed, Vector<bool>& C, MatrixProf<bool>& P,
                    MatrixProf<double>& F, MatrixProf<double>& R, MatrixSym1<double>& K, MatrixSym1<bool>& E);
    // Points, lines, volume and mass; the text is left as it was while dataError_ is set.
    void writeSummary(std::string& text);
    // Stiffness and loads per state of one element, or of a line's first element.
    void writeMatrixElement(Element* element, std::string& text);
    void writeMatrixLine(Line* line, std::string& text);
    void writeLoadsMatrixmarket(std::string& text);
    void writeStiffnessMatrixmarket(std::string& text);
    // The meshed model as a batch file of the ANSYS command language: model, one load step per load state,
    // solution. A model it cannot express is a kind-2 warning before anything is written; a file that cannot
    // be written is a kind-3 error and an existing file keeps its bytes.
    void exportAnsys(const char* fileName);

protected:
    // Where the reading stands in a stream, and moving there.
    static int inputPosition(std::stringstream& input);
    static void inputMoveTo(std::stringstream& input, int position);
    // Appends one value to a vector, keeping the evaluator's remembered targets in it valid when the
    // vector's storage moves; returns the new entry.
    double& appendValue(Vector<double>& values);
    // Forgets the remembered expressions whose targets lie in [first, first + bytes).
    void forgetTargets(const void* first, std::size_t bytes);

    // Progress reports: a direct report, and a per-item report sent only when the hook, asked first, wants
    // one. Texts are built only when there is a hook.
    void report(ProgressCallback progress, const std::string& text) const;
    static bool reportDue(ProgressCallback progress);
    // Deletes whatever a failed meshing left attached to points and lines, then detaches.
    void releaseFailedMesh();

private:
    // While a text is read: the model's lists as the reader looks into them (ModelIndex.h); null otherwise.
    // The queries that use it (points by identifier or place, the degrees of freedom of a point, the checks)
    // bring it up to date first; without it they go through the lists.
    ModelIndex* index_;
    // While a line entry of the element sections is read: the couplings and springs it has added to, each
    // with the lengths it had before, so that a failing entry gives them back; null otherwise.
    struct Touched {
        Line* line;
        int points;
        int couplings;
        int properties;
    };
    std::vector<Touched>* touched_;
    // Records a coupling or spring line about to be added to, while an entry is read.
    void touch(Line* line);
    // read, without the translation of failed allocations.
    bool readText(const char* textOrFile, bool isFile, bool check, int mode);
    // The first point, line, material or property with the identifier, null when none.
    Point* pointById(int id);
    Line* lineById(int id);
    Material* materialById(int id);
    Property* propertyById(int id);
    // As isThereTypeElement, asked while reading.
    bool anyElementType();
    // Some spring line of a semi-rigid joint has no stiffness.
    bool springWithoutStiffness();
    // The position of the first coupling that holds the point, -1 when none.
    int couplingHolding(const Point* p);
    // A remembered expression may write into the target: false only when the reader knows none does.
    bool mayBeRemembered(const double* target);
    // The smallest first state of the first `rows` envelopes, INT_MAX when none has one.
    int firstEnvelope(int rows);

    // The index behind activeElements(): the list, and the element change count and the list storage and
    // length it was built for.
    Vector<Element*> activeElements_;
    unsigned long long indexedChanges_ = ~0ULL;
    const Element* const* indexedStorage_ = nullptr;
    int indexedCount_ = -1;

    // The stiffness pattern of the last assembly (see matrixAssembly): its row count and numbering, each
    // stored entry's column row by row; per element, what its terms' rows and columns follow from (its node
    // and component counts, and per node whether it is active and its equation numbers) and its term count;
    // per term, in the order the elements give them, its place in the element's stiffness, its place among
    // the entries and whether it was the first at that place.
    struct AssemblyPattern {
        int rows = -1;
        bool inputOrder = false;
        std::vector<int> rowCounts;
        std::vector<int> columns;
        std::vector<int> signatures;
        std::vector<int> elementTerms;
        std::vector<int> termRows, termColumns;  // while it is recorded
        std::vector<int> termK, termF;
        std::vector<long long> termPlaces;
        std::vector<unsigned char> termFirst;
    };
    AssemblyPattern assemblyPattern_;
    // Assembles K on the last pattern when the active elements give the very same terms in the same order;
    // false (K then to be assembled afresh) otherwise.
    bool assembleOnPattern(MatrixCsr<double>& K, bool inputOrder);

    // Detaches the mesh from points and lines and forgets nodes_ and elements_ without deleting anything.
    void detachMesh();

    // The element data of one point or one line of the element sections, read from the stream position on.
    void readElementPoint(std::stringstream& input, std::string& word, Point* point);
    void readElementLine(std::stringstream& input, std::string& word, Line* line);
    // The rotational stiffnesses of a semi-rigid line's joints from the degrees of rigidity of a property set
    // (values 2 on), each in a new property on the joint's spring line.
    void applyRigidity(Line* line, Property* set, bool catalogue);
    // The frame of a data line that lists points or lines and names a load state: the list, then for each
    // listed entity, read again from the same stream position, the state and what `body` reads after it.
    // Messages name the entity after `item` ("Error en datos: Carga global en punto").
    template <class Entity, class Body>
    void readListed(std::stringstream& input, std::string& word, const Vector<Entity*>& entities,
                    const std::string& item, const char* adjective, Body body);
    // A load state (0 to 98), recorded in the model's state count and defined flags; messages begin with item.
    int readState(std::stringstream& input, std::string& word, const std::string& item);
    // The load sections: loads on points, punctual and distributed loads on lines, thermal and lack-of-fit
    // loads on the bars of lines, gravity.
    void readPointLoads(std::stringstream& input, std::string& word, bool local);
    void readLineLoads(std::stringstream& input, std::string& word, bool local);
    void readPunctualLoad(std::stringstream& input, std::string& word, Line* line, int state, bool local);
    void readDistributedLoad(std::stringstream& input, std::string& word, Line* line, int state, bool local,
                             int values);
    void readBarLoads(std::stringstream& input, std::string& word, bool thermal);
    void readGravity(std::stringstream& input, std::string& word);
};

}  // namespace kelo

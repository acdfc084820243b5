/*
 * Builds, empties and refreshes the finite-element model, and answers small questions about it for
 * the analysis and the view. The destructor and clear() share one teardown: scalar settings go
 * back to their defaults, then the input entities are deleted, then the mesh is dropped through
 * the virtual clearMesh. After a parameter change, actualize() drops the mesh but keeps the
 * entities and recomputes what derives from the parameters. The active-element list is a cache
 * that checks its own validity on every request.
 */
#include "kelo/analysis/Fem.h"

#include "kelo/elements/Element.h"
#include "kelo/model/Line.h"
#include "kelo/model/Material.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"
#include "kelo/model/Property.h"

namespace kelo {

// storage_ starts as profile (2) when QORWIN_X86 is defined and as sparse (3) otherwise. The index
// behind activeElements() starts with a count of -1, which no list length equals, so the first
// request builds it.
Fem::Fem()
    : results_(false),
      stop_(true),
      pointSelected_(-1),
      nodeSelection_{-1, -1},
      elementSelection_{-1, -1, -1},
      lineSelection_(false),
      showStiffness_(false),
      showSection_(false),
      objectSelected_(nullptr),
      numStates_(0),
      progressChannel_(-1),
      numDofs_(0),
      integrationOrder_(0),
#ifdef QORWIN_X86
      storage_(2),
#else
      storage_(3),
#endif
      renumber_(true),
      iterative_(false),
      stateShown_(-1),
      amplification_(0.0),
      dataError_(false),
      volume_(0.0),
      mass_(0.0),
      iterations_(0),
      conditionNumber_(0.0),
      maxDisplacement_(0.0),
      maxStrain_(0.0),
      maxStress_(0.0),
      barResults_(false),
      showStrains_(false),
      precise_(false),
      designModel_(false),
      elementModel_(false),
      index_(nullptr),
      touched_(nullptr) {
}

Fem::~Fem() {
    // Inside the destructor the virtual calls of clear() run this class's own operations.
    clear();
}

void Fem::clear() {
    title_.clear();
    numStates_ = 0;
    numDofs_ = 0;
    integrationOrder_ = 0;
    renumber_ = true;
    progressChannel_ = -1;

    results_ = false;
    stop_ = true;
    showStiffness_ = false;
    showSection_ = false;
    // false suffices here because showStiffness_ has just been reset above.
    resetSelect(false);

    stateShown_ = -1;
    amplification_ = 0.0;
    dataError_ = false;
    mass_ = 0.0;
    volume_ = 0.0;
    conditionNumber_ = 0.0;
    maxDisplacement_ = 0.0;
    maxStrain_ = 0.0;
    maxStress_ = 0.0;
    barResults_ = false;
    showStrains_ = false;
    precise_ = false;
    designModel_ = false;
    elementModel_ = false;

    clearInput();

    // The entities go first, so clearMesh finds points_ and lines_ empty here, whereas from
    // actualize() it finds them filled.
    clearCad();
    clearMesh();
}

namespace {

// Each pointer must stand in just one of the lists passed here, since a second list holding it
// would delete it again.
template <class T>
void deleteAll(Vector<T*>& list) {
    for (int i = 0; i < list.size(); ++i) delete list[i];
    list.resize(0);
}

template <class T>
void emptyTable(MatrixProf<T>& table) {
    for (int i = 0; i < table.rows(); ++i) table[i].resize(0);
    table.resize(0);
}

}  // namespace

void Fem::clearCad() {
    deleteAll(points_);
    deleteAll(lines_);
    deleteAll(materials_);
    deleteAll(properties_);
    deleteAll(couplingPoints_);
    deleteAll(couplings_);
    deleteAll(springProperties_);
    deleteAll(springLines_);
    emptyTable(accelerations_);
    emptyTable(combinations_);
    emptyTable(combinationFactors_);
    emptyTable(envelopes_);
    statesDefined_.resize(0);
}

void Fem::resetSelect(bool all) {
    if (all) showStiffness_ = false;
    resetNodeSelect();
    resetElementSelect();
    resetLineSelect();
    objectSelected_ = nullptr;
}

void Fem::resetNodeSelect() {
    pointSelected_ = -1;
    nodeSelection_[0] = -1;
    nodeSelection_[1] = -1;
}

void Fem::resetElementSelect() {
    for (int& index : elementSelection_) index = -1;
}

void Fem::resetLineSelect() {
    lineSelection_ = false;
    for (int i = 0; i < lines_.size(); ++i) lines_[i]->selected_ = false;
}

long long Fem::bytes() const {
    long long total = 0;
    for (int i = 0; i < nodes_.size(); ++i) total += nodes_[i]->bytes();
    for (int i = 0; i < elements_.size(); ++i) total += elements_[i]->bytes();
    return total;
}

const Vector<Element*>& Fem::activeElements() {
    const unsigned long long changes = ActiveFlag::changes();
    // All three must match: the change count covers elements switched, made or destroyed, while
    // storage and length cover changes to the list itself.
    if (changes == indexedChanges_ && elements_.data_ == indexedStorage_ && elements_.size() == indexedCount_)
        return activeElements_;
    // Sized for the case that all are active, then cut to the number found: with 5 elements of
    // which 3 are active, it goes from 5 entries to 3. The returned reference is to this same
    // vector, so a later rebuild changes what a caller still holds.
    activeElements_.resize(elements_.size());
    int active = 0;
    for (int i = 0; i < elements_.size(); ++i)
        if (elements_[i]->active_) activeElements_[active++] = elements_[i];
    activeElements_.resize(active);
    indexedChanges_ = changes;
    indexedStorage_ = elements_.data_;
    indexedCount_ = elements_.size();
    return activeElements_;
}

int Fem::numDimensions() const { return points_.size() > 0 ? points_[0]->coordinates_.size() : 0; }

void Fem::actualize() {
    clearMesh();
    // The expressions come before the lines, so that determineParameters works from the recomputed
    // values.
    expression_.actualize(results, this);
    for (int i = 0; i < lines_.size(); ++i) lines_[i]->determineParameters();
}

// Does nothing when no line holds the second point. On success the later couplings move down one
// position, so a caller looping by index must look at c again.
void Fem::eliminateLineCoupling(int c) {
    Line* coupling = couplings_[c];
    Point* p = coupling->points_[0];
    Point* q = coupling->points_[1];
    for (int i = 0; i < lines_.size(); ++i) {
        Line* line = lines_[i];
        for (int k = 0; k < line->points_.size(); ++k) {
            if (line->points_[k] != q) continue;
            if (k == 0) line->points_[0] = p;
            else line->points_[line->points_.size() - 1] = p;
            // The second point is one the model made for the coupling; a point the model holds elsewhere
            // is never deleted here, since its other list would then hold a freed point.
            for (int j = 0; j < couplingPoints_.size(); ++j) {
                if (couplingPoints_[j] == q) {
                    delete q;
                    couplingPoints_.erase(j);
                    break;
                }
            }
            delete coupling;
            couplings_.erase(c);
            return;
        }
    }
}

int Fem::GaussIntegrationOrder(Element* e) {
    int o = e->order();
    if (integrationOrder_ > 0) return integrationOrder_;
    if (integrationOrder_ < 0) return o + 1;
    // Automatic order: a first-order element gets 2, or 1 if triangular; a second-order one gets 2
    // either way.
    return o == 1 && !e->triangular() ? 2 : o;
}

void Fem::report(ProgressCallback progress, const std::string& text) const {
    if (progress) progress(progressChannel_, text);
}

bool Fem::reportDue(ProgressCallback progress) { return progress && progress(-1, std::string()); }

}  // namespace kelo

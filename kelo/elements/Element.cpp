#include "kelo/elements/Element.h"

#include "kelo/model/MemorySize.h"
#include "kelo/model/Node.h"
#include "kelo/model/TableCopy.h"

namespace kelo {

Element::Element(int nodes, int dimensions, int dofsPerNode, int stressComponents, int loadStates, int values)
    : material_(nullptr),
      values_(values, 0.0),
      nodes_(nodes, nullptr),
      dimensionCount_(dimensions),
      dofsPerNode_(dofsPerNode),
      stressComponents_(stressComponents),
      loadStates_(loadStates),
      number_(-1),
      type_(0),
      color_(-1),
      active_(true),
      stressEnabled_(true),
      volume_(0.0),
      mass_(0.0),
      exportType_(0),
      tag_(0) {}

// Starts as an element of no nodes, sizes or values (the colour unset), then takes the other's contents.
Element::Element(const Element& other) : Element(0, 0, 0, 0, 0, 0) { *this = other; }

Element& Element::operator=(const Element& other) {
    if (this == &other) return *this;
    material_ = other.material_;
    values_ = other.values_;
    nodes_ = other.nodes_;
    TableCopy::rows(initialStrains_, other.initialStrains_);
    TableCopy::rows(bodyForces_, other.bodyForces_);
    TableCopy::rows(fixedEndForces_, other.fixedEndForces_);
    dimensionCount_ = other.dimensionCount_;
    dofsPerNode_ = other.dofsPerNode_;
    stressComponents_ = other.stressComponents_;
    loadStates_ = other.loadStates_;
    number_ = other.number_;
    type_ = other.type_;
    // color_ belongs to the model's colouring of this very element: never copied.
    active_ = other.active_;
    stressEnabled_ = other.stressEnabled_;
    volume_ = other.volume_;
    mass_ = other.mass_;
    TableCopy::packed(stiffness_, other.stiffness_);
    TableCopy::matrices(strains_, other.strains_);
    TableCopy::matrices(stresses_, other.stresses_);
    TableCopy::rows(equivalentStresses_, other.equivalentStresses_);
    exportType_ = other.exportType_;
    tag_ = other.tag_;
    return *this;
}

Element::~Element() = default;

namespace {

long long matrices(const MatrixProf3<double>& list) {
    long long total = sizeof(list);
    for (int i = 0; i < list.size(); ++i) total += MemorySize::of(list[i]);
    return total;
}

}  // namespace

long long Element::bytes() const {
    return static_cast<long long>(sizeof(Element)) + MemorySize::of(values_) + MemorySize::of(nodes_) +
           MemorySize::ofRows(initialStrains_, initialStrains_.rows()) +
           MemorySize::ofRows(bodyForces_, bodyForces_.rows()) +
           MemorySize::ofRows(fixedEndForces_, fixedEndForces_.rows()) +
           static_cast<long long>(sizeof(stiffness_)) + static_cast<long long>(stiffness_.count_) * 8 +
           matrices(strains_) + matrices(stresses_) +
           MemorySize::ofRows(equivalentStresses_, equivalentStresses_.rows());
}

double Element::calculateEquivalentStress(Vector<double>& /*stress*/) { return 0.0; }

void Element::fullMatrices(bool /*onlyGeometry*/) {}

void Element::displacement(int state, Vector<double>& out) const {
    for (int i = 0; i < nodes_.size(); ++i)
        for (int j = 0; j < dofsPerNode_; ++j) out[i * dofsPerNode_ + j] = nodes_[i]->displacements_[state][j];
}

int Element::order() const {
    int n = nodes_.size();
    if (dimensionCount_ == 3) return (n / 4 + 1) / 3;
    if (n == 3) return 1;
    if (n == 6) return 2;
    if (n == 10) return 3;
    return n / 4;
}

bool Element::triangular() const {
    int n = nodes_.size();
    return dimensionCount_ != 3 && (n == 3 || n == 6 || n == 10);
}

}  // namespace kelo

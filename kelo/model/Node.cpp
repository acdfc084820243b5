#include "kelo/model/Node.h"

#include "kelo/model/MemorySize.h"
#include "kelo/model/TableCopy.h"

namespace kelo {

Node::Node(int dimensions, int dofsPerNode, int /*relations*/, int loadStates, int values)
    : values_(values, 0.0),
      coordinates_(dimensions),
      displacements_(loadStates, dofsPerNode, 0.0),
      prescribed_(loadStates, dofsPerNode, 0.0),
      restrained_(loadStates, dofsPerNode, false),
      forces_(loadStates, dofsPerNode, 0.0),
      number_(-1),
      originalNumber_(-1),
      active_(true),
      rotationFree_(false),
      dofNumbers_(dofsPerNode, -1),
      originalDofNumbers_(dofsPerNode, -1),
      degree_(0),
      mark_(-1),
      color_(-1),
      coordinateR_(0.0),
      sizingMark_(false),
      visited_(false),
      tag_(-1) {}

Node::Node(const Node& other)
    : number_(-1),
      originalNumber_(-1),
      active_(true),
      rotationFree_(false),
      degree_(0),
      mark_(-1),
      color_(-1),
      coordinateR_(0.0),
      sizingMark_(false),
      visited_(false),
      tag_(-1) {
    *this = other;
}

Node& Node::operator=(const Node& other) {
    if (this == &other) return *this;
    values_ = other.values_;
    coordinates_ = other.coordinates_;
    displacements_ = other.displacements_;
    prescribed_ = other.prescribed_;
    restrained_ = other.restrained_;
    TableCopy::rows(angles_, other.angles_);
    forces_ = other.forces_;
    TableCopy::rows(loads_, other.loads_);
    TableCopy::rows(strains_, other.strains_);
    TableCopy::rows(stresses_, other.stresses_);
    equivalentStresses_ = other.equivalentStresses_;
    scalarResults_ = other.scalarResults_;
    number_ = other.number_;
    originalNumber_ = other.originalNumber_;
    active_ = other.active_;
    rotationFree_ = other.rotationFree_;
    dofNumbers_ = other.dofNumbers_;
    originalDofNumbers_ = other.originalDofNumbers_;
    elements_ = other.elements_;
    degree_ = other.degree_;
    mark_ = other.mark_;
    coordinateR_ = other.coordinateR_;
    visited_ = other.visited_;
    tag_ = other.tag_;
    // color_ and sizingMark_ belong to the model's passes over this very node: never copied.
    return *this;
}

Node::~Node() = default;

long long Node::bytes() const {
    return static_cast<long long>(sizeof(*this)) + MemorySize::of(values_) + MemorySize::of(coordinates_) +
           MemorySize::of(displacements_) + MemorySize::of(prescribed_) + MemorySize::of(restrained_) +
           MemorySize::ofRows(angles_, angles_.rows()) + MemorySize::of(forces_) +
           MemorySize::ofRows(loads_, loads_.rows()) + MemorySize::ofRows(strains_, strains_.rows()) +
           MemorySize::ofRows(stresses_, stresses_.rows()) + MemorySize::of(equivalentStresses_) +
           MemorySize::of(scalarResults_) + MemorySize::of(dofNumbers_) + MemorySize::of(originalDofNumbers_);
}

}  // namespace kelo

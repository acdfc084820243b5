#include "truss/NodeQor.h"

namespace kelo {

long long NodeQor::nextIdentity() {
    static long long last = 0;
    return ++last;
}

NodeQor::NodeQor(int dimensions, int loadStates)
    : Node(dimensions, dimensions, 1, loadStates, 5),
      drawRadius_(0.0),
      freeDofIndex_(dimensions, -1),
      variableIndex_(2, -1),
      link_(this),
      jointNumber_(-1),
      groundNode_(true),
      identity_(nextIdentity()) {
    // Whoever makes a joint places it; until then it stands at the origin rather than anywhere.
    coordinates_ = 0.0;
    // Results of the base and the truss load state read as zero before any analysis.
    strains_.resize(2);
    strains_[1].resize(2, 0.0);
    stresses_.resize(2);
    stresses_[1].resize(2, 0.0);
    equivalentStresses_.resize(2, 0.0);
}

NodeQor::NodeQor(const NodeQor& other)
    : Node(other), drawRadius_(0.0), link_(this), jointNumber_(-1), groundNode_(true), identity_(0) {
    copyOwn(other);
}

NodeQor& NodeQor::operator=(const NodeQor& other) {
    if (this == &other) return *this;
    Node::operator=(other);
    copyOwn(other);
    return *this;
}

void NodeQor::copyOwn(const NodeQor& other) {
    drawRadius_ = other.drawRadius_;
    freeDofIndex_ = other.freeDofIndex_;
    lowerLimits_ = other.lowerLimits_;
    upperLimits_ = other.upperLimits_;
    movable_ = other.movable_;
    variableIndex_ = other.variableIndex_;
    link_ = other.link_;
    jointNumber_ = other.jointNumber_;
    groundNode_ = other.groundNode_;
    identity_ = other.identity_;
}

NodeQor::~NodeQor() = default;

}  // namespace kelo

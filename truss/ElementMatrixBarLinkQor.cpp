#include "truss/ElementMatrixBarLinkQor.h"

#include <cmath>
#include <new>

#include "truss/MaterialQor.h"

namespace kelo {

// A candidate bar holds only what every bar is asked for: its values, ends, direction and the force and stress of
// the truss load state (zero until an analysis writes them). It takes loads at its joints only, so it has no
// tables of distributed loads, and its strain tables are made by the analysis that first needs them: of the
// tens of thousands of bars of a ground structure only the few hundred active ones are ever analysed.
ElementMatrixBarLinkQor::ElementMatrixBarLinkQor(int dimensions, int loadStates)
    : ElementMatrixBarLink(dimensions, loadStates, 5, false), activeIndex_(-1) {
    stresses_.resize(2);
    stresses_[1].resize(2, 2, 0.0);
}

ElementMatrixBarLinkQor::ElementMatrixBarLinkQor(const ElementMatrixBarLinkQor& other)
    : ElementMatrixBarLink(other), activeIndex_(other.activeIndex_) {}

ElementMatrixBarLinkQor& ElementMatrixBarLinkQor::operator=(const ElementMatrixBarLinkQor& other) {
    ElementMatrixBarLink::operator=(other);
    activeIndex_ = other.activeIndex_;
    return *this;
}

ElementMatrixBarLinkQor::~ElementMatrixBarLinkQor() = default;

void ElementMatrixBarLinkQor::calculateMass() {
    if (!active_) {
        volume_ = 0.0;
        mass_ = 0.0;
        return;
    }
    volume_ = values_[0] * length_;
    if (!material_) {
        mass_ = 0.0;
        return;
    }
    bool compressed = false;
    if (stresses_.size() > 1 && stresses_[1].rows() >= 2 && stresses_[1].cols() >= 1) {
        const double n = stresses_[1][1][0];
        compressed = n < 0.0 || std::isnan(n);
    }
    // Only a compressed bar asks for the truss material's compression density.
    const MaterialQor* truss = compressed ? dynamic_cast<const MaterialQor*>(material_) : nullptr;
    mass_ = volume_ * (truss ? truss->densityCompression_ : material_->density_);
}

bool ElementMatrixBarLinkQor::fullMatricesLocal(bool, bool geometryOnly) {
    fullMatrices(geometryOnly);
    return length_ == 1e-12;
}

namespace {

// Destroying a table frees its storage; resizing it to nothing would keep it.
template <class Table>
void release(Table& table) {
    table.~Table();
    ::new (static_cast<void*>(&table)) Table();
}

}  // namespace

void ElementMatrixBarLinkQor::releaseAnalysisTables() {
    release(stiffness_);
    release(strains_);
    release(equivalentStresses_);
    release(initialStrains_);
    release(bodyForces_);
    release(fixedEndForces_);
}

}  // namespace kelo

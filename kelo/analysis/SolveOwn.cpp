#include "kelo/analysis/SolveOwn.h"

#include "kelo/analysis/Fem.h"

namespace kelo {

SolveOwn::SolveOwn(Fem* model, bool symmetric)
    : Solve(model, symmetric), forceCopy_(model->numDofs_), displacementCopy_(model->numDofs_) {
    profile_.layout_ = 2;
}

SolveOwn::~SolveOwn() = default;

void SolveOwn::copySystem() {
    profile_.layout_ = model_->storage_;
    profile_ = stiffnessMatrix_;
    forceCopy_ = forceVector_;
    displacementCopy_ = displacementVector_;
}

void SolveOwn::readSystem() {
    for (int i = 0; i < displacementVector_.size(); ++i) {
        if (!restrainedVector_[i]) displacementVector_[i] = displacementCopy_[i];
    }
    freeVector(forceCopy_);
    freeVector(displacementCopy_);
}

void SolveOwn::releaseFactor() { profile_.clear(); }

}  // namespace kelo

// What a candidate bar of the ground structure costs: the mesh makes bars only for the pairs it keeps, and a
// bar that leaves the topology gives back what its analyses made, so that it is as small as one never analysed.
#include <vector>

#include "kelo/elements/Element.h"
#include "optimization_test_support.h"

using namespace optimization_test;

namespace {

// A 4 x 3 cantilever: the left column held, a load down at the lower right joint.
std::string cantilever() {
    std::vector<Joint> joints;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            Joint joint{double(i), double(j)};
            joint.fixedX = joint.fixedY = i == 0;
            if (i == 3 && j == 0) joint.loadY = -1.0;
            joints.push_back(joint);
        }
    return trussText(joints, Steel(), 10);
}

TEST(CandidateMemory, MeshMakesBarsOnlyForThePairsItKeeps) {
    // Making, switching or deleting an element each advance the elements' change count once: a mesh that made a
    // bar for every pair and deleted the overlapping ones would count far more than the bars it keeps.
    const unsigned long long before = kelo::ActiveFlag::changes();
    Truss run(cantilever());
    const unsigned long long changes = kelo::ActiveFlag::changes() - before;
    // 66 pairs of 12 joints, less the 3 within the held column and the 16 that run through another joint.
    ASSERT_EQ(run.model.elements_.size(), 47);
    EXPECT_EQ(changes, 47u);
}

TEST(CandidateMemory, SwitchedOffCandidatesGiveBackTheirAnalysisTables) {
    Truss run(cantilever());
    const long long fresh = run.bar(0)->bytes();
    EXPECT_LT(fresh, 1024);

    // The run's start analyses every candidate and keeps only their forces; the linear programme then keeps a
    // few bars, which the sizing analyses.
    kelo::Optimization& o = *run.optimization;
    o.initialize();
    const int count = run.model.elements_.size();
    std::vector<double> forces(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        forces[static_cast<std::size_t>(i)] = run.bar(i)->axialForce();
        EXPECT_EQ(run.bar(i)->bytes(), fresh) << "bar " << i;
    }
    EXPECT_NE(forces[0], 0.0);
    o.optimizeTopology();
    const int active = run.activeBars();
    ASSERT_GT(active, 0);
    ASSERT_LT(active, count);
    for (int i = 0; i < count; ++i) {
        kelo::ElementMatrixBarLinkQor* bar = run.bar(i);
        if (bar->active_) EXPECT_GT(bar->bytes(), fresh) << "bar " << i;
        else EXPECT_EQ(bar->bytes(), fresh) << "bar " << i;
    }

    // A saved topology keeps its switched-off bars as small, even one switched off since the last analysis.
    kelo::ElementMatrixBarLinkQor* last = nullptr;
    for (int i = 0; i < count; ++i)
        if (run.bar(i)->active_) last = run.bar(i);
    ASSERT_NE(last, nullptr);
    last->active_ = false;
    run.model.saveTopology(0);
    for (int i = 0; i < count; ++i) {
        const kelo::Element* copy = run.model.savedElements_[0][i];
        if (copy->active_) EXPECT_GT(copy->bytes(), fresh) << "saved bar " << i;
        else EXPECT_EQ(copy->bytes(), fresh) << "saved bar " << i;
    }
    last->active_ = true;

    // Switched on again, the bars make their tables anew: the same analysis gives the same forces, bit for bit.
    o.initialize();
    for (int i = 0; i < count; ++i) EXPECT_EQ(run.bar(i)->axialForce(), forces[static_cast<std::size_t>(i)]) << "bar " << i;
}

}  // namespace

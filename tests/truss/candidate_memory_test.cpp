// What a candidate bar of the ground structure costs: the mesh makes bars only for the pairs it keeps.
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

}  // namespace

#include <gtest/gtest.h>

#include <vector>

#include "kelo/elements/ElementMatrixBarLink.h"
#include "kelo/elements/ElementMatrixBarRigid.h"
#include "report_models.h"

// Storage counts of the stiffness matrix, counted by hand on small meshes of nodes and bars.

using namespace reporttest;

namespace {

// A mesh given node by node: nodes of `dofs` components along X, bars between listed pairs.
struct Mesh : kelo::Fem {
    Mesh(int nodes, int dofs) {
        numStates_ = 1;
        for (int i = 0; i < nodes; ++i) {
            auto* n = new kelo::Node(2, dofs, 1, 1, 2);
            n->coordinates_[0] = i;
            n->coordinates_[1] = 0.0;
            nodes_.push_back(n);
        }
    }
    kelo::Element* link(int a, int b) {
        auto* e = new kelo::ElementMatrixBarLink(2, 1, 1);
        e->nodes_[0] = nodes_[a];
        e->nodes_[1] = nodes_[b];
        elements_.push_back(e);
        searchElementsNodes();
        return e;
    }
    kelo::Element* frame(int a, int b) {
        auto* e = new kelo::ElementMatrixBarRigid(2, 1, 2);
        e->nodes_[0] = nodes_[a];
        e->nodes_[1] = nodes_[b];
        elements_.push_back(e);
        searchElementsNodes();
        return e;
    }
    int numDimensions() const override { return 2; }
    std::vector<long long> counts() {
        std::vector<long long> c(6, -1);
        stiffnessMatrix(c[0], c[1], c[2], c[3], c[4], c[5]);
        return c;
    }
};

using Counts = std::vector<long long>;

}  // namespace

TEST(StorageCounts, ChainInInputOrder) {
    // Three nodes of two DOFs and two bars 0-1, 1-2: equations 0..5, row heights 1 2 3 4 3 4.
    Mesh m(3, 2);
    m.link(0, 1);
    m.link(1, 2);
    m.numberDofs(nullptr, false);
    // dense 21, band 6 x 4 twice, profile 17 twice, sparse: 3 + 3 diagonal-block entries per node and
    // 4 per pair of neighbours = 9 + 8
    EXPECT_EQ(m.counts(), (Counts{21, 24, 24, 17, 17, 17}));
}

TEST(StorageCounts, RenumberingShrinksBandAndProfile) {
    // Four nodes chained 0-3-1-2 in input order: equations of node 3 are 6 and 7, so its rows reach back
    // to equation 0 (heights 1 2 1 2 3 4 7 8). Renumbered along the chain, every row reaches one node back.
    Mesh m(4, 2);
    m.link(0, 3);
    m.link(3, 1);
    m.link(1, 2);
    m.renumber_ = true;
    m.numberDofs(nullptr, true);
    // sparse: 4 diagonal blocks of 3 and 3 neighbour blocks of 4, in either order
    EXPECT_EQ(m.counts(), (Counts{36, 64, 32, 28, 24, 24}));
    m.numberDofs(nullptr, false);
    EXPECT_EQ(m.counts(), (Counts{36, 64, 64, 28, 28, 24}));
}

TEST(StorageCounts, EdgeCases) {
    {
        Mesh m(0, 2);  // nothing at all
        m.numberDofs(nullptr, false);
        EXPECT_EQ(m.counts(), (Counts{0, 0, 0, 0, 0, 0}));
    }
    {
        // No active element: only the dense count remains.
        Mesh m(2, 2);
        m.link(0, 1)->active_ = false;
        m.numberDofs(nullptr, false);
        EXPECT_EQ(m.counts(), (Counts{10, 0, 0, 0, 0, 0}));
    }
    {
        // Two bars between the same two nodes count once in the sparse count.
        Mesh m(2, 2);
        m.link(0, 1);
        m.link(1, 0);
        m.numberDofs(nullptr, false);
        EXPECT_EQ(m.counts(), (Counts{10, 16, 16, 10, 10, 10}));
    }
    {
        // A pin-jointed bar between two frame nodes reaches the heights through its own two DOFs per node
        // only (equations 0 1 | 3 4: heights 1 2 0 4 5 0), while the sparse count takes every DOF of both
        // nodes: 6 + 9 + 6.
        Mesh m(2, 3);
        m.link(0, 1);
        m.numberDofs(nullptr, false);
        EXPECT_EQ(m.counts(), (Counts{21, 30, 30, 12, 12, 21}));
    }
    {
        // A frame bar whose end node has no rotation equation: its third DOF adds nothing.
        Mesh m(2, 3);
        m.frame(0, 1);
        m.nodes_[1]->rotationFree_ = true;
        m.numberDofs(nullptr, false);
        // equations 0 1 2 | 3 4: heights 1 2 3 4 5; sparse 6 + 3 x 2 + 3 = 15
        EXPECT_EQ(m.counts(), (Counts{15, 25, 25, 15, 15, 15}));
    }
}

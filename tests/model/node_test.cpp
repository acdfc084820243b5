#include <gtest/gtest.h>

#include "kelo/model/Node.h"

using kelo::Node;

TEST(Node, StartsInactiveOfNoStateWithZerosAndNoEquations) {
    Node n(2, 2, 2, 2, 5);
    EXPECT_EQ(n.number_, -1);
    EXPECT_EQ(n.originalNumber_, -1);
    EXPECT_EQ(n.mark_, -1);
    EXPECT_EQ(n.color_, -1);
    EXPECT_EQ(n.degree_, 0);
    EXPECT_TRUE(n.active_);
    EXPECT_FALSE(n.rotationFree_);
    EXPECT_FALSE(n.visited_);
    EXPECT_EQ(n.coordinateR_, 0.0);
    EXPECT_EQ(n.coordinates_.size(), 2);
    ASSERT_EQ(n.displacements_.rows(), 2);
    for (int s = 0; s < 2; ++s) {
        ASSERT_EQ(n.displacements_[s].size(), 2);
        for (int j = 0; j < 2; ++j) {
            EXPECT_EQ(n.displacements_[s][j], 0.0);
            EXPECT_EQ(n.prescribed_[s][j], 0.0);
            EXPECT_EQ(n.forces_[s][j], 0.0);
            EXPECT_FALSE(n.restrained_[s][j]);
        }
    }
    // Values and equation numbers start defined, so nothing depends on leftover memory.
    ASSERT_EQ(n.values_.size(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(n.values_[i], 0.0);
    ASSERT_EQ(n.dofNumbers_.size(), 2);
    ASSERT_EQ(n.originalDofNumbers_.size(), 2);
    for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(n.dofNumbers_[j], -1);
        EXPECT_EQ(n.originalDofNumbers_[j], -1);
    }
    EXPECT_EQ(n.elements_.size(), 0);
    EXPECT_EQ(n.angles_.rows(), 0);
    EXPECT_EQ(n.loads_.rows(), 0);
}

TEST(Node, AssignmentCopiesDeeplyButNeverTheColourOrSizingMark) {
    Node a(2, 3, 3, 2, 2);
    a.coordinates_[0] = 1.5;
    a.values_[1] = 7.0;
    a.displacements_[1][2] = 0.25;
    a.restrained_[0][1] = true;
    a.angles_.resize(2);
    a.angles_[1].push_back(0.5);
    a.loads_.resize(1);
    a.loads_[0].resize(3, 4.0);
    a.number_ = 8;
    a.originalNumber_ = 9;
    a.rotationFree_ = true;
    a.dofNumbers_[2] = 11;
    a.color_ = 3;
    a.sizingMark_ = true;
    a.visited_ = true;
    a.coordinateR_ = -0.5;

    Node b(2, 3, 3, 2, 2);
    b = a;
    EXPECT_EQ(b.color_, -1);
    EXPECT_FALSE(b.sizingMark_);
    EXPECT_EQ(b.coordinates_[0], 1.5);
    EXPECT_EQ(b.values_[1], 7.0);
    EXPECT_EQ(b.displacements_[1][2], 0.25);
    EXPECT_TRUE(b.restrained_[0][1]);
    ASSERT_EQ(b.angles_.rows(), 2);
    EXPECT_EQ(b.angles_[0].size(), 0);
    ASSERT_EQ(b.angles_[1].size(), 1);
    EXPECT_EQ(b.angles_[1][0], 0.5);
    EXPECT_EQ(b.loads_[0][2], 4.0);
    EXPECT_EQ(b.number_, 8);
    EXPECT_EQ(b.originalNumber_, 9);
    EXPECT_TRUE(b.rotationFree_);
    EXPECT_EQ(b.dofNumbers_[2], 11);
    EXPECT_TRUE(b.visited_);
    EXPECT_EQ(b.coordinateR_, -0.5);

    // Deep: changing the source afterwards leaves the copy alone.
    a.angles_[1][0] = 9.0;
    a.displacements_[1][2] = 9.0;
    EXPECT_EQ(b.angles_[1][0], 0.5);
    EXPECT_EQ(b.displacements_[1][2], 0.25);

    Node c(a);
    EXPECT_EQ(c.color_, -1);
    EXPECT_EQ(c.angles_[1][0], 9.0);
}

TEST(Node, BytesCountOwnSizeAndEveryContainerButTheElementList) {
    Node n(2, 2, 2, 2, 0);
    long long before = n.bytes();
    n.strains_.resize(2);
    n.strains_[1].resize(3, 0.0);
    // Two rows, each counted with its own size, and three doubles.
    EXPECT_EQ(n.bytes() - before, 2 * static_cast<long long>(sizeof(kelo::Vector<double>)) + 3 * 8);
    long long withRows = n.bytes();
    n.elements_.push_back(nullptr);
    EXPECT_EQ(n.bytes(), withRows);
    n.dofNumbers_.push_back(4);
    EXPECT_EQ(n.bytes(), withRows + 4);
}

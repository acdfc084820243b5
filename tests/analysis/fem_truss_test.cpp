/*
 * Builds small trusses in code and checks what the model assembles from them, without solving any
 * system. One test takes the global stiffness and compares its stored entries, its trace and its
 * product with rigid motions; the other compares the load, displacement and restraint vectors of
 * single states. Both run fem() before calculateElements() and only then assemble. The helpers
 * index by equation number, so they need a model that is already numbered.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fem_test_support.h"

using namespace femtest;

namespace {

// K u for the symmetric matrix held as its lower triangle.
std::vector<double> product(const kelo::MatrixCsr<double>& K, const std::vector<double>& u) {
    std::vector<double> f(u.size(), 0.0);
    for (int r = 0; r < K.rows_; ++r) {
        for (long long q = K.rowStart_[r]; q < K.rowStart_[r + 1]; ++q) {
            int c = K.slotColumn_[q];
            double v = K.slotValue_[q];
            f[r] += v * u[c];
            // A stored entry off the diagonal also stands for its mirror image: 7 at (1, 0) adds 7
            // u[0] to f[1] and 7 u[1] to f[0]. The diagonal is left out here, or it would count
            // twice.
            if (c != r) f[c] += v * u[r];
        }
    }
    return f;
}

// A rigid motion of the model's nodes (translation t plus rotation w x position) by equation numbers.
std::vector<double> rigid(const kelo::Fem& fem, std::vector<double> t, std::vector<double> w) {
    std::vector<double> u(fem.numDofs_, 0.0);
    for (int i = 0; i < fem.nodes_.size(); ++i) {
        const Node* n = fem.nodes_[i];
        const Vector<double>& x = n->coordinates_;
        double v[3];
        // In the plane w has one component, a small rotation about the origin: w = 1 moves the
        // point (2, 3) by (-3, 2). In space the same term is the cross product w x position.
        if (x.size() == 2) {
            v[0] = t[0] - w[0] * x[1];
            v[1] = t[1] + w[0] * x[0];
        } else {
            v[0] = t[0] + w[1] * x[2] - w[2] * x[1];
            v[1] = t[1] + w[2] * x[0] - w[0] * x[2];
            v[2] = t[2] + w[0] * x[1] - w[1] * x[0];
        }
        // Going through the equation numbers keeps u right after a renumbering. In the plane v[2]
        // is unset, so a node there may have at most two equations.
        for (int j = 0; j < n->dofNumbers_.size(); ++j) u[n->dofNumbers_[j]] = v[j];
    }
    return u;
}

// The diagonal is found by its column, so its place within the row does not matter.
double trace(const kelo::MatrixCsr<double>& K) {
    double s = 0.0;
    for (int r = 0; r < K.rows_; ++r)
        for (long long q = K.rowStart_[r]; q < K.rowStart_[r + 1]; ++q)
            if (K.slotColumn_[q] == r) s += K.slotValue_[q];
    return s;
}

double length(const Point* a, const Point* b) {
    double s = 0.0;
    for (int i = 0; i < a->coordinates_.size(); ++i)
        s += std::pow(b->coordinates_[i] - a->coordinates_[i], 2);
    return std::sqrt(s);
}

}  // namespace

TEST(FemTruss, PlaneAndSpaceTrussesAssembleStiffnessesThatIgnoreRigidMotions) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> points;
        std::vector<std::pair<int, int>> bars;
        long long entries;
        std::vector<std::vector<double>> motions;  // translation then rotation components
    };
    const Case cases[] = {
        {"plane Warren girder",
         {{0, 0}, {4, 0}, {8, 0}, {2, 3}, {6, 3}},
         {{0, 1}, {1, 2}, {0, 3}, {3, 1}, {1, 4}, {4, 2}, {3, 4}},
         // Lower triangle: 5 diagonal blocks of 3, 7 off-diagonal blocks of 4.
         5 * 3 + 7 * 4,
         {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"space tetrahedron",
         {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 4}},
         {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}},
         12 * 13 / 2,
         {{1, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0},
          {0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 1}}},
    };
    for (const Case& c : cases) {
        TestFem fem;
        fem.material(2.1e11);
        std::vector<Point*> points;
        for (auto& x : c.points) points.push_back(fem.point(x));
        double expectedTrace = 0.0;
        for (int k = 0; k < static_cast<int>(c.bars.size()); ++k) {
            double area = 1e-4 * (k + 1);
            fem.bar(points[c.bars[k].first], points[c.bars[k].second], area);
            // A bar adds E A / L to the trace at each end, since its squared direction cosines sum
            // to 1. The first girder bar gives 2 · 2.1e11 · 1e-4 / 4 = 1.05e7.
            expectedTrace += 2.0 * 2.1e11 * area / length(points[c.bars[k].first], points[c.bars[k].second]);
        }
        // No load or support raises the state count in this model, so it is set by hand before
        // meshing.
        fem.states(1);
        fem.fem(nullptr, false);
        fem.calculateElements(nullptr);
        kelo::MatrixCsr<double> K;
        fem.matrixAssembly(K, false, nullptr);
        const int d = static_cast<int>(c.points[0].size());
        ASSERT_EQ(fem.numDofs_, d * static_cast<int>(c.points.size())) << c.name;
        EXPECT_EQ(K.count_, c.entries) << c.name;
        EXPECT_NEAR(trace(K), expectedTrace, 1e-6 * expectedTrace) << c.name;
        // Unit motions are enough: the product is linear, so zero forces for each mean zero forces
        // for any combination.
        for (auto& m : c.motions) {
            std::vector<double> t(m.begin(), m.begin() + d);
            std::vector<double> w(m.begin() + d, m.end());
            std::vector<double> f = product(K, rigid(fem, t, w));
            // The tolerance follows the size of the stiffness, as terms near 1e7 cancel only up to
            // rounding.
            for (double value : f) EXPECT_NEAR(value, 0.0, 1e-9 * expectedTrace) << c.name;
        }
    }
}

TEST(FemTruss, LoadsAndImposedDisplacementsOfEveryStateIncludeTheBaseState) {
    // A, B, C on the ground line, D above: supports of the base state at A (both) and C (y); a load of the
    // base state at D; state 1 loads B; state 2 settles C by 1 cm and loads nothing more; state 3 combines.
    TestFem fem;
    fem.material(1.0);
    auto* a = fem.point({0, 0});
    auto* b = fem.point({3, 0});
    auto* c = fem.point({6, 0});
    auto* d = fem.point({3, 4});
    fem.bar(a, b);
    fem.bar(b, c);
    fem.bar(a, d);
    fem.bar(b, d);
    fem.bar(c, d);
    fem.fix(a, 0, 0);
    fem.fix(a, 0, 1);
    fem.fix(c, 0, 1);
    fem.load(d, 0, {0.0, -10.0});
    fem.load(b, 1, {5.0, 0.0});
    fem.fix(c, 2, 1, -0.01);
    fem.combine(3, {{1, 1.0}, {2, 2.0}});
    // The expected vectors are written in this order, so renumbering has to stay off.
    fem.renumber_ = false;  // A: 0 1, B: 2 3, C: 4 5, D: 6 7
    fem.fem(nullptr, false);
    fem.calculateElements(nullptr);

    struct Case {
        int state;
        std::vector<double> loads;
        std::vector<double> imposed;
        std::vector<bool> flags;
    };
    // In both states entry 7 is the base load at D. The flags agree because state 2 restrains a
    // component of C that the base state already holds.
    const Case cases[] = {
        {1, {0, 0, 5, 0, 0, 0, 0, -10}, {0, 0, 0, 0, 0, 0, 0, 0}, {true, true, false, false, false, true, false, false}},
        {2, {0, 0, 0, 0, 0, 0, 0, -10}, {0, 0, 0, 0, 0, -0.01, 0, 0}, {true, true, false, false, false, true, false, false}},
    };
    for (const Case& k : cases) {
        Vector<double> loads(8), imposed(8);
        Vector<bool> flags(8);
        fem.vectorAssembly(k.state, loads, imposed, flags, false);
        for (int n = 0; n < 8; ++n) {
            EXPECT_EQ(loads[n], k.loads[n]) << k.state << " " << n;
            EXPECT_EQ(imposed[n], k.imposed[n]) << k.state << " " << n;
            EXPECT_EQ(flags[n], k.flags[n]) << k.state << " " << n;
        }
    }
    // The combination is formed from solved states, not assembled: loads apply to the direct states only.
    EXPECT_EQ(c->node_->prescribed_[2][1], -0.01);
    EXPECT_FALSE(c->node_->restrained_[3][1]);
    // The base load enters this row once; summing states 1 and 2 with their factors would give
    // -30.
    EXPECT_EQ(d->node_->loads_[3][1], -10.0);
}

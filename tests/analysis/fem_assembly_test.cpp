#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fem_test_support.h"
#include "kelo/core/Str.h"

using namespace femtest;

namespace {

// The 4 x 4 stiffness of a plane pin-jointed bar of axial stiffness k and direction (c, s).
double barEntry(double k, double c, double s, int i, int j) {
    const double d[2] = {c, s};
    double v = k * d[i % 2] * d[j % 2];
    return (i < 2) == (j < 2) ? v : -v;
}

// A prepared model ready to assemble: meshed, numbered, loaded, element matrices computed.
void prepare(TestFem& fem) {
    fem.states(1);
    fem.fem(nullptr, false);
    fem.calculateElements(nullptr);
}

Node* addNode(kelo::Fem& fem, int dofs, int states) {
    Node* n = new Node(2, dofs, 1, states, 1);
    fem.nodes_.push_back(n);
    return n;
}

}  // namespace

TEST(FemAssembly, ASinglePlaneBarFillsTheLowerTriangleExactly) {
    TestFem fem;
    fem.material(100.0);
    auto* a = fem.point({0, 0});
    auto* b = fem.point({3, 4});
    fem.bar(a, b, 0.5);
    prepare(fem);
    kelo::MatrixCsr<double> K;
    Progress::reset(false);
    fem.matrixAssembly(K, false, &Progress::hook);

    EXPECT_EQ(K.rows_, 4);
    EXPECT_EQ(K.count_, 10);
    // k = E A / L = 100 x 0.5 / 5.
    auto m = dense(K);
    const Node* nodes[2] = {a->node_, b->node_};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            int r = nodes[i / 2]->dofNumbers_[i % 2];
            int c = nodes[j / 2]->dofNumbers_[j % 2];
            if (c > r) continue;
            EXPECT_NEAR(m[r][c], barEntry(10.0, 0.6, 0.8, i, j), 1e-12) << i << " " << j;
        }
    }
    const std::string memory = kelo::Str::format(double(sizeof(K) + 5 * 8 + 4 * 4 + 10 * 12), 3, 0, 0, 1);
    const std::vector<std::string> expected = {
        "Ensamblando matriz de rigidez", "Dimensionada matriz de rigidez", "Ensamblando matriz de rigidez (1)",
        "Matriz de rigidez ensamblada (ele = 10, ele/gdl = 2.5, mem = " + memory + ")"};
    EXPECT_EQ(Progress::texts(), expected);
    EXPECT_EQ(memory, "240 bytes");
}

TEST(FemAssembly, BarsSharingANodeAddIntoOneDiagonalBlockAndExactZerosStayUnlessPruned) {
    struct Case {
        bool iterative;
        bool inclined;
        int entries;
    };
    // Lower triangle of the two 4 x 4 blocks over 6 equations: 3 + 7 + 7 entries; pruning removes the
    // exact zeros of an axis-parallel bar unless a support is inclined.
    const Case cases[] = {{false, false, 17}, {true, true, 17}, {true, false, 6}};
    for (const Case& c : cases) {
        TestFem fem;
        fem.material(1.0);
        auto* a = fem.point({0, 0});
        auto* b = fem.point({1, 0});
        auto* top = fem.point({1, 1});
        fem.bar(a, b, 2.0);
        fem.bar(b, top, 3.0);
        fem.renumber_ = false;
        fem.iterative_ = c.iterative;
        if (c.inclined) {
            fem.fix(top, 1, 0);
            top->angles_[1][0] = 0.3;
        }
        prepare(fem);
        kelo::MatrixCsr<double> K;
        fem.matrixAssembly(K, false, nullptr);
        EXPECT_EQ(K.count_, c.entries) << c.iterative << c.inclined;
        auto m = dense(K);
        // b's diagonal block: the horizontal bar's 2 in x, the vertical bar's 3 in y.
        EXPECT_DOUBLE_EQ(m[2][2], 2.0);
        EXPECT_DOUBLE_EQ(m[3][3], 3.0);
        EXPECT_DOUBLE_EQ(m[3][2], 0.0);
    }
}

TEST(FemAssembly, AnUnnumberedRotationAddsNothingAndLaterDofsKeepTheirLocalIndices) {
    kelo::Fem fem;
    Node* a = addNode(fem, 3, 2);
    Node* b = addNode(fem, 3, 2);
    a->rotationFree_ = true;
    auto* e = new TestElement(2, 2, 3, 3);
    e->nodes_[0] = a;
    e->nodes_[1] = b;
    e->stiffness_.resize(6);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j <= i; ++j) e->stiffness_(i, j) = 10.0 * i + j + 1.0;
    fem.elements_.push_back(e);
    fem.searchElementsNodes();
    fem.numberDofs(nullptr, false);
    ASSERT_EQ(fem.numDofs_, 5);
    kelo::MatrixCsr<double> K;
    fem.matrixAssembly(K, false, nullptr);
    EXPECT_EQ(K.count_, 15);
    const int local[5] = {0, 1, 3, 4, 5};
    auto m = dense(K);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c <= r; ++c) EXPECT_EQ(m[r][c], e->stiffness_(local[r], local[c])) << r << " " << c;
}

TEST(FemAssembly, AnElementMissingFromTheNodeListsIsSizedFromItsOwnNodes) {
    TestFem fem;
    fem.material(1.0);
    auto* a = fem.point({0, 0});
    auto* b = fem.point({1, 0});
    auto* c = fem.point({0, 1});
    fem.bar(a, b);
    fem.bar(b, c);
    prepare(fem);
    // A bar added behind the element lists' back: the rows are sized from the active elements themselves, so
    // the pair a-c gets its room and no row overruns.
    auto* extra = new kelo::ElementMatrixBarLink(2, 2, 1);
    extra->material_ = fem.materials_[0];
    extra->values_[0] = 1.0;
    extra->nodes_[0] = a->node_;
    extra->nodes_[1] = c->node_;
    extra->fullMatrices(false);
    extra->calculateStiffness(0);
    fem.elements_.push_back(extra);
    kelo::MatrixCsr<double> K;
    fem.matrixAssembly(K, false, nullptr);
    EXPECT_EQ(K.count_, 21);
    // Brought up to date, the same model assembles the same matrix.
    EXPECT_FALSE(fem.searchElementsNodes());
    kelo::MatrixCsr<double> updated;
    fem.matrixAssembly(updated, false, nullptr);
    ASSERT_EQ(updated.count_, 21);
    for (long long q = 0; q < 21; ++q) {
        EXPECT_EQ(updated.slotColumn_[q], K.slotColumn_[q]) << q;
        EXPECT_EQ(updated.slotValue_[q], K.slotValue_[q]) << q;
    }
}

// An assembly without progress reports on the topology of the last one reuses its pattern; with reports it is
// made afresh. Both give the same matrix, bit for bit, after new areas and positions, after a bar is switched
// off or on or moved to other nodes, and in input order.
TEST(FemAssembly, AssemblyOnTheLastPatternEqualsAFreshOne) {
    TestFem fem;
    fem.material(7.0);
    auto* a = fem.point({0, 0});
    auto* b = fem.point({2, 0});
    auto* c = fem.point({2, 1.5});
    auto* d = fem.point({0, 1});
    fem.bar(a, b, 1.0);
    fem.bar(b, c, 2.0);
    fem.bar(c, d, 3.0);
    fem.bar(d, a, 4.0);
    fem.bar(a, c, 5.0);
    fem.bar(b, d, 6.0);
    fem.fix(a, 1, 0);
    fem.fix(a, 1, 1);
    prepare(fem);
    kelo::MatrixCsr<double> first;
    fem.matrixAssembly(first, false, nullptr);
    auto expectSame = [&fem](bool inputOrder, const char* step) {
        SCOPED_TRACE(step);
        kelo::MatrixCsr<double> reused, fresh;
        fem.matrixAssembly(reused, inputOrder, nullptr);
        Progress::reset(false);
        fem.matrixAssembly(fresh, inputOrder, &Progress::hook);
        ASSERT_EQ(reused.rows_, fresh.rows_);
        ASSERT_EQ(reused.count_, fresh.count_);
        for (int r = 0; r <= fresh.rows_; ++r) EXPECT_EQ(reused.rowStart_[r], fresh.rowStart_[r]) << r;
        for (int r = 0; r < fresh.rows_; ++r) EXPECT_EQ(reused.used_[r], fresh.used_[r]) << r;
        for (long long q = 0; q <= fresh.count_; ++q) {
            EXPECT_EQ(reused.slotColumn_[q], fresh.slotColumn_[q]) << q;
            EXPECT_EQ(std::memcmp(&reused.slotValue_[q], &fresh.slotValue_[q], sizeof(double)), 0) << q;
        }
    };
    // New areas and a moved joint: the same terms at the same places, other values.
    for (int e = 0; e < fem.elements_.size(); ++e) fem.elements_[e]->values_[0] *= 1.5 + e;
    c->node_->coordinates_[0] = 2.25;
    for (int e = 0; e < fem.elements_.size(); ++e) fem.elements_[e]->fullMatrices(true);
    fem.calculateElements(nullptr);
    expectSame(false, "new values");
    // A diagonal switched off: its terms are gone.
    fem.elements_[5]->active_ = false;
    expectSame(false, "a bar off");
    fem.elements_[5]->active_ = true;
    expectSame(false, "on again");
    // The diagonal b-d moved to b-a: as many terms as before, at other places.
    fem.elements_[5]->nodes_[1] = a->node_;
    fem.elements_[5]->fullMatrices(true);
    fem.calculateElements(nullptr);
    expectSame(false, "a bar moved");
    expectSame(true, "input order");
}

TEST(FemAssembly, StateVectorsAddTheBaseStateAndReadMissingRowsAsEmpty) {
    kelo::Fem fem;
    fem.numStates_ = 3;
    Node* a = addNode(fem, 2, 3);
    Node* b = addNode(fem, 2, 3);
    // Imposed in the base state and again in state 2; b restrained in state 1 only.
    a->restrained_[0][0] = true;
    a->displacements_[0][0] = 0.01;
    a->restrained_[2][0] = true;
    a->displacements_[2][0] = 0.02;
    b->restrained_[1][1] = true;
    b->displacements_[1][1] = -0.5;
    // Loads of state 1 only: the load rows stop there.
    for (Node* n : {a, b}) {
        n->loads_.resize(2);
        n->loads_[1].resize(2, 0.0);
    }
    a->loads_[1][1] = 5.0;
    b->loads_[1][0] = 7.0;
    // Fixed-end forces of the base state on one element, of the base state and state 2 on the other.
    auto* baseOnly = new TestElement(2, 2, 2, 2);
    baseOnly->nodes_[0] = a;
    baseOnly->nodes_[1] = b;
    baseOnly->fixedEndForces_.resize(1);
    baseOnly->fixedEndForces_[0].resize(4, 1.0);
    auto* both = new TestElement(2, 2, 2, 2);
    both->nodes_[0] = b;
    both->nodes_[1] = a;
    both->fixedEndForces_.resize(3);
    both->fixedEndForces_[0].resize(2, 10.0);  // shorter than the element: the rest reads as empty
    both->fixedEndForces_[2].resize(4, 100.0);
    fem.elements_.push_back(baseOnly);
    fem.elements_.push_back(both);
    fem.searchElementsNodes();
    fem.numberDofs(nullptr, false);  // a: 0, 1; b: 2, 3

    struct Case {
        int state;
        std::vector<double> loads;
        std::vector<double> imposed;
        std::vector<bool> flags;
    };
    const Case cases[] = {
        {1, {-1.0, 4.0, 7.0 - 1.0 - 10.0, -1.0 - 10.0}, {0.01, 0.0, 0.0, -0.5}, {true, false, false, true}},
        {2, {-1.0 - 100.0, -1.0 - 100.0, -1.0 - 10.0 - 100.0, -1.0 - 10.0 - 100.0},
         {0.03, 0.0, 0.0, 0.0}, {true, false, false, false}},
    };
    for (const Case& c : cases) {
        Vector<double> loads(4, 9.0), imposed(4, 9.0);
        Vector<bool> flags(4, true);
        fem.vectorAssembly(c.state, loads, imposed, flags, false);
        for (int n = 0; n < 4; ++n) {
            EXPECT_DOUBLE_EQ(loads[n], c.loads[n]) << c.state << " " << n;
            EXPECT_DOUBLE_EQ(imposed[n], c.imposed[n]) << c.state << " " << n;
            EXPECT_EQ(flags[n], c.flags[n]) << c.state << " " << n;
        }
        EXPECT_DOUBLE_EQ(a->prescribed_[c.state][0], c.imposed[0]);
    }
}

TEST(FemAssembly, InputOrderAssemblyUsesTheInputNumbers) {
    TestFem fem;
    fem.material(1.0);
    auto* a = fem.point({0, 0});
    auto* b = fem.point({2, 0});
    auto* c = fem.point({1, 1});
    fem.bar(a, b);
    fem.bar(b, c, 2.0);
    fem.bar(c, a, 3.0);
    fem.fix(a, 0, 0, 0.25);
    fem.load(c, 1, {1.0, -2.0});
    prepare(fem);
    kelo::MatrixCsr<double> current, input;
    fem.matrixAssembly(current, false, nullptr);
    fem.matrixAssembly(input, true, nullptr);
    auto mc = dense(current);
    auto mi = dense(input);
    Vector<double> lc(6), li(6), ic(6), ii(6);
    Vector<bool> fc(6), fi(6);
    fem.vectorAssembly(1, lc, ic, fc, false);
    fem.vectorAssembly(1, li, ii, fi, true);
    bool differs = false;
    for (int p = 0; p < 3; ++p) {
        const Node* n = fem.nodes_[p];
        for (int j = 0; j < 2; ++j) {
            int rc = n->dofNumbers_[j], ri = n->originalDofNumbers_[j];
            differs = differs || rc != ri;
            EXPECT_EQ(lc[rc], li[ri]);
            EXPECT_EQ(ic[rc], ii[ri]);
            EXPECT_EQ(fc[rc], fi[ri]);
            for (int q = 0; q < 3; ++q) {
                const Node* o = fem.nodes_[q];
                for (int l = 0; l < 2; ++l) {
                    int cc = o->dofNumbers_[l], ci = o->originalDofNumbers_[l];
                    double vc = cc <= rc ? mc[rc][cc] : mc[cc][rc];
                    double vi = ci <= ri ? mi[ri][ci] : mi[ci][ri];
                    EXPECT_EQ(vc, vi);
                }
            }
        }
    }
    EXPECT_TRUE(differs);
}

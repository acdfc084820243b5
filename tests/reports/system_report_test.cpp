#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "kelo/core/Clock.h"
#include "kelo/model/LineCoupling.h"
#include "report_models.h"

// The report of the system of equations: the written-out partitioned system of a small model, the storage
// table of a large one and the size at which the report switches, the partitioned text's layouts, and the
// rotation and condensation of the dense system.

using namespace reporttest;

namespace {

// A clock that advances 0.1 s at every reading: the speed measurement then runs one pass of a million
// products in 0.3 s, 3e-7 s a product.
struct SteppedClock {
    static int tick() {
        static int t = 0;
        return t += 100;
    }
    kelo::Clock::TickSource saved = kelo::Clock::setTickSource(&tick);
    ~SteppedClock() { kelo::Clock::setTickSource(saved); }
};

// A straight chain of `count` points 1 m apart joined by bars of `type` (the first and the last bar of
// their own types), area 0.001, E = 2e11, density 7850; meshed, numbered and its mass computed.
struct Chain {
    Model m;
    Chain(int count, int type, int firstType, int lastType) {
        m.material(2e11, 7850.0);
        auto* bar = m.section("RECTANGULAR", {0.001, 1e-7});
        Point* previous = m.point(1, {0, 0});
        for (int i = 1; i < count; ++i) {
            Point* next = m.point(i + 1, {double(i), 0});
            m.line(i, i == 1 ? firstType : (i == count - 1 ? lastType : type), previous, next, bar);
            previous = next;
        }
        m.renumber_ = false;
        m.checkData();
        m.fem(nullptr, false);
    }
};

std::vector<Vector<int>> numbering(const kelo::Fem& m) {
    std::vector<Vector<int>> all;
    for (int i = 0; i < m.nodes_.size(); ++i) {
        all.push_back(m.nodes_[i]->dofNumbers_);
        all.push_back(m.nodes_[i]->originalDofNumbers_);
    }
    return all;
}

bool same(const std::vector<Vector<int>>& a, const std::vector<Vector<int>>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size()) return false;
        for (int j = 0; j < a[i].size(); ++j)
            if (a[i][j] != b[i][j]) return false;
    }
    return true;
}

}  // namespace

TEST(SystemReport, PartitionedSystemOfTheTruss) {
    // Input order: point 1 equations 0 1, point 2: 2 3, point 3: 4 5. Bar stiffness EA / L times the
    // direction products: 1-2 5e7 along X, 2-3 2e8 / 3 along Y, 1-3 4e7 x (0.64, 0.48, 0.36).
    // Right-hand sides: the loads of the simple states 1 and 2 (the combination is not part of it).
    Spanish spanish;
    Truss t;
    const std::string before = t.m.readResults(-1);
    const auto numbers = numbering(t.m);
    std::string text = "earlier text";
    t.m.writeSystem(text);

    const double k = 2e8 / 3.0;
    const double K[6][6] = {{7.56e7},
                            {1.92e7, 1.44e7},
                            {-5e7, 0, 5e7},
                            {0, 0, 0, k},
                            {-2.56e7, -1.92e7, 0, 0, 2.56e7},
                            {-1.92e7, -1.44e7, 0, -k, 1.92e7, 1.44e7 + k}};
    const double F[2][6] = {{0, 0, 2000, 0, 3000, -4000}, {0, 0, -1000, 0, -3000, -4000}};
    std::vector<std::string> expected = {
        std::string(96, '-'),
        "¦ensamblaje " + std::string(44, ' ') + "¦¦¦¦          ¦K      ¦r1-f1      ¦r2-f2",
        std::string(96, '-'),
    };
    for (int j = 0; j < 6; ++j) {
        std::string row;
        for (int c = 0; c < 6; ++c) row += c <= j ? cell(K[j][c]) : none();
        expected.push_back(row + cell(F[0][j]) + cell(F[1][j]));
    }
    expectLines(text, expected);

    // The model is as it was: the same numbering, and the same results (reactions included).
    EXPECT_TRUE(same(numbering(t.m), numbers));
    EXPECT_EQ(t.m.readResults(-1), before);
}

TEST(SystemReport, SwitchesToTheStorageTableAbove64Equations) {
    // 22 frame points of 3 DOFs; a hinged end alone at a point frees its rotation: both ends hinged
    // leave 64 equations, one hinged end 65.
    Spanish spanish;
    SteppedClock clock;
    Chain small(22, 3, 5, 6), large(22, 3, 5, 3);
    ASSERT_EQ(small.m.numDofs_, 64);
    ASSERT_EQ(large.m.numDofs_, 65);
    std::string a, b;
    small.m.writeSystem(a);
    large.m.writeSystem(b);
    EXPECT_EQ(lines(a)[0], std::string(12 * 64, '-'));  // no simple state: the matrix alone
    EXPECT_EQ(lines(a).size(), 3u + 64u);
    EXPECT_EQ(lines(b)[0], std::string(17, '-'));  // the summary opens the storage form
    EXPECT_EQ(lines(b)[7], std::string(5 + 5 + 59, '-'));  // 2145 entries, 33 per equation

    // A model never numbered is numbered first, and the form follows its real size.
    Chain fresh(22, 3, 5, 3);
    for (int i = 0; i < fresh.m.nodes_.size(); ++i) {
        fresh.m.nodes_[i]->dofNumbers_ = -1;
        fresh.m.nodes_[i]->originalDofNumbers_ = -1;
    }
    fresh.m.numDofs_ = 0;
    std::string c;
    fresh.m.writeSystem(c);
    EXPECT_EQ(lines(c)[0], std::string(17, '-'));
    EXPECT_EQ(fresh.m.numDofs_, 0);  // and left as it was
}

TEST(SystemReport, StorageTableOfAHundredEquations) {
    // 50 points in a chain of 49 bars: n = 100, dense 5050 (widths 5 and 5, rules of 69), band 100 x 4,
    // profile and sparse 1 + 2 + 49 x (3 + 4) = 346. At 3e-7 s a product the dense count's
    // 2 x 5050^2 / 100 = 510050 products take 153 ms.
    Spanish spanish;
    SteppedClock clock;
    Chain chain(50, 2, 2, 2);
    ASSERT_EQ(chain.m.numDofs_, 100);
    chain.m.renumber_ = false;
    std::string text;
    chain.m.writeSystem(text);
    const std::string R69 = std::string(69, '-');
    expectLines(text, {
                          std::string(17, '-'),
                          "¦modelo de diseño",
                          std::string(17, '-'),
                          "¦puntos  =¦50",
                          "¦líneas  =¦49",
                          "¦volumen =¦4.9000e-02",
                          "¦masa    =¦3.8465e+02",
                          R69,
                          "¦matriz de rigidez¦¦¦¦¦" + std::string(30, ' ') + "sin renumeración",
                          R69,
                          "¦   densa¦ 5050 ele¦ 50.5 ele/gdl¦ 40.4 kbytes¦  510 kflops¦   153 ms",
                          "¦   banda¦  400 ele¦  4.0 ele/gdl¦  3.2 kbytes¦  3.2 kflops¦   960 µs",
                          "¦  perfil¦  346 ele¦  3.5 ele/gdl¦ 2.77 kbytes¦ 2.39 kflops¦   718 µs",
                          "¦dispersa¦  346 ele¦  3.5 ele/gdl¦ 2.77 kbytes¦            ¦         ",
                      });

    // With renumbering on and a numbering made without it, the report renumbers for the second group and
    // then puts the model's numbering back.
    chain.m.renumber_ = true;
    const auto numbers = numbering(chain.m);
    chain.m.writeSystem(text);
    const auto rows = lines(text);
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_EQ(rows[7], std::string(129, '-'));
    EXPECT_EQ(rows[8].substr(rows[8].size() - 16), "con renumeración");
    EXPECT_EQ(rows[8].size(), 129u);
    EXPECT_EQ(rows[10].size(), 129u);
    EXPECT_TRUE(same(numbering(chain.m), numbers));

    // A data error leaves the summary out: the table follows the caller's text.
    chain.m.dataError_ = true;
    chain.m.renumber_ = false;
    text = "kept\r\n";
    chain.m.writeSystem(text);
    EXPECT_EQ(lines(text)[0], "kept");
    EXPECT_EQ(lines(text)[1], R69);
}

TEST(SystemReport, TextLayouts) {
    // n = 3 and one simple state: the worked layout 0; layout 2 with equation 1 imposed in state 1.
    Spanish spanish;
    Model m;
    m.numStates_ = 2;
    m.numDofs_ = 3;
    kelo::MatrixSym1<double> K(3, 0.0);
    kelo::MatrixSym1<bool> E(3, false);
    kelo::MatrixProf<double> F(2, 3, 0.0), R(2, 3, 0.0);
    kelo::MatrixProf<bool> P(2, 3, false);
    kelo::Vector<bool> C(3, false);
    K(0, 0) = 2.1e8;
    K(1, 0) = -0.5;
    K(2, 2) = 3e-7;  // flagged: written as zero
    K(2, 1) = 7.0;   // not flagged: blank
    E(0, 0) = E(1, 0) = E(2, 2) = true;
    F[1][0] = 1.0;
    F[1][1] = 2.0;
    F[1][2] = 3.0;
    R[1][0] = 4.0;
    R[1][2] = 6.0;
    P[1][1] = true;
    const std::string R48 = std::string(48, '-');
    std::string text;
    m.systemText(text, 0, false, C, P, F, R, K, E);
    expectLines(text, {R48, "¦ensamblaje " + std::string(11, ' ') + "¦          ¦K      ¦r1-f1", R48,
                       cell(2.1e8) + none() + none() + cell(1),
                       cell(-0.5) + none() + none() + cell(2),
                       none() + none() + cell(0) + cell(3)});
    text.clear();
    m.systemText(text, 2, false, C, P, F, R, K, E);
    expectLines(text, {R48, "¦ensamblaje " + std::string(11, ' ') + "¦        ¦KLL    ¦rL1-fL1", R48,
                       num(1, 12) + cell(2.1e8) + none() + cell(4),
                       num(3, 12) + none() + cell(0) + cell(6)});

    struct Case {
        int layout;
        bool primed;
        std::string name, rhs;
    };
    const Case headings[] = {{1, false, "K'", "r'1-f'1"}, {2, true, "KLL'", "rL'1-fL'1"},
                             {3, true, "KLLa", "rLa1-fLa1"}, {3, false, "KLLa'", "rLa'1-fLa'1"}};
    for (const Case& c : headings) {
        text.clear();
        m.systemText(text, c.layout, c.primed, C, P, F, R, K, E);
        const std::string tail = std::string(1, M) + c.name + std::string(11 - c.rhs.size(), ' ') + M + c.rhs;
        const std::string line = lines(text)[1];
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << c.layout;
    }

    // Every equation imposed: no filler and no row. Wide columns: 8 decimals in 16 characters.
    P[1][0] = P[1][2] = true;
    text.clear();
    m.systemText(text, 2, false, C, P, F, R, K, E);
    expectLines(text, {std::string(36, '-'), "¦ensamblaje " + std::string(8, ' ') + "¦KLL    ¦rL1-fL1",
                       std::string(36, '-')});
    m.precise_ = true;
    text.clear();
    m.systemText(text, 0, false, C, P, F, R, K, E);
    EXPECT_EQ(lines(text)[4].substr(0, 32), marked(wideCell(-0.5) + none(16)));
}

TEST(SystemReport, InclinedSupportTurnsTheFirstInclinedNode) {
    // Two pin-jointed nodes (equations 0 1 and 2 3); the second is turned by a: its rows and columns become
    // T K T' with T = (c s; -s c), and state 1's right-hand side turns with it.
    Model m;
    m.material(2e11);
    auto* a = m.point(1, {0, 0});
    auto* b = m.point(2, {1, 0});
    m.line(1, 2, a, b, m.section("", {0.001}));
    m.numStates_ = 2;
    m.mesh(nullptr);
    m.numberDofs(nullptr, false);
    const double angle = 0.5, c = std::cos(angle), s = std::sin(angle);
    kelo::Node* turned = b->node_;
    turned->angles_.resize(2);
    turned->angles_[0].resize(1, 0.2);
    turned->angles_[1].resize(1, 0.3);
    kelo::MatrixSym1<double> K(4, 0.0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j <= i; ++j) K(i, j) = 10.0 * i + j + 1.0;
    kelo::MatrixProf<double> G(2, 4, 0.0);
    G[1][2] = 5.0;
    G[1][3] = 7.0;
    kelo::MatrixSym1<double> before(K);
    ASSERT_TRUE(m.systemInclining(G, K));
    const auto k = [&before](int i, int j) { return before(i, j); };
    // the coupling block of node 1 with node 2: rows 2 3 turned
    EXPECT_NEAR(K(2, 0), c * k(2, 0) + s * k(3, 0), 1e-12);
    EXPECT_NEAR(K(3, 1), -s * k(2, 1) + c * k(3, 1), 1e-12);
    // the node's own block: T A T'
    const double tA[2][2] = {{c * k(2, 2) + s * k(3, 2), c * k(2, 3) + s * k(3, 3)},
                             {-s * k(2, 2) + c * k(3, 2), -s * k(2, 3) + c * k(3, 3)}};
    EXPECT_NEAR(K(2, 2), tA[0][0] * c + tA[0][1] * s, 1e-12);
    EXPECT_NEAR(K(3, 2), tA[1][0] * c + tA[1][1] * s, 1e-12);
    EXPECT_NEAR(K(3, 3), -tA[1][0] * s + tA[1][1] * c, 1e-12);
    EXPECT_NEAR(K(0, 0), k(0, 0), 0.0);
    EXPECT_NEAR(G[1][2], c * 5 + s * 7, 1e-12);
    EXPECT_NEAR(G[1][3], -s * 5 + c * 7, 1e-12);

    // Angles that cancel incline nothing.
    turned->angles_[1][0] = -0.2;
    EXPECT_FALSE(m.systemInclining(G, K));
}

TEST(SystemReport, CouplingCondensesCoupledEquations) {
    // Two bars 1-2 and 3-4 with points 2 and 3 coupled in X: their X equations (2 and 4) share one
    // coupled number; the sums go to the first, the second is marked.
    Spanish spanish;
    Model m;
    m.material(2e11);
    auto* p1 = m.point(1, {0, 0});
    auto* p2 = m.point(2, {1, 0});
    auto* p3 = m.point(3, {1, 1});
    auto* p4 = m.point(4, {2, 1});
    auto* bar = m.section("", {0.001});
    m.line(1, 2, p1, p2, bar);
    m.line(2, 2, p3, p4, bar);
    auto* coupling = new kelo::LineCoupling();
    coupling->points_.push_back(p2);
    coupling->points_.push_back(p3);
    coupling->couplings_.push_back(0);
    m.couplings_.push_back(coupling);
    m.load(p2, 1, {10, 0});
    m.load(p3, 1, {20, 0});
    m.renumber_ = false;
    m.checkData();
    m.fem(nullptr, false);
    m.calculateElements(nullptr);
    m.numberDofs(nullptr, false);
    const int n = m.numDofs_;
    ASSERT_EQ(n, 8);
    kelo::MatrixProf<double> U(2, n, 0.0), F(2, n, 0.0);
    kelo::MatrixProf<bool> P(2, n, false);
    kelo::MatrixSym1<double> K(n, 0.0);
    kelo::MatrixSym1<bool> E(n, false);
    kelo::Vector<bool> C(n, false);
    m.systemAssembling(U, P, F, K, E);
    const double k22 = K(2, 2), k44 = K(4, 4);
    ASSERT_TRUE(m.systemCoupling(C, P, F, K, E));
    EXPECT_TRUE(C[4]);
    EXPECT_FALSE(C[2]);
    EXPECT_DOUBLE_EQ(K(2, 2), k22 + k44);
    EXPECT_DOUBLE_EQ(F[1][2], 30.0);
    EXPECT_EQ(m.numDofs_, 8);  // left with the uncoupled numbering
}

TEST(SystemReport, AFailingPreparationLeavesResultsAndNumbering) {
    // A point loaded after the analysis but never meshed makes the preparation fail half-way, after every
    // node's loads were cleared: the reactions and the numbering are back when the error arrives.
    Spanish spanish;
    Truss t;
    const std::string before = t.m.readResults(-1);
    const auto numbers = numbering(t.m);
    t.m.load(t.m.point(9, {9, 9}), 1, {1, 1});
    std::string text = "earlier";
    try {
        t.m.writeSystem(text);
        ADD_FAILURE() << "no error";
    } catch (const kelo::Error& e) {
        EXPECT_EQ(e.kind_, 3);
    }
    EXPECT_EQ(text, "earlier");
    EXPECT_TRUE(same(numbering(t.m), numbers));
    delete t.m.points_[3];
    t.m.points_.resize(3);
    EXPECT_EQ(t.m.readResults(-1), before);
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kelo/core/Error.h"
#include "kelo/elements/ElementMatrixBarRigid.h"
#include "kelo/model/Material.h"
#include "kelo/model/Node.h"

using kelo::ElementMatrixBarRigid;
using kelo::Material;
using kelo::Node;
using kelo::Vector;

namespace {

// A frame bar between two nodes of the given coordinates, with E, the section values and a type code.
struct Frame {
    Material material;
    std::unique_ptr<Node> a, b;
    std::unique_ptr<ElementMatrixBarRigid> bar;

    Frame(std::vector<double> xa, std::vector<double> xb, double E, std::vector<double> values, int code = 3,
          int states = 2) {
        int d = static_cast<int>(xa.size());
        int dofs = 3 * d - 3;
        int count = static_cast<int>(values.size());
        material.young_ = E;
        material.poisson_ = 0.25;
        a = std::make_unique<Node>(d, dofs, 1, states, count);
        b = std::make_unique<Node>(d, dofs, 1, states, count);
        for (int i = 0; i < d; ++i) {
            a->coordinates_[i] = xa[i];
            b->coordinates_[i] = xb[i];
        }
        bar = std::make_unique<ElementMatrixBarRigid>(d, states, count);
        bar->type_ = code;
        bar->material_ = &material;
        bar->nodes_[0] = a.get();
        bar->nodes_[1] = b.get();
        for (int i = 0; i < count; ++i) bar->values_[i] = values[i];
        bar->fullMatrices(false);
    }
    // Uniform local transverse load q in a state, then the analysis' calls with both nodes held.
    void holdUnder(double q, int state = 1) {
        bar->localLoads_[state][1][0] = q;
        bar->localLoads_[state][1][1] = q;
        bar->calculateStiffness(0);
        for (int s = 0; s <= state; ++s) bar->calculateLoad(s);
        bar->calculateStress(state);
    }
};

const double E = 2.0, A = 3.0, I = 5.0, L = 2.0;
const double EI = E * I;

// Textbook local stiffness of a plane frame bar along global x, dofs (u1, v1, t1, u2, v2, t2).
std::vector<std::vector<double>> textbook(int code) {
    double a = E * A / L;
    std::vector<std::vector<double>> k(6, std::vector<double>(6, 0.0));
    k[0][0] = k[3][3] = a;
    k[0][3] = k[3][0] = -a;
    bool start = code == 4 || code == 5 || code == 8;  // hinged start
    bool end = code == 4 || code == 6 || code == 9;    // hinged end
    auto set = [&k](int i, int j, double v) { k[i][j] = k[j][i] = v; };
    if (start && end) return k;
    if (start) {  // propped cantilever, fixed at the end
        double b = 3 * EI / (L * L * L), d = 3 * EI / (L * L), e = 3 * EI / L;
        set(1, 1, b); set(4, 4, b); set(1, 4, -b);
        set(1, 5, d); set(4, 5, -d); set(5, 5, e);
        return k;
    }
    if (end) {  // propped cantilever, fixed at the start
        double b = 3 * EI / (L * L * L), d = 3 * EI / (L * L), e = 3 * EI / L;
        set(1, 1, b); set(4, 4, b); set(1, 4, -b);
        set(1, 2, d); set(4, 2, -d); set(2, 2, e);
        return k;
    }
    double b = 12 * EI / (L * L * L), d = 6 * EI / (L * L), e = 4 * EI / L, f = 2 * EI / L;
    set(1, 1, b); set(4, 4, b); set(1, 4, -b);
    set(1, 2, d); set(1, 5, d); set(4, 2, -d); set(4, 5, -d);
    set(2, 2, e); set(5, 5, e); set(2, 5, f);
    return k;
}

void expectStiffness(const ElementMatrixBarRigid& bar, const std::vector<std::vector<double>>& k,
                     const std::string& what) {
    ASSERT_EQ(bar.stiffness_.n_, 6) << what;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j <= i; ++j) EXPECT_NEAR(bar.stiffness_(i, j), k[i][j], 1e-12) << what << " (" << i << "," << j << ")";
}

}  // namespace

TEST(FrameBar, PlaneStiffnessMatchesTheTextbookMatrixOfEveryEndCondition) {
    // Semi-rigid ends carry no connection stiffness: they are rigid in every respect.
    struct Case {
        int code;
        int like;
    } cases[] = {{3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 3}, {8, 5}, {9, 6}, {10, 3}, {11, 3}};
    for (const Case& c : cases) {
        Frame f({0.0, 0.0}, {L, 0.0}, E, {A, I}, c.code);
        f.bar->calculateStiffness(0);
        expectStiffness(*f.bar, textbook(c.like), "code " + std::to_string(c.code));
    }
}

TEST(FrameBar, PlaneStiffnessIsTurnedToGlobalAxes) {
    // Along +y: local x is global y and local y is global -x.
    Frame f({1.0, 1.0}, {1.0, 1.0 + L}, E, {A, I});
    f.bar->calculateStiffness(0);
    const auto& k = f.bar->stiffness_;
    EXPECT_NEAR(k(0, 0), 12 * EI / (L * L * L), 1e-12);
    EXPECT_NEAR(k(1, 1), E * A / L, 1e-12);
    EXPECT_NEAR(k(1, 0), 0.0, 1e-12);
    EXPECT_NEAR(k(2, 0), -6 * EI / (L * L), 1e-12);
    EXPECT_NEAR(k(5, 0), -6 * EI / (L * L), 1e-12);
    EXPECT_NEAR(k(3, 0), -12 * EI / (L * L * L), 1e-12);
    EXPECT_NEAR(k(4, 1), -E * A / L, 1e-12);
    EXPECT_NEAR(k(5, 2), 2 * EI / L, 1e-12);

    // A hinged start on an inclined bar: its rotation row and column are zero, the rest stays symmetric
    // positive on the diagonal.
    Frame g({0.0, 0.0}, {3.0, 4.0}, E, {A, I}, 5);
    g.bar->calculateStiffness(0);
    for (int j = 0; j < 6; ++j) EXPECT_EQ(g.bar->stiffness_(2, j), 0.0) << j;
    for (int j : {0, 1, 3, 4, 5}) EXPECT_GT(g.bar->stiffness_(j, j), 0.0) << j;
}

TEST(FrameBar, UniformLoadGivesTheFixedEndForcesOfEachEndCondition) {
    const double q = 3.0;
    struct Case {
        int code;
        double f[6];
    } cases[] = {
        {3, {0, -q * L / 2, -q * L * L / 12, 0, -q * L / 2, q * L * L / 12}},
        {7, {0, -q * L / 2, -q * L * L / 12, 0, -q * L / 2, q * L * L / 12}},
        {5, {0, -3 * q * L / 8, 0, 0, -5 * q * L / 8, q * L * L / 8}},
        {8, {0, -3 * q * L / 8, 0, 0, -5 * q * L / 8, q * L * L / 8}},
        {6, {0, -5 * q * L / 8, -q * L * L / 8, 0, -3 * q * L / 8, 0}},
        {4, {0, -q * L / 2, 0, 0, -q * L / 2, 0}},
    };
    for (const Case& c : cases) {
        Frame f({0.0, 0.0}, {L, 0.0}, E, {A, I}, c.code);
        f.bar->localLoads_[1][1][0] = q;
        f.bar->localLoads_[1][1][1] = q;
        f.bar->calculateStiffness(0);
        f.bar->calculateLoad(0);
        f.bar->calculateLoad(1);
        ASSERT_EQ(f.bar->fixedEndForces_.rows(), 2) << c.code;
        const Vector<double>& row = f.bar->fixedEndForces_[1];
        ASSERT_EQ(row.size_, 6) << c.code;
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(row[i], c.f[i], 1e-12) << "code " << c.code << " entry " << i;
        // The released stiffness is condensed again after the loads.
        if (c.code == 5) {
            EXPECT_NEAR(f.bar->stiffness_(1, 1), 3 * EI / (L * L * L), 1e-12);
        }
    }
}

TEST(FrameBar, OtherLoadsGiveTheirFixedEndForcesInGlobalAxes) {
    // Body force straight down on a bar along x: the weight A b L shared, with the end moments of a uniform load.
    {
        Frame f({0.0, 0.0}, {L, 0.0}, E, {A, I});
        f.bar->bodyForces_.resize(2);
        f.bar->bodyForces_[1].resize(2, 0.0);
        f.bar->bodyForces_[1][1] = -10.0;
        f.bar->calculateLoad(1);
        double q = -10.0 * A;
        double expected[6] = {0, -q * L / 2, -q * L * L / 12, 0, -q * L / 2, q * L * L / 12};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(f.bar->fixedEndForces_[1][i], expected[i], 1e-12) << i;
    }
    // Linear axial load from 1 to 3 on a bar along +y: the 7/20 and 3/20 weights, turned to global y.
    {
        Frame f({0.0, 0.0}, {0.0, L}, E, {A, I});
        f.bar->localLoads_[1][0][0] = 1.0;
        f.bar->localLoads_[1][0][1] = 3.0;
        f.bar->calculateLoad(1);
        const Vector<double>& row = f.bar->fixedEndForces_[1];
        EXPECT_NEAR(row[0], 0.0, 1e-12);
        EXPECT_NEAR(row[1], -L * (7 * 1.0 + 3 * 3.0) / 20, 1e-12);
        EXPECT_NEAR(row[4], -L * (3 * 1.0 + 7 * 3.0) / 20, 1e-12);
    }
    // Initial strain: the held nodes push inwards for a positive strain.
    {
        Frame f({0.0, 0.0}, {3.0, 4.0}, E, {A, I});
        f.bar->initialStrains_.resize(2);
        f.bar->initialStrains_[1].resize(3, 0.0);
        f.bar->initialStrains_[1][0] = 0.01;
        f.bar->calculateLoad(1);
        double n0 = E * A * 0.01;
        double expected[6] = {n0 * 0.6, n0 * 0.8, 0, -n0 * 0.6, -n0 * 0.8, 0};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(f.bar->fixedEndForces_[1][i], expected[i], 1e-12) << i;
    }
    // A state without loads creates no row.
    {
        Frame f({0.0, 0.0}, {L, 0.0}, E, {A, I}, 5);
        f.bar->calculateStiffness(0);
        f.bar->calculateLoad(1);
        EXPECT_EQ(f.bar->fixedEndForces_.rows(), 0);
        EXPECT_NEAR(f.bar->stiffness_(1, 1), 3 * EI / (L * L * L), 1e-12);
    }
}

TEST(FrameBar, SectionResultsOfAHeldBarUnderUniformLoad) {
    const double q = 3.0;
    Frame f({0.0, 0.0}, {L, 0.0}, E, {A, I});
    f.holdUnder(q);
    Vector<double> out(3);
    f.bar->stressX(1, 0.0, out);
    EXPECT_NEAR(out[1], -q * L / 2, 1e-12);
    EXPECT_NEAR(out[2], q * L * L / 12, 1e-12);
    f.bar->stressX(1, L / 2, out);
    EXPECT_NEAR(out[1], 0.0, 1e-12);
    EXPECT_NEAR(out[2], -q * L * L / 24, 1e-12);
    f.bar->stressX(1, L, out);
    EXPECT_NEAR(out[1], q * L / 2, 1e-12);
    EXPECT_NEAR(out[2], q * L * L / 12, 1e-12);

    f.bar->displacementX(1, L / 2, out, true);
    EXPECT_NEAR(out[1], q * L * L * L * L / (384 * EI), 1e-12);
    EXPECT_NEAR(out[2], 0.0, 1e-12);

    // Extremes of the moment: equal end values keep position 0; the interior extreme sits at L/2.
    Vector<double> values(10), positions(10);
    f.bar->stressMax(1, 2, values, positions);
    EXPECT_EQ(positions[0], 0.0);
    EXPECT_NEAR(values[0], q * L * L / 12, 1e-12);
    EXPECT_NEAR(positions[1], L / 2, 1e-12);
    EXPECT_NEAR(values[1], -q * L * L / 24, 1e-12);
    EXPECT_EQ(positions[2], -1.0);

    // Zeros of the moment at L (1/2 -+ sqrt(3)/6), of the shear at L/2; the axial force has none.
    f.bar->stressNul(1, 2, positions);
    std::vector<double> zeros;
    for (int i = 0; i < 3; ++i)
        if (positions[i] >= 0.0) zeros.push_back(positions[i]);
    ASSERT_EQ(zeros.size(), 2u);
    std::sort(zeros.begin(), zeros.end());
    EXPECT_NEAR(zeros[0], L * (0.5 - std::sqrt(3.0) / 6), 1e-9);
    EXPECT_NEAR(zeros[1], L * (0.5 + std::sqrt(3.0) / 6), 1e-9);
    f.bar->stressNul(1, 1, positions);
    EXPECT_NEAR(positions[0], L / 2, 1e-12);
    EXPECT_EQ(positions[1], -1.0);
    f.bar->stressNul(1, 0, positions);
    EXPECT_EQ(positions[0], -1.0);
}

TEST(FrameBar, HingedStartTakesTheRotationOfAProppedCantilever) {
    const double q = 3.0;
    Frame f({0.0, 0.0}, {L, 0.0}, E, {A, I}, 5);
    f.holdUnder(q);
    Vector<double> out(3);
    f.bar->displacementX(1, 1e-9, out, true);
    EXPECT_NEAR(out[2], q * L * L * L / (48 * EI), 1e-8);
    f.bar->displacementX(1, L / 2, out, true);
    EXPECT_NEAR(out[1], q * L * L * L * L / (192 * EI), 1e-12);
    // No moment at the hinge; the end moment qL²/8 outweighs the span's -9qL²/128.
    Vector<double> values(10), positions(10);
    f.bar->stressMax(1, 2, values, positions);
    EXPECT_EQ(positions[0], L);
    EXPECT_NEAR(values[0], q * L * L / 8, 1e-12);
    f.bar->stressNul(1, 2, positions);
    std::vector<double> zeros;
    for (int i = 0; i < 3; ++i)
        if (positions[i] >= 0.0) zeros.push_back(positions[i]);
    std::sort(zeros.begin(), zeros.end());
    ASSERT_EQ(zeros.size(), 2u);
    EXPECT_EQ(zeros[0], 0.0);
    EXPECT_NEAR(zeros[1], 0.75 * L, 1e-9);
}

TEST(FrameBar, ShearExtremeWhereTheLoadChangesSign) {
    Frame f({0.0, 0.0}, {L, 0.0}, E, {A, I});
    f.bar->localLoads_[1][1][0] = 2.0;
    f.bar->localLoads_[1][1][1] = -2.0;
    f.bar->calculateStiffness(0);
    f.bar->calculateLoad(0);
    f.bar->calculateLoad(1);
    f.bar->calculateStress(1);
    Vector<double> values(10), positions(10);
    f.bar->stressMax(1, 1, values, positions);
    EXPECT_NEAR(positions[1], L / 2, 1e-12);
}

TEST(FrameBar, SpaceBarStiffnessAndHingedCodes) {
    const double J = 7.0, Iy = 11.0, Iz = 13.0;
    Frame f({0.0, 0.0, 0.0}, {L, 0.0, 0.0}, E, {A, J, Iy, Iz});
    f.bar->calculateStiffness(0);
    const auto& k = f.bar->stiffness_;
    ASSERT_EQ(k.n_, 12);
    double G = E * 0.5 / 1.25;
    EXPECT_NEAR(k(0, 0), E * A / L, 1e-12);
    EXPECT_NEAR(k(1, 1), 12 * E * Iz / (L * L * L), 1e-12);
    EXPECT_NEAR(k(2, 2), 12 * E * Iy / (L * L * L), 1e-12);
    EXPECT_NEAR(k(3, 3), G * J / L, 1e-12);
    EXPECT_NEAR(k(4, 2), -6 * E * Iy / (L * L), 1e-12);
    EXPECT_NEAR(k(5, 1), 6 * E * Iz / (L * L), 1e-12);
    EXPECT_NEAR(k(11, 5), 2 * E * Iz / L, 1e-12);
    EXPECT_NEAR(k(9, 3), -G * J / L, 1e-12);

    // Semi-rigid ends are rigid; a hinge cannot be honoured in space and is refused rather than made rigid.
    for (int code : {7, 10, 11}) {
        Frame g({0.0, 0.0, 0.0}, {L, 0.0, 0.0}, E, {A, J, Iy, Iz}, code);
        EXPECT_NO_THROW(g.bar->calculateStiffness(0)) << code;
    }
    for (int code : {4, 5, 6, 8, 9}) {
        Frame g({0.0, 0.0, 0.0}, {L, 0.0, 0.0}, E, {A, J, Iy, Iz}, code);
        g.bar->number_ = 17;
        try {
            g.bar->calculateStiffness(0);
            ADD_FAILURE() << "code " << code << " accepted";
        } catch (const kelo::Error& e) {
            EXPECT_EQ(e.kind_, 3);
            EXPECT_EQ(e.message_, "Error en datos: Elemento [17] con extremo articulado en tres dimensiones");
        }
    }
}

TEST(FrameBar, SpaceBarInterpolatesDisplacementsAndHasNoSectionForces) {
    Frame f({0.0, 0.0, 0.0}, {0.0, 0.0, L}, E, {A, 7.0, 11.0, 13.0});
    for (int i = 0; i < 6; ++i) {
        f.a->displacements_[1][i] = i;
        f.b->displacements_[1][i] = 3.0 * i;
    }
    Vector<double> out(3);
    f.bar->displacementX(1, L / 2, out, true);
    ASSERT_EQ(out.size_, 6);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[i], 2.0 * i, 1e-12);
    Vector<double> s(3, 5.0);
    f.bar->stressX(1, 0.5, s);
    EXPECT_EQ(s[0], 5.0);
    Vector<double> positions(4);
    f.bar->stressNul(1, 2, positions);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(positions[i], -1.0);
}

TEST(FrameBar, MomentOfAnUnloadedBarIsLinearAndItsZeroSnapsToTheEnds) {
    // A transverse end displacement of a bar held against rotation at both ends: antisymmetric moment, zero at
    // mid-span.
    Frame f({0.0, 0.0}, {L, 0.0}, E, {A, I});
    f.b->displacements_[1][1] = 0.01;
    f.bar->calculateStiffness(0);
    f.bar->calculateStress(1);
    Vector<double> positions(4), values(4);
    f.bar->stressNul(1, 2, positions);
    EXPECT_NEAR(positions[0], L / 2, 1e-12);
    EXPECT_EQ(positions[1], -1.0);
    f.bar->stressMax(1, 2, values, positions);
    EXPECT_EQ(positions[0], 0.0);  // equal end magnitudes keep the start
    EXPECT_NEAR(std::fabs(values[0]), 6 * EI * 0.01 / (L * L), 1e-12);

    // A hinged start: the moment is zero at x = 0 itself and the root snaps to it.
    Frame g({0.0, 0.0}, {L, 0.0}, E, {A, I}, 5);
    g.b->displacements_[1][1] = 0.01;
    g.bar->calculateStiffness(0);
    g.bar->calculateLoad(1);
    g.bar->calculateStress(1);
    g.bar->stressNul(1, 2, positions);
    EXPECT_EQ(positions[0], 0.0);
}

TEST(FrameBar, BaseStateLoadsCountInEveryState) {
    Frame f({0.0, 0.0}, {0.0, L}, E, {A, I});
    f.bar->localLoads_[0][1][0] = 1.0;
    f.bar->localLoads_[1][1][0] = 2.0;
    f.bar->localLoads_[1][1][1] = 4.0;
    f.bar->projectedLoads_[1][0][1] = 3.0;  // global x at the end of a bar along +y: local -y, per unit height
    double px1, py1, pz1, px2, py2, pz2;
    f.bar->distributed(1, px1, py1, pz1, px2, py2, pz2);
    EXPECT_NEAR(py1, 3.0, 1e-12);
    EXPECT_NEAR(py2, 1.0, 1e-12);
    EXPECT_NEAR(px1, 0.0, 1e-12);
    EXPECT_NEAR(px2, 0.0, 1e-12);
    f.bar->distributed(0, px1, py1, pz1, px2, py2, pz2);
    EXPECT_NEAR(py1, 2.0, 1e-12);  // state 0 is never solved alone: its loads count twice
}

/*
 * Checks a two-node bar that carries axial force only, in the plane and in space: geometry, packed
 * stiffness, loads, stress recovery, mass and results along its length. The Bar fixture owns the
 * material and both nodes, while the element only points to them. Its constructor ends with
 * fullMatrices, which takes length and direction from the node coordinates. Cases that recover
 * stresses form the stiffness first, add loads where needed, call calculateStress for a state and
 * then read the axial force, positive in tension. Loads of state 0 act in the other states too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "kelo/core/Error.h"
#include "kelo/elements/ElementMatrixBarLink.h"
#include "kelo/model/Material.h"
#include "kelo/model/Node.h"

using kelo::ElementMatrixBarLink;
using kelo::Material;
using kelo::Node;
using kelo::Vector;

namespace {

// A link between two nodes of the given coordinates, with E and A, over `states` load states.
struct Bar {
    // Members are destroyed in reverse order, so the bar goes before the nodes and the material it
    // points to. Moving a Bar would leave material_ pointing into the old object.
    Material material;
    std::unique_ptr<Node> a, b;
    std::unique_ptr<ElementMatrixBarLink> bar;

    Bar(std::vector<double> xa, std::vector<double> xb, double E, double A, int states = 2, int values = 1) {
        // The dimension is the length of xa; xb must have at least as many coordinates, since the
        // loop below reads both.
        int d = static_cast<int>(xa.size());
        material.young_ = E;
        a = std::make_unique<Node>(d, d, 1, states, values);
        b = std::make_unique<Node>(d, d, 1, states, values);
        for (int i = 0; i < d; ++i) {
            a->coordinates_[i] = xa[i];
            b->coordinates_[i] = xb[i];
        }
        bar = std::make_unique<ElementMatrixBarLink>(d, states, values);
        bar->material_ = &material;
        bar->nodes_[0] = a.get();
        bar->nodes_[1] = b.get();
        bar->values_[0] = A;
        // Has to come after the coordinates, nodes and values are set. The nodes' first value is
        // still 0 here, so the bar keeps the A given above instead of a nodal mean.
        bar->fullMatrices(false);
    }
    int d() const { return bar->dimensionCount_; }
    // Axial force of a state after its stress recovery.
    double axial(int state) {
        // The result has a single component. The position 0.3 plays no special part, as the cases
        // expect one axial force for the whole bar.
        Vector<double> out(1);
        bar->stressX(state, 0.3, out);
        return out[0];
    }
};

// Full stiffness k [[c c^T, -c c^T], [-c c^T, c c^T]] entry (i, j), formed independently of the packed fill.
double expected(const std::vector<double>& c, double k, int i, int j) {
    int d = static_cast<int>(c.size());
    // The remainder maps the second node's indices back to the direction components, and mixed
    // blocks change sign. With d = 2, entry (0, 3) is -k c[0] c[1].
    double s = k * c[i % d] * c[j % d];
    return (i < d) == (j < d) ? s : -s;
}

}  // namespace

TEST(BarLink, ConstructionGivesTypeTwoAndTranslationsOnly) {
    // The arguments are dimension, load states and section values. Three different numbers make a
    // mix-up show in the sizes below.
    ElementMatrixBarLink plane(2, 3, 5), space(3, 1, 1);
    EXPECT_EQ(plane.type_, 2);
    EXPECT_EQ(plane.nodes_.size(), 2);
    EXPECT_EQ(plane.dofsPerNode_, 2);
    EXPECT_EQ(plane.stressComponents_, 1);
    EXPECT_EQ(plane.values_.size(), 5);
    EXPECT_EQ(plane.rotation_.rows(), 1);
    EXPECT_EQ(plane.rotation_.cols(), 2);
    EXPECT_EQ(plane.projectedLoads_.rows(), 3);
    EXPECT_EQ(plane.projectedLoads_.cols(), 2);
    EXPECT_EQ(plane.projectedLoads_.planes(), 2);
    EXPECT_EQ(plane.projectedLoads_(2, 1, 1), 0.0);
    // The length stays 0 until fullMatrices has seen the nodes.
    EXPECT_EQ(plane.length_, 0.0);
    EXPECT_EQ(space.dofsPerNode_, 3);
    EXPECT_EQ(space.rotation_.cols(), 3);
}

TEST(BarLink, PlaneStiffnessIsEAOverLAlongTheBar) {
    // A 3-4-5 triangle with E A / L = 5 x 1 / 5 = 1, so the stored entries are plain products of
    // 0.6 and 0.8.
    Bar t({0, 0}, {3, 4}, 5.0, 1.0);
    EXPECT_EQ(t.bar->length_, 5.0);
    EXPECT_DOUBLE_EQ(t.bar->rotation_[0][0], 0.6);
    EXPECT_DOUBLE_EQ(t.bar->rotation_[0][1], 0.8);
    t.bar->calculateStiffness(0);
    ASSERT_EQ(t.bar->stiffness_.rows(), 4);
    // Lower triangle row by row, with 1, 2, 3 and 4 entries: 4 x 5 / 2 = 10 in all.
    const double stored[10] = {0.36, 0.48, 0.64, -0.36, -0.48, 0.36, -0.48, -0.64, 0.48, 0.64};
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(t.bar->stiffness_.data_[i], stored[i], 1e-15) << i;
}

TEST(BarLink, SpaceStiffnessMatchesTheFullMatrix) {
    // L = 7, direction (2, 3, 6)/7, E A = 14: k = 2.
    Bar t({1, 2, 3}, {3, 5, 9}, 7.0, 2.0);
    EXPECT_DOUBLE_EQ(t.bar->length_, 7.0);
    t.bar->calculateStiffness(0);
    ASSERT_EQ(t.bar->stiffness_.rows(), 6);
    std::vector<double> c = {2.0 / 7, 3.0 / 7, 6.0 / 7};
    // Reads entries above the diagonal too, so the symmetric access to the packed storage is
    // tested along with the fill.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) EXPECT_NEAR(t.bar->stiffness_(i, j), expected(c, 2.0, i, j), 1e-14) << i << j;
}

TEST(BarLink, StretchedBarCarriesTension) {
    struct Case {
        std::vector<double> a, b;
    } cases[] = {{{0, 0}, {3, 4}}, {{1, 2, 3}, {3, 5, 9}}};
    for (const Case& c : cases) {
        Bar t(c.a, c.b, 200.0, 0.5);
        const int d = t.d();
        const double L = t.bar->length_, k = 200.0 * 0.5 / L;
        // Node b moves 0.01 along the bar; node a stays.
        for (int j = 0; j < d; ++j) t.b->displacements_[1][j] = 0.01 * t.bar->rotation_[0][j];
        t.bar->calculateStiffness(0);
        t.bar->calculateStress(1);
        ASSERT_EQ(t.bar->stresses_.size(), 2);
        ASSERT_EQ(t.bar->stresses_[1].rows(), 2);
        // strains_ holds the change of length itself, not divided by L, with the sign of the first
        // end. For L = 5, k is 20 and the end forces are -0.2 and 0.2.
        EXPECT_NEAR(t.bar->strains_[1][0][0], -0.01, 1e-15);
        EXPECT_NEAR(t.bar->stresses_[1][0][0], -k * 0.01, 1e-12);
        EXPECT_NEAR(t.bar->stresses_[1][1][0], k * 0.01, 1e-12);
        EXPECT_NEAR(t.axial(1), k * 0.01, 1e-12);
        EXPECT_EQ(t.bar->equivalentStresses_[1].size(), 2);
    }
}

TEST(BarLink, InitialStrainGivesFixedEndForcesAndCompressionWhenHeld) {
    struct Case {
        std::vector<double> a, b;
    } cases[] = {{{0, 0}, {3, 4}}, {{1, 2, 3}, {3, 5, 9}}};
    for (const Case& c : cases) {
        Bar t(c.a, c.b, 100.0, 0.2);
        const int d = t.d();
        // The force that holds the strain back: 100 x 0.2 x 0.001 = 0.02.
        const double e = 1e-3, n = 100.0 * 0.2 * e;
        t.bar->initialStrains_.resize(2);
        t.bar->initialStrains_[1].resize(1, e);
        t.bar->calculateStiffness(0);
        t.bar->calculateLoad(0);
        EXPECT_EQ(t.bar->fixedEndForces_.rows(), 0);   // state 0 has no load
        t.bar->calculateLoad(1);
        ASSERT_EQ(t.bar->fixedEndForces_.rows(), 2);
        ASSERT_EQ(t.bar->fixedEndForces_[1].size(), 2 * d);
        // A held bar that wants to lengthen is pushed inwards by its nodes: along the direction at
        // node a, against it at node b.
        for (int j = 0; j < d; ++j) {
            EXPECT_NEAR(t.bar->fixedEndForces_[1][j], n * t.bar->rotation_[0][j], 1e-15);
            EXPECT_NEAR(t.bar->fixedEndForces_[1][d + j], -n * t.bar->rotation_[0][j], 1e-15);
        }
        t.bar->calculateStress(1);
        // No node has moved, so the axial force comes from the initial strain alone and is
        // compression.
        EXPECT_NEAR(t.axial(1), -n, 1e-15);
    }
}

TEST(BarLink, BodyForceSharesTheBarWeightBetweenItsEnds) {
    Bar t({0, 0, 0}, {0, 0, 2}, 1.0, 0.5, 3);
    t.bar->bodyForces_.resize(3);
    t.bar->bodyForces_[2].resize(3, 0.0);
    t.bar->bodyForces_[2][0] = 10.0;
    t.bar->bodyForces_[2][2] = -4.0;
    // Only row 2 was filled. State 1 has an empty row, so the call must not create any fixed-end
    // forces.
    t.bar->calculateLoad(1);
    EXPECT_EQ(t.bar->fixedEndForces_.rows(), 0);
    t.bar->calculateLoad(2);
    // q A L / 2 = q x 0.5 x 2 / 2 = q / 2 at each end, as forces the nodes exert.
    const double f[6] = {-5.0, 0.0, 2.0, -5.0, 0.0, 2.0};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(t.bar->fixedEndForces_[2][i], f[i]) << i;
    // A second load of the same state adds to the row.
    t.bar->calculateLoad(2);
    // The call accumulates, so forming a state's loads afresh requires clearing its row first;
    // otherwise -5 becomes -10 as here.
    EXPECT_DOUBLE_EQ(t.bar->fixedEndForces_[2][0], -10.0);
}

TEST(BarLink, BaseStateLoadsActInEveryState) {
    Bar t({0, 0}, {4, 0}, 10.0, 1.0, 3);
    // One row for three load states: states 1 and 2 have no row of their own and must not be
    // looked up past the end.
    t.bar->initialStrains_.resize(1);
    t.bar->initialStrains_[0].resize(1, 0.01);   // base state: N = -0.1 when held
    t.bar->calculateStiffness(0);
    t.bar->calculateLoad(0);
    t.b->displacements_[2][0] = 0.04;            // state 2 stretches by 0.04: N = 10 x 0.04 / 4 = 0.1
    t.bar->calculateStress(2);
    // The stretch gives 0.1 and the base state -0.1, which cancel. State 1 below has no
    // displacement and keeps the -0.1.
    EXPECT_NEAR(t.axial(2), 0.0, 1e-15);
    t.bar->calculateStress(1);
    EXPECT_NEAR(t.axial(1), -0.1, 1e-15);
}

TEST(BarLink, MassIsVolumeTimesDensityWhenDensityIsGiven) {
    Bar t({0, 0}, {3, 4}, 1.0, 0.1);
    t.bar->calculateMass();
    EXPECT_DOUBLE_EQ(t.bar->volume_, 0.5);
    EXPECT_EQ(t.bar->mass_, 0.0);   // density undefined: mass unchanged
    t.material.density_ = 7850.0;
    t.bar->calculateMass();
    EXPECT_DOUBLE_EQ(t.bar->mass_, 0.5 * 7850.0);
}

TEST(BarLink, CoincidentNodesGiveATinyLengthAndNoDirection) {
    Bar t({1, 1}, {1, 1}, 1.0, 1.0);
    // The length is set to 1e-12 instead of 0, so E A / L stays finite, and the zero direction
    // makes the products in the stiffness vanish.
    EXPECT_EQ(t.bar->length_, 1e-12);
    EXPECT_EQ(t.bar->rotation_[0][0], 0.0);
    EXPECT_EQ(t.bar->rotation_[0][1], 0.0);
}

TEST(BarLink, SectionValuesAreTheMeanOfTheEndNodes) {
    Bar t({0, 0}, {1, 0}, 1.0, 9.0, 1, 2);
    // Nodes without values (first value 0): the bar keeps its own.
    t.bar->values_[1] = 8.0;
    t.bar->fullMatrices(false);
    EXPECT_EQ(t.bar->values_[0], 9.0);
    t.a->values_[0] = 2.0;
    t.a->values_[1] = 1.0;
    t.b->values_[0] = 4.0;
    t.b->values_[1] = 3.0;
    t.bar->fullMatrices(true);   // geometry only
    EXPECT_EQ(t.bar->values_[0], 9.0);
    t.bar->fullMatrices(false);
    // The means are (2 + 4) / 2 = 3 and (1 + 3) / 2 = 2, and they replace the bar's own 9 and 8.
    EXPECT_EQ(t.bar->values_[0], 3.0);
    EXPECT_EQ(t.bar->values_[1], 2.0);
    // End nodes with fewer values than the bar are refused, not read past their end.
    t.b->values_.resize(1);
    // Node b now has one value where the bar has two. The bar was never numbered, hence the
    // default -1 in the message.
    try {
        t.bar->fullMatrices(false);
        FAIL() << "no error";
    } catch (const kelo::Error& e) {
        EXPECT_EQ(e.kind_, 3);
        EXPECT_EQ(e.message_, "Error en datos: Elemento [-1] con número de componentes incorrecto");
    }
}

TEST(BarLink, ResultsAlongTheBar) {
    Bar t({0, 0}, {3, 4}, 5.0, 1.0);
    t.a->displacements_[1][0] = 0.1;
    t.b->displacements_[1][0] = 0.3;
    t.b->displacements_[1][1] = 0.4;
    Vector<double> out;
    // The position is a distance from node a: 1.25 / 5 = 0.25, so 0.1 + 0.25 x 0.2 = 0.15 and 0.25
    // x 0.4 = 0.1. The empty vector is sized by the call.
    t.bar->displacementX(1, 1.25, out, false);   // a quarter of the way
    ASSERT_EQ(out.size(), 2);
    EXPECT_DOUBLE_EQ(out[0], 0.15);
    EXPECT_DOUBLE_EQ(out[1], 0.1);
    // The last argument asks for the component along the bar, 0.09 + 0.08 = 0.17.
    t.bar->displacementX(1, 1.25, out, true);
    EXPECT_DOUBLE_EQ(out[0], 0.6 * 0.15 + 0.8 * 0.1);
    t.bar->coordinatesX(2.5, out);
    EXPECT_DOUBLE_EQ(out[0], 1.5);
    EXPECT_DOUBLE_EQ(out[1], 2.0);

    t.bar->calculateStiffness(0);
    t.bar->calculateStress(1);
    // Filled with 5.0 so that a slot left unwritten would show. A constant force has one extreme,
    // reported at mid-length 2.5; the other slots get value 0 and position -1.
    Vector<double> values(10, 5.0), positions(10, 5.0);
    t.bar->stressMax(1, 2, values, positions);
    EXPECT_DOUBLE_EQ(positions[0], 2.5);
    EXPECT_NEAR(values[0], t.axial(1), 1e-15);
    for (int i = 1; i < 10; ++i) {
        EXPECT_EQ(values[i], 0.0);
        EXPECT_EQ(positions[i], -1.0);
    }
    t.bar->stressNul(1, 0, positions);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(positions[i], -1.0);

    // A negligible axial force is reported as 0.
    Bar quiet({0, 0}, {1, 0}, 1.0, 1.0);
    // The axial force would be 1 x 1 x 1e-8 / 1 = 1e-8. It is reported as 0, but the position
    // stays at mid-length.
    quiet.b->displacements_[1][0] = 1e-8;
    quiet.bar->calculateStiffness(0);
    quiet.bar->calculateStress(1);
    quiet.bar->stressMax(1, 0, values, positions);
    EXPECT_EQ(values[0], 0.0);
    EXPECT_EQ(positions[0], 0.5);
}

TEST(BarLink, CopyCarriesGeometryTablesAndResults) {
    Bar t({0, 0}, {3, 4}, 5.0, 1.0);
    t.bar->calculateStiffness(0);
    t.bar->projectedLoads_(1, 0, 1) = 2.5;
    t.bar->initialStrains_.resize(2);
    t.bar->initialStrains_[1].resize(1, 0.5);
    t.bar->calculateStress(1);
    t.bar->color_ = 4;
    t.bar->number_ = 6;
    ElementMatrixBarLink copy(*t.bar);
    EXPECT_EQ(copy.type_, 2);
    EXPECT_EQ(copy.number_, 6);
    EXPECT_EQ(copy.length_, 5.0);
    EXPECT_EQ(copy.rotation_[0][1], t.bar->rotation_[0][1]);
    EXPECT_EQ(copy.projectedLoads_(1, 0, 1), 2.5);
    EXPECT_EQ(copy.initialStrains_[1][0], 0.5);
    EXPECT_EQ(copy.stiffness_.rows(), 4);
    EXPECT_EQ(copy.stiffness_(3, 3), t.bar->stiffness_(3, 3));
    EXPECT_EQ(copy.stresses_.size(), 2);
    // Nodes and material are shared by pointer, while the tables belong to the copy.
    EXPECT_EQ(copy.nodes_[1], t.b.get());
    EXPECT_EQ(copy.material_, &t.material);
    ElementMatrixBarLink other(2, 2, 1);
    other.color_ = 9;
    other = *t.bar;
    // Assignment leaves the target's own colour alone.
    EXPECT_EQ(other.color_, 9);
    EXPECT_EQ(other.length_, 5.0);
    // Changing the source afterwards proves that the assigned table is separate storage.
    t.bar->projectedLoads_(1, 0, 1) = 0.0;
    EXPECT_EQ(other.projectedLoads_(1, 0, 1), 2.5);
}

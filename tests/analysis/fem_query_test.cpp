#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "fem_test_support.h"
#include "kelo/model/LineCoupling.h"
#include "kelo/model/Undefined.h"

using namespace femtest;

namespace {

constexpr double pi = std::numbers::pi;

Vector<double> at(std::vector<double> x) {
    Vector<double> v(static_cast<int>(x.size()));
    for (int i = 0; i < v.size(); ++i) v[i] = x[i];
    return v;
}

}  // namespace

TEST(FemQuery, FirstFreePointAndLineFollowTheLargestIdentifier) {
    TestFem fem;
    EXPECT_EQ(fem.firstFreePoint(), 1);
    EXPECT_EQ(fem.firstFreeLine(), 1);
    fem.point({0, 0})->id_ = 3;
    fem.point({1, 0})->id_ = 7;
    fem.point({2, 0})->id_ = kelo::Undefined::integer_;
    EXPECT_EQ(fem.firstFreePoint(), 8);
    fem.bar(fem.points_[0], fem.points_[1])->id_ = 4;
    EXPECT_EQ(fem.firstFreeLine(), 5);
}

TEST(FemQuery, PointsAreFoundWithinTheToleranceOrMade) {
    TestFem fem;
    auto* origin = fem.point({0, 0});
    fem.point({0, 0, 0});
    Vector<double> close = at({0, 5e-7});
    Vector<double> apart = at({0, 2e-6});
    EXPECT_EQ(fem.pointCoordinates(close, 1e-6, 1.0, false), origin);
    EXPECT_EQ(fem.pointCoordinates(apart, 1e-6, 1.0, false), nullptr);
    EXPECT_EQ(fem.points_.size(), 2);
    Point* made = fem.pointCoordinates(apart, 1e-6, 1.0, true);
    ASSERT_EQ(fem.points_.size(), 3);
    EXPECT_EQ(fem.points_[2], made);
    EXPECT_EQ(made->id_, 3);
    EXPECT_EQ(made->coordinates_[1], 2e-6);
    // A point of another dimension never matches; the nearer of two candidates wins.
    Vector<double> space = at({0, 0, 1e-7});
    EXPECT_EQ(fem.pointCoordinates(space, 1e-6, 1.0, false), fem.points_[1]);
    Vector<double> between = at({0, 1.5e-6});
    EXPECT_EQ(fem.pointCoordinates(between, 1e-6, 2.0, false), made);
}

TEST(FemQuery, LinesAreFoundByTheirDefiningPoints) {
    TestFem fem;
    auto* a = fem.point({0, 0});
    auto* b = fem.point({1, 0});
    auto* c = fem.point({2, 1});
    auto* ab = fem.bar(a, b);
    auto* curve = new TestLine();
    curve->id_ = 9;
    for (Point* p : {a, b, c}) curve->points_.push_back(p);
    fem.lines_.push_back(curve);

    Vector<Point*> reversed;
    reversed.push_back(b);
    reversed.push_back(a);
    EXPECT_EQ(fem.linePoints(reversed, false), ab);
    Vector<Point*> three;
    for (Point* p : {a, b, c}) three.push_back(p);
    EXPECT_EQ(fem.linePoints(three, false), curve);
    Vector<Point*> threeBack;
    for (Point* p : {c, b, a}) threeBack.push_back(p);
    EXPECT_EQ(fem.linePoints(threeBack, false), nullptr);
    kelo::Line* made = fem.linePoints(threeBack, true);
    ASSERT_EQ(fem.lines_.size(), 3);
    EXPECT_EQ(made->id_, 10);
    EXPECT_EQ(made->geometryKind_, 1);
    EXPECT_EQ(made->elementType_, 0);
    EXPECT_EQ(made->points_[0], c);
}

TEST(FemQuery, ElementKindsOfTheModel) {
    struct Case {
        int type;
        bool link, rigid, bar, spring, structural, finite, field, elasticity, planeStress, axisymmetric, solid;
    };
    const Case cases[] = {
        {2, true, false, true, false, true, false, false, false, false, false, false},
        {7, false, true, true, false, true, false, false, false, false, false, false},
        {13, false, false, false, true, true, false, false, false, false, false, false},
        {14, false, false, false, false, false, true, true, false, false, false, false},
        {15, false, false, false, false, false, true, false, true, true, false, false},
        {17, false, false, false, false, false, true, false, true, false, true, false},
        {18, false, false, false, false, false, true, false, true, false, false, true},
    };
    for (const Case& c : cases) {
        TestFem fem;
        fem.line(fem.point({0, 0}), fem.point({1, 0}), c.type);
        EXPECT_EQ(fem.isThereLink(), c.link) << c.type;
        EXPECT_EQ(fem.isThereRigid(), c.rigid) << c.type;
        EXPECT_EQ(fem.isThereBar(), c.bar) << c.type;
        EXPECT_EQ(fem.isThereSpring(false), c.spring) << c.type;
        EXPECT_EQ(fem.isThereStructural(), c.structural) << c.type;
        EXPECT_EQ(fem.isThereFinite(), c.finite) << c.type;
        EXPECT_EQ(fem.isThereField(), c.field) << c.type;
        EXPECT_EQ(fem.isThereElasticity(), c.elasticity) << c.type;
        EXPECT_EQ(fem.isTherePlaneStress(), c.planeStress) << c.type;
        EXPECT_EQ(fem.isTherePlaneStrain(), false) << c.type;
        EXPECT_EQ(fem.isThereAxisymmetric(), c.axisymmetric) << c.type;
        EXPECT_EQ(fem.isThereSolid(), c.solid) << c.type;
        EXPECT_EQ(fem.isThereElasticity(fem.points_[0]), c.elasticity) << c.type;
        EXPECT_FALSE(fem.isThereElasticity(fem.point({5, 5})));
        EXPECT_TRUE(fem.isThereTypeElement());
        EXPECT_FALSE(fem.isThereMass());
        EXPECT_FALSE(fem.isThereCoupling());
    }
    // Continuum elements made directly, without lines, count too.
    kelo::Fem direct;
    direct.elements_.push_back(new TestElement(4, 2, 1, 14));
    EXPECT_TRUE(direct.isThereField());
    EXPECT_TRUE(direct.isThereFinite());
}

TEST(FemQuery, ARotationalSpringIsNoDistinctSpring) {
    TestFem fem;
    fem.line(fem.point({1, 1}), fem.point({1, 1}), 13);
    EXPECT_TRUE(fem.isThereSpring(false));
    EXPECT_FALSE(fem.isThereSpring(true));
    fem.line(fem.point({1, 1}), fem.point({1, 2}), 13);
    EXPECT_TRUE(fem.isThereSpring(true));
}

TEST(FemQuery, InclinedSupports) {
    TestFem fem;
    auto* p = fem.point({0, 0});
    auto* l = fem.bar(p, fem.point({1, 0}));
    EXPECT_FALSE(fem.isThereInclined());
    fem.fix(p, 1, 0);
    EXPECT_FALSE(fem.isThereInclined());  // a zero angle
    p->angles_[1][0] = -0.1;
    EXPECT_TRUE(fem.isThereInclined());
    p->angles_[1][0] = std::nan("");
    EXPECT_TRUE(fem.isThereInclined());
    p->angles_[1][0] = 0.0;
    l->displacementsLocal_.resize(2, false);
    l->displacementsLocal_[1] = true;
    EXPECT_TRUE(fem.isThereInclined());
}

TEST(FemQuery, PunctualLoadsOfACombinationAreThoseOfItsStates) {
    TestFem fem;
    fem.material(1.0);
    auto* l = fem.bar(fem.point({0, 0}), fem.point({2, 0}));
    fem.states(2);
    fem.combine(3, {{2, 1.0}});
    fem.mesh(nullptr);
    l->loadsGlobal_.resize(4, 50);
    // A load at the end of the line (x = L) in state 2 only, and one in the combination's own row.
    l->loadsGlobal_[2][4].resize(3, 0.0);
    l->loadsGlobal_[2][4][2] = 2.0;
    EXPECT_FALSE(fem.isTherePunctualLoad(0, 0, 1));
    EXPECT_TRUE(fem.isTherePunctualLoad(0, 0, 2));
    EXPECT_TRUE(fem.isTherePunctualLoad(0, 0, 3));
    l->loadsGlobal_[2][4].resize(0);
    l->loadsGlobal_[3][1].resize(3, 0.0);
    l->loadsGlobal_[3][1][2] = 2.0;
    EXPECT_FALSE(fem.isTherePunctualLoad(0, 0, 3));
    // The base state counts for every state.
    l->loadsGlobal_[0][0].resize(3, 0.0);
    l->loadsGlobal_[0][0][2] = 2.0;
    EXPECT_TRUE(fem.isTherePunctualLoad(0, 0, 1));
}

TEST(FemGeometry, TheBoundaryFacesAwayFromALineEndAndAlongTheBisectorAtACorner) {
    TestFem fem;
    auto* a = fem.point({0, 0});
    auto* b = fem.point({1, 0});
    auto* l = fem.bar(a, b);
    l->normalLeft_ = true;  // normal at +90 degrees: pi/2
    EXPECT_NEAR(fem.normalPoint(a), pi, 1e-12);
    EXPECT_NEAR(fem.normalPoint(b), 0.0, 1e-12);
    EXPECT_EQ(fem.normalPoint(fem.point({5, 5})), 0.0);

    // Normals at 170 and -170 degrees meet at -pi, not at 0. A TestLine's normal is its heading turned by
    // +90 degrees (normalLeft_) or -90: the line into the corner heads at 80 degrees with its normal to the
    // left, the line out of it at -80 degrees with its normal to the right.
    TestFem corner;
    auto* c = corner.point({0, 0});
    auto* in = corner.bar(corner.point({-std::cos(pi * 80 / 180), -std::sin(pi * 80 / 180)}), c);
    auto* out = corner.bar(c, corner.point({std::cos(pi * 80 / 180), -std::sin(pi * 80 / 180)}));
    in->normalLeft_ = true;
    out->normalLeft_ = false;
    ASSERT_NEAR(in->normalR(1.0), pi * 170 / 180, 1e-12);
    ASSERT_NEAR(out->normalR(-1.0), -pi * 170 / 180, 1e-12);
    EXPECT_NEAR(corner.normalPoint(c), -pi, 1e-12);
}

TEST(FemGeometry, CoupledPointsOnNoLineFaceNowhereAndDoNotAskEachOtherForEver) {
    TestFem fem;
    auto* a = fem.point({0, 0});
    auto* b = fem.point({1, 0});
    auto* p = fem.point({0, 0});
    auto* lonely = fem.point({3, 3});
    auto* other = fem.point({3, 3});
    fem.bar(a, b)->normalLeft_ = true;
    auto couple = [&fem](Point* x, Point* y) {
        auto* c = new kelo::LineCoupling();
        c->points_.push_back(x);
        c->points_.push_back(y);
        fem.couplings_.push_back(c);
    };
    couple(p, a);
    couple(lonely, other);
    EXPECT_NEAR(fem.normalPoint(p), pi, 1e-12);
    EXPECT_EQ(fem.normalPoint(lonely), 0.0);
    EXPECT_EQ(fem.normalPoint(other), 0.0);
}

TEST(FemGeometry, FixedNormalsAndHexahedronFaces) {
    kelo::Fem fem;
    Vector<double> plane(2, 7.0), space(4, 7.0);
    fem.normalPoint(nullptr, plane);
    fem.normalLine(nullptr, space);
    EXPECT_EQ(plane[0], 0.0);
    EXPECT_EQ(plane[1], 1.0);
    EXPECT_EQ(space[0], 0.0);
    EXPECT_EQ(space[1], 0.0);
    EXPECT_EQ(space[2], 1.0);
    EXPECT_EQ(space[3], 0.0);

    const double cube[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                               {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    std::vector<Node> nodes;
    nodes.reserve(8);
    TestElement hexahedron(8, 3, 3, 18);
    for (int i = 0; i < 8; ++i) {
        nodes.emplace_back(3, 3, 1, 1, 0);
        for (int j = 0; j < 3; ++j) nodes[i].coordinates_[j] = cube[i][j];
        hexahedron.nodes_[i] = &nodes[i];
    }
    const double expected[6][3] = {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    for (int face = 0; face < 6; ++face) {
        Vector<double> n(3, 0.0);
        fem.normalFace(&hexahedron, face, n);
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(n[j], expected[face][j], 1e-15) << face << " " << j;
    }
}

TEST(FemGeometry, ALinesOwnEndIsNoIntersection) {
    TestFem fem;
    auto* a = fem.point({0, 0});
    auto* l = fem.bar(a, fem.point({1, 0}));
    double position = 5.0;
    EXPECT_FALSE(fem.intersectionPointLine(a, l, position));
    EXPECT_EQ(position, 5.0);
}

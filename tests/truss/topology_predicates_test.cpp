// Geometric predicates of the ground structure against hand-built bars: crossings with their tolerance edges,
// parallel and collinear bars, thin bars, overlaps and existence; the model's box, counts and maxima.
#include <cmath>

#include "topology_test_support.h"

using namespace topology_test;
using kelo::FemQor;
using kelo::Vector;

namespace {

// Bar 1-2 along the x axis from (0, 0) to (2, 0); the other joints are ends of prospective segments.
TEST(TopologyPredicates, BarAgainstSegment) {
    FemQor model;
    buildJoints(model, {at(0, 0), at(2, 0), at(1, -1), at(1, 1), at(0, -1), at(0, 1), at(1, 0.5), at(1, 2),
                        at(3, -1), at(3, 1), at(2, 1), at(0.5, 0.5)});
    addBars(model, {{1, 2}});
    kelo::Element* e = model.elements_[0];
    auto j = [&](int id) { return model.nodes_[id - 1]; };
    struct Case {
        int a, b;
        double t;
        bool crosses;
        const char* what;
    };
    const Case cases[] = {
        {3, 4, 0.0, true, "through the middle"},
        {4, 3, 0.0, true, "the same segment the other way"},
        {5, 6, 0.0, false, "through the bar's end, t = 0"},
        {5, 6, 1e-9, true, "through the bar's end, any positive t"},
        {7, 8, 0.0, false, "the segment stops short of the bar"},
        {6, 11, 0.0, false, "parallel"},
        {9, 10, 0.0, false, "beyond the end: (A-P).(B-P)/L^2 = 0.75"},
        {9, 10, 0.75, false, "beyond the end: the product must be below t"},
        {9, 10, 0.76, true, "beyond the end, admitted by t"},
        {3, 4, -0.25, false, "a negative t keeps the crossing away from the ends (middle gives -0.25)"},
        {3, 4, -0.2499, true, "just inside the negative tolerance"},
        {1, 4, 0.0, false, "the segment starts at the bar's end joint"},
        {3, 2, 0.0, false, "the segment ends at the bar's end joint"},
        {12, 3, 0.0, true, "an oblique segment (slope -3)"},
    };
    for (const Case& c : cases) EXPECT_EQ(model.CruceElementos(e, j(c.a), j(c.b), c.t), c.crosses) << c.what;
}

TEST(TopologyPredicates, VerticalLinesAndThinBars) {
    FemQor model;
    // Bars: 1-2 vertical, 3-4 vertical beside it, 5-6 horizontal; 7-8 a thin bar across 1-2's segment.
    buildJoints(model, {at(0, 0), at(0, 2), at(1, 0), at(1, 2), at(-1, 1), at(2, 1), at(-1, 0.5), at(2, 0.5)});
    addBars(model, {{1, 2}, {3, 4}, {5, 6}, {7, 8}});
    auto j = [&](int id) { return model.nodes_[id - 1]; };
    EXPECT_FALSE(model.CruceElementos(model.elements_[0], j(3), j(4), 0.0)) << "both vertical";
    EXPECT_TRUE(model.CruceElementos(model.elements_[0], j(5), j(6), 0.0)) << "vertical bar, horizontal segment";
    EXPECT_TRUE(model.CruceElementos(model.elements_[2], j(1), j(2), 0.0)) << "horizontal bar, vertical segment";

    // The thin cut: below 1e-7 of the largest area the bar is not crossed; exactly at it, it still is.
    kelo::Element* thin = model.elements_[3];
    thin->values_[0] = 0.99e-7;
    model.CalcularLimitesMaximos();
    EXPECT_EQ(model.activeAreaMax_, 1.0);
    EXPECT_FALSE(model.CruceElementos(thin, j(1), j(2), 0.0));
    thin->values_[0] = 1e-7;
    EXPECT_TRUE(model.CruceElementos(thin, j(1), j(2), 0.0));
    // Two bars are tested against each other whatever their areas.
    thin->values_[0] = 1e-12;
    Vector<double> point(2, 0.0);
    EXPECT_TRUE(model.CruceElementos(thin, model.elements_[0], point, 0.0));
    EXPECT_DOUBLE_EQ(point[0], 0.0);
    EXPECT_DOUBLE_EQ(point[1], 0.5);
}

TEST(TopologyPredicates, BarAgainstBar) {
    FemQor model;
    // 1-2 along x from (0,0) to (2,0); 3-4 crossing it at (1,0); 5-6 vertical through (2,0), exactly at
    // 1-2's end; 7-8 parallel to 1-2; 2-9 shares joint 2.
    buildJoints(model, {at(0, 0), at(2, 0), at(1, -1), at(1, 1), at(2, -1), at(2, 1), at(0, 1), at(1.5, 1),
                        at(3, 1)});
    addBars(model, {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {2, 9}});
    Vector<double> point(2, -7.0);
    EXPECT_TRUE(model.CruceElementos(model.elements_[0], model.elements_[1], point, 0.0));
    EXPECT_DOUBLE_EQ(point[0], 1.0);
    EXPECT_DOUBLE_EQ(point[1], 0.0);
    // A crossing at a bar's end: not with t = 0, yes with a positive t (the other bar has it inside).
    EXPECT_FALSE(model.CruceElementos(model.elements_[0], model.elements_[2], point, 0.0));
    EXPECT_DOUBLE_EQ(point[0], 2.0) << "the point is written even when the answer is no";
    EXPECT_TRUE(model.CruceElementos(model.elements_[0], model.elements_[2], point, 1e-9));
    // Parallel bars and bars sharing a joint leave the point as it was.
    point[0] = -7.0;
    point[1] = -7.0;
    EXPECT_FALSE(model.CruceElementos(model.elements_[0], model.elements_[3], point, 1.0));
    EXPECT_FALSE(model.CruceElementos(model.elements_[0], model.elements_[4], point, 1.0));
    EXPECT_EQ(point[0], -7.0);
    EXPECT_EQ(point[1], -7.0);
}

TEST(TopologyPredicates, CrossingCountOfProspectiveBar) {
    FemQor model;
    // The prospective bar runs from joint 1 (0, 0) to joint 2 (4, 0). Bars 3-4 and 5-6 cross it at x = 1 and
    // x = 3; bar 7-8 crosses it at x = 2 near its own first end (relative position 0.05).
    buildJoints(model, {at(0, 0), at(4, 0), at(1, -1), at(1, 1), at(3, -1), at(3, 1), at(2, -0.1), at(2, 1.9),
                        at(0, 2)});
    addBars(model, {{3, 4}, {5, 6}, {7, 8}, {2, 9}});
    auto j = [&](int id) { return model.nodes_[id - 1]; };
    const int all = model.elements_.size();
    struct Case {
        int count, limit;
        double t1, t2;
        bool ruledOut;
        const char* what;
    };
    const Case cases[] = {
        {all, -1, 0, 0, false, "unlimited crossings look at no bar"},
        {1, 0, 0, 0, true, "limit 0: a single crossing rules it out"},
        {1, 1, 0, 0, false, "one crossing within a limit of one"},
        {2, 1, 0, 0, true, "two crossings beyond a limit of one"},
        {3, 3, 0, 0, false, "three crossings within a limit of three"},
        {0, 0, 0, 0, false, "bars after `count` are not looked at"},
        {3, 3, 0.1, 0, true, "t1: a crossing within 0.1 of a bar's end"},
        {3, 3, 0.04, 0, false, "t1 smaller than the crossing's distance from the end"},
        {3, 3, 0, 0.5, false, "t2 admits every crossing strictly inside"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.NumeroCrucesElemento(j(1), j(2), nullptr, nullptr, c.count, c.limit, c.t1, c.t2),
                  c.ruledOut)
            << c.what;

    // A segment that ends at an end of a bar being split answers no at once, whatever it crosses.
    EXPECT_FALSE(model.NumeroCrucesElemento(j(1), j(9), model.elements_[3], nullptr, all, 0, 0, 0));
    EXPECT_FALSE(model.NumeroCrucesElemento(j(1), j(9), nullptr, model.elements_[3], all, 0, 0, 0));
    // Ignored bars are not counted.
    EXPECT_FALSE(model.NumeroCrucesElemento(j(1), j(2), model.elements_[0], model.elements_[1], 3, 1, 0, 0));
}

TEST(TopologyPredicates, CrossingOfOppositeForceAndLoadedEnds) {
    FemQor model;
    // Prospective bar 1-2 crosses bar 3-4 in its middle; bar 5-6 is the bar being split (e1), 9-10 another.
    buildJoints(model, {at(0, 0), at(2, 0), at(1, -1), at(1, 1), at(-1, -1), at(-1, 1), loaded(0, 0.5, 0, -1),
                        at(2, 0.5), at(-2, -1), at(-2, 1)});
    addBars(model, {{3, 4}, {5, 6}, {9, 10}});
    auto j = [&](int id) { return model.nodes_[id - 1]; };
    kelo::Element* split = model.elements_[1];
    kelo::Element* other = model.elements_[2];
    bar(model, 0)->axialForce() = -2.0;
    bar(model, 1)->axialForce() = 3.0;
    const int all = model.elements_.size();
    // Opposite force signs rule the bar out below the crossing limit, with e1 alone and a redundancy limit.
    EXPECT_TRUE(model.NumeroCrucesElemento(j(1), j(2), split, nullptr, all, 5, 0, 0));
    EXPECT_FALSE(model.NumeroCrucesElemento(j(1), j(2), split, other, all, 5, 0, 0)) << "e2 given too";
    EXPECT_FALSE(model.NumeroCrucesElemento(j(1), j(2), nullptr, nullptr, all, 5, 0, 0)) << "no e1";
    model.redundancy_ = -1;
    EXPECT_FALSE(model.NumeroCrucesElemento(j(1), j(2), split, nullptr, all, 5, 0, 0)) << "unlimited redundancy";
    model.redundancy_ = 0;
    EXPECT_TRUE(model.NumeroCrucesElemento(j(1), j(2), split, nullptr, all, 5, 0, 0));
    bar(model, 1)->axialForce() = -3.0;
    EXPECT_FALSE(model.NumeroCrucesElemento(j(1), j(2), split, nullptr, all, 5, 0, 0)) << "same sign";
    bar(model, 1)->axialForce() = 3.0;

    // Segment 7-8 crosses bar 3-4 at three quarters of its length; with a loaded free component at joint 7
    // the crossing is only counted: neither the end tolerance nor the force sign rules it out.
    EXPECT_FALSE(model.NumeroCrucesElemento(j(7), j(8), split, nullptr, all, 5, 0.49, 0));
    EXPECT_TRUE(model.NumeroCrucesElemento(j(7), j(8), split, nullptr, all, 0, 0.49, 0)) << "the count still";
    EXPECT_TRUE(model.NumeroCrucesElemento(j(1), j(2), nullptr, nullptr, all, 5, 0.6, 0)) << "unloaded ends";
}

TEST(TopologyPredicates, ExistenceAndOverlap) {
    FemQor model;
    // Joints on the x axis at 0, 1, 2 and 3; joint 5 above joint 2.
    buildJoints(model, {at(0, 0), at(1, 0), at(2, 0), at(3, 0), at(1, 1), at(0, 1), at(3, 1)});
    auto j = [&](int id) { return model.nodes_[id - 1]; };
    addBars(model, {{2, 5}});
    // Joints 2 and 3 lie between 1 and 4, but 2's only bar is perpendicular and 3 has none.
    EXPECT_FALSE(model.ExisteElementoSuperpuesto(j(1), j(4)));
    // Joint 5 lies between 6 and 7, again with a perpendicular bar only.
    EXPECT_FALSE(model.ExisteElementoSuperpuesto(j(6), j(7)));
    addBars(model, {{1, 3}});
    model.elements_[1]->active_ = false;
    // Joint 3 now has a bar along 1-4; inactive bars count.
    EXPECT_TRUE(model.ExisteElementoSuperpuesto(j(1), j(4)));
    EXPECT_TRUE(model.ExisteElementoSuperpuesto(j(4), j(1)));

    // Existence: inactive bars count; n > 0 searches the first n bars, n <= 0 the first joint's bar list.
    EXPECT_TRUE(model.ExisteElemento(j(1), j(3), 2));
    EXPECT_TRUE(model.ExisteElemento(j(3), j(1), 0));
    EXPECT_FALSE(model.ExisteElemento(j(1), j(3), 1));
    EXPECT_TRUE(model.ExisteElemento(j(5), j(2), -1));
    EXPECT_FALSE(model.ExisteElemento(j(1), j(4), 2));

    // A bar anywhere on the straight line through two joints, overlapping or not.
    EXPECT_TRUE(model.HayElementoSuperpuesto(j(1), j(2))) << "bars 1-3 and 2-4 lie on the x axis";
    EXPECT_TRUE(model.HayElementoSuperpuesto(j(5), j(2))) << "the bar joins them";
    EXPECT_FALSE(model.HayElementoSuperpuesto(j(6), j(7))) << "parallel but offset";
    EXPECT_FALSE(model.HayElementoSuperpuesto(j(1), j(1))) << "coincident joints";
}

TEST(TopologyPredicates, BoxCountsAndMaxima) {
    FemQor model;
    // New joints limited in x only: x from the limits, y from the points.
    buildJoints(model, {fixed(0, 0), roller(4, 0), loaded(2, 3, 5, -7), at(1, -2)},
                "MÉTODO_OPTIMIZACIÓN COMPLIANCE\r\nRESTRICCIONES_OPTIMIZACIÓN\r\n   NUEVOS BORDE X -1 6\r\n");
    // No active bar: both area measures 0.
    model.CalcularLimitesMaximos();
    EXPECT_EQ(model.activeAreaMin_, 0.0);
    EXPECT_EQ(model.activeAreaMax_, 0.0);
    ASSERT_EQ(model.boxMin_.size(), 2);
    EXPECT_EQ(model.boxMin_[0], -1.0);
    EXPECT_EQ(model.boxMax_[0], 6.0);
    EXPECT_EQ(model.boxMin_[1], -2.0);
    EXPECT_EQ(model.boxMax_[1], 3.0);
    EXPECT_EQ(model.boxCentre_[0], 2.5);
    EXPECT_EQ(model.boxSize_[1], 5.0);
    EXPECT_EQ(model.boxExtent_, 7.0);

    addBars(model, {{1, 3}, {2, 3}, {1, 4}});
    model.elements_[0]->values_[0] = 2.0;
    model.elements_[1]->values_[0] = 0.5;
    model.elements_[2]->values_[0] = 9.0;
    model.elements_[2]->active_ = false;
    bar(model, 0)->axialForce() = -4.0;
    bar(model, 1)->axialForce() = 3.0;
    model.forceMax_ = 99.0;
    model.CalcularLimitesMaximos();
    EXPECT_EQ(model.activeAreaMin_, 0.5);
    EXPECT_EQ(model.activeAreaMax_, 2.0);
    EXPECT_EQ(model.forceMax_, 99.0) << "kept without results";
    model.results_ = true;
    model.CalcularLimitesMaximos();
    EXPECT_EQ(model.forceMax_, 4.0);

    EXPECT_EQ(model.AreaMax(), 2.0);
    EXPECT_EQ(model.numElementosNetos(), 2);
    // Joint 4's only bar is inactive.
    EXPECT_EQ(model.numNodosNetos(), 3);
    EXPECT_EQ(model.NumeroElementosActivosNodo(model.nodes_[0]), 1);
    EXPECT_EQ(model.AreaMaxElementosNodo(model.nodes_[2]), 2.0);
    EXPECT_EQ(model.AreaMaxElementosNodo(model.nodes_[3]), 0.0);
    // The largest load on a free component: -7 at joint 3; a load on a restrained component does not count.
    EXPECT_EQ(model.LoadMax(), 7.0);
    model.nodes_[0]->forces_[1][0] = 100.0;
    EXPECT_EQ(model.LoadMax(), 7.0);
    model.nodes_[2]->active_ = false;
    EXPECT_EQ(model.LoadMax(), 0.0);

    EXPECT_EQ(model.IndicePunto(model.points_[2]), 2);
    kelo::Point stranger;
    EXPECT_EQ(model.IndicePunto(&stranger), -1);
    EXPECT_TRUE(model.HayPuntoNodo(model.nodes_[1]));
    Vector<double> normal;
    model.NormalPlanoNodo(model.nodes_[0], normal);
    ASSERT_EQ(normal.size(), 3);
    EXPECT_EQ(normal[0], 1.0);
    EXPECT_EQ(normal[1], 0.0);
    EXPECT_EQ(normal[2], 0.0);
}

TEST(TopologyPredicates, NeighbourWalk) {
    FemQor model;
    // A chain 1-2-3-4 and a separate joint 5.
    buildJoints(model, {at(0, 0), at(1, 0), at(2, 1), at(3, 0), at(5, 5)});
    addBars(model, {{1, 2}, {2, 3}, {3, 4}});
    auto j = [&](int id) { return model.nodes_[id - 1]; };
    EXPECT_TRUE(model.NodosVecinos(j(1), j(2), 1));
    EXPECT_FALSE(model.NodosVecinos(j(1), j(3), 1));
    EXPECT_TRUE(model.NodosVecinos(j(1), j(3), 2));
    EXPECT_FALSE(model.NodosVecinos(j(1), j(4), 2));
    EXPECT_TRUE(model.NodosVecinos(j(1), j(4), 3));
    EXPECT_FALSE(model.NodosVecinos(j(1), j(5), 10));
    // Inactive bars are not walked.
    model.elements_[1]->active_ = false;
    EXPECT_FALSE(model.NodosVecinos(j(1), j(3), 5));
    for (int i = 0; i < model.nodes_.size(); ++i) EXPECT_FALSE(model.nodes_[i]->visited_) << i;
}

}  // namespace

// Sizes, counts, placements and limits of the model view that need no drawing context: these tests make no
// window and issue no OpenGL call.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kelo/elements/Element.h"
#include "kelo/model/Line.h"
#include "kelo/model/Node.h"
#include "kelo/view/OpenGLFem.h"
#include "kelo/view/ViewGeometry.h"
#include "view_models.h"

namespace {

using kelo::drawing::pi;
using viewtest::Model;

// A view whose size M is 10 model units and whose texts are at scale 1.
void sizeTen(kelo::OpenGLFem& view) {
    view.viewWidth_ = 10;
    view.viewHeight_ = 10;
    view.textScale_ = 1;
}

TEST(ViewGeometry, RulerLengthsAreOneTwoOrFiveTimesAPowerOfTen) {
    struct Case {
        double q, length;
    } cases[] = {
        {0.075 * 20, 2}, {0.075 * 50, 5}, {0.075 * 100, 10},  // the view sizes 20, 50 and 100
        {0.075 * 10 / 100, 0.01},                              // a deformation ruler at amplification 100
        {1, 1},          {2, 2},          {2.01, 5},         {5, 5},   {5.5, 10}, {0.3, 0.5},
        {0, 0},          {-1, 0},                             // a zero scale gives a ruler of no length
    };
    for (const Case& c : cases) EXPECT_NEAR(kelo::drawing::rulerLength(c.q), c.length, 1e-12 * c.length) << c.q;
}

TEST(ViewGeometry, SegmentAndSymbolCounts) {
    const double M = 10;
    struct Case {
        const char* what;
        int count, expected;
    } cases[] = {
        {"straight line", kelo::drawing::lineSegments(2, 30 * M, M), 1},
        {"short curve", kelo::drawing::lineSegments(3, 0.01 * M, M), 5},
        {"curve", kelo::drawing::lineSegments(3, 0.1 * M, M), 20},
        {"long curve", kelo::drawing::lineSegments(3, 30 * M, M), 200},
        {"spring of 0.2 M", kelo::drawing::springTeeth(0.2 * M, M), 5},
        {"short spring", kelo::drawing::springTeeth(0.01 * M, M), 1},
        {"supports on 3 M", kelo::drawing::lineSupports(3 * M, M), 24},
        {"supports on a short line", kelo::drawing::lineSupports(0.01 * M, M), 2},
        {"stations of a short bar", kelo::drawing::barStations(0.001 * M, M), 1},
        {"stations of a bar", kelo::drawing::barStations(0.25 * M, M), 50},
        {"stations of a long bar", kelo::drawing::barStations(5 * M, M), 200},
        {"half rounds away from zero", kelo::drawing::roundClamped(2.5, 0, 10), 3},
        {"not a number", kelo::drawing::roundClamped(std::nan(""), 1, 10), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.count, c.expected) << c.what;
}

TEST(ViewGeometry, DeformationAmplification) {
    struct Case {
        double largest, M, amplification;
    } cases[] = {
        {0.001, 10, 700},           // 0.07 M / 0.001
        {1e-13, 10, 1},             // negligible displacements
        {0, 10, 1},
        {1, 10, 1},                 // below 1 gives 1
        {0.0007, 1, 100},
        {1e-12, 1e6, 2147483647.0}, // the largest whole number
    };
    for (const Case& c : cases) EXPECT_EQ(kelo::drawing::amplification(c.largest, c.M), c.amplification) << c.largest;
}

TEST(ViewGeometry, SignSymbolSizeByLineCount) {
    const std::pair<int, double> cases[] = {{1, 0.025}, {4, 0.025}, {5, 0.024}, {9, 0.024}, {10, 0.023},
                                            {15, 0.022}, {20, 0.021}, {24, 0.021}, {25, 0.02}, {400, 0.02}};
    for (const auto& [lines, f] : cases) EXPECT_EQ(kelo::drawing::monoFactor(lines), f) << lines;
}

TEST(ViewGeometry, LabelOffsetsByDirection) {
    struct Case {
        double angle, perCharacter, horizontal, vertical;
    } cases[] = {
        {0, 0, 0.6, -0.4},              // to the right of the point
        {pi, -1, -0.4, -0.4},           // ending left of it
        {pi / 2, -0.5, 0, 0.6},         // centred above
        {-pi / 2, -0.5, 0, -1.4},       // centred below
        {pi / 4 + 0.01, -0.5, 0, 0.6},  // just past the diagonal: above
    };
    for (const Case& c : cases) {
        double p, h, v;
        kelo::drawing::labelOffsets(c.angle, p, h, v);
        EXPECT_EQ(p, c.perCharacter) << c.angle;
        EXPECT_EQ(h, c.horizontal) << c.angle;
        EXPECT_EQ(v, c.vertical) << c.angle;
    }
}

TEST(ViewGeometry, SupportSymbolSizes) {
    const double M = 10, e = 0.5;
    struct Case {
        const char* what;
        kelo::Vector<bool> flags;
        double f, t, o, shift;
        bool rollers;
    } cases[] = {
        {"pinned", kelo::Vector<bool>(3, true, true, false), 0.6 * e, 0, 0.2 * e, 0, true},
        {"roller in Y", kelo::Vector<bool>(2, false, true), 0.6 * e, 0.2 * e, 0.2 * e, 0, true},
        {"clamped: a wall line", kelo::Vector<bool>(3, true, true, true), 0, 0, 0.2 * e, 0, true},
        {"rotation only", kelo::Vector<bool>(3, false, false, true), 0, 0.2 * e, 0, -0.1 * e, false},
    };
    for (const Case& c : cases) {
        const kelo::drawing::SupportShape s = kelo::drawing::supportShape(c.flags, M);
        EXPECT_EQ(s.e, e) << c.what;
        EXPECT_DOUBLE_EQ(s.f, c.f) << c.what;
        EXPECT_DOUBLE_EQ(s.t, c.t) << c.what;
        EXPECT_DOUBLE_EQ(s.o, c.o) << c.what;
        EXPECT_DOUBLE_EQ(s.shift, c.shift) << c.what;
        EXPECT_EQ(s.rollers, c.rollers) << c.what;
    }
}

TEST(ViewGeometry, TextPlacement) {
    Model plane(1);
    plane.point(0, 0);
    Model space(1);
    space.point(0, 0)->coordinates_ = kelo::Vector<double>(3, 0.0, 0.0, 0.0);
    kelo::OpenGLFem view2(&plane), view3(&space);
    sizeTen(view2);
    sizeTen(view3);
    const double w = 0.01 * 10, line = 0.016 * 10;  // character width and line height at scale 1
    double p[3];
    // Four characters centred: they start two widths left; a plane model lifts the text by 0.02 M.
    view2.textPosition(4, 1, 2, 0, -0.5, 0, 0, p);
    EXPECT_DOUBLE_EQ(p[0], 1 - 2 * w);
    EXPECT_DOUBLE_EQ(p[1], 2);
    EXPECT_DOUBLE_EQ(p[2], 0.2);
    view3.textPosition(4, 1, 2, 3, 0, 0.6, -1.4, p);
    EXPECT_DOUBLE_EQ(p[0], 1 + 0.6 * w);
    EXPECT_DOUBLE_EQ(p[1], 2 - 1.4 * line);
    EXPECT_DOUBLE_EQ(p[2], 3);
    // Beside a point: upward centres the text and raises it 0.4 lines; rightward starts 0.8 widths away.
    view2.textAnglePosition(4, 1, 2, 0, pi / 2, p);
    EXPECT_NEAR(p[0], 1 - 2 * w, 1e-15);
    EXPECT_NEAR(p[1], 2 + 0.4 * line, 1e-15);
    view2.textAnglePosition(4, 1, 2, 0, 0, p);
    EXPECT_NEAR(p[0], 1 + 0.8 * w, 1e-15);
    EXPECT_NEAR(p[1], 2 - 0.4 * line, 1e-15);
    // The user's text factor counts only while it is switched on.
    view2.textFactor_ = 2;
    view2.textPosition(1, 0, 0, 0, 1, 0, 0, p);
    EXPECT_DOUBLE_EQ(p[0], 2 * w);
    view2.textFactorOn_ = false;
    view2.textPosition(1, 0, 0, 0, 1, 0, 0, p);
    EXPECT_DOUBLE_EQ(p[0], w);
}

TEST(ViewLimits, ModelBox) {
    {
        Model empty(1);
        kelo::OpenGLFem view(&empty);
        view.calculateBox();
        EXPECT_EQ(view.boxMin_[0], -1);
        EXPECT_EQ(view.boxMax_[0], 1);
        EXPECT_EQ(view.boxMin_[1], 0);
        EXPECT_EQ(view.boxMax_[1], 0);
    }
    {
        Model single(1);
        single.point(3, 4);
        kelo::OpenGLFem view(&single);
        view.calculateBox();
        EXPECT_EQ(view.boxMin_[0], -2);
        EXPECT_EQ(view.boxMax_[0], 8);
        EXPECT_EQ(view.boxMin_[1], 4);
        EXPECT_EQ(view.boxMax_[1], 4);
    }
    {
        // With lines, a point on none of them does not count.
        Model lines(1);
        lines.point(0, 0);
        lines.point(2, 1);
        lines.point(50, 50);
        lines.line(0, 1, 2);
        kelo::OpenGLFem view(&lines);
        view.calculateBox();
        EXPECT_EQ(view.boxMax_[0], 2);
        EXPECT_EQ(view.boxMax_[1], 1);
    }
}

TEST(ViewLimits, Margins) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> points;
        std::vector<std::pair<int, int>> lines;
        int type;
        double marginX, marginY;
    } cases[] = {
        {"links, one along the bottom", {{0, 0}, {4, 0}, {2, 2}}, {{0, 1}, {0, 2}, {1, 2}}, 2, 0.29, 0.51},
        {"no line on an edge", {{0, 0}, {2, 2}, {4, 0}}, {{0, 1}, {1, 2}}, 2, 0.29, 0.47},
        {"frame wider than high", {{0, 0}, {0, 3}, {4, 3}}, {{0, 1}, {1, 2}}, 3, 0.37, 0.5499999999999999},
        {"frame higher than wide", {{0, 0}, {0, 5}, {4, 5}}, {{0, 1}, {1, 2}}, 3, 0.37, 0.51},
    };
    for (const Case& c : cases) {
        Model m(1);
        for (const auto& [x, y] : c.points) m.point(x, y);
        for (const auto& [a, b] : c.lines) m.line(a, b, c.type);
        kelo::OpenGLFem view(&m);
        view.calculateBox();
        view.calculateMargins();
        EXPECT_EQ(view.marginX_, c.marginX) << c.what;
        EXPECT_EQ(view.marginY_, c.marginY) << c.what;
    }
    // A space model: margins from the view's 20 and -40 degree rotation.
    Model space(1);
    space.point(0, 0)->coordinates_ = kelo::Vector<double>(3, 0.0, 0.0, 0.0);
    space.point(0, 0)->coordinates_ = kelo::Vector<double>(3, 1.0, 1.0, 1.0);
    kelo::OpenGLFem view(&space);
    sizeTen(view);
    view.calculateBox();
    view.calculateMargins();
    EXPECT_NEAR(view.marginX_, 1 - 0.8 / (0.9396926207859084 + 0.3420201433256687), 1e-15);
    EXPECT_NEAR(view.marginY_, 1 - 0.7 / (0.6427876096865393 + 0.3420201433256687 + 1), 1e-15);
}

// Point loads of the base state (1, 0), state A (10, -2, moment 7) and state B (0, 30); a distributed load of
// -8 on a line in state B; state 3 is 1.5 A - 0.5 B.
TEST(ViewLimits, LoadMaximaOfTheDrawnStates) {
    Model m(3);
    m.point(0, 0);
    m.point(4, 0);
    m.line(0, 1, 3);
    m.load(1, {1, 0, 0}, 0);
    m.load(1, {10, -2, 7}, 1);
    m.load(1, {0, 30, 0}, 2);
    m.distributed(m.lines_[0], false, {{0}, {-8}}, 2);
    m.combine({{1, 1.5}, {2, -0.5}});
    kelo::OpenGLFem view(&m);
    struct Case {
        int shown;
        double force, moment, distributed;
    } cases[] = {
        {1, 10, 7, 0},
        {2, 30, 0, 8},
        {3, 15, 10.5, 4},  // A's loads by 1.5, B's by 0.5, the base state's by each
        {4, 0, 0, 0},      // an envelope: nothing
    };
    for (const Case& c : cases) {
        m.stateShown_ = c.shown;
        view.calculateLoadMaxima();
        EXPECT_DOUBLE_EQ(view.forcePointMax_, c.force) << c.shown;
        EXPECT_DOUBLE_EQ(view.momentPointMax_, c.moment) << c.shown;
        EXPECT_DOUBLE_EQ(view.loadLineMax_, c.distributed) << c.shown;
        EXPECT_EQ(view.loadDistributedMax_, 0) << c.shown;
    }
}

TEST(ViewLimits, ReactionsCountInTheForceMaximumWhenDrawn) {
    Model m(2);
    viewtest::portalFrame(m);
    m.solve();
    kelo::OpenGLFem view(&m);
    m.stateShown_ = 1;
    view.calculateLoadMaxima();
    EXPECT_DOUBLE_EQ(view.forcePointMax_, 10e3);
    view.drawFlags_ = 0x40;
    view.calculateLoadMaxima();
    double largest = 0, moment = 0;
    for (int p : {0, 3}) {
        const kelo::Vector<double>& r = m.points_[p]->node_->forces_[1];
        largest = std::max({largest, std::fabs(r[0]), std::fabs(r[1])});
        moment = std::max(moment, std::fabs(r[2]));
    }
    EXPECT_GT(largest, 10e3);  // the columns carry the beam's 20 kN and the sway
    EXPECT_DOUBLE_EQ(view.forcePointMax_, largest);
    EXPECT_DOUBLE_EQ(view.momentPointMax_, moment);
}

// A vertical bar line leaving point 0 upward, another at x = 8; point 2 alone, right of the box centre.
TEST(ViewDirections, SideOfAPointOrNode) {
    Model m(1);
    m.point(0, 0);
    m.point(0, 4);
    m.point(6, 2);
    m.point(8, 0);
    m.point(8, 4);
    m.line(0, 1, 3);
    m.line(3, 4, 3);
    m.fem(nullptr, false);
    kelo::OpenGLFem view(&m);
    view.calculateBox();
    kelo::Point* bottom = m.points_[0];
    kelo::Point* alone = m.points_[2];
    struct Case {
        const char* what;
        bool result, expected;
    } cases[] = {
        {"up, along the line", view.directionPoint(bottom, pi / 2, true), false},
        {"down, away from the line", view.directionPoint(bottom, 3 * pi / 2, false), true},
        {"right of the centre, rightward", view.directionPoint(alone, 0, false), true},
        {"right of the centre, leftward", view.directionPoint(alone, pi, false), false},
        {"a tie with the flag: rightward", view.directionPoint(alone, 0.5, true), true},
        {"node: down, away from the line", view.directionNode(bottom->node_, -pi / 2, false), true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(ViewDirections, NodeWithoutLinesFallsBackToTheBox) {
    Model m(1);
    m.point(0, 0);
    m.point(6, 2);
    m.fem(nullptr, false);
    kelo::OpenGLFem view(&m);
    view.calculateBox();
    kelo::Node node(2, 2, 1, 1, 1);
    node.coordinates_[0] = 5;
    node.coordinates_[1] = 1;
    EXPECT_TRUE(view.directionNode(&node, 0, false));
    EXPECT_FALSE(view.directionNode(&node, pi, false));
    EXPECT_TRUE(view.directionNode(&node, 0.2, true));
}

TEST(ViewSupports, AngleOfAPointSymbol) {
    // Two bar lines: (0, 0) up to (0, 4), and (0, 4) across to (4, 4); point 2 below the box centre.
    Model m(1);
    m.point(0, 0);
    m.point(0, 4);
    m.point(4, 4);
    m.line(0, 1, 3);
    m.line(1, 2, 3);
    kelo::OpenGLFem view(&m);
    view.calculateBox();
    struct Case {
        const char* what;
        int point;
        kelo::Vector<bool> flags;
        double angle;
    } cases[] = {
        {"pinned under an upward line: hangs below", 0, kelo::Vector<bool>(3, true, true, false), 3 * pi / 2},
        {"roller in Y in the lower half", 0, kelo::Vector<bool>(2, false, true), 3 * pi / 2},
        {"roller in Y in the upper half", 2, kelo::Vector<bool>(2, false, true), pi / 2},
        {"roller in X on the left", 0, kelo::Vector<bool>(2, true, false), pi},
        {"roller in X on the right", 2, kelo::Vector<bool>(2, true, false), 0},
        {"clamped: the model's normal", 0, kelo::Vector<bool>(3, true, true, true), m.normalPoint(m.points_[0])},
        {"rotation only: the normal turned", 0, kelo::Vector<bool>(3, false, false, true), m.normalPoint(m.points_[0]) + pi / 2},
    };
    for (const Case& c : cases) {
        kelo::Point* p = m.points_[c.point];
        p->restrained_.resize(1);
        p->restrained_[0] = c.flags;
        EXPECT_NEAR(view.supportPointAngle(p, 0), c.angle, 1e-12) << c.what;
    }
}

TEST(ViewSupports, AngleAlongALine) {
    Model m(1);
    m.point(0, 0);
    m.point(4, 4);
    kelo::Line* line = m.line(0, 1, 3);  // its normal points up and left (3 pi / 4)
    line->restrained_.resize(1);
    line->displacementsLocal_ = kelo::Vector<bool>(1, false);
    kelo::OpenGLFem view(&m);
    struct Case {
        kelo::Vector<bool> flags;
        bool local;
        double angle;
    } cases[] = {
        {kelo::Vector<bool>(2, true, true), false, 3 * pi / 4},  // the normal
        {kelo::Vector<bool>(2, false, true), false, pi / 2},     // global Y: up, as the normal leans
        {kelo::Vector<bool>(2, false, true), true, 3 * pi / 4},  // local: the normal
        {kelo::Vector<bool>(2, true, false), false, pi},         // global X: left, as the normal leans
        {kelo::Vector<bool>(2, true, false), true, 5 * pi / 4},  // local: along the line, down
    };
    for (const Case& c : cases) {
        line->restrained_[0] = c.flags;
        line->displacementsLocal_[0] = c.local;
        EXPECT_NEAR(view.supportLineAngle(line, 0, 0), c.angle, 1e-12) << c.flags[0] << c.flags[1] << c.local;
    }
}

TEST(ViewPicking, ThePickedNodeOfAPointComesFirst) {
    // A line of 12 elements: 13 nodes, of which the first two of the model's list are the points' nodes.
    Model m(1);
    m.point(0, 0);
    m.point(12, 0);
    m.line(0, 1, 2, 12);
    m.fem(nullptr, false);
    ASSERT_EQ(m.nodes_.size(), 13);
    kelo::OpenGLFem view(&m);
    const int point = m.points_[1]->node_ == m.nodes_[1] ? 1 : 0;
    struct Case {
        std::vector<int> picked;
        int closest;
    } cases[] = {
        {{12, point}, point},  // the point's node although picked second
        {{12, 5}, 12},         // no point's node: the first picked
        {{}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(view.closestOfPicked(c.picked), c.closest) << c.picked.size();
}

TEST(ViewScale, ResultTitle) {
    Model m(2);
    m.point(0, 0);
    m.amplification_ = 700;
    kelo::OpenGLFem view(&m);
    struct Case {
        int kind, flags;
        bool strains;
        const char* title;
    } cases[] = {
        {13, 0, false, "Tensión normal X"},
        {13, 0, true, "Deformación normal X"},
        {21, 0, true, "Tensión equivalente von Mises"},
        {0, 0x1200, false, "Esfuerzos axiales y momentos flectores"},
        {0, 0x1280, false, "Esfuerzos axiales y momentos flectores  (deformada x 700)"},
        {0, 0x80, false, "Deformada x 700"},
        {0, 0x1600, false, "Esfuerzos axiales y cortantes, y momentos flectores"},
        {0, 0xa00, false, ""},  // with the bit that selects no diagram of its own
        {22, 0, false, "Error estructural (%%)"},
    };
    for (const Case& c : cases) {
        view.contourKind_ = c.kind;
        view.drawFlags_ = c.flags;
        m.showStrains_ = c.strains;
        EXPECT_EQ(view.scaleTitle(), c.title) << c.kind << " " << c.flags;
    }
}

// A cantilever line of four elements along X: axial force 10, shear -40 and a moment falling from 0 to -160,
// end forces set by hand for state 1.
struct Cantilever : Model {
    Cantilever(int type = 3) : Model(2) {
        point(0, 0);
        point(4, 0);
        line(0, 1, type, 4);
        fem(nullptr, false);
        maxStress_ = 1;
        stateShown_ = 1;
        for (int e = 0; e < elements_.size(); ++e) {
            kelo::Element* element = lines_[0]->elements_[e];
            const int c = element->stressComponents_;
            element->stresses_.resize(2);
            element->stresses_[1].resize(2, c, 0.0);
            element->stresses_[1][0][0] = -10;
            element->stresses_[1][1][0] = 10;
            if (c < 3) continue;
            element->stresses_[1][0][1] = -40;
            element->stresses_[1][1][1] = 40;
            element->stresses_[1][0][2] = 40 * e;
            element->stresses_[1][1][2] = -40 * (e + 1);
        }
    }
};

TEST(ViewDiagrams, Scales) {
    Cantilever frame;
    kelo::OpenGLFem view(&frame);
    sizeTen(view);
    view.radiusFactor_ = 2;
    view.calculateScaleDiagrams();
    EXPECT_DOUBLE_EQ(view.diagramScales_[0], 2 * 0.13 * 10 / 40);  // axial and shear share the larger peak
    EXPECT_DOUBLE_EQ(view.diagramScales_[1], view.diagramScales_[0]);
    EXPECT_DOUBLE_EQ(view.diagramScales_[2], 2 * 0.15 * 10 / 160);
    // Links carry only the axial force: no moment scale.
    Cantilever links(2);
    kelo::OpenGLFem linkView(&links);
    sizeTen(linkView);
    linkView.calculateScaleDiagrams();
    EXPECT_DOUBLE_EQ(linkView.diagramScales_[0], 0.13 * 10 / 10);
    EXPECT_EQ(linkView.diagramScales_[2], 0);
    // Peaks below 0.001 of the model's largest stress draw nothing.
    frame.maxStress_ = 1e6;
    view.calculateScaleDiagrams();
    EXPECT_EQ(view.diagramScales_[0], 0);
    EXPECT_EQ(view.diagramScales_[2], 0);
}

TEST(ViewDiagrams, StationsOfAnElement) {
    Cantilever frame;
    kelo::OpenGLFem view(&frame);
    sizeTen(view);
    view.calculateScaleDiagrams();
    std::vector<double> xyz;
    // A bar of 1 unit in a view of 10: 20 steps; the last station only at the line's end.
    view.diagramStations(0, 0, 0, xyz);
    EXPECT_EQ(xyz.size(), 3u * 20);
    view.diagramStations(0, 3, 0, xyz);
    ASSERT_EQ(xyz.size(), 3u * 21);
    // Axial force on the normal's left, the moment on the other side.
    const double s0 = view.diagramScales_[0], s2 = view.diagramScales_[2];
    EXPECT_DOUBLE_EQ(xyz[1], 10 * s0);
    view.diagramStations(0, 3, 2, xyz);
    EXPECT_DOUBLE_EQ(xyz[3 * 20], 4);
    EXPECT_NEAR(xyz[3 * 20 + 1], 160 * s2, 1e-12);
    // A point load at the end of the second element: that element repeats its last station.
    frame.punctual(frame.lines_[0], false, {0, -1, 2}, 1);
    view.diagramStations(0, 1, 1, xyz);
    EXPECT_EQ(xyz.size(), 3u * 21);
    view.diagramStations(0, 0, 1, xyz);
    EXPECT_EQ(xyz.size(), 3u * 20);
    // A link line: its two ends.
    Cantilever links(2);
    kelo::OpenGLFem linkView(&links);
    sizeTen(linkView);
    linkView.calculateScaleDiagrams();
    linkView.diagramStations(0, 3, 0, xyz);
    EXPECT_EQ(xyz.size(), 3u * 2);
}

TEST(ViewLimits, LargestDisplacementOfTheShownStates) {
    Model m(3);
    m.point(0, 0);
    m.point(4, 0);
    m.line(0, 1, 2, 2);
    m.fem(nullptr, false);
    m.nodes_[1]->displacements_[1][1] = -0.001;
    m.nodes_[2]->displacements_[2][0] = 0.004;
    kelo::OpenGLFem view(&m);
    sizeTen(view);
    m.stateShown_ = 1;
    EXPECT_DOUBLE_EQ(view.largestDisplacement(), 0.001);
    EXPECT_EQ(kelo::drawing::amplification(view.largestDisplacement(), view.referenceLength()), 700);
    // An envelope of both states.
    m.envelopes_.resize(1);
    m.envelopes_[0] = kelo::Vector<int>(3, 3, 1, 2);
    m.stateShown_ = 3;
    EXPECT_DOUBLE_EQ(view.largestDisplacement(), 0.004);
}

}  // namespace

namespace {

// One side of an envelope over a line of length 10, sampled every 0.1.
TEST(ViewEnvelope, ZeroPointsOfASide) {
    const double L = 10;
    std::vector<double> x;
    for (int i = 0; i <= 100; ++i) x.push_back(i * 0.1);
    const auto zeros = [&](auto negligibleAt) {
        std::vector<bool> negligible;
        for (double v : x) negligible.push_back(negligibleAt(v));
        return kelo::drawing::envelopeZeros(x, negligible, L);
    };
    // Zero over the first fifth: one zero point at 0.2 L; the first station's change lies at the end.
    std::vector<double> z = zeros([](double v) { return v < 2 - 1e-9; });
    ASSERT_EQ(z.size(), 1u);
    EXPECT_NEAR(z[0], 2, 1e-9);
    // A second change 0.03 L later is too close; one 0.06 L later counts.
    z = zeros([](double v) { return v < 2 - 1e-9 || (v > 2.3 - 1e-9 && v < 5 - 1e-9); });
    ASSERT_EQ(z.size(), 2u);
    EXPECT_NEAR(z[1], 5, 1e-9);
    // Changes within 1 % of either end never count.
    EXPECT_TRUE(zeros([](double v) { return v > 9.95; }).empty());
}

TEST(ViewEnvelope, SymbolPlacesAndExtremes) {
    const double L = 9;
    struct Case {
        bool startZero, endZero;
        std::vector<double> zeros, places;
    } cases[] = {
        {false, false, {}, {4.5}},
        {true, false, {}, {6}},             // a third of the span from the non-zero end
        {false, true, {}, {3}},
        {false, false, {3, 6}, {1, 4.5, 8}},
        {true, true, {3}, {1.5, 6}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kelo::drawing::envelopeSymbols(c.startZero, c.endZero, c.zeros, L), c.places) << c.zeros.size();
    const std::vector<double> x = {0, 4.5, 8.95, 9};
    EXPECT_EQ(kelo::drawing::envelopeExtreme(x, {1, 5, 2, 1}, L, true), 1);
    // A nearly equal value close to the line's end takes the place.
    EXPECT_EQ(kelo::drawing::envelopeExtreme(x, {1, 5, 2, 4.995}, L, true), 3);
    EXPECT_EQ(kelo::drawing::envelopeExtreme(x, {-1, -5, 0, 0}, L, false), 1);
    EXPECT_EQ(kelo::drawing::envelopeExtreme({}, {}, L, true), -1);
}

}  // namespace

namespace {

TEST(ViewDiagrams, SignSymbolPlaces) {
    // The cantilever: uniform axial and shear forces at mid-span; the moment, zero at the start and largest at
    // the end, a third of the span from the end.
    Cantilever frame;
    kelo::OpenGLFem view(&frame);
    EXPECT_EQ(view.symbolAbscissae(0, 0), std::vector<double>{2});
    EXPECT_EQ(view.symbolAbscissae(0, 1), std::vector<double>{2});
    const std::vector<double> moment = view.symbolAbscissae(0, 2);
    ASSERT_EQ(moment.size(), 1u);
    EXPECT_NEAR(moment[0], 8.0 / 3, 1e-12);
    // The portal frame's beam: the shear changes sign once; each stretch's symbol stands a third of the way
    // from its non-zero end.
    Model m(2);
    viewtest::portalFrame(m);
    m.solve();
    kelo::OpenGLFem portal(&m);
    kelo::Vector<double> values(4), positions(4);
    kelo::Vector<kelo::Element*> elements(4);
    m.lines_[1]->stressNul(1, 1, values, positions, elements);
    ASSERT_NE(elements[0], nullptr);
    ASSERT_EQ(elements[1], nullptr);
    const double z = positions[0], L = 4;
    const std::vector<double> shear = portal.symbolAbscissae(1, 1);
    ASSERT_EQ(shear.size(), 2u);
    EXPECT_NEAR(shear[0], z / 3, 1e-9);
    EXPECT_NEAR(shear[1], (z + 2 * L) / 3, 1e-9);
}

}  // namespace

/*
 * Runs the two passes a model goes through before meshing: checkData, which throws a kelo::Error
 * on bad input, and completeData, which fills in what the input left out. The tests build small
 * models in memory through TestFem and read the fields back afterwards. Those that call
 * completeData alone set numStates_ first, while allLinkEnd and rangeMax are called with neither
 * pass before them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fem_test_support.h"
#include "kelo/model/LineCoupling.h"
#include "kelo/model/Undefined.h"

using namespace femtest;

namespace {

// Makes the outcome of checkData comparable in a table: the error's text with its kind in the out
// parameter, or an empty text with -1 when nothing is thrown. Any exception other than kelo::Error
// passes through and fails the test.
std::string checkMessage(kelo::Fem& fem, int& kind) {
    try {
        fem.checkData();
    } catch (kelo::Error& e) {
        kind = e.kind_;
        return e.message_;
    }
    kind = -1;
    return "";
}

}  // namespace

TEST(FemCheck, DataErrorsComeInTheirOrderWithTheirExactTexts) {
    struct Case {
        const char* name;
        std::function<void(TestFem&)> build;
        std::string message;
    };
    const Case cases[] = {
        {"hinged joint of a coupling",
         [](TestFem& f) {
             auto* p = f.point({0, 0});
             auto* q = f.point({0, 0});
             p->id_ = 7;
             f.line(q, f.point({1, 0}), 4);  // hinged-hinged: no rigid end
             f.fix(p, 1, 0);
             p->restrained_[0].resize(3, false);  // every row leaves the rotation free
             p->restrained_[1].resize(3, false);
             couple(f, {p, q});
         },
         "Error en datos: Nudo articulado [7] no unido a ningún extremo de elemento rígido"},
        {"inclined support with a coupling",
         [](TestFem& f) {
             auto* p = f.point({0, 0});
             auto* q = f.point({0, 0});
             f.line(q, f.point({1, 0}), 3);
             f.fix(p, 1, 0);
             // The non-zero angle in the row of state 1 is what inclines the support. The line at
             // q is rigid here, so the hinged joint error does not come first.
             p->angles_[1][0] = -0.1;
             couple(f, {p, q});
         },
         "Error en datos: Apoyo inclinado con acoplamiento (no implementado)"},
        {"envelope of a model without bars",
         [](TestFem& f) {
             f.line(f.point({0, 0}), f.point({1, 0}), 13);
             f.states(1);
             f.envelopes_.resize(1);
         },
         "Error en datos: Estado envolvente en un problema que no es de barras"},
        {"only the base state",
         [](TestFem& f) {
             f.bar(f.point({0, 0}), f.point({1, 0}));
             // The argument of states is the highest state number, not a count: 0 leaves the base
             // state alone, and the 2 used below gives states 0, 1 and 2, hence three entries in
             // statesDefined_.
             f.states(0);
         },
         "Error en datos: Sólo se ha definido el estado de cargas 0 (debe haber al menos un estado > 0)"},
        {"only the base state beside a combination",
         [](TestFem& f) {
             f.bar(f.point({0, 0}), f.point({1, 0}));
             // State 1 exists, but only as a combination of state 0, and that does not count as a
             // state > 0.
             f.combine(1, {{0, 1.0}});
         },
         "Error en datos: Sólo se ha definido el estado de cargas 0 (debe haber al menos un estado > 0)"},
        {"a state never defined",
         [](TestFem& f) {
             f.bar(f.point({0, 0}), f.point({1, 0}));
             f.states(2);
             f.statesDefined_.resize(3, false);
             // State 0 stays undefined too, yet the error names 2: a missing base state is no
             // error by itself.
             f.statesDefined_[1] = true;
         },
         "Error en datos: Estado de cargas no definido [2]"},
        {"a defined base state covers every state",
         [](TestFem& f) {
             f.bar(f.point({0, 0}), f.point({1, 0}));
             f.states(2);
             f.statesDefined_.resize(3, false);
             // States 1 and 2 remain unmarked and still pass, as the base state acts in both.
             f.statesDefined_[0] = true;
         },
         ""},
    };
    for (const Case& c : cases) {
        TestFem fem;
        c.build(fem);
        int kind = 0;
        EXPECT_EQ(checkMessage(fem, kind), c.message) << c.name;
        EXPECT_EQ(kind, c.message.empty() ? -1 : 3) << c.name;
    }
}

TEST(FemCheck, StatesAndIdentifiersAreCompletedFromTheRowsTheInputGave) {
    TestFem fem;
    auto* a = fem.point({0, 0});
    auto* b = fem.point({1, 0});
    auto* l = fem.bar(a, b);
    // The highest row given is that of state 1, so the count must come out as 1 + 1 = 2.
    fem.load(b, 1, {0.0, -1.0});
    fem.fix(a, 0, 0);
    fem.numStates_ = 0;
    a->id_ = kelo::Undefined::integer_;
    l->id_ = kelo::Undefined::integer_;
    auto* m = new kelo::Material();
    fem.materials_.push_back(m);
    fem.checkData();
    fem.completeData(true);
    EXPECT_EQ(fem.numStates_, 2);
    EXPECT_EQ(fem.stateShown_, 1);
    // Points, lines and materials are numbered separately from 1, so a, l and m all end with
    // identifier 1.
    EXPECT_EQ(a->id_, 1);
    EXPECT_EQ(b->id_, 2);
    EXPECT_EQ(l->id_, 1);
    EXPECT_EQ(m->id_, 1);

    // A state count already given is kept, whatever the rows say.
    TestFem given;
    given.load(given.point({0, 0}), 3, {1.0, 0.0});
    // The row of state 3 would call for four states, so finding 2 afterwards shows that a non-zero
    // count is not worked out again.
    given.numStates_ = 2;
    given.checkData();
    EXPECT_EQ(given.numStates_, 2);
}

// A point in the plane is free to rotate when at least one frame bar meets it and every such bar
// is hinged at that end. The end matters as well as the type: p is the start of the first line and
// the end of the second, and type 5 is hinged at its start but rigid at its end, so {5, 4} gives
// true and {4, 5} false.
TEST(FemCheck, HingedEndsMakeAPointRotationFree) {
    struct Case {
        int firstType;   // line from p
        int secondType;  // line ending at p
        bool expected;
    };
    const Case cases[] = {
        {5, 4, true},    // hinged start of a hinged-rigid bar, end of a hinged-hinged bar
        {4, 5, false},   // the rigid end of a hinged-rigid bar
        {6, 4, false},   // the rigid start of a rigid-hinged bar
        {4, 9, true},    // the hinged end of a semi-rigid-hinged bar
        {4, 3, false},   // a rigid bar
        {4, 2, true},    // links do not count
        {2, 2, false},   // no frame bar at all
    };
    for (const Case& c : cases) {
        TestFem fem;
        auto* p = fem.point({0, 0});
        fem.line(p, fem.point({1, 0}), c.firstType);
        fem.line(fem.point({0, 1}), p, c.secondType);
        EXPECT_EQ(fem.allLinkEnd(p), c.expected) << c.firstType << " " << c.secondType;
    }
    // In space never.
    TestFem space;
    auto* p = space.point({0, 0, 0});
    space.line(p, space.point({1, 0, 0}), 4);
    EXPECT_FALSE(space.allLinkEnd(p));
}

TEST(FemCheck, PunctualLoadsAtTheSameAbscissaMerge) {
    // A plane frame line: three components (forces and moment), then the abscissa.
    for (double second : {0.5, 0.5000001}) {
        TestFem fem;
        auto* l = fem.line(fem.point({0, 0}), fem.point({2, 0}), 3);
        l->divisions_ = 1;
        fem.numStates_ = 2;
        l->loadsLocal_.resize(2, 50);
        for (int k : {2, 5}) {
            l->loadsLocal_[1][k].resize(4, 0.0);
            l->loadsLocal_[1][k][0] = k;
            l->loadsLocal_[1][k][2] = 10.0 * k;
            l->loadsLocal_[1][k][3] = k == 2 ? 0.5 : second;
        }
        fem.completeData(true);
        const bool merged = second == 0.5;
        // Merging adds the components into the earlier slot, 2 + 5 = 7 and 20 + 50 = 70, but
        // leaves the abscissa at 0.5 and empties the later slot.
        EXPECT_EQ(l->loadsLocal_[1][2][0], merged ? 7.0 : 2.0);
        EXPECT_EQ(l->loadsLocal_[1][2][2], merged ? 70.0 : 20.0);
        EXPECT_EQ(l->loadsLocal_[1][2][3], 0.5);
        EXPECT_EQ(l->loadsLocal_[1][5].size(), merged ? 0 : 4);
    }
}

TEST(FemCheck, FrameLinesAreDividedByTheirLoadsAndSizes) {
    struct Case {
        int values;  // values of the distributed load along its stretch
        int divisions;
    };
    // A 3 m line in a model 3 x 4 (range 5): 200 x 3 / 5 = 120; a 1 m line gives 40, a 0.1 m line 25.
    for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{3, 120}}) {
        TestFem fem;
        auto* a = fem.point({0, 0});
        auto* b = fem.point({3, 0});
        // No line uses this point; it only stretches the model to 3 x 4, whose diagonal is the 5
        // in the division formula.
        fem.point({0, 4});
        auto* l = fem.line(a, b, 3);
        l->properties_.push_back(new kelo::Property());
        fem.properties_.push_back(l->properties_[0]);
        fem.numStates_ = 2;
        l->distributedGlobal_.resize(2, 50);
        kelo::Matrix<double>& slot = l->distributedGlobal_[1][0];
        slot.resize(4, 1, 0.0);
        slot[1].resize(c.values, -1.0);
        fem.completeData(true);
        EXPECT_EQ(l->divisions_, c.divisions) << c.values;
    }
    TestFem fem;
    fem.point({0, 0});
    fem.point({3, 4});
    auto* shortLine = fem.line(fem.point({0, 0}), fem.point({0.1, 0}), 3);  // no property: adaptive
    auto* link = fem.bar(fem.point({0, 0}), fem.point({1, 0}));
    auto* field = fem.line(fem.point({0, 0}), fem.point({1, 0}), 14);
    fem.numStates_ = 2;
    fem.completeData(true);
    EXPECT_EQ(shortLine->divisions_, 25);
    EXPECT_EQ(link->divisions_, 1);
    EXPECT_TRUE(kelo::Undefined::is(field->divisions_));
}

TEST(FemCheck, BoundaryLinesRunningCounterClockwiseTurnTheirNormalInward) {
    struct Case {
        std::vector<double> from, to;
        bool normalLeft;
    };
    const Case cases[] = {
        {{0, 0}, {1, 0}, false},  // bottom edge, left to right
        {{1, 0}, {0, 0}, true},   // the same edge drawn the other way keeps its value
        {{1, 0}, {1, 1}, false},  // right edge upwards
        {{1, 1}, {0, 1}, false},  // top edge leftwards
        {{0, 1}, {0, 0}, false},  // left edge downwards
        {{0, 0}, {1, 1}, true},   // a diagonal is no edge
    };
    for (const Case& c : cases) {
        TestFem fem;
        // The two corners fix the unit square whose edges the lines are compared with; no line of
        // the table reaches beyond it.
        fem.point({0, 0});
        fem.point({1, 1});
        auto* l = fem.bar(fem.point(c.from), fem.point(c.to));
        l->normalLeft_ = true;
        fem.numStates_ = 2;
        fem.completeData(true);
        EXPECT_EQ(l->normalLeft_, c.normalLeft) << c.from[0] << c.from[1] << c.to[0] << c.to[1];
    }
}

TEST(FemCheck, RangeIsTheDiagonalOfThePoints) {
    TestFem fem;
    EXPECT_EQ(fem.rangeMax(), 0.0);
    fem.point({1, 1});
    fem.point({4, -3});
    // The points span 3 in x and 4 in y, and the root of 9 + 16 is 5.
    EXPECT_DOUBLE_EQ(fem.rangeMax(), 5.0);
}

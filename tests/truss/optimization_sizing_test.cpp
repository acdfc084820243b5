// Sizing of statically determinate trusses, the area rule, the start of a run and the numbering and movable
// coordinates that it prepares.
#include <cmath>

#include "optimization_test_support.h"
#include "kelo/core/Clock.h"
#include "truss/MaterialQor.h"

using namespace optimization_test;
using kelo::ElementMatrixBarLinkQor;
using kelo::NodeQor;
using kelo::Optimization;

namespace {

Steel unequal() {
    Steel s;
    s.stressC = 130.0;
    s.densityC = 9000.0;
    return s;
}

TEST(OptimizationSizing, AreaRule) {
    Truss run(trussText({{0, 0, true, true}, {3, 4, false, false, 0, -1}}, unequal(), 10));
    Optimization& o = *run.optimization;
    ElementMatrixBarLinkQor* bar = run.bar(0);
    ASSERT_EQ(bar->length_, 5.0);
    const double k = 0.08;
    const struct {
        double slenderT, slenderC, N, floor, geometryFloor;
        bool alternative;
        double area;
    } cases[] = {
        {0, 0, 26.0, 0, 0, false, 0.1},                  // tension: N / sigma_t
        {0, 0, -13.0, 0, 0, false, 0.1},                 // compression: -N / sigma_c
        {0, 0, 0.0, 0, 0, false, 0.0},                   // no force, no floor
        {0, 0, 26.0, 0.5, 0, false, 0.5},                // the floor
        {0, 0, 26.0, 0.5, 0.7, true, 0.7},               // the floor of the geometry phase
        {0, 0, 26.0, 0.05, 0.7, false, 0.1},             // the stress area above the floor
        {200, 100, 1e-6, 0, 0, false, 0.025 * 0.025 / k},   // slenderness in tension: (L / s_t)^2 / k
        {200, 100, -1e-6, 0, 0, false, 0.05 * 0.05 / k},    // and in compression: (L / s_c)^2 / k
        {200, 0, 1e-6, 0, 0, false, 1e-6 / 260.0},          // no compression limit: no slenderness at all
        {0, 100, 1e-6, 0, 0, false, 1e-6 / 260.0},          // no tension limit: none in tension ...
        {0, 100, -1e-6, 0, 0, false, 0.05 * 0.05 / k},      // ... but still in compression
    };
    for (const auto& c : cases) {
        bar->values_[1] = k;
        bar->values_[2] = c.slenderT;
        bar->values_[3] = c.slenderC;
        run.model.minimumArea_ = c.floor;
        run.model.minimumAreaGeometry_ = c.geometryFloor;
        EXPECT_TRUE(close(o.AreaFuerza(bar, c.N, c.alternative), c.area, 1e-15))
            << c.N << " " << c.slenderT << " " << c.slenderC << " " << c.floor;
    }
}

// A statically determinate truss sized by analysis: areas from the forces at the allowable stresses, mass
// with the density of each bar's sign. The two-bar truss with a sideways load has one tie and one strut.
TEST(OptimizationSizing, StaticallyDeterminateTrussSizedByAnalysis) {
    const Steel steel = unequal();
    Truss run(trussText({{0, 0, true, true}, {2, 0, true, true}, {1, 1, false, false, 1.0, -3.0}}, steel, 10));
    run.optimization->initialize();
    run.optimization->optimizeSize();
    // At (1, 1): the bar to (0, 0) pulls along (-1, -1)/sqrt2, the bar to (2, 0) along (1, -1)/sqrt2.
    const double s = std::sqrt(2.0);
    const double Nleft = s * (3.0 - 1.0) / 2.0 * -1.0;   // compression
    const double Nright = -s * (3.0 + 1.0) / 2.0;       // compression
    ElementMatrixBarLinkQor* left = run.barBetween(1, 3);
    ElementMatrixBarLinkQor* right = run.barBetween(2, 3);
    EXPECT_TRUE(close(left->axialForce(), Nleft));
    EXPECT_TRUE(close(right->axialForce(), Nright));
    EXPECT_TRUE(close(left->values_[0], -Nleft / 130.0));
    EXPECT_TRUE(close(right->values_[0], -Nright / 130.0));
    EXPECT_TRUE(close(left->stress(), -130.0));
    const double mass = (-Nleft - Nright) / 130.0 * s * 9000.0;
    EXPECT_TRUE(close(run.optimization->objective_, mass));
    EXPECT_TRUE(run.model.results_);
}

// Forces that miss equilibrium are brought into it from the statics alone; forces that balance are left as they
// are; bars that no forces can balance are told apart. At (1, 0) under a load of 1 down: a strut to the pin at
// (0, 0) and a tie to the pin at (0, 1) carry it with -1 and sqrt 2; two bars along one line between pins at
// (0, 0) and (2, 0) cannot.
TEST(OptimizationSizing, ForcesOutOfBalanceAreBalancedFromTheStatics) {
    using Balance = Optimization::Balance;
    const double tie = std::sqrt(2.0);
    const struct {
        const char* name;
        double pinX, pinY;     // the second pin; the first is at (0, 0)
        double strut, other;   // the forces set in the bars to the first and to the second pin
        Balance balance;
    } cases[] = {
        {"forces that balance", 0, 1, -1.0, tie, Balance::kept},
        {"forces off by 1e-7", 0, 1, -1.0 + 1e-7, tie - 3e-7, Balance::balanced},
        {"forces far off", 0, 1, 0.0, 0.0, Balance::balanced},
        {"a straight chord between pins", 2, 0, 0.0, 0.0, Balance::unbalanced},
    };
    for (const auto& c : cases) {
        Truss run(
            trussText({{0, 0, true, true}, {c.pinX, c.pinY, true, true}, {1, 0, false, false, 0, -1}}, Steel(), 10));
        ElementMatrixBarLinkQor* strut = run.barBetween(1, 3);
        ElementMatrixBarLinkQor* other = run.barBetween(2, 3);
        for (int i = 0; i < run.model.elements_.size(); ++i)
            run.bar(i)->active_ = run.bar(i) == strut || run.bar(i) == other;
        strut->axialForce() = c.strut;
        other->axialForce() = c.other;
        EXPECT_EQ(run.optimization->balanceAxialForces(), c.balance) << c.name;
        if (c.balance == Balance::unbalanced) {
            EXPECT_EQ(strut->axialForce(), c.strut) << c.name;
            continue;
        }
        EXPECT_NEAR(strut->axialForce(), -1.0, 1e-15) << c.name;
        EXPECT_NEAR(other->axialForce(), tie, 1e-15) << c.name;
    }
}

TEST(OptimizationSizing, OnlyStaticallyDeterminateTrussesAreSized) {
    // The square's ground structure is hyperstatic, its strut alone a mechanism: both stop with an error
    // before any area changes.
    Truss run(trussText({{0, 0, true, true}, {0, 1, true, true}, {1, 0, false, false, 0, -1}, {1, 1}}, Steel(), 10));
    run.optimization->initialize();
    for (int i = 0; i < run.model.elements_.size(); ++i) run.bar(i)->values_[0] = 0.5;
    kelo::Error e = femqor_test::errorOf([&] { run.optimization->optimizeSize(); });
    EXPECT_EQ(e.kind_, 3);
    EXPECT_EQ(e.message_, "Error en optimización: La topología es hiperestática");
    EXPECT_TRUE(run.model.failed_);
    for (int i = 0; i < run.model.elements_.size(); ++i) EXPECT_EQ(run.bar(i)->values_[0], 0.5);

    run.model.failed_ = false;
    for (int i = 0; i < run.model.elements_.size(); ++i) run.bar(i)->active_ = false;
    run.barBetween(1, 3)->active_ = true;
    e = femqor_test::errorOf([&] { run.optimization->optimizeSize(); });
    EXPECT_EQ(e.message_, "Error en optimización: La topología es un mecanismo");
    EXPECT_TRUE(run.model.failed_);
}

TEST(OptimizationSizing, RunStart) {
    Truss run(trussText({{0, 0, true, true}, {0, 1, true, true}, {1, 0, false, false, 0, -1}, {1, 1}}, Steel(), 10));
    kelo::FemQor& model = run.model;
    model.finished_ = true;
    model.iterationShown_ = 4;
    model.setStatusText("old");
    run.bar(2)->active_ = false;
    run.optimization->iteration_ = 7;
    run.optimization->initialize();
    EXPECT_EQ(run.optimization->iteration_, 0);
    EXPECT_EQ(run.optimization->reportMark_, -1);
    EXPECT_FALSE(model.finished_);
    EXPECT_EQ(model.iterationShown_, -1);
    EXPECT_EQ(model.iterationsStored_, 0);
    EXPECT_STREQ(model.statusText_, "");
    // Joints numbered by position, every bar active with the section's area, the whole truss analysed.
    for (int i = 0; i < model.nodes_.size(); ++i) EXPECT_EQ(static_cast<NodeQor*>(model.nodes_[i])->jointNumber_, i);
    for (int i = 0; i < model.elements_.size(); ++i) {
        EXPECT_TRUE(run.bar(i)->active_);
        EXPECT_EQ(run.bar(i)->values_[0], 0.0001);
    }
    EXPECT_NE(run.barBetween(1, 3)->axialForce(), 0.0);
    // The free degrees of freedom joint by joint, x before y; the bars numbered among the active ones.
    const kelo::Optimization& o = *run.optimization;
    ASSERT_EQ(o.dofJoints_.size(), 4);
    EXPECT_EQ(o.dofJoints_[0], model.points_[2]->node_);
    EXPECT_EQ(o.dofJoints_[2], model.points_[3]->node_);
    EXPECT_EQ(o.dofComponents_[0], 0);
    EXPECT_EQ(o.dofComponents_[1], 1);
    EXPECT_EQ(static_cast<NodeQor*>(model.points_[3]->node_)->freeDofIndex_[1], 3);
    EXPECT_EQ(static_cast<NodeQor*>(model.points_[0]->node_)->freeDofIndex_[0], -1);
}

TEST(OptimizationSizing, UnstableTrussStopsTheRunStart) {
    // A loaded joint on a single bar; the two joints added off the line of the points (numbered by their place)
    // do not hold it.
    Truss lone(trussText({{0, 0, true, true}, {0, 1, false, false, 0, -1}}, Steel(), 10));
    kelo::Error e = femqor_test::errorOf([&] { lone.optimization->initialize(); });
    EXPECT_EQ(e.kind_, 3);
    EXPECT_EQ(e.message_, "Error en optimización: La topología es inestable en nudos [2, 3 y 4]");
    EXPECT_TRUE(lone.model.failed_);
}

// The joints named are those the bars' directions leave free to move, whatever the section's area: with an
// area of 0 no analysis can stand, but a truss whose geometry holds every joint names none (the text without
// the list), and one whose geometry does not names the same joints as with a proper area.
TEST(OptimizationSizing, UnstableJointsAreThoseOfTheGeometry) {
    const std::string unstable = "Error en optimización: La topología es inestable";
    const struct {
        const char* name;
        std::vector<Joint> joints;
        const char* area;
        std::string message;
    } cases[] = {
        {"held truss, area 0", {{0, 0, true, true}, {0, 1, true, true}, {1, 0, false, false, 0, -1}, {1, 1}}, "0",
         unstable},
        {"lone bar, area 0", {{0, 0, true, true}, {0, 1, false, false, 0, -1}}, "0", unstable + " en nudos [2, 3 y 4]"},
        {"lone bar", {{0, 0, true, true}, {0, 1, false, false, 0, -1}}, "0.0001", unstable + " en nudos [2, 3 y 4]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = trussText(c.joints, Steel(), 10);
        const std::string property = "PROPIEDADES\r\n   1   0.0001\r\n";
        const std::size_t at = text.find(property);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, property.size(), "PROPIEDADES\r\n   1   " + std::string(c.area) + "\r\n");
        Truss run(text);
        kelo::Error e = femqor_test::errorOf([&] { run.optimization->initialize(); });
        EXPECT_EQ(e.kind_, 3);
        EXPECT_EQ(e.message_, c.message);
    }
}

// Which coordinates may move: the joint of an input point takes its point's flags and limits (so the user's
// choice stands, loaded or not, border limits or not); a joint of no point may move inside the border limits
// along its free directions, but not from a coordinate on a limit, unless it is the newest joint.
TEST(OptimizationSizing, MovableCoordinates) {
    Joint apex{1, 1, false, false, 0, -1};
    apex.movableY = true;
    apex.lowerY = 0.5, apex.upperY = 2;
    const std::string extra = lines({"RESTRICCIONES_OPTIMIZACIÓN", "NUEVOS BORDE X 0 2 Y 0 2"});
    const std::vector<Joint> joints = {{0, 0, true, true}, {1.5, 0, false, true}, {1, 1.5}, apex};
    Truss run(trussText(joints, Steel(), 10, extra));
    kelo::FemQor& model = run.model;
    run.optimization->initialize();
    auto flags = [](kelo::Node* n) {
        const NodeQor* j = static_cast<NodeQor*>(n);
        return std::make_pair(bool(j->movable_[0]), bool(j->movable_[1]));
    };
    auto point = [&](int p) { return model.points_[p - 1]->node_; };
    EXPECT_EQ(flags(point(1)), std::make_pair(false, false));
    EXPECT_EQ(flags(point(2)), std::make_pair(false, false));
    EXPECT_EQ(flags(point(3)), std::make_pair(false, false));
    EXPECT_EQ(flags(point(4)), std::make_pair(false, true));   // its point's own flags, loaded as it is
    EXPECT_EQ(static_cast<NodeQor*>(point(4))->lowerLimits_[1], 0.5);

    // Two joints of no point on the upper y limit, each held by bars to the two supports.
    kelo::Vector<double> at(2, 0.7, 2.0);
    NodeQor* first = model.addNodeQor(-1, 10, at);
    at[0] = 1.3;
    NodeQor* newest = model.addNodeQor(-1, 11, at);
    const int bars = model.elements_.size();
    model.elements_.resize(bars + 4);
    model.addElementLinkQor(model.elements_[bars], point(1), first);
    model.addElementLinkQor(model.elements_[bars + 1], point(2), first);
    model.addElementLinkQor(model.elements_[bars + 2], point(1), newest);
    model.addElementLinkQor(model.elements_[bars + 3], point(2), newest);
    EXPECT_TRUE(run.optimization->DimensionarMoviles());
    EXPECT_EQ(flags(first), std::make_pair(true, false));
    EXPECT_EQ(flags(newest), std::make_pair(true, true));
    EXPECT_EQ(newest->upperLimits_[1], 2.0);
    EXPECT_EQ(newest->lowerLimits_[0], 0.0);
}

int hookNow = 0;
int hookTicks() { return hookNow; }

// The host's hook runs at most every 0.1 s of the hook clock; the other hooks run on every call, and an empty
// hook does nothing.
TEST(OptimizationHooks, PacedByTheHookClock) {
    HooksScope scope;
    kelo::Clock::TickSource previous = kelo::Clock::setTickSource(hookTicks);
    hookNow = 1000;
    Truss run(trussText({{0, 0, true, true}, {2, 0, true, true}, {1, 1, false, false, 0, -1}}, Steel(), 10));
    Optimization& o = *run.optimization;
    o.operatingSystem();   // no hook set: nothing happens
    int calls = 0;
    std::vector<std::string> order;
    Optimization::hooks_.operatingSystem = [&calls](Optimization&) { ++calls; };
    Optimization::hooks_.writeOptimization = [&order](Optimization&) { order.push_back("write"); };
    Optimization::hooks_.traceOptimization = [&order](Optimization&) { order.push_back("trace"); };
    Optimization::hooks_.drawOptimization = [&order](Optimization&) { order.push_back("draw"); };
    o.hookClock_.start();
    for (int t : {1050, 1150, 1200, 1249, 1251, 1300}) {
        hookNow = t;
        o.operatingSystem();
    }
    EXPECT_EQ(calls, 2);   // at 1150 and at 1251
    o.showOptimization();
    EXPECT_EQ(order, (std::vector<std::string>{"write", "trace", "draw"}));
    kelo::Clock::setTickSource(previous);
}

}  // namespace

// The geometry passes: a movable joint reaches its known optimum inside its limits, by the quasi-Newton
// search or by its bounded fallback; the analytic gradient agrees with finite differences; what a pass does
// without variables and with a pause.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "optimization_test_support.h"
#include "truss/MaterialQor.h"
#include "truss/Random.h"

using namespace optimization_test;
using kelo::ElementMatrixBarLinkQor;
using kelo::Optimization;

namespace {

// Supports (0, 0) and (2, 0), load P down at the apex (1, h0), which may move vertically in [lower, upper].
// The mass k P (1 + h^2) / h is least at h = 1.
std::string apexText(double P, double h0, double lower, double upper) {
    Joint apex{1, h0, false, false, 0, -P};
    apex.movableY = true;
    apex.lowerY = lower;
    apex.upperY = upper;
    return trussText({{0, 0, true, true}, {2, 0, true, true}, apex}, Steel(), 10);
}

double apexMass(double P, double h) { return 7850.0 / 260.0 * P * (1 + h * h) / h; }

// The topology step, then one geometry pass as the run loop starts it.
void runToGeometry(Truss& run) {
    run.optimization->initialize();
    run.optimization->optimizeTopology();
    run.optimization->gradientEvaluations_ = 0;
    run.optimization->fallbackCount_ = 0;
    run.optimization->optimizeGeometry(false, false);
}

void expectApexTruss(Truss& run, double P, double h) {
    const double L = std::sqrt(1 + h * h);
    const double N = -P * L / (2 * h);
    for (int b : {1, 2}) {
        ElementMatrixBarLinkQor* bar = run.barBetween(b, 3);
        EXPECT_TRUE(close(bar->axialForce(), N)) << b;
        EXPECT_TRUE(close(bar->values_[0], -N / 260.0)) << b;
        EXPECT_TRUE(close(bar->stress(), -260.0)) << b;
    }
    EXPECT_TRUE(close(run.optimization->objective_, apexMass(P, h)));
}

TEST(OptimizationGeometry, ApexStartedTooLowRisesToTheOptimalHeight) {
    const double P = 1.0;
    Truss run(apexText(P, 0.5, 0.1, 3.0));
    runToGeometry(run);
    const double h = run.model.points_[2]->node_->coordinates_[1];
    EXPECT_NEAR(h, 1.0, 1e-6);
    EXPECT_EQ(run.model.points_[2]->node_->coordinates_[0], 1.0);   // x is not a variable
    EXPECT_EQ(run.optimization->variableCount_, 1);
    EXPECT_EQ(run.optimization->fallbackCount_, 0);
    EXPECT_GT(run.optimization->gradientEvaluations_, 0);
    expectApexTruss(run, P, h);
    EXPECT_TRUE(close(run.optimization->objective_, apexMass(P, 1.0), 1e-12));
}

TEST(OptimizationGeometry, BoundedFallbackStopsAtTheUpperLimit) {
    // The optimum lies above the limit 0.9: the quasi-Newton search leaves the box and the bounded method
    // takes over from the start point, ending on the limit.
    const double P = 1.0;
    Truss run(apexText(P, 0.5, 0.1, 0.9));
    runToGeometry(run);
    const double h = run.model.points_[2]->node_->coordinates_[1];
    EXPECT_EQ(run.optimization->fallbackCount_, 1);
    EXPECT_NEAR(h, 0.9, 1e-12);
    EXPECT_LE(h, 0.9);
    expectApexTruss(run, P, h);
}

// A statically determinate truss with four variables, unequal tension and compression values and bars in
// both states: supports (0, 0) pinned and (3, 0) on a roller, joints C and D loaded and movable.
struct FourVariables : testing::Test {
    std::unique_ptr<Truss> run;
    void SetUp() override {
        Joint c{1, 1.2, false, false, 0.3, -1.0};
        c.movableX = c.movableY = true;
        c.lowerX = 0.5, c.upperX = 1.5, c.lowerY = 0.5, c.upperY = 2.0;
        Joint d{2, 0.9, false, false, 0, -0.5};
        d.movableX = d.movableY = true;
        d.lowerX = 1.6, d.upperX = 2.6, d.lowerY = 0.5, d.upperY = 2.0;
        Steel steel;
        steel.densityC = 9000.0;
        steel.stressC = 150.0;
        run = std::make_unique<Truss>(trussText({{0, 0, true, true}, {3, 0, false, true}, c, d}, steel, 10));
        run->optimization->initialize();
        run->barBetween(1, 2)->active_ = false;   // A-C, A-D, C-D, C-B, D-B remain
        run->optimization->optimizeSize();
    }
};

TEST_F(FourVariables, AnalyticGradientAgreesWithFiniteDifferences) {
    Optimization& o = *run->optimization;
    kelo::Vector<double> x, lower, upper;
    o.ParametrosOptimizacion(0, run->model.nodes_.size(), x, lower, upper);
    ASSERT_EQ(o.variableCount_, 4);
    // Both signs of force among the bars, so that both allowables are differentiated.
    int tension = 0, compression = 0;
    for (int i = 0; i < run->model.elements_.size(); ++i) {
        if (!run->bar(i)->active_) continue;
        (run->bar(i)->axialForce() > 0 ? tension : compression) += 1;
    }
    EXPECT_GT(tension, 0);
    EXPECT_GT(compression, 0);

    // Away from the start, where every bar has a force of its own.
    x[0] += 0.05, x[1] -= 0.03, x[2] += 0.02, x[3] += 0.04;
    double f = 0.0;
    o.functionGeometry(x.data_, f);
    double analytic[4], estimate[4];
    bool mismatch[4] = {true, true, true, true};
    o.gradientFunctionGeometry(x.data_, analytic, false, false, nullptr, false);
    o.gradientFunctionGeometry(x.data_, estimate, true, false, mismatch, false);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(analytic[i], 0.0) << i;
        EXPECT_NEAR(analytic[i], estimate[i], 1e-6 * std::max(1.0, std::fabs(analytic[i]))) << i;
        EXPECT_FALSE(mismatch[i]) << i;
    }
}

// A cantilever strip of 2 x 31 joints (120 free components, 120 bars: chords, posts and diagonals in turn)
// with every free joint movable and a load at the tip, cut out of its ground structure; the joints slightly off
// straight lines, so that no bar is parallel to another. With each sizing rule the analytic gradient (one solve
// with the transposed equilibrium matrix, whatever the order of joints and bars) agrees with finite
// differences.
TEST(OptimizationGeometry, GradientOfALargerTrussAgreesWithFiniteDifferencesUnderEachSizingRule) {
    const int k = 30;
    std::vector<Joint> joints;
    for (int i = 0; i <= k; ++i)
        for (int j = 0; j < 2; ++j) {
            Joint joint{0.5 * i + 0.03 * std::sin(3.0 * i + j), j + 0.05 * std::cos(2.0 * i + 5.0 * j)};
            if (i == 0) {
                joint.fixedX = joint.fixedY = true;
            } else {
                joint.movableX = joint.movableY = true;
                joint.lowerX = joint.x - 0.2, joint.upperX = joint.x + 0.2;
                joint.lowerY = joint.y - 0.2, joint.upperY = joint.y + 0.2;
            }
            joints.push_back(joint);
        }
    joints[2 * k].loadX = 0.2;
    joints[2 * k].loadY = -1.0;
    auto id = [](int i, int j) { return 2 * i + j + 1; };
    std::vector<std::pair<int, int>> strip;
    for (int i = 0; i < k; ++i) {
        strip.push_back({id(i, 0), id(i + 1, 0)});
        strip.push_back({id(i, 1), id(i + 1, 1)});
        strip.push_back({id(i + 1, 0), id(i + 1, 1)});
        strip.push_back(i % 2 ? std::make_pair(id(i, 0), id(i + 1, 1)) : std::make_pair(id(i, 1), id(i + 1, 0)));
    }

    struct Case {
        const char* name;
        double densityC, stressC;
        double slenderT, slenderC;  // slenderness limits (0: none)
    } cases[] = {
        {"one density and stress", 7850.0, 260.0, 0.0, 0.0},
        {"compression values of their own", 9000.0, 150.0, 0.0, 0.0},
        {"slenderness", 7850.0, 260.0, 200.0, 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Steel steel;
        steel.densityC = c.densityC;
        steel.stressC = c.stressC;
        Truss run(trussText(joints, steel, 10));
        Optimization& o = *run.optimization;
        o.initialize();
        for (int e = 0; e < run.model.elements_.size(); ++e) run.model.elements_[e]->active_ = false;
        for (const auto& [a, b] : strip) {
            ElementMatrixBarLinkQor* bar = run.barBetween(a, b);
            ASSERT_NE(bar, nullptr) << a << "-" << b;
            bar->active_ = true;
            bar->values_[2] = c.slenderT;
            bar->values_[3] = c.slenderC;
        }
        o.optimizeSize();
        ASSERT_FALSE(Optimization::isInfeasible(o.objective_));
        kelo::Vector<double> x, lower, upper;
        o.ParametrosOptimizacion(0, run.model.nodes_.size(), x, lower, upper);
        ASSERT_EQ(o.variableCount_, 4 * k);
        double f = 0.0;
        o.functionGeometry(x.data_, f);
        if (c.slenderC > 0.0) {
            // The case is worth its name only when some area is the slenderness area.
            int governed = 0;
            for (const auto& [a, b] : strip) {
                ElementMatrixBarLinkQor* bar = run.barBetween(a, b);
                const double lambda = bar->axialForce() >= 0.0 ? c.slenderT : c.slenderC;
                const double t = bar->length_ / lambda;
                governed += bar->values_[0] == t * t / bar->values_[1] ? 1 : 0;
            }
            EXPECT_GT(governed, 0);
        }
        std::vector<double> analytic(static_cast<std::size_t>(o.variableCount_));
        o.gradientFunctionGeometry(x.data_, analytic.data(), false, false, nullptr, false);
        double largest = 0.0;
        for (double v : analytic) largest = std::max(largest, std::fabs(v));
        ASSERT_GT(largest, 0.0);
        const double h = 1e-6;
        for (int i = 0; i < o.variableCount_; ++i) {
            const double xi = x[i];
            double fp = 0.0, fm = 0.0;
            x[i] = xi + h;
            o.functionGeometry(x.data_, fp);
            x[i] = xi - h;
            o.functionGeometry(x.data_, fm);
            x[i] = xi;
            EXPECT_NEAR(analytic[static_cast<std::size_t>(i)], (fp - fm) / (2 * h), 1e-5 * largest) << i;
        }
    }
}

// An objective that adds bias x0 to the mass: its finite-difference slope differs from the analytic one by
// bias.
class BiasedOptimization : public kelo::OptimizationCompliance {
public:
    using OptimizationCompliance::OptimizationCompliance;
    double bias = 0.0;
    void functionGeometry(double* x, double& f) override {
        OptimizationCompliance::functionGeometry(x, f);
        f += bias * x[0];
    }
};

// A difference of 0.02 is a mismatch for an analytic value below 1 (absolute test) and is reported through
// the host; for a value of about 6 it is 0.3 %, within the relative test. The estimate replaces the analytic
// value either way.
TEST(OptimizationGeometry, GradientCheckMarksAndReportsAMismatch) {
    HooksScope scope;
    std::vector<std::string> messages;
    Optimization::hooks_.showMessage = [&messages](Optimization&, const char* text) { messages.push_back(text); };
    Truss run(apexText(1.0, 0.5, 0.1, 3.0));
    BiasedOptimization o(&run.model);
    o.initialize();
    o.optimizeTopology();
    kelo::Vector<double> x, lower, upper;
    o.ParametrosOptimizacion(0, run.model.nodes_.size(), x, lower, upper);
    double f = 0.0, analytic = 0.0, g = 0.0;
    o.bias = 0.02;
    o.functionGeometry(x.data_, f);
    o.gradientFunctionGeometry(x.data_, &analytic, false, false, nullptr, false);
    EXPECT_TRUE(close(analytic, -0.6, 1e-9));   // (h^2 - 1) / (1 + h^2) at h = 0.5
    bool mismatch = false;
    o.gradientFunctionGeometry(x.data_, &g, true, true, &mismatch, false);
    EXPECT_TRUE(mismatch);
    EXPECT_NEAR(g, analytic + 0.02, 1e-6);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Error en optimización: El gradiente analítico (variable 0) no coincide con el "
                                "numérico\nVariable 0 = 1\nGradiente analítico = -0.6\n",
                                0),
              0u)
        << messages[0];

    o.objectiveScale_ /= 10.0;
    o.gradientFunctionGeometry(x.data_, &analytic, false, false, nullptr, false);
    EXPECT_TRUE(close(analytic, -6.0, 1e-9));
    mismatch = true;
    o.gradientFunctionGeometry(x.data_, &g, true, true, &mismatch, false);
    EXPECT_FALSE(mismatch);
    EXPECT_NEAR(g, analytic + 0.02, 1e-5);
    EXPECT_EQ(messages.size(), 1u);
}

// A truss that weighs more once its apex has moved (from the scaled start 1): every pass is rejected and
// undone, and the run loop's call retries five times from starts seeded 1 to 5.
class HeavierOptimization : public kelo::OptimizationCompliance {
public:
    using OptimizationCompliance::OptimizationCompliance;
    std::vector<int> seeds;
    void functionGeometry(double* x, double& f) override {
        OptimizationCompliance::functionGeometry(x, f);
        if (std::fabs(x[0] - 1.0) > 1e-5) objective_ *= 2.0;
        if (seeds.empty() || seeds.back() != retrySeed_) seeds.push_back(retrySeed_);
    }
};

TEST(OptimizationGeometry, RejectedPassIsUndoneAndRetriedFiveTimes) {
    Truss run(apexText(1.0, 0.5, 0.1, 3.0));
    HeavierOptimization o(&run.model);
    o.initialize();
    o.optimizeTopology();
    const double before = o.objective_;
    o.optimizeGeometry(false, false);
    EXPECT_EQ(o.seeds, (std::vector<int>{-1, 1, 2, 3, 4, 5}));
    EXPECT_EQ(o.retrySeed_, -1);
    // Back to the start, up to the rounding that the finite-difference moves of a retry's start may leave.
    EXPECT_TRUE(close(o.objective_, before, 1e-12));
    EXPECT_NEAR(run.model.points_[2]->node_->coordinates_[1], 0.5, 1e-12);
    EXPECT_EQ(run.model.elements_.size(), 2);
}

// The marker of a truss that cannot be sized is no mass, and a truss may weigh more than it: the apex truss as
// given, and carrying 1e8 times the load (7.5e9, above the marker 2147483647). A geometry that cannot be sized
// is far above every one that can in the objective of a geometry pass; a pass that finds only such geometries
// away from its start is undone, and so is a geometry check whose simplification leaves a truss that cannot be
// sized.
TEST(OptimizationGeometry, AGeometryThatCannotBeSizedIsNeverTakenForALightOne) {
    for (const double P : {1.0, 1e8}) {
        SCOPED_TRACE(P);
        Truss run(apexText(P, 0.5, 0.1, 3.0));
        Scripted& o = *run.script();
        const kelo::Node* apex = run.model.points_[2]->node_;
        o.initialize();
        o.optimizeTopology();
        const double start = o.objective_;
        ASSERT_TRUE(close(start, apexMass(P, 0.5)));
        auto cannotBeSized = [](Scripted& s) { s.objective_ = Optimization::infeasible_; };
        auto cannotBeSizedAway = [apex](Scripted& s) {
            if (std::fabs(apex->coordinates_[1] - 0.5) > 1e-6) s.objective_ = Optimization::infeasible_;
        };

        kelo::Vector<double> x, lower, upper;
        o.ParametrosOptimizacion(0, run.model.nodes_.size(), x, lower, upper);
        double sized = 0.0, unsized = 0.0;
        o.functionGeometry(x.data_, sized);
        o.afterSizing = cannotBeSized;
        o.functionGeometry(x.data_, unsized);
        EXPECT_TRUE(close(sized, 1.0, 1e-12));
        EXPECT_GT(unsized, 1000.0 * sized);
        o.afterSizing = nullptr;
        o.optimizeSize();

        o.afterSizing = cannotBeSizedAway;
        o.optimizeGeometry(false, false);
        EXPECT_FALSE(Optimization::isInfeasible(o.objective_));
        EXPECT_LE(o.objective_, start);
        EXPECT_NEAR(apex->coordinates_[1], 0.5, 1e-6);

        const double before = o.objective_;
        const double h = apex->coordinates_[1];
        o.afterSizing = cannotBeSized;
        o.checkGeometry();
        EXPECT_EQ(o.objective_, before);
        EXPECT_EQ(apex->coordinates_[1], h);
    }
}

TEST(OptimizationGeometry, PassWithoutVariablesChangesNothing) {
    Truss run(trussText({{0, 0, true, true}, {2, 0, true, true}, {1, 0.5, false, false, 0, -1}}, Steel(), 10));
    run.optimization->initialize();
    run.optimization->optimizeTopology();
    const double before = run.optimization->objective_;
    EXPECT_FALSE(run.optimization->OptimizarGeometria(0, run.model.nodes_.size()));
    run.optimization->optimizeGeometry(false, false);
    EXPECT_EQ(run.optimization->variableCount_, 0);
    EXPECT_EQ(run.optimization->gradientEvaluations_, 0);
    EXPECT_EQ(run.optimization->objective_, before);
    EXPECT_EQ(run.optimization->retrySeed_, -1);
    EXPECT_EQ(run.model.points_[2]->node_->coordinates_[1], 0.5);
}

TEST(OptimizationGeometry, PauseMakesTheObjectiveZero) {
    Truss run(apexText(1.0, 0.5, 0.1, 3.0));
    run.optimization->initialize();
    run.optimization->optimizeTopology();
    kelo::Vector<double> x, lower, upper;
    run.optimization->ParametrosOptimizacion(0, run.model.nodes_.size(), x, lower, upper);
    run.model.stop_ = true;
    double f = -1.0;
    run.optimization->functionGeometry(x.data_, f);
    EXPECT_EQ(f, 0.0);
    double g = 5.0;
    run.optimization->gradientFunctionGeometry(x.data_, &g, true);
    EXPECT_EQ(g, 0.0);
    run.model.stop_ = false;
}

// The topology step, then the variables of a geometry pass over every joint.
void startPoint(Truss& run, kelo::Vector<double>& x, kelo::Vector<double>& lower, kelo::Vector<double>& upper) {
    run.optimization->initialize();
    run.optimization->optimizeTopology();
    run.optimization->ParametrosOptimizacion(0, run.model.nodes_.size(), x, lower, upper);
}

TEST(OptimizationGeometry, StartPointScaledIntoTheBoxAndPushedOnARetry) {
    Truss run(apexText(1.0, 0.5, 0.1, 3.0));
    Optimization& o = *run.optimization;
    kelo::Vector<double> x, lower, upper;
    startPoint(run, x, lower, upper);
    // The box of the points is [0, 2] x [0, 0.5]: the apex at y = 0.5 is the variable 1.
    ASSERT_EQ(x.size(), 1);
    EXPECT_EQ(x[0], 1.0);
    EXPECT_EQ(lower[0], 0.1 / 0.5);
    EXPECT_EQ(upper[0], 3.0 / 0.5);
    EXPECT_EQ(o.objectiveScale_, run.model.mass_);

    // A retry pushes the start towards the middle of the bounds by r 1e-6 / 32767 (seeded 3).
    kelo::Random::srand(3);
    const int r = kelo::Random::rand();
    o.retrySeed_ = 3;
    kelo::Vector<double> pushed, l2, u2;
    o.ParametrosOptimizacion(0, run.model.nodes_.size(), pushed, l2, u2);
    o.retrySeed_ = -1;
    // (The finite-difference check moves the start by +-1e-8 and back, which may leave a rounding.)
    EXPECT_GT(r, 0);
    EXPECT_NEAR(pushed[0], 1.0 + r * 1e-6 / 32767.0, 1e-15);
}

// Limits that bind nothing, written as huge numbers, make a domain far wider than the truss: up to 64 times its
// size (the truss is 2 wide) the variables still span the domain, beyond it they span the joints' own box, so
// that a double tells the joints' places apart. Either way the apex reaches its optimal height, for domains up to
// 1e300 wide.
TEST(OptimizationGeometry, VariablesSpanTheJointsWhereTheDomainIsFarWiderThanTheTruss) {
    const struct {
        const char* half;   // the domain and the apex's limits are [-half, half]
        bool joints;        // the vertical variable spans the joints' box, [0, 0.5], not the domain
    } cases[] = {{"64", false}, {"65", true}, {"1e15", true}, {"1e300", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.half);
        const double half = std::stod(c.half);
        Joint apex{1, 0.5, false, false, 0, -1.0};
        apex.movableY = true;
        apex.lowerY = -half;
        apex.upperY = half;
        const std::string domain = std::string("   X -") + c.half + " " + c.half + "   Y -" + c.half + " " + c.half;
        Truss run(trussText({{0, 0, true, true}, {2, 0, true, true}, apex}, Steel(), 10,
                            "RESTRICCIONES_OPTIMIZACIÓN\r\n   NUEVOS   BORDE" + domain + "\r\n"));
        ASSERT_EQ(run.model.boxSize_[1], 2 * half);
        Optimization& o = *run.optimization;
        kelo::Vector<double> x, lower, upper;
        startPoint(run, x, lower, upper);
        ASSERT_EQ(x.size(), 1);
        const double origin = c.joints ? 0.0 : -half;
        const double scale = c.joints ? 0.5 : 2 * half;
        EXPECT_EQ(o.variableOrigin_[1], origin);
        EXPECT_EQ(o.variableScale_[1], scale);
        EXPECT_EQ(x[0], (0.5 - origin) / scale);

        o.gradientEvaluations_ = 0;
        o.optimizeGeometry(false, false);
        EXPECT_NEAR(run.model.points_[2]->node_->coordinates_[1], 1.0, 1e-6);
        EXPECT_TRUE(close(o.objective_, apexMass(1.0, 1.0), 1e-10));
    }
}

}  // namespace

// The topology linear programme: minimum-mass layouts known in closed form, the programme the solver
// receives, the reuse of its holder, the perturbed second pass and the failure rule.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "kelo/core/Clock.h"
#include "optimization_run_support.h"
#include "optimization_test_support.h"
#include "truss/MaterialQor.h"
#include "truss/Numerical.h"
#include "truss/Random.h"
#include "truss/Simplex.h"
#include "truss/SimplexAhead.h"

using namespace optimization_test;
using kelo::ElementMatrixBarLinkQor;
using kelo::Optimization;

namespace {

// Tension and compression cost per unit force and length.
double kt(const Steel& s) { return s.densityT / s.stressT; }
double kc(const Steel& s) { return s.densityC / s.stressC; }

// Checks a bar against its closed-form force N (positive in tension).
void expectBar(ElementMatrixBarLinkQor* bar, double N, const Steel& s, const char* name) {
    ASSERT_NE(bar, nullptr) << name;
    EXPECT_TRUE(bar->active_) << name;
    EXPECT_TRUE(close(bar->axialForce(), N)) << name;
    const double area = N > 0 ? N / s.stressT : -N / s.stressC;
    EXPECT_TRUE(close(bar->values_[0], area)) << name;
    EXPECT_TRUE(close(bar->stress(), N > 0 ? s.stressT : -s.stressC)) << name;
}

TEST(OptimizationTopology, TwoBarTruss) {
    // Supports at (0, 0) and (2, 0), load P down at the apex (1, h): both bars in compression P L / (2 h).
    const double P = 3.0, h = 0.75;
    Steel steel;
    Truss run(trussText({{0, 0, true, true}, {2, 0, true, true}, {1, h, false, false, 0, -P}}, steel, 10));
    run.optimization->initialize();
    run.optimization->optimizeTopology();

    const double L = std::sqrt(1 + h * h);
    const double N = -P * L / (2 * h);
    EXPECT_EQ(run.model.elements_.size(), 2);
    expectBar(run.barBetween(1, 3), N, steel, "1-3");
    expectBar(run.barBetween(2, 3), N, steel, "2-3");
    EXPECT_TRUE(close(run.optimization->objective_, kc(steel) * P * (1 + h * h) / h));
    EXPECT_TRUE(close(run.model.mass_, run.optimization->objective_));
    EXPECT_TRUE(run.model.results_);
}

// A cantilever from a wall of three supports (0, 0), (0, 1), (0, 3) with P down at (1, 0). With equal costs
// the lightest layout is the horizontal strut with the 45-degree tie; when compression costs four times as
// much per unit force and length, the tie to (0, 3) with a weaker strut wins.
TEST(OptimizationTopology, CantileverEqualAndUnequalAllowables) {
    const double P = 2.0;
    const std::vector<Joint> joints = {{0, 0, true, true}, {0, 1, true, true}, {0, 3, true, true},
                                       {1, 0, false, false, 0, -P}};
    {
        Steel steel;
        Truss run(trussText(joints, steel, 10));
        run.optimization->initialize();
        run.optimization->optimizeTopology();
        EXPECT_EQ(run.activeBars(), 2);
        expectBar(run.barBetween(1, 4), -P, steel, "strut");
        expectBar(run.barBetween(2, 4), P * std::sqrt(2.0), steel, "tie");
        EXPECT_FALSE(run.barBetween(3, 4)->active_);
        EXPECT_TRUE(close(run.optimization->objective_, 2 * P * kt(steel) + P * kc(steel)));
    }
    {
        Steel steel;
        steel.densityC = 15700.0;   // compression twice as dense ...
        steel.stressC = 130.0;      // ... and half as strong
        Truss run(trussText(joints, steel, 10));
        run.optimization->initialize();
        run.optimization->optimizeTopology();
        EXPECT_EQ(run.activeBars(), 2);
        expectBar(run.barBetween(1, 4), -P / 3, steel, "strut");
        expectBar(run.barBetween(3, 4), P * std::sqrt(10.0) / 3, steel, "tie");
        EXPECT_FALSE(run.barBetween(2, 4)->active_);
        EXPECT_TRUE(close(run.optimization->objective_, 10 * P / 3 * kt(steel) + P / 3 * kc(steel)));
    }
}

TEST(OptimizationTopology, SquareKeepsTwoOfFiveBars) {
    // Supports (0, 0) and (0, 1); load P down at (1, 0); a free joint at (1, 1). Five candidate bars.
    const double P = 1.5;
    Steel steel;
    Truss run(trussText({{0, 0, true, true}, {0, 1, true, true}, {1, 0, false, false, 0, -P}, {1, 1}}, steel, 10));
    run.optimization->initialize();
    ASSERT_EQ(run.model.elements_.size(), 5);
    run.optimization->optimizeTopology();
    EXPECT_EQ(run.activeBars(), 2);
    expectBar(run.barBetween(1, 3), -P, steel, "strut");
    expectBar(run.barBetween(2, 3), P * std::sqrt(2.0), steel, "tie");
    EXPECT_FALSE(run.model.points_[3]->node_->active_);   // the free joint lost every bar
    EXPECT_EQ(run.model.GradoHiperestaticidad(1), 0);
    EXPECT_TRUE(close(run.optimization->objective_, 2 * P * kt(steel) + P * kc(steel)));
}

// The programme of the square as the solver receives it: three counts, columns in joint and component order,
// rows in bar order, and the triplets column by column with the sign of the bar end.
TEST(OptimizationTopology, LinearProgramEntryByEntry) {
    const double P = 1.5;
    Steel steel;
    steel.densityC = 9000.0;
    steel.stressC = 200.0;
    Truss run(trussText({{0, 0, true, true}, {0, 1, true, true}, {1, 0, false, false, 0.25, -P}, {1, 1}}, steel, 10));
    run.optimization->initialize();
    run.optimization->optimizeTopology();
    ASSERT_NE(run.optimization->simplex_, nullptr);
    const kelo::Simplex& lp = *run.optimization->simplex_;
    ASSERT_EQ(lp.columns_, 4);   // joint (1, 0) x and y, joint (1, 1) x and y
    ASSERT_EQ(lp.rows_, 5);      // bars 1-3, 1-4, 2-3, 2-4, 3-4
    ASSERT_EQ(lp.nonZeros_, 8);

    const double costs[4] = {-0.25, P, 0.0, 0.0};
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(lp.costs_[0][j], costs[j]) << j;
        EXPECT_EQ(lp.columnTypes_[j], 0) << j;
        EXPECT_EQ(lp.columnLower_[j], 2147483647.0) << j;    // free: both sentinels
        EXPECT_EQ(lp.columnUpper_[j], -2147483647.0) << j;
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(lp.rowTypes_[i], 3) << i;
        EXPECT_EQ(lp.rowLower_[i], -9000.0 / 200.0) << i;
        EXPECT_EQ(lp.rowUpper_[i], 7850.0 / 260.0) << i;
    }
    // (row, column, value): the bar's cosine over its length, negative at its first end.
    const struct {
        int row, column;
        double value;
    } entries[8] = {{1, 1, 1.0}, {3, 1, 0.5}, {3, 2, -0.5}, {5, 2, -1.0},
                    {2, 3, 0.5}, {4, 3, 1.0}, {2, 4, 0.5},  {5, 4, 1.0}};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(lp.matrixRows_[k], entries[k].row) << k;
        EXPECT_EQ(lp.matrixColumns_[k], entries[k].column) << k;
        EXPECT_NEAR(lp.matrixValues_[k], entries[k].value, 1e-15) << k;
    }
    // The horizontal bar 1-3 has no entry in the y column of (1, 0), the vertical 3-4 none in x columns.
    for (int k = 0; k < 8; ++k) {
        if (lp.matrixRows_[k] == 1) {
            EXPECT_EQ(lp.matrixColumns_[k] % 2, 1) << k;
        }
        if (lp.matrixRows_[k] == 5) {
            EXPECT_EQ(lp.matrixColumns_[k] % 2, 0) << k;
        }
    }
}

TEST(OptimizationTopology, HolderReusedWhileCountsRepeat) {
    Steel steel;
    Truss run(trussText({{0, 0, true, true}, {0, 1, true, true}, {1, 0, false, false, 0, -1}, {1, 1}}, steel, 10));
    run.optimization->initialize();
    run.optimization->optimizeTopology();
    kelo::Simplex* first = run.optimization->simplex_;
    ASSERT_NE(first, nullptr);
    // The same topology again: same counts, same holder.
    for (int i = 0; i < run.model.elements_.size(); ++i) run.model.elements_[i]->active_ = true;
    for (int i = 0; i < run.model.nodes_.size(); ++i) run.model.nodes_[i]->active_ = true;
    run.optimization->optimizeTopology();
    EXPECT_EQ(run.optimization->simplex_, first);
    // The two bars the programme kept make a smaller programme, and a holder of its size.
    run.optimization->optimizeTopology();
    EXPECT_EQ(run.optimization->simplex_->columns_, 2);
    EXPECT_EQ(run.optimization->simplex_->rows_, 2);
    EXPECT_EQ(run.optimization->simplex_->nonZeros_, 3);
}

// The three-bar hanger: supports (-1, 1), (0, 1), (1, 1), load P down at (0, 0). The plain programme keeps the
// vertical bar alone, a mechanism; the second pass perturbs the costs (seed 1: draws 130 and 10982) and adds a
// diagonal, and the statically determinate result is sized by analysis: the vertical carries P, the diagonal
// nothing. (The perturbation, 1e-8 P r / 32767, must exceed the solver's reduced-cost tolerance to move it.)
std::string hanger(double P, int iterations) {
    return trussText({{-1, 1, true, true}, {0, 1, true, true}, {1, 1, true, true}, {0, 0, false, false, 0, -P}},
                     Steel(), iterations);
}

TEST(OptimizationTopology, HangerAndItsPerturbedPass) {
    const double P = 100.0;
    Truss run(hanger(P, 10));
    run.optimization->initialize();
    run.optimization->optimizeTopology();

    const kelo::Simplex& lp = *run.optimization->simplex_;
    ASSERT_EQ(lp.columns_, 2);
    EXPECT_EQ(lp.costs_[0][0], P * 1e-8 * 130 / (-32767.0) - 0.0);
    EXPECT_EQ(lp.costs_[0][1], P * 1e-8 * 10982 / (-32767.0) + P);

    const Steel steel;
    ElementMatrixBarLinkQor* vertical = run.barBetween(2, 4);
    EXPECT_TRUE(vertical->active_);
    EXPECT_TRUE(close(vertical->axialForce(), P));
    EXPECT_TRUE(close(vertical->values_[0], P / steel.stressT));
    EXPECT_TRUE(close(vertical->stress(), steel.stressT));
    // The x part of the perturbation points to +x: the tie to (-1, 1) takes it; the strut to (1, 1) drops.
    EXPECT_TRUE(run.barBetween(1, 4)->active_);
    EXPECT_NEAR(run.barBetween(1, 4)->axialForce(), 0.0, 1e-12 * P);
    EXPECT_FALSE(run.barBetween(3, 4)->active_);
    EXPECT_EQ(run.model.GradoHiperestaticidad(1), 0);
    EXPECT_TRUE(close(run.optimization->objective_, kt(steel) * P));
}

// A perturbation too small to change the solver's answer leaves the mechanism: rejected in a longer run, kept
// (the perturbed programme's layout and mass) in a single-iteration run without coordinate restrictions.
TEST(OptimizationTopology, PerturbedPassThatStaysAMechanism) {
    const double P = 2.5;
    const Steel steel;
    {
        Truss run(hanger(P, 10));
        run.optimization->initialize();
        run.optimization->optimizeTopology();
        EXPECT_EQ(run.optimization->objective_, Optimization::infeasible_);
        EXPECT_EQ(run.activeBars(), 1);
    }
    {
        Truss run(hanger(P, 1));
        run.optimization->initialize();
        run.optimization->optimizeTopology();
        const double carried = P - P * 1e-8 * 10982 / 32767.0;   // the perturbed vertical load
        EXPECT_EQ(run.activeBars(), 1);
        EXPECT_TRUE(close(run.barBetween(2, 4)->axialForce(), carried));
        EXPECT_TRUE(close(run.optimization->objective_, kt(steel) * carried));
    }
}

namespace {
int fakeNow = 0;
int fakeTicks() { return fakeNow += 200; }   // every reading 0.2 s later
}  // namespace

// In a single-iteration run the status text names the programme's size before each solve; in a longer run
// it is left alone.
TEST(OptimizationTopology, StatusTextBeforeTheSolve) {
    HooksScope scope;
    kelo::Clock::TickSource previous = kelo::Clock::setTickSource(fakeTicks);
    std::vector<std::string> seen;
    Optimization::hooks_.operatingSystem = [&seen](Optimization& o) { seen.push_back(o.model_->statusText_); };
    // One fixed joint, two rollers, two free joints: 6 free components, 10 candidate bars.
    const std::vector<Joint> joints = {{0, 0, true, true}, {3, 0, false, true}, {0, 2.1, true, false},
                                       {1, 1.3, false, false, 0.5, -1}, {2.2, 0.7}};
    {
        Truss run(trussText(joints, Steel(), 1));
        run.optimization->initialize();
        ASSERT_EQ(run.activeBars(), 10);
        seen.clear();
        run.optimization->optimizeTopology();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen[0], "Optimizando topología (var/res = 6/10)");
    }
    {
        Truss run(trussText(joints, Steel(), 10));
        run.optimization->initialize();
        run.optimization->optimizeTopology();
        EXPECT_STREQ(run.model.statusText_, "");
    }
    kelo::Clock::setTickSource(previous);
}

// A load the candidate bars cannot carry makes the programme unbounded: a solver failure, never a mass of 0.
// In a longer run the topology is marked infeasible and keeps its flags; a single-iteration run makes every
// bar active with the section's area and zero results, and reports the failure.
TEST(OptimizationTopology, LoadTheBarsCannotCarryIsASolverFailure) {
    // A joint between two supports above and below it, pushed sideways: two collinear bars. (A run would
    // first add a joint off their line; the step is taken on the bars as they stand.)
    const std::vector<Joint> joints = {{0, 0, true, true}, {0, 2, true, true}, {0, 1, false, false, 1.0, 0}};
    {
        Truss run(trussText(joints, Steel(), 10));
        run.optimization->optimizeTopology();
        EXPECT_EQ(run.optimization->objective_, Optimization::infeasible_);
        EXPECT_EQ(run.activeBars(), 2);
        for (int i = 0; i < run.model.nodes_.size(); ++i) EXPECT_TRUE(run.model.nodes_[i]->active_);
    }
    {
        Truss run(trussText(joints, Steel(), 1));
        kelo::Error e = femqor_test::errorOf([&] { run.optimization->optimizeTopology(); });
        EXPECT_EQ(e.kind_, 3);
        EXPECT_EQ(e.message_, "Error en optimización: Error en 'simplex'");
        EXPECT_TRUE(run.model.results_);
        for (int i = 0; i < run.model.elements_.size(); ++i) {
            EXPECT_TRUE(run.bar(i)->active_);
            EXPECT_EQ(run.bar(i)->values_[0], 0.0001);
            EXPECT_EQ(run.bar(i)->axialForce(), 0.0);
            EXPECT_EQ(run.bar(i)->stress(), 0.0);
        }
    }
}

TEST(OptimizationTopology, MechanismAtEntryBuildsNoProgramme) {
    // The square with only the strut left to the loaded joint, in a run of more than one iteration.
    Truss run(trussText({{0, 0, true, true}, {0, 1, true, true}, {1, 0, false, false, 0, -1}, {1, 1}}, Steel(), 10));
    run.optimization->initialize();
    for (int i = 0; i < run.model.elements_.size(); ++i) run.bar(i)->active_ = false;
    run.barBetween(1, 3)->active_ = true;
    run.optimization->optimizeTopology();
    EXPECT_EQ(run.optimization->objective_, Optimization::infeasible_);
    EXPECT_EQ(run.optimization->simplex_, nullptr);
    EXPECT_EQ(run.activeBars(), 1);
    EXPECT_TRUE(run.barBetween(1, 3)->active_);
}

// A material the programme cannot use stops the run with a data error naming it, before any programme.
TEST(OptimizationTopology, MaterialTheProgrammeCannotUse) {
    const std::string head = lines({"PUNTOS", "1 0 0", "2 2 0", "3 1 1", "PROPIEDADES", "1 0.0001", "MATERIALES"});
    const std::string tail = lines({"ELEMENTOS_NODOS", "ARTICULADO 1 1", "DESPLAZAMIENTOS_GLOBALES_PUNTOS", "1 1 0 0",
                                    "2 1 0 0", "CARGAS_GLOBALES_PUNTOS", "3 1 0 -1", "MÉTODO_OPTIMIZACIÓN COMPLIANCE",
                                    "ITERACIONES_OPTIMIZACIÓN 10"});
    const struct {
        const char* material;
        const char* message;
    } cases[] = {
        {"1 YOUNG 210000 DENSIDAD 7850 TENSIÓN 260 0",
         "Error en datos: Material [1] con límite de tensión no válido [0]"},
        {"1 YOUNG 210000 DENSIDAD 7850 TENSIÓN 0", "Error en datos: Material [1] con límite de tensión no válido [0]"},
        {"1 YOUNG 210000 DENSIDAD 7850", "Error en datos: Material [1] con límite de tensión no definido"},
    };
    for (const auto& c : cases) {
        Truss run(head + c.material + "\r\n" + tail);
        kelo::Error e = femqor_test::errorOf([&] { run.optimization->initialize(); });
        EXPECT_EQ(e.kind_, 3) << c.material;
        EXPECT_EQ(e.message_, c.message) << c.material;
        e = femqor_test::errorOf([&] { run.optimization->optimizeTopology(); });
        EXPECT_EQ(e.message_, c.message) << c.material;
        EXPECT_EQ(run.optimization->simplex_, nullptr) << c.material;
    }
}

// An nx x ny cantilever grid of unit spacing: the left column held, a unit load down at the lower right joint.
std::string cantilever(int nx, int ny) {
    std::vector<Joint> joints;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            Joint joint{static_cast<double>(i), static_cast<double>(j), i == 0, i == 0};
            if (i == nx - 1 && j == 0) joint.loadY = -1.0;
            joints.push_back(joint);
        }
    return trussText(joints, Steel(), 10);
}

// What the last programme the step solved gives when it is solved afresh in a holder of its own: the bars it
// keeps (rows with an area), the degree of the truss they make, and its mass.
struct Fresh {
    std::vector<bool> kept;
    int degree = 0;
    double mass = 0.0;
};
Fresh solvedAfresh(const kelo::Simplex& lp, const std::vector<kelo::Element*>& rowBars, kelo::FemQor& model) {
    kelo::SimplexSparse fresh(lp.columns_, lp.rows_, lp.nonZeros_);
    for (int j = 0; j < lp.columns_; ++j) {
        fresh.costs_[0][j] = lp.costs_[0][j];
        fresh.columnTypes_[j] = lp.columnTypes_[j];
        fresh.columnLower_[j] = lp.columnLower_[j];
        fresh.columnUpper_[j] = lp.columnUpper_[j];
    }
    for (int i = 0; i < lp.rows_; ++i) {
        fresh.rowTypes_[i] = lp.rowTypes_[i];
        fresh.rowLower_[i] = lp.rowLower_[i];
        fresh.rowUpper_[i] = lp.rowUpper_[i];
    }
    for (int k = 0; k < lp.nonZeros_; ++k) {
        fresh.matrixRows_[k] = lp.matrixRows_[k];
        fresh.matrixColumns_[k] = lp.matrixColumns_[k];
        fresh.matrixValues_[k] = lp.matrixValues_[k];
    }
    fresh.IniciarSimplex(1);
    fresh.ResolverSimplex();
    Fresh f;
    EXPECT_FALSE(fresh.error_);
    if (fresh.error_) return f;
    // The degree as the model counts it: the kept bars against the free components of the joints they join.
    std::vector<bool> flags;
    for (int n = 0; n < model.nodes_.size(); ++n) flags.push_back(model.nodes_[n]->active_);
    std::vector<bool> barFlags;
    for (kelo::Element* e : rowBars) barFlags.push_back(e->active_);
    for (int n = 0; n < model.nodes_.size(); ++n) model.nodes_[n]->active_ = false;
    for (int r = 0; r < lp.rows_; ++r) {
        auto* bar = static_cast<ElementMatrixBarLinkQor*>(rowBars[static_cast<std::size_t>(r)]);
        const auto* material = static_cast<const kelo::MaterialQor*>(bar->material_);
        const double y = fresh.duals_[r];
        const double area = y < 0.0 ? -y / material->stressTension_ / bar->length_
                                    : y / material->stressCompression_ / bar->length_;
        f.kept.push_back(area > 0.0);
        bar->active_ = area > 0.0;
        if (area > 0.0) {
            bar->nodes_[0]->active_ = bar->nodes_[1]->active_ = true;
            f.mass += area * bar->length_ * (y < 0.0 ? material->density_ : material->densityCompression_);
        }
    }
    f.degree = model.GradoHiperestaticidad(1);
    for (int n = 0; n < model.nodes_.size(); ++n) model.nodes_[n]->active_ = flags[static_cast<std::size_t>(n)];
    for (std::size_t r = 0; r < rowBars.size(); ++r) rowBars[r]->active_ = barFlags[r];
    return f;
}

// Degenerate programmes have many optimal vertices: the step's result (the bars kept, the degree, the mass) is
// that of its last programme solved afresh, over grids whose plain pass leaves a mechanism and whose perturbed
// pass is then taken as found.
TEST(OptimizationTopology, StepEndsAtTheVertexOfItsProgrammeSolvedAfresh) {
    const struct {
        int nx, ny;
    } grids[] = {{3, 2}, {4, 2}, {4, 3}, {5, 2}, {5, 3}, {5, 4}, {6, 3}, {6, 4}, {7, 3}, {7, 4}, {8, 4}, {6, 5}};
    int perturbed = 0;
    for (const auto& g : grids) {
        SCOPED_TRACE(std::to_string(g.nx) + " x " + std::to_string(g.ny));
        Truss run(cantilever(g.nx, g.ny));
        run.optimization->initialize();
        std::vector<kelo::Element*> rowBars;
        for (int i = 0; i < run.model.elements_.size(); ++i)
            if (run.model.elements_[i]->active_) rowBars.push_back(run.model.elements_[i]);
        run.optimization->optimizeTopology();
        const kelo::Simplex& lp = *run.optimization->simplex_;
        ASSERT_EQ(lp.rows_, static_cast<int>(rowBars.size()));
        perturbed += lp.costs_[0][1] != 0.0 ? 1 : 0;   // the plain costs of the grid are 0 but at the load
        const int degree = run.model.GradoHiperestaticidad(1);
        const Fresh fresh = solvedAfresh(lp, rowBars, run.model);
        EXPECT_EQ(degree, fresh.degree);
        int differ = 0;
        for (std::size_t r = 0; r < rowBars.size(); ++r) differ += rowBars[r]->active_ != fresh.kept[r] ? 1 : 0;
        EXPECT_EQ(differ, 0);
        if (degree == 0) {
            EXPECT_TRUE(close(run.optimization->objective_, fresh.mass, 1e-7));
        } else {
            EXPECT_EQ(run.optimization->objective_, Optimization::infeasible_);
        }
    }
    // The table is meant to reach the perturbed pass.
    EXPECT_GT(perturbed, 6);
}

// GLPK running out of memory in a run ends as the kind-4 memory error, as any allocation failure of the run,
// instead of ending the process; the model is left for the user, and the same step succeeds once there is
// memory again.
TEST(OptimizationTopology, SolverOutOfMemoryIsTheMemoryErrorOfTheRun) {
    struct Limit {
        Limit() { kelo::Numerical::glpkMemoryLimit_ = 1; }
        ~Limit() { kelo::Numerical::glpkMemoryLimit_ = 0; }
    };
    Truss untouched(cantilever(12, 8));
    untouched.optimization->initialize();
    untouched.optimization->optimizeTopology();

    Truss run(cantilever(12, 8));
    const int bars = run.model.elements_.size();
    {
        Limit limit;
        const kelo::Error e = femqor_test::errorOf([&] { run.optimization->optimize(); });
        EXPECT_EQ(e.kind_, 4);
        EXPECT_EQ(e.message_, "Error en asignación de memoria: Optimizando");
    }
    EXPECT_EQ(run.model.elements_.size(), bars);
    for (int i = 0; i < bars; ++i) run.model.elements_[i]->active_ = true;
    for (int i = 0; i < run.model.nodes_.size(); ++i) run.model.nodes_[i]->active_ = true;
    run.optimization->initialize();
    run.optimization->optimizeTopology();
    EXPECT_EQ(run.optimization->objective_, untouched.optimization->objective_);
}

// A programme the solver cannot solve in any way is a candidate that cannot be used: the candidate loop goes
// on past it, and a run whose every candidate fails ends with the warning that no better topology exists,
// keeping the states it stored.
TEST(OptimizationTopology, CandidatesTheSolverCannotSolveArePassedOver) {
    HooksScope hooks;
    struct Seams {
        Seams() { kelo::SimplexAhead::preset_ = 0; }
        ~Seams() {
            kelo::SimplexAhead::preset_ = -1;
            kelo::Numerical::refuseAttempt_ = nullptr;
        }
    } seams;
    const std::string text = optimization_run::layoutText(
        {"bridge", 5, 3, 2, 1, {{0, 0, true, true}, {4, 0, false, true}}, {{2, 0, 0, -260.0 / 7850.0}}, 8});
    Truss run(text);
    kelo::FemQor& m = run.model;
    m.text_ = text;
    // Every solve fails once the first state is stored.
    bool refuse = false;
    int refused = 0;
    kelo::Numerical::refuseAttempt_ = [&](kelo::Numerical::Attempt) {
        refused += refuse ? 1 : 0;
        return refuse;
    };
    Optimization::hooks_.traceOptimization = [&](Optimization&) { refuse = refuse || m.iterationsStored_ >= 2; };
    const kelo::Error e = femqor_test::errorOf([&] { run.optimization->optimize(); });
    EXPECT_EQ(e.kind_, 2);
    EXPECT_EQ(e.message_, "Aviso en optimización: No se encuentra una nueva topología mejor");
    EXPECT_GT(refused, 0);
    ASSERT_EQ(m.iterationsStored_, 2);
    EXPECT_EQ(optimization_run::checkState(m, 1), "");
}


// The run's optimization with every way of solving failing from some point on: from the first programme, or
// once the candidate search of a given iteration has tried its last candidate (the status line then counts
// every candidate; it is cleared before each search's first one), which leaves the chosen candidate's
// programme and its retry to fail.
class FailingFrom : public kelo::OptimizationCompliance {
public:
    using OptimizationCompliance::OptimizationCompliance;
    int iteration = -1;   // -1: from the first programme on
    std::atomic<bool> failing{false};
    void anticipateTopologies(int next) override {
        if (next == 0) model_->statusText_[0] = '\0';
        OptimizationCompliance::anticipateTopologies(next);
    }
    void optimizeTopology() override {
        int tried = 0, candidates = 0;
        if (iteration < 0 ||
            (iteration_ >= iteration &&
             std::sscanf(model_->statusText_, "Optimizando topología (nudos/total=%d/%d", &tried, &candidates) == 2 &&
             tried == candidates))
            failing = true;
        OptimizationCompliance::optimizeTopology();
    }
};

// A programme that no way of solving finishes, where the run has no other way to go, ends the run with the
// solver's error, never with a verdict on the truss that the unsolved programme leaves behind (the flags it
// had before: every bar switched on, "hiperestática"). At the start, with the programme's two passes solved
// on the run's thread or side by side on workers, the run is discarded as after a failed check, and starts
// again; after the search of a later iteration has chosen its candidate, the states stored before stay.
TEST(OptimizationTopology, AProgrammeNoWayOfSolvingFinishesEndsTheRunWithTheSolversError) {
    struct Case {
        const char* name;
        int workers;
        int iteration;   // the failures begin at the first programme (-1) or in this iteration's step
        int stored;      // states kept
    };
    const Case cases[] = {
        {"first programme", 0, -1, 0},
        {"first programme on workers", 2, -1, 0},
        {"programme of the chosen candidate", 0, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HooksScope hooks;
        struct Seams {
            explicit Seams(int workers) { kelo::SimplexAhead::preset_ = workers; }
            ~Seams() {
                kelo::SimplexAhead::preset_ = -1;
                kelo::Numerical::refuseAttempt_ = nullptr;
            }
        } seams(c.workers);
        const std::string text = optimization_run::layoutText(
            {"cantilever", 5, 5, 2, 1, optimization_run::leftEdge(5), {{4, 0, 0, -optimization_run::windowLoad}}, 6});
        Truss run(text);
        kelo::FemQor& m = run.model;
        m.text_ = text;
        run.optimization.reset();
        run.optimization = std::make_unique<FailingFrom>(&m);
        FailingFrom& o = static_cast<FailingFrom&>(*run.optimization);
        o.iteration = c.iteration;
        kelo::Numerical::refuseAttempt_ = [&o](kelo::Numerical::Attempt) { return o.failing.load(); };

        const kelo::Error e = femqor_test::errorOf([&] { o.optimize(); });
        EXPECT_EQ(e.kind_, 3);
        EXPECT_EQ(e.message_, "Error en optimización: Error en 'simplex'");
        EXPECT_TRUE(o.failing);
        ASSERT_EQ(m.iterationsStored_, c.stored);
        EXPECT_EQ(m.started_, c.stored > 0);
        for (int s = 1; s < c.stored; ++s) EXPECT_EQ(optimization_run::checkState(m, s), "") << "state " << s;
        if (c.stored > 0) continue;

        // The solver back, the run starts again and reaches its limit.
        o.iteration = 1000;
        o.failing = false;
        EXPECT_NO_THROW(o.optimize());
        EXPECT_TRUE(m.finished_);
        EXPECT_EQ(m.iterationsStored_, 7);
    }
}

// The stabiliser merges the two middle joints of a V whose third support holds the load by a bar of its own,
// and the truss, now one bar too many, is solved again. When no way of solving finishes that programme, the
// check ends with the solver's error rather than going on with the unsolved truss (or calling it a mechanism).
TEST(OptimizationTopology, StabilisedTrussWhoseProgrammeFailsEndsTheCheckWithTheSolversError) {
    struct Seam {
        ~Seam() { kelo::Numerical::refuseAttempt_ = nullptr; }
    } seam;
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        Truss run(trussText({{0, 0, true, true}, {2, 0, true, true}, {1, 1, false, false, 0, -1}, {0.5, 0.5},
                             {1.5, 0.5}, {0, 1, true, true}},
                            Steel(), 10));
        Optimization& o = *run.optimization;
        kelo::FemQor& m = run.model;
        o.initialize();
        o.iteration_ = 0;
        o.saveResultsMatrices();
        // The V with a joint in the middle of each leg, and the bar from the third support: one bar short.
        for (int i = 0; i < m.elements_.size(); ++i) m.elements_[i]->active_ = false;
        for (int i = 0; i < m.nodes_.size(); ++i) m.nodes_[i]->active_ = false;
        for (auto [a, b] : {std::pair{1, 4}, {4, 3}, {2, 5}, {5, 3}, {6, 3}}) {
            ElementMatrixBarLinkQor* bar = run.barBetween(a, b);
            ASSERT_NE(bar, nullptr);
            bar->active_ = bar->nodes_[0]->active_ = bar->nodes_[1]->active_ = true;
        }
        m.EliminarElementosInactivos();
        m.CalcularLimitesMaximos();
        ASSERT_EQ(m.GradoHiperestaticidad(1), -1);
        kelo::Numerical::refuseAttempt_ = [fails](kelo::Numerical::Attempt) { return fails; };
        if (!fails) {
            EXPECT_NO_THROW(o.checkTopology());
            EXPECT_EQ(m.GradoHiperestaticidad(1), 0);
            EXPECT_TRUE(close(o.objective_, 2 * 7850.0 / 260.0));
            continue;
        }
        const kelo::Error e = femqor_test::errorOf([&] { o.checkTopology(); });
        EXPECT_EQ(e.kind_, 3);
        EXPECT_EQ(e.message_, "Error en optimización: Error en 'simplex'");
    }
}

}  // namespace

// The own tableau solver: a basis solved on the equilibrium rows, improved by single exchanges; its cost
// table; and the optimum it reaches on the trusses of the topology tests, against the GLPK holder.
#include "truss/SimplexModified.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "optimization_test_support.h"
#include "truss/OptimizationPedersen.h"

using namespace optimization_test;
using kelo::SimplexModified;

namespace {

struct Entry {
    int row;
    int column;
    double value;
};

void setEntries(kelo::Simplex& lp, std::initializer_list<Entry> entries) {
    int k = 0;
    for (const Entry& e : entries) {
        lp.matrixRows_[k] = e.row;
        lp.matrixColumns_[k] = e.column;
        lp.matrixValues_[k] = e.value;
        ++k;
    }
    ASSERT_EQ(k, lp.nonZeros_);
}

// The cantilever of the topology tests in bar forces: the free joint (1, 0) held by bars from (0, 0), (0, 1)
// and (0, 3) (columns a, b, c, each bar's second end at the free joint), loaded by (0, -2). Costs per unit
// force: kt in tension, kc in compression, times the bar's length.
struct Cantilever {
    SimplexModified lp{3, 2, 5, true};
    Cantilever(double kt, double kc) {
        const double lengths[3] = {1.0, std::sqrt(2.0), std::sqrt(10.0)};
        for (int j = 0; j < 3; ++j) {
            lp.costs_[0][j] = kt * lengths[j];
            lp.costs_[1][j] = kc * lengths[j];
        }
        lp.rowUpper_[0] = 0.0;
        lp.rowUpper_[1] = -2.0;
        setEntries(lp, {{1, 1, 1.0},
                        {1, 2, 1.0 / std::sqrt(2.0)},
                        {2, 2, -1.0 / std::sqrt(2.0)},
                        {1, 3, 1.0 / std::sqrt(10.0)},
                        {2, 3, -3.0 / std::sqrt(10.0)}});
    }
};

}  // namespace

TEST(SimplexModified, ConstructorSizesTheTableauAndZeroesTheDuals) {
    SimplexModified lp(5, 3, 7, true);
    EXPECT_TRUE(lp.linearCompression_);
    EXPECT_FALSE(SimplexModified(2, 1, 0, false).linearCompression_);
    EXPECT_EQ(lp.costs_.rows(), 4);
    EXPECT_EQ(lp.tableau_.rows(), 3);
    EXPECT_EQ(lp.tableau_.cols(), 6);
    EXPECT_EQ(lp.inBasis_.size(), 5);
    EXPECT_EQ(lp.lastLeaving_, -1);
    EXPECT_EQ(lp.lastEntering_, -1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lp.duals_[i], 0.0);
}

// The two-bar truss of the GLPK holder's tests: as many columns as rows, so the start basis is the only one;
// it is solved once, unperturbed whatever the seed, and no exchange is tried.
TEST(SimplexModified, SquareProgrammeIsSolvedOnceExactly) {
    SimplexModified lp(2, 2, 4, true);
    for (int j = 0; j < 2; ++j) {
        lp.costs_[0][j] = 5.0 / 2.0;
        lp.costs_[1][j] = 5.0 / 4.0;
    }
    lp.rowUpper_[0] = 0.0;
    lp.rowUpper_[1] = 16.0;
    // The free joint is the first end of both bars: minus their directions (-0.6, 0.8) and (-0.6, -0.8).
    setEntries(lp, {{1, 1, 0.6}, {2, 1, -0.8}, {1, 2, 0.6}, {2, 2, 0.8}});
    lp.IniciarSimplex(7);
    ASSERT_FALSE(lp.error_);
    // The largest pivot first: bar 1 in row 2. No perturbation (it would be 1e-10 of 16).
    EXPECT_EQ(lp.basis_[1], 0);
    EXPECT_DOUBLE_EQ(lp.tableau_[1][2], -10.0);
    EXPECT_DOUBLE_EQ(lp.tableau_[0][2], 10.0);
    EXPECT_FALSE(lp.CambiarBase());
    lp.ResolverSimplex();
    ASSERT_FALSE(lp.error_);
    EXPECT_DOUBLE_EQ(lp.solution_[0], -10.0);
    EXPECT_DOUBLE_EQ(lp.solution_[1], 10.0);
    EXPECT_DOUBLE_EQ(lp.objective_, 37.5);
    EXPECT_EQ(lp.lastEntering_, -1);
}

// From the default start (the last columns, b and c) one exchange reaches the optimum: with equal costs the
// strut a replaces c; with compression four times dearer the tie c stays and the strut a replaces b.
TEST(SimplexModified, ExchangesReachTheCantileversOptimum) {
    const struct {
        double kc;
        int leaving, entering;
        double a, b, c;
    } cases[] = {{1.0, 2, 0, -2.0, 2.0 * std::sqrt(2.0), 0.0}, {4.0, 1, 0, -2.0 / 3.0, 0.0, 2.0 * std::sqrt(10.0) / 3.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kc);
        Cantilever p(1.0, c.kc);
        EXPECT_EQ(p.lp.initialBasis_[0], 1);
        EXPECT_EQ(p.lp.initialBasis_[1], 2);
        p.lp.IniciarSimplex(1);
        ASSERT_FALSE(p.lp.error_);
        ASSERT_TRUE(p.lp.CambiarBase());
        EXPECT_EQ(p.lp.lastLeaving_, c.leaving);
        EXPECT_EQ(p.lp.lastEntering_, c.entering);
        EXPECT_TRUE(p.lp.inBasis_[c.entering]);
        EXPECT_FALSE(p.lp.inBasis_[c.leaving]);
        EXPECT_FALSE(p.lp.CambiarBase());
        p.lp.ResolverSimplex();
        ASSERT_FALSE(p.lp.error_);
        EXPECT_NEAR(p.lp.solution_[0], c.a, 1e-14);
        EXPECT_NEAR(p.lp.solution_[1], c.b, 1e-14);
        EXPECT_NEAR(p.lp.solution_[2], c.c, 1e-14);
        const double mass = std::fabs(c.a) * c.kc + c.b * std::sqrt(2.0) + c.c * std::sqrt(10.0);
        EXPECT_NEAR(p.lp.objective_, mass, 1e-13);
    }
}

// The exchange that would undo the last one is passed over even where it lowers the cost: from the basis
// a, b with compression dear, c entering for b is the best step; marked as the undoing of the last step it
// is not taken.
TEST(SimplexModified, LastExchangeIsNeverUndone) {
    Cantilever free(1.0, 4.0), marked(1.0, 4.0);
    for (Cantilever* p : {&free, &marked}) {
        p->lp.initialBasis_[0] = 0;
        p->lp.initialBasis_[1] = 1;
        p->lp.IniciarSimplex(0);
        ASSERT_FALSE(p->lp.error_);
    }
    ASSERT_TRUE(free.lp.CambiarBase());
    EXPECT_EQ(free.lp.lastLeaving_, 1);
    EXPECT_EQ(free.lp.lastEntering_, 2);

    marked.lp.lastLeaving_ = 2;    // as if c had just left ...
    marked.lp.lastEntering_ = 1;   // ... for b
    // No other exchange lowers the cost: the basis stays a, b at its cost 4 x 2 + 2 sqrt(2) x sqrt(2).
    EXPECT_FALSE(marked.lp.CambiarBase());
    EXPECT_EQ(marked.lp.basis_[0], 0);
    EXPECT_EQ(marked.lp.basis_[1], 1);
    EXPECT_DOUBLE_EQ(marked.lp.objective_, 12.0);
}

// One row x0 + x1 + x2 = 1, x0 basic at cost 3, x1 and x2 at cost 1: two equal improvements; the lower
// column wins.
TEST(SimplexModified, FirstOfEqualExchangesWins) {
    SimplexModified lp(3, 1, 3, true);
    const double costs[3] = {3.0, 1.0, 1.0};
    for (int j = 0; j < 3; ++j) lp.costs_[0][j] = lp.costs_[1][j] = costs[j];
    lp.rowUpper_[0] = 1.0;
    setEntries(lp, {{1, 1, 1.0}, {1, 2, 1.0}, {1, 3, 1.0}});
    lp.initialBasis_[0] = 0;
    lp.IniciarSimplex(0);
    ASSERT_FALSE(lp.error_);
    EXPECT_EQ(lp.objective_, 3.0);
    lp.ResolverSimplex();
    EXPECT_EQ(lp.basis_[0], 1);
    EXPECT_EQ(lp.solution_[1], 1.0);
    EXPECT_EQ(lp.solution_[2], 0.0);
    EXPECT_EQ(lp.objective_, 1.0);
}

// A seeded start shifts every right-hand side up by at most 1e-10 of the largest; the values at the end come
// from the unperturbed system on the final basis.
TEST(SimplexModified, PerturbedStartAndUnperturbedEnd) {
    Cantilever p(1.0, 1.0);
    p.lp.LlenarMatrizCoeficientes(3);
    bool moved = false;
    for (int i = 0; i < 2; ++i) {
        const double shift = p.lp.tableau_[i][3] - p.lp.rowUpper_[i];
        EXPECT_GE(shift, 0.0);
        EXPECT_LE(shift, 2.0 * 1e-10);
        moved = moved || shift > 0.0;
    }
    EXPECT_TRUE(moved);
    p.lp.LlenarMatrizCoeficientes(0);
    EXPECT_EQ(p.lp.tableau_[1][3], -2.0);

    p.lp.IniciarSimplex(3);
    ASSERT_FALSE(p.lp.error_);
    p.lp.ResolverSimplex();
    ASSERT_FALSE(p.lp.error_);
    EXPECT_DOUBLE_EQ(p.lp.solution_[0], -2.0);
    EXPECT_DOUBLE_EQ(p.lp.solution_[1], 2.0 * std::sqrt(2.0));
    EXPECT_EQ(p.lp.solution_[2], 0.0);
}

TEST(SimplexModified, CostTable) {
    SimplexModified linear(1, 1, 0, true), curved(1, 1, 0, false);
    for (SimplexModified* lp : {&linear, &curved}) {
        lp->costs_[0][0] = 2.0;
        lp->costs_[1][0] = 3.0;
        lp->costs_[2][0] = 5.0;
        lp->costs_[3][0] = 7.0;
        lp->columnLimits_[0] = 4.0;
    }
    const struct {
        SimplexModified* lp;
        double x, cost;
    } cases[] = {
        {&linear, 1.5, 3.0},  {&linear, 0.0, 0.0},  {&linear, -2.0, 6.0},   // c0 x; -c1 x
        {&curved, 1.5, 3.0},  {&curved, -1.0, 5.0}, {&curved, -2.25, 7.5},  // c2 sqrt(-x) below the limit
        {&curved, -4.0, 19.0}, {&curved, -5.0, 22.0},                       // c3 - c1 x from it on
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.lp->CostoVariable(0, c.x), c.cost) << c.x;

    // Floors, by sign, once the first floor is given; a second floor alone is none.
    linear.minimumCosts_[1][0] = 100.0;
    EXPECT_EQ(linear.CostoVariable(0, -1.0), 3.0);
    linear.minimumCosts_[0][0] = 10.0;
    const double floored[][2] = {{0.0, 10.0}, {1.0, 10.0}, {6.0, 12.0}, {-1.0, 100.0}, {-40.0, 120.0}};
    for (const auto& f : floored) EXPECT_EQ(linear.CostoVariable(0, f[0]), f[1]) << f[0];
}

// A basis that cannot be solved is an error flag, never a throw: parallel columns (a zero pivot), pivots
// spread by more than 1e12, or a start basis naming no column of the programme.
TEST(SimplexModified, UnsolvableBasisSetsTheErrorFlag) {
    {
        SimplexModified lp(3, 2, 4, true);
        lp.rowUpper_[0] = lp.rowUpper_[1] = 1.0;
        setEntries(lp, {{1, 2, 1.0}, {2, 2, 2.0}, {1, 3, 2.0}, {2, 3, 4.0}});
        lp.IniciarSimplex(1);
        EXPECT_TRUE(lp.error_);
    }
    {
        SimplexModified lp(2, 2, 2, true);
        lp.rowUpper_[0] = lp.rowUpper_[1] = 1.0;
        setEntries(lp, {{1, 1, 1.0}, {2, 2, 1e-13}});
        lp.IniciarSimplex(0);
        EXPECT_TRUE(lp.error_);
        lp.matrixValues_[1] = 1e-11;
        lp.IniciarSimplex(0);
        EXPECT_FALSE(lp.error_);
        EXPECT_DOUBLE_EQ(lp.tableau_[1][2], 1e11);
    }
    {
        // More rows than columns: the default start basis begins before the first column.
        SimplexModified lp(1, 2, 1, true);
        lp.rowUpper_[0] = lp.rowUpper_[1] = 1.0;
        setEntries(lp, {{1, 1, 1.0}});
        EXPECT_EQ(lp.initialBasis_[0], -1);
        lp.IniciarSimplex(0);
        EXPECT_TRUE(lp.error_);
    }
}

// The trusses of the topology tests, as the force formulation writes them: the own solver, started from a
// statically determinate set of bars, reaches the optimum that GLPK finds for the same programme with each
// force split into a tension and a compression part, and the mass of the displacement programme.
TEST(SimplexModified, SameOptimumAsTheGlpkHolderOnTheTopologyTestsTrusses) {
    const std::vector<std::vector<Joint>> trusses = {
        {{0, 0, true, true}, {2, 0, true, true}, {1, 0.75, false, false, 0, -3}},
        {{0, 0, true, true}, {0, 1, true, true}, {0, 3, true, true}, {1, 0, false, false, 0, -2}},
        {{0, 0, true, true}, {0, 1, true, true}, {1, 0, false, false, 0.25, -1.5}, {1, 1}},
        {{-1, 1, true, true}, {0, 1, true, true}, {1, 1, true, true}, {0, 0, false, false, 0, -100}},
        {{0, 0, true, true}, {3, 0, false, true}, {0, 2.1, true, false}, {1, 1.3, false, false, 0.5, -1}, {2.2, 0.7}},
    };
    Steel dear;
    dear.densityC = 15700.0;
    dear.stressC = 130.0;
    for (const Steel& steel : {Steel(), dear}) {
        for (size_t t = 0; t < trusses.size(); ++t) {
            SCOPED_TRACE(t);
            Truss displacements(trussText(trusses[t], steel, 10));
            displacements.optimization->initialize();
            displacements.optimization->optimizeTopology();
            const double mass = displacements.optimization->objective_;

            // The force programme as the alternative formulation fills it.
            Truss forces(trussText(trusses[t], steel, 10));
            kelo::OptimizationPedersen pedersen(&forces.model);
            pedersen.initialize();
            pedersen.optimizeTopology();
            ASSERT_NE(pedersen.simplex_, nullptr);
            auto& lp = static_cast<SimplexModified&>(*pedersen.simplex_);

            // Started from a determinate set built bar by bar from the supports.
            kelo::FemQor& model = forces.model;
            for (int i = 0; i < model.nodes_.size(); ++i) model.nodes_[i]->active_ = true;
            model.GradosLibertad(1);
            kelo::Vector<kelo::Element*> list(model.freeDofs_, nullptr);
            ASSERT_FALSE(pedersen.DeterminarTopologiaIsostatica(list));
            int placed = 0;
            for (int j = 0; j < model.elements_.size(); ++j)
                for (int e = 0; e < list.size(); ++e)
                    if (list[e] == model.elements_[j]) {
                        lp.initialBasis_[placed++] = j;
                        break;
                    }
            ASSERT_EQ(placed, lp.rows_);
            lp.IniciarSimplex(1);
            ASSERT_FALSE(lp.error_);
            lp.ResolverSimplex();
            ASSERT_FALSE(lp.error_);

            kelo::SimplexSparse glpk(2 * lp.columns_, lp.rows_, 2 * lp.nonZeros_);
            for (int j = 0; j < lp.columns_; ++j) {
                glpk.costs_[0][2 * j] = lp.costs_[0][j];
                glpk.costs_[0][2 * j + 1] = lp.costs_[1][j];
                for (int s = 0; s < 2; ++s) {
                    glpk.columnTypes_[2 * j + s] = 2;
                    glpk.columnLower_[2 * j + s] = 0.0;
                }
            }
            for (int i = 0; i < lp.rows_; ++i) {
                glpk.rowTypes_[i] = 0;
                glpk.rowUpper_[i] = lp.rowUpper_[i];
            }
            for (int k = 0; k < lp.nonZeros_; ++k)
                for (int s = 0; s < 2; ++s) {
                    glpk.matrixRows_[2 * k + s] = lp.matrixRows_[k];
                    glpk.matrixColumns_[2 * k + s] = 2 * lp.matrixColumns_[k] - 1 + s;
                    glpk.matrixValues_[2 * k + s] = s == 0 ? lp.matrixValues_[k] : -lp.matrixValues_[k];
                }
            glpk.IniciarSimplex(1);
            glpk.ResolverSimplex();
            ASSERT_FALSE(glpk.error_);

            EXPECT_TRUE(close(lp.objective_, glpk.objective_));
            EXPECT_TRUE(close(lp.objective_, mass));
            const double scale = 1.0 + std::fabs(lp.rowUpper_[0]) + std::fabs(lp.rowUpper_[lp.rows_ - 1]);
            for (int j = 0; j < lp.columns_; ++j)
                EXPECT_NEAR(lp.solution_[j], glpk.solution_[2 * j] - glpk.solution_[2 * j + 1], 1e-9 * scale) << j;
        }
    }
}

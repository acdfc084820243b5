#include "truss/Simplex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

constexpr double NONE = 2147483647.0;

struct Entry {
    int row;
    int column;
    double value;
};

// Fills the holder's triplets in the given order.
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

// A base holder with several cost rows, to see the layout the constructor gives.
class TableauHolder : public kelo::Simplex {
public:
    TableauHolder(int columns, int rows, int nonZeros) : Simplex(columns, rows, nonZeros, 4) {}
    void IniciarSimplex(int) override {}
    void ResolverSimplex() override {}
};

TEST(Simplex, ConstructorLaysOutEveryArray) {
    kelo::SimplexSparse lp(5, 3, 7);
    EXPECT_EQ(lp.columns_, 5);
    EXPECT_EQ(lp.rows_, 3);
    EXPECT_EQ(lp.nonZeros_, 7);
    EXPECT_EQ(lp.costs_.rows(), 1);
    EXPECT_EQ(lp.costs_[0].size(), 5);
    for (const kelo::Vector<double>* v : {&lp.columnLower_, &lp.columnUpper_, &lp.columnLimits_, &lp.solution_})
        EXPECT_EQ(v->size(), 5);
    EXPECT_EQ(lp.columnTypes_.size(), 5);
    for (const kelo::Vector<double>* v : {&lp.rowLower_, &lp.rowUpper_, &lp.duals_}) EXPECT_EQ(v->size(), 3);
    for (const kelo::Vector<int>* v : {&lp.rowTypes_, &lp.initialBasis_, &lp.basis_}) EXPECT_EQ(v->size(), 3);
    EXPECT_EQ(lp.matrixRows_.size(), 7);
    EXPECT_EQ(lp.matrixColumns_.size(), 7);
    EXPECT_EQ(lp.matrixValues_.size(), 7);
    EXPECT_EQ(lp.minimumCosts_.rows(), 2);
    for (int r = 0; r < 2; ++r) {
        ASSERT_EQ(lp.minimumCosts_[r].size(), 5);
        for (int j = 0; j < 5; ++j) EXPECT_EQ(lp.minimumCosts_[r][j], 0.0);
    }
    for (int j = 0; j < 5; ++j) EXPECT_EQ(lp.columnLimits_[j], 2147483647.0);
    // The initial basis is made of the last columns.
    EXPECT_EQ(lp.initialBasis_[0], 2);
    EXPECT_EQ(lp.initialBasis_[1], 3);
    EXPECT_EQ(lp.initialBasis_[2], 4);

    TableauHolder tableau(2, 4, 0);
    EXPECT_EQ(tableau.costs_.rows(), 4);
    EXPECT_EQ(tableau.costs_[3].size(), 2);
    EXPECT_EQ(tableau.matrixRows_.size(), 0);
    EXPECT_EQ(tableau.initialBasis_[0], -2);
    EXPECT_EQ(tableau.initialBasis_[3], 1);
}

TEST(Simplex, IniciarSimplexSetsTheUnusedBoundsToTheirSentinels) {
    kelo::SimplexSparse lp(4, 2, 0);
    for (int j = 0; j < 4; ++j) {
        lp.columnTypes_[j] = j;
        lp.columnLower_[j] = -1.5;
        lp.columnUpper_[j] = 2.5;
    }
    lp.rowTypes_[0] = 0;
    lp.rowLower_[0] = -8.0;
    lp.rowUpper_[0] = 3.0;
    lp.rowTypes_[1] = 3;
    lp.rowLower_[1] = -8.0;
    lp.rowUpper_[1] = 3.0;
    lp.error_ = true;
    lp.IniciarSimplex(1);

    EXPECT_EQ(lp.columnLower_[0], NONE);
    EXPECT_EQ(lp.columnUpper_[0], -NONE);
    EXPECT_EQ(lp.columnLower_[1], NONE);
    EXPECT_EQ(lp.columnUpper_[1], 2.5);
    EXPECT_EQ(lp.columnLower_[2], -1.5);
    EXPECT_EQ(lp.columnUpper_[2], -NONE);
    EXPECT_EQ(lp.columnLower_[3], -1.5);
    EXPECT_EQ(lp.columnUpper_[3], 2.5);
    // An equality row sits at its upper value; other rows keep their bounds.
    EXPECT_EQ(lp.rowLower_[0], 3.0);
    EXPECT_EQ(lp.rowUpper_[0], 3.0);
    EXPECT_EQ(lp.rowLower_[1], -8.0);
    EXPECT_FALSE(lp.error_);
}

// min -10 x1 - 6 x2 - 4 x3 with x >= 0 and three rows bounded above.
TEST(Simplex, ClassicThreeByThreeProgrammeGivesItsPrimalAndDualValues) {
    kelo::SimplexSparse lp(3, 3, 9);
    const double costs[3] = {-10.0, -6.0, -4.0};
    for (int j = 0; j < 3; ++j) {
        lp.costs_[0][j] = costs[j];
        lp.columnTypes_[j] = 2;
        lp.columnLower_[j] = 0.0;
    }
    const double limits[3] = {100.0, 600.0, 300.0};
    for (int i = 0; i < 3; ++i) {
        lp.rowTypes_[i] = 1;
        lp.rowUpper_[i] = limits[i];
    }
    setEntries(lp, {{1, 1, 1.0}, {1, 2, 1.0}, {1, 3, 1.0}, {2, 1, 10.0}, {2, 2, 4.0}, {2, 3, 5.0},
                    {3, 1, 2.0}, {3, 2, 2.0}, {3, 3, 6.0}});
    lp.IniciarSimplex(1);
    lp.ResolverSimplex();

    ASSERT_FALSE(lp.error_);
    EXPECT_DOUBLE_EQ(lp.objective_, -2200.0 / 3.0);
    EXPECT_DOUBLE_EQ(lp.solution_[0], 100.0 / 3.0);
    EXPECT_DOUBLE_EQ(lp.solution_[1], 200.0 / 3.0);
    EXPECT_DOUBLE_EQ(lp.solution_[2], 0.0);
    EXPECT_DOUBLE_EQ(lp.duals_[0], -10.0 / 3.0);
    EXPECT_DOUBLE_EQ(lp.duals_[1], -2.0 / 3.0);
    EXPECT_DOUBLE_EQ(lp.duals_[2], 0.0);

    // A reused holder refilled with the same programme gives the same answer.
    lp.solution_[0] = 0.0;
    lp.IniciarSimplex(1);
    lp.ResolverSimplex();
    ASSERT_FALSE(lp.error_);
    EXPECT_DOUBLE_EQ(lp.solution_[0], 100.0 / 3.0);
}

// A holder solved, refilled with other costs (as the perturbed pass of the topology step is) or other data, and
// solved again answers bit for bit as a new holder of the changed programme: nothing of the last solve is kept.
TEST(Simplex, SolvedAgainAfterAChangeAnswersAsANewHolder) {
    struct Programme {
        double costs[3] = {-10.0, -6.0, -4.0};
        double limits[3] = {100.0, 600.0, 300.0};
        double entry22 = 4.0;
    };
    auto fill = [](kelo::SimplexSparse& lp, const Programme& p) {
        for (int j = 0; j < 3; ++j) {
            lp.costs_[0][j] = p.costs[j];
            lp.columnTypes_[j] = 2;
            lp.columnLower_[j] = 0.0;
        }
        for (int i = 0; i < 3; ++i) {
            lp.rowTypes_[i] = 1;
            lp.rowUpper_[i] = p.limits[i];
        }
        setEntries(lp, {{1, 1, 1.0}, {1, 2, 1.0}, {1, 3, 1.0}, {2, 1, 10.0}, {2, 2, p.entry22}, {2, 3, 5.0},
                        {3, 1, 2.0}, {3, 2, 2.0}, {3, 3, 6.0}});
        lp.IniciarSimplex(1);
    };
    struct Case {
        const char* name;
        void (*change)(Programme&);
    } cases[] = {
        {"costs only", [](Programme& p) { p.costs[0] -= 1e-6, p.costs[2] -= 3.0; }},
        {"a row bound too", [](Programme& p) { p.costs[1] -= 1.0, p.limits[0] = 80.0; }},
        {"an entry too", [](Programme& p) { p.costs[1] -= 1.0, p.entry22 = 3.0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kelo::SimplexSparse kept(3, 3, 9), fresh(3, 3, 9);
        Programme p;
        fill(kept, p);
        kept.ResolverSimplex();
        ASSERT_FALSE(kept.error_);
        c.change(p);
        fill(kept, p);
        kept.ResolverSimplex();
        fill(fresh, p);
        fresh.ResolverSimplex();
        ASSERT_FALSE(kept.error_);
        ASSERT_FALSE(fresh.error_);
        EXPECT_EQ(kept.objective_, fresh.objective_);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(kept.solution_[j], fresh.solution_[j]) << j;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(kept.duals_[i], fresh.duals_[i]) << i;
    }
}

// Two bars from the free joint (0, 0) to the supports (-3, 4) and (-3, -4), length 5, loaded by (0, 16):
// bar 1 carries -10 (compression), bar 2 carries +10 (tension). Allowable stresses 2 in tension and 4 in
// compression, densities 1: the lightest truss weighs 10·5/4 + 10·5/2 = 37.5.
const double COS1[2] = {-0.6, 0.8};
const double COS2[2] = {-0.6, -0.8};
const double LOAD[2] = {0.0, 16.0};

// In joint displacements, as the topology step writes it: free columns with cost -P, one double-bounded strain
// row per bar; the bar force is -dual / length.
TEST(Simplex, TwoBarTrussInDisplacementsGivesTheForcesAsDuals) {
    kelo::SimplexSparse lp(2, 2, 4);
    for (int j = 0; j < 2; ++j) {
        lp.costs_[0][j] = -LOAD[j];
        lp.columnTypes_[j] = 0;
    }
    for (int i = 0; i < 2; ++i) {
        lp.rowTypes_[i] = 3;
        lp.rowLower_[i] = -1.0 / 4.0;
        lp.rowUpper_[i] = 1.0 / 2.0;
    }
    // The free joint is the first end of both bars: -cos / L, column by column.
    setEntries(lp, {{1, 1, -COS1[0] / 5.0}, {2, 1, -COS2[0] / 5.0}, {1, 2, -COS1[1] / 5.0}, {2, 2, -COS2[1] / 5.0}});
    lp.IniciarSimplex(1);
    lp.ResolverSimplex();

    ASSERT_FALSE(lp.error_);
    EXPECT_NEAR(lp.objective_, -37.5, 1e-12);
    EXPECT_NEAR(lp.duals_[0], 50.0, 1e-12);    // at the lower bound: compression
    EXPECT_NEAR(lp.duals_[1], -50.0, 1e-12);   // at the upper bound: tension
    EXPECT_NEAR(-lp.duals_[0] / 5.0, -10.0, 1e-13);
    EXPECT_NEAR(-lp.duals_[1] / 5.0, 10.0, 1e-13);
    EXPECT_NEAR(lp.solution_[0], 0.125 / 0.12, 1e-12);
    EXPECT_NEAR(lp.solution_[1], 2.34375, 1e-12);
}

// In forces: each force split into a tension and a compression part (both >= 0), costed L/σ, with the
// equilibrium of the free joint as equality rows; the duals are then the joint's displacements, negated.
TEST(Simplex, TwoBarTrussInSplitForcesWithEqualityRows) {
    kelo::SimplexSparse lp(4, 2, 8);
    const double cost[4] = {5.0 / 2.0, 5.0 / 4.0, 5.0 / 2.0, 5.0 / 4.0};   // N1+, N1-, N2+, N2-
    for (int j = 0; j < 4; ++j) {
        lp.costs_[0][j] = cost[j];
        lp.columnTypes_[j] = 2;
        lp.columnLower_[j] = 0.0;
        lp.columnUpper_[j] = 99.0;   // not used by type 2
    }
    for (int i = 0; i < 2; ++i) {
        lp.rowTypes_[i] = 0;
        lp.rowLower_[i] = 1234.0;   // replaced by the upper value
        lp.rowUpper_[i] = -LOAD[i];
    }
    setEntries(lp, {{1, 1, COS1[0]}, {2, 1, COS1[1]}, {1, 2, -COS1[0]}, {2, 2, -COS1[1]},
                    {1, 3, COS2[0]}, {2, 3, COS2[1]}, {1, 4, -COS2[0]}, {2, 4, -COS2[1]}});
    lp.IniciarSimplex(1);
    lp.ResolverSimplex();

    ASSERT_FALSE(lp.error_);
    EXPECT_NEAR(lp.objective_, 37.5, 1e-12);
    EXPECT_NEAR(lp.solution_[0], 0.0, 1e-12);
    EXPECT_NEAR(lp.solution_[1], 10.0, 1e-12);
    EXPECT_NEAR(lp.solution_[2], 10.0, 1e-12);
    EXPECT_NEAR(lp.solution_[3], 0.0, 1e-12);
    EXPECT_NEAR(lp.duals_[0], -0.125 / 0.12, 1e-12);
    EXPECT_NEAR(lp.duals_[1], -2.34375, 1e-12);
}

// One column x with a single row x (entry 1); checks what the holder makes of column and row types.
struct OneColumn {
    kelo::SimplexSparse lp{1, 1, 1};
    OneColumn(double cost, int columnType, double lower, double upper, int rowType, double rowLower,
              double rowUpper) {
        lp.costs_[0][0] = cost;
        lp.columnTypes_[0] = columnType;
        lp.columnLower_[0] = lower;
        lp.columnUpper_[0] = upper;
        lp.rowTypes_[0] = rowType;
        lp.rowLower_[0] = rowLower;
        lp.rowUpper_[0] = rowUpper;
        lp.matrixRows_[0] = 1;
        lp.matrixColumns_[0] = 1;
        lp.matrixValues_[0] = 1.0;
        lp.IniciarSimplex(1);
        lp.ResolverSimplex();
    }
};

TEST(Simplex, HolderTypesBoundTheColumnsAndRowsAsDeclared) {
    // Type 1 is bounded above only, whatever lower bound was there: the row's -3 is reached, not 5.
    OneColumn upperOnly(1.0, 1, 5.0, 7.0, 2, -3.0, 0.0);
    ASSERT_FALSE(upperOnly.lp.error_);
    EXPECT_DOUBLE_EQ(upperOnly.lp.solution_[0], -3.0);
    // Type 3 with equal bounds is a fixed column (a double bound with equal ends would be refused).
    OneColumn fixed(-1.0, 3, 2.0, 2.0, 4, 0.0, 0.0);
    ASSERT_FALSE(fixed.lp.error_);
    EXPECT_DOUBLE_EQ(fixed.lp.solution_[0], 2.0);
    // An equality row holds the column at the row's upper value.
    OneColumn equality(1.0, 0, 0.0, 0.0, 0, -50.0, 6.5);
    ASSERT_FALSE(equality.lp.error_);
    EXPECT_DOUBLE_EQ(equality.lp.solution_[0], 6.5);
    EXPECT_DOUBLE_EQ(equality.lp.duals_[0], 1.0);
    // Rows of type 4 and -1 are free: min -x with x <= 10 from the column alone.
    for (int type : {4, -1}) {
        OneColumn freeRow(-1.0, 1, 0.0, 10.0, type, 1.0, 2.0);
        ASSERT_FALSE(freeRow.lp.error_) << type;
        EXPECT_DOUBLE_EQ(freeRow.lp.solution_[0], 10.0) << type;
    }
}

TEST(Simplex, InfeasibleOrUnboundedProgrammeIsAFailure) {
    // x >= 0 and x <= -1.
    OneColumn infeasible(1.0, 2, 0.0, 0.0, 1, 0.0, -1.0);
    EXPECT_TRUE(infeasible.lp.error_);
    // min -x with x >= 0 and nothing above.
    OneColumn unbounded(-1.0, 2, 0.0, 0.0, 2, 0.0, 0.0);
    EXPECT_TRUE(unbounded.lp.error_);
    // The same holder solves again once the programme is sound, and the flag clears.
    unbounded.lp.rowTypes_[0] = 3;
    unbounded.lp.rowUpper_[0] = 4.0;
    unbounded.lp.IniciarSimplex(1);
    unbounded.lp.ResolverSimplex();
    EXPECT_FALSE(unbounded.lp.error_);
    EXPECT_DOUBLE_EQ(unbounded.lp.solution_[0], 4.0);
}

TEST(Simplex, ProgrammeWithoutColumnsOrRowsFailsWithoutReachingTheSolver) {
    kelo::SimplexSparse noColumns(0, 1, 0);
    noColumns.rowTypes_[0] = 3;
    noColumns.rowLower_[0] = 0.0;
    noColumns.rowUpper_[0] = 1.0;
    noColumns.IniciarSimplex(1);
    noColumns.ResolverSimplex();
    EXPECT_TRUE(noColumns.error_);

    kelo::SimplexSparse noRows(2, 0, 0);
    for (int j = 0; j < 2; ++j) {
        noRows.costs_[0][j] = 1.0;
        noRows.columnTypes_[j] = 2;
        noRows.columnLower_[j] = 0.0;
    }
    noRows.IniciarSimplex(1);
    noRows.ResolverSimplex();
    EXPECT_TRUE(noRows.error_);
}

}  // namespace

#include "kelo/core/MatrixCsr.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Csr = kelo::MatrixCsr<double>;

struct Term {
    int i, j;
    double x;
};

struct Entry {
    int column;
    double value;
};

using Rows = std::vector<std::vector<Entry>>;

kelo::Vector<int> reservations(const std::vector<int>& counts) {
    kelo::Vector<int> v(static_cast<int>(counts.size()));
    for (int r = 0; r < v.size(); ++r) v[r] = counts[r];
    return v;
}

void build(Csr& m, const std::vector<int>& counts, const std::vector<Term>& terms) {
    m.resize(reservations(counts));
    for (const Term& t : terms) m.add(t.i, t.j, t.x);
}

// The entries in use of every row, read from the row's first slot.
Rows entries(const Csr& m) {
    Rows rows(m.rows_);
    for (int r = 0; r < m.rows_; ++r)
        for (long long q = m.rowStart_[r]; q < m.rowStart_[r] + m.used_[r]; ++q)
            rows[r].push_back({m.slotColumn_[q], m.slotValue_[q]});
    return rows;
}

void expectRows(const Rows& actual, const Rows& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r) {
        ASSERT_EQ(actual[r].size(), expected[r].size()) << "row " << r;
        for (size_t k = 0; k < expected[r].size(); ++k) {
            EXPECT_EQ(actual[r][k].column, expected[r][k].column) << "row " << r << " entry " << k;
            EXPECT_DOUBLE_EQ(actual[r][k].value, expected[r][k].value) << "row " << r << " entry " << k;
        }
    }
}

// What a reader of a finished matrix relies on: rows full, starts consistent, the closing slot (0, 0.0).
void expectFinished(const Csr& m) {
    long long total = 0;
    for (int r = 0; r < m.rows_; ++r) {
        EXPECT_EQ(m.rowStart_[r + 1] - m.rowStart_[r], m.used_[r]) << "row " << r;
        total += m.used_[r];
    }
    EXPECT_EQ(m.count_, total);
    EXPECT_EQ(m.rowStart_[0], 0);
    EXPECT_EQ(m.rowStart_[m.rows_], m.count_);
    EXPECT_EQ(m.slotColumn_[m.count_], 0);
    EXPECT_EQ(m.slotValue_[m.count_], 0.0);
}

TEST(MatrixCsr, StartsEmpty) {
    Csr m;
    EXPECT_EQ(m.rows_, 0);
    EXPECT_EQ(m.count_, 0);
    EXPECT_EQ(m.rowStart_, nullptr);
    EXPECT_EQ(m.slotColumn_, nullptr);
    EXPECT_EQ(m.slotValue_, nullptr);
    EXPECT_EQ(m.used_.size(), 0);
}

TEST(MatrixCsr, ResizeReservesFreeSlots) {
    Csr m;
    m.resize(reservations({2, 0, 3}));
    EXPECT_EQ(m.rows_, 3);
    EXPECT_EQ(m.count_, 5);
    const long long starts[] = {0, 2, 2, 5};
    for (int r = 0; r <= 3; ++r) EXPECT_EQ(m.rowStart_[r], starts[r]);
    for (int q = 0; q <= 5; ++q) EXPECT_EQ(m.slotColumn_[q], INT_MAX) << q;  // the extra slot too
    ASSERT_EQ(m.used_.size(), 3);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(m.used_[r], 0);

    m.resize(reservations({0, 0}));
    EXPECT_EQ(m.rows_, 2);
    EXPECT_EQ(m.count_, 0);
    EXPECT_EQ(m.slotColumn_[0], INT_MAX);
    expectRows(entries(m), {{}, {}});
}

struct AddCase {
    const char* name;
    std::vector<int> reservations;
    std::vector<Term> terms;
    Rows assembled;  // entries in use before compacting
};

TEST(MatrixCsr, AddKeepsColumnsSortedAndSumsRepeats) {
    const AddCase cases[] = {
        {"a repeated position is summed", {2}, {{0, 1, 2.5}, {0, 1, 4.0}}, {{{1, 6.5}}}},
        {"columns 5, 2, 9, 2 come out sorted", {4}, {{0, 5, 1}, {0, 2, 2}, {0, 9, 3}, {0, 2, 4}},
         {{{2, 6}, {5, 1}, {9, 3}}}},
        {"the first term of a row goes to its first slot", {1, 3}, {{1, 7, 1.0}, {0, 0, 2.0}},
         {{{0, 2.0}}, {{7, 1.0}}}},
        {"a zero creates an entry", {2}, {{0, 3, 0.0}}, {{{3, 0.0}}}},
        {"inserting before, between and after", {5},
         {{0, 4, 1}, {0, 0, 2}, {0, 8, 3}, {0, 6, 4}, {0, 2, 5}},
         {{{0, 2}, {2, 5}, {4, 1}, {6, 4}, {8, 3}}}},
        {"a full row still sums into its own entries", {2, 1},
         {{1, 0, 9}, {0, 1, 1}, {0, 3, 2}, {0, 3, 1}, {0, 1, 1}}, {{{1, 2}, {3, 3}}, {{0, 9}}}},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        Csr m;
        build(m, c.reservations, c.terms);
        expectRows(entries(m), c.assembled);
        m.compact();
        expectRows(entries(m), c.assembled);
        expectFinished(m);
    }
}

TEST(MatrixCsr, AddingBeyondTheReservationIsRefused) {
    // Row 0 is full with columns 1 and 3, and row 1 starts right after it with column 5. Without the check a
    // term at (0, 5) would land in row 1, and (0, 4) would shift row 1's entry away.
    for (int column : {0, 2, 4, 5}) {
        SCOPED_TRACE(column);
        Csr m;
        build(m, {2, 1}, {{0, 1, 1.0}, {0, 3, 2.0}, {1, 5, 7.0}});
        try {
            m.add(0, column, 10.0);
            FAIL() << "no error";
        } catch (const kelo::Error& e) {
            EXPECT_EQ(e.kind_, 4);
            EXPECT_EQ(e.message_, "Error en asignación de memoria: Matriz CSR con 2 filas y 3 elementos");
            EXPECT_EQ(e.object_, nullptr);
        }
        expectRows(entries(m), {{{1, 1.0}, {3, 2.0}}, {{5, 7.0}}});
        m.add(0, 3, 1.0);  // an existing entry still takes terms
        expectRows(entries(m), {{{1, 1.0}, {3, 3.0}}, {{5, 7.0}}});
    }
    // A row without reservation takes nothing, whatever the next row's first column is.
    Csr m;
    build(m, {0, 1}, {{1, 2, 1.0}});
    EXPECT_THROW(m.add(0, 2, 1.0), kelo::Error);
    EXPECT_THROW(m.add(0, 0, 1.0), kelo::Error);
    expectRows(entries(m), {{}, {{2, 1.0}}});
    // After compacting, every row is full: new columns are refused, existing ones are summed.
    m.compact();
    EXPECT_THROW(m.add(1, 0, 1.0), kelo::Error);
    m.add(1, 2, 1.0);
    expectRows(entries(m), {{}, {{2, 2.0}}});
}

TEST(MatrixCsr, CompactClosesTheFreeSlots) {
    Csr m;
    build(m, {3, 2, 0, 4}, {{0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {3, 2, 4}, {3, 0, 5}});
    EXPECT_EQ(m.count_, 9);
    m.compact();
    EXPECT_EQ(m.count_, 5);
    const long long starts[] = {0, 1, 3, 3, 5};
    for (int r = 0; r <= 4; ++r) EXPECT_EQ(m.rowStart_[r], starts[r]) << r;
    expectRows(entries(m), {{{0, 1}}, {{0, 2}, {1, 3}}, {}, {{0, 5}, {2, 4}}});
    expectFinished(m);

    // Rows already full: only the closing slot changes.
    Csr full;
    build(full, {1, 1}, {{0, 0, 1}, {1, 1, 2}});
    EXPECT_EQ(full.slotColumn_[2], INT_MAX);
    full.compact();
    EXPECT_EQ(full.count_, 2);
    EXPECT_EQ(full.rowStart_[1], 1);
    expectFinished(full);
}

struct PruneCase {
    const char* name;
    double tolerance;
    std::vector<Term> terms;  // into rows of 3 reserved slots each, compacted before pruning
    Rows kept;
};

TEST(MatrixCsr, PruneDropsWhatIsNegligibleAgainstTheLargestEntry) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const PruneCase cases[] = {
        {"relative to the largest of the whole matrix, diagonals too", 1e-3,
         {{0, 0, 1e-4}, {0, 1, 5.0}, {1, 1, 2e-3}, {1, 0, -1000.0}, {2, 2, -1.5}, {2, 0, 0.5}},
         {{{1, 5.0}}, {{0, -1000.0}}, {{2, -1.5}}}},
        {"an entry equal to the threshold stays", 0.5, {{0, 0, 2.0}, {1, 1, -1.0}, {2, 2, 0.999}},
         {{{0, 2.0}}, {{1, -1.0}}, {}}},
        {"tolerance 0 drops nothing", 0.0, {{0, 0, 0.0}, {1, 1, 1e-300}, {2, 0, 1.0}},
         {{{0, 0.0}}, {{1, 1e-300}}, {{0, 1.0}}}},
        {"all zeros drop nothing", 0.1, {{0, 0, 0.0}, {2, 1, 0.0}}, {{{0, 0.0}}, {}, {{1, 0.0}}}},
        {"a NaN is kept and is not the largest", 0.1, {{0, 0, nan}, {0, 2, 0.05}, {1, 1, 1.0}},
         {{{0, nan}}, {{1, 1.0}}, {}}},
    };
    for (const PruneCase& c : cases) {
        SCOPED_TRACE(c.name);
        Csr m;
        build(m, {3, 3, 3}, c.terms);
        m.compact();
        m.prune(c.tolerance);
        Rows kept = entries(m);
        ASSERT_EQ(kept.size(), c.kept.size());
        for (size_t r = 0; r < kept.size(); ++r) {
            ASSERT_EQ(kept[r].size(), c.kept[r].size()) << "row " << r;
            for (size_t k = 0; k < kept[r].size(); ++k) {
                EXPECT_EQ(kept[r][k].column, c.kept[r][k].column);
                if (std::isnan(c.kept[r][k].value)) EXPECT_TRUE(std::isnan(kept[r][k].value));
                else EXPECT_DOUBLE_EQ(kept[r][k].value, c.kept[r][k].value);
            }
        }
        expectFinished(m);
    }
}

TEST(MatrixCsr, PruneKeepsTheFreeSlotsOfAnUncompactedMatrix) {
    Csr m;
    build(m, {3, 2}, {{0, 0, 1e-9}, {0, 1, 1.0}, {1, 1, 2.0}});
    m.prune(1e-6);
    EXPECT_EQ(m.count_, 4);
    EXPECT_EQ(m.rowStart_[1], 2);  // row 0 lost one entry, kept its one free slot
    EXPECT_EQ(m.rowStart_[2], 4);
    expectRows(entries(m), {{{1, 1.0}}, {{1, 2.0}}});
    EXPECT_EQ(m.slotColumn_[4], 0);
}

TEST(MatrixCsr, ClearEmptiesAndMayRelease) {
    Csr m;
    build(m, {2, 2}, {{0, 0, 1.0}, {1, 1, 2.0}});
    int* columns = m.slotColumn_;
    m.clear(false);
    EXPECT_EQ(m.rows_, 0);
    EXPECT_EQ(m.count_, 0);
    EXPECT_EQ(m.used_.size(), 0);
    EXPECT_EQ(m.used_.capacity(), 2);
    EXPECT_EQ(m.slotColumn_, columns);  // kept until the next resize

    build(m, {1}, {{0, 4, 3.0}});
    expectRows(entries(m), {{{4, 3.0}}});

    m.clear(true);
    EXPECT_EQ(m.rows_, 0);
    EXPECT_EQ(m.rowStart_, nullptr);
    EXPECT_EQ(m.slotColumn_, nullptr);
    EXPECT_EQ(m.slotValue_, nullptr);
    EXPECT_EQ(m.used_.capacity(), 0);
    EXPECT_EQ(m.used_.data_, nullptr);

    build(m, {1, 2}, {{1, 1, 1.0}, {1, 0, 2.0}});
    m.compact();
    expectRows(entries(m), {{}, {{0, 2.0}, {1, 1.0}}});
    expectFinished(m);
}

TEST(MatrixCsr, FailedResizeReportsTheSizesAndLeavesAnEmptyMatrix) {
    Csr m;
    build(m, {2}, {{0, 0, 1.0}});
    {
        kelo::AllocationLimit limit(UINT64_MAX, 2);  // the row starts and the columns, not the values
        try {
            m.resize(reservations({100000, 200000, 50000}));
            FAIL() << "no error";
        } catch (const kelo::Error& e) {
            EXPECT_EQ(e.kind_, 4);
            EXPECT_EQ(e.message_,
                      "Error en asignación de memoria: Matriz CSR con 3 filas y 350000 elementos (2800000 bytes)");
            EXPECT_EQ(e.object_, nullptr);
        }
    }
    EXPECT_EQ(m.rows_, 0);
    EXPECT_EQ(m.count_, 0);
    EXPECT_EQ(m.slotValue_, nullptr);
    EXPECT_EQ(m.rowStart_, nullptr);
    m.clear(false);
    build(m, {1}, {{0, 0, 5.0}});
    m.compact();
    expectRows(entries(m), {{{0, 5.0}}});

    // A count beyond the 32-bit range is summed and written in full.
    kelo::Vector<int> huge(3, INT_MAX);
    try {
        kelo::AllocationLimit limit(1u << 30);
        m.resize(huge);
        FAIL() << "no error";
    } catch (const kelo::Error& e) {
        EXPECT_EQ(e.message_,
                  "Error en asignación de memoria: Matriz CSR con 3 filas y 6442450941 elementos (51539607528 bytes)");
    }
}

}  // namespace

// Linear programmes solved ahead on worker threads: a solution handed out is bit for bit the one the holder
// would have computed itself, it is handed out only for the very programme solved, and a whole run whose
// candidates are solved ahead stores exactly what a run solving them one after the other stores.
#include "truss/SimplexAhead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "kelo/core/Error.h"
#include "optimization_run_support.h"
#include "optimization_test_support.h"
#include "truss/Simplex.h"

namespace {

using kelo::LinearProgramme;
using kelo::LinearSolution;
using kelo::Simplex;
using kelo::SimplexAhead;
using kelo::SimplexSparse;

struct Entry {
    int row, column;
    double value;
};

// A programme as a test writes it: the holder's arrays, filled and prepared for solving.
struct Programme {
    int columns, rows;
    std::vector<double> costs, again;   // again: the costs of a second solve (empty: none)
    std::vector<int> columnTypes;
    std::vector<double> columnLower;
    std::vector<int> rowTypes;
    std::vector<double> rowLower, rowUpper;
    std::vector<Entry> entries;

    void fill(SimplexSparse& lp, const std::vector<double>& c) const {
        for (int j = 0; j < columns; ++j) {
            lp.costs_[0][j] = c[j];
            lp.columnTypes_[j] = columnTypes[j];
            lp.columnLower_[j] = columnLower[j];
            lp.columnUpper_[j] = -2147483647.0;
        }
        for (int i = 0; i < rows; ++i) {
            lp.rowTypes_[i] = rowTypes[i];
            lp.rowLower_[i] = rowLower[i];
            lp.rowUpper_[i] = rowUpper[i];
        }
        for (std::size_t k = 0; k < entries.size(); ++k) {
            lp.matrixRows_[static_cast<int>(k)] = entries[k].row;
            lp.matrixColumns_[static_cast<int>(k)] = entries[k].column;
            lp.matrixValues_[static_cast<int>(k)] = entries[k].value;
        }
        lp.IniciarSimplex(1);
    }
    std::unique_ptr<SimplexSparse> holder(const std::vector<double>& c) const {
        auto lp = std::make_unique<SimplexSparse>(columns, rows, static_cast<int>(entries.size()));
        fill(*lp, c);
        return lp;
    }
    SimplexAhead::Task task() const {
        const auto lp = holder(costs);
        SimplexAhead::Task t;
        LinearProgramme& p = t.programme;
        auto copy = [](auto& to, const auto& from) { to.assign(from.data_, from.data_ + from.size()); };
        copy(p.values, lp->matrixValues_);
        copy(p.entryRows, lp->matrixRows_);
        copy(p.entryColumns, lp->matrixColumns_);
        copy(p.rowLower, lp->rowLower_);
        copy(p.rowUpper, lp->rowUpper_);
        copy(p.rowTypes, lp->rowTypes_);
        copy(p.costs, lp->costs_[0]);
        copy(p.columnLower, lp->columnLower_);
        copy(p.columnUpper, lp->columnUpper_);
        t.again = again;
        return t;
    }
};

// The classic three-product programme (maximise 10x + 6y + 4z under three capacities), scaled by k.
Programme classic(double k = 1.0) {
    Programme p{3, 3, {-10.0 * k, -6.0, -4.0}, {-10.0 * k - 1e-6, -6.0, -7.0}, {2, 2, 2}, {0.0, 0.0, 0.0},
                {1, 1, 1}, {0, 0, 0}, {100.0, 600.0, 300.0 * k}, {}};
    p.entries = {{1, 1, 1.0}, {1, 2, 1.0}, {1, 3, 1.0}, {2, 1, 10.0}, {2, 2, 4.0},
                 {2, 3, 5.0}, {3, 1, 2.0}, {3, 2, 2.0}, {3, 3, 6.0}};
    return p;
}

// A joint on three bars in displacements, as the topology step writes it: two free columns, one
// double-bounded strain row per bar. The middle bar is vertical and the load (k) straight down, so the joint
// may slide sideways at the optimum: which displacement comes back is the solver's choice. The second costs
// are the plain ones nudged as the perturbed pass nudges them.
Programme joint(double k = 1.0) {
    Programme p{2, 3, {0.0, k}, {-1e-8 * 0.38 * k, k - 1e-8 * 0.12 * k}, {0, 0}, {0.0, 0.0}, {3, 3, 3},
                {-1.0, -1.0, -1.0}, {1.0, 1.0, 1.0}, {}};
    p.entries = {{1, 1, 0.6 / 5}, {3, 1, -0.6 / 5}, {1, 2, -0.8 / 5}, {2, 2, -1.0 / 4}, {3, 2, -0.8 / 5}};
    return p;
}

// A load the bars cannot carry: nothing bounds the displacement along the only bar's normal.
Programme unbounded() {
    Programme p{2, 1, {-1.0, -1.0}, {-1.0, -2.0}, {0, 0}, {0.0, 0.0}, {3}, {-1.0}, {1.0}, {}};
    p.entries = {{1, 1, 1.0}};
    return p;
}

::testing::AssertionResult sameBits(const std::vector<double>& a, const double* b, std::size_t n) {
    if (a.size() != n) return ::testing::AssertionFailure() << a.size() << " values against " << n;
    if (n != 0 && std::memcmp(a.data(), b, n * sizeof(double)) != 0) return ::testing::AssertionFailure();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameBits(const LinearSolution& s, const Simplex& lp) {
    if (s.failed != lp.error_) return ::testing::AssertionFailure() << "failure " << s.failed << " " << lp.error_;
    if (std::memcmp(&s.objective, &lp.objective_, sizeof(double)) != 0)
        return ::testing::AssertionFailure() << "objective " << s.objective << " " << lp.objective_;
    if (!sameBits(s.primal, lp.solution_.data_, static_cast<std::size_t>(lp.solution_.size())))
        return ::testing::AssertionFailure() << "primal values";
    if (!sameBits(s.duals, lp.duals_.data_, static_cast<std::size_t>(lp.duals_.size())))
        return ::testing::AssertionFailure() << "duals";
    return ::testing::AssertionSuccess();
}

// What the holder gives for the plain costs, then for the second ones.
struct InTurn {
    std::unique_ptr<SimplexSparse> lp;
    LinearSolution first, second;
};
InTurn inTurn(const Programme& p) {
    InTurn r;
    r.lp = p.holder(p.costs);
    auto keep = [&r](LinearSolution& s) {
        s.failed = r.lp->error_;
        s.objective = r.lp->objective_;
        s.primal.assign(r.lp->solution_.data_, r.lp->solution_.data_ + r.lp->solution_.size());
        s.duals.assign(r.lp->duals_.data_, r.lp->duals_.data_ + r.lp->duals_.size());
    };
    r.lp->ResolverSimplex();
    keep(r.first);
    if (!r.first.failed && !p.again.empty()) {
        p.fill(*r.lp, p.again);
        r.lp->ResolverSimplex();
        keep(r.second);
    }
    return r;
}

bool bitsEqual(const LinearSolution& a, const LinearSolution& b) {
    return a.failed == b.failed && std::memcmp(&a.objective, &b.objective, sizeof(double)) == 0 &&
           a.primal == b.primal && a.duals == b.duals &&
           (a.primal.empty() || std::memcmp(a.primal.data(), b.primal.data(), a.primal.size() * 8) == 0) &&
           (a.duals.empty() || std::memcmp(a.duals.data(), b.duals.data(), a.duals.size() * 8) == 0);
}

struct WorkersScope {
    explicit WorkersScope(int n) { SimplexAhead::preset_ = n; }
    ~WorkersScope() { SimplexAhead::preset_ = -1; }
};

}  // namespace

// The solve a worker makes, and the second one, are those of the holder solving in turn, to the
// last bit, whatever thread runs them; a failed first solve has no second.
TEST(SimplexAhead, AnotherThreadSolvesToTheSameBitsAsTheHolder) {
    const struct {
        const char* name;
        Programme programme;
        bool fails;
    } cases[] = {{"classic", classic(), false}, {"degenerate joint", joint(), false}, {"unbounded", unbounded(), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const InTurn expected = inTurn(c.programme);
        EXPECT_EQ(expected.first.failed, c.fails);
        const SimplexAhead::Task task = c.programme.task();
        LinearSolution first, second;
        std::thread worker([&] {
            kelo::Numerical::simplex(task.programme, task.again, first, second);
            kelo::Numerical::releaseThread();
        });
        worker.join();
        EXPECT_TRUE(bitsEqual(first, expected.first));
        if (c.fails) {
            EXPECT_TRUE(second.failed);
        } else {
            EXPECT_TRUE(bitsEqual(second, expected.second));
        }
    }
}

// A solution goes only to a holder whose programme equals the one solved in every bit, costs included; the
// second solution only while the holder still holds that programme, with the second costs; none once the
// programme is let go.
TEST(SimplexAhead, HandsOutOnlyTheProgrammeItHolds) {
    const Programme p = classic();
    const InTurn expected = inTurn(p);
    SimplexAhead ahead(2);
    ahead.add(p.task(), 0);
    ahead.add(classic(2.0).task(), 1);

    auto lp = p.holder(p.costs);
    ASSERT_TRUE(ahead.take(*lp));
    EXPECT_TRUE(sameBits(expected.first, *lp));

    p.fill(*lp, p.again);
    ASSERT_TRUE(ahead.takeAgain(*lp));
    EXPECT_TRUE(sameBits(expected.second, *lp));

    // Other second costs leave the holder as it was.
    std::vector<double> other = p.again;
    other[1] -= 1.0;
    p.fill(*lp, other);
    EXPECT_FALSE(ahead.takeAgain(*lp));
    EXPECT_TRUE(sameBits(expected.second, *lp));

    const struct {
        const char* name;
        std::function<void(SimplexSparse&)> change;
    } changes[] = {
        {"a cost one unit in the last place away",
         [](SimplexSparse& h) { h.costs_[0][2] = std::nextafter(h.costs_[0][2], 0.0); }},
        {"an entry", [](SimplexSparse& h) { h.matrixValues_[4] = 3.0; }},
        {"an entry's row", [](SimplexSparse& h) { std::swap(h.matrixRows_[0], h.matrixRows_[3]); }},
        {"a row bound", [](SimplexSparse& h) { h.rowUpper_[0] = 80.0; }},
        {"a row type", [](SimplexSparse& h) { h.rowTypes_[2] = 3; }},
        {"a column bound", [](SimplexSparse& h) { h.columnLower_[1] = 1.0; }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        auto changed = p.holder(p.costs);
        c.change(*changed);
        EXPECT_FALSE(ahead.take(*changed));
        EXPECT_FALSE(ahead.takeAgain(*changed));
    }

    // A zero cost counts with its sign.
    const Programme q = joint();
    ahead.add(q.task(), 2);
    auto zero = q.holder(q.costs);
    zero->costs_[0][0] = -0.0;
    EXPECT_FALSE(ahead.take(*zero));
    zero->costs_[0][0] = 0.0;
    EXPECT_TRUE(ahead.take(*zero));

    // A programme let go is handed out no more, and the others stay.
    const std::size_t held = ahead.held();
    ahead.forget(0);
    EXPECT_EQ(ahead.held(), held - 1);
    auto gone = p.holder(p.costs);
    EXPECT_FALSE(ahead.take(*gone));
    auto kept = classic(2.0).holder(classic(2.0).costs);
    EXPECT_TRUE(ahead.take(*kept));

    ahead.clear();
    EXPECT_EQ(ahead.held(), 0u);
    auto again = classic(2.0).holder(classic(2.0).costs);
    EXPECT_FALSE(ahead.take(*again));
}

// Any number of workers, none included, and any order of taking give every programme its own solutions; a
// programme no worker has reached is solved by the taker.
TEST(SimplexAhead, EveryProgrammeGetsItsOwnSolutionsWhateverTheWorkersAndTheOrder) {
    std::vector<Programme> programmes;
    for (int k = 0; k < 24; ++k) programmes.push_back(k % 3 == 2 ? joint(1.0 + k) : classic(1.0 + 0.125 * k));
    std::vector<InTurn> expected;
    for (const Programme& p : programmes) expected.push_back(inTurn(p));
    for (int workers : {0, 1, 3}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        SimplexAhead ahead(workers);
        EXPECT_EQ(ahead.workers(), workers);
        for (std::size_t k = 0; k < programmes.size(); ++k) {
            const int id = ahead.add(programmes[k].task(), static_cast<long>(k));
            EXPECT_EQ(id, static_cast<int>(k));
        }
        for (std::size_t r = programmes.size(); r-- > 0;) {
            const Programme& p = programmes[r];
            auto lp = p.holder(p.costs);
            ASSERT_TRUE(ahead.take(*lp)) << r;
            EXPECT_TRUE(sameBits(expected[r].first, *lp)) << r;
            EXPECT_TRUE(ahead.solved(static_cast<int>(r)));
            EXPECT_TRUE(ahead.usable(static_cast<int>(r)));
            EXPECT_TRUE(bitsEqual(ahead.first(static_cast<int>(r)), expected[r].first)) << r;
            p.fill(*lp, p.again);
            ASSERT_TRUE(ahead.takeAgain(*lp)) << r;
            EXPECT_TRUE(sameBits(expected[r].second, *lp)) << r;
        }
    }
}

// The second solve is made only when the task's condition wants it of the first solution; without it the
// holder solves the second costs itself, to the same bits.
TEST(SimplexAhead, SecondSolveOnlyWhenTheFirstSolutionWantsIt) {
    const Programme p = joint();
    const InTurn expected = inTurn(p);
    for (bool wanted : {false, true}) {
        SCOPED_TRACE(wanted ? "wanted" : "not wanted");
        SimplexAhead ahead(1);
        SimplexAhead::Task task = p.task();
        std::vector<double> seen;
        task.againWhen = [&seen, wanted](const LinearSolution& first) {
            seen = first.duals;
            return wanted;
        };
        ahead.add(std::move(task), 0);
        auto lp = p.holder(p.costs);
        ASSERT_TRUE(ahead.take(*lp));
        EXPECT_TRUE(bitsEqual(ahead.first(0), expected.first));
        EXPECT_EQ(seen, expected.first.duals);
        p.fill(*lp, p.again);
        EXPECT_EQ(ahead.takeAgain(*lp), wanted);
        if (!wanted) lp->ResolverSimplex();
        EXPECT_TRUE(sameBits(expected.second, *lp));
    }
}

// Programmes still waiting when the work is called off are dropped: clearing and destroying return at once,
// with nothing left running.
TEST(SimplexAhead, CallingOffDropsWhatWaits) {
    const Programme p = classic();
    for (int round = 0; round < 2; ++round) {
        SimplexAhead ahead(2);
        for (int k = 0; k < 200; ++k) ahead.add(p.task(), k);
        if (round == 0) {
            ahead.clear();
            auto lp = p.holder(p.costs);
            EXPECT_FALSE(ahead.take(*lp));
        }
    }
}

namespace {

// A programme of a few hundred dense rows, each solve taking a while: maximise a weighted sum of n goods under m
// capacities, the numbers drawn from a seeded generator.
Programme wide(unsigned seed, int n = 60, int m = 300) {
    Programme p{n, m, {}, {}, {}, {}, {}, {}, {}, {}};
    auto draw = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return 1.0 + static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    for (int j = 0; j < n; ++j) {
        p.costs.push_back(-draw());
        p.columnTypes.push_back(2);
        p.columnLower.push_back(0.0);
    }
    for (int i = 0; i < m; ++i) {
        p.rowTypes.push_back(1);
        p.rowLower.push_back(0.0);
        p.rowUpper.push_back(100.0 * draw());
        for (int j = 0; j < n; ++j) p.entries.push_back({i + 1, j + 1, draw()});
    }
    return p;
}

struct AbandonScope {
    explicit AbandonScope(std::function<bool()> f) { kelo::Numerical::abandon_ = std::move(f); }
    ~AbandonScope() { kelo::Numerical::abandon_ = nullptr; }
};

}  // namespace

// Work abandoned while a solution is taken: the wait for a worker ends, or the solve on the taking thread
// stops, with Numerical::Abandoned; the programme stays held and is handed out later as ever. Programmes
// forgotten or cleared while their solves run are abandoned, and the others' solutions are untouched.
TEST(SimplexAhead, AbandonedWorkLeavesWhatIsHeldSound) {
    const Programme p = wide(7);
    const InTurn expected = inTurn(p);
    ASSERT_FALSE(expected.first.failed);
    for (int workers : {0, 1}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        SimplexAhead ahead(workers);
        ahead.add(p.task(), 0);
        auto lp = p.holder(p.costs);
        bool taken = false;
        {
            AbandonScope abandon([] { return true; });
            try {
                taken = ahead.take(*lp);
            } catch (const kelo::Numerical::Abandoned&) {
            }
        }
        // Without workers the taking thread solves it, and stops; with one, it may have been solved first.
        if (workers == 0) {
            EXPECT_FALSE(taken);
        }
        if (!taken) {
            lp = p.holder(p.costs);
            ASSERT_TRUE(ahead.take(*lp));
        }
        EXPECT_TRUE(sameBits(expected.first, *lp));
    }

    std::vector<Programme> many;
    for (unsigned k = 0; k < 24; ++k) many.push_back(wide(100 + k));
    SimplexAhead ahead(3);
    std::vector<int> ids;
    for (std::size_t k = 0; k < many.size(); ++k) ids.push_back(ahead.add(many[k].task(), static_cast<long>(k)));
    for (std::size_t k = 0; k < many.size(); k += 3) ahead.forget(ids[k]);
    for (std::size_t k = 0; k < many.size(); ++k) {
        if (k % 3 == 0) continue;
        auto lp = many[k].holder(many[k].costs);
        ASSERT_TRUE(ahead.take(*lp)) << k;
        EXPECT_TRUE(sameBits(inTurn(many[k]).first, *lp)) << k;
    }
    for (std::size_t k = 0; k < many.size(); ++k) ahead.add(many[k].task(), static_cast<long>(k));
    ahead.clear();
    EXPECT_EQ(ahead.held(), 0u);
}

namespace {

// The optimization that solves every programme when its step comes, as without workers.
class OneAfterAnother : public kelo::OptimizationCompliance {
public:
    using OptimizationCompliance::OptimizationCompliance;
    void anticipateTopologies(int) override {}
};

// The most programmes held ahead, and the most candidates of a search, in a run.
struct Watch {
    std::size_t mostHeld = 0;
    int mostCandidates = 0;
};

class Watched : public kelo::OptimizationCompliance {
public:
    Watched(kelo::FemQor* model, Watch& watch) : OptimizationCompliance(model), watch_(watch) {}
    void anticipateTopologies(int next) override {
        OptimizationCompliance::anticipateTopologies(next);
        watch_.mostHeld = std::max(watch_.mostHeld, programmesHeld());
        watch_.mostCandidates = std::max(watch_.mostCandidates, candidateJoints_.rows());
    }

private:
    Watch& watch_;
};

// The results file of a whole run, run times left out; the run solves ahead and is watched, or solves in turn.
std::string runBytes(const std::string& text, bool ahead, const std::string& name, Watch* watch = nullptr) {
    optimization_test::Truss run(text);
    kelo::FemQor& m = run.model;
    m.text_ = text;
    run.optimization.reset();
    Watch unwatched;
    if (ahead) {
        run.optimization = std::make_unique<Watched>(&m, watch ? *watch : unwatched);
    } else {
        run.optimization = std::make_unique<OneAfterAnother>(&m);
    }
    try {
        run.optimization->optimize();
    } catch (const kelo::Error& e) {
        EXPECT_EQ(e.kind_, 2) << e.message_;
    }
    for (int s = 0; s < m.iterationsStored_; ++s) m.historyValues_[0][s] = 0.0;
    const std::string file = femqor_test::temporaryFile(name + (ahead ? "_ahead.rst" : "_in_turn.rst"));
    m.saveResultsFile(file.c_str(), false);
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::remove(file.c_str());
    return bytes;
}

// The window's bridge: supports at the lower corners of a 1.5 x 1 domain, the right one a roller, the load at
// mid-span between them.
std::string bridgeText(int iterations) {
    return femqor_test::lines({"PUNTOS", "   1   0   0", "   2   1.5   0", "   3   0.75   0", "", "MATERIALES",
                               "   1   YOUNG 210000   DENSIDAD 7850   TENSIÓN 260", "", "PROPIEDADES", "   1   0.0001",
                               "", "ELEMENTOS_NODOS", "   ARTICULADO   1   1", "", "DESPLAZAMIENTOS_GLOBALES_PUNTOS",
                               "   1   1   0   0", "   2   1   LIBRE   0", "", "CARGAS_GLOBALES_PUNTOS",
                               "   3   1   0   -0.03312101910828025", "", "MÉTODO_OPTIMIZACIÓN  COMPLIANCE", "",
                               "RESTRICCIONES_OPTIMIZACIÓN", "   NUEVOS   BORDE   X 0 1.5   Y 0 1", ""}) +
           "ITERACIONES_OPTIMIZACIÓN  " + std::to_string(iterations) + "\r\n";
}

}  // namespace

// The candidates' programmes (plain, perturbed and the retries with all bars) solved ahead on workers leave the
// run exactly as solving each when its step comes, whatever the number of workers: the results files agree byte
// for byte. Only the candidates the loop comes to soon are laid out: the programmes held stay a few per worker
// however many candidates a search has.
TEST(SimplexAhead, RunWithCandidatesSolvedAheadStoresWhatARunInTurnStores) {
    optimization_test::HooksScope hooks;
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"bridge", bridgeText(30)},
        {"cantilever", optimization_run::layoutText({"cantilever", 11, 6, 3, 1, {{0, 0, true, true}, {0, 5, true, true}},
                                                     {{10, 0, 0, -260.0 / 7850.0}}, 6})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string inTurn;
        {
            // Without workers the programme of the ground structure is solved one pass after the other too.
            WorkersScope none(0);
            inTurn = runBytes(c.text, false, c.name);
        }
        ASSERT_GT(inTurn.size(), 1000u);
        for (int count : {1, 3}) {
            SCOPED_TRACE(std::to_string(count) + " workers");
            WorkersScope workers(count);
            Watch watch;
            const std::string ahead = runBytes(c.text, true, c.name, &watch);
            EXPECT_TRUE(inTurn == ahead);
            // A candidate holds its plain programme and its retry at most.
            const std::size_t bound = 2 * static_cast<std::size_t>(4 * count + 4);
            EXPECT_LE(watch.mostHeld, bound);
            if (count == 1) {
                EXPECT_GT(watch.mostCandidates, static_cast<int>(bound));
            }
        }
    }
}

// The programme of the ground structure at the start of a run, its plain and perturbed passes solved side by
// side on workers, whole or grown from each joint's short bars: the truss it leaves is bit for bit the one the
// passes solved one after the other leave, and nothing stays held for it.
TEST(SimplexAhead, TheGroundStructuresPassesSideBySideLeaveWhatTheyLeaveInTurn) {
    optimization_test::HooksScope hooks;
    const std::string text = optimization_run::layoutText(
        {"cantilever", 8, 8, 2, 1, optimization_run::leftEdge(8), {{7, 0, 0, -260.0 / 7850.0}}, 6});
    struct Outcome {
        double objective = 0.0;
        std::vector<double> areas;
        int degree = 0;
        std::size_t held = 0;
    };
    auto firstProgramme = [&text](int workers) {
        WorkersScope scope(workers);
        optimization_test::Truss run(text);
        kelo::OptimizationCompliance& o = *run.optimization;
        o.initialize();
        o.firstProgramme_ = true;
        o.optimizeTopology();
        o.firstProgramme_ = false;
        Outcome out;
        out.objective = o.objective_;
        for (int b = 0; b < run.model.elements_.size(); ++b)
            out.areas.push_back(run.model.elements_[b]->active_ ? run.model.elements_[b]->values_[0] : -1.0);
        out.degree = run.model.GradoHiperestaticidad(1);
        out.held = o.programmesHeld();
        return out;
    };
    for (int grownFrom : {kelo::OptimizationCompliance::growFrom_, 0}) {
        SCOPED_TRACE(grownFrom == 0 ? "grown" : "whole");
        const int kept = kelo::OptimizationCompliance::growFrom_;
        kelo::OptimizationCompliance::growFrom_ = grownFrom;
        const Outcome inTurn = firstProgramme(0);
        for (int workers : {1, 2}) {
            SCOPED_TRACE(std::to_string(workers) + " workers");
            const Outcome sideBySide = firstProgramme(workers);
            EXPECT_EQ(std::memcmp(&sideBySide.objective, &inTurn.objective, sizeof(double)), 0);
            EXPECT_EQ(sideBySide.degree, inTurn.degree);
            ASSERT_EQ(sideBySide.areas.size(), inTurn.areas.size());
            EXPECT_EQ(std::memcmp(sideBySide.areas.data(), inTurn.areas.data(), inTurn.areas.size() * sizeof(double)),
                      0);
            EXPECT_EQ(sideBySide.held, 0u);
        }
        kelo::OptimizationCompliance::growFrom_ = kept;
        EXPECT_EQ(inTurn.degree, 0);
    }
}

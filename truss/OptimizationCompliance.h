#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "truss/Optimization.h"

namespace kelo {

class Simplex;
class SimplexAhead;

// The minimum-mass topology step written as a linear programme in joint displacements: one free column per
// free degree of freedom of an active joint (cost minus its load), one row per active bar (its elongation per
// unit length, between -rho_c/sigma_c and rho_t/sigma_t). The bar forces are the row duals, N = -y / L, and
// each bar gets the area its force needs at its allowable stress; a bar without force drops out.
//
// A mechanism after the programme is retried once with the costs perturbed by the program's own generator
// (seeded 1), so that the solver picks a statically determinate layout, which is then sized by analysis.
class OptimizationCompliance : public Optimization {
public:
    Simplex* simplex_;   // the linear-programme holder, kept while the programme's counts stay the same (owned)

    explicit OptimizationCompliance(FemQor* model);
    ~OptimizationCompliance() override;

    void optimizeTopology() override;
    // Lays out the programmes of the candidates the loop comes to soon, and that of the retry of each of them
    // whose step will end infeasible, and has them solved ahead on worker threads, so that the candidate loop
    // finds their solutions ready; those of the candidates already tried are let go. next = 0 starts a search.
    void anticipateTopologies(int next) override;
    // The programmes held for the candidate loop, solved or waiting to be.
    std::size_t programmesHeld() const;

    // Solves the programme of the truss with every bar switched on, whose displacements bound the retries.
    void prepareRetryBounds() override;
    void anticipateRetry(int candidate) override;
    void abandonIteration() override;
    // True when a lower bound of the retry's mass on the model is above `best` by the loop's margin and more.
    bool retryCannotWin(double best) override;
    // A lower bound of the mass the retry on the model can end at (0 when none is known): the work of the
    // loads on displacements that keep every bar of its programme within its limits.
    double retryLowerBound();
    // The joints towards which the step after a programme on the model could move its newest joint, each once:
    // the moves the bound takes.
    std::vector<Node*> movesOfNewestJoint() const;
    // Test seams: retries are bounded only when boundRetries_ is set and the model has at least boundFrom_
    // bars (below that a retry costs little more than the programme that bounds it).
    static inline bool boundRetries_ = true;
    static inline int boundFrom_ = 10000;
    // The programme of the ground structure at the start of a run is solved by growing it (each joint's
    // shortest bars first, then the bars the solution breaks) from this many rows on; below, it is solved
    // whole. Both give the programme's optimum, though mostly at another of its optimal layouts, from which the
    // run goes on another way. Below this size the whole solve takes well under a minute, a small part of a
    // run, and runs keep their results; above, its time grows as the rows to the power 1.8.
    static inline int growFrom_ = 100000;
    // The rows a grown programme starts from: each joint's `nearest` shortest bars.
    static constexpr int nearest = 16;
    // The most rows that join a grown programme in one round: a few per cent of its rows.
    static std::size_t growthStep(std::size_t rows) { return std::max<std::size_t>(200, rows / 25); }

private:
    // The programme is written in the truss's own length unit (the model's lengthUnit_): its entries from the
    // joints' places in that unit, its costs from the loads in its square. GLPK, whose tolerances are partly
    // absolute and whose choice among equally good vertices turns on the last digits, then meets the same
    // numbers for the same truss written in metres or in millimetres. In the unit 1 they are the bars' own
    // numbers. A row's dual in the model's units is the programme's times the unit cubed, as is the objective.
    struct BarLine {
        double direction[3];   // unit direction from the first joint to the second
        double length;         // length in the length unit
    };
    BarLine programmeLine(const Element* bar) const;
    double dualOf(double programmeDual) const;
    // Where the programme of the current topology has its rows and entries.
    struct Layout {
        std::vector<Element*> rowBars;   // row r + 1 is rowBars[r]: the active bars in list order
        std::vector<BarLine> lines;      // the programme's view of rowBars[r]
        std::vector<int> firstRow;       // joint n's rows are jointRows[firstRow[n] .. firstRow[n + 1])
        std::vector<int> jointRows;
        std::unordered_map<const Node*, int> jointIndex;   // each joint's place in the joint list
        int columns = 0;
        int nonZeros = 0;
    };
    Layout layOut() const;
    // Flags the rows a grown programme of the layout starts from: each joint's `nearest` shortest bars.
    static std::vector<char> startingRows(const Layout& layout);
    // Solves the programme in the holder by growing it from the layout's starting rows.
    static void solveGrowing(const Layout& layout, Simplex& lp);
    // The scratch holder, sized for the layout, with the plain pass of the model's programme filled in.
    Simplex& fillScratch(const Layout& layout);
    // The arrays of the programme in a holder (its objective row as the costs).
    static LinearProgramme programmeOf(const Simplex& lp);
    // The programme of one pass into the holder: costs, column types, row bounds and triplets.
    void fill(const Layout& layout, Simplex& lp, bool perturbed) const;
    // Only the costs and column types of one pass, in the order fill() gives them.
    void fillCosts(Simplex& lp, bool perturbed) const;
    // The area and stress the programme gives a bar from its row's dual y: at the tensile limit when y < 0.
    static void areaFromDual(const ElementMatrixBarLinkQor* bar, double y, double& area, double& stress);
    static double areaFromDual(double y, double tension, double compression, double length);

    // What decides the degree of a candidate's topology after its programme, kept apart from the model.
    struct RowArea {
        double tension, compression, length;   // the bar's allowable stresses and length
    };
    struct Outline {
        int id = -1;                     // the programme in ahead_; -1 none
        int retry = -1;                  // the programme of its retry in ahead_; -1 none
        int retryAgain = -1;             // the perturbed pass of its retry, when solved on its own; -1 none
        std::vector<int> rowEnds;        // per row, the places of the bar's two joints in the joint list
        std::vector<RowArea> rowAreas;   // per row
        std::vector<int> freeDofs;       // per joint, its free components as the degree counts them
        // The degree after a pass with these duals: rows whose bar keeps an area less the free components of
        // the joints they end at.
        int degree(const std::vector<double>& duals) const;
    };

    // Lays out the programme of the model's topology and has it solved ahead; its number there, -1 when there
    // is no programme. With an outline, also what the degree after the programme depends on.
    // With `again`, the perturbed pass is a programme of its own, solved beside the plain one: its number goes
    // there.
    int addProgramme(long order, Outline* outline, int* again = nullptr);
    // With a candidate's topology on the model and its programme `id` solved: whether the step ends with the
    // topology infeasible, which sends the candidate loop to its retry. The flags are left as the step leaves
    // them.
    bool endsInfeasible(int id);
    // The retry of a candidate whose step ended infeasible (all bars switched on, its joints joined again
    // without splitting), laid out and solved ahead; its number there, -1 when there is no programme.
    int prepareRetry(int candidate, int* again);

    // The optimal basis of the programme of the truss in slot 0 with every bar switched on, from which the
    // retries' programmes are solved for their bounds; none when the retries are not bounded.
    std::unique_ptr<LinearBasis> retryBasis_;
    double lowestBound_ = 0.0;   // the lowest bound of a retry met in this search; 0 none
    // Whether a retry with this bound cannot end lighter than `best` by the loop's margin.
    static bool beaten(double bound, double best);
    // The bound of the retry on the model (retryLowerBound), also kept as lowestBound_ when it is the lowest.
    double boundRetry();
    // The programme of the model's topology (plain costs), with the keys of its rows and columns. With `fixed`,
    // the joints that have columns in the kept basis and are switched off on the model have their columns too,
    // held at 0, and `fixed` marks them.
    // With `start`, the rows a grown programme starts from are flagged there.
    void programmeOfModel(LinearProgramme& p, std::vector<long long>& rowKeys, std::vector<long long>& columnKeys,
                          std::vector<char>* fixed = nullptr, std::vector<char>* start = nullptr);
    // A lower bound of the optimum of the programme of the model's topology from the kept basis; 0 for none.
    double programmeBound();

    std::unique_ptr<SimplexAhead> ahead_;   // the candidates' programmes being solved ahead
    std::unique_ptr<Simplex> scratch_;      // holder in which they are laid out
    std::vector<Outline> outlines_;         // per candidate of the search
    int looked_ = 0;                        // candidates below this were looked at for a retry
    int laidOut_ = 0;                       // candidates below this had their programmes laid out
    int released_ = 0;                      // candidates below this had their programmes let go
    bool anticipating_ = false;             // programmes are being solved ahead for this search
};

}  // namespace kelo

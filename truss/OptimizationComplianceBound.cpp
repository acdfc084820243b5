// Retries the candidate loop may pass by. On a large ground structure kept beside the truss, the retry of a
// candidate solves the programme of every bar again, from scratch, and most retries end heavier than the best
// candidate found before them.
//
// Any displacements that keep every bar of a programme within its limits bound the programme's optimum from
// below: its mass is the largest work of the loads on such displacements. The mass a retry ends at is never
// below that optimum: the solution's own mass is the optimum, within the solver's tolerances (far inside the
// margin used here), and a truss sized by analysis is in equilibrium with bars of the programme, which makes
// it one of the layouts the programme weighs. The programme of the truss with every bar switched on is solved
// once per search and its optimal basis kept; a retry's programme differs from it by a few rows and columns,
// and from that basis the dual method reaches its optimum in a few steps. Its displacements, measured afresh
// against every bar and scaled down where the solver's tolerance left a bar beyond its limit, give the bound.
// Which optimal vertex that solve ends at does not matter: only the value is used, and a retry that is not
// passed by is solved from scratch as before.
//
// After the programme the step may move the newest joint towards a neighbour and size the truss there: that
// truss is bounded by the programme with the joint moved, solved the same way.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "truss/ElementMatrixBarLinkQor.h"
#include "truss/FemQor.h"
#include "truss/NodeQor.h"
#include "truss/OptimizationCompliance.h"
#include "truss/OptimizationJoints.h"
#include "truss/Simplex.h"

namespace kelo {

namespace {

std::uint64_t address(const void* p) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)); }

// A row's key from its bar's two joints, a column's from its joint and component (wrapping arithmetic).
long long rowKey(const Element* bar) {
    return static_cast<long long>(address(bar->nodes_[0]) * 1000003u ^ address(bar->nodes_[1]));
}
long long columnKey(const Node* joint, int k) {
    return static_cast<long long>(address(joint) * 4u + static_cast<std::uint64_t>(k));
}

}  // namespace

void OptimizationCompliance::programmeOfModel(LinearProgramme& p, std::vector<long long>& rowKeys,
                                              std::vector<long long>& columnKeys, std::vector<char>* fixed,
                                              std::vector<char>* start) {
    FemQor& model = *model_;
    // Joints the kept basis has columns of but the topology has switched off get their columns back, held at
    // nothing: the programme is the same, and the kept basis stays a basis of it.
    std::vector<Node*> held;
    if (fixed && retryBasis_)
        for (int n = 0; n < model.nodes_.size(); ++n) {
            Node* joint = model.nodes_[n];
            if (joint->active_) continue;
            for (int k = 0; k < joint->dofNumbers_.size(); ++k)
                if (retryBasis_->columns.count(columnKey(joint, k))) {
                    held.push_back(joint);
                    break;
                }
        }
    p = LinearProgramme{};
    rowKeys.clear();
    columnKeys.clear();
    if (fixed) fixed->clear();
    if (start) start->clear();
    for (Node* joint : held) joint->active_ = true;
    const Layout layout = layOut();
    if (layout.columns > 0 && !layout.rowBars.empty()) p = programmeOf(fillScratch(layout));
    for (Node* joint : held) joint->active_ = false;
    if (p.rowTypes.empty()) return;
    if (start) *start = startingRows(layout);
    // A row is known by its bar's two joints, a column by its joint and component: both outlive the steps
    // that take the truss away and bring it back.
    for (const Element* bar : layout.rowBars) rowKeys.push_back(rowKey(bar));
    for (int n = 0; n < model.nodes_.size(); ++n) {
        const Node* joint = model.nodes_[n];
        const bool isHeld = std::find(held.begin(), held.end(), joint) != held.end();
        if (!joint->active_ && !isHeld) continue;
        for (int k = 0; k < joint->dofNumbers_.size(); ++k) {
            if (restrainedComponent(joint, k)) continue;
            if (isHeld) {
                p.columnLower[columnKeys.size()] = 0.0;
                p.columnUpper[columnKeys.size()] = 0.0;
                p.costs[columnKeys.size()] = 0.0;
            }
            if (fixed) fixed->push_back(isHeld ? 1 : 0);
            columnKeys.push_back(columnKey(joint, k));
        }
    }
}

void OptimizationCompliance::prepareRetryBounds() {
    // The basis of the search before, where there was one, is where this one's programme starts from.
    std::unique_ptr<LinearBasis> before = std::move(retryBasis_);
    lowestBound_ = 0.0;
    FemQor& model = *model_;
    if (!boundRetries_ || model.iterationLimit_ <= 1 || model.elements_.size() < boundFrom_) return;
    // A geometry pass after each candidate's programme may end lighter than the programme: nothing to bound.
    if (iteration_ < model.geometryIterations_ || model.geometryModification_) return;

    for (int b = 0; b < model.elements_.size(); ++b) optimization_joints::switchOn(model.elements_[b]);
    LinearProgramme p;
    std::vector<long long> rowKeys, columnKeys;
    std::vector<char> start;
    programmeOfModel(p, rowKeys, columnKeys, nullptr, &start);
    resumeTopology(0);
    auto basis = std::make_unique<LinearBasis>();
    LinearSolution solution;
    if (before) Numerical::simplexFrom(p, rowKeys, columnKeys, *before, solution, basis.get());
    // Only the optimum and a basis of it are wanted, not a particular vertex: the programme is grown.
    if (!before || solution.failed)
        Numerical::simplexGrowing(p, start, growthStep(p.rowTypes.size()), solution, &rowKeys, &columnKeys,
                                  basis.get());
    if (!solution.failed) retryBasis_ = std::move(basis);
}

bool OptimizationCompliance::retryCannotWin(double best) {
    if (!retryBasis_ || !(best > 0.0) || isInfeasible(best)) return false;
    // A retry whose topology is a mechanism ends before any programme: there is nothing to save.
    if (model_->GradoHiperestaticidad(1) < 0) return false;
    return beaten(boundRetry(), best);
}

double OptimizationCompliance::boundRetry() {
    const double bound = retryLowerBound();
    if (bound > 0.0 && (lowestBound_ == 0.0 || bound < lowestBound_)) lowestBound_ = bound;
    return bound;
}

bool OptimizationCompliance::beaten(double bound, double best) {
    return bound > 0.0 && bound * (1.0 - 1e-6) >= best * 0.9999999999;
}

std::vector<Node*> OptimizationCompliance::movesOfNewestJoint() const {
    std::vector<Node*> toward;
    FemQor& model = *model_;
    const int k = model.savedElements_.rows() > 0 ? model.savedElements_[0].size() : 0;
    if (k + 1 >= model.elements_.size() || model.nodes_.size() == 0) return toward;
    const Element* first = model.elements_[k];
    const Element* second = model.elements_[k + 1];
    const Node* joint = model.nodes_[model.nodes_.size() - 1];
    const Vector<Element*>& bars = joint->elements_;
    const int n = bars.size();
    if (n < 3) return toward;
    // The step moves the joint when, after the programme, it has exactly three active bars, their second joints
    // unloaded and joined two and two as it asks, and bars k and k + 1 (the first two the candidate added) are
    // still active. Any three of the joint's bars, in their order, might be the ones left, so long as they hold
    // those of bars k and k + 1 that end at the joint: the two need not end there (after a single pair, bar
    // k + 1 may be a bar the symmetry lines add elsewhere).
    std::unordered_map<const Node*, int> place;
    std::vector<int> end(static_cast<std::size_t>(n));
    std::vector<char> usable(static_cast<std::size_t>(n)), kept(static_cast<std::size_t>(n));
    std::vector<Node*> ends;
    for (int i = 0; i < n; ++i) {
        Node* e = bars[i]->nodes_[1];
        const auto found = place.emplace(e, static_cast<int>(ends.size()));
        if (found.second) ends.push_back(e);
        end[static_cast<std::size_t>(i)] = found.first->second;
        usable[static_cast<std::size_t>(i)] = unloaded(e);
        kept[static_cast<std::size_t>(i)] = bars[i] == first || bars[i] == second;
    }
    // Which of those joints the bars before the candidate's join, two and two (ExisteElemento over the first k
    // bars; a joint with itself: any of those bars ends at it), read in one pass over those bars.
    const std::size_t m = ends.size();
    std::vector<char> joined(m * m, 0);
    if (k > 0) {
        for (int b = 0; b < k && b < model.elements_.size(); ++b) {
            const Element* e = model.elements_[b];
            const auto p = place.find(e->nodes_[0]), q = place.find(e->nodes_[1]);
            const int i = p == place.end() ? -1 : p->second, j = q == place.end() ? -1 : q->second;
            if (i >= 0) joined[static_cast<std::size_t>(i) * m + static_cast<std::size_t>(i)] = 1;
            if (j >= 0) joined[static_cast<std::size_t>(j) * m + static_cast<std::size_t>(j)] = 1;
            if (i >= 0 && j >= 0) {
                joined[static_cast<std::size_t>(i) * m + static_cast<std::size_t>(j)] = 1;
                joined[static_cast<std::size_t>(j) * m + static_cast<std::size_t>(i)] = 1;
            }
        }
    } else {
        for (std::size_t i = 0; i < m; ++i)
            for (std::size_t j = 0; j < m; ++j) joined[i * m + j] = model.ExisteElemento(ends[i], ends[j], k);
    }
    // The three hold the bars k and k + 1 that end at the joint and any others whose second joints are unloaded;
    // the joint's bars are met in list order, as the step meets them.
    std::vector<char> found(m, 0);
    auto consider = [&](int a, int b, int c) {
        const std::size_t ea = static_cast<std::size_t>(end[static_cast<std::size_t>(a)]);
        const std::size_t eb = static_cast<std::size_t>(end[static_cast<std::size_t>(b)]);
        const std::size_t ec = static_cast<std::size_t>(end[static_cast<std::size_t>(c)]);
        const bool pair02 = joined[ea * m + ec] != 0;
        if (pair02 == (joined[eb * m + ec] != 0)) return;
        const std::size_t to = pair02 ? ea : eb;
        if (found[to]) return;
        found[to] = 1;
        toward.push_back(ends[to]);
    };
    std::vector<int> must, other;
    for (int i = 0; i < n; ++i) {
        if (kept[static_cast<std::size_t>(i)]) must.push_back(i);
        else if (usable[static_cast<std::size_t>(i)]) other.push_back(i);
    }
    for (int i : must)
        if (!usable[static_cast<std::size_t>(i)]) return toward;
    const std::size_t o = other.size();
    auto three = [&](int a, int b, int c) {
        int t[3] = {a, b, c};
        std::sort(t, t + 3);
        consider(t[0], t[1], t[2]);
    };
    if (must.size() == 2) {
        for (std::size_t x = 0; x < o; ++x) three(must[0], must[1], other[x]);
    } else if (must.size() == 1) {
        for (std::size_t x = 0; x < o; ++x)
            for (std::size_t y = x + 1; y < o; ++y) three(must[0], other[x], other[y]);
    } else if (must.empty()) {
        for (std::size_t x = 0; x < o; ++x)
            for (std::size_t y = x + 1; y < o; ++y)
                for (std::size_t z = y + 1; z < o; ++z) consider(other[x], other[y], other[z]);
    }
    return toward;
}

double OptimizationCompliance::programmeBound() {
    LinearProgramme p;
    std::vector<long long> rowKeys, columnKeys;
    std::vector<char> fixed;
    programmeOfModel(p, rowKeys, columnKeys, &fixed);
    const std::size_t rows = p.rowTypes.size();
    if (rows == 0) return 0.0;
    for (std::size_t r = 0; r < rows; ++r)
        if (p.rowTypes[r] != 3 || !(p.rowLower[r] < 0.0) || !(p.rowUpper[r] > 0.0)) return 0.0;

    // The programme is solved over the rows that bind the kept optimum and the rows it does not know, which
    // make a programme of a few hundred rows with a basis of its own; the rows left out are then measured, and
    // those the displacements found break join in for another round. Whatever remains broken after the last
    // round scales the displacements down.
    std::vector<char> taken(rows, 0);
    for (std::size_t r = 0; r < rows; ++r) {
        const auto found = retryBasis_->rows.find(rowKeys[r]);
        taken[r] = found == retryBasis_->rows.end() || found->second != LinearBasis::basic;
    }
    std::vector<double> elongation(rows, 0.0);
    LinearSolution solution;
    for (int round = 0; round < 6; ++round) {
        LinearProgramme q;
        std::vector<long long> keys;
        std::vector<int> place(rows, 0);
        for (std::size_t r = 0; r < rows; ++r) {
            if (!taken[r]) continue;
            keys.push_back(rowKeys[r]);
            place[r] = static_cast<int>(keys.size());
            q.rowLower.push_back(p.rowLower[r]);
            q.rowUpper.push_back(p.rowUpper[r]);
            q.rowTypes.push_back(p.rowTypes[r]);
        }
        for (std::size_t e = 0; e < p.values.size(); ++e) {
            const int row = place[static_cast<std::size_t>(p.entryRows[e] - 1)];
            if (row == 0) continue;
            q.values.push_back(p.values[e]);
            q.entryRows.push_back(row);
            q.entryColumns.push_back(p.entryColumns[e]);
        }
        q.costs = p.costs;
        q.columnLower = p.columnLower;
        q.columnUpper = p.columnUpper;
        Numerical::simplexFrom(q, keys, columnKeys, *retryBasis_, solution);
        if (solution.failed) return 0.0;

        // What the displacements found ask of every bar, measured afresh: the solver's tolerances are not
        // trusted, and the joints held are not moved at all.
        for (std::size_t j = 0; j < fixed.size(); ++j)
            if (fixed[j]) solution.primal[j] = 0.0;
        std::fill(elongation.begin(), elongation.end(), 0.0);
        for (std::size_t e = 0; e < p.values.size(); ++e)
            elongation[static_cast<std::size_t>(p.entryRows[e] - 1)] +=
                p.values[e] * solution.primal[static_cast<std::size_t>(p.entryColumns[e] - 1)];
        bool broken = false;
        for (std::size_t r = 0; r < rows; ++r) {
            const double s = elongation[r];
            if (taken[r] || !(s > p.rowUpper[r] || s < p.rowLower[r])) continue;
            taken[r] = 1;
            broken = true;
        }
        if (!broken) break;
    }

    double factor = 1.0;
    for (std::size_t r = 0; r < rows; ++r) {
        const double s = elongation[r];
        if (!std::isfinite(s)) return 0.0;
        factor = std::max(factor, s > 0.0 ? s / p.rowUpper[r] : s / p.rowLower[r]);
    }
    // The work of the loads: the costs of the plain pass are the loads with their signs turned.
    double work = 0.0;
    for (std::size_t j = 0; j < p.costs.size(); ++j) work -= p.costs[j] * solution.primal[j];
    if (!(work > 0.0) || !std::isfinite(work)) return 0.0;
    return dualOf(work / factor);   // the programme's objective, in the model's units
}

double OptimizationCompliance::retryLowerBound() {
    if (!retryBasis_) return 0.0;
    double bound = programmeBound();
    // Where the step could move the newest joint, the truss it sizes there is bounded by the programme with the
    // joint moved; the joint and its bars are put back as they were.
    FemQor& model = *model_;
    for (Node* toward : movesOfNewestJoint()) {
        if (!(bound > 0.0)) break;
        Node* joint = model.nodes_[model.nodes_.size() - 1];
        Vector<double>& p = model.coordinatesNode(joint);
        const Vector<double> kept = p;
        for (int c = 0; c < p.size(); ++c) p[c] = 0.8 * p[c] + 0.2 * toward->coordinates_[c];
        for (int i = 0; i < joint->elements_.size(); ++i) trussBar(joint->elements_[i])->fullMatricesLocal(false, true);
        bound = std::min(bound, programmeBound());
        p = kept;
        for (int i = 0; i < joint->elements_.size(); ++i) trussBar(joint->elements_[i])->fullMatricesLocal(false, true);
    }
    return bound;
}

}  // namespace kelo

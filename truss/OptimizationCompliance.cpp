// The topology linear programme: its layout, the plain and the perturbed pass, the reading of the bar forces
// from the row duals, and what becomes of the topology after each pass.
#include "truss/OptimizationCompliance.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kelo/core/Error.h"
#include "truss/ElementMatrixBarLinkQor.h"
#include "truss/FemQor.h"
#include "truss/MaterialQor.h"
#include "truss/NodeQor.h"
#include "truss/OptimizationJoints.h"
#include "truss/Random.h"
#include "truss/Simplex.h"
#include "truss/SimplexAhead.h"

namespace kelo {

OptimizationCompliance::OptimizationCompliance(FemQor* model) : Optimization(model), simplex_(nullptr) {}

OptimizationCompliance::~OptimizationCompliance() {
    delete simplex_;
    simplex_ = nullptr;
}

OptimizationCompliance::Layout OptimizationCompliance::layOut() const {
    FemQor& model = *model_;
    const Vector<Node*>& joints = model.nodes_;
    const int jointCount = joints.size();
    Layout layout;

    // Rows: the active bars in list order.
    const Vector<Element*>& active = model.activeElements();
    layout.rowBars.assign(active.data_, active.data_ + active.size());
    const int rows = static_cast<int>(layout.rowBars.size());
    layout.lines.reserve(static_cast<std::size_t>(rows));
    for (const Element* bar : layout.rowBars) layout.lines.push_back(programmeLine(bar));

    // Each joint's rows, in row order: the entries of a column follow the bars' list order, as a scan of the
    // whole list for the bars that end at the joint would give them, at the cost of the active bars only.
    std::unordered_map<const Node*, int>& jointIndex = layout.jointIndex;
    for (int n = 0; n < jointCount; ++n) jointIndex.emplace(joints[n], n);
    std::vector<int>& firstRow = layout.firstRow;
    std::vector<int>& jointRows = layout.jointRows;
    firstRow.assign(static_cast<std::size_t>(jointCount) + 1, 0);
    {
        std::vector<std::vector<int>> lists(static_cast<std::size_t>(jointCount));
        for (int r = 0; r < rows; ++r) {
            const Element* bar = layout.rowBars[static_cast<std::size_t>(r)];
            for (int end = 0; end < 2; ++end) {
                if (end == 1 && bar->nodes_[1] == bar->nodes_[0]) continue;
                const auto found = jointIndex.find(bar->nodes_[end]);
                if (found != jointIndex.end()) lists[static_cast<std::size_t>(found->second)].push_back(r);
            }
        }
        for (int n = 0; n < jointCount; ++n) {
            const std::vector<int>& list = lists[static_cast<std::size_t>(n)];
            jointRows.insert(jointRows.end(), list.begin(), list.end());
            firstRow[static_cast<std::size_t>(n) + 1] = static_cast<int>(jointRows.size());
        }
    }

    // Columns: the free degrees of freedom of the active joints; entries where a bar's cosine counts.
    for (int n = 0; n < jointCount; ++n) {
        const Node* joint = joints[n];
        if (!joint->active_) continue;
        for (int k = 0; k < joint->dofNumbers_.size(); ++k) {
            if (restrainedComponent(joint, k)) continue;
            ++layout.columns;
            for (int q = firstRow[static_cast<std::size_t>(n)]; q < firstRow[static_cast<std::size_t>(n) + 1]; ++q) {
                const BarLine& line = layout.lines[static_cast<std::size_t>(jointRows[static_cast<std::size_t>(q)])];
                if (k < 3 && std::fabs(line.direction[k]) > 1e-12) ++layout.nonZeros;
            }
        }
    }
    return layout;
}

OptimizationCompliance::BarLine OptimizationCompliance::programmeLine(const Element* e) const {
    const auto* bar = static_cast<const ElementMatrixBar*>(e);
    BarLine line{{0.0, 0.0, 0.0}, bar->length_};
    const Vector<double>& c = bar->rotation_[0];
    const FemQor& model = *model_;
    if (model.lengthExponent_ == 0) {
        for (int k = 0; k < c.size() && k < 3; ++k) line.direction[k] = c[k];
        return line;
    }
    // As the bar computes them, from the joints' places in the unit.
    const Vector<double>& a = bar->nodes_[0]->coordinates_;
    const Vector<double>& b = bar->nodes_[1]->coordinates_;
    double d[3] = {0.0, 0.0, 0.0};
    double sum = 0.0;
    for (int k = 0; k < a.size() && k < 3; ++k) {
        d[k] = model.inLengthUnit(b[k], 1) - model.inLengthUnit(a[k], 1);
        sum += d[k] * d[k];
    }
    line.length = std::sqrt(sum);
    if (line.length == 0.0) line.length = 1e-12;
    for (int k = 0; k < 3; ++k) line.direction[k] = d[k] / line.length;
    return line;
}

double OptimizationCompliance::dualOf(double programmeDual) const { return model_->fromLengthUnit(programmeDual, 3); }

void OptimizationCompliance::fillCosts(Simplex& lp, bool perturbed) const {
    FemQor& model = *model_;
    const Vector<Node*>& joints = model.nodes_;
    const int jointCount = joints.size();
    Random::srand(1);
    const double loadMax = model.inLengthUnit(model.LoadMax(), 2);
    int column = 0;
    for (int n = 0; n < jointCount; ++n) {
        const Node* joint = joints[n];
        if (!joint->active_) continue;
        for (int k = 0; k < joint->dofNumbers_.size(); ++k) {
            if (restrainedComponent(joint, k)) continue;
            const double load = model.inLengthUnit(appliedLoad(joint, k), 2);
            lp.costs_[0][column] = perturbed ? loadMax * 1e-8 * Random::rand() / (-32767.0) - load : -load;
            lp.columnTypes_[column] = 0;
            ++column;
        }
    }
}

void OptimizationCompliance::fill(const Layout& layout, Simplex& lp, bool perturbed) const {
    FemQor& model = *model_;
    const Vector<Node*>& joints = model.nodes_;
    const int jointCount = joints.size();
    const int rows = static_cast<int>(layout.rowBars.size());
    fillCosts(lp, perturbed);

    // Rows: the bar's elongation per unit length between its compressive and tensile limits.
    for (int row = 0; row < rows; ++row) {
        const MaterialQor* material =
            static_cast<const MaterialQor*>(layout.rowBars[static_cast<std::size_t>(row)]->material_);
        lp.rowTypes_[row] = 3;
        lp.rowLower_[row] = -material->densityCompression_ / material->stressCompression_;
        lp.rowUpper_[row] = material->density_ / material->stressTension_;
    }

    // Triplets column by column: joint, degree of freedom, bar.
    int entry = 0;
    int column = 0;
    for (int n = 0; n < jointCount; ++n) {
        const Node* joint = joints[n];
        if (!joint->active_) continue;
        for (int k = 0; k < joint->dofNumbers_.size(); ++k) {
            if (restrainedComponent(joint, k)) continue;
            ++column;
            for (int q = layout.firstRow[static_cast<std::size_t>(n)];
                 q < layout.firstRow[static_cast<std::size_t>(n) + 1]; ++q) {
                const int r = layout.jointRows[static_cast<std::size_t>(q)];
                const Element* bar = layout.rowBars[static_cast<std::size_t>(r)];
                const BarLine& line = layout.lines[static_cast<std::size_t>(r)];
                if (!(k < 3 && std::fabs(line.direction[k]) > 1e-12)) continue;
                const double value = line.direction[k] / line.length;
                lp.matrixRows_[entry] = r + 1;
                lp.matrixColumns_[entry] = column;
                lp.matrixValues_[entry] = bar->nodes_[0] == joint ? -value : value;
                ++entry;
            }
        }
    }
}

void OptimizationCompliance::areaFromDual(const ElementMatrixBarLinkQor* bar, double y, double& area,
                                          double& stress) {
    const MaterialQor* material = static_cast<const MaterialQor*>(bar->material_);
    area = areaFromDual(y, material->stressTension_, material->stressCompression_, bar->length_);
    stress = y < 0.0 ? material->stressTension_ : -material->stressCompression_;
}

double OptimizationCompliance::areaFromDual(double y, double tension, double compression, double length) {
    return y < 0.0 ? -y / tension / length : y / compression / length;
}

Simplex& OptimizationCompliance::fillScratch(const Layout& layout) {
    const int rows = static_cast<int>(layout.rowBars.size());
    if (!scratch_ || scratch_->columns_ != layout.columns || scratch_->rows_ != rows ||
        scratch_->nonZeros_ != layout.nonZeros) {
        scratch_.reset();
        scratch_ = std::make_unique<SimplexSparse>(layout.columns, rows, layout.nonZeros);
    }
    Simplex& lp = *scratch_;
    fill(layout, lp, false);
    lp.IniciarSimplex(1);
    return lp;
}

std::vector<char> OptimizationCompliance::startingRows(const Layout& layout) {
    std::vector<char> start(layout.rowBars.size(), 0);
    std::vector<std::pair<double, int>> rows;
    for (std::size_t n = 0; n + 1 < layout.firstRow.size(); ++n) {
        rows.clear();
        for (int q = layout.firstRow[n]; q < layout.firstRow[n + 1]; ++q) {
            const int r = layout.jointRows[static_cast<std::size_t>(q)];
            rows.emplace_back(layout.lines[static_cast<std::size_t>(r)].length, r);
        }
        const auto count = std::min<std::size_t>(rows.size(), nearest);
        std::partial_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(count), rows.end());
        for (std::size_t k = 0; k < count; ++k) start[static_cast<std::size_t>(rows[k].second)] = 1;
    }
    return start;
}

void OptimizationCompliance::solveGrowing(const Layout& layout, Simplex& lp) {
    const LinearProgramme p = programmeOf(lp);
    LinearSolution s;
    Numerical::simplexGrowing(p, startingRows(layout), growthStep(p.rowTypes.size()), s);
    lp.error_ = s.failed;
    lp.objective_ = s.objective;
    if (s.primal.size() != static_cast<std::size_t>(lp.solution_.size()) ||
        s.duals.size() != static_cast<std::size_t>(lp.duals_.size())) {
        lp.error_ = true;
        return;
    }
    for (int j = 0; j < lp.solution_.size(); ++j) lp.solution_[j] = s.primal[static_cast<std::size_t>(j)];
    for (int i = 0; i < lp.duals_.size(); ++i) lp.duals_[i] = s.duals[static_cast<std::size_t>(i)];
}

LinearProgramme OptimizationCompliance::programmeOf(const Simplex& lp) {
    LinearProgramme p;
    auto copy = [](auto& to, const auto& from) { to.assign(from.data_, from.data_ + from.size()); };
    copy(p.values, lp.matrixValues_);
    copy(p.entryRows, lp.matrixRows_);
    copy(p.entryColumns, lp.matrixColumns_);
    copy(p.rowLower, lp.rowLower_);
    copy(p.rowUpper, lp.rowUpper_);
    copy(p.rowTypes, lp.rowTypes_);
    copy(p.costs, lp.costs_[0]);
    copy(p.columnLower, lp.columnLower_);
    copy(p.columnUpper, lp.columnUpper_);
    return p;
}

int OptimizationCompliance::addProgramme(long order, Outline* outline, int* again) {
    const Layout layout = layOut();
    const int rows = static_cast<int>(layout.rowBars.size());
    if (layout.columns < 1 || rows < 1) return -1;
    // The workers read the outline while the loop goes on: they get a copy of their own.
    auto shape = std::make_shared<Outline>();
    {
        // What the degree of the topology after the programme depends on, as GradoHiperestaticidad counts it:
        // the rows whose bars keep an area, and the free components of the joints those bars end at.
        const FemQor& model = *model_;
        Outline& o = *shape;
        const int jointCount = model.nodes_.size();
        o.freeDofs.assign(static_cast<std::size_t>(jointCount), 0);
        for (int n = 0; n < jointCount; ++n) {
            const Node* joint = model.nodes_[n];
            if (joint->restrained_.rows() <= 1) continue;
            const Vector<bool>& held = joint->restrained_[1];
            for (int k = 0; k < joint->dofNumbers_.size(); ++k)
                if (k < held.size() && !held[k]) ++o.freeDofs[static_cast<std::size_t>(n)];
        }
        o.rowEnds.clear();
        o.rowAreas.clear();
        for (const Element* e : layout.rowBars) {
            const auto* bar = static_cast<const ElementMatrixBarLinkQor*>(e);
            const MaterialQor* material = static_cast<const MaterialQor*>(bar->material_);
            for (int end = 0; end < 2; ++end) o.rowEnds.push_back(layout.jointIndex.at(bar->nodes_[end]));
            o.rowAreas.push_back({material->stressTension_, material->stressCompression_, bar->length_});
        }
    }
    Simplex& lp = fillScratch(layout);
    SimplexAhead::Task task;
    task.programme = programmeOf(lp);
    const LinearProgramme& p = task.programme;
    auto copy = [](auto& to, const auto& from) { to.assign(from.data_, from.data_ + from.size()); };
    // The perturbed pass, should the plain one give a mechanism, differs in the costs only. It is solved only
    // when the plain solution leaves one (the model confirms it when the step comes; should it not, the holder
    // solves the pass itself).
    fillCosts(lp, true);
    if (again) {
        // The perturbed pass as a programme of its own, solved beside the plain one rather than after it: a
        // programme of the whole ground structure always leaves a mechanism, so it is always wanted.
        SimplexAhead::Task second;
        second.programme = p;
        copy(second.programme.costs, lp.costs_[0]);
        *again = ahead_->add(std::move(second), order);
    } else {
        copy(task.again, lp.costs_[0]);
        task.againWhen = [shape](const LinearSolution& plain) { return shape->degree(plain.duals) < 0; };
    }
    if (outline) {
        outline->rowEnds = shape->rowEnds;
        outline->rowAreas = shape->rowAreas;
        outline->freeDofs = shape->freeDofs;
    }
    const int id = ahead_->add(std::move(task), order);
    if (outline) outline->id = id;
    return id;
}

int OptimizationCompliance::Outline::degree(const std::vector<double>& duals) const {
    const std::size_t rows = rowAreas.size();
    if (duals.size() != rows) return 0;
    std::vector<char> joined(freeDofs.size(), 0);
    int bars = 0;
    for (std::size_t r = 0; r < rows; ++r) {
        const RowArea& a = rowAreas[r];
        // The programme's duals: the truss's unit changes their size, not their sign.
        if (!(areaFromDual(duals[r], a.tension, a.compression, a.length) > 0.0)) continue;
        ++bars;
        joined[static_cast<std::size_t>(rowEnds[2 * r])] = 1;
        joined[static_cast<std::size_t>(rowEnds[2 * r + 1])] = 1;
    }
    int free = 0;
    for (std::size_t n = 0; n < joined.size(); ++n)
        if (joined[n]) free += freeDofs[n];
    return bars - free;
}

bool OptimizationCompliance::endsInfeasible(int id) {
    FemQor& model = *model_;
    const LinearSolution& plain = ahead_->first(id);
    if (plain.failed) return true;
    const Layout layout = layOut();
    const int rows = static_cast<int>(layout.rowBars.size());
    if (static_cast<int>(plain.duals.size()) != rows) return false;

    const int jointCount = model.nodes_.size();
    std::vector<char> jointsActive(static_cast<std::size_t>(jointCount));
    for (int n = 0; n < jointCount; ++n) jointsActive[static_cast<std::size_t>(n)] = model.nodes_[n]->active_;
    auto apply = [&](const std::vector<double>& duals) {
        for (int n = 0; n < jointCount; ++n) model.nodes_[n]->active_ = false;
        for (int row = 0; row < rows; ++row) {
            ElementMatrixBarLinkQor* bar = trussBar(layout.rowBars[static_cast<std::size_t>(row)]);
            double area, stress;
            areaFromDual(bar, dualOf(duals[static_cast<std::size_t>(row)]), area, stress);
            bar->active_ = area > 0.0;
            if (bar->active_) {
                bar->nodes_[0]->active_ = true;
                bar->nodes_[1]->active_ = true;
            }
        }
    };
    apply(plain.duals);
    const int degree = model.GradoHiperestaticidad(1);
    if (degree >= 0) return degree > 0;

    // A mechanism: the flags go back and the perturbed pass decides.
    for (int n = 0; n < jointCount; ++n) model.nodes_[n]->active_ = jointsActive[static_cast<std::size_t>(n)];
    for (Element* bar : layout.rowBars) bar->active_ = true;
    const LinearSolution& perturbed = ahead_->second(id);
    if (perturbed.failed) return true;
    apply(perturbed.duals);
    return model.GradoHiperestaticidad(1) != 0;
}

int OptimizationCompliance::prepareRetry(int candidate, int* again) {
    FemQor& model = *model_;
    for (int b = 0; b < model.elements_.size(); ++b) optimization_joints::switchOn(model.elements_[b]);
    setTopology(candidate, false);
    // A retry the loop will pass by is not solved ahead. The loop's best only falls as it goes, and the lowest
    // bound of the retries before this one tells where it is likely to fall to: a retry not laid out ahead that
    // the loop does not pass by after all is solved when the loop comes to it.
    if (retryBasis_ && model.GradoHiperestaticidad(1) >= 0) {
        const double bound = boundRetry();
        if (beaten(bound, lowestBound_ > 0.0 ? std::min(bestSoFar_, lowestBound_) : bestSoFar_)) return -1;
    }
    if (model.GradoHiperestaticidad(1) < 0) return -1;
    return addProgramme(2L * candidate + 1, nullptr, retryBasis_ ? again : nullptr);
}

void OptimizationCompliance::anticipateTopologies(int next) {
    FemQor& model = *model_;
    const int candidates = candidateJoints_.rows();
    // Tries a candidate's topology on the model and takes it away again; false when that failed, after which
    // nothing more is prepared (the loop meets the same trouble at that candidate and answers it there).
    auto tryCandidate = [&](auto prepare) {
        try {
            prepare();
            resumeTopology(0);
            return true;
        } catch (const Numerical::Abandoned&) {
            throw;   // the iteration is left: the pause brings the model back
        } catch (...) {
            resumeTopology(0);
            anticipating_ = false;
            return false;
        }
    };

    if (next == 0) {
        if (!ahead_) ahead_ = std::make_unique<SimplexAhead>();
        ahead_->clear();
        outlines_.assign(static_cast<std::size_t>(candidates), Outline{});
        looked_ = laidOut_ = released_ = 0;
        // Without workers the programmes would only be laid out twice.
        anticipating_ = ahead_->workers() > 0 && model.iterationLimit_ > 1;
    }
    if (!anticipating_) return;

    // The candidates already tried need their programmes no more.
    // Those of the best candidate so far stay: should it remain the best, the step that joins it solves the
    // same programmes again.
    for (; released_ < next && released_ < candidates; ++released_) {
        if (released_ == bestRowSoFar_) continue;
        Outline& outline = outlines_[static_cast<std::size_t>(released_)];
        for (int id : {outline.id, outline.retry, outline.retryAgain})
            if (id >= 0) ahead_->forget(id);
        outline = Outline{};
    }

    // Only the candidates the workers will come to soon are laid out: what waits stays in proportion to the
    // workers, whatever the number of candidates.
    const int window = 4 * ahead_->workers() + 4;
    for (; anticipating_ && laidOut_ < std::min(candidates, next + window); ++laidOut_) {
        const int i = laidOut_;
        Outline& outline = outlines_[static_cast<std::size_t>(i)];
        tryCandidate([&] {
            setTopology(i, true);
            // The step of a mechanism builds no programme, and the loop goes on to the retry.
            if (model.GradoHiperestaticidad(1) >= 0) addProgramme(2L * i, &outline);
            else outline.retry = prepareRetry(i, &outline.retryAgain);
        });
    }

    // The candidates ahead of the loop whose programme is solved: those whose step ends infeasible get their
    // retry, with all bars, laid out and solved ahead too. The degrees after the passes tell which, without
    // the model; the model then confirms it and gives the retry its layout.
    for (int j = std::max(looked_, next + 1); anticipating_ && j < laidOut_; ++j) {
        Outline& outline = outlines_[static_cast<std::size_t>(j)];
        const int id = outline.id;
        if (id >= 0 && !ahead_->solved(id)) break;
        looked_ = j + 1;
        if (id < 0 || !ahead_->usable(id)) continue;
        const LinearSolution& plain = ahead_->first(id);
        bool infeasible = plain.failed;
        if (!infeasible) {
            const int degree = outline.degree(plain.duals);
            infeasible = degree > 0;
            if (degree < 0) {
                const LinearSolution& perturbed = ahead_->second(id);
                infeasible = perturbed.failed || outline.degree(perturbed.duals) != 0;
            }
        }
        if (!infeasible) continue;
        tryCandidate([&] {
            setTopology(j, true);
            if (endsInfeasible(id)) outline.retry = prepareRetry(j, &outline.retryAgain);
        });
    }
}

void OptimizationCompliance::anticipateRetry(int candidate) {
    // A retry not laid out ahead, on the model now, gets its two passes solved side by side.
    if (!anticipating_ || !retryBasis_ || candidate < 0 || candidate >= static_cast<int>(outlines_.size())) return;
    Outline& outline = outlines_[static_cast<std::size_t>(candidate)];
    if (outline.retry >= 0 || model_->GradoHiperestaticidad(1) < 0) return;
    outline.retry = addProgramme(2L * candidate + 1, nullptr, &outline.retryAgain);
}

std::size_t OptimizationCompliance::programmesHeld() const { return ahead_ ? ahead_->held() : 0; }

void OptimizationCompliance::abandonIteration() {
    // The solves under way for the iteration stop; the next search lays its programmes out afresh.
    if (ahead_) ahead_->clear();
    outlines_.clear();
    anticipating_ = false;
}

void OptimizationCompliance::optimizeTopology() {
    FemQor& model = *model_;
    // A material without the values the programme needs stops here, before anything is built.
    model.checkOptimizationData();
    if (PreoptimizarTopologia()) return;

    const Vector<Node*>& joints = model.nodes_;
    const Vector<Element*>& bars = model.elements_;
    const int jointCount = joints.size();
    const int barCount = bars.size();
    const Layout layout = layOut();
    const std::vector<Element*>& rowBars = layout.rowBars;
    const int rows = static_cast<int>(rowBars.size());
    const int columns = layout.columns;
    const int nonZeros = layout.nonZeros;
    // The ground structure's own programme, when large, is grown from its short bars.
    const bool growing = firstProgramme_ && rows >= growFrom_;

    // The flags at entry, which a failed programme or a mechanism gives back.
    Vector<bool> jointsActive(jointCount);
    Vector<bool> barsActive(barCount);
    for (int n = 0; n < jointCount; ++n) jointsActive[n] = joints[n]->active_;
    for (int e = 0; e < barCount; ++e) barsActive[e] = bars[e]->active_;
    auto restoreFlags = [&]() {
        for (int n = 0; n < jointCount; ++n) joints[n]->active_ = jointsActive[n];
        for (int e = 0; e < barCount; ++e) bars[e]->active_ = barsActive[e];
    };

    if (!simplex_ || simplex_->columns_ != columns || simplex_->rows_ != rows || simplex_->nonZeros_ != nonZeros) {
        delete simplex_;
        simplex_ = nullptr;
        simplex_ = new SimplexSparse(columns, rows, nonZeros);
    }
    Simplex& lp = *simplex_;

    auto failure = [&]() {
        programmeFailed_ = true;
        if (model.iterationLimit_ > 1) {
            objective_ = infeasible_;
            restoreFlags();
            return;
        }
        const double area = propertyArea();
        for (int e = 0; e < barCount; ++e) {
            ElementMatrixBarLinkQor* bar = trussBar(bars[e]);
            bar->active_ = true;
            bar->values_[0] = area;
            bar->axialForce() = 0.0;
            bar->stress() = 0.0;
        }
        model.results_ = true;
        throw Error("Error en optimización: Error en 'simplex'", 3);
    };

    // The ground structure's programme: its two passes are solved side by side. The plain one leaves a
    // mechanism (bars of every direction, of which the optimum keeps few), so the perturbed one is wanted; should
    // it not be, its solve is let go. Each is laid out as its pass lays it out below, solved as the pass would
    // solve it, and taken there as a programme solved ahead.
    struct SideBySide {
        SimplexAhead* ahead = nullptr;
        int ids[2] = {-1, -1};
        ~SideBySide() {
            if (ahead)
                for (int id : ids) ahead->forget(id);
        }
    } sideBySide;
    if (firstProgramme_ && Numerical::writeProgrammeTo_.empty()) {
        if (!ahead_) ahead_ = std::make_unique<SimplexAhead>();
        if (ahead_->workers() > 0) {
            SimplexAhead::Task passes[2];
            fill(layout, lp, false);
            lp.IniciarSimplex(1);
            passes[0].programme = programmeOf(lp);
            fillCosts(lp, true);
            lp.IniciarSimplex(1);
            passes[1].programme = programmeOf(lp);
            for (SimplexAhead::Task& task : passes)
                if (growing) {
                    task.growFrom = startingRows(layout);
                    task.step = growthStep(static_cast<std::size_t>(rows));
                }
            sideBySide.ahead = ahead_.get();
            for (int k = 0; k < 2; ++k) sideBySide.ids[k] = ahead_->add(std::move(passes[k]), k);
        }
    }

    for (int pass = 0; pass < 2; ++pass) {
        const bool perturbed = pass == 1;
        // The perturbed pass changes the costs only: the rows and entries stay as the plain pass filled them.
        if (perturbed) fillCosts(lp, true);
        else fill(layout, lp, false);
        lp.IniciarSimplex(1);
        if (lp.error_) return failure();
        if (model.iterationLimit_ <= 1) {
            model.setStatusText("Optimizando topología (var/res = %i/%i)", columns, rows);
            operatingSystem();
        }
        // Each pass is a programme of its own, solved from the start: the perturbed one started from the plain
        // pass's basis may end at another of the optimal vertices of a degenerate programme.
        const bool taken = ahead_ && (perturbed ? ahead_->takeAgain(lp) : ahead_->take(lp));
        if (!taken && growing) solveGrowing(layout, lp);
        else if (!taken) lp.ResolverSimplex();
        if (lp.error_) return failure();

        // The forces are the duals: negative at the tensile limit, positive at the compressive one.
        for (int n = 0; n < jointCount; ++n) joints[n]->active_ = false;
        for (int row = 0; row < rows; ++row) {
            ElementMatrixBarLinkQor* bar = trussBar(rowBars[static_cast<std::size_t>(row)]);
            double area, stress;
            areaFromDual(bar, dualOf(lp.duals_[row]), area, stress);
            bar->values_[0] = area;
            bar->stress() = stress;
            bar->axialForce() = stress * area;
            bar->active_ = area > 0.0;
            if (bar->active_) {
                bar->nodes_[0]->active_ = true;
                bar->nodes_[1]->active_ = true;
            }
        }
        model.results_ = true;
        model.calculateMass(nullptr);
        objective_ = model.mass_;

        const int degree = model.GradoHiperestaticidad(1);
        const Balance balance = degree == 0 && !perturbed ? balanceAxialForces() : Balance::kept;
        if (balance == Balance::unbalanced) {
            // As many bars as free components, yet no forces of theirs balance the loads: as degenerate a
            // layout as a mechanism, and solved once more in the same way.
            restoreFlags();
            continue;
        }
        if (balance == Balance::balanced) {
            // Each bar stays at its allowable stress, with the area of its balanced force.
            for (int row = 0; row < rows; ++row) {
                ElementMatrixBarLinkQor* bar = trussBar(rowBars[static_cast<std::size_t>(row)]);
                if (!bar->active_) continue;
                const MaterialQor* material = static_cast<const MaterialQor*>(bar->material_);
                const double N = bar->axialForce();
                bar->stress() = N < 0.0 ? -material->stressCompression_ : material->stressTension_;
                bar->values_[0] = N / bar->stress();
            }
            model.calculateMass(nullptr);
            objective_ = model.mass_;
        }
        if (!perturbed) {
            if (degree < 0) {
                // A mechanism: the programme's layout is degenerate; solve once more with perturbed costs.
                restoreFlags();
                continue;
            }
            if (degree > 0) objective_ = infeasible_;
            return;
        }
        if (degree == 0) {
            optimizeSize();
        } else if (model.iterationLimit_ > 1 || model.constraintsGiven_) {
            objective_ = infeasible_;
        }
        return;
    }
}

}  // namespace kelo

// The topology linear programme: its layout, the plain and the perturbed pass, the reading of the bar forces
// from the row duals, and what becomes of the topology after each pass.
#include "truss/OptimizationCompliance.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "kelo/core/Error.h"
#include "truss/ElementMatrixBarLinkQor.h"
#include "truss/FemQor.h"
#include "truss/MaterialQor.h"
#include "truss/NodeQor.h"
#include "truss/Random.h"
#include "truss/Simplex.h"

namespace kelo {

OptimizationCompliance::OptimizationCompliance(FemQor* model) : Optimization(model), simplex_(nullptr) {}

OptimizationCompliance::~OptimizationCompliance() {
    delete simplex_;
    simplex_ = nullptr;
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

    // Rows: the active bars in list order (row r + 1 is rowBars[r]).
    const Vector<Element*>& active = model.activeElements();
    const std::vector<Element*> rowBars(active.data_, active.data_ + active.size());
    const int rows = static_cast<int>(rowBars.size());

    // Each joint's rows, in row order: the entries of a column follow the bars' list order, as a scan of the
    // whole list for the bars that end at the joint would give them, at the cost of the active bars only.
    std::unordered_map<const Node*, int> jointIndex;
    for (int n = 0; n < jointCount; ++n) jointIndex.emplace(joints[n], n);
    std::vector<int> firstRow(static_cast<std::size_t>(jointCount) + 1, 0);
    std::vector<int> jointRows;
    {
        std::vector<std::vector<int>> lists(static_cast<std::size_t>(jointCount));
        for (int r = 0; r < rows; ++r) {
            const Element* bar = rowBars[static_cast<std::size_t>(r)];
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
    auto cosine = [&rowBars](int r, int k) {
        return static_cast<const ElementMatrixBar*>(rowBars[static_cast<std::size_t>(r)])->rotation_[0][k];
    };
    int columns = 0;
    int nonZeros = 0;
    for (int n = 0; n < jointCount; ++n) {
        const Node* joint = joints[n];
        if (!joint->active_) continue;
        for (int k = 0; k < joint->dofNumbers_.size(); ++k) {
            if (restrainedComponent(joint, k)) continue;
            ++columns;
            for (int q = firstRow[static_cast<std::size_t>(n)]; q < firstRow[static_cast<std::size_t>(n) + 1]; ++q)
                if (std::fabs(cosine(jointRows[static_cast<std::size_t>(q)], k)) > 1e-12) ++nonZeros;
        }
    }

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
    // The solver's problem lives for this step only: the perturbed pass starts from the plain pass's basis.
    struct Release {
        Simplex& lp;
        ~Release() { lp.releaseSolver(); }
    } release{lp};

    auto failure = [&]() {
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

    for (int pass = 0; pass < 2; ++pass) {
        const bool perturbed = pass == 1;
        Random::srand(1);
        const double loadMax = model.LoadMax();

        // Columns and their costs.
        int column = 0;
        for (int n = 0; n < jointCount; ++n) {
            const Node* joint = joints[n];
            if (!joint->active_) continue;
            for (int k = 0; k < joint->dofNumbers_.size(); ++k) {
                if (restrainedComponent(joint, k)) continue;
                const double load = appliedLoad(joint, k);
                lp.costs_[0][column] =
                    perturbed ? loadMax * 1e-8 * Random::rand() / (-32767.0) - load : -load;
                lp.columnTypes_[column] = 0;
                ++column;
            }
        }

        // Rows: the bar's elongation per unit length between its compressive and tensile limits.
        for (int row = 0; row < rows; ++row) {
            const MaterialQor* material =
                static_cast<const MaterialQor*>(rowBars[static_cast<std::size_t>(row)]->material_);
            lp.rowTypes_[row] = 3;
            lp.rowLower_[row] = -material->densityCompression_ / material->stressCompression_;
            lp.rowUpper_[row] = material->density_ / material->stressTension_;
        }

        // Triplets column by column: joint, degree of freedom, bar.
        int entry = 0;
        column = 0;
        for (int n = 0; n < jointCount; ++n) {
            const Node* joint = joints[n];
            if (!joint->active_) continue;
            for (int k = 0; k < joint->dofNumbers_.size(); ++k) {
                if (restrainedComponent(joint, k)) continue;
                ++column;
                for (int q = firstRow[static_cast<std::size_t>(n)]; q < firstRow[static_cast<std::size_t>(n) + 1];
                     ++q) {
                    const int r = jointRows[static_cast<std::size_t>(q)];
                    if (!(std::fabs(cosine(r, k)) > 1e-12)) continue;
                    const ElementMatrixBar* bar =
                        static_cast<const ElementMatrixBar*>(rowBars[static_cast<std::size_t>(r)]);
                    const double value = bar->rotation_[0][k] / bar->length_;
                    lp.matrixRows_[entry] = r + 1;
                    lp.matrixColumns_[entry] = column;
                    lp.matrixValues_[entry] = bar->nodes_[0] == joint ? -value : value;
                    ++entry;
                }
            }
        }

        lp.IniciarSimplex(1);
        if (lp.error_) return failure();
        if (model.iterationLimit_ <= 1) {
            model.setStatusText("Optimizando topología (var/res = %i/%i)", columns, rows);
            operatingSystem();
        }
        if (perturbed) lp.resolveWithNewCosts();
        else lp.ResolverSimplex();
        if (lp.error_) return failure();

        // The forces are the duals: negative at the tensile limit, positive at the compressive one.
        for (int n = 0; n < jointCount; ++n) joints[n]->active_ = false;
        for (int row = 0; row < rows; ++row) {
            ElementMatrixBarLinkQor* bar = trussBar(rowBars[static_cast<std::size_t>(row)]);
            const MaterialQor* material = static_cast<const MaterialQor*>(bar->material_);
            const double y = lp.duals_[row];
            const double L = bar->length_;
            double area, stress;
            if (y < 0.0) {
                area = -y / material->stressTension_ / L;
                stress = material->stressTension_;
            } else {
                area = y / material->stressCompression_ / L;
                stress = -material->stressCompression_;
            }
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

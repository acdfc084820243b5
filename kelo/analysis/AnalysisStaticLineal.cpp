#include "kelo/analysis/AnalysisStaticLineal.h"

#include "kelo/analysis/Fem.h"
#include "kelo/core/Allocation.h"
#include "kelo/core/Error.h"
#include "kelo/core/Str.h"
#include "kelo/elements/Element.h"
#include "kelo/model/Node.h"

#include <cmath>

namespace kelo {

namespace {

// The simple load states are 1 .. S - C - 1.
int simpleEnd(const Fem& model) { return model.numStates_ - model.combinations_.rows(); }

bool held(const Node* node, int state, int k) {
    return node->restrained_.rows() > state && node->restrained_[state].size() > k && node->restrained_[state][k];
}

template <class Row>
bool finiteRow(const Row& row) {
    for (int k = 0; k < row.size(); ++k)
        if (!std::isfinite(row[k])) return false;
    return true;
}

template <class Table>
bool finiteTableRow(const Table& table, int state) {
    return table.rows() <= state || finiteRow(table[state]);
}

// The first state (from 1, combinations included) that holds a displacement, reaction, strain, stress or
// element force that is not finite; 0 when there is none.
int nonFiniteState(Fem& model) {
    const Vector<Element*>& active = model.activeElements();
    for (int s = 1; s < model.numStates_; ++s) {
        for (int i = 0; i < model.nodes_.size(); ++i) {
            const Node* node = model.nodes_[i];
            if (!node->active_) continue;
            if (!finiteTableRow(node->displacements_, s) || !finiteTableRow(node->forces_, s) ||
                !finiteTableRow(node->strains_, s) || !finiteTableRow(node->stresses_, s))
                return s;
        }
        for (int i = 0; i < active.size(); ++i) {
            const Element* e = active[i];
            if (!e->stressEnabled_) continue;
            for (const MatrixProf3<double>* table : {&e->strains_, &e->stresses_}) {
                if (table->size() <= s) continue;
                const Matrix<double>& rows = (*table)[s];
                for (int r = 0; r < rows.rows(); ++r)
                    if (!finiteRow(rows[r])) return s;
            }
            if (!finiteTableRow(e->equivalentStresses_, s)) return s;
        }
    }
    return 0;
}

}  // namespace

bool AnalysisStaticLineal::analyze(ProgressCallback progress, bool throwOnError, bool runFem,
                                   double conditionLimit) {
    // An allocation that fails without the library's own error (a standard container in an element's or the
    // solver's work) ends as the memory error, as it does in the preparation.
    return memoryGuard("Análisis", [&]() -> bool {
        Fem& model = *model_;
        if (simpleEnd(model) <= 1) {
            if (throwOnError) throw Error("Error en análisis: No hay ningún estado de cargas definido", 3);
            return true;
        }

        if (runFem) model.fem(progress, false);

        // Every simple state needs a prescribed DOF on some active node (the base state's count for all).
        const int end = simpleEnd(model);
        for (int j = 1; j < end; ++j) {
            bool supported = false;
            for (int i = 0; i < model.nodes_.size() && !supported; ++i) {
                const Node* node = model.nodes_[i];
                if (!node->active_ || node->dofNumbers_.size() == 0 || node->restrained_.rows() == 0) continue;
                for (int k = 0; k < node->restrained_[0].size() && !supported; ++k) {
                    supported = held(node, 0, k) || held(node, j, k);
                }
            }
            if (!supported) {
                if (throwOnError) {
                    throw Error("Error en análisis: El estado de cargas ", j,
                                " no tiene ningún desplazamiento impuesto", 3, nullptr);
                }
                return true;
            }
        }

        model.calculateElements(progress);
        model.clock_.split(-1);

        if (solveSystem(progress, throwOnError, conditionLimit)) return true;

        model.calculateStress(progress);
        model.clock_.split(-1);

        // The solver refuses displacements and reactions that overflowed; what the elements and the combinations
        // make of finite ones may still overflow, and no listing or export should ever see such a value.
        const int overflowed = nonFiniteState(model);
        if (overflowed > 0) return Solve::nonFiniteResults(overflowed, throwOnError);

        // Largest magnitudes over the simple states; a table row that a node lacks reads as empty.
        double displacement = 0.0;
        double strain = 0.0;
        double stress = 0.0;
        const int last = simpleEnd(model);
        for (int j = 1; j < last; ++j) {
            for (int i = 0; i < model.nodes_.size(); ++i) {
                const Node* node = model.nodes_[i];
                if (!node->active_) continue;
                if (node->displacements_.rows() > j) {
                    const Vector<double>& row = node->displacements_[j];
                    for (int k = 0; k < node->dofNumbers_.size() && k < row.size(); ++k) {
                        if (std::abs(row[k]) > displacement) displacement = std::abs(row[k]);
                    }
                }
                if (node->stresses_.rows() > j) {
                    const Vector<double>& stresses = node->stresses_[j];
                    for (int k = 0; k < stresses.size(); ++k) {
                        if (std::abs(stresses[k]) > stress) stress = std::abs(stresses[k]);
                        if (node->strains_.rows() > j && k < node->strains_[j].size() &&
                            std::abs(node->strains_[j][k]) > strain)
                            strain = std::abs(node->strains_[j][k]);
                    }
                }
            }
        }
        model.maxDisplacement_ = displacement < 1e-12 ? 1.0 : displacement;
        model.maxStrain_ = strain < 1e-12 ? 1.0 : strain;
        model.maxStress_ = stress < 1e-12 ? 1.0 : stress;

        model.clock_.split(-1);

        if (progress != nullptr) {
            progress(model.progressChannel_,
                     "Análisis finalizado (tiempo = " + Str::format(model.clock_.total(), 2, 4, 1, 0) + ")");
        }
        return false;
    });
}

}  // namespace kelo

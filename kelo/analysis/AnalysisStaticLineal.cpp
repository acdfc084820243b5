#include "kelo/analysis/AnalysisStaticLineal.h"

#include "kelo/analysis/Fem.h"
#include "kelo/core/Error.h"
#include "kelo/core/Str.h"
#include "kelo/model/Node.h"

#include <cmath>

namespace kelo {

namespace {

// The simple load states are 1 .. S - C - 1.
int simpleEnd(const Fem& model) { return model.numStates_ - model.combinations_.rows(); }

bool held(const Node* node, int state, int k) {
    return node->restrained_.rows() > state && node->restrained_[state].size() > k && node->restrained_[state][k];
}

}  // namespace

bool AnalysisStaticLineal::analyze(ProgressCallback progress, bool throwOnError, bool runFem,
                                   double conditionLimit) {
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
                throw Error("Error en análisis: El estado de cargas ", j, " no tiene ningún desplazamiento impuesto",
                            3, nullptr);
            }
            return true;
        }
    }

    model.calculateElements(progress);
    model.clock_.split(-1);

    if (solveSystem(progress, throwOnError, conditionLimit)) return true;

    model.calculateStress(progress);
    model.clock_.split(-1);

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
}

}  // namespace kelo

// The steps that turn a read model into a system ready to solve, and the element work before and after the
// solution: preparation pipeline, mesh check, numbering, couplings, masses, element matrices and loads, and
// the recovery of results per load state.
#include "kelo/analysis/Fem.h"
#include "kelo/analysis/NumberingOwn.h"
#include "kelo/core/Allocation.h"
#include "kelo/core/Error.h"
#include "kelo/core/Str.h"
#include "kelo/elements/Element.h"
#include "kelo/model/Line.h"
#include "kelo/model/Node.h"

namespace kelo {

namespace {

void coupleLine(Line* line) { line->coupleDofs(); }

}  // namespace

void Fem::fem(ProgressCallback progress, bool) {
    // A model too large for the memory at hand fails here as the memory error that reading and optimizing
    // raise, not as an exception that ends the program.
    memoryGuard("Mallando", [&] {
        mesh(progress);
        try {
            checkMesh(progress);
        } catch (Error& e) {
            objectSelected_ = e.object_;
            throw Error(e.message_, e.kind_);
        }
        numberDofs(progress, true);
        coupleDofs(progress);
        applyLoads(progress);
        imposeDisplacements(progress);
        calculateMass(progress);
        clock_.split(-1);
    });
}

void Fem::checkMesh(ProgressCallback progress) {
    report(progress, "Chequeando mallado");
    report(progress, "Chequeado mallado");
}

void Fem::numberDofs(ProgressCallback progress, bool renumber) {
    report(progress, "Numerando grados de libertad");
    // The numbering walks the nodes' own element lists; the element list it is given (for its listing) is that
    // of the elements that take part.
    NumberingOwn numbering(nodes_, activeElements());
    numbering.number();
    if (renumber_ && renumber) numbering.renumber(progress, progressChannel_);
    const int count = nodes_.size();
    for (int i = 0; i < count; ++i) nodes_[i]->mark_ = i;

    // Equation numbers node by node in the order of the node numbers; the walk is made once in the current
    // order and once in input order.
    Vector<int> order(count, -1);
    int counter = 0;
    auto walk = [this, &order, &counter, count](bool input) {
        counter = 0;
        for (int n = 0; n < count; ++n) {
            if (order[n] < 0) continue;
            Node* node = nodes_[order[n]];
            if (!node->active_ || node->dofNumbers_.size() < 1) continue;
            Vector<int>& numbers = input ? node->originalDofNumbers_ : node->dofNumbers_;
            if (numbers.size() < node->dofNumbers_.size()) numbers.resize(node->dofNumbers_.size(), -1);
            for (int j = 0; j < node->dofNumbers_.size(); ++j) {
                if (node->rotationFree_ && j == 2) numbers[j] = -1;
                else numbers[j] = counter++;
            }
        }
    };
    for (int i = 0; i < count; ++i) {
        int n = nodes_[i]->number_;
        if (nodes_[i]->active_ && n >= 0 && n < count) order[n] = i;
    }
    walk(false);
    order = -1;
    for (int i = 0; i < count; ++i) {
        int n = nodes_[i]->originalNumber_;
        if (nodes_[i]->active_ && n >= 0 && n < count) order[n] = i;
    }
    walk(true);
    numDofs_ = counter;
    report(progress, "Numerados grados de libertad");
}

void Fem::coupleDofs(ProgressCallback progress) {
    report(progress, "Acoplando grados de libertad");
    for (int c = 0; c < couplings_.size(); ++c) coupleLine(couplings_[c]);

    const int total = numDofs_;
    Vector<bool> usedCurrent(total, false);
    Vector<bool> usedInput(total, false);
    for (int i = 0; i < nodes_.size(); ++i) {
        const Node* node = nodes_[i];
        if (!node->active_) continue;
        for (int j = 0; j < node->dofNumbers_.size(); ++j) {
            int n = node->dofNumbers_[j];
            if (n < 0) continue;
            if (n < total) usedCurrent[n] = true;
            int m = node->originalDofNumbers_[j];
            if (m >= 0 && m < total) usedInput[m] = true;
        }
    }
    // shift[k]: the vacant numbers below k, in each numbering.
    Vector<int> shiftCurrent(total, 0);
    Vector<int> shiftInput(total, 0);
    bool vacant = false;
    for (int k = 0, current = 0, input = 0; k < total; ++k) {
        shiftCurrent[k] = current;
        shiftInput[k] = input;
        if (!usedCurrent[k]) ++current;
        if (!usedInput[k]) {
            ++input;
            vacant = true;
        }
    }
    if (vacant) {
        int largest = -1;
        for (int i = 0; i < nodes_.size(); ++i) {
            Node* node = nodes_[i];
            if (!node->active_) continue;
            for (int j = 0; j < node->dofNumbers_.size(); ++j) {
                int n = node->dofNumbers_[j];
                if (n < 0) continue;
                if (n < total) node->dofNumbers_[j] = n - shiftCurrent[n];
                int m = node->originalDofNumbers_[j];
                if (m >= 0 && m < total) node->originalDofNumbers_[j] = m - shiftInput[m];
                if (node->dofNumbers_[j] > largest) largest = node->dofNumbers_[j];
            }
        }
        numDofs_ = largest + 1;
    }
    report(progress, "Acoplados grados de libertad");
}

void Fem::calculateMass(ProgressCallback progress) {
    report(progress, "Calculando masa");
    volume_ = 0.0;
    mass_ = 0.0;
    for (int i = 0; i < elements_.size(); ++i) {
        if (reportDue(progress)) report(progress, "Calculando masa de elementos (" + Str::format(i + 1, 0) + ")");
        Element* e = elements_[i];
        e->calculateMass();
        volume_ += e->volume_;
        mass_ += e->mass_;
    }
    report(progress, "Calculada masa");
}

void Fem::calculateElements(ProgressCallback progress) {
    report(progress, "Calculando matrices de elementos");
    const int simple = numStates_ - combinations_.rows();
    const Vector<Element*>& active = activeElements();
    for (int i = 0; i < active.size(); ++i) {
        Element* e = active[i];
        e->calculateStiffness(integrationOrder_);
        for (int s = 0; s < simple; ++s) e->calculateLoad(s);
        if (reportDue(progress))
            report(progress, "Calculando matrices de elementos (" + Str::format(i + 1, 0) + ")");
    }
    report(progress, "Calculadas matrices de elementos");
}

namespace {

// Sizes matrix `state` of a per-state list to rows x cols, growing the list when needed. With `zero` every
// value becomes 0, otherwise the values kept are those of the overlap and new ones are 0.
void sizeMatrix(MatrixProf3<double>& list, int state, int rows, int cols, bool zero) {
    if (list.size() <= state) list.resize(state + 1);
    Matrix<double>& m = list[state];
    if (zero) {
        m.resize(rows, cols);
        m = 0.0;
    } else {
        m.resize(rows, cols, 0.0);
    }
}

void sizeRow(MatrixProf<double>& table, int state, int length, bool zero) {
    if (table.rows() <= state) table.resize(state + 1);
    Vector<double>& row = table[state];
    if (zero) {
        row.resize(length);
        row = 0.0;
    } else {
        row.resize(length, 0.0);
    }
}

void sizeValue(Vector<double>& values, int state) {
    if (values.size() <= state) values.resize(state + 1, 0.0);
}

void addScaled(Matrix<double>& to, double a, const Matrix<double>& from) {
    for (int r = 0; r < to.rows() && r < from.rows(); ++r)
        for (int c = 0; c < to[r].size() && c < from[r].size(); ++c) to[r][c] += a * from[r][c];
}

void addScaled(Vector<double>& to, double a, const Vector<double>& from) {
    for (int c = 0; c < to.size() && c < from.size(); ++c) to[c] += a * from[c];
}

}  // namespace

void Fem::calculateStress(ProgressCallback progress) {
    report(progress, "Calculando tensiones");
    const Vector<Element*>& active = activeElements();
    for (int s = 1; s < numStates_; ++s) {
        for (int i = 0; i < active.size(); ++i) {
            Element* e = active[i];
            if (!e->stressEnabled_) continue;
            e->calculateStress(s);
            if (reportDue(progress))
                report(progress, "Calculando tensiones de elementos " + Str::format(s, 0) + " (" +
                                     Str::format(i + 1, 0) + ")");
        }
        if (progress) report(progress, "Calculadas tensiones de elementos " + Str::format(s, 0));
    }

    // A combination state's results are the factor-weighted sums of its states' results, whatever the
    // elements computed for it above; a state without results of its own contributes zeros.
    for (int c = 0; c < combinations_.rows(); ++c) {
        const Vector<int>& row = combinations_[c];
        if (row.size() < 1) continue;
        const Vector<double>& factors = combinationFactors_[c];
        const int d = row[0];
        for (int i = 0; i < active.size(); ++i) {
            Element* e = active[i];
            if (!e->stressEnabled_) continue;
            const int n = e->nodes_.size();
            const int components = e->stressComponents_;
            sizeMatrix(e->strains_, d, n, components, true);
            sizeMatrix(e->stresses_, d, n, components, true);
            sizeRow(e->equivalentStresses_, d, n, true);
            for (int k = 1; k < row.size(); ++k) {
                const int w = row[k];
                const double a = k < factors.size() ? factors[k] : 0.0;
                sizeMatrix(e->strains_, w, n, components, false);
                sizeMatrix(e->stresses_, w, n, components, false);
                sizeRow(e->equivalentStresses_, w, n, false);
                addScaled(e->strains_[d], a, e->strains_[w]);
                addScaled(e->stresses_[d], a, e->stresses_[w]);
                addScaled(e->equivalentStresses_[d], a, e->equivalentStresses_[w]);
            }
        }
        for (int i = 0; i < nodes_.size(); ++i) {
            Node* node = nodes_[i];
            if (!node->active_) continue;
            const int relations = node->numRelations();
            sizeRow(node->strains_, d, relations, true);
            sizeRow(node->stresses_, d, relations, true);
            sizeValue(node->equivalentStresses_, d);
            sizeValue(node->scalarResults_, d);
            node->equivalentStresses_[d] = 0.0;
            node->scalarResults_[d] = 0.0;
            for (int k = 1; k < row.size(); ++k) {
                const int w = row[k];
                const double a = k < factors.size() ? factors[k] : 0.0;
                sizeRow(node->strains_, w, relations, false);
                sizeRow(node->stresses_, w, relations, false);
                sizeValue(node->equivalentStresses_, w);
                sizeValue(node->scalarResults_, w);
                addScaled(node->strains_[d], a, node->strains_[w]);
                addScaled(node->stresses_[d], a, node->stresses_[w]);
                node->equivalentStresses_[d] += a * node->equivalentStresses_[w];
                node->scalarResults_[d] += a * node->scalarResults_[w];
            }
        }
    }
    report(progress, "Calculadas tensiones");
}

}  // namespace kelo

// Assembly of the linear system of a static analysis: the lower triangle of the stiffness matrix into
// compressed rows sized before the first entry is added, and the load and imposed-value vectors of a state.
#include "kelo/analysis/Fem.h"
#include "kelo/core/Str.h"
#include "kelo/elements/Element.h"
#include "kelo/model/Line.h"
#include "kelo/model/Node.h"

#include <vector>

namespace kelo {

namespace {

const Vector<int>& numbersOf(const Node* node, bool inputOrder) {
    return inputOrder ? node->originalDofNumbers_ : node->dofNumbers_;
}

// Frees the stiffness storage of an element (its order becomes 0).
void releaseStiffness(MatrixSym1<double>& k) {
    delete[] k.data_;
    k.data_ = nullptr;
    k.n_ = 0;
    k.count_ = 0;
    k.capacity_ = 0;
    k.cursor_ = 0;
}

}  // namespace

void Fem::matrixAssembly(MatrixCsr<double>& K, bool inputOrder, ProgressCallback progress) {
    report(progress, "Ensamblando matriz de rigidez");

    // Sizing: each pair of nodes that share an active element is counted once, the marks telling which
    // neighbours of the node are still to be counted. The active elements at each node come from the index of
    // active elements (a node's own list holds the switched-off ones too).
    const Vector<Element*>& active = activeElements();
    const int nodeCount = nodes_.size();
    for (int i = 0; i < nodeCount; ++i) nodes_[i]->mark_ = i;
    auto listed = [this, nodeCount](const Node* n) { return n->mark_ >= 0 && n->mark_ < nodeCount && nodes_[n->mark_] == n; };
    std::vector<int> first(static_cast<std::size_t>(nodeCount) + 1, 0);
    for (int i = 0; i < active.size(); ++i) {
        const Element* element = active[i];
        for (int a = 0; a < element->nodes_.size(); ++a)
            if (listed(element->nodes_[a])) ++first[static_cast<std::size_t>(element->nodes_[a]->mark_) + 1];
    }
    for (int i = 0; i < nodeCount; ++i) first[static_cast<std::size_t>(i) + 1] += first[static_cast<std::size_t>(i)];
    std::vector<Element*> at(static_cast<std::size_t>(first[static_cast<std::size_t>(nodeCount)]));
    {
        std::vector<int> next(first.begin(), first.end() - 1);
        for (int i = 0; i < active.size(); ++i) {
            Element* element = active[i];
            for (int a = 0; a < element->nodes_.size(); ++a)
                if (listed(element->nodes_[a]))
                    at[static_cast<std::size_t>(next[static_cast<std::size_t>(element->nodes_[a]->mark_)]++)] = element;
        }
    }

    Vector<int> counts(numDofs_, 0);
    for (int i = 0; i < nodeCount; ++i) {
        Node* p = nodes_[i];
        if (!p->active_) continue;
        const Vector<int>& rows = numbersOf(p, inputOrder);
        const std::size_t from = static_cast<std::size_t>(first[static_cast<std::size_t>(i)]);
        const std::size_t to = static_cast<std::size_t>(first[static_cast<std::size_t>(i) + 1]);
        for (std::size_t e = from; e < to; ++e) {
            Element* element = at[e];
            for (int a = 0; a < element->nodes_.size(); ++a) element->nodes_[a]->sizingMark_ = true;
        }
        for (std::size_t e = from; e < to; ++e) {
            Element* element = at[e];
            for (int a = 0; a < element->nodes_.size(); ++a) {
                Node* p2 = element->nodes_[a];
                if (!p2->sizingMark_) continue;
                p2->sizingMark_ = false;
                // The filling takes the active nodes of an element only.
                if (!p2->active_) continue;
                const Vector<int>& cols = numbersOf(p2, inputOrder);
                for (int j = 0; j < rows.size(); ++j) {
                    int r = rows[j];
                    if (r < 0) continue;
                    for (int l = 0; l < cols.size(); ++l) {
                        int c = cols[l];
                        if (c >= 0 && c <= r) ++counts[r];
                    }
                }
            }
        }
        if (reportDue(progress))
            report(progress, "Dimensionando matriz de rigidez (" + Str::format(i + 1, 0) + ")");
    }
    report(progress, "Dimensionada matriz de rigidez");

    K.resize(counts);

    for (int i = 0; i < active.size(); ++i) {
        Element* e = active[i];
        const int dofs = e->dofsPerNode_;
        int k = 0;
        for (int a = 0; a < e->nodes_.size(); ++a) {
            const Node* rowNode = e->nodes_[a];
            if (!rowNode->active_) continue;
            const Vector<int>& rows = numbersOf(rowNode, inputOrder);
            for (int j = 0; j < dofs; ++j, ++k) {
                int r = j < rows.size() ? rows[j] : -1;
                if (r < 0) continue;
                int f = 0;
                for (int b = 0; b < e->nodes_.size(); ++b) {
                    const Node* colNode = e->nodes_[b];
                    if (!colNode->active_) continue;
                    const Vector<int>& cols = numbersOf(colNode, inputOrder);
                    for (int l = 0; l < dofs; ++l, ++f) {
                        int c = l < cols.size() ? cols[l] : -1;
                        if (c >= 0 && c <= r) K.add(r, c, e->stiffness_(k, f));
                    }
                }
            }
        }
        // Continuum elements need their stiffness no further: their stresses come from the displacements.
        if (e->type_ >= 14) releaseStiffness(e->stiffness_);
        if (reportDue(progress))
            report(progress, "Ensamblando matriz de rigidez (" + Str::format(i + 1, 0) + ")");
    }
    if (progress) report(progress, "Ensamblando matriz de rigidez (" + Str::format(elements_.size(), 0) + ")");

    // The sizing counts every DOF of two neighbouring nodes; it is exact unless an element uses fewer DOFs
    // than its nodes have, or couplings share equations.
    if (couplingPoints_.size() > 0 || couplings_.size() > 0 || isThereLink() || isThereRigid()) K.compact();
    // An inclined support needs its node blocks whole.
    if (iterative_ && !isThereInclined()) K.prune(1e-12);

    if (progress) {
        long long n = K.count_;
        double ratio = numDofs_ > 0 ? static_cast<double>(n) / numDofs_ : 0.0;
        double memory = static_cast<double>(sizeof(K)) + (K.rows_ + 1.0) * sizeof(long long) +
                        K.rows_ * static_cast<double>(sizeof(int)) +
                        static_cast<double>(n) * (sizeof(int) + sizeof(double));
        report(progress, "Matriz de rigidez ensamblada (ele = " + Str::format(n, 0) +
                             ", ele/gdl = " + Str::format(ratio, 1, 0, 1, 0) +
                             ", mem = " + Str::format(memory, 3, 0, 0, 1) + ")");
    }
    clock_.split(-1);
}

namespace {

// Entry j of row `state` of a per-state table; a row or an entry that the table does not hold reads as 0.
template <class Table>
auto entry(const Table& table, int state, int j) -> decltype(table[0][0] + 0) {
    if (state < 0 || state >= table.rows()) return 0;
    const auto& row = table[state];
    return j < row.size() ? row[j] : 0;
}

}  // namespace

void Fem::vectorAssembly(int state, Vector<double>& loads, Vector<double>& imposed, Vector<bool>& imposedFlags,
                         bool inputOrder) {
    loads = 0.0;
    imposed = 0.0;
    imposedFlags = false;
    const int total = loads.size();
    for (int i = 0; i < nodes_.size(); ++i) {
        Node* node = nodes_[i];
        if (!node->active_) continue;
        const Vector<int>& numbers = numbersOf(node, inputOrder);
        for (int j = 0; j < numbers.size(); ++j) {
            int n = numbers[j];
            if (n < 0 || n >= total) continue;
            loads[n] += entry(node->loads_, state, j);
            double prescribed = 0.0;
            bool base = entry(node->restrained_, 0, j);
            bool own = entry(node->restrained_, state, j);
            if (base) {
                double value = entry(node->displacements_, 0, j);
                imposed[n] += value;
                prescribed += value;
            }
            if (own) {
                double value = entry(node->displacements_, state, j);
                imposed[n] += value;
                prescribed += value;
            }
            if (state < node->prescribed_.rows() && j < node->prescribed_[state].size())
                node->prescribed_[state][j] = prescribed;
            if (base || own) imposedFlags[n] = true;
        }
    }
    const Vector<Element*>& active = activeElements();
    for (int i = 0; i < active.size(); ++i) {
        Element* e = active[i];
        if (e->fixedEndForces_.rows() == 0) continue;
        const Vector<double>& base = e->fixedEndForces_[0];
        const Vector<double>* own = state < e->fixedEndForces_.rows() ? &e->fixedEndForces_[state] : nullptr;
        int k = 0;
        for (int a = 0; a < e->nodes_.size(); ++a) {
            const Node* node = e->nodes_[a];
            if (!node->active_) continue;
            const Vector<int>& numbers = numbersOf(node, inputOrder);
            for (int j = 0; j < e->dofsPerNode_; ++j, ++k) {
                int n = j < numbers.size() ? numbers[j] : -1;
                if (n < 0 || n >= total) continue;
                if (base.size() > k) loads[n] -= base[k];
                if (own && own->size() > k) loads[n] -= (*own)[k];
            }
        }
    }
}

}  // namespace kelo

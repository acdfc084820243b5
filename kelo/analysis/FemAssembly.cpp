// Assembly of the linear system of a static analysis: the lower triangle of the stiffness matrix into
// compressed rows sized before the first entry is added, and the load and imposed-value vectors of a state.
#include "kelo/analysis/Fem.h"
#include "kelo/core/Str.h"
#include "kelo/elements/Element.h"
#include "kelo/model/Line.h"
#include "kelo/model/Node.h"

#include <algorithm>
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

// The terms of the elements' stiffness, in assembly order: term(element, row, column, k, f) for each entry
// (k, f) of an element's stiffness that falls in the lower triangle at (row, column), element by element. False
// as soon as term returns false.
template <class Term>
bool forEachTerm(const Vector<Element*>& elements, bool inputOrder, Term term) {
    for (int i = 0; i < elements.size(); ++i) {
        Element* e = elements[i];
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
                        if (c >= 0 && c <= r && !term(e, r, c, k, f)) return false;
                    }
                }
            }
        }
    }
    return true;
}

// What an element's terms' rows and columns follow from, appended to out: its node and component counts, and
// per node whether it is active and, when it is, its equation numbers of the element's components.
void signature(const Element* e, bool inputOrder, std::vector<int>& out) {
    const int dofs = e->dofsPerNode_;
    out.push_back(e->nodes_.size());
    out.push_back(dofs);
    for (int a = 0; a < e->nodes_.size(); ++a) {
        const Node* node = e->nodes_[a];
        out.push_back(node->active_ ? 1 : 0);
        if (!node->active_) continue;
        const Vector<int>& numbers = numbersOf(node, inputOrder);
        for (int j = 0; j < dofs; ++j) out.push_back(j < numbers.size() ? numbers[j] : -1);
    }
}

}  // namespace

bool Fem::assembleOnPattern(MatrixCsr<double>& K, bool inputOrder) {
    AssemblyPattern& p = assemblyPattern_;
    if (p.rows < 0 || p.rows != numDofs_ || p.inputOrder != inputOrder) return false;
    Vector<int> counts(numDofs_, 0);
    for (int r = 0; r < numDofs_; ++r) counts[r] = p.rowCounts[static_cast<std::size_t>(r)];
    K.resize(counts);
    for (int r = 0; r < numDofs_; ++r) K.used_[r] = counts[r];
    std::copy(p.columns.begin(), p.columns.end(), K.slotColumn_);
    // Element by element: the same rows and columns as when the pattern was recorded, so the same terms at
    // the same places, each taken from the element's stiffness as it stands now.
    const Vector<Element*>& active = activeElements();
    if (active.size() != static_cast<int>(p.elementTerms.size())) {
        p.rows = -1;
        return false;
    }
    std::vector<int> mine;
    std::size_t at = 0;  // in p.signatures
    std::size_t t = 0;   // in the terms
    for (int i = 0; i < active.size(); ++i) {
        const Element* e = active[i];
        mine.clear();
        signature(e, inputOrder, mine);
        if (e->type_ >= 14 || at + mine.size() > p.signatures.size() ||
            !std::equal(mine.begin(), mine.end(), p.signatures.begin() + static_cast<std::ptrdiff_t>(at))) {
            p.rows = -1;
            return false;
        }
        at += mine.size();
        const std::size_t end = t + static_cast<std::size_t>(p.elementTerms[static_cast<std::size_t>(i)]);
        for (; t < end; ++t) {
            const double v = e->stiffness_(p.termK[t], p.termF[t]);
            double& entry = K.slotValue_[p.termPlaces[t]];
            if (p.termFirst[t]) entry = v;
            else entry += v;
        }
    }
    K.compact();
    return true;
}

void Fem::matrixAssembly(MatrixCsr<double>& K, bool inputOrder, ProgressCallback progress) {
    report(progress, "Ensamblando matriz de rigidez");

    // Between analyses of one topology (a geometry pass moves joints only) the elements give the same terms in
    // the same order: the pattern of the last assembly then serves again, each entry getting its terms in the
    // same order as before, so that the matrix is the same to the last bit. Only without progress reports,
    // which the full assembly gives element by element, and only for a matrix that is compacted.
    const bool compacted = couplingPoints_.size() > 0 || couplings_.size() > 0 || isThereLink() || isThereRigid();
    if (!progress && compacted && assembleOnPattern(K, inputOrder)) {
        if (iterative_ && !isThereInclined()) K.prune(1e-12);
        clock_.split(-1);
        return;
    }

    // Sizing: each pair of nodes that share an active element is counted once, the marks telling which
    // neighbours of the node are still to be counted. The active elements at each node come from the index of
    // active elements (a node's own list holds the switched-off ones too).
    const Vector<Element*>& active = activeElements();
    const int nodeCount = nodes_.size();
    for (int i = 0; i < nodeCount; ++i) nodes_[i]->mark_ = i;
    auto listed = [this, nodeCount](const Node* n) {
        return n->mark_ >= 0 && n->mark_ < nodeCount && nodes_[n->mark_] == n;
    };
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

    // Without progress reports the terms are recorded as the new pattern.
    AssemblyPattern& pattern = assemblyPattern_;
    bool record = !progress && compacted;
    if (record) {
        pattern.rows = -1;
        for (std::vector<int>* v : {&pattern.signatures, &pattern.elementTerms, &pattern.termRows,
                                    &pattern.termColumns, &pattern.termK, &pattern.termF})
            v->clear();
    }
    Vector<Element*> one(1, nullptr);
    for (int i = 0; i < active.size(); ++i) {
        Element* e = active[i];
        one[0] = e;
        int terms = 0;
        forEachTerm(one, inputOrder, [&](const Element*, int r, int c, int k, int f) {
            K.add(r, c, e->stiffness_(k, f));
            if (record) {
                pattern.termRows.push_back(r);
                pattern.termColumns.push_back(c);
                pattern.termK.push_back(k);
                pattern.termF.push_back(f);
                ++terms;
            }
            return true;
        });
        if (record) {
            signature(e, inputOrder, pattern.signatures);
            pattern.elementTerms.push_back(terms);
        }
        // Continuum elements need their stiffness no further: their stresses come from the displacements.
        if (e->type_ >= 14) {
            releaseStiffness(e->stiffness_);
            record = false;  // its terms cannot be read again
        }
        if (reportDue(progress))
            report(progress, "Ensamblando matriz de rigidez (" + Str::format(i + 1, 0) + ")");
    }
    if (progress) report(progress, "Ensamblando matriz de rigidez (" + Str::format(elements_.size(), 0) + ")");

    // The sizing counts every DOF of two neighbouring nodes; it is exact unless an element uses fewer DOFs
    // than its nodes have, or couplings share equations.
    if (compacted) K.compact();
    if (record) {
        // Each term's place among the entries, and whether it came first there (it then set the entry).
        pattern.rowCounts.assign(static_cast<std::size_t>(K.rows_), 0);
        for (int r = 0; r < K.rows_; ++r) pattern.rowCounts[static_cast<std::size_t>(r)] = K.used_[r];
        pattern.columns.assign(K.slotColumn_, K.slotColumn_ + K.count_);
        const std::size_t terms = pattern.termRows.size();
        pattern.termPlaces.resize(terms);
        pattern.termFirst.resize(terms);
        std::vector<unsigned char> set(static_cast<std::size_t>(K.count_), 0);
        for (std::size_t t = 0; t < terms; ++t) {
            const int r = pattern.termRows[t];
            const int* first = K.slotColumn_ + K.rowStart_[r];
            const long long place =
                K.rowStart_[r] + (std::lower_bound(first, first + K.used_[r], pattern.termColumns[t]) - first);
            pattern.termPlaces[t] = place;
            pattern.termFirst[t] = set[static_cast<std::size_t>(place)] ? 0 : 1;
            set[static_cast<std::size_t>(place)] = 1;
        }
        pattern.rows = numDofs_;
        pattern.inputOrder = inputOrder;
        pattern.termRows.clear();  // the places say it all now
        pattern.termColumns.clear();
        // A pattern much smaller than the last (the topology programme leaves a few hundred of the ground
        // structure's bars) gives the storage back.
        auto fit = [](auto& v) {
            if (v.capacity() > 2 * v.size()) v.shrink_to_fit();
        };
        for (std::vector<int>* v : {&pattern.rowCounts, &pattern.columns, &pattern.signatures, &pattern.elementTerms,
                                    &pattern.termRows, &pattern.termColumns, &pattern.termK, &pattern.termF})
            fit(*v);
        fit(pattern.termPlaces);
        fit(pattern.termFirst);
    }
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

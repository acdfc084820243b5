// How many entries the stiffness matrix would take in dense, band, profile and sparse storage, counted from
// the elements, the nodes and their equation numbers without assembling anything.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "kelo/analysis/Fem.h"
#include "kelo/elements/Element.h"
#include "kelo/model/Node.h"

namespace kelo {

void Fem::stiffnessMatrix(long long& dense, long long& bandInput, long long& bandCurrent, long long& profileInput,
                          long long& profileCurrent, long long& sparse) {
    const int n = numDofs_ > 0 ? numDofs_ : 0;
    dense = static_cast<long long>(n) * (n + 1) / 2;
    bandInput = bandCurrent = profileInput = profileCurrent = sparse = 0;
    if (n == 0) return;

    // Row heights in both orders. A number outside 0..n-1 belongs to no equation of this numbering (a node
    // left with numbers of an older one) and is passed over.
    std::vector<long long> heightInput(n, 0), heightCurrent(n, 0);
    const auto raise = [n](std::vector<long long>& height, int r, int c) {
        if (r < 0 || c < 0 || r >= n || c >= n) return;
        const long long h = std::abs(r - c) + 1;
        long long& row = height[std::max(r, c)];
        if (row < h) row = h;
    };
    const auto number = [](const Vector<int>& numbers, int i) { return i < numbers.size() ? numbers[i] : -1; };
    for (int e = 0; e < elements_.size(); ++e) {
        const Element* element = elements_[e];
        if (!element->active_) continue;
        const int d = element->dofsPerNode_;
        for (int a = 0; a < element->nodes_.size(); ++a) {
            const Node* na = element->nodes_[a];
            if (!na->active_) continue;
            for (int b = 0; b < element->nodes_.size(); ++b) {
                const Node* nb = element->nodes_[b];
                if (!nb->active_) continue;
                for (int i = 0; i < d; ++i) {
                    const int ri = number(na->originalDofNumbers_, i);
                    if (ri < 0) continue;
                    const int rc = number(na->dofNumbers_, i);
                    for (int j = 0; j < d; ++j) {
                        const int ci = number(nb->originalDofNumbers_, j);
                        if (ci < 0) continue;
                        raise(heightInput, ri, ci);
                        raise(heightCurrent, rc, number(nb->dofNumbers_, j));
                    }
                }
            }
        }
    }
    long long highestInput = 0, highestCurrent = 0;
    for (int r = 0; r < n; ++r) {
        highestInput = std::max(highestInput, heightInput[r]);
        highestCurrent = std::max(highestCurrent, heightCurrent[r]);
        profileInput += heightInput[r];
        profileCurrent += heightCurrent[r];
    }
    bandInput = n * highestInput;
    bandCurrent = n * highestCurrent;

    // Sparse: each neighbouring node once per node, however many elements the two share.
    std::vector<long long> rowCount(n, 0);
    for (int i = 0; i < nodes_.size(); ++i) {
        Node* node = nodes_[i];
        if (!node->active_ || node->elements_.size() == 0) continue;
        for (int e = 0; e < node->elements_.size(); ++e) {
            const Element* element = node->elements_[e];
            if (!element->active_) continue;
            for (int a = 0; a < element->nodes_.size(); ++a) element->nodes_[a]->sizingMark_ = true;
        }
        for (int e = 0; e < node->elements_.size(); ++e) {
            const Element* element = node->elements_[e];
            if (!element->active_) continue;
            for (int a = 0; a < element->nodes_.size(); ++a) {
                Node* other = element->nodes_[a];
                if (!other->sizingMark_) continue;
                other->sizingMark_ = false;
                if (!other->active_) continue;
                for (int j = 0; j < node->dofNumbers_.size(); ++j) {
                    const int r = node->dofNumbers_[j];
                    if (r < 0 || r >= n) continue;
                    for (int l = 0; l < other->dofNumbers_.size(); ++l) {
                        const int c = other->dofNumbers_[l];
                        if (c >= 0 && c <= r) ++rowCount[r];
                    }
                }
            }
        }
    }
    for (int r = 0; r < n; ++r) sparse += rowCount[r];
}

}  // namespace kelo

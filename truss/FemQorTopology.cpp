// The two saved-topology slots: deep copies of every joint and bar, and their restoration with every reference
// between points, lines, joints and bars made good again.
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kelo/model/Line.h"
#include "kelo/model/Point.h"
#include "truss/ElementMatrixBarLinkQor.h"
#include "truss/FemQor.h"
#include "truss/NodeQor.h"

namespace kelo {

void FemQor::saveTopology(int slot) {
    Vector<Node*>& joints = savedNodes_[slot];
    const int n = nodes_.size();
    for (int i = n; i < joints.size(); ++i) delete joints[i];
    const int had = joints.size() < n ? joints.size() : n;
    joints.resize(n);
    for (int i = had; i < n; ++i) joints[i] = nullptr;
    for (int i = 0; i < n; ++i) {
        NodeQor* joint = static_cast<NodeQor*>(nodes_[i]);
        joint->link_ = joint;
        if (joints[i]) *static_cast<NodeQor*>(joints[i]) = *joint;
        else joints[i] = new NodeQor(*joint);
        joint->link_ = static_cast<NodeQor*>(joints[i]);
    }

    Vector<Element*>& bars = savedElements_[slot];
    const int m = elements_.size();
    for (int j = m; j < bars.size(); ++j) delete bars[j];
    const int hadBars = bars.size() < m ? bars.size() : m;
    bars.resize(m);
    for (int j = hadBars; j < m; ++j) bars[j] = nullptr;
    for (int j = 0; j < m; ++j) {
        ElementMatrixBarLinkQor* bar = static_cast<ElementMatrixBarLinkQor*>(elements_[j]);
        if (bars[j]) *static_cast<ElementMatrixBarLinkQor*>(bars[j]) = *bar;
        else bars[j] = new ElementMatrixBarLinkQor(*bar);
        Element* copy = bars[j];
        for (int k = 0; k < 2; ++k) copy->nodes_[k] = static_cast<NodeQor*>(bar->nodes_[k])->link_;
        // A switched-off candidate is kept as small as the model keeps it: restored, it makes its tables again
        // when an analysis takes it in.
        if (!bar->active_) static_cast<ElementMatrixBarLinkQor*>(copy)->releaseAnalysisTables();
    }
}

// The joints may have been deleted, added and moved in the list since the save: a joint is known by the
// logical joint it holds (its identity_, which assignment carries), never by a pointer that may be stale.
void FemQor::resumeTopology(int slot) {
    const Vector<Node*>& copies = savedNodes_[slot];
    const Vector<Element*>& barCopies = savedElements_[slot];
    const int n = copies.size();
    const int m = barCopies.size();

    // What points and lines hold now, by identity (0 for none).
    Vector<long long> pointJoints(points_.size(), 0LL);
    for (int p = 0; p < points_.size(); ++p)
        if (points_[p]->node_) pointJoints[p] = static_cast<NodeQor*>(points_[p]->node_)->identity_;
    std::vector<std::vector<long long>> lineJoints(std::size_t(lines_.size()));
    for (int l = 0; l < lines_.size(); ++l) {
        const Vector<Node*>& joints = lines_[l]->nodes_;
        lineJoints[std::size_t(l)].assign(std::size_t(joints.size()), 0LL);
        for (int k = 0; k < joints.size(); ++k)
            if (joints[k]) lineJoints[std::size_t(l)][std::size_t(k)] = static_cast<NodeQor*>(joints[k])->identity_;
    }

    for (int i = n; i < nodes_.size(); ++i) delete nodes_[i];
    const int had = nodes_.size() < n ? nodes_.size() : n;
    nodes_.resize(n);
    for (int i = had; i < n; ++i) nodes_[i] = nullptr;
    std::unordered_set<const Node*> live;
    for (int i = 0; i < had; ++i) live.insert(nodes_[i]);
    for (int i = 0; i < n; ++i) {
        NodeQor* copy = static_cast<NodeQor*>(copies[i]);
        NodeQor* restored;
        if (i < had) {
            restored = static_cast<NodeQor*>(nodes_[i]);
            *restored = *copy;
        } else {
            restored = new NodeQor(*copy);
            nodes_[i] = restored;
        }
        // The joint the copy was taken from, while it still exists, links to its restored form.
        NodeQor* original = copy->link_;
        if (live.count(original)) original->link_ = restored;
        copy->link_ = restored;
    }

    std::unordered_map<long long, Node*> byIdentity;
    for (int i = 0; i < n; ++i) byIdentity[static_cast<NodeQor*>(nodes_[i])->identity_] = nodes_[i];
    auto restoredOf = [&byIdentity](long long identity) -> Node* {
        if (identity == 0) return nullptr;
        auto found = byIdentity.find(identity);
        return found == byIdentity.end() ? nullptr : found->second;
    };
    for (int p = 0; p < points_.size(); ++p) points_[p]->node_ = restoredOf(pointJoints[p]);
    for (int l = 0; l < lines_.size(); ++l) {
        Vector<Node*>& joints = lines_[l]->nodes_;
        for (int k = 0; k < joints.size(); ++k) joints[k] = restoredOf(lineJoints[std::size_t(l)][std::size_t(k)]);
    }

    for (int j = m; j < elements_.size(); ++j) {
        AnularElementoEliminado(elements_[j]);
        delete elements_[j];
    }
    const int hadBars = elements_.size() < m ? elements_.size() : m;
    elements_.resize(m);
    for (int j = 0; j < m; ++j) {
        const ElementMatrixBarLinkQor* copy = static_cast<const ElementMatrixBarLinkQor*>(barCopies[j]);
        if (j < hadBars) *static_cast<ElementMatrixBarLinkQor*>(elements_[j]) = *copy;
        else elements_[j] = new ElementMatrixBarLinkQor(*copy);
        for (int k = 0; k < 2; ++k) elements_[j]->nodes_[k] = static_cast<NodeQor*>(copy->nodes_[k])->link_;
    }

    searchElementsNodes();
    GradosLibertad(1);
}

}  // namespace kelo

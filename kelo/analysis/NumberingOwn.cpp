#include "kelo/analysis/NumberingOwn.h"

#include "kelo/elements/Element.h"
#include "kelo/model/Node.h"

#include <algorithm>
#include <string>

namespace kelo {

NumberingOwn::NumberingOwn(const Vector<Node*>& nodes, const Vector<Element*>& elements)
    : Numbering(nodes, elements, true, false) {}

NumberingOwn::~NumberingOwn() = default;

template <class Visit>
void NumberingOwn::forNeighbours(Node* node, Visit visit) {
    for (int e = 0; e < node->elements_.size(); ++e) {
        const Element* element = node->elements_[e];
        if (element == nullptr) continue;
        for (int k = 0; k < element->nodes_.size(); ++k) {
            Node* other = element->nodes_[k];
            if (other != nullptr && other != node) visit(other);
        }
    }
}

void NumberingOwn::orderNodesGrade(std::vector<Node*>& nodes) {
    for (std::size_t p = 0; p < nodes.size(); ++p) {
        for (std::size_t q = p + 1; q < nodes.size(); ++q) {
            if (nodes[q]->degree_ < nodes[p]->degree_) std::swap(nodes[p], nodes[q]);
        }
    }
}

void NumberingOwn::calculateDescentNode(Node* root, Levels& levels) {
    for (int i = 0; i < nodeList_.size(); ++i) nodeList_[i]->mark_ = -1;
    root->mark_ = 0;
    std::vector<Node*> frontier{root};
    std::vector<Node*> current;
    int depth = 0;
    while (!frontier.empty()) {
        current.swap(frontier);
        frontier.clear();
        ++depth;
        for (Node* node : current) {
            forNeighbours(node, [&](Node* other) {
                if (other->mark_ == -1) {
                    other->mark_ = depth;
                    frontier.push_back(other);
                }
            });
        }
    }
    // depth passes were made, the last of which appended nothing: the root's level and depth - 1 more.
    levels.assign(static_cast<std::size_t>(depth), {});
    for (int i = 0; i < nodeList_.size(); ++i) {
        int mark = nodeList_[i]->mark_;
        if (mark >= 0 && mark < depth) levels[static_cast<std::size_t>(mark)].push_back(nodeList_[i]);
    }
}

void NumberingOwn::renumber(ProgressCallback progress, int channel) {
    if (progress != nullptr) progress(channel, "Renumerando grados de libertad");
    const int count = nodeList_.size();
    if (count == 0) return;

    // Degrees: the number of distinct neighbours. mark_ serves as the seen flag of one node's pass.
    for (int i = 0; i < count; ++i) nodeList_[i]->degree_ = 0;
    for (int i = 0; i < count; ++i) {
        Node* p = nodeList_[i];
        forNeighbours(p, [](Node* other) { other->mark_ = 0; });
        p->mark_ = 1;
        forNeighbours(p, [p](Node* other) {
            if (other->mark_ == 0) {
                other->mark_ = 1;
                ++p->degree_;
            }
        });
    }

    // Start: the first node of least degree.
    Node* start = nullptr;
    int least = count;
    for (int i = 0; i < count; ++i) {
        if (nodeList_[i]->degree_ < least) {
            least = nodeList_[i]->degree_;
            start = nodeList_[i];
        }
    }

    calculateDescentNode(start, levels_);
    orderNodesGrade(levels_.back());
    calculateDescentNode(levels_.back().front(), levelsEnd_);
    orderNodesGrade(levelsEnd_.back());

    levelsNumbered_ = levels_;
    for (int i = 0; i < count; ++i) nodeList_[i]->number_ = -1;
    start->number_ = 0;
    int k = 0;

    // number_ -2 marks a node collected for the current node, so that each is collected once.
    std::vector<Node*> collected;
    for (std::size_t level = 0; level + 1 < levelsNumbered_.size(); ++level) {
        std::vector<Node*>& next = levelsNumbered_[level + 1];
        // Read by index: the level's own order may change while it is walked only through swaps in next.
        for (std::size_t f = 0; f < levelsNumbered_[level].size(); ++f) {
            Node* node = levelsNumbered_[level][f];
            collected.clear();
            forNeighbours(node, [&](Node* other) {
                if (other->number_ == -1) {
                    other->number_ = -2;
                    collected.push_back(other);
                }
            });
            orderNodesGrade(collected);
            for (Node* r : collected) {
                auto at = std::find(next.begin(), next.end(), r);
                if (at == next.end()) continue;
                r->number_ = ++k;
                auto free = std::find_if(next.begin(), at, [](const Node* n) { return n->number_ < 0; });
                if (free != at) std::iter_swap(free, at);
            }
            for (Node* r : collected) {
                if (r->number_ == -2) r->number_ = -1;
            }
        }
        if (progress != nullptr && progress(-1, std::string())) {
            progress(channel, "Renumerando grados de libertad (" + std::to_string(level + 1) + ")");
        }
    }

    // Nodes the start does not reach, in list order.
    for (int i = 0; i < count; ++i) {
        if (nodeList_[i]->mark_ == -1) nodeList_[i]->number_ = ++k;
    }
    for (int i = 0; i < count; ++i) nodeList_[i]->number_ = count - nodeList_[i]->number_ - 1;

    if (progress != nullptr) progress(channel, "Renumeración grados de libertad");
}

}  // namespace kelo

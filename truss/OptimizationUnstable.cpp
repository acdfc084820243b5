// Which joints make a truss unstable, for the message of a run that cannot start: the joints that their own
// bars and supports do not hold, or else the joints that move in a mechanism of the whole truss.
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "kelo/model/Point.h"
#include "truss/ElementMatrixBarLinkQor.h"
#include "truss/FemQor.h"
#include "truss/NodeQor.h"
#include "truss/Optimization.h"

namespace kelo {

namespace {

// The search of a mechanism factors a dense stiffness matrix; a larger truss is only reported unstable.
constexpr int largestSearch = 2000;

// A pivot this small against its diagonal term leaves its degree of freedom without stiffness of its own.
constexpr double dependentPivot = 1e-9;

}  // namespace

std::string Optimization::unstableJoints() {
    FemQor& model = *model_;
    std::vector<Node*> named;

    // Joints that their own active bars and supports do not hold.
    for (int i = 0; i < model.nodes_.size(); ++i) {
        Node* joint = model.nodes_[i];
        if (joint->active_ && !model.HayEstabilidadNodo(joint, 1e-8)) named.push_back(joint);
    }

    if (named.empty()) {
        // A mechanism of the truss as a whole: the stiffness of the active bars over the free components of the
        // active joints, factored as L D Lt. Whether joints can move without any bar stretching is a matter of
        // the bars' directions alone, so every bar counts with the axial stiffness 1 / L: with the areas
        // themselves a bar of area 0 would leave its joints "unstable" where the geometry holds them, and the
        // message would name joints that are not at fault. A component whose pivot vanishes depends on the ones
        // before it; the motion that it makes with them without any bar stretching shows the joints of the
        // mechanism.
        const int d = model.numDimensions();
        std::vector<Node*> owner;
        std::unordered_map<const Node*, int> firstDof;
        for (int i = 0; i < model.nodes_.size(); ++i) {
            Node* joint = model.nodes_[i];
            if (!joint->active_) continue;
            firstDof.emplace(joint, int(owner.size()));
            for (int k = 0; k < d; ++k) owner.push_back(joint);
        }
        const int n = int(owner.size());
        if (n == 0 || n > largestSearch) return std::string();
        auto isFree = [&](int dof) { return !restrainedComponent(owner[std::size_t(dof)], dof % d); };

        // Full storage: the factor goes to the lower triangle, the upper one keeps the matrix.
        std::vector<double> K(std::size_t(n) * std::size_t(n), 0.0);
        auto at = [&](int r, int c) -> double& { return K[std::size_t(r) * std::size_t(n) + std::size_t(c)]; };
        for (int e = 0; e < model.elements_.size(); ++e) {
            ElementMatrixBarLinkQor* bar = trussBar(model.elements_[e]);
            if (!bar->active_ || !(bar->length_ > 0.0)) continue;
            const double k = 1.0 / bar->length_;
            const Vector<double>& c = bar->rotation_[0];
            auto first = firstDof.find(bar->nodes_[0]), second = firstDof.find(bar->nodes_[1]);
            if (first == firstDof.end() || second == firstDof.end()) continue;
            const int ends[2] = {first->second, second->second};
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 2; ++b)
                    for (int i = 0; i < d && i < c.size(); ++i)
                        for (int j = 0; j < d && j < c.size(); ++j)
                            at(ends[a] + i, ends[b] + j) += (a == b ? k : -k) * c[i] * c[j];
        }

        std::vector<double> diagonal(static_cast<std::size_t>(n)), pivot(static_cast<std::size_t>(n), 0.0);
        std::vector<bool> dependent(std::size_t(n), false);
        for (int i = 0; i < n; ++i) diagonal[std::size_t(i)] = at(i, i);
        std::vector<int> modes;
        for (int i = 0; i < n; ++i) {
            if (!isFree(i)) continue;
            // Row i of L (stored as L D: the entries before division by the pivots) and the pivot.
            for (int j = 0; j < i; ++j) {
                if (!isFree(j) || dependent[std::size_t(j)]) continue;
                double sum = at(j, i);
                for (int m = 0; m < j; ++m)
                    if (pivot[std::size_t(m)] != 0.0) sum -= at(i, m) * at(j, m) / pivot[std::size_t(m)];
                at(i, j) = sum;
            }
            double p = diagonal[std::size_t(i)];
            for (int m = 0; m < i; ++m)
                if (pivot[std::size_t(m)] != 0.0) p -= at(i, m) * at(i, m) / pivot[std::size_t(m)];
            if (p <= dependentPivot * diagonal[std::size_t(i)] || !(p > 0.0)) {
                dependent[std::size_t(i)] = true;
                for (int m = 0; m < i; ++m) at(i, m) = 0.0;
                if (modes.size() < 3) modes.push_back(i);
            } else {
                pivot[std::size_t(i)] = p;
            }
        }

        // The motion of each dependent component: itself 1, the later ones 0, the earlier ones such that no
        // bar among them stretches (the leading block solved with the factor).
        std::vector<bool> moves(std::size_t(n), false);
        for (int i : modes) {
            std::vector<double> v(std::size_t(i) + 1, 0.0);
            for (int j = 0; j < i; ++j) v[std::size_t(j)] = pivot[std::size_t(j)] != 0.0 ? -at(j, i) : 0.0;
            for (int j = 0; j < i; ++j) {   // forward: L y = b, L = (L D) / D by columns
                if (pivot[std::size_t(j)] == 0.0) continue;
                for (int m = 0; m < j; ++m)
                    if (pivot[std::size_t(m)] != 0.0) v[std::size_t(j)] -= at(j, m) / pivot[std::size_t(m)] * v[std::size_t(m)];
            }
            for (int j = 0; j < i; ++j)
                if (pivot[std::size_t(j)] != 0.0) v[std::size_t(j)] /= pivot[std::size_t(j)];
            for (int j = i - 1; j >= 0; --j) {   // backward: Lt x = y
                if (pivot[std::size_t(j)] == 0.0) continue;
                for (int m = j + 1; m < i; ++m)
                    if (pivot[std::size_t(m)] != 0.0) v[std::size_t(j)] -= at(m, j) / pivot[std::size_t(j)] * v[std::size_t(m)];
            }
            v[std::size_t(i)] = 1.0;
            double largest = 0.0;
            for (double x : v) largest = std::max(largest, std::fabs(x));
            for (int j = 0; j <= i; ++j)
                if (std::fabs(v[std::size_t(j)]) >= 1e-3 * largest) moves[std::size_t(j)] = true;
        }
        for (int i = 0; i < n; ++i)
            if (moves[std::size_t(i)] && (named.empty() || named.back() != owner[std::size_t(i)]))
                named.push_back(owner[std::size_t(i)]);
    }

    // The joints by the number of their point, else by their place counted from 1; the first ten.
    std::unordered_map<const Node*, int> pointIds;
    for (int p = 0; p < model.points_.size(); ++p)
        if (model.points_[p]->node_) pointIds.emplace(model.points_[p]->node_, model.points_[p]->id_);
    const std::size_t shown = 10;
    std::vector<int> numbers;
    for (Node* joint : named) {
        if (numbers.size() > shown) break;
        auto point = pointIds.find(joint);
        if (point != pointIds.end()) {
            numbers.push_back(point->second);
            continue;
        }
        for (int i = 0; i < model.nodes_.size(); ++i)
            if (model.nodes_[i] == joint) numbers.push_back(i + 1);
    }
    std::string list;
    for (std::size_t k = 0; k < numbers.size() && k < shown; ++k) {
        if (k > 0) list += k + 1 == numbers.size() ? " y " : ", ";
        list += std::to_string(numbers[k]);
    }
    if (numbers.size() > shown) list += ", ...";
    return list;
}

}  // namespace kelo

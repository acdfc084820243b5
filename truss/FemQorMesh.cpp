// The ground structure: the input joints joined pairwise by candidate bars, overlapping candidates removed,
// supports and loads on the joints, and the count of free degrees of freedom.
#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kelo/core/Error.h"
#include "kelo/model/Line.h"
#include "kelo/model/Property.h"
#include "truss/ElementMatrixBarLinkQor.h"
#include "truss/FemQor.h"
#include "truss/MaterialQor.h"
#include "truss/NodeQor.h"
#include "truss/PointQor.h"

namespace kelo {

void FemQor::calculateMass(ProgressCallback progress) {
    if (progress) progress(progressChannel_, "Calculando masa");
    releaseSwitchedOff();
    volume_ = 0.0;
    mass_ = 0.0;
    const Vector<Element*>& active = activeElements();
    for (int i = 0; i < active.size(); ++i) {
        Element* e = active[i];
        e->calculateMass();
        volume_ += e->volume_;
        mass_ += e->mass_;
    }
    if (progress) progress(progressChannel_, "Calculada masa");
}

void FemQor::releaseSwitchedOff() {
    // The mass is totalled after every change of the topology: there the bars that left it give back what
    // their analyses made, so that the tens of thousands of candidates that are off stay small. The walk is
    // made only when some element changed since the last one.
    const unsigned long long changes = ActiveFlag::changes();
    if (changes == releasedAtChange_) return;
    for (int i = 0; i < elements_.size(); ++i) {
        Element* e = elements_[i];
        if (e->active_ || e->stiffness_.data_ == nullptr) continue;
        if (ElementMatrixBarLinkQor* bar = dynamic_cast<ElementMatrixBarLinkQor*>(e)) bar->releaseAnalysisTables();
    }
    releasedAtChange_ = changes;
}

void FemQor::releaseAnalysisTables() {
    for (int i = 0; i < elements_.size(); ++i)
        if (ElementMatrixBarLinkQor* bar = dynamic_cast<ElementMatrixBarLinkQor*>(elements_[i]))
            bar->releaseAnalysisTables();
}

bool FemQor::fullyFixed(const Node* n, bool withoutRowFixed) {
    if (n->restrained_.rows() < 2) return withoutRowFixed;
    const Vector<bool>& row = n->restrained_[1];
    for (int k = 0; k < row.size(); ++k)
        if (!row[k]) return false;
    return true;
}

namespace {

// The table holds something for some load state (an empty row means nothing in that state).
template <class Table>
bool hasTable(const Table& table) {
    for (int r = 0; r < table.rows(); ++r)
        if (table[r].size() > 0) return true;
    return false;
}

// A joint that meshing joins to every other such joint; a joint of the library's own kind never is.
bool groundJoint(Node* n) {
    const NodeQor* joint = dynamic_cast<const NodeQor*>(n);
    return joint && joint->groundNode_;
}

}  // namespace

namespace {

// What the overlap clean-up reads of a bar: its ends, length and unit direction (from the first end to the
// second), whether it is a bar at all and whether it is still switched on. A pair of joints that the ground
// structure may join is judged from this record alone, before any element is made for it.
struct OverlapBar {
    const Node* const* ends;  // the element's nodes, or the pair's two joints
    int endCount;
    double length;
    int direction;            // first of the direction's values in OverlapBars::directions
    int components;           // values of the direction
    bool bar;
    bool active;
};

struct OverlapBars {
    std::vector<OverlapBar> bars;
    std::vector<double> directions;
    std::vector<const Node*> pairEnds;  // two per pair of joints, in the order the pairs were added

    // An element of the model as it stands: a spring of a line has no direction and no length.
    void addElement(Element* e) {
        const ElementMatrixBar* b = dynamic_cast<const ElementMatrixBar*>(e);
        OverlapBar r{e->nodes_.data_, e->nodes_.size(), 0.0, -1, 0, b != nullptr, bool(e->active_)};
        if (b) {
            r.length = b->length_;
            r.direction = static_cast<int>(directions.size());
            const Vector<double>& c = b->rotation_[0];
            r.components = c.size();
            for (int i = 0; i < c.size(); ++i) directions.push_back(c[i]);
        }
        bars.push_back(r);
    }
    // A prospective bar between two joints: length and direction exactly as the bar would compute them.
    void addPair(const Node* first, const Node* second) {
        const Vector<double>& a = first->coordinates_;
        const Vector<double>& b = second->coordinates_;
        double sum = 0.0;
        for (int i = 0; i < a.size(); ++i) sum += (b[i] - a[i]) * (b[i] - a[i]);
        double length = std::sqrt(sum);
        if (length == 0.0) length = 1e-12;
        const int direction = static_cast<int>(directions.size());
        for (int i = 0; i < a.size(); ++i) directions.push_back((b[i] - a[i]) / length);
        bars.push_back(OverlapBar{nullptr, 2, length, direction, a.size(), true, true});
        pairEnds.push_back(first);
        pairEnds.push_back(second);
    }
    // Points the pairs at their joints once no more are added (the list of ends no longer moves).
    void finish() {
        std::size_t pair = 0;
        for (OverlapBar& r : bars)
            if (!r.ends) {
                r.ends = &pairEnds[pair];
                pair += 2;
            }
    }
};

// Switches off, at every joint of `joints`, the longer of two bars that leave it in the same direction, and
// then the bars longer than `maximumLength`. Each joint's bars are taken in the order of `all.bars`, a bar
// once for each of its ends there, as the joints' own lists hold them.
void switchOffOverlaps(OverlapBars& all, const Vector<Node*>& joints, double maximumLength) {
    all.finish();
    std::vector<OverlapBar>& bars = all.bars;
    // Each joint's bars as consecutive runs of one array (the joints' places by a map: a line's bar may end at
    // a joint outside the list, which counts only for its degree).
    std::unordered_map<const Node*, int> place;
    place.reserve(static_cast<std::size_t>(joints.size()));
    for (int j = 0; j < joints.size(); ++j) place.emplace(joints[j], j);
    std::vector<int> endPlace;  // the place of each end of each bar
    std::vector<int> degree(static_cast<std::size_t>(joints.size()), 0);
    for (const OverlapBar& r : bars)
        for (int a = 0; a < r.endCount; ++a) {
            const auto found = place.emplace(r.ends[a], static_cast<int>(degree.size()));
            if (found.second) degree.push_back(0);
            endPlace.push_back(found.first->second);
            ++degree[static_cast<std::size_t>(found.first->second)];
        }
    std::vector<std::size_t> first(degree.size() + 1, 0);
    for (std::size_t j = 0; j < degree.size(); ++j) first[j + 1] = first[j] + static_cast<std::size_t>(degree[j]);
    std::vector<int> listed(first.back());
    {
        std::vector<std::size_t> next(first.begin(), first.end() - 1);
        std::size_t e = 0;
        for (std::size_t b = 0; b < bars.size(); ++b)
            for (int a = 0; a < bars[b].endCount; ++a) listed[next[static_cast<std::size_t>(endPlace[e++])]++] = int(b);
    }
    endPlace.clear();
    endPlace.shrink_to_fit();

    auto degreeOf = [&](const Node* n) { return degree[static_cast<std::size_t>(place.find(n)->second)]; };
    auto countsTwice = [&](const OverlapBar& r) {
        return r.bar && degreeOf(r.ends[0]) >= 2 && degreeOf(r.ends[1]) >= 2;
    };
    auto direction = [&](const OverlapBar& r) { return all.directions.data() + r.direction; };
    // The unit direction of a bar, pointing away from joint j.
    auto away = [&](const OverlapBar& r, const Node* j, std::vector<double>& u) {
        const double* c = direction(r);
        u.assign(c, c + r.components);
        if (r.ends[0] != j)
            for (double& v : u) v = -v;
    };
    std::vector<double> ua, ub;
    // At a joint, every pair of its bars (a listed before b) that are both active when met and leave it in the
    // same direction switches off the longer (b on equal lengths); a bar switched off during its own turn still
    // takes part in the rest of it. `members` lists the joint's bars that can meet, in the joint's order.
    auto compare = [&](const Node* joint, const std::vector<int>& members) {
        for (std::size_t p = 0; p < members.size(); ++p) {
            OverlapBar& a = bars[static_cast<std::size_t>(members[p])];
            if (!a.active) continue;
            away(a, joint, ua);
            for (std::size_t q = p + 1; q < members.size(); ++q) {
                OverlapBar& b = bars[static_cast<std::size_t>(members[q])];
                if (!b.active) continue;
                away(b, joint, ub);
                double dot = 0.0;
                for (std::size_t i = 0; i < ua.size() && i < ub.size(); ++i) dot += ua[i] * ub[i];
                if (std::fabs(dot - 1.0) >= 1e-8) continue;
                // Two bars leave the joint in the same direction: the longer passes through the other's far end.
                if (a.length > b.length) a.active = false;
                else b.active = false;
            }
        }
    };

    // Bars whose directions differ by a visible angle never meet the test above, so in a plane truss each
    // joint's bars are sorted by the angle they leave at and only bars of one narrow fan are compared, pair by
    // pair in list order as before: the joint costs its degree times its logarithm instead of its square. The
    // fan's width (1e-3 rad) is far above the test's (1 - cos < 1e-8, about 1.4e-4 rad).
    const double fan = 1e-3;
    std::vector<int> members;
    std::vector<std::pair<double, int>> fans;
    for (int j = 0; j < joints.size(); ++j) {
        const Node* joint = joints[j];
        members.clear();
        for (std::size_t k = first[static_cast<std::size_t>(j)]; k < first[static_cast<std::size_t>(j) + 1]; ++k) {
            const OverlapBar& r = bars[static_cast<std::size_t>(listed[k])];
            if (r.active && countsTwice(r)) members.push_back(listed[k]);
        }
        if (members.size() < 2) continue;
        bool plane = true;
        fans.clear();
        for (std::size_t m = 0; m < members.size() && plane; ++m) {
            const OverlapBar& r = bars[static_cast<std::size_t>(members[m])];
            if (r.components != 2) {
                plane = false;
                break;
            }
            const double* c = direction(r);
            const double sign = r.ends[0] == joint ? 1.0 : -1.0;
            const double angle = std::atan2(sign * c[1], sign * c[0]);
            if (!std::isfinite(angle)) plane = false;
            // The place in `members` keeps bars listed twice at the joint apart.
            else fans.emplace_back(angle, static_cast<int>(m));
        }
        if (!plane) {
            compare(joint, members);
            continue;
        }
        std::sort(fans.begin(), fans.end());
        const std::vector<int> listOrder = members;
        // Fans of neighbouring angles; the last fan joins the first when they meet across the angle pi.
        std::vector<int> start;  // first place in `fans` of each fan
        for (std::size_t i = 0; i < fans.size(); ++i)
            if (i == 0 || fans[i].first - fans[i - 1].first >= fan) start.push_back(static_cast<int>(i));
        const bool wraps = start.size() > 1 && fans.front().first + 2.0 * M_PI - fans.back().first < fan;
        std::vector<int> places;
        for (std::size_t f = 0; f < start.size(); ++f) {
            if (wraps && f == 0) continue;  // taken with the last fan
            const std::size_t end = f + 1 < start.size() ? static_cast<std::size_t>(start[f + 1]) : fans.size();
            places.clear();
            for (std::size_t i = static_cast<std::size_t>(start[f]); i < end; ++i) places.push_back(fans[i].second);
            if (wraps && f + 1 == start.size())
                for (std::size_t i = 0; i < static_cast<std::size_t>(start[1]); ++i) places.push_back(fans[i].second);
            if (places.size() < 2) continue;
            std::sort(places.begin(), places.end());
            members.clear();
            for (const int m : places) members.push_back(listOrder[static_cast<std::size_t>(m)]);
            compare(joint, members);
        }
    }
    for (OverlapBar& r : bars)
        if (r.active && r.bar && r.length > maximumLength) r.active = false;
}

}  // namespace

void FemQor::mesh(ProgressCallback progress) {
    if (progress) progress(progressChannel_, std::string());
    if (nodes_.size() > 0) return;
    try {
        meshGround();
    } catch (const std::bad_alloc&) {
        throw Error("Error en asignación de memoria: Estructura básica con ", points_.size(), " nodos", 4, nullptr);
    } catch (const std::length_error&) {
        throw Error("Error en asignación de memoria: Estructura básica con ", points_.size(), " nodos", 4, nullptr);
    }
}

void FemQor::meshGround() {
    const int states = numStates_;
    const int d = numDimensions();
    // The joints' base number marks them: -1 not counted yet (as made), 0 counted, -1 again once placed.
    int counted = 0;
    auto count = [&counted](Node* n) {
        if (n && n->number_ < 0) {
            n->number_ = 0;
            ++counted;
        }
    };

    int lineBars = 0;
    long long bars = 0;
    int k = 0;
    try {
        // Lines (the truss data defines none) mesh first: their own division, then their joints and bars.
        for (int i = 0; i < lines_.size(); ++i) lines_[i]->imposeMesh();
        for (int i = 0; i < lines_.size(); ++i) {
            Line* line = lines_[i];
            if (line->elementType_ == 0) continue;
            line->mesh(states);
            for (int j = 0; j < line->nodes_.size(); ++j) count(line->nodes_[j]);
            lineBars += line->elements_.size();
            // A spring holds a joint of the structure to a joint outside it: the end without loads.
            if (line->elementType_ == 13 && line->points_.size() >= 2) {
                Point* outside = !hasTable(line->points_[0]->globalLoads_)   ? line->points_[0]
                                 : !hasTable(line->points_[1]->globalLoads_) ? line->points_[1]
                                                                             : nullptr;
                if (outside && dynamic_cast<NodeQor*>(outside->node_))
                    static_cast<NodeQor*>(outside->node_)->groundNode_ = false;
            }
        }
        auto arcCentre = [this](const Point* p) {
            for (int i = 0; i < lines_.size(); ++i)
                if (lines_[i]->geometryKind_ == 2 && lines_[i]->points_.size() > 1 && lines_[i]->points_[1] == p)
                    return true;
            return false;
        };
        if (nodeElementKind_ == 2) {
            for (int i = 0; i < points_.size(); ++i) {
                if (arcCentre(points_[i])) continue;
                points_[i]->meshNode(d, 1, states, 5);
                count(points_[i]->node_);
            }
            for (int i = 0; i < lines_.size(); ++i) {
                Line* line = lines_[i];
                if (!hasTable(line->restrained_)) continue;
                line->meshNodes(d, 1, states, 5, 1);
                for (int j = 0; j < line->nodes_.size(); ++j) count(line->nodes_[j]);
            }
        }

        const long long a = nodeElementKind_ == 2 ? counted : 0;
        bars = a * (a - 1) / 2 + lineBars;
        if (bars > 2147483647LL)
            throw Error("Error en asignación de memoria: Estructura básica con ", int(a), " nodos", 4, nullptr);

        // The joints in point order, then line by line with the lines' bars.
        nodes_.resize(counted);
        elements_.resize(lineBars);
        elements_ = static_cast<Element*>(nullptr);
        int placed = 0;
        auto place = [&](Node* n) {
            if (n && n->number_ == 0) {
                n->number_ = -1;
                nodes_[placed++] = n;
            }
        };
        for (int i = 0; i < points_.size(); ++i) place(points_[i]->node_);
        for (int i = 0; i < lines_.size(); ++i) {
            Line* line = lines_[i];
            for (int j = 0; j < line->nodes_.size(); ++j) place(line->nodes_[j]);
            for (int j = 0; j < line->elements_.size(); ++j) elements_[k++] = line->elements_[j];
        }
    } catch (...) {
        // The joints and bars made so far are only the points' and the lines' until they are placed.
        releaseFailedMesh();
        throw;
    }

    if (nodeElementKind_ == 2) {
        // Every joint carries its supports before the pairs are chosen; the lines' bars see them too.
        elements_.resize(k);
        imposeDisplacements(nullptr);
        // Most pairs of a grid of joints run along another, shorter pair and are removed at once: they are judged
        // from their ends, length and direction, and only the pairs that stay get a bar.
        OverlapBars all;
        all.bars.reserve(static_cast<std::size_t>(bars));
        all.directions.reserve(static_cast<std::size_t>(bars) * static_cast<std::size_t>(d));
        all.pairEnds.reserve(static_cast<std::size_t>(bars - k) * 2);
        for (int i = 0; i < k; ++i) all.addElement(elements_[i]);
        const Vector<Node*>& joints = nodes_;
        for (int l = 0; l + 1 < joints.size(); ++l) {
            Node* first = joints[l];
            for (int m = l + 1; m < joints.size(); ++m) {
                Node* second = joints[m];
                if (!groundJoint(first) || !groundJoint(second)) continue;
                if (fullyFixed(first, true) && fullyFixed(second, true)) continue;
                if (materials_.size() == 0) throw Error("Error en datos: Elemento en nodos sin material definido", 3);
                if (properties_.size() == 0) throw Error("Error en datos: Elemento en nodos sin propiedad definida", 3);
                // The joints of every pair take part in the ground structure, as a bar's joints do.
                first->active_ = true;
                second->active_ = true;
                if (first->values_.size() > 0) first->values_[0] = 0.0;
                if (second->values_.size() > 0) second->values_[0] = 0.0;
                all.addPair(first, second);
            }
        }
        switchOffOverlaps(all, nodes_, maximumLength_);
        for (int i = 0; i < k; ++i) elements_[i]->active_ = all.bars[static_cast<std::size_t>(i)].active;
        int kept = k;
        for (std::size_t b = static_cast<std::size_t>(k); b < all.bars.size(); ++b)
            kept += all.bars[b].active ? 1 : 0;
        elements_.resize(kept, nullptr);
        try {
            for (std::size_t b = static_cast<std::size_t>(k); b < all.bars.size(); ++b) {
                const OverlapBar& r = all.bars[b];
                if (!r.active) continue;
                addElementLinkQor(elements_[k], const_cast<Node*>(r.ends[0]), const_cast<Node*>(r.ends[1]));
                ++k;
            }
        } catch (...) {
            elements_.resize(k);
            throw;
        }
        elements_.resize(k);
        searchElementsNodes();
        EliminarNodosInactivos(false);
        EliminarElementosInactivos();
    } else {
        EliminarElementosSuperpuestos();
    }
    searchElementsNodes();
}

void FemQor::clearMesh() { Fem::clearMesh(); }

void FemQor::addElementLinkQor(Element*& slot, Node* first, Node* second) {
    if (materials_.size() == 0) throw Error("Error en datos: Elemento en nodos sin material definido", 3);
    if (properties_.size() == 0) throw Error("Error en datos: Elemento en nodos sin propiedad definida", 3);
    ElementMatrixBarLinkQor* bar = new ElementMatrixBarLinkQor(numDimensions(), numStates_);
    try {
        bar->material_ = materials_[0];
        bar->values_ = properties_[0]->values_;
        // The bar reads its area and section values from value 0 to 4.
        if (bar->values_.size() < 5) bar->values_.resize(5, 0.0);
        bar->nodes_[0] = first;
        bar->nodes_[1] = second;
        first->active_ = true;
        second->active_ = true;
        // Joints without values of their own leave the bar its values when its matrices are formed.
        if (first->values_.size() > 0) first->values_[0] = 0.0;
        if (second->values_.size() > 0) second->values_[0] = 0.0;
        bar->fullMatricesLocal(false, true);
    } catch (...) {
        // The slot gets a bar only when it is whole.
        delete bar;
        throw;
    }
    slot = bar;
}

void FemQor::EliminarElementosSuperpuestos() {
    searchElementsNodes();
    OverlapBars all;
    all.bars.reserve(static_cast<std::size_t>(elements_.size()));
    for (int i = 0; i < elements_.size(); ++i) all.addElement(elements_[i]);
    switchOffOverlaps(all, nodes_, maximumLength_);
    for (int i = 0; i < elements_.size(); ++i) elements_[i]->active_ = all.bars[static_cast<std::size_t>(i)].active;
    EliminarNodosInactivos(false);
    EliminarElementosInactivos();
}

void FemQor::applyLoads(ProgressCallback progress) {
    if (progress) progress(progressChannel_, "Aplicando cargas");
    for (int i = 0; i < nodes_.size(); ++i) nodes_[i]->forces_ = 0.0;
    // A switched-off bar takes no part in an analysis: its load tables are cleared by the first one after it is
    // switched on again.
    const Vector<Element*>& active = activeElements();
    for (int e = 0; e < active.size(); ++e) {
        Element* bar = active[e];
        for (MatrixProf<double>* table : {&bar->initialStrains_, &bar->bodyForces_, &bar->fixedEndForces_})
            for (int r = 0; r < table->rows(); ++r) (*table)[r] = 0.0;
    }
    const int simple = numStates_ - combinations_.rows();
    for (int s = 0; s < simple; ++s) {
        for (int i = 0; i < points_.size(); ++i) {
            Point* p = points_[i];
            if (p->node_ && p->node_->active_) p->applyLoad(s);
        }
        for (int i = 0; i < lines_.size(); ++i) lines_[i]->applyLoad(s);
    }
    // Total loads: row s = the base state's loads plus state s's.
    for (int i = 0; i < nodes_.size(); ++i) {
        Node* n = nodes_[i];
        n->loads_.resize(numStates_);
        for (int s = 1; s < numStates_ && s < n->forces_.rows(); ++s) {
            Vector<double>& row = n->loads_[s];
            const Vector<double>& base = n->forces_[0];
            const Vector<double>& own = n->forces_[s];
            row.resize(own.size());
            for (int k = 0; k < row.size(); ++k) row[k] = (k < base.size() ? base[k] : 0.0) + own[k];
        }
    }
    if (progress) progress(progressChannel_, "Aplicando cargas");
}

void FemQor::imposeDisplacements(ProgressCallback progress) {
    Fem::imposeDisplacements(progress);
    // A bar between two fully fixed joints carries nothing (a switched-off bar stays off).
    const Vector<Element*>& active = activeElements();
    for (int i = 0; i < active.size(); ++i) {
        Element* bar = active[i];
        if (fullyFixed(bar->nodes_[0], false) && fullyFixed(bar->nodes_[1], false)) bar->active_ = false;
    }
}

bool FemQor::isThereLink() { return Fem::isThereLink() || nodeElementKind_ == 2; }

int FemQor::numDofsNode(Point* p) {
    const int n = Fem::numDofsNode(p);
    if (n > 0) return n;
    return nodeElementKind_ == 2 ? numDimensions() : 0;
}

int FemQor::numDofsNode(Line* l, bool frame) {
    const int n = Fem::numDofsNode(l, frame);
    if (n > 0) return n;
    return nodeElementKind_ == 2 ? numDimensions() : 0;
}

void FemQor::GradosLibertad(int state) {
    freeDofs_ = 0;
    totalDofs_ = 0;
    for (int i = 0; i < nodes_.size(); ++i) {
        const Node* n = nodes_[i];
        if (!n->active_) continue;
        const int d = n->dofNumbers_.size();
        const bool row = state >= 0 && state < n->restrained_.rows();
        for (int k = 0; k < d; ++k)
            if (!row || k >= n->restrained_[state].size() || !n->restrained_[state][k]) ++freeDofs_;
        totalDofs_ += d;
    }
}

NodeQor* FemQor::addNodeQor(int number, int jointNumber, const Vector<double>& coordinates) {
    const int d = numDimensions();
    NodeQor* joint = new NodeQor(d, numStates_);
    try {
        nodes_.push_back(joint);
    } catch (...) {
        delete joint;
        throw;
    }
    if (number >= 0) joint->number_ = number;
    joint->jointNumber_ = jointNumber;
    for (int i = 0; i < d && i < coordinates.size(); ++i) joint->coordinates_[i] = coordinates[i];
    imposeSymmetryNode(joint);
    return joint;
}

Vector<double>& FemQor::coordinatesNode(Node* n) { return n->coordinates_; }

Vector<bool>& FemQor::imposedNode(Node* n) { return n->restrained_[1]; }

Vector<double>& FemQor::loadNode(Node* n) { return n->forces_[1]; }

double& FemQor::lengthElement(Element* e) { return static_cast<ElementMatrixBar*>(e)->length_; }

Vector<double>& FemQor::rotationElement(Element* e) { return static_cast<ElementMatrixBar*>(e)->rotation_[0]; }

}  // namespace kelo

// Questions the library asks the model: the kinds of element it holds, punctual loads on element ends,
// frame joints, inclined supports, and points and lines found or made by coordinates or defining points.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "kelo/analysis/Fem.h"
#include "kelo/analysis/FemLineKinds.h"
#include "kelo/analysis/ModelIndex.h"
#include "kelo/elements/Element.h"
#include "kelo/model/Line.h"
#include "kelo/model/LinePolynomial.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"

namespace kelo {

namespace {

bool frameType(int type) { return type >= 3 && type <= 12; }

}  // namespace

bool Fem::isThereTypeElement() {
    for (int i = 0; i < points_.size(); ++i)
        if (points_[i]->type_ != 0) return true;
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i]->elementType_ != 0) return true;
    return false;
}

bool Fem::isThereCoupling() { return couplingPoints_.size() > 0 || couplings_.size() > 0; }

bool Fem::isThereMass() {
    for (int i = 0; i < points_.size(); ++i)
        if (points_[i]->type_ == 1) return true;
    return false;
}

bool Fem::isThereLink() {
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i]->elementType_ == 2) return true;
    return false;
}

bool Fem::isThereRigid() {
    for (int i = 0; i < lines_.size(); ++i)
        if (frameType(lines_[i]->elementType_)) return true;
    return false;
}

bool Fem::isThereBar() { return isThereLink() || isThereRigid(); }

bool Fem::isThereSpring(bool distinct) {
    for (int i = 0; i < lines_.size(); ++i) {
        if (lines_[i]->elementType_ != 13) continue;
        if (!distinct || !detail::rotationalSpring(lines_[i])) return true;
    }
    return false;
}

bool Fem::isThereStructural() {
    for (int i = 0; i < points_.size(); ++i)
        if (points_[i]->type_ == 1) return true;
    if (isThereLink() || isThereRigid()) return true;
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i]->elementType_ == 13) return true;
    return false;
}

bool Fem::isThereInclined() {
    for (int i = 0; i < points_.size(); ++i) {
        const MatrixProf<double>& angles = points_[i]->angles_;
        for (int r = 0; r < angles.rows(); ++r)
            for (int j = 0; j < angles[r].size(); ++j)
                if (!(angles[r][j] == 0.0)) return true;
    }
    for (int i = 0; i < lines_.size(); ++i) {
        const Vector<bool>& local = lines_[i]->displacementsLocal_;
        for (int s = 0; s < local.size(); ++s)
            if (local[s]) return true;
    }
    return false;
}

namespace {

// Whether the model holds elements (or lines meshed into elements) of a type from low to high. Only the active
// elements are asked: a switched-off element takes no part in any analysis.
bool holdsTypes(const Vector<Line*>& lines, const Vector<Element*>& elements, int low, int high) {
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i]->elementType_ >= low && lines[i]->elementType_ <= high) return true;
    for (int i = 0; i < elements.size(); ++i)
        if (elements[i]->type_ >= low && elements[i]->type_ <= high) return true;
    return false;
}

}  // namespace

bool Fem::isThereFinite() { return holdsTypes(lines_, activeElements(), 14, 18); }

bool Fem::isThereField() { return holdsTypes(lines_, activeElements(), 14, 14); }

bool Fem::isThereAxisymmetric() { return holdsTypes(lines_, activeElements(), 17, 17); }

bool Fem::isThereElasticity() { return holdsTypes(lines_, activeElements(), 15, 18); }

bool Fem::isThereElasticity(Point* p) {
    for (int i = 0; i < lines_.size(); ++i) {
        const Line* line = lines_[i];
        if (line->elementType_ < 15 || line->elementType_ > 18) continue;
        for (int k = 0; k < line->points_.size(); ++k)
            if (line->points_[k] == p) return true;
    }
    if (!p->node_) return false;
    for (int i = 0; i < elements_.size(); ++i) {
        const Element* e = elements_[i];
        if (e->type_ < 15 || e->type_ > 18) continue;
        for (int a = 0; a < e->nodes_.size(); ++a)
            if (e->nodes_[a] == p->node_) return true;
    }
    return false;
}

bool Fem::isTherePlaneStress() { return holdsTypes(lines_, activeElements(), 15, 15); }

bool Fem::isTherePlaneStrain() { return holdsTypes(lines_, activeElements(), 16, 16); }

bool Fem::isThereSolid() { return holdsTypes(lines_, activeElements(), 18, 18); }

bool Fem::isTherePunctualLoad(int lineIndex, int element, int state) {
    Line* line = lines_[lineIndex];
    Vector<int> states(1, 0);
    if (state < numStates_ - combinations_.rows()) {
        states.push_back(state);
    } else {
        for (int c = 0; c < combinations_.rows(); ++c) {
            const Vector<int>& row = combinations_[c];
            if (row.size() < 1 || row[0] != state) continue;
            for (int k = 1; k < row.size(); ++k) states.push_back(row[k]);
            break;
        }
    }
    const double L = line->lengthR(1.0);
    const Node* end = line->elements_[element]->nodes_[1];
    for (int i = 0; i < states.size(); ++i) {
        const int s = states[i];
        for (const Matrix<Vector<double> >* table : {&line->loadsGlobal_, &line->loadsLocal_}) {
            if (s < 0 || s >= table->rows()) continue;
            const Vector<Vector<double> >& slots = (*table)[s];
            for (int j = 0; j < slots.size() && j < 50; ++j) {
                const Vector<double>& slot = slots[j];
                if (slot.size() == 0) continue;
                double x = slot[slot.size() - 1];
                if (line->nodeR(2.0 * x / L - 1.0) == end) return true;
            }
        }
    }
    return false;
}

bool Fem::isThereUnionRigid(int lineIndex, int element) {
    const Element* e = lines_[lineIndex]->elements_[element];
    return e->nodes_[0]->elements_.size() > 2 || e->nodes_[1]->elements_.size() > 2;
}

Point* Fem::pointCoordinates(Vector<double>& coordinates, double tolerance, double scale, bool create) {
    const double reach = tolerance * scale;
    Point* found = nullptr;
    double best = 2147483647.0;
    if (index_) {
        index_->points.follow(points_);
        const int i = index_->points.nearest(coordinates, reach, best, points_);
        found = i >= 0 ? points_[i] : nullptr;
    }
    for (int i = 0; i < points_.size() && !index_; ++i) {
        Point* p = points_[i];
        const Vector<double>& x = p->coordinates_;
        if (x.size() != coordinates.size()) continue;
        bool near = true;
        double sum = 0.0;
        for (int j = 0; j < x.size(); ++j) {
            double gap = x[j] - coordinates[j];
            if (!(std::fabs(gap) < reach)) near = false;
            sum += gap * gap;
        }
        if (!near) continue;
        double distance = std::sqrt(sum);
        if (distance < best) {
            best = distance;
            found = p;
        }
    }
    if (found || !create) return found;
    Point* p = new Point();
    try {
        p->id_ = firstFreePoint();
        p->coordinates_ = coordinates;
        appendGrowing(points_, p);
    } catch (...) {
        delete p;
        throw;
    }
    return p;
}

namespace {

// The number after the largest one in use; when the largest is the last int, the smallest positive number
// not in use instead, so that a new number never overflows.
template <class Entity>
int numberAfter(int largest, const Vector<Entity*>& entities) {
    if (largest < std::numeric_limits<int>::max()) return largest + 1;
    std::vector<int> used;
    used.reserve(static_cast<std::size_t>(entities.size()));
    for (int i = 0; i < entities.size(); ++i)
        if (entities[i]->id_ > 0) used.push_back(entities[i]->id_);
    std::sort(used.begin(), used.end());
    int candidate = 1;
    for (int id : used) {
        if (id > candidate) break;
        if (id == candidate) ++candidate;
    }
    return candidate;
}

}  // namespace

int Fem::firstFreePoint() {
    if (index_) {
        index_->points.follow(points_);
        return numberAfter(index_->points.largestId(), points_);
    }
    int largest = 0;
    for (int i = 0; i < points_.size(); ++i)
        if (points_[i]->id_ > largest) largest = points_[i]->id_;
    return numberAfter(largest, points_);
}

Line* Fem::linePoints(Vector<Point*>& points, bool create) {
    const int n = points.size();
    for (int i = 0; i < lines_.size(); ++i) {
        Line* line = lines_[i];
        const Vector<Point*>& own = line->points_;
        if (own.size() != n) continue;
        bool match = true;
        if (n == 2) {
            match = (points[0] == own[0] || points[0] == own[1]) && (points[1] == own[0] || points[1] == own[1]);
        } else if (n > 2) {
            for (int k = 0; k < n && match; ++k) match = own[k] == points[k];
        }
        if (match) return line;
    }
    if (!create) return nullptr;
    LinePolynomial* line = new LinePolynomial();
    try {
        line->id_ = firstFreeLine();
        line->points_ = points;
        lines_.push_back(line);
    } catch (...) {
        delete line;
        throw;
    }
    return line;
}

int Fem::firstFreeLine() {
    int largest = 0;
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i]->id_ > largest) largest = lines_[i]->id_;
    return numberAfter(largest, lines_);
}

}  // namespace kelo

// Checks of a read model for combinations the analysis cannot handle, and the completion of what the input
// may leave out: identifiers, the load-state count, the state shown, merged line loads, line divisions and
// the side of the normal of boundary lines.
#include <algorithm>
#include <cmath>

#include <unordered_map>

#include "kelo/analysis/Fem.h"
#include "kelo/analysis/ModelIndex.h"
#include "kelo/core/Error.h"
#include "kelo/model/Line.h"
#include "kelo/model/Material.h"
#include "kelo/model/Point.h"
#include "kelo/model/Property.h"
#include "kelo/model/Undefined.h"

namespace kelo {

namespace {

// Judges a read model before it is meshed and fills in what its states and lines need. checkData
// counts the load states while numStates_ is still 0, marks the points whose frame bars all end
// there in hinges, and throws on combinations that cannot be solved. completeData relies on that
// state count to merge loads and choose line divisions, so it comes second. Questions about line
// ends take one of two routes, through index_ when it exists or by scanning lines_, and both must
// agree. The shared rules for this sit in hingedAt and rigidAt.
bool frameType(int type) { return type >= 3 && type <= 12; }

// Gives the first place that holds p, or -1 when none does. A closed line that begins and ends at
// p answers 0, so the scans below judge it by its first end.
int indexIn(const Line* line, const Point* p) {
    for (int k = 0; k < line->points_.size(); ++k)
        if (line->points_[k] == p) return k;
    return -1;
}

template <class Table>
int rowsOf(const Table& table) {
    return table.rows();
}

// A plain vector carries one value per state, so its length is the state count. Overload
// resolution prefers this non-template function for Vector<double>, which lets checkData put
// scalar and tabular loads into one maximum.
int rowsOf(const Vector<double>& values) { return values.size(); }

// What a line says of its point at place k: 0 nothing (no frame bar), 1 a hinged end, -1 a point that is no
// hinged end of it.
int hingedAt(const Line* line, int k) {
    const int type = line->elementType_;
    if (!frameType(type)) return 0;
    const bool first = k == 0;
    const bool last = k == line->points_.size() - 1;
    // Type 4 is hinged at both ends, types 5 and 8 at the first, types 6 and 9 at the last. On a
    // two-point line of type 5, k = 0 gives 1 and k = 1 gives -1.
    switch (type) {
        case 4:
            break;
        case 5:
        case 8:
            if (!first) return -1;
            break;
        case 6:
        case 9:
            if (!last) return -1;
            break;
        default:  // 3, 7, 10, 11, 12
            return -1;
    }
    // An interior defining point of a polynomial or spline line is no end.
    if ((line->geometryKind_ == 1 || line->geometryKind_ == 3) && !first && !last) return -1;
    return 1;
}

// A frame-bar line holds its point at place k as a rigid end.
bool rigidAt(const Line* line, int k) {
    // Type 3 is rigid at every place, 6 and 10 at the first, 5 and 11 at the last; the remaining
    // frame types give false. This is not the opposite of hingedAt: type 8 at its last place is
    // neither hinged there nor rigid here.
    const int type = line->elementType_;
    const bool first = k == 0;
    const bool last = k == line->points_.size() - 1;
    return type == 3 || ((type == 6 || type == 10) && first) || ((type == 5 || type == 11) && last);
}

}  // namespace

// True when at least one frame bar holds p and each that does has a hinge there. In three
// dimensions the answer is false at once. A point on no frame bar also gives false, because hinged
// is never set.
bool Fem::allLinkEnd(Point* p) {
    if (numDimensions() == 3) return false;
    bool hinged = false;
    if (index_) {
        // Only the lines that hold the point speak: at its first place in each.
        index_->held.follow(lines_);
        bool other = false;
        int previous = -1;
        // The visitor cannot stop the walk, so both findings are gathered and judged afterwards.
        // Repeated places of one line are skipped by comparing with the previous position; this
        // needs the places of a line to arrive one after another. Starting from -1 matches no real
        // position.
        index_->held.visit(lines_, p, [&](int position, int k) {
            if (position == previous) return;
            previous = position;
            const int said = hingedAt(lines_[position], k);
            if (said < 0) other = true;
            if (said > 0) hinged = true;
        });
        return hinged && !other;
    }
    for (int i = 0; i < lines_.size(); ++i) {
        const Line* line = lines_[i];
        if (!frameType(line->elementType_)) continue;
        const int k = indexIn(line, p);
        if (k < 0) continue;
        // The frame test above has already ruled out the answer 0, so a value that is not negative
        // means a hinge. One contrary bar settles the question and ends the scan.
        if (hingedAt(line, k) < 0) return false;
        hinged = true;
    }
    return hinged;
}

// Tells whether a frame bar meets the coupling with a rigid end. Three-dimensional models answer
// true without looking, which switches off the hinged-joint check in checkData for them.
bool Fem::anyRigidEnd(Line* coupling) {
    if (numDimensions() == 3) return true;
    if (index_) {
        // Each frame-bar line that holds a point of the coupling, at the place of the first such point.
        index_->held.follow(lines_);
        // emplace keeps the first entry for a line, and the coupling's points are walked in order,
        // so a bar that holds two of them is judged at the one the coupling lists first. The scan
        // further down makes the same choice by stopping its search once k is found.
        std::unordered_map<int, int> places;
        for (int c = 0; c < coupling->points_.size(); ++c)
            index_->held.visit(lines_, coupling->points_[c], [&](int position, int k) { places.emplace(position, k); });
        // The map has no fixed order, which does no harm here: the result is true if some line
        // qualifies, whichever comes first.
        for (const auto& [position, k] : places) {
            const Line* line = lines_[position];
            if (frameType(line->elementType_) && rigidAt(line, k)) return true;
        }
        return false;
    }
    for (int i = 0; i < lines_.size(); ++i) {
        const Line* line = lines_[i];
        int type = line->elementType_;
        if (!frameType(type)) continue;
        int k = -1;
        for (int c = 0; c < coupling->points_.size() && k < 0; ++c) k = indexIn(line, coupling->points_[c]);
        if (k < 0) continue;
        if (rigidAt(line, k)) return true;
    }
    return false;
}

// Every row of restraints must have a third entry and that entry must be false. No rows at all, or
// a row with fewer than three entries, counts as not free, so checkData does not raise its error
// for such a point.
bool Fem::allFreeRotation(MatrixProf<bool>& restrained) {
    if (numDimensions() == 3 || restrained.rows() == 0) return false;
    for (int r = 0; r < restrained.rows(); ++r)
        if (restrained[r].size() < 3 || restrained[r][2]) return false;
    return true;
}

// Length of the diagonal of the box around the points: extents of 3 and 4 give 5. completeData
// uses it to measure a line against the size of the model. A model without points gives 0.
double Fem::rangeMax() {
    if (points_.size() == 0) return 0.0;
    const int d = numDimensions();
    double sum = 0.0;
    for (int j = 0; j < d; ++j) {
        double low = 2147483647.0, high = -2147483647.0;
        for (int i = 0; i < points_.size(); ++i) {
            const Vector<double>& x = points_[i]->coordinates_;
            // Points with fewer coordinates than the model has dimensions are left out for the
            // missing axes only.
            if (j >= x.size()) continue;
            low = std::min(low, x[j]);
            high = std::max(high, x[j]);
        }
        // If no point has this coordinate, low and high keep their starting values with high below
        // low, and the axis adds nothing instead of a huge square.
        if (high >= low) sum += (high - low) * (high - low);
    }
    return std::sqrt(sum);
}

void Fem::checkData() {
    // Identifiers and the state count are completed together, and only while no count is known. A
    // model that arrives with numStates_ set keeps its identifiers as they are.
    if (numStates_ == 0) {
        int states = 0;
        for (int i = 0; i < points_.size(); ++i) {
            Point* p = points_[i];
            // Missing identifiers become the place in the list counted from 1, so the third point
            // gets 3. They are set before the checks below, whose messages quote them.
            if (Undefined::is(p->id_)) p->id_ = i + 1;
            states = std::max({states, p->imposed_.rows(), p->globalLoads_.rows(), p->accelerations_.rows()});
        }
        for (int i = 0; i < lines_.size(); ++i) {
            Line* l = lines_[i];
            if (Undefined::is(l->id_)) l->id_ = i + 1;
            // The count is the longest table found on any point or line: one with 2 rows of
            // temperature and another with 4 rows of loads give 4 states. With no tables it stays
            // 0.
            states = std::max({states, rowsOf(l->displacements_), rowsOf(l->temperature_), rowsOf(l->lackOfFit_),
                               rowsOf(l->acceleration_), rowsOf(l->loadsGlobal_), rowsOf(l->loadsLocal_),
                               rowsOf(l->distributedGlobal_), rowsOf(l->distributedLocal_)});
        }
        for (int i = 0; i < materials_.size(); ++i)
            if (Undefined::is(materials_[i]->id_)) materials_[i]->id_ = i + 1;
        for (int i = 0; i < properties_.size(); ++i)
            if (Undefined::is(properties_[i]->id_)) properties_[i]->id_ = i + 1;
        numStates_ = states;
    }

    // The lines and couplings are taken in afresh, as they now stand: joints have taken the place of bar ends.
    if (index_) {
        // Each follow call that comes after the clearing takes the lists in again, so this has to
        // happen before the first allLinkEnd below.
        index_->held.clear();
        index_->coupled.clear();
    }
    // The flag is stored because Fem::mesh later copies it to the node as rotationFree_; the
    // checks therefore have to run before meshing.
    for (int i = 0; i < points_.size(); ++i) points_[i]->allLinkEnd_ = allLinkEnd(points_[i]);

    for (int c = 0; c < couplings_.size(); ++c) {
        Line* coupling = couplings_[c];
        // The next line reads the first point, so an empty coupling must be passed over.
        if (coupling->points_.size() == 0) continue;
        Point* first = coupling->points_[0];
        // A coupling with no rigid bar end has nothing to hold its rotation. The first point's
        // restraints stand for the whole coupling: if the rotation is free in each row, the model
        // is refused.
        if (!anyRigidEnd(coupling) && allFreeRotation(first->restrained_))
            throw Error("Error en datos: Nudo articulado [", first->id_,
                        "] no unido a ningún extremo de elemento rígido", 3, nullptr);
    }

    for (int i = 0; i < points_.size(); ++i) {
        const Point* p = points_[i];
        bool inclined = false;
        for (int r = 0; r < p->angles_.rows() && !inclined; ++r)
            for (int j = 0; j < p->angles_[r].size(); ++j)
                if (!(p->angles_[r][j] == 0.0)) inclined = true;
        // The costlier search for a coupling is made only for points with a nonzero angle. The
        // test is written as not equal to zero by negation, so a value that is not a number counts
        // as inclined too.
        if (!inclined) continue;
        bool coupled = false;
        if (index_) {
            index_->coupled.follow(couplings_);
            coupled = index_->coupled.first(couplings_, p) >= 0;
        }
        // The condition on index_ keeps this scan for models without an index; otherwise the
        // lookup above has already answered.
        for (int c = 0; c < couplings_.size() && !index_ && !coupled; ++c) coupled = indexIn(couplings_[c], p) >= 0;
        if (coupled) throw Error("Error en datos: Apoyo inclinado con acoplamiento (no implementado)", 3);
    }

    // Envelope states are accepted only when the model has link or rigid members.
    if (!isThereLink() && !isThereRigid() && envelopes_.rows() > 0)
        throw Error("Error en datos: Estado envolvente en un problema que no es de barras", 3);

    // Combinations are part of numStates_, so the difference is the number of simple states. With
    // 4 states and 3 combinations one is left, state 0, which by itself is not a load case.
    if (numStates_ - combinations_.rows() == 1)
        throw Error("Error en datos: Sólo se ha definido el estado de cargas 0 (debe haber al menos un estado > 0)",
                    3);
    // A gap in the defined states is accepted when state 0 is defined, since Fem::applyLoads adds
    // state 0 to every later one.
    for (int i = 1; i < statesDefined_.size(); ++i)
        if (!statesDefined_[i] && !statesDefined_[0])
            throw Error("Error en datos: Estado de cargas no definido [", i, "]", 3, nullptr);
}

namespace {

// Adds later slots of punctual loads at the same abscissa (entry n) into the first one and empties them.
void mergePunctual(Vector<Vector<double> >& slots, int n) {
    // At most the first 50 slots are looked at; later ones stay as they are.
    const int last = std::min(slots.size(), 50);
    for (int i = 0; i + 1 < last; ++i) {
        Vector<double>& a = slots[i];
        // A used slot has n components and then its abscissa. With n = 3, {1, 0, 0, 2.5} and {4,
        // 0, 0, 2.5} become {5, 0, 0, 2.5} and an empty slot. The size test also passes over slots
        // already emptied, so no load is added twice.
        if (a.size() != n + 1) continue;
        for (int j = i + 1; j < last; ++j) {
            Vector<double>& b = slots[j];
            if (b.size() != n + 1 || !(b[n] == a[n])) continue;
            for (int c = 0; c < n; ++c) a[c] += b[c];
            b.resize(0);
        }
    }
}

// The same for distributed loads: m component rows, then the start and end distance rows.
void mergeDistributed(Vector<Matrix<double> >& slots, int m) {
    const int last = std::min(slots.size(), 50);
    // Merging handles stretches given by one or two values per component. A load with three or
    // more columns does not fit and stays in its own slot, where curvedLoad can still find it.
    auto fits = [m](const Matrix<double>& s) {
        return s.rows() == m + 2 && s.cols() >= 1 && s.cols() <= 2 && s[m].size() > 0 && s[m + 1].size() > 0;
    };
    for (int i = 0; i + 1 < last; ++i) {
        Matrix<double>& a = slots[i];
        if (!fits(a)) continue;
        for (int j = i + 1; j < last; ++j) {
            Matrix<double>& b = slots[j];
            // Loads merge only when they have the same number of columns and exactly equal start
            // and end distances. A constant load is not added to a two-value one, because its
            // single value would reach the first column alone.
            if (!fits(b) || b.cols() != a.cols() || !(b[m][0] == a[m][0]) || !(b[m + 1][0] == a[m + 1][0]))
                continue;
            for (int r = 0; r < m; ++r)
                for (int c = 0; c < a[r].size() && c < b[r].size(); ++c) a[r][c] += b[r][c];
            for (int r = 0; r < b.rows(); ++r) b[r].resize(0);
            b.resize(0, 0);
        }
    }
}

// Some distributed load of a state varies along its stretch by more than two values in a component.
bool curvedLoad(const Matrix<Matrix<double> >& table, int state, int dimensions) {
    if (state >= table.rows()) return false;
    const Vector<Matrix<double> >& slots = table[state];
    // Only the component rows are examined; the two distance rows that follow them say nothing of
    // the load's shape.
    for (int i = 0; i < slots.size(); ++i)
        for (int r = 0; r < dimensions && r < slots[i].rows(); ++r)
            if (slots[i][r].size() > 2) return true;
    return false;
}

bool straight(Line* line) { return line->isStraight(); }

}  // namespace

void Fem::completeData(bool) {
    // The last state is shown first. Without states, stateShown_ keeps its value.
    if (numStates_ > 0) stateShown_ = numStates_ - 1;
    // Simple states come first in the numbering, so the loops run up to this count. Combination
    // states carry no input loads of their own to merge.
    const int simple = numStates_ - combinations_.rows();
    const int d = numDimensions();
    // The extent of the model and the bounding box of its points, found once, when a line first needs them.
    double range = 0.0;
    bool ranged = false;
    double xmin = 2147483647.0, ymin = 2147483647.0, xmax = -2147483647.0, ymax = -2147483647.0;
    bool boxed = false;
    for (int i = 0; i < lines_.size(); ++i) {
        Line* line = lines_[i];
        for (int s = 0; s < simple; ++s) {
            // Punctual loads can include moments, so their width is 3d - 3: 3 in the plane, 6 in
            // space. Distributed loads below have d components.
            const int n = numDofsNode(line, true);
            if (s < line->loadsGlobal_.rows()) mergePunctual(line->loadsGlobal_[s], n);
            if (s < line->loadsLocal_.rows()) mergePunctual(line->loadsLocal_[s], n);
            const int m = numDofsNode(line, false);
            if (s < line->distributedGlobal_.rows()) mergeDistributed(line->distributedGlobal_[s], m);
            if (s < line->distributedLocal_.rows()) mergeDistributed(line->distributedLocal_[s], m);
        }

        const int type = line->elementType_;
        if (Undefined::is(line->divisions_)) {
            if (type == 2 || type == 13) {
                line->divisions_ = 1;
            } else if (frameType(type)) {
                bool adaptive = false;
                for (int s = 0; s < simple && !adaptive; ++s)
                    adaptive = curvedLoad(line->distributedGlobal_, s, d) || curvedLoad(line->distributedLocal_, s, d);
                // The count of properties is tested before the first one is read, so a line with
                // none becomes adaptive without touching an empty list.
                if (line->points_.size() != 2 || line->properties_.size() != 1 || line->properties_[0]->expression_)
                    adaptive = true;
                if (!adaptive) {
                    line->divisions_ = 1;
                } else {
                    const int points = line->points_.size();
                    const bool curve = line->geometryKind_ == 1 || line->geometryKind_ == 3;
                    // A straight line needs no fine division to follow its shape: a three-point
                    // polynomial gets 2 divisions and a spline one for each interval between its
                    // points.
                    if (line->geometryKind_ == 1 && points == 3 && straight(line)) {
                        line->divisions_ = 2;
                    } else if (line->geometryKind_ == 3 && straight(line)) {
                        line->divisions_ = points - 1;
                    } else {
                        // A degenerate model (no extent) takes the fewest divisions rather than no number.
                        if (!ranged) {
                            range = rangeMax();
                            ranged = true;
                        }
                        double v = std::round(line->lengthR(1.0) * 200.0 / range);
                        // In a model with range 10, a line of length 3 gives 60. The comparisons
                        // come before the cast because a zero range can give infinity or no
                        // number: the first becomes 200, the second fails both tests and becomes
                        // 25.
                        int count = v >= 200.0 ? 200 : v >= 25.0 ? static_cast<int>(v) : 25;
                        if (curve && points > 1)
                            count = (points - 1) * static_cast<int>(std::ceil(count / double(points - 1)));
                        line->divisions_ = count;
                    }
                }
            }
        }

        if (line->points_.size() == 2 && type >= 2 && type <= 12) {
            // boxed ends the loop at once on later lines, so the points are walked a single time.
            for (int k = 0; k < points_.size() && !boxed; ++k) {
                const Vector<double>& x = points_[k]->coordinates_;
                if (x.size() < 2) continue;
                xmin = std::min(xmin, x[0]);
                xmax = std::max(xmax, x[0]);
                ymin = std::min(ymin, x[1]);
                ymax = std::max(ymax, x[1]);
            }
            boxed = true;
            const Vector<double>& a = line->points_[0]->coordinates_;
            const Vector<double>& b = line->points_[1]->coordinates_;
            // A box without width or height has no inside, so no side of it can be told apart as
            // outer.
            if (xmax - xmin != 0.0 && ymax - ymin != 0.0 && a.size() >= 2 && b.size() >= 2) {
                const double x0 = a[0], y0 = a[1], x1 = b[0], y1 = b[1];
                // The four cases are the bottom run rightwards, the right side upwards, the top
                // leftwards and the left side downwards: a counter-clockwise walk, whose left hand
                // is the inside. In a box of 4 by 3, (0,0) to (4,0) clears normalLeft_; the same
                // line drawn backwards keeps its value. Exact comparison works because the limits
                // are copies of point coordinates.
                if ((y0 == ymin && y1 == ymin && x1 > x0) || (x0 == xmax && x1 == xmax && y1 > y0) ||
                    (y0 == ymax && y1 == ymax && x1 < x0) || (x0 == xmin && x1 == xmin && y1 < y0))
                    line->normalLeft_ = false;
            }
        }
    }
}

}  // namespace kelo

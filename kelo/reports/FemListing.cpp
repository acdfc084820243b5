// The results listing: for each load state its header, the displacements and reactions of the points, the
// section forces of the bar lines and the largest equivalent stress of their sections; then the envelopes.
// The listing reads the model and changes nothing in it. Tables the analysis has not filled read as zeros,
// and a bar line without elements or without results for the state gets no rows.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "kelo/analysis/Fem.h"
#include "kelo/core/Error.h"
#include "kelo/elements/Element.h"
#include "kelo/language/Language.h"
#include "kelo/model/Line.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"
#include "kelo/reports/Listing.h"
#include "kelo/reports/ReportLines.h"

namespace kelo {

namespace report {

namespace {

// Vectors as long as the line queries fill.
constexpr int kSlots = 200;

struct Extremes {
    Vector<double> values{kSlots, 0.0}, positions{kSlots, -1.0};
    Vector<Element*> elements{kSlots, nullptr};
    int count() const {
        int n = 0;
        for (int j = 0; j < kSlots; ++j)
            if (elements[j] != nullptr) ++n;
        return n;
    }
};

// The distances from the line's start of the points of the sorted list that lie inside it.
std::vector<double> pointsOn(Listing& listing, std::size_t line) {
    std::vector<double> at;
    const double length = listing.lines[line]->lengthR(1.0);
    for (const Listing::Inside& p : listing.pointsInside(line)) at.push_back(p.r * length);
    return at;
}

// The points of a plane model bucketed in a uniform grid of square cells, about one point per cell, so that
// the points near a straight line are found by visiting the cells along it rather than every point.
class PointGrid {
public:
    // False when the coordinates do not allow a grid (a point with fewer than two, or one not finite).
    bool build(const std::vector<Point*>& points) {
        const std::size_t n = points.size();
        for (const Point* p : points)
            if (p->coordinates_.size() < 2 || !std::isfinite(p->coordinates_[0]) ||
                !std::isfinite(p->coordinates_[1]))
                return false;
        low_[0] = low_[1] = std::numeric_limits<double>::max();
        double high[2] = {std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
        for (const Point* p : points)
            for (int a = 0; a < 2; ++a) {
                low_[a] = std::min(low_[a], p->coordinates_[a]);
                high[a] = std::max(high[a], p->coordinates_[a]);
            }
        const double side = std::ceil(std::sqrt(double(n)));
        cell_ = std::max(high[0] - low_[0], high[1] - low_[1]) / side;
        if (!(cell_ > 0.0) || !std::isfinite(cell_)) cell_ = 1.0;
        for (int a = 0; a < 2; ++a)
            count_[a] = std::min(std::int64_t(side) + 1, std::int64_t((high[a] - low_[a]) / cell_) + 1);
        starts_.assign(std::size_t(count_[0] * count_[1] + 1), 0);
        for (const Point* p : points) ++starts_[cellOf(p) + 1];
        for (std::size_t c = 1; c < starts_.size(); ++c) starts_[c] += starts_[c - 1];
        members_.resize(n);
        std::vector<std::size_t> next(starts_.begin(), starts_.end() - 1);
        for (std::size_t i = 0; i < n; ++i) members_[next[cellOf(points[i])]++] = int(i);
        stamps_.assign(starts_.size() - 1, -1);
        return true;
    }

    // Adds to `found` the points of every cell that a disc of `radius` around some point of the segment from
    // (x0, y0) to (x1, y1) reaches (and perhaps a few more), each at most once per `visit` number. False, with
    // nothing added, for a segment that is not finite or reaches far beyond the grid.
    bool near(double x0, double y0, double x1, double y1, double radius, int visit, std::vector<int>& found) {
        const double length = std::hypot(x1 - x0, y1 - y0);
        // Samples no more than half a cell apart: a point of the segment lies within a quarter of a cell of one.
        const double samples = std::ceil(length / (0.5 * cell_));
        if (!(samples <= 4.0 * double(count_[0] + count_[1]) + 8.0)) return false;
        const std::int64_t steps = samples < 1.0 ? 1 : std::int64_t(samples);
        const double reach = 0.25 * cell_ + radius;
        for (std::int64_t k = 0; k <= steps; ++k) {
            const double f = double(k) / double(steps);
            const double x = x0 + (x1 - x0) * f, y = y0 + (y1 - y0) * f;
            const std::int64_t i0 = index(0, x - reach), i1 = index(0, x + reach);
            const std::int64_t j0 = index(1, y - reach), j1 = index(1, y + reach);
            for (std::int64_t i = i0; i <= i1; ++i)
                for (std::int64_t j = j0; j <= j1; ++j) {
                    const std::size_t c = std::size_t(i * count_[1] + j);
                    if (stamps_[c] == visit) continue;
                    stamps_[c] = visit;
                    for (std::size_t m = starts_[c]; m < starts_[c + 1]; ++m) found.push_back(members_[m]);
                }
        }
        return true;
    }

private:
    std::int64_t index(int axis, double v) const {
        const double cell = std::floor((v - low_[axis]) / cell_);
        if (!(cell > 0.0)) return 0;
        return cell >= double(count_[axis] - 1) ? count_[axis] - 1 : std::int64_t(cell);
    }
    std::size_t cellOf(const Point* p) const {
        return std::size_t(index(0, p->coordinates_[0]) * count_[1] + index(1, p->coordinates_[1]));
    }

    double low_[2] = {0.0, 0.0};
    double cell_ = 1.0;
    std::int64_t count_[2] = {1, 1};
    std::vector<std::size_t> starts_;  // the points of cell c are members_[starts_[c]] to members_[starts_[c + 1] - 1]
    std::vector<int> members_;
    std::vector<int> stamps_;          // the last visit that took the cell
};

bool anyBendingLine(const Fem& fem) {
    for (int i = 0; i < fem.lines_.size(); ++i)
        if (bendingLine(*fem.lines_[i])) return true;
    return false;
}

std::string numberCells(const Line* line) {
    const Vector<Point*>& points = line->points_;
    return integer(line->id_, 4) + integer(points[0]->id_, 7) + integer(points[points.size() - 1]->id_, 7);
}

std::string blankNumberCells() { return blank(4) + blank(7) + blank(7); }

}  // namespace

Listing::Listing(Fem& model) : fem(model), layout(model.precise_) {
    for (int i = 0; i < model.points_.size(); ++i) points.push_back(model.points_[i]);
    for (int i = 0; i < model.lines_.size(); ++i) lines.push_back(model.lines_[i]);
    std::stable_sort(points.begin(), points.end(), [](const Point* a, const Point* b) { return a->id_ < b->id_; });
    std::stable_sort(lines.begin(), lines.end(), [](const Line* a, const Line* b) { return a->id_ < b->id_; });
}

const std::vector<Listing::Inside>& Listing::pointsInside(std::size_t line) {
    locate();
    return pointsInside_[line];
}

const std::vector<Listing::Inside>& Listing::linesThrough(std::size_t point) {
    locate();
    return linesThrough_[point];
}

void Listing::locate() {
    if (located_) return;
    located_ = true;
    pointsInside_.assign(lines.size(), {});
    linesThrough_.assign(points.size(), {});
    // A handful of points are simply all asked; so is every point for a line that is not straight.
    PointGrid grid;
    const bool gridded = points.size() > 64 && grid.build(points);
    std::vector<int> candidates;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        Line* line = lines[l];
        candidates.clear();
        const Vector<Point*>& ends = line->points_;
        bool near = false;
        if (gridded && ends.size() >= 2 && line->isStraight()) {
            // The query takes a point as inside a straight line only within 2 t of it, where its tolerance t
            // is 1e-6 of the largest coordinate involved (1 when all are below 1e-6); the coordinates of
            // such a point are at most slightly larger than the line's own, and the radius leaves room.
            const Vector<double>& a = ends[0]->coordinates_;
            const Vector<double>& b = ends[ends.size() - 1]->coordinates_;
            if (a.size() >= 2 && b.size() >= 2) {
                const double largest = std::max({std::fabs(a[0]), std::fabs(a[1]), std::fabs(b[0]), std::fabs(b[1])});
                const double radius = largest < 1e-6 ? 2.0 : 4e-6 * largest;
                near = std::isfinite(largest) && grid.near(a[0], a[1], b[0], b[1], radius, int(l), candidates);
                std::sort(candidates.begin(), candidates.end());
            }
        }
        if (!near && (line->isStraight() || line->isCircular())) {
            for (std::size_t p = 0; p < points.size(); ++p) candidates.push_back(int(p));
        }
        for (int p : candidates) {
            double r;
            if (!fem.intersectionPointLine(points[std::size_t(p)], line, r)) continue;
            pointsInside_[l].push_back({p, r});
            linesThrough_[std::size_t(p)].push_back({int(l), r});
        }
    }
}

void stateHeader(Listing& listing, int number) {
    listing.text += rule(10);
    listing.text += kMark + std::string("estado ") + Str::format(number, 2) + kEnd;
    listing.text += rule(10);
}

void pointBlock(Listing& listing, int k) {
    Fem& fem = listing.fem;
    std::string& text = listing.text;
    const int w = listing.width();
    const int nd = fem.numDimensions();
    const bool rigid = fem.isThereRigid();

    static const char* const frame3[] = {"desX", "desY", "desZ", "girX", "girY", "girZ",
                                         "reaX", "reaY", "reaZ", "momX", "momY", "momZ"};
    static const char* const frame2[] = {"desX", "desY", "girZ", "reaX", "reaY", "momZ"};
    static const char* const link3[] = {"desX", "desY", "desZ", "reaX", "reaY", "reaZ"};
    static const char* const link2[] = {"desX", "desY", "reaX", "reaY"};
    const char* const* names = nullptr;
    int count = 0;
    if (rigid) {
        names = nd == 3 ? frame3 : frame2;
        count = nd == 3 ? 12 : 6;
    } else if (fem.isThereLink() || fem.isThereSpring(false)) {
        names = nd == 3 ? link3 : link2;
        count = nd == 3 ? 6 : 4;
    }
    if (count > 0) {
        text += rule(4 + count * w);
        text += kMark + std::string(fem.elementModel_ ? "nod" : "pun");
        for (int c = 0; c < count; ++c) text += heading(names[c], w);
        text += kEnd;
        text += rule(4 + count * w);
    }

    const double displacementZero = 1e-9 * fem.maxDisplacement_;
    const bool structural = fem.isThereStructural();
    for (Point* const& p : listing.points) {
        Node* node = p->node_;
        if (node != nullptr) {
            text += integer(p->id_, 4);
            const int dofs = node->dofNumbers_.size();
            for (int i = 0; i < dofs; ++i) {
                if (p->allLinkEnd_ && i >= nd) text += blank(w);
                else text += real(listing.layout, at(node->displacements_, k, i), displacementZero);
            }
            if (structural) {
                if (rigid)
                    for (int i = dofs; i <= 3 * nd - 4; ++i) text += blank(w);
                const auto held = [&](int i) { return at(node->restrained_, k, i) || at(node->restrained_, 0, i); };
                const double a = at(node->angles_, 0, 0) + at(node->angles_, k, 0);
                const bool alongX = std::fabs(std::cos(a)) > 1e-6, alongY = std::fabs(std::sin(a)) > 1e-6;
                for (int i = 0; i < dofs; ++i) {
                    if (p->allLinkEnd_ && i >= nd) {
                        text += blank(w);
                        continue;
                    }
                    bool shown = (nd == 3 || i == 2) && held(i);
                    if (nd == 2 && dofs >= 2 && i == 0) shown = (held(0) && alongX) || (held(1) && alongY);
                    if (nd == 2 && dofs >= 2 && i == 1) shown = (held(0) && alongY) || (held(1) && alongX);
                    text += shown ? real(listing.layout, at(node->forces_, k, i), 1e-6) : blank(w);
                }
            }
            text += kEnd;
            continue;
        }
        // A point without a node: its displacements inside each bending line that holds it.
        const std::size_t index = std::size_t(&p - listing.points.data());
        for (const Listing::Inside& through : listing.linesThrough(index)) {
            Line* line = listing.lines[std::size_t(through.index)];
            if (!bendingLine(*line) || !solved(*line, k)) continue;
            const double t = through.r;
            text += "I" + integer(p->id_, 3);
            Vector<double> d(line->elements_[0]->dofsPerNode_, 0.0);
            line->displacementX(k, t * line->lengthR(1.0), d, false);
            for (int c = 0; c < d.size(); ++c) text += real(listing.layout, d[c], displacementZero);
            text += kEnd;
        }
    }
}

void lineBlock(Listing& listing, int k) {
    Fem& fem = listing.fem;
    std::string& text = listing.text;
    const Layout& layout = listing.layout;
    const int w = listing.width();
    const int nd = fem.numDimensions();
    const double forceZero = 0.001 * fem.maxStress_;
    const double displacementZero = 1e-9 * fem.maxDisplacement_;
    const double strainZero = 1e-9 * fem.maxStrain_;
    const auto force = [&](double v) { return real(layout, v, forceZero); };
    const auto place = [&](double v) { return real(layout, v, 1e-6); };
    const auto shift = [&](double v) { return real(layout, v, displacementZero); };

    const bool frame = anyBendingLine(fem);
    int maxCount = 0, zeroCount = 0, pointCount = 0;
    if (frame) {
        for (std::size_t l = 0; l < listing.lines.size(); ++l) {
            Line* line = listing.lines[l];
            if (!bendingLine(*line) || !solved(*line, k)) continue;
            for (int c = 0; c < line->elements_[0]->stressComponents_; ++c) {
                Extremes extremes, zeros;
                line->stressMax(k, c, extremes.values, extremes.positions, extremes.elements);
                line->stressNul(k, c, zeros.values, zeros.positions, zeros.elements);
                maxCount = std::max(maxCount, extremes.count() - 1);
                zeroCount = std::max(zeroCount, zeros.count());
            }
            if (nd == 2) {
                double start, end, extreme, position;
                line->displacementMax(k, start, end, extreme, position);
                if (maxCount == 0 && position >= 0.0) maxCount = 1;
            }
            pointCount = std::max(pointCount, int(listing.pointsInside(l).size()));
        }
        const int dashes = (layout.width == 16 ? 50 : 42) + (maxCount > 0 ? (layout.width == 16 ? 32 : 24) : 0) +
                           w * zeroCount + w * pointCount;
        static const char* const headings[4][7] = {
            {"lín", "punIni", "punFin", "axiIni", "axiFin", "axiMáx", "xAxiMáx"},
            {"   ", "      ", "      ", "corIni", "corFin", "corMáx", "xCorMáx"},
            {"   ", "      ", "      ", "fleIni", "fleFin", "fleMáx", "xFleMáx"},
            {"   ", "      ", "      ", "desIni", "desFin", "desMáx", "xDesMáx"},
        };
        static const char* const zeroHeadings[4] = {"xAxiNul", "xCorNul", "xFleNul", "       "};
        static const char* const pointHeadings[4] = {"axiInt", "corInt", "fleInt", "desInt"};
        text += rule(dashes);
        for (int h = 0; h < 4; ++h) {
            const char* const* row = headings[h];
            text += Str::textTab(kMark, true, 4, 7, 3, row[0], row[1], row[2]);
            text += Str::textTab(kMark, true, w, w, 2, row[3], row[4]);
            if (maxCount > 0) text += Str::textTab(kMark, true, w, w, 2, row[5], row[6]);
            for (int z = 0; z < zeroCount; ++z) text += heading(z == 0 ? zeroHeadings[h] : "       ", w);
            if (pointCount > 0) text += heading(pointHeadings[h], w);
            text += kEnd;
        }
        text += rule(dashes);
    } else if (fem.isThereLink()) {
        const int dashes = layout.width == 16 ? 34 : 30;
        text += rule(dashes);
        text += Str::textTab(kMark, true, 4, 7, 3, "lín", "punIni", "punFin");
        text += heading(fem.showStrains_ ? "defAxi" : "   axi", w) + kEnd;
        text += rule(dashes);
    }

    for (std::size_t l = 0; l < listing.lines.size(); ++l) {
        Line* line = listing.lines[l];
        if (!barLine(*line) || !solved(*line, k)) continue;
        const Element* first = line->elements_[0];
        const Element* last = line->elements_[line->elements_.size() - 1];
        text += numberCells(line);
        if (line->elementType_ == 2) {
            const Matrix<double>& f = first->stresses_[k];
            if (frame) text += force(-f[0][0]) + force(f[1][0]);
            else if (fem.showStrains_) text += real(layout, -first->strains_[k][0][0], strainZero);
            else text += force(-f[0][0]);
            text += kEnd;
            continue;
        }
        const std::vector<double> on = pointsOn(listing, l);
        const int components = first->stressComponents_;
        for (int c = 0; c < components; ++c) {
            if (c > 0) text += blankNumberCells();
            Extremes extremes, zeros;
            line->stressMax(k, c, extremes.values, extremes.positions, extremes.elements);
            line->stressNul(k, c, zeros.values, zeros.positions, zeros.elements);
            const double f = first->stresses_[k][0][c], g = last->stresses_[k][1][c];
            if (c == 1 || (c == 2 && nd == 3)) text += force(f) + force(-g);
            else text += force(-f) + force(g);
            if (maxCount > 0) {
                if (extremes.elements[1] != nullptr)
                    text += force(extremes.values[1]) + place(extremes.positions[1]);
                else
                    text += blank(w) + blank(w);
            }
            int written = 0;
            for (int j = 0; j < kSlots; ++j) {
                if (zeros.elements[j] == nullptr) continue;
                text += place(zeros.positions[j]);
                ++written;
            }
            for (; written < zeroCount; ++written) text += blank(w);
            for (double x : on) {
                Vector<double> forces(components, 0.0);
                line->stressX(k, x, forces);
                text += force(c < forces.size() ? forces[c] : 0.0);
            }
            text += kEnd;
        }
        if (nd == 2) {
            text += blankNumberCells();
            double start, end, extreme, position;
            line->displacementMax(k, start, end, extreme, position);
            text += shift(start) + shift(end);
            if (maxCount > 0) text += position >= 0.0 ? shift(extreme) + place(position) : blank(w) + blank(w);
            for (int z = 0; z < zeroCount; ++z) text += blank(w);
            for (double x : on) {
                Vector<double> v(first->dofsPerNode_, 0.0);
                line->displacementX(k, x, v, true);
                text += shift(v.size() > 1 ? v[1] : 0.0);
            }
            text += kEnd;
        }
    }
}

void stressBlock(Listing& listing, int k) {
    Fem& fem = listing.fem;
    if (!(fem.isThereLink() || anyBendingLine(fem)) || fem.numDimensions() != 2) return;
    int line;
    double x, N, V, M, equivalent;
    fem.sectionUnfavorable(k, line, x, N, V, M, equivalent);
    if (line < 0) return;
    // Finite section forces may still give a stress beyond the largest real at a section's extreme fibre: the
    // state's results are then not finite, and nothing of them is listed.
    if (!std::isfinite(equivalent))
        throw Error("Error en datos: Estado de cargas [", k, "] con resultados no finitos", 3, nullptr);
    listing.text += rule(37);
    listing.text += kMark + std::string("tensión equivalente von Mises máxima") + kEnd;
    listing.text += rule(37);
    listing.text += real(listing.layout, equivalent) + kEnd;
}

}  // namespace report

std::string Fem::readResults(int selection) {
    report::Listing listing(*this);
    for (int k = 1; k < numStates_; ++k) {
        if (selection >= 0 && selection != k) continue;
        report::stateHeader(listing, k);
        report::pointBlock(listing, k);
        report::lineBlock(listing, k);
        report::stressBlock(listing, k);
    }
    for (int e = 0; e < envelopes_.rows(); ++e)
        if (selection < 0 || selection == numStates_ + e) report::envelopeBlock(listing, e);
    if (listing.text.empty()) return std::string();
    return std::string(Language::translate(listing.text, 2, 3333));
}

}  // namespace kelo

// The results listing: for each load state its header, the displacements and reactions of the points, the
// section forces of the bar lines and the largest equivalent stress of their sections; then the envelopes.
// The listing reads the model and changes nothing in it. Tables the analysis has not filled read as zeros,
// and a bar line without elements or without results for the state gets no rows.
#include <algorithm>
#include <cmath>

#include "kelo/analysis/Fem.h"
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

// The points of the sorted list that lie inside the line, with their distance from its start.
std::vector<double> pointsOn(Listing& listing, Line* line) {
    std::vector<double> at;
    const double length = line->lengthR(1.0);
    for (Point* p : listing.points) {
        double r;
        if (listing.fem.intersectionPointLine(p, line, r)) at.push_back(r * length);
    }
    return at;
}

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
    for (Point* p : listing.points) {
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
        for (Line* line : listing.lines) {
            if (!bendingLine(*line) || !solved(*line, k)) continue;
            double t;
            if (!fem.intersectionPointLine(p, line, t)) continue;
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
        for (Line* line : listing.lines) {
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
            pointCount = std::max(pointCount, int(pointsOn(listing, line).size()));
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

    for (Line* line : listing.lines) {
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
        const std::vector<double> on = pointsOn(listing, line);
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

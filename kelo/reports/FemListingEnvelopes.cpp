// The envelope part of the results listing: for every bar line, the largest and the smallest axial force,
// shear force and bending moment over the envelope's states at the start of the line, at its end and along
// it, each with the state that gives it and that state's three section forces there.
#include <algorithm>
#include <cmath>

#include "kelo/analysis/Fem.h"
#include "kelo/elements/ElementMatrixBar.h"
#include "kelo/model/Line.h"
#include "kelo/model/Point.h"
#include "kelo/reports/Listing.h"
#include "kelo/reports/ReportLines.h"

namespace kelo::report {

namespace {

// The line has elements and each holds results for every state of the envelope.
bool envelopeSolved(const Fem& fem, const Line& line, int envelope) {
    if (line.elements_.size() == 0) return false;
    const Vector<int>& states = fem.envelopes_[envelope];
    for (int k = 1; k < states.size(); ++k)
        if (!solved(line, states[k])) return false;
    return true;
}

}  // namespace

void envelopeBlock(Listing& listing, int envelope) {
    Fem& fem = listing.fem;
    std::string& text = listing.text;
    const Layout& layout = listing.layout;
    const int w = listing.width();
    const int shown = fem.numStates_ + envelope;
    const double forceZero = 0.001 * fem.maxStress_;
    const auto value = [&](double v) { return real(layout, forceZero > std::fabs(v) ? 0.0 : v); };
    const auto stateCell = [](int s) { return integer(s, 7); };

    stateHeader(listing, shown);

    bool threeForces = false;
    for (int i = 0; i < fem.lines_.size() && !threeForces; ++i) threeForces = bendingLine(*fem.lines_[i]);
    if (threeForces) {
        const int dashes = layout.width == 16 ? 128 : 104;
        static const char* const groups[9][6] = {
            {"axiIniMáx", "      cor", "      fle", "axiIniMín", "      cor", "      fle"},
            {"      axi", "corIniMáx", "      fle", "      axi", "corIniMín", "      fle"},
            {"      axi", "      cor", "fleIniMáx", "      axi", "      cor", "fleIniMín"},
            {"axiFinMáx", "      cor", "      fle", "axiFinMín", "      cor", "      fle"},
            {"      axi", "corFinMáx", "      fle", "      axi", "corFinMín", "      fle"},
            {"      axi", "      cor", "fleFinMáx", "      axi", "      cor", "fleFinMín"},
            {"   axiMáx", "      cor", "      fle", "   axiMín", "      cor", "      fle"},
            {"      axi", "   corMáx", "      fle", "      axi", "   corMín", "      fle"},
            {"      axi", "      cor", "   fleMáx", "      axi", "      cor", "   fleMín"},
        };
        text += rule(dashes);
        for (int h = 0; h < 9; ++h) {
            const char* const* g = groups[h];
            text += h == 0 ? Str::textTab(kMark, true, 4, 7, 4, "lín", "punIni", "punFin", "estMáx")
                           : Str::textTab(kMark, true, 4, 7, 4, "   ", "      ", "      ", "      ");
            text += Str::textTab(kMark, true, w, w, 3, g[0], g[1], g[2]);
            text += Str::textTab(kMark, true, 7, 7, 1, h == 0 ? "estMín" : "      ");
            text += Str::textTab(kMark, true, w, w, 3, g[3], g[4], g[5]);
            text += kEnd;
        }
        text += rule(dashes);
    } else if (fem.isThereLink()) {
        const int dashes = layout.width == 16 ? 64 : 56;
        text += rule(dashes);
        text += Str::textTab(kMark, true, 4, 7, 4, "lín", "punIni", "punFin", "estMáx");
        text += heading("axiMáx", w) + heading("estMín", 7) + heading("axiMín", w) + kEnd;
        text += rule(dashes);
    }

    const Vector<int>& covered = fem.envelopes_[envelope];
    for (Line* line : listing.lines) {
        if (!barLine(*line) || !envelopeSolved(fem, *line, envelope)) continue;
        const Vector<Point*>& points = line->points_;
        const std::string numbers =
            integer(line->id_, 4) + integer(points[0]->id_, 7) + integer(points[points.size() - 1]->id_, 7);
        const std::string noNumbers = blank(4) + blank(7) + blank(7);
        int maxState = 0, minState = 0;
        double position = 0.0;
        Vector<double> maxForces(3, 0.0), minForces(3, 0.0);

        if (line->elementType_ == 2) {
            fem.stressEnvelope(shown, 0, line, 0, 0.0, true, maxState, position, maxForces);
            fem.stressEnvelope(shown, 0, line, 0, 0.0, false, minState, position, minForces);
            text += numbers;
            if (maxState >= 1) text += stateCell(maxState) + value(maxForces[0]);
            else text += blank(7) + blank(w);
            if (minState >= 1) {
                if (threeForces) text += blank(w) + blank(w);
                text += stateCell(minState) + value(minForces[0]);
            }
            text += kEnd;
            continue;
        }

        // One row: the identification cells, then the maximum and the minimum groups by the rules of the
        // listing: a maximum of state 0 with a minimum of state 0 shows the envelope's first state and zeros.
        const auto row = [&](const std::string& identification) {
            text += identification;
            if (maxState >= 1) {
                text += stateCell(maxState);
                for (int j = 0; j < 3; ++j) text += value(j < maxForces.size() ? maxForces[j] : 0.0);
            } else if (minState == 0) {
                text += stateCell(covered.size() > 1 ? covered[1] : 0);
                for (int j = 0; j < 3; ++j) text += value(0.0);
                text += kEnd;
                return;
            } else {
                text += blank(7) + blank(w) + blank(w) + blank(w);
            }
            if (minState >= 1) {
                text += stateCell(minState);
                for (int j = 0; j < 3; ++j) text += value(j < minForces.size() ? minForces[j] : 0.0);
            }
            text += kEnd;
        };

        // The layout has columns for three section forces.
        const int n = std::min(line->elements_[0]->stressComponents_, 3);
        const int lastElement = line->elements_.size() - 1;
        const double lastLength = static_cast<ElementMatrixBar*>(line->elements_[lastElement])->length_;
        for (int c = 0; c < n; ++c) {
            fem.stressEnvelope(shown, c, line, 0, 0.0, true, maxState, position, maxForces);
            fem.stressEnvelope(shown, c, line, 0, 0.0, false, minState, position, minForces);
            row(c == 0 ? numbers : noNumbers);
        }
        for (int c = 0; c < n; ++c) {
            fem.stressEnvelope(shown, c, line, lastElement, lastLength, true, maxState, position, maxForces);
            fem.stressEnvelope(shown, c, line, lastElement, lastLength, false, minState, position, minForces);
            row(noNumbers);
        }
        // Along the line the running extremes carry from one component to the next.
        maxState = minState = -1;
        maxForces = Vector<double>(3, -2147483647.0);
        minForces = Vector<double>(3, 2147483647.0);
        const double length = line->lengthR(1.0);
        for (int c = 0; c < n; ++c) {
            for (int e = 0; e <= lastElement; ++e) {
                const double le = static_cast<ElementMatrixBar*>(line->elements_[e])->length_;
                int m = static_cast<int>(std::lround(100.0 * le / length));
                m = m < 1 ? 1 : (m > 100 ? 100 : m);
                for (int j = 0; j <= m; ++j) {
                    const double x = j * le / m;
                    Vector<double> candidate(3, 0.0);
                    int state;
                    const auto take = [&](bool maximum, int& keptState, Vector<double>& kept) {
                        fem.stressEnvelope(shown, c, line, e, x, maximum, state, position, candidate);
                        const bool better = maximum ? candidate[c] > kept[c] : candidate[c] < kept[c];
                        if (!better) return;
                        if (c == 2 && j > 0 && j < m) candidate[1] = 0.0;
                        keptState = state;
                        kept = candidate;
                    };
                    take(true, maxState, maxForces);
                    take(false, minState, minForces);
                }
            }
            row(noNumbers);
        }
    }
}

}  // namespace kelo::report

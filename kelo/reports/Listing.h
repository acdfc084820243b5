#pragma once

// The blocks of the results listing. Each appends to the listing's text for one load state (or envelope),
// walking the model's points and lines in ascending order of their numbers.

#include <string>
#include <vector>

#include "kelo/analysis/Fem.h"
#include "kelo/reports/ReportCells.h"

namespace kelo::report {

struct Listing {
    // A point inside a line, as the model's point-on-line query finds it: the point's or the line's position
    // in `points` or `lines`, and the query's parameter r (0 at the line's start, 1 at its end).
    struct Inside {
        int index;
        double r;
    };

    Fem& fem;
    std::vector<Point*> points;  // by ascending id, equal ids in model order
    std::vector<Line*> lines;
    std::string text;
    Layout layout;

    explicit Listing(Fem& model);
    int width() const { return layout.width; }

    // The points inside line `line`, in the order of `points`.
    const std::vector<Inside>& pointsInside(std::size_t line);
    // The lines that hold point `point` inside them, in the order of `lines`.
    const std::vector<Inside>& linesThrough(std::size_t point);

private:
    // Every pair of a point and a line that holds it, found once for the whole listing (the geometry does not
    // change while it is written).
    void locate();
    bool located_ = false;
    std::vector<std::vector<Inside>> pointsInside_, linesThrough_;
};

// The three lines that open a state's or an envelope's part of the listing.
void stateHeader(Listing& listing, int number);
// Displacements and reactions of the points.
void pointBlock(Listing& listing, int state);
// End forces, extremes, zeros and values at points of the bar lines.
void lineBlock(Listing& listing, int state);
// The largest equivalent stress of the bar sections.
void stressBlock(Listing& listing, int state);
// Extremes over the states of envelope `envelope` (its row in the envelope table).
void envelopeBlock(Listing& listing, int envelope);

}  // namespace kelo::report

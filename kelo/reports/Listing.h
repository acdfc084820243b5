#pragma once

// The blocks of the results listing. Each appends to the listing's text for one load state (or envelope),
// walking the model's points and lines in ascending order of their numbers.

#include <string>
#include <vector>

#include "kelo/analysis/Fem.h"
#include "kelo/reports/ReportCells.h"

namespace kelo::report {

struct Listing {
    Fem& fem;
    std::vector<Point*> points;  // by ascending id, equal ids in model order
    std::vector<Line*> lines;
    std::string text;
    Layout layout;

    explicit Listing(Fem& model);
    int width() const { return layout.width; }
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

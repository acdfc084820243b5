// The extreme of one section-force component over the load states of an envelope, at one section of a bar
// line.
#include "kelo/analysis/Fem.h"
#include "kelo/elements/ElementMatrixBar.h"
#include "kelo/model/Line.h"
#include "kelo/reports/ReportLines.h"

namespace kelo {

void Fem::stressEnvelope(int envelopeState, int component, Line* line, int element, double x, bool maximum,
                         int& state, double& position, Vector<double>& forces) {
    state = 0;
    if (forces.size() < component + 1) forces.resize(component + 1 < 3 ? 3 : component + 1);
    forces = 0.0;
    const int count = line->elements_.size();
    if (count == 0) {
        if (element >= 0) position = x;
        return;
    }

    // The section: an element and the distance from its first node. A position beyond the line falls to
    // the end of its last element, an index beyond the list to its last element.
    int index = element;
    double local = x;
    if (element >= 0) {
        if (index >= count) index = count - 1;
        double before = 0.0;
        for (int i = 0; i < index; ++i) before += static_cast<ElementMatrixBar*>(line->elements_[i])->length_;
        position = x + before;
    } else {
        double start = 0.0;
        index = count - 1;
        for (int i = 0; i < count; ++i) {
            const double length = static_cast<ElementMatrixBar*>(line->elements_[i])->length_;
            if (start + length >= position) {
                index = i;
                break;
            }
            if (i < count - 1) start += length;
        }
        local = position - start;
    }
    auto* bar = dynamic_cast<ElementMatrixBar*>(line->elements_[index]);
    if (bar == nullptr) return;

    const int row = envelopeState - numStates_;
    if (row < 0 || row >= envelopes_.rows()) return;
    const Vector<int>& states = envelopes_[row];
    for (int k = 1; k < states.size(); ++k) {
        const int s = states[k];
        // A state the element holds no results for cannot give an extreme.
        if (!report::solved(*bar, s)) continue;
        Vector<double> scratch(3, 0.0);
        bar->stressX(s, local, scratch);
        if (scratch.size() <= component) continue;
        const bool better = maximum ? scratch[component] > forces[component] : scratch[component] < forces[component];
        if (better) {
            state = s;
            forces.resize(scratch.size());
            for (int j = 0; j < scratch.size(); ++j) forces[j] = scratch[j];
        }
    }
}

}  // namespace kelo

// The results along a line ask the bar elements that hold each section, so they live with the element
// library.
#include <cmath>
#include <vector>

#include "kelo/elements/ElementMatrixBar.h"
#include "kelo/model/Line.h"
#include "kelo/model/Point.h"

namespace kelo {

namespace {

bool negligible(double v) { return v == 0.0 || std::fabs(v) < 0.001; }
double clipped(double v) { return negligible(v) ? 0.0 : v; }

ElementMatrixBar* bar(const Line& line, int i) { return static_cast<ElementMatrixBar*>(line.elements_[i]); }

double lineLength(const Line& line) {
    double L = 0.0;
    for (int i = 0; i < line.elements_.size(); ++i) L += bar(line, i)->length_;
    return L;
}

// The element holding x and the distance to its start.
int elementAt(const Line& line, double x, double& start) {
    const int n = line.elements_.size();
    start = 0.0;
    for (int i = 0; i < n; ++i) {
        const double length = bar(line, i)->length_;
        if (x <= start + length || i == n - 1) return i;
        start += length;
    }
    return n - 1;
}

// End force of element i at row (0 first node, 1 second node), of the component, in the state.
double endForce(const Line& line, int i, int state, int row, int component) {
    return bar(line, i)->stresses_[state][row][component];
}

// Largest end-force magnitude of the component over the line.
double scale(const Line& line, int state, int component) {
    double S = 0.0;
    for (int i = 0; i < line.elements_.size(); ++i)
        for (int row = 0; row < 2; ++row) S = std::max(S, std::fabs(endForce(line, i, state, row, component)));
    return S;
}

struct Entry {
    double value, position;
    Element* element;
};

// Entries written in turn from `first`; once the vectors are full the last one is overwritten.
struct Entries {
    std::vector<Entry> list;
    int capacity;
    Entries(int first, int size) : capacity(size - first) {}
    void add(double value, double position, Element* element) {
        if (capacity <= 0) return;
        if (int(list.size()) < capacity) list.push_back({value, position, element});
        else list.back() = {value, position, element};
    }
};

}  // namespace

void Line::coordinatesX(double x, Vector<double>& out) {
    double s;
    bar(*this, elementAt(*this, x, s))->coordinatesX(x - s, out);
}

void Line::propertiesX(double x, Vector<double>& out) {
    double s;
    out = bar(*this, elementAt(*this, x, s))->values_;
}

void Line::displacementX(int state, double x, Vector<double>& out, bool local) {
    double s;
    bar(*this, elementAt(*this, x, s))->displacementX(state, x - s, out, local);
}

void Line::stressX(int state, double x, Vector<double>& out) {
    double s;
    bar(*this, elementAt(*this, x, s))->stressX(state, x - s, out);
}

void Line::displacementMax(int state, double& start, double& end, double& extreme, double& position) {
    Vector<double> work(bar(*this, 0)->dofsPerNode_, 0.0);
    const double L = lineLength(*this);
    const auto across = [&](double x) {
        work = 0.0;
        displacementX(state, x, work, true);
        return work.size() > 1 ? work[1] : 0.0;
    };
    start = across(0.0);
    end = across(L);
    extreme = 0.0;
    position = -1.0;
    double pp = start, p = start;
    for (int k = 0; k <= 100; ++k) {
        const double v = across(k / 100.0 * L);
        if (k >= 1 && std::fabs(v) > 1e-9 && (p - pp) * (p - v) / v / v > 1e-18 && std::fabs(p) > std::fabs(extreme)) {
            extreme = p;
            position = (k - 1) / 100.0 * L;
        }
        pp = p;
        p = v;
    }
}

void Line::stressMax(int state, int component, Vector<double>& values, Vector<double>& positions,
                     Vector<Element*>& elements) {
    const int size = values.size();
    for (int j = 0; j < size; ++j) {
        values[j] = 0.0;
        positions[j] = -1.0;
        elements[j] = nullptr;
    }
    const int n = elements_.size();
    if (points_[0]->coordinates_.size() == 3 || n == 0 || size < 1) return;
    double S = scale(*this, state, component);
    if (negligible(S)) {
        // Only a moment has a reference of its own (the start shear over the first element), and only
        // bars with a shear force can give it.
        if (component != 2) return;
        const double shear = endForce(*this, 0, state, 0, 1);
        if (negligible(shear)) return;
        S = std::fabs(shear) * bar(*this, 0)->length_;
    }
    const int points = points_.size();
    Entries entries(1, size);
    const auto overall = [&](double value, double position, Element* element) {
        if (std::fabs(value) > std::fabs(values[0])) {
            values[0] = value;
            positions[0] = position;
            elements[0] = element;
        }
    };
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        ElementMatrixBar* e = bar(*this, i);
        Vector<double> ev(10, 0.0), ep(10, -1.0);
        e->stressMax(state, component, ev, ep);
        overall(ev[0], ep[0] + s, e);
        for (int j = 1; j < 10; ++j)
            if (ep[j] > 0.0) entries.add(ev[j], ep[j] + s, e);
        if (i >= 1) {
            const double a0 = endForce(*this, i - 1, state, 0, component);
            const double a1 = endForce(*this, i - 1, state, 1, component);
            const double b0 = endForce(*this, i, state, 0, component);
            const double b1 = endForce(*this, i, state, 1, component);
            const double c1 = i + 1 < n ? endForce(*this, i + 1, state, 1, component) : 0.0;
            bool junction = false;
            if (points == 2 && !(negligible(a0) && negligible(a1) && negligible(b0) && negligible(b1))) {
                const double p = clipped(a0 + a1), q = clipped(b0 + b1);
                junction = p * q < 0.0 || ((p == 0.0) != (q == 0.0));
            }
            if (!junction) junction = std::fabs(b0 + a1) / S > 0.1;
            if (!junction && points >= 3 && i != n - 1 && !(negligible(a1) && negligible(b1) && negligible(c1))) {
                const double u = clipped(a1 - b1), w = clipped(b1 - c1);
                const double lo = std::min(b1 - c1, b1 - a1), hi = std::max(b1 - c1, b1 - a1);
                junction = (u * w < 0.0 || ((u == 0.0) != (w == 0.0))) && lo / hi > 1e-6;
            }
            if (junction) {
                double value, position;
                if (points == 2 || std::fabs(b0) > std::fabs(b1)) {
                    position = s;
                    if (component == 1) value = std::fabs(a1) > std::fabs(b0) ? -a1 : b0;
                    else value = std::fabs(a1) > std::fabs(b0) ? a1 : -b0;
                } else {
                    position = s + e->length_;
                    value = component == 1 ? -b1 : b1;
                }
                entries.add(value, position, e);
                overall(value, position, e);
            }
        }
        s += e->length_;
    }
    const double f = 0.05 / (points - 1);
    const double L = lineLength(*this);
    if (positions[0] > f * L && positions[0] < (1.0 - f) * L &&
        std::fabs(std::fabs(values[0]) - std::fabs(endForce(*this, n - 1, state, 1, component))) >= 0.001)
        entries.add(values[0], positions[0], elements[0]);
    std::vector<Entry> kept;
    for (const Entry& entry : entries.list) {
        if (entry.position < f * L || entry.position > (1.0 - f) * L) continue;
        if (!kept.empty() && std::fabs(entry.position - kept.back().position) < f * L) {
            if (std::fabs(entry.value) > std::fabs(kept.back().value)) kept.back() = entry;
            continue;
        }
        kept.push_back(entry);
    }
    for (std::size_t a = 0; a < kept.size(); ++a)
        for (std::size_t b = a + 1; b < kept.size(); ++b)
            if (std::fabs(kept[b].value) > std::fabs(kept[a].value)) std::swap(kept[a], kept[b]);
    for (std::size_t j = 0; j < kept.size(); ++j) {
        values[int(j) + 1] = kept[j].value;
        positions[int(j) + 1] = kept[j].position;
        elements[int(j) + 1] = kept[j].element;
    }
}

void Line::stressNul(int state, int component, Vector<double>& values, Vector<double>& positions,
                     Vector<Element*>& elements) {
    const int size = values.size();
    for (int j = 0; j < size; ++j) {
        values[j] = -1.0;
        positions[j] = -1.0;
        elements[j] = nullptr;
    }
    const int n = elements_.size();
    if (points_[0]->coordinates_.size() == 3 || n == 0) return;
    const double S = scale(*this, state, component);
    if (negligible(S)) return;
    const double T = 0.1 * S;
    Entries entries(0, size);
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        ElementMatrixBar* e = bar(*this, i);
        Vector<double> z(10, -1.0);
        e->stressNul(state, component, z);
        for (int j = 0; j < 10; ++j)
            if (z[j] != -1.0) entries.add(z[j], z[j] + s, e);
        if (i >= 1) {
            const double a0 = clipped(endForce(*this, i - 1, state, 0, component));
            const double a1 = clipped(endForce(*this, i - 1, state, 1, component));
            const double b0 = clipped(endForce(*this, i, state, 0, component));
            const double b1 = clipped(endForce(*this, i, state, 1, component));
            if (a1 * b0 >= 0.0 &&
                (std::fabs(a1) > T || std::fabs(b0) > T || (a0 * a1 <= 0.0 && b0 * b1 <= 0.0))) {
                const double value =
                    a1 != 0.0 && b0 == 0.0 && b1 != 0.0 ? e->length_ / (std::fabs(b1 / a1) + 1.0) : 0.0;
                entries.add(value, value + s, e);
            }
        }
        s += e->length_;
    }
    const int points = points_.size();
    const double L = lineLength(*this);
    const double f1 = 0.01 / (points - 1), f2 = 0.05 / (points - 1);
    std::vector<Entry> kept;
    for (const Entry& entry : entries.list) {
        if (entry.position < f1 * L || entry.position > (1.0 - f1) * L) continue;
        if (!kept.empty() && std::fabs(entry.position - kept.back().position) < f2 * L) continue;
        kept.push_back(entry);
    }
    for (std::size_t a = 0; a < kept.size(); ++a)
        for (std::size_t b = a + 1; b < kept.size(); ++b)
            if (kept[b].position < kept[a].position) std::swap(kept[a], kept[b]);
    for (std::size_t j = 0; j < kept.size(); ++j) {
        values[int(j)] = kept[j].value;
        positions[int(j)] = kept[j].position;
        elements[int(j)] = kept[j].element;
    }
}

}  // namespace kelo

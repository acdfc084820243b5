#include "kelo/view/SectionPicture.h"

#include <algorithm>

namespace kelo::section {

namespace {
bool startsWith(const std::string& name, const char* prefix) { return name.rfind(prefix, 0) == 0; }
}  // namespace

SectionKind kind(const std::string& name, bool catalogued) {
    if (startsWith(name, "CI")) return SectionKind::circle;
    if (startsWith(name, "RE")) return SectionKind::rectangle;
    if (!catalogued) return SectionKind::other;
    if (startsWith(name, "C")) return SectionKind::tube;
    if (startsWith(name, "R")) return SectionKind::hollowRectangle;
    if (startsWith(name, "H") || startsWith(name, "I")) return SectionKind::ishape;
    if (startsWith(name, "T")) return SectionKind::tee;
    if (startsWith(name, "U")) return SectionKind::channel;
    return SectionKind::other;
}

bool twoContours(SectionKind kind) { return kind == SectionKind::tube || kind == SectionKind::hollowRectangle; }

double webFraction(SectionKind kind, const std::string& name, const double d[6]) {
    if (startsWith(name, "C") || startsWith(name, "R")) return 0.5;
    const double b = d[1], tw = d[2];
    if (kind == SectionKind::channel) return tw / b + 1e-6;
    if (kind == SectionKind::ishape || kind == SectionKind::tee) return 0.5 * tw / b + 0.5 + 1e-6;
    return 0.5;
}

void samplingPositions(SectionKind kind, const std::string& name, const double d[6], std::vector<double>& heights,
                       std::vector<double>& widths) {
    heights.clear();
    widths.clear();
    for (int j = 0; j <= 100; ++j) {
        heights.push_back(j / 100.0);
        widths.push_back(j / 100.0);
    }
    const double h = d[0], b = d[1], tw = d[2], tf = d[3], slope = d[4];
    std::vector<double> jumpsH, jumpsW;
    const double t1 = (tf - 0.5 * b * slope) / h, t2 = ((0.5 * b - tw) * slope + tf) / h;
    switch (kind) {
        case SectionKind::ishape:
            if (startsWith(name, "H"))
                jumpsH = {tf / h, 1 - tf / h};
            else
                jumpsH = {t1, t2, 1 - t2, 1 - t1};
            jumpsW = {0.5 - 0.5 * tw / b, 0.5 + 0.5 * tw / b};
            break;
        case SectionKind::channel:
            jumpsH = {t1, t2, 1 - t2, 1 - t1};
            jumpsW = {tw / b};
            break;
        case SectionKind::tee: {
            const double w1 = (0.5 * h - 0.5 * tf) * slope + tw, w2 = tw - 0.5 * h * slope;
            jumpsH = {1 - tf / h};
            jumpsW = {0.5 - 0.5 * w1 / b, 0.5 - 0.5 * w2 / b, 0.5 + 0.5 * w2 / b, 0.5 + 0.5 * w1 / b};
            break;
        }
        case SectionKind::hollowRectangle:
            jumpsH = {tw / h, 1 - tw / h};
            jumpsW = {tw / b, 1 - tw / b};
            break;
        default:
            break;
    }
    for (double v : jumpsH) heights.insert(heights.end(), {v - 1e-6, v + 1e-6});
    for (double v : jumpsW) widths.insert(widths.end(), {v - 1e-6, v + 1e-6});
    for (std::vector<double>* list : {&heights, &widths}) {
        std::stable_sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
}

Layout layout(double sw, double sh, double zoom, double Lr) {
    const double k = 3 / zoom;
    const double r = sh > 0 ? std::min(sw / sh, 1.0) : 1.0;
    const double e = std::max(sw, sh);
    Layout l;
    l.step = (0.26 + k + 0.31 - r - 0.15) / 3;
    l.shift = 0.5 * r - 0.5 * k - 0.26;
    l.first = 0.5 * l.step + 0.5 * r + l.shift + 0.15;
    l.W = k * e / Lr / zoom;
    return l;
}

double scale(double reference, double g) {
    const double s = reference * g;
    return s == 0 ? 1 : s;
}

}  // namespace kelo::section

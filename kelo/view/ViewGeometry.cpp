#include "kelo/view/ViewGeometry.h"

#include <algorithm>
#include <cmath>

namespace kelo::drawing {

int roundClamped(double v, int lo, int hi) {
    if (std::isnan(v)) return lo;
    const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    if (r <= lo) return lo;
    if (r >= hi) return hi;
    return static_cast<int>(r);
}

double rulerLength(double q) {
    if (!(q > 0) || !std::isfinite(q)) return 0;
    const double p = std::ceil(std::log10(q));
    const double u = std::pow(10.0, p - 1);
    const double m = std::ceil(q / u);
    double d;
    if (m <= 2)
        d = m;
    else if (m <= 5)
        d = 5;
    else
        d = 10;
    return d * u;
}

int lineSegments(int definingPoints, double length, double M) {
    if (definingPoints == 2) return 1;
    return roundClamped(200 * length / M, 5, 200);
}

int springTeeth(double length, double M) { return roundClamped(25 * length / M, 1, 2147483647); }

int lineSupports(double length, double M) { return roundClamped(length / M * 8, 2, 2147483647); }

int barStations(double length, double M) { return roundClamped(200 * length / M, 1, 200); }

double amplification(double largest, double M) {
    if (!(largest >= 1e-12)) return 1;
    const double a = 0.07 * M / largest;
    if (a >= 2147483647.5) return 2147483647.0;
    const double r = std::floor(a + 0.5);
    return r > 1 ? r : 1;
}

double monoFactor(int lines) {
    if (lines <= 4) return 0.025;
    if (lines <= 9) return 0.024;
    if (lines <= 14) return 0.023;
    if (lines <= 19) return 0.022;
    if (lines <= 24) return 0.021;
    return 0.02;
}

void labelOffsets(double angle, double& perCharacter, double& horizontal, double& vertical) {
    const double c = std::cos(angle);
    if (c > 0.7071067811865476) {
        perCharacter = 0, horizontal = 0.6, vertical = -0.4;
    } else if (c < -0.7071067811865476) {
        perCharacter = -1, horizontal = -0.4, vertical = -0.4;
    } else {
        perCharacter = -0.5, horizontal = 0;
        vertical = std::sin(angle) > 0 ? 0.6 : -1.4;
    }
}

double wrapAngle(double angle) {
    while (angle > pi) angle -= 2 * pi;
    while (angle < -pi) angle += 2 * pi;
    return angle;
}

SupportShape supportShape(const Vector<bool>& r, double M) {
    const bool x = r.size() > 0 && r[0], y = r.size() > 1 && r[1];
    const bool rotation = r.size() >= 3 && r[2];
    SupportShape s;
    s.e = 0.05 * M;
    s.f = rotation ? 0 : 0.6 * s.e;
    s.t = x && y ? 0 : 0.2 * s.e;
    s.o = !x && !y ? 0 : 0.2 * s.e;
    const bool rotationOnly = rotation && !x && !y;
    s.shift = rotationOnly ? -0.5 * s.t : 0;
    s.rollers = !rotationOnly;
    return s;
}

std::vector<double> envelopeZeros(const std::vector<double>& abscissae, const std::vector<bool>& negligible, double L) {
    std::vector<double> zeros;
    bool previous = false;
    for (std::size_t i = 0; i < abscissae.size() && i < negligible.size(); ++i) {
        if (negligible[i] != previous) {
            const double t = abscissae[i] / L;
            const bool inside = t > 0.01 && t < 0.99;
            if (inside && (zeros.empty() || t > zeros.back() / L + 0.05) && zeros.size() < 1000) zeros.push_back(abscissae[i]);
        }
        previous = negligible[i];
    }
    return zeros;
}

std::vector<double> envelopeSymbols(bool startZero, bool endZero, const std::vector<double>& z, double L) {
    if (z.empty()) {
        if (startZero && !endZero) return {2 * L / 3};
        if (endZero && !startZero) return {L / 3};
        return {L / 2};
    }
    std::vector<double> places;
    places.push_back(startZero ? z.front() / 2 : z.front() / 3);
    for (std::size_t k = 0; k + 1 < z.size(); ++k) places.push_back((z[k] + z[k + 1]) / 2);
    places.push_back(endZero ? (z.back() + L) / 2 : (z.back() + 2 * L) / 3);
    return places;
}

int envelopeExtreme(const std::vector<double>& abscissae, const std::vector<double>& values, double L, bool maximum) {
    int kept = -1;
    double value = maximum ? -2147483647.0 : 2147483647.0;
    for (std::size_t i = 0; i < values.size() && i < abscissae.size(); ++i) {
        const double v = values[i];
        const bool beyond = maximum ? v > value : v < value;
        const bool atTheEnd = std::fabs(v - value) < 0.01 && std::fabs(abscissae[i] / L - 1) < 0.01;
        if (beyond || atTheEnd) {
            value = v;
            kept = static_cast<int>(i);
        }
    }
    return kept;
}

}  // namespace kelo::drawing

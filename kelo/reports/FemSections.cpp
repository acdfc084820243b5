// Stresses in the cross-sections of bar lines: the normal, shear and equivalent stress at one fibre of a
// section (solid rectangles and circles described by their area and second moment of area, and the shapes
// of the steel catalogue), and the search for the most stressed section of a load state.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "kelo/analysis/Fem.h"
#include "kelo/model/Line.h"
#include "kelo/model/Property.h"
#include "kelo/model/Undefined.h"
#include "kelo/reports/ReportLines.h"

namespace kelo {

namespace {

constexpr double kPi = std::numbers::pi;

enum class Shape { none, rectangle, circle, beam, channel, tee, tube, hollow };

struct Section {
    Shape shape = Shape::none;
    double h = 0.0, b = 0.0, t = 0.0, tf = 0.0, s = 0.0;
};

// The name of the line's first property; empty without one.
const char* sectionName(const Line& line) {
    return line.properties_.size() > 0 && line.properties_[0] != nullptr ? line.properties_[0]->name_ : "";
}

// The catalogue row of a name (exact bytes), or -1: a name the catalogue lacks, and a row whose dimensions
// the catalogue does not hold yet, describe no shape.
int catalogueRow(const char* name) {
    const Vector<const char*>& names = Property::names_;
    for (int i = 0; i < names.size(); ++i) {
        if (std::strcmp(names[i], name) != 0) continue;
        for (int j = 0; j < 5; ++j)
            if (Undefined::is(Property::dimensions_[i][j])) return -1;
        return i;
    }
    return -1;
}

// A solid round bar named by its diameter (a name the catalogue lacks, "C" and a number), as the
// catalogue's lookup takes it.
bool diameterName(const char* name) {
    if (name[0] != 'C' || name[1] < '0' || name[1] > '9') return false;
    Vector<double> values;
    return Property::profile(name, values);
}

// The shape and dimensions of the section from its name and the element values A and I.
Section section(const char* name, double A, double I, bool valuesGiven) {
    Section c;
    if (name[0] == '\0') return c;
    if (name[0] == 'R' && name[1] == 'E') {
        if (!valuesGiven) return c;
        c.shape = Shape::rectangle;
        c.h = std::sqrt(12.0 * I / A);
        c.b = A / c.h;
        return c;
    }
    const int row = catalogueRow(name);
    if ((name[0] == 'C' && name[1] == 'I') || (row < 0 && diameterName(name))) {
        if (!valuesGiven) return c;
        c.shape = Shape::circle;
        c.h = c.b = 2.0 * std::sqrt(A / kPi);
        return c;
    }
    if (row < 0) return c;
    const Vector<double>& d = Property::dimensions_[row];
    c.h = d[0];
    c.b = d[1];
    c.t = d[2];
    c.tf = d[3];
    c.s = d[4];
    switch (name[0]) {
    case 'I':
    case 'H': c.shape = Shape::beam; break;
    case 'U': c.shape = Shape::channel; break;
    case 'T': c.shape = Shape::tee; break;
    case 'C': c.shape = Shape::tube; break;
    case 'R': c.shape = Shape::hollow; break;
    default: break;
    }
    return c;
}

// Centroid of a tee measured from the face of its flange.
double teeCentroid(const Section& c) {
    const double t0 = c.t - c.s * c.h / 2.0;
    const double A1 = c.h * t0 / 2.0;
    const double A2 = (c.b - t0) * c.tf / 2.0;
    const double A3 = (c.h - c.tf) * c.s * (c.h - c.tf / 2.0) / 4.0;
    return (A1 * c.h / 2.0 + A2 * c.tf / 2.0 + A3 * (2.0 * c.tf + c.h) / 3.0) / (A1 + A2 + A3);
}

// Centroid of a channel measured from the back of its web.
double channelCentroid(const Section& c) {
    const double tt = c.tf - c.s * c.b / 2.0;
    const double A1 = c.t * c.h / 2.0;
    const double A2 = (c.b - c.t) * tt;
    const double A3 = c.s * (c.b - c.t) * (c.b - c.t) / 2.0;
    return (A1 * c.t / 2.0 + A2 * (c.t + c.b) / 2.0 + A3 * (2.0 * c.t + c.b) / 3.0) / (A1 + A2 + A3);
}

// First moment and width of the horizontal cut at y through flanges of tapering thickness (I, H and U):
// flange tip inner face yt, inner face at the web yr, web thickness t.
void flangedCut(double y, double h, double b, double t, double yt, double yr, double bo, double& Q1,
                double& t1) {
    const double k = bo / ((yt - yr) + 1e-12);
    const double c0 = t - k * yr;
    const double Qf = (b / 2.0) * (h * h / 4.0 - yt * yt);
    if (y >= yt) {
        Q1 = (b / 2.0) * (h * h / 4.0 - y * y);
        t1 = b;
    } else if (y >= yr) {
        Q1 = (k / 3.0) * (yt * yt * yt - y * y * y) + (c0 / 2.0) * (yt * yt - y * y) + Qf;
        t1 = k * y + c0;
    } else if (y >= -yr) {
        Q1 = (t / 2.0) * (yr * yr - y * y) + (k / 3.0) * (yt * yt * yt - yr * yr * yr) +
             (c0 / 2.0) * (yt * yt - yr * yr) + Qf;
        t1 = t;
    } else if (y >= -yt) {
        Q1 = (k / 3.0) * (yt * yt * yt + y * y * y) + (c0 / 2.0) * (yt * yt - y * y) + Qf;
        t1 = c0 - k * y;
    } else {
        Q1 = (b / 2.0) * (h * h / 4.0 - y * y);
        t1 = b;
    }
}

// Area and centroid (from the middle) of the upper half of a flanged section.
void flangedHalf(double h, double t, double tt, double tr, double bo, double& Ah, double& yc) {
    const double Aw = t * h / 2.0;
    const double Ap = bo * (tr - tt) / 2.0;
    Ah = bo * tt + Aw + Ap;
    yc = (Ap * (h / 2.0 - (2.0 * tt + tr) / 3.0) + Aw * h / 4.0 + bo * tt * (h - tt) / 2.0) / Ah;
}

// A cut at the outer edge of a round section: no area beyond it.
bool atEdge(double u, double size) { return std::fabs(std::fabs(u) / size - 0.5) < 1e-6; }

}  // namespace

void Fem::tensionSection(Line* line, double x, double N, double V, double M, double d, double e, double& sigma,
                         double& tau1, double& tau2, double& equivalent) {
    Vector<double> values;
    line->propertiesX(x, values);
    const double A = values.size() > 0 ? values[0] : 0.0;
    const double I = values.size() > 1 ? values[1] : 0.0;
    const Section c = section(sectionName(*line), A, I, values.size() >= 2);
    const double h = c.h, b = c.b, t = c.t, tf = c.tf, s = c.s;

    double y = 0.0, z = 0.0;
    double yc = 0.0, zc = 0.0;  // centroid of a tee (from the flange face) or a channel (from the web's back)
    if (c.shape != Shape::none) {
        y = (1.0 - 2.0 * d) * h / 2.0;
        z = (2.0 * e - 1.0) * b / 2.0;
    }
    if (c.shape == Shape::tee) {
        yc = teeCentroid(c);
        y += h / 2.0 - yc;
    } else if (c.shape == Shape::channel) {
        zc = channelCentroid(c);
        z += b / 2.0 - zc;
    }

    sigma = M != 0.0 && c.shape != Shape::none ? N / A + (M / I) * y : N / A;

    tau1 = 0.0;
    tau2 = 0.0;
    if (V != 0.0 && c.shape != Shape::none) {
        double Q1 = 0.0, t1 = 1.0;
        double Q2 = 0.0, t2 = 1.0, I2 = I, V2 = V;
        bool cross = true;  // the section has a shear flow across its width
        switch (c.shape) {
        case Shape::rectangle:
            Q1 = (b / 2.0) * (h * h / 4.0 - y * y);
            t1 = b;
            cross = false;
            break;
        case Shape::circle: {
            const double R = h / 2.0;
            if (atEdge(y, h)) {
                Q1 = 0.0;
                t1 = 1e-12 * b;
            } else {
                Q1 = (2.0 / 3.0) * std::pow(R * R - y * y, 1.5);
                t1 = 2.0 * std::sqrt(R * R - y * y);
            }
            cross = false;
            break;
        }
        case Shape::tube: {
            const double R = h / 2.0, ri = R - t;
            if (atEdge(y, h)) {
                Q1 = 0.0;
                t1 = 1e-12 * b;
            } else if (y >= ri || y < -ri) {
                Q1 = (2.0 / 3.0) * std::pow(R * R - y * y, 1.5);
                t1 = 2.0 * std::sqrt(R * R - y * y);
            } else {
                Q1 = (2.0 / 3.0) * (std::pow(R * R - y * y, 1.5) - std::pow(ri * ri - y * y, 1.5));
                t1 = 2.0 * (std::sqrt(R * R - y * y) - std::sqrt(ri * ri - y * y));
            }
            const double outer = (kPi / 8.0) * b * h;
            const double inner = (kPi / 2.0) * ri * (b / 2.0 - t);
            const double Ah = outer - inner;
            const double yh = (outer * (2.0 * h / (3.0 * kPi)) - inner * (4.0 * ri / (3.0 * kPi))) / Ah;
            I2 = I / 2.0 - Ah * yh * yh;
            V2 = V / 2.0;
            const auto F = [R, yh](double u) {
                return R * R * R / 3.0 - R * R * u / 2.0 + u * u * u / 6.0 +
                       (yh / 2.0) * (R * R * (std::asin(u / R) - kPi / 2.0) + u * std::sqrt(R * R - u * u));
            };
            if (atEdge(z, b)) {
                Q2 = 0.0;
                t2 = 1e-12 * h;
            } else if (z >= ri) {
                Q2 = F(z);
                t2 = std::sqrt(R * R - z * z);
            } else if (z <= -ri) {
                Q2 = -F(-z);
                t2 = std::sqrt(R * R - z * z);
            } else {
                Q2 = F(ri) -
                     (yh / 2.0) * (ri * ri * std::asin(z / ri) + z * std::sqrt(ri * ri - z * z) -
                                   (kPi / 2.0) * ri * ri + R * R * std::asin(ri / R) +
                                   ri * std::sqrt(R * R - ri * ri) - z * std::sqrt(R * R - z * z) -
                                   R * R * std::asin(z / R)) +
                     ((R * R - ri * ri) / 2.0) * (ri - z);
                t2 = std::sqrt(R * R - z * z) - std::sqrt(ri * ri - z * z);
            }
            break;
        }
        case Shape::hollow: {
            const double hi = h / 2.0 - t, bi = b / 2.0 - t;
            if (y >= hi || y < -hi) {
                Q1 = (b / 2.0) * (h * h / 4.0 - y * y);
                t1 = b;
            } else {
                Q1 = (b / 2.0) * (h * h / 4.0 - hi * hi) + (t / 2.0) * (hi * hi - y * y);
                t1 = t;
            }
            const double Ah = t * h + (b - 2.0 * t) * t;
            const double yh = (t * h * h / 4.0 + (b - 2.0 * t) * t * (h - t) / 2.0) / Ah;
            I2 = I / 2.0 - Ah * yh * yh;
            V2 = V / 2.0;
            const double q = ((h / 2.0 - yh) * (h / 2.0 - yh) - yh * yh) / 2.0;
            if (z >= bi) {
                Q2 = q * (b / 2.0 - z);
                t2 = h / 2.0;
            } else if (z >= -bi) {
                Q2 = q * t * z / bi;
                t2 = t;
            } else {
                Q2 = -q * (b / 2.0 + z);
                t2 = h / 2.0;
            }
            break;
        }
        case Shape::beam: {
            const double tt = tf - s * b / 4.0, tr = tf + s * (b / 2.0 - t) / 2.0;
            const double yt = h / 2.0 - tt, yr = h / 2.0 - tr, bo = b - t;
            flangedCut(y, h, b, t, yt, yr, bo, Q1, t1);
            double Ah, yh;
            flangedHalf(h, t, tt, tr, bo, Ah, yh);
            I2 = I / 2.0 - Ah * yh * yh;
            V2 = V / 2.0;
            const double ov = (b - t) / 2.0, k2 = (tr - tt) / ov;
            const double a = yt - yh, cc = yr - yh, Yo = h / 2.0 - yh;
            const auto G = [a, k2](double g) {
                return k2 == 0.0 ? 0.0 : ((a * a * a - g * g * g) / 3.0 - (a * a - g * g) * a / 2.0) / k2;
            };
            const double Qw = G(cc) + ((Yo * Yo - a * a) / 2.0) * ov;
            if (z >= t / 2.0) {
                const double L = b / 2.0 - z;
                Q2 = ((Yo * Yo - a * a) / 2.0) * L + G(a - k2 * L);
                t2 = tt + k2 * (b / 2.0 - z);
            } else if (z >= -t / 2.0) {
                Q2 = Qw * z / (t / 2.0);
                t2 = h / 2.0;
            } else {
                const double L = b / 2.0 + z;
                Q2 = -((Yo * Yo - a * a) / 2.0) * L - G(a - k2 * L);
                t2 = tt + k2 * (b / 2.0 + z);
            }
            break;
        }
        case Shape::channel: {
            const double tt = tf - s * b / 2.0, tr = tf + s * (b / 2.0 - t);
            const double yt = h / 2.0 - tt, yr = h / 2.0 - tr, bo = b - t;
            flangedCut(y, h, b, t, yt, yr, bo, Q1, t1);
            double Ah, yh;
            flangedHalf(h, t, tt, tr, bo, Ah, yh);
            I2 = I / 2.0 - Ah * yh * yh;
            V2 = V / 2.0;
            const double k2 = (tr - tt) / bo, a = yt - yh, cc = yr - yh;
            const double q = ((h / 2.0 - yh) * (h / 2.0 - yh) - a * a) / 2.0;
            const auto G = [a, k2](double g) {
                return k2 == 0.0 ? 0.0 : ((a * a * a - g * g * g) / 3.0 - (a * a - g * g) * a / 2.0) / k2;
            };
            const double zi = t - zc, ze = b - zc;
            if (z >= zi) {
                Q2 = G(a - k2 * (ze - z)) + q * (ze - z);
                t2 = tt + k2 * (ze - z);
            } else {
                Q2 = (G(cc) + q * bo) * (z + zc) / t;
                t2 = h / 2.0;
            }
            break;
        }
        case Shape::tee: {
            const double wr = t + s * (h - tf) / 2.0, t0 = t - s * h / 2.0;
            const double r = tf - yc, p = h - yc;
            const double aw = -(wr - t0) / (p - r), cw = t0 - aw * p;
            if (y >= r) {
                Q1 = (aw / 3.0) * (p * p * p - y * y * y) + (cw / 2.0) * (p * p - y * y);
                t1 = aw * y + cw;
            } else {
                Q1 = (aw / 3.0) * (p * p * p - r * r * r) + (b / 2.0) * (r * r - y * y) + (cw / 2.0) * (p * p - r * r);
                t1 = b;
            }
            const double hw = wr / 2.0, h0 = t0 / 2.0;
            const double q = (r * r - yc * yc) / 2.0;
            const double qf = q * (b / 2.0 - hw);
            // An untapered web (no slope) has no wedge between the flange and the web.
            const bool tapered = hw != h0;
            const double L = tapered ? (h - tf) / (hw - h0) : 0.0;
            const auto G = [r, L, tapered](double g) {
                return tapered ? ((r * r * r - g * g * g) / 3.0 - (r * r - g * g) * r / 2.0) / L : 0.0;
            };
            if (z >= hw) {
                Q2 = q * (b / 2.0 - z);
                t2 = tf;
            } else if (z >= h0) {
                const double g = r - L * (hw - z);
                Q2 = qf + G(g) + ((p * p - g * g) / 2.0) * (hw - z);
                t2 = tf + L * (hw - z);
            } else if (z >= -h0) {
                const double g = r - L * (hw - h0);
                Q2 = ((p * p - yc * yc) / 2.0) * (h0 - z) + G(g) + ((p * p - g * g) / 2.0) * (hw - h0) + qf;
                t2 = h;
            } else if (z >= -hw) {
                const double g = r - L * (hw + z);
                Q2 = -G(g) - ((p * p - g * g) / 2.0) * (hw + z) - qf;
                t2 = tf + L * (hw + z);
            } else {
                Q2 = -q * (b / 2.0 + z);
                t2 = tf;
            }
            break;
        }
        case Shape::none: break;
        }
        tau1 = V * Q1 / (I * t1);
        if (cross) tau2 = V2 * Q2 / (I2 * t2);
    }
    equivalent = std::sqrt(sigma * sigma + 3.0 * (tau1 * tau1 + tau2 * tau2));
    if (!std::isfinite(equivalent) && std::isfinite(sigma) && std::isfinite(tau1) && std::isfinite(tau2)) {
        // The squares of stresses beyond the square root of the largest real overflow where the result does
        // not: the same sum over the largest of them.
        const double scale = std::max({std::abs(sigma), std::abs(tau1), std::abs(tau2)});
        const double a = sigma / scale, b = tau1 / scale, c = tau2 / scale;
        equivalent = scale * std::sqrt(a * a + 3.0 * (b * b + c * c));
    }
}

void Fem::sectionUnfavorable(int state, int& line, double& x, double& N, double& V, double& M, double& equivalent) {
    line = -1;
    equivalent = -1.0;
    const double negligible = 0.001 * maxStress_;
    for (int i = 0; i < lines_.size(); ++i) {
        Line* l = lines_[i];
        if (!report::barLine(*l) || (lineSelection_ && !l->selected_)) continue;
        // A line without elements or without results for the state has no section to examine.
        if (!report::solved(*l, state)) continue;

        const double L = l->lengthR(1.0);
        const int n = l->elementType_ == 2 ? 1 : 100;
        std::vector<double> positions;
        for (int j = 0; j <= n; ++j) positions.push_back(j * L / n);
        const auto extremes = [&](int component) {
            Vector<double> values(200, 0.0), at(200, -1.0);
            Vector<Element*> elements(200, nullptr);
            l->stressMax(state, component, values, at, elements);
            for (int j = 0; j < 200; ++j)
                if (elements[j] != nullptr) positions.push_back(at[j]);
        };
        extremes(0);
        if (n == 100) extremes(2);
        std::sort(positions.begin(), positions.end());
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());

        const char* name = sectionName(*l);
        double fraction = 0.5;
        if (name[0] != 'C' && name[0] != 'R') {
            const int row = catalogueRow(name);
            if (row >= 0) {
                const double t = Property::dimensions_[row][2], b = Property::dimensions_[row][1];
                if (name[0] == 'U') fraction = t / b + 1e-6;
                else if (name[0] == 'I' || name[0] == 'H' || name[0] == 'T') fraction = 0.5 * t / b + 0.5 + 1e-6;
            }
        }

        for (double at : positions) {
            Vector<double> f(3, 0.0);
            l->stressX(state, at, f);
            for (int k = 0; k < 3; ++k)
                if (std::fabs(f[k]) < negligible) f[k] = 0.0;
            double sigma, tau1, tau2, upper, lower;
            tensionSection(l, at, f[0], f[1], f[2], 0.0, fraction, sigma, tau1, tau2, upper);
            tensionSection(l, at, f[0], f[1], f[2], 1.0, fraction, sigma, tau1, tau2, lower);
            const double Q = std::max(upper, lower);
            if (Q > equivalent) {
                equivalent = Q;
                line = i;
                x = at;
                N = f[0];
                V = f[1];
                M = f[2];
            }
        }
    }
}

}  // namespace kelo

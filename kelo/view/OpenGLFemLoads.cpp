// Point loads, accelerations, body loads, loads on lines, temperature increments and lack of fit.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "kelo/analysis/Fem.h"
#include "kelo/core/Str.h"
#include "kelo/model/Line.h"
#include "kelo/model/Point.h"
#include "kelo/view/ModelRows.h"
#include "kelo/view/OpenGLFem.h"
#include "kelo/view/ViewGeometry.h"

namespace kelo {

using drawing::pi;

namespace {
std::string valueText(double v) { return Str::format(v, 0, 0, 0, 0); }

// A distribution's row of one, two or three values as its start, middle and end values, times the factor.
Vector<double> expanded(const Matrix<double>& d, int row, double factor) {
    Vector<double> v(3, 0.0);
    const int k = d.cols();
    if (k == 1) {
        v[0] = v[1] = v[2] = d[row][0];
    } else if (k == 2) {
        v[0] = d[row][0];
        v[1] = (d[row][0] + d[row][1]) / 2;
        v[2] = d[row][1];
    } else if (k >= 3) {
        v[0] = d[row][0], v[1] = d[row][1], v[2] = d[row][2];
    }
    for (int i = 0; i < 3; ++i) v[i] *= factor;
    return v;
}

// The places along a span where a row of k values is labelled.
std::vector<double> labelPlaces(int k) {
    if (k == 1) return {0.0};
    if (k == 2) return {-1.0, 1.0};
    return {-1.0, 0.0, 1.0};
}
}  // namespace

void OpenGLFem::renderLoadsPoints(int state, double factor) {
    if ((drawFlags_ & 8) == 0) return;
    glPushMatrix();
    for (int i = 0; i < model_->points_.size(); ++i)
        if (rows::has(model_->points_[i]->globalLoads_, state)) renderLoadPoint(model_->points_[i], state, factor);
    glPopMatrix();
}

void OpenGLFem::renderLoadPoint(Point* point, int state, double factor) {
    if (!rows::has(point->globalLoads_, state)) return;
    labelFont();
    const bool labels = (labelFlags_ & 0x50) != 0;
    const double M = referenceLength(), F = 0.11 * arrowFactor_ * M, Mm = 0.07 * arrowFactor_ * M;
    const Vector<double>& row = point->globalLoads_[state];
    const Vector<double>& c = point->coordinates_;
    const double x = rows::at(c, 0), y = rows::at(c, 1), z = rows::at(c, 2);
    if (solid()) {
        const double mid[3] = {(boxMin_[0] + boxMax_[0]) / 2, (boxMin_[1] + boxMax_[1]) / 2, (boxMin_[2] + boxMax_[2]) / 2};
        const double at[3] = {x, y, z};
        // Rotations (about Y, about Z) that turn an arrow to the positive and the negative side of each axis.
        const double outward[3][2] = {{0, 0}, {0, pi / 2}, {3 * pi / 2, 0}};
        const double inward[3][2] = {{pi, 0}, {0, 3 * pi / 2}, {3 * pi / 2, pi}};
        const double angles[3][2] = {{0, pi}, {pi / 2, 3 * pi / 2}, {0, pi}};
        for (int k = 0; k < 3; ++k) {
            const double l = rows::at(row, k) * factor;
            if (l == 0) continue;
            const double L = l / forcePointMax_ * F;
            double p[3] = {x, y, z};
            const bool high = at[k] >= mid[k];
            if (high)
                renderArrow(x, y, z, L, outward[k][0], outward[k][1], 1, nullptr);
            else
                renderArrow(x, y, z, -L, inward[k][0], inward[k][1], 1, nullptr);
            p[k] += high ? std::fabs(L) : -std::fabs(L);
            if (labels) renderTextAngle(valueText(std::fabs(l)), p[0], p[1], p[2], angles[k][high ? 0 : 1]);
        }
        labelFontEnd();
        return;
    }
    const double fx = rows::at(row, 0) * factor, fy = rows::at(row, 1) * factor;
    const double m = row.size() >= 3 ? row[2] * factor : 0;
    if (fx != 0 || fy != 0) {
        const double alpha = std::atan2(fy, fx), f = std::sqrt(fx * fx + fy * fy);
        const double u = f / forcePointMax_ * F;
        static const Vector<bool> none;
        const Vector<bool>& r = rows::has(point->restrained_, state) ? point->restrained_[state] : none;
        const double s = std::fabs(std::sin(alpha)), co = std::fabs(std::cos(alpha));
        // A load mostly along a restrained direction pushes at the point, clear of the support symbol.
        bool push = r.size() > 1 && (r[0] || r[1]) && ((s < co && r[0]) || (s > co && r[1]));
        if (!push) push = !directionPoint(point, alpha, false);
        renderForceArrow(x, y, alpha, f, u, push, labels);
    }
    if (m != 0) renderMomentArrow(x, y, m, std::fabs(m) / momentPointMax_ * Mm, labels);
    labelFontEnd();
}

void OpenGLFem::renderForceArrow(double x, double y, double alpha, double f, double u, bool push, bool labels) {
    if (push) {
        renderArrow(x, y, 0, -u, 0, alpha + pi, 1, nullptr);
        if (labels) renderTextAngle(valueText(f), x - u * std::cos(alpha), y - u * std::sin(alpha), 0, alpha + pi);
    } else {
        renderArrow(x, y, 0, u, 0, alpha, 1, nullptr);
        if (labels) renderTextAngle(valueText(f), x + u * std::cos(alpha), y + u * std::sin(alpha), 0, alpha);
    }
}

void OpenGLFem::renderMomentArrow(double x, double y, double m, double d, bool labels) {
    if (m > 0)
        renderArrow(x, y, 0, 0.5 * d, 0, -pi / 2, pi, 1.5, nullptr);
    else
        renderArrow(x, y, 0, -0.5 * d, 0, 0, 3 * pi / 2, 1.5, nullptr);
    if (labels) renderTextAngle(valueText(std::fabs(m)), x, y + 0.5 * d, 0, pi / 2);
}

void OpenGLFem::renderLoadsAcceleration(int state, double factor) {
    if ((drawFlags_ & 8) == 0) return;
    glPushMatrix();
    if (rows::has(model_->accelerations_, state)) {
        Vector<double> a = model_->accelerations_[state];
        for (int k = 0; k < a.size(); ++k) a[k] *= factor;
        renderAcceleration(a);
    }
    glPopMatrix();
}

void OpenGLFem::renderAcceleration(Vector<double>& a) {
    double c = 0;
    for (int k = 0; k < a.size(); ++k) c = std::max(c, std::fabs(a[k]));
    if (c == 0) return;
    labelFont();
    const double M = referenceLength();
    const int n = std::min(a.size(), solid() ? 3 : 2);
    double s[3] = {0, 0, 0}, largest = 0;
    for (int k = 0; k < n; ++k) {
        s[k] = a[k] * arrowFactor_ / c * 0.08 * M;
        largest = std::max(largest, std::fabs(s[k]));
    }
    const double b = 0.5 * largest, g = 0.2 * largest;
    const double C[3] = {(boxMin_[0] + boxMax_[0]) / 2, (boxMin_[1] + boxMax_[1]) / 2, (boxMin_[2] + boxMax_[2]) / 2};
    // Rotations (about Y, about Z) of a component drawn toward the positive and toward the negative side.
    const double positive[3][2] = {{0, 0}, {0, pi / 2}, {3 * pi / 2, 0}};
    const double negative[3][2] = {{pi, 0}, {0, 3 * pi / 2}, {3 * pi / 2, pi}};
    const double angles[3][2] = {{0, pi}, {pi / 2, 3 * pi / 2}, {0, pi}};
    glColor3d(1, 0, 0);
    for (int k = 0; k < n; ++k) {
        if (s[k] == 0) continue;
        double p[3] = {C[0], C[1], C[2]};
        const bool up = s[k] > 0;
        p[k] += up ? -b : b;
        const double length = std::fabs(s[k]);
        const double* r = up ? positive[k] : negative[k];
        renderArrow(p[0], p[1], p[2], length, r[0], r[1], 1, nullptr);
        renderArrow(p[0], p[1], p[2], length - g, r[0], r[1], 1, nullptr);
    }
    if ((labelFlags_ & 0x50) != 0) {
        glColor3d(1, 0, 0);
        for (int k = 0; k < n; ++k) {
            if (a[k] == 0) continue;
            double p[3] = {C[0], C[1], C[2]};
            p[k] += s[k] + (s[k] > 0 ? -b : b);
            renderTextAngle(valueText(std::fabs(a[k])), p[0], p[1], p[2], angles[k][s[k] > 0 ? 0 : 1]);
        }
    }
    labelFontEnd();
}

namespace {
// The body symbol: a cube in oblique view of side q about (x, y), in the plane z = 0.
void cube(double x, double y, double q) {
    const double w = 0.5 * q;
    glBegin(GL_LINE_LOOP);
    glVertex2d(x - w, y - w);
    glVertex2d(x + w, y - w);
    glVertex2d(x + w, y + w);
    glVertex2d(x - w, y + w);
    glEnd();
    glBegin(GL_LINE_STRIP);
    glVertex2d(x + w, y - w);
    glVertex2d(x + 2 * w, y);
    glVertex2d(x + 2 * w, y + 2 * w);
    glVertex2d(x, y + 2 * w);
    glVertex2d(x - w, y + w);
    glEnd();
    glBegin(GL_LINE_STRIP);
    glVertex2d(x + w, y + w);
    glVertex2d(x + 2 * w, y + 2 * w);
    glEnd();
}
}  // namespace

void OpenGLFem::renderVolumetricLoad(Vector<double>& v, double x, double y, double z) {
    double c = 0;
    for (int k = 0; k < v.size(); ++k) c = std::max(c, std::fabs(v[k]));
    if (c == 0) return;
    labelFont();
    const double M = referenceLength(), q = 0.012 * arrowFactor_ * M, w = 0.5 * q;
    const bool labels = (labelFlags_ & 0x50) != 0;
    glColor3d(1, 0, 0);
    cube(x, y, q);
    if (v.size() == 1) {
        if (labels) renderTextAngle(valueText(v[0]), x + 0.5 * w, y + q + w, z, pi / 2);
        labelFontEnd();
        return;
    }
    const double positive[3][2] = {{0, 0}, {0, pi / 2}, {3 * pi / 2, 0}};
    const double negative[3][2] = {{pi, 0}, {0, 3 * pi / 2}, {3 * pi / 2, pi}};
    const double angles[3][2] = {{0, pi}, {pi / 2, 3 * pi / 2}, {0, pi}};
    const int n = std::min(v.size(), solid() ? 3 : 2);
    for (int k = 0; k < n; ++k) {
        if (v[k] == 0) continue;
        const double s = v[k] / c * 0.08 * M;
        const bool up = s > 0;
        const double* r = up ? positive[k] : negative[k];
        renderArrow(x, y, z, std::fabs(s), r[0], r[1], 1, nullptr);
        double p[3] = {x, y, z};
        p[k] += s;
        if (labels) renderTextAngle(valueText(std::fabs(v[k])), p[0], p[1], p[2], angles[k][up ? 0 : 1]);
    }
    labelFontEnd();
}

void OpenGLFem::renderAngularVelocity(double w, double x, double y) {
    labelFont();
    glColor3d(1, 0, 0);
    const double M = referenceLength();
    const double sigma = w > 0 ? 1 : (w < 0 ? -1 : 0);
    cube(x, y, 0.012 * arrowFactor_ * M);
    const double r = arrowFactor_ * sigma * 0.08 * M;
    if (w > 0) {
        renderArrow(x, y, 0, r, 0, 0, 1, nullptr);
        renderArrow(x, y, 0, 0.6 * r, 0, 0, 1, nullptr);
    } else {
        renderArrow(x, y, 0, -r, 0, pi, 1, nullptr);
        renderArrow(x, y, 0, -0.6 * r, 0, pi, 1, nullptr);
    }
    if ((labelFlags_ & 0x50) != 0) {
        glColor3d(1, 0, 0);
        renderTextAngle(valueText(std::fabs(w)), x + r, y, 0, w > 0 ? 0 : pi);
    }
    labelFontEnd();
}

void OpenGLFem::renderLoadsLines(int state, double factor) {
    if ((drawFlags_ & 8) == 0) return;
    glPushMatrix();
    for (int i = 0; i < model_->lines_.size(); ++i) {
        Line* line = model_->lines_[i];
        for (int s = 0; s < 50; ++s) {
            if (state < line->loadsGlobal_.rows() && s < line->loadsGlobal_[state].size() &&
                line->loadsGlobal_[state][s].size() > 0)
                renderPunctualGlobalLoadLine(line, state, s, factor);
            if (state < line->loadsLocal_.rows() && s < line->loadsLocal_[state].size() &&
                line->loadsLocal_[state][s].size() > 0)
                renderPunctualLocalLoadLine(line, state, s, factor);
            if (state < line->distributedGlobal_.rows() && s < line->distributedGlobal_[state].size() &&
                line->distributedGlobal_[state][s].rows() > 0)
                renderDistributedGlobalLoadLine(line, state, s, factor);
            if (state < line->distributedLocal_.rows() && s < line->distributedLocal_[state].size() &&
                line->distributedLocal_[state][s].rows() > 0)
                renderDistributedLocalLoadLine(line, state, s, factor);
        }
        if (state >= 0 && state < line->temperature_.size() && line->temperature_[state] != 0)
            renderIncrementTemperatureLine(line, state, factor);
        if (state >= 0 && state < line->lackOfFit_.size() && line->lackOfFit_[state] != 0)
            renderLackAdjustingLine(line, state, factor);
    }
    glPopMatrix();
}

void OpenGLFem::renderPunctualGlobalLoadLine(Line* line, int state, int slot, double factor) {
    renderPunctualLoadLine(line, state, slot, factor, false);
}

void OpenGLFem::renderPunctualLocalLoadLine(Line* line, int state, int slot, double factor) {
    renderPunctualLoadLine(line, state, slot, factor, true);
}

void OpenGLFem::renderPunctualLoadLine(Line* line, int state, int slot, double factor, bool local) {
    const Vector<double>& v = (local ? line->loadsLocal_ : line->loadsGlobal_)[state][slot];
    if (v.size() == 0) return;
    labelFont();
    const bool labels = (labelFlags_ & 0x50) != 0;
    const double M = referenceLength(), F = 0.11 * arrowFactor_ * M;
    const double L = line->lengthR(1);
    const double r = 2 * v[v.size() - 1] / L - 1;
    Vector<double> P;
    line->coordinatesR(r, P);
    const double n = line->normalR(r);
    const double x = P[0], y = rows::at(P, 1);
    const double fx = rows::at(v, 0) * factor, fy = rows::at(v, 1) * factor;
    const double m = v.size() >= 4 ? v[2] * factor : 0;
    if (fx != 0 || fy != 0) {
        double alpha = std::atan2(fy, fx);
        if (local) alpha += n + (line->normalLeft_ ? -pi / 2 : pi / 2);
        const double f = std::sqrt(fx * fx + fy * fy), u = f / forcePointMax_ * F;
        // The arrow's body lies on the side of the line's normal.
        renderForceArrow(x, y, alpha, f, u, !(std::cos(n - alpha) > 0), labels);
    }
    if (m != 0) renderMomentArrow(x, y, m, std::fabs(m) / momentPointMax_ * 0.07 * arrowFactor_ * M, labels);
    labelFontEnd();
}

void OpenGLFem::renderDistributedGlobalLoadLine(Line* line, int state, int slot, double factor) {
    const Matrix<double>& d = line->distributedGlobal_[state][slot];
    const bool three = solid();
    const int dims = three ? 3 : 2;
    if (d.rows() < dims + 2 || d.cols() < 1) return;
    labelFont();
    const bool labels = (labelFlags_ & 0x50) != 0;
    const double M = referenceLength(), h = 0.04 * arrowFactor_ * M, L = line->lengthR(1);
    Vector<double> V[3];
    for (int k = 0; k < dims; ++k) V[k] = expanded(d, k, factor);
    const double u = 2 * d[dims][0] / L - 1, t = 1 - 2 * d[dims + 1][0] / L;
    const auto sigma = [u, t](double rho) { return u + 0.5 * (rho + 1) * (t - u); };
    double maxAbs[3] = {0, 0, 0}, spanMax[3], spanMin[3];
    for (int k = 0; k < 3; ++k) spanMax[k] = boxMin_[k], spanMin[k] = boxMax_[k];
    std::vector<Vector<double>> samples(201);
    for (int j = 0; j <= 200; ++j) {
        const double rho = 2.0 * j / 200 - 1;
        line->coordinatesR(sigma(rho), samples[j]);
        for (int k = 0; k < dims; ++k) {
            maxAbs[k] = std::max(maxAbs[k], std::fabs(Line::loadR(V[k], rho)));
            spanMax[k] = std::max(spanMax[k], rows::at(samples[j], k));
            spanMin[k] = std::min(spanMin[k], rows::at(samples[j], k));
        }
    }
    Vector<double> Ps, Pe, N(3, 0.0);
    line->coordinatesR(u, Ps);
    line->coordinatesR(t, Pe);
    if (three) {
        model_->normalLine(line, N);
    } else {
        const double theta = line->normalR((u + t) / 2);
        N[0] = std::cos(theta), N[1] = std::sin(theta);
    }
    const double tolerance = model_->isThereField() ? 1e-12 : 1e-6;
    const bool threeValued = d.cols() >= 3;
    // Arrow rotations (about Y, about Z) on the high and on the low side, and the label angles.
    const double highRotation[3][2] = {{0, 0}, {0, pi / 2}, {3 * pi / 2, 0}};
    const double lowRotation[3][2] = {{0, pi}, {0, 3 * pi / 2}, {pi / 2, 0}};
    const double labelAngle[3][2] = {{0, pi}, {pi / 2, 3 * pi / 2}, {0, pi}};
    for (int k = 0; k < dims; ++k) {
        if (maxAbs[k] == 0 || std::fabs(N[k]) < tolerance) continue;
        const bool high = N[k] >= 0;
        const double b = high ? spanMax[k] + 0.15 * h : spanMin[k] - 0.15 * h, s = high ? 1 : -1;
        const auto vertex = [three](Vector<double> p, int axis, double value) {
            p.resize(3, 0.0);
            p[axis] = value;
            if (three)
                glVertex3d(p[0], p[1], p[2]);
            else
                glVertex2d(p[0], p[1]);
        };
        glBegin(GL_LINE_LOOP);
        for (int j = 0; j <= 200; ++j)
            vertex(samples[j], k, b + s * std::fabs(Line::loadR(V[k], 2.0 * j / 200 - 1)) / loadLineMax_ * h);
        for (int j = 200; j >= 0; --j) vertex(samples[j], k, b);
        glEnd();
        double across = 0;
        for (int o = 0; o < dims; ++o)
            if (o != k) across += (rows::at(Pe, o) - rows::at(Ps, o)) * (rows::at(Pe, o) - rows::at(Ps, o));
        int c = drawing::roundClamped(std::sqrt(across) / M * 25, 0, 2147483647);
        if (c < 2) c = 1;
        if (c == 1 && threeValued) c = 2;
        const auto place = [&](double rho, double out[3]) {
            if (three) {
                Vector<double> p;
                line->coordinatesR(sigma(rho), p);
                for (int o = 0; o < 3; ++o) out[o] = rows::at(p, o);
            } else {
                for (int o = 0; o < 3; ++o)
                    out[o] = rows::at(Ps, o) + 0.5 * (rho + 1) * (rows::at(Pe, o) - rows::at(Ps, o));
            }
            out[k] = b;
        };
        for (int i = 0; i <= c; ++i) {
            const double rho = 2.0 * i / c - 1;
            double p[3];
            place(rho, p);
            const double lambda = Line::loadR(V[k], rho) / loadLineMax_ * h;
            const double* r = high ? highRotation[k] : lowRotation[k];
            renderArrow(p[0], p[1], p[2], high ? lambda : -lambda, r[0], r[1], 1, nullptr);
        }
        if (!labels) continue;
        for (double rho : labelPlaces(d.cols())) {
            const double value = Line::loadR(V[k], rho);
            const double lambda = std::fabs(value) / loadLineMax_ * h;
            if (!(lambda > 0) || lambda < 1e-6) continue;
            double p[3];
            place(rho, p);
            p[k] = b + s * lambda;
            renderTextAngle(valueText(std::fabs(value)), p[0], p[1], p[2], labelAngle[k][high ? 0 : 1]);
        }
    }
    labelFontEnd();
}

void OpenGLFem::renderDistributedLocalLoadLine(Line* line, int state, int slot, double factor) {
    const Matrix<double>& d = line->distributedLocal_[state][slot];
    const int components = d.rows() - 2;
    if (components < 1 || d.cols() < 1) return;
    labelFont();
    const bool labels = (labelFlags_ & 0x50) != 0;
    const double M = referenceLength(), h = 0.04 * arrowFactor_ * M, L = line->lengthR(1);
    std::vector<Vector<double>> V(components);
    for (int k = 0; k < components; ++k) V[k] = expanded(d, k, factor);
    const double u = 2 * d[components][0] / L - 1, t = 1 - 2 * d[components + 1][0] / L;
    const auto sigma = [u, t](double rho) { return u + 0.5 * (rho + 1) * (t - u); };
    int c = std::max(1, drawing::roundClamped((line->lengthR(t) - line->lengthR(u)) / M * 25, 0, 2147483647));
    if (c == 1 && d.cols() >= 3) c = 2;
    Vector<double> P;
    // A point beside the line: at sigma, moved by `away` along the normal (angle theta).
    const auto beside = [&](double s, double away, double& theta, double out[2]) {
        theta = line->normalR(s);
        line->coordinatesR(s, P);
        out[0] = P[0] + away * std::cos(theta);
        out[1] = rows::at(P, 1) + away * std::sin(theta);
    };
    if (!model_->isThereStructural()) {
        for (int i = 0; i <= c; ++i) {
            const double rho = 2.0 * i / c - 1;
            double theta, p[2];
            beside(sigma(rho), 0.15 * h, theta, p);
            renderArrow(p[0], p[1], 0, Line::loadR(V[0], rho) / loadLineMax_ * h, 0, theta, 1, nullptr);
        }
        if (labels)
            for (double rho : labelPlaces(d.cols())) {
                const double value = Line::loadR(V[0], rho);
                const double lambda = std::fabs(value) / loadLineMax_ * h;
                if (!(lambda > 0) || lambda < 1e-6) continue;
                double theta, p[2];
                beside(sigma(rho), 0.15 * h + lambda, theta, p);
                renderTextAngle(valueText(std::fabs(value)), p[0], p[1], 0, theta);
            }
        labelFontEnd();
        return;
    }
    for (int row = 0; row < 2 && row < components; ++row) {
        const double scale = row == 0 ? loadDistributedMax_ : loadLineMax_;
        double largest = 0;
        for (int j = 0; j <= 200; ++j) largest = std::max(largest, std::fabs(Line::loadR(V[row], 2.0 * j / 200 - 1)));
        if (largest == 0) continue;
        glBegin(GL_LINE_LOOP);
        for (int j = 0; j <= 200; ++j) {
            const double rho = 2.0 * j / 200 - 1;
            double theta, p[2];
            beside(sigma(rho), 0.15 * h + std::fabs(Line::loadR(V[row], rho)) / scale * h, theta, p);
            glVertex2d(p[0], p[1]);
        }
        for (int j = 200; j >= 0; --j) {
            double theta, p[2];
            beside(sigma(2.0 * j / 200 - 1), 0.15 * h, theta, p);
            glVertex2d(p[0], p[1]);
        }
        glEnd();
        for (int i = 0; i <= c; ++i) {
            const double rho = 2.0 * i / c - 1;
            const double w = Line::loadR(V[row], rho);
            double theta, p[2];
            if (row == 1) {
                beside(sigma(rho), 0.15 * h, theta, p);
                const double lambda = w / loadLineMax_ * h;
                renderArrow(p[0], p[1], 0, line->normalLeft_ ? lambda : -lambda, 0, theta, 1, nullptr);
            } else {
                beside(sigma(rho), (0.25 * largest / loadDistributedMax_ + 0.15) * h, theta, p);
                const double psi = theta + (line->normalLeft_ ? -pi / 2 : pi / 2);
                const double a = 0.8 * w / loadDistributedMax_ * h;
                renderArrow(p[0] - 0.5 * std::fabs(a) * std::cos(psi), p[1] - 0.5 * std::fabs(a) * std::sin(psi), 0, a, 0,
                            psi, 1, nullptr);
            }
        }
        if (!labels) continue;
        for (double rho : labelPlaces(d.cols())) {
            const double w = Line::loadR(V[row], rho);
            const double lambda = std::fabs(w) / scale * h;
            if (!(lambda > 0) || lambda < 1e-6) continue;
            double theta, p[2];
            beside(sigma(rho), lambda + 0.15 * h, theta, p);
            renderTextAngle(valueText(std::fabs(w)), p[0], p[1], 0, theta);
        }
    }
    labelFontEnd();
}

void OpenGLFem::renderIncrementTemperatureLine(Line* line, int state, double factor) {
    Vector<double> P;
    line->coordinatesR(-0.05, P);
    double a = line->normalR(0);
    if (std::sin(a) < 0) a -= pi;
    renderIncrementTemperature(line->temperature_[state] * factor, P[0], rows::at(P, 1), solid() ? rows::at(P, 2) : 0, a);
}

void OpenGLFem::renderLackAdjustingLine(Line* line, int state, double factor) {
    Vector<double> P;
    line->coordinatesR(0.05, P);
    double a = line->normalR(0);
    if (std::sin(a) < 0) a -= pi;
    renderLackAdjusting(line->lackOfFit_[state] * factor, P[0], rows::at(P, 1), solid() ? rows::at(P, 2) : 0, a);
}

void OpenGLFem::renderIncrementTemperature(double value, double x, double y, double z, double angle) {
    labelFont();
    const double m = arrowFactor_ * 0.025 * referenceLength();
    glColor3d(1, 0, 0);
    renderArc(x, y, z, 0.25 * m, 0, 0, 2 * pi, true, nullptr, 25);
    renderArc(x, y, z, 0.25 * m, 0, 0, 2 * pi, false, nullptr, 25);
    glBegin(GL_QUADS);
    glVertex3d(x - 0.12 * m, y, z);
    glVertex3d(x + 0.12 * m, y, z);
    glVertex3d(x + 0.12 * m, y + 0.5 * m, z);
    glVertex3d(x - 0.12 * m, y + 0.5 * m, z);
    glEnd();
    glBegin(GL_LINE_STRIP);
    glVertex3d(x + 0.12 * m, y, z);
    glVertex3d(x + 0.12 * m, y + m, z);
    glVertex3d(x - 0.12 * m, y + m, z);
    glVertex3d(x - 0.12 * m, y, z);
    glEnd();
    if ((labelFlags_ & 0x50) != 0) renderTextAngle(valueText(value), x, y + m, z, angle);
    labelFontEnd();
}

void OpenGLFem::renderLackAdjusting(double value, double x, double y, double z, double angle) {
    labelFont();
    const double m = arrowFactor_ * 0.025 * referenceLength();
    glColor3d(1, 0, 0);
    renderArc(x, y, z, 0.25 * m, 0, 0, 2 * pi, false, nullptr, 25);
    glBegin(GL_LINE_LOOP);
    glVertex3d(x - 0.12 * m, y + 0.4 * m, z);
    glVertex3d(x + 0.12 * m, y + 0.4 * m, z);
    glVertex3d(x + 0.12 * m, y + m, z);
    glVertex3d(x - 0.12 * m, y + m, z);
    glEnd();
    if ((labelFlags_ & 0x50) != 0) renderTextAngle(valueText(value), x, y + m, z, angle);
    labelFontEnd();
}

void OpenGLFem::renderLoadsAreas(int, double) {}
void OpenGLFem::renderLoadsVolumes(int, double) {}

}  // namespace kelo

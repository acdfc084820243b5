// Support symbols, model lines, coupling symbols and springs.
#include <GL/gl.h>

#include <cmath>

#include "kelo/analysis/Fem.h"
#include "kelo/elements/ElementMatrixBar.h"
#include "kelo/model/Line.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"
#include "kelo/view/ModelRows.h"
#include "kelo/view/OpenGLFem.h"
#include "kelo/view/ViewGeometry.h"

namespace kelo {

using drawing::pi;

namespace {
double black[3] = {0, 0, 0};

void segment(double x0, double y0, double x1, double y1) {
    glVertex2d(x0, y0);
    glVertex2d(x1, y1);
}

void triangle(double length, double half) {
    glBegin(GL_LINE_LOOP);
    glVertex3d(0, 0, 0);
    glVertex3d(-length, -half, 0);
    glVertex3d(-length, half, 0);
    glEnd();
}

// Two crossed triangles along one axis (0 X, 1 Y, 2 Z) of the current frame, pointing at its origin.
void doubleTriangle(int axis, double length, double half) {
    if (axis == 0) {
        triangle(length, half);
        glRotated(90, 1, 0, 0);
        triangle(length, half);
        glRotated(-90, 1, 0, 0);
    } else if (axis == 1) {
        glRotated(90, 0, 0, 1);
        triangle(length, half);
        glRotated(90, 1, 0, 0);
        triangle(length, half);
        glRotated(-90, 1, 0, 0);
        glRotated(-90, 0, 0, 1);
    } else {
        glRotated(-90, 0, 1, 0);
        triangle(length, half);
        glRotated(90, 1, 0, 0);
        triangle(length, half);
        glRotated(-90, 1, 0, 0);
        glRotated(90, 0, 1, 0);
    }
}
}  // namespace

void OpenGLFem::renderSupports(int state) {
    if ((drawFlags_ & 4) == 0) return;
    glPushMatrix();
    for (int i = 0; i < model_->points_.size(); ++i)
        if (rows::has(model_->points_[i]->restrained_, state)) renderSupportPoint(model_->points_[i], state);
    for (int i = 0; i < model_->lines_.size(); ++i)
        if (rows::has(model_->lines_[i]->restrained_, state)) renderSupportLine(model_->lines_[i], state);
    glPopMatrix();
}

void OpenGLFem::renderSupportSymbol(const Vector<bool>& r) {
    const drawing::SupportShape s = drawing::supportShape(r, referenceLength());
    const double e = s.e, f = s.f, t = s.t, o = s.o, g = f + t;
    glBegin(GL_LINES);
    segment(0, 0, f, 0.3 * e);
    segment(0, 0, f, -0.3 * e);
    segment(f, 0.3 * e, f, -0.3 * e);
    segment(g, 0.35 * e, g, -0.35 * e);
    segment(g, 0.35 * e, g + o, 0.35 * e / 3);
    segment(g, 0.35 * e / 3, g + o, -0.35 * e / 3);
    segment(g, -0.35 * e / 3, g + o, -0.35 * e);
    glEnd();
    if (s.rollers) {
        renderArc(f + 0.5 * t, 0.15 * e, 0, 0.5 * t, 0, 0, 2 * pi, false, nullptr, 25);
        renderArc(f + 0.5 * t, -0.15 * e, 0, 0.5 * t, 0, 0, 2 * pi, false, nullptr, 25);
    }
}

void OpenGLFem::renderSupport(Point* point, Vector<double>& position, double angle, const Vector<bool>& r) {
    bool any = false;
    for (int k = 0; k < r.size(); ++k) any = any || r[k];
    if (!any) return;
    if (point != nullptr) position = point->coordinates_;
    const double e = 0.05 * referenceLength();
    const double x = rows::at(position, 0), y = rows::at(position, 1), z = rows::at(position, 2);
    if (!solid()) {
        const drawing::SupportShape s = drawing::supportShape(r, referenceLength());
        glPushMatrix();
        glTranslated(x, y, 0);
        glTranslated(0, s.shift, 0);
        glRotated(angle / drawing::degree, 0, 0, 1);
        glColor3d(0, 0, 0);
        renderSupportSymbol(r);
        if ((drawFlags_ & 0x80) != 0 && point != nullptr) {
            double d[3];
            nodeDisplacement(point->node_, d);
            const double a = model_->amplification_;
            glPopMatrix();
            glPushMatrix();
            glTranslated(x + a * d[0], y + a * d[1], 0);
            glTranslated(0, s.shift, 0);
            glRotated(angle / drawing::degree, 0, 0, 1);
            glColor3d(0.5, 0, 0);
            renderSupportSymbol(r);
        }
        glPopMatrix();
        return;
    }
    const double mid[3] = {(boxMin_[0] + boxMax_[0]) / 2, (boxMin_[1] + boxMax_[1]) / 2, (boxMin_[2] + boxMax_[2]) / 2};
    const double c[3] = {x, y, z};
    glPushMatrix();
    glTranslated(x, y, z);
    glColor3d(0, 0, 0);
    for (int k = 0; k < 3; ++k) {
        if (!rows::flag(r, k)) continue;
        // From outside the model: the positive side when the point lies at or beyond the mid-plane.
        const bool turned = c[k] >= mid[k];
        if (turned) glRotated(180, k == 0 ? 0 : 1, k == 0 ? 1 : 0, 0);
        doubleTriangle(k, 0.5 * e, 0.25 * e);
        if (turned) glRotated(-180, k == 0 ? 0 : 1, k == 0 ? 1 : 0, 0);
    }
    glColor3d(0.7, 0.7, 0.7);
    if (r.size() >= 4)
        for (int k = 0; k < 3; ++k)
            if (rows::flag(r, 3 + k)) doubleTriangle(k, 0.8 * e, 0.15 * e);
    glPopMatrix();
}

double OpenGLFem::supportPointAngle(Point* point, int state) {
    const double a = model_->normalPoint(point);
    static const Vector<bool> none;
    const Vector<bool>& r = rows::has(point->restrained_, state) ? point->restrained_[state] : none;
    const double a0 = rows::has(point->angles_, state) ? point->angles_[state][0] : 0.0;
    const double midX = (boxMin_[0] + boxMax_[0]) / 2, midY = (boxMin_[1] + boxMax_[1]) / 2;
    const double x = rows::at(point->coordinates_, 0), y = rows::at(point->coordinates_, 1);
    bool all = r.size() > 0;
    for (int k = 0; k < r.size(); ++k) all = all && r[k];
    const bool r0 = rows::flag(r, 0), r1 = rows::flag(r, 1);
    if (model_->isThereBar() || model_->isThereSpring(true)) {
        const bool plane = !solid();
        if (plane && r.size() >= 3 && all) return a;
        if (plane && r.size() >= 3 && r[2] && !r0 && !r1) return a + pi / 2;
        if (!r0) return (y <= midY) != (std::cos(a0) < 0) ? a0 + 3 * pi / 2 : a0 + pi / 2;
        if (!r1) return (x <= midX) != (std::cos(a0) < 0) ? a0 + pi : a0;
        return directionPoint(point, pi / 2, true) ? pi / 2 : 3 * pi / 2;
    }
    if (r.size() >= 2 && all) return a;
    const double b = a + a0;
    if (r0) return std::cos(b) > -0.001 ? a0 : a0 + pi;
    return std::sin(b) > 0.001 ? a0 + pi / 2 : a0 + 3 * pi / 2;
}

void OpenGLFem::renderSupportPoint(Point* point, int state) {
    if (!rows::has(point->restrained_, state)) return;
    Vector<double> position(3, 0.0);
    renderSupport(point, position, supportPointAngle(point, state), point->restrained_[state]);
}

double OpenGLFem::supportLineAngle(Line* line, int state, double r) {
    const double u = line->normalR(r);
    const Vector<bool>& flags = line->restrained_[state];
    const bool local = state < line->displacementsLocal_.size() && line->displacementsLocal_[state];
    bool all = flags.size() >= 2;
    for (int k = 0; k < flags.size(); ++k) all = all && flags[k];
    if (all) return u;
    if (!rows::flag(flags, 0)) return local ? u : (std::sin(u) > 0 ? pi / 2 : 3 * pi / 2);
    if (local) return std::sin(u + pi / 2) > 0 ? u - pi / 2 : u + pi / 2;
    return std::cos(u) > 0 ? 0 : pi;
}

void OpenGLFem::renderSupportLine(Line* line, int state) {
    if (!rows::has(line->restrained_, state)) return;
    const int n = drawing::lineSupports(line->lengthR(1), referenceLength());
    Vector<double> p;
    for (int i = 0; i < n; ++i) {
        const double r = (2.0 * i + 1) / n - 1;
        line->coordinatesR(r, p);
        renderSupport(nullptr, p, supportLineAngle(line, state, r), line->restrained_[state]);
    }
}

bool OpenGLFem::directionPoint(Point* point, double angle, bool preferRight) {
    double dA = 2 * pi, dB = 2 * pi;
    for (int i = 0; i < model_->lines_.size(); ++i) {
        Line* line = model_->lines_[i];
        if (line->elementType_ < 2 || line->elementType_ > 13 || line->points_.size() < 1) continue;
        double direction;
        if (line->points_[0] == point)
            direction = line->normalR(-1);
        else if (line->points_[line->points_.size() - 1] == point)
            direction = line->normalR(1) - pi;
        else
            continue;
        direction += line->normalLeft_ ? -pi / 2 : pi / 2;
        const double delta = std::fabs(drawing::wrapAngle(angle - direction));
        dA = std::min(dA, delta);
        dB = std::min(dB, std::fabs(drawing::wrapAngle(delta - pi)));
    }
    if (std::fabs(dA - dB) >= 0.001) return dA > dB;
    if (preferRight) return std::cos(angle) > 0.001;
    const double W = boxMax_[0] - boxMin_[0], H = boxMax_[1] - boxMin_[1];
    double fx = W == 0 ? -0.5 : (point->coordinates_[0] - (boxMin_[0] + boxMax_[0]) / 2) / W;
    double fy = H == 0 ? 0.5 : (rows::at(point->coordinates_, 1) - (boxMin_[1] + boxMax_[1]) / 2) / H;
    const double c = std::cos(angle), s = std::sin(angle);
    fx *= std::fabs(c) < 1e-6 ? 0 : c;
    fy *= std::fabs(s) < 1e-6 ? 0 : s;
    return std::fabs(fx) > std::fabs(fy) ? fx > 0 : fy > 0;
}

void OpenGLFem::renderLines() {
    if ((drawFlags_ & 0x80) == 0 && contourKind_ != 0) return;
    sceneTransform();
    glColor3d(0, 0, 0);
    const double M = referenceLength();
    const bool three = solid(), finite = model_->isThereFinite();
    Vector<double> c;
    for (int i = 0; i < model_->lines_.size(); ++i) {
        Line* line = model_->lines_[i];
        const int type = line->elementType_;
        if (type == 13) {
            renderSpring(line);
            continue;
        }
        const bool meshed = line->elements_.size() > 0;
        const bool wide = (type != 0 && !meshed) || (meshed && finite && (drawFlags_ & 0x20) == 0);
        const bool stippled = !wide && (type != 0 || (drawFlags_ & 0xa0) != 0);
        if (wide) glLineWidth(type == 12 ? 4 : 2);
        if (stippled) {
            glEnable(GL_LINE_STIPPLE);
            glLineStipple(3, 0x7777);
        }
        glBegin(GL_LINE_STRIP);
        if (!stippled || line->contour_) {
            const int n = drawing::lineSegments(line->points_.size(), line->lengthR(1), M);
            for (int j = 0; j <= n; ++j) {
                line->coordinatesR(2.0 * j / n - 1, c);
                if (three)
                    glVertex3d(c[0], c[1], c[2]);
                else
                    glVertex2d(c[0], c[1]);
            }
        }
        glEnd();
        if (wide) glLineWidth(1);
        if (stippled) glDisable(GL_LINE_STIPPLE);
    }
    for (int i = 0; i < model_->springLines_.size(); ++i) renderSpring(model_->springLines_[i]);
    glPopMatrix();
}

void OpenGLFem::renderHinge(double x, double y, double z, double radius) {
    renderArc(x, y, z, radius, 0, 0, 2 * pi, false, black, 25);
}

void OpenGLFem::renderCoupling(Line* coupling, const Vector<bool>& coupled) {
    const double M = referenceLength();
    const bool three = solid();
    const bool deformed = (drawFlags_ & 0x80) != 0;
    const double amplification = model_->amplification_;
    struct Recorded {
        Point* point;
        Line* line;
    };
    std::vector<Recorded> recorded;
    bool continuous = false;
    for (int k = 0; k < coupling->points_.size(); ++k) {
        Point* point = coupling->points_[k];
        Line* only = nullptr;
        int count = 0;
        for (int i = 0; i < model_->lines_.size(); ++i) {
            Line* line = model_->lines_[i];
            if (line->elementType_ < 3 || line->elementType_ > 12) continue;
            for (int j = 0; j < line->points_.size(); ++j)
                if (line->points_[j] == point) {
                    ++count;
                    only = line;
                    break;
                }
        }
        if (count == 1) recorded.push_back({point, only});
        if (count > 1) continuous = true;
    }
    glPushMatrix();
    glColor3d(0, 0, 0);
    const bool x = rows::flag(coupled, 0), y = rows::flag(coupled, 1), rotation = rows::flag(coupled, 2);
    const double radius = 0.006 * M;
    if (continuous && !recorded.empty() && x && y && !rotation) {
        Vector<double> c, d;
        for (const Recorded& h : recorded) {
            Line* line = h.line;
            const double u = 0.01 * M, L = line->lengthR(1);
            const bool first = line->points_[0] == h.point;
            line->coordinatesR(first ? 2 * u / L - 1 : 1 - 2 * u / L, c);
            const double z = three ? rows::at(c, 2) : 0;
            renderHinge(c[0], c[1], z, radius);
            if (deformed && line->elements_.size() > 0) {
                double total = 0;
                for (int e = 0; e < line->elements_.size(); ++e)
                    total += static_cast<ElementMatrixBar*>(line->elements_[e])->length_;
                d.resize(line->elements_[0]->dofsPerNode_);
                d = 0.0;
                line->displacementX(model_->stateShown_, first ? u : total - u, d, false);
                double red[3] = {0.5, 0, 0};
                renderArc(c[0] + amplification * rows::at(d, 0), c[1] + amplification * rows::at(d, 1),
                          z + (three ? amplification * rows::at(d, 2) : 0), radius, 0, 0, 2 * pi, false, red, 25);
                glColor3d(0, 0, 0);
            }
        }
        glPopMatrix();
        return;
    }
    if (coupling->points_.size() == 0) {
        glPopMatrix();
        return;
    }
    const Point* first = coupling->points_[0];
    const Point* last = coupling->points_[coupling->points_.size() - 1];
    const double px = first->coordinates_[0], py = rows::at(first->coordinates_, 1);
    const double pz = three ? rows::at(first->coordinates_, 2) : 0;
    const double c = 0.05 * M;
    // The slide's two short lines through a place: vertical for a free Y, horizontal for a free X.
    const auto slide = [c](double sx, double sy, double sz, bool vertical) {
        glBegin(GL_LINES);
        for (double side : {-0.1 * c, 0.1 * c}) {
            if (vertical) {
                glVertex3d(sx + side, sy - 0.3 * c, sz);
                glVertex3d(sx + side, sy + 0.3 * c, sz);
            } else {
                glVertex3d(sx - 0.3 * c, sy + side, sz);
                glVertex3d(sx + 0.3 * c, sy + side, sz);
            }
        }
        glEnd();
    };
    double d1[3], d2[3];
    nodeDisplacement(first->node_, d1);
    nodeDisplacement(last->node_, d2);
    const double a = amplification;
    double red[3] = {0.5, 0, 0};
    if (x && y && !rotation) {
        renderHinge(px, py, pz, radius);
        if (deformed) {
            renderArc(px + a * d1[0], py + a * d1[1], pz + a * d1[2], radius, 0, 0, 2 * pi, false, red, 25);
            glColor3d(0, 0, 0);
        }
    } else if (x && rotation && !y) {
        slide(px, py, pz, true);
        if (deformed) {
            glColor3d(0.5, 0, 0);
            slide(px + a * d1[0], py + a * d1[1], pz + a * d1[2], true);
            slide(px + a * d2[0], py + a * d2[1], pz + a * d2[2], true);
            glColor3d(0, 0, 0);
        }
    } else if (y && rotation && !x) {
        slide(px, py, pz, false);
        if (deformed) {
            glColor3d(0.5, 0, 0);
            slide(px + a * d1[0], py + a * d1[1], pz + a * d1[2], false);
            slide(px + a * d2[0], py + a * d2[1], pz + a * d2[2], false);
            glColor3d(0, 0, 0);
        }
    }
    glPopMatrix();
}

void OpenGLFem::renderSpring(Line* line) {
    if (line->points_.size() < 2) return;
    glColor3d(0, 0, 0);
    const double M = referenceLength();
    const Point* p0 = line->points_[0];
    const Point* p1 = line->points_[1];
    const Vector<double>& a = p0->coordinates_;
    const Vector<double>& b = p1->coordinates_;
    const bool deformed = (drawFlags_ & 0x80) != 0;
    const double amp = model_->amplification_;
    if (!rows::sameCoordinates(a, b)) {
        const double D[3] = {rows::at(b, 0) - rows::at(a, 0), rows::at(b, 1) - rows::at(a, 1), rows::at(b, 2) - rows::at(a, 2)};
        const double f = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
        const int n = drawing::springTeeth(f, M);
        if (solid()) {
            glPushMatrix();
            glTranslated(a[0], a[1], a[2]);
            glRotated(std::atan2(std::sqrt(D[0] * D[0] + D[1] * D[1]), D[2]) / drawing::degree, -D[1], D[0], 0);
            glRotated(-90, 0, 1, 0);
            glRotated(90, 1, 0, 0);
            glLineWidth(2);
            glEnable(GL_LINE_STIPPLE);
            glLineStipple(3, 0x7777);
            glBegin(GL_LINES);
            glVertex2d(0, 0);
            glVertex2d(f, 0);
            glEnd();
            glDisable(GL_LINE_STIPPLE);
            glLineWidth(1);
            glPopMatrix();
            return;
        }
        const double amplitude = 0.015 * M;
        const auto zigzag = [n, amplitude](double length) {
            const double w = length / n;
            glBegin(GL_LINE_STRIP);
            for (int j = 0; j < n; ++j) {
                glVertex2d(j * w, 0);
                glVertex2d((j + 0.25) * w, amplitude);
                glVertex2d((j + 0.75) * w, -amplitude);
                glVertex2d((j + 1) * w, 0);
            }
            glEnd();
        };
        glPushMatrix();
        glTranslated(a[0], a[1], 0);
        glRotated(std::atan2(D[1], D[0]) / drawing::degree, 0, 0, 1);
        zigzag(f);
        if (deformed) {
            double d0[3], d1[3];
            nodeDisplacement(p0->node_, d0);
            nodeDisplacement(p1->node_, d1);
            const double mx = D[0] + amp * (d1[0] - d0[0]), my = D[1] + amp * (d1[1] - d0[1]);
            glPopMatrix();
            glPushMatrix();
            glTranslated(a[0] + amp * d0[0], a[1] + amp * d0[1], 0);
            glRotated(std::atan2(my, mx) / drawing::degree, 0, 0, 1);
            glColor3d(0.5, 0, 0);
            zigzag(std::sqrt(mx * mx + my * my));
            glColor3d(0, 0, 0);
        }
        glPopMatrix();
        return;
    }
    // A rotational spring at coincident points: a spiral turned by the model's normal there.
    const double r = 0.0075 * M;
    const double turn = model_->normalPoint(line->points_[0]) / drawing::degree;
    const auto spiral = [this, r]() {
        for (int j = 0; j < 5; ++j) {
            const double radius = r * (1 + 0.5 * j);
            if (j % 2 == 0)
                renderArc(0, 0, 0, radius, 0, 0, pi, false, nullptr, 25);
            else
                renderArc(-0.5 * r, 0, 0, radius, 0, -pi, 0, false, nullptr, 25);
        }
        glBegin(GL_LINE_STRIP);
        glVertex2d(-r, 0);
        glVertex2d(0, 0);
        glVertex2d(3 * r, 0);
        glEnd();
    };
    glPushMatrix();
    glTranslated(a[0], rows::at(a, 1), solid() ? rows::at(a, 2) : 0);
    glRotated(turn, 0, 0, 1);
    spiral();
    glPopMatrix();
    if (deformed) {
        double d[3];
        nodeDisplacement(p0->node_, d);
        glPushMatrix();
        glTranslated(a[0] + amp * d[0], rows::at(a, 1) + amp * d[1], (solid() ? rows::at(a, 2) : 0) + amp * d[2]);
        glRotated(turn, 0, 0, 1);
        glColor3d(0.5, 0, 0);
        spiral();
        glColor3d(0, 0, 0);
        glPopMatrix();
    }
}

}  // namespace kelo

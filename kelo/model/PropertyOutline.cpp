// The drawing outline of a cross-section: a polygon in the section's plane, chosen by the section's name and
// measured from the catalogue's dimensions, or from the section's own area and second moment for the solid
// circle and rectangle. The outlines have sharp corners: root and toe radii are not drawn.
#include <cmath>
#include <cstring>

#include "kelo/model/Property.h"

namespace kelo {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

double sign(double v) { return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0); }

// Point of polar angle theta on the ellipse of semi-axes a along x and c along y (a circle when equal).
void ellipsePoint(double theta, double a, double c, double& x, double& y) {
    if (a == c) {
        x = a * std::cos(theta);
        y = a * std::sin(theta);
        return;
    }
    // The four axis points exactly; elsewhere the ray at theta meets the ellipse.
    const double quarters[4][3] = {{0.0, a, 0.0}, {kPi / 2.0, 0.0, c}, {kPi, -a, 0.0}, {3.0 * kPi / 2.0, 0.0, -c}};
    for (const auto& q : quarters)
        if (std::fabs(theta - q[0]) < 1e-6) {
            x = q[1];
            y = q[2];
            return;
        }
    const double t = std::tan(theta);
    x = sign(std::cos(theta)) * c / std::sqrt(t * t + (c / a) * (c / a));
    y = sign(std::sin(theta)) * a / std::sqrt(1.0 / (t * t) + (a / c) * (a / c));
}

// A loop of 100 points from the positive x axis, counter-clockwise, into rows first .. first + 99.
void ellipseLoop(Matrix<double>& outline, int first, double a, double c) {
    for (int k = 0; k < 100; ++k) {
        const double theta = k * kTwoPi / 100.0;
        ellipsePoint(theta, a, c, outline[first + k][0], outline[first + k][1]);
    }
}

void setPoints(Matrix<double>& outline, const double (*points)[2], int count) {
    outline.resize(count, 2);
    for (int k = 0; k < count; ++k) {
        outline[k][0] = points[k][0];
        outline[k][1] = points[k][1];
    }
}

}  // namespace

void Property::calculateProperties() {
    const Vector<const char*>& names = names_;
    int row = -1;
    for (int i = 0; i < names.size() && row < 0; ++i)
        if (std::strcmp(names[i], name_) == 0) row = i;

    // A solid bar named by its diameter is drawn from its area, whatever the digits say.
    double diameter = 0.0;
    if (diameterName(name_, diameter) && diameter > 0.0) std::memcpy(name_, "CIRCULAR", 9);

    if (name_[0] == 'C' && name_[1] == 'I') {
        const double radius = std::sqrt(values_[0] / kPi);
        outline_.resize(100, 2);
        ellipseLoop(outline_, 0, radius, radius);
        return;
    }
    if (name_[0] == 'R' && name_[1] == 'E') {
        const double h = std::sqrt(12.0 * values_[1] / values_[0]);
        const double b = values_[0] / h;
        const double points[4][2] = {{-b / 2, -h / 2}, {b / 2, -h / 2}, {b / 2, h / 2}, {-b / 2, h / 2}};
        setPoints(outline_, points, 4);
        return;
    }
    if (row < 0) return;

    const Vector<double>& d = dimensions_[row];
    switch (name_[0]) {
    case 'C': {
        // The diameters run along y (column 0) and x (column 1); the wall is column 2.
        const double c = d[0] / 2.0, a = d[1] / 2.0, t = d[2];
        const bool round = std::fabs(d[0] / d[1] - 1.0) < 1e-6;
        outline_.resize(200, 2);
        ellipseLoop(outline_, 0, round ? c : a, c);
        ellipseLoop(outline_, 100, round ? c - t : a - t, c - t);
        return;
    }
    case 'R': {
        const double h = d[0], b = d[1], t = d[2];
        const double points[8][2] = {{-b / 2, -h / 2},         {b / 2, -h / 2},        {b / 2, h / 2},
                                     {-b / 2, h / 2},          {-b / 2 + t, -h / 2 + t}, {b / 2 - t, -h / 2 + t},
                                     {b / 2 - t, h / 2 - t},   {-b / 2 + t, h / 2 - t}};
        setPoints(outline_, points, 8);
        return;
    }
    case 'I':
    case 'H': {
        // The flanges' undersides slope by s and lie tf below the outer faces at a quarter of the width.
        const double h = d[0], b = d[1], tw = d[2], tf = d[3], s = d[4];
        const double g = tf + s * (b / 4 - tw / 2), k = tf - s * b / 4;
        const double points[12][2] = {{tw / 2, h / 2 - g},   {b / 2, h / 2 - k},   {b / 2, h / 2},
                                      {-b / 2, h / 2},       {-b / 2, h / 2 - k},  {-tw / 2, h / 2 - g},
                                      {-tw / 2, -h / 2 + g}, {-b / 2, -h / 2 + k}, {-b / 2, -h / 2},
                                      {b / 2, -h / 2},       {b / 2, -h / 2 + k},  {tw / 2, -h / 2 + g}};
        setPoints(outline_, points, 12);
        return;
    }
    case 'T': {
        // Flange on top, its outer face at e above the centroid; the stem narrows by s per unit of depth.
        const double h = d[0], b = d[1], tw = d[2], tf = d[3], s = d[4], e = d[5];
        const double w1 = tw + s * (h - tf) / 2, w2 = tw - s * h / 2;
        const double points[8][2] = {{b / 2, e},       {-b / 2, e},      {-b / 2, e - tf}, {-w1 / 2, e - tf},
                                     {-w2 / 2, e - h}, {w2 / 2, e - h},  {w1 / 2, e - tf}, {b / 2, e - tf}};
        setPoints(outline_, points, 8);
        return;
    }
    case 'U': {
        // The catalogue keeps twice the web thickness in column 2; the drawn web is the web itself, so that
        // the outline has the section's own area. Back of the web at x = -e, flanges towards +x.
        const double h = d[0], b = d[1], c = d[2] / 2, tf = d[3], s = d[4], e = d[5];
        const double g = tf + s * (b / 2 - c), k = tf - s * b / 2;
        const double points[8][2] = {{c - e, h / 2 - g},  {b - e, h / 2 - k},  {b - e, h / 2},      {-e, h / 2},
                                     {-e, -h / 2},        {b - e, -h / 2},     {b - e, -h / 2 + k}, {c - e, -h / 2 + g}};
        setPoints(outline_, points, 8);
        return;
    }
    default:
        return;
    }
}

std::vector<Property::Polygon> Property::outlinePolygons(const std::string& name, const Vector<double>& values) {
    std::vector<Polygon> polygons;
    if (name.empty() || name.size() > 15 || name.find('\0') != std::string::npos) return polygons;
    Property p;
    p.setName(name);
    p.values_ = values;
    double diameter = 0.0;
    if (p.values_.size() == 0 && diameterName(p.name_, diameter) && !profile(name, p.values_)) return polygons;
    const bool solid = (name[0] == 'C' && name[1] == 'I') || (name[0] == 'R' && name[1] == 'E');
    if (solid && (p.values_.size() < (name[0] == 'R' ? 2 : 1) || !(p.values_[0] > 0.0) ||
                  (name[0] == 'R' && !(p.values_[1] > 0.0))))
        return polygons;
    p.calculateProperties();
    const int rows = p.outline_.rows();
    if (rows == 0) return polygons;
    // A catalogue tube (a name that stayed "C..." or "R..." but is no solid) holds two loops.
    const bool tube = (p.name_[0] == 'C' && p.name_[1] != 'I') || (p.name_[0] == 'R' && p.name_[1] != 'E');
    const int loops = tube ? 2 : 1;
    for (int l = 0; l < loops; ++l) {
        Polygon polygon;
        for (int k = l * rows / loops; k < (l + 1) * rows / loops; ++k)
            polygon.push_back({p.outline_[k][0], p.outline_[k][1]});
        polygons.push_back(polygon);
    }
    return polygons;
}

}  // namespace kelo

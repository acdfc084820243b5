// The picture of the most unfavourable bar section: its outline filled in grey, the shear, normal and von
// Mises stresses over its height beside it, the flange shear stress over its width under it, the extreme
// values, dimension letters and three header lines.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "kelo/analysis/Fem.h"
#include "kelo/core/Str.h"
#include "kelo/language/Language.h"
#include "kelo/model/Line.h"
#include "kelo/model/Property.h"
#include "kelo/view/OpenGLFem.h"
#include "kelo/view/SectionPicture.h"

namespace kelo {

namespace {
constexpr double big = 2147483647.0;

std::string number(double v, int precision) { return Str::format(v, precision, 0, 0, 0); }
std::string millimetres(double metres) { return number(metres * 1000, 0); }
}  // namespace

bool OpenGLFem::sectionPicture(SectionPicture& s) {
    s = SectionPicture();
    int index;
    double worst;
    model_->sectionUnfavorable(model_->stateShown_, index, s.x, s.N, s.V, s.M, worst);
    if (index < 0) return false;
    Line* line = model_->lines_[index];
    // A bar line without a section property has no section to show.
    if (line->properties_.size() == 0 || line->properties_[0] == nullptr) return false;
    const Property* property = line->properties_[0];
    s.line = index;
    s.lineId = line->id_;
    s.elementType = line->elementType_;
    s.name = property->name_;
    for (int i = 0; i < Property::names_.size() && !s.catalogued; ++i)
        if (s.name == Property::names_[i]) {
            s.catalogued = true;
            for (int k = 0; k < 6; ++k) s.dimensions[k] = Property::dimensions_[i][k];
        }
    const SectionKind kind = section::kind(s.name, s.catalogued);
    const double web = section::webFraction(kind, s.name, s.dimensions);
    double tau, tauFlange;
    model_->tensionSection(line, s.x, s.N, s.V, s.M, 0, web, s.sigmaBottom, tau, tauFlange, s.vonMisesBottom);
    model_->tensionSection(line, s.x, s.N, s.V, s.M, 1, web, s.sigmaTop, tau, tauFlange, s.vonMisesTop);
    Vector<double> values;
    line->propertiesX(s.x, values);
    s.area = values.size() > 0 ? values[0] : 0;
    s.inertia = values.size() > 1 ? values[1] : 0;
    for (int i = 0; i < property->outline_.rows(); ++i) {
        s.outline.push_back(property->outline_[i][0]);
        s.outline.push_back(property->outline_[i][1]);
    }
    s.split = section::twoContours(kind) ? property->outline_.rows() / 2 : 0;
    section::samplingPositions(kind, s.name, s.dimensions, s.heights, s.widths);
    double sigma, vonMises;
    for (double eta : s.heights) {
        model_->tensionSection(line, s.x, s.N, s.V, s.M, eta, 0, sigma, tau, tauFlange, vonMises);
        s.sigma.push_back(sigma);
        s.tau.push_back(tau);
        model_->tensionSection(line, s.x, s.N, s.V, s.M, eta, web, sigma, tau, tauFlange, vonMises);
        s.vonMises.push_back(vonMises);
    }
    for (double xi : s.widths) {
        model_->tensionSection(line, s.x, s.N, s.V, s.M, 0, xi, sigma, tau, tauFlange, vonMises);
        s.tauFlange.push_back(tauFlange);
    }
    return true;
}

void OpenGLFem::renderSection() {
    SectionPicture picture;
    if (sectionPicture(picture)) renderSectionPicture(picture);
}

void OpenGLFem::renderSectionPicture(const SectionPicture& s) {
    if (s.line < 0 || model_ == nullptr) return;
    const SectionKind kind = section::kind(s.name, s.catalogued);
    const double* d = s.dimensions;
    const double h = d[0], b = d[1], tw = d[2], tf = d[3], slope = d[4], cdg = d[5];
    const int n = static_cast<int>(s.outline.size() / 2);
    double minX = big, minY = big, maxX = -big, maxY = -big;
    for (int i = 0; i < n; ++i) {
        minX = std::min(minX, s.outline[2 * i]), maxX = std::max(maxX, s.outline[2 * i]);
        minY = std::min(minY, s.outline[2 * i + 1]), maxY = std::max(maxY, s.outline[2 * i + 1]);
    }
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2, sw = maxX - minX, sh = maxY - minY;
    const double e = std::max(sw, sh), Lr = referenceLength();
    const section::Layout L = section::layout(sw, sh, zoom_, Lr);
    const auto X = [&](double px) { return centreX_ + (px - cx + L.shift * e) / L.W; };
    const auto Y = [&](double py) { return centreY_ + (py - cy) / L.W; };
    const auto Yh = [&](double eta) { return Y(minY + eta * sh); };
    const double Yb = Y(minY), Yt = Y(maxY);
    const double XT = centreX_ + L.first * e / L.W, XN = centreX_ + (L.first + L.step) * e / L.W;
    const double XV = centreX_ + (L.first + 2 * L.step) * e / L.W;
    const double Yf = Yb - 0.15 * viewHeight_;

    glPushMatrix();
    glColor3d(0, 0, 0);
    labelFont();
    const bool precise = model_->precise_;
    const int forces = precise ? 9 : 5;
    std::string second = "Axil = " + number(s.N, forces);
    const std::string id = Str::format(s.lineId, 0);
    if (s.elementType == 2)
        second += "  (línea = " + id + ")";
    else if (s.N != 0 || s.V != 0 || s.M != 0)
        second += ",  cortante = " + number(s.V, forces) + "  y  flector = " + number(s.M, forces) + "  (línea = " + id +
                  ",  x = " + number(s.x, forces) + ")";
    else
        second = "Axil = 0,  cortante = 0  y  flector = 0  (línea = " + id + ")";
    std::string third;
    const std::string name = s.name + " :  h = " + millimetres(h) + " mm,  b = " + millimetres(b) + " mm";
    switch (kind) {
        case SectionKind::circle: third = "r = " + number(std::sqrt(s.area / 3.141592653589793), 0); break;
        case SectionKind::tube:
            third = s.name + " :  r = " + millimetres(h / 2) + " mm  y  e = " + millimetres(tw) + " mm";
            break;
        case SectionKind::rectangle: {
            const double height = std::sqrt(12 * s.inertia / s.area);
            third = "h = " + number(height, 0) + "  y  b = " + number(s.area / height, 0);
            break;
        }
        case SectionKind::hollowRectangle: third = name + "  y  e = " + millimetres(tw) + " mm"; break;
        case SectionKind::ishape:
            third = name + ",  e = " + millimetres(tw) + " mm  y  e1 = " + millimetres(tf) + " mm";
            break;
        case SectionKind::tee:
            third = name + ",  e = " + millimetres(tw) + " mm  y  cdg = " + millimetres(cdg) + " mm";
            break;
        case SectionKind::channel:
            third = name + ",  e = " + millimetres(tw) + " mm,  e1 = " + millimetres(tf) + " mm  y  cdg = " +
                    millimetres(cdg) + " mm";
            break;
        default: break;
    }
    const double top = model_->title_.empty() ? -0.04 : -0.08;
    const double headerX = centreX_ - 0.485 * viewWidth_, headerY = centreY_ + 0.5 * viewHeight_;
    renderText(Language::translate("Tensiones tangenciales, normales y de von Mises", 0, 0), headerX, headerY + top * Lr,
               0, 0, 0, 0);
    renderText(Language::translate(second, 0, 0), headerX, headerY + (top - 0.04) * Lr, 0, 0, 0, 0);
    if (!third.empty()) renderText(Language::translate(third, 0, 0), headerX, headerY + (top - 0.08) * Lr, 0, 0, 0, 0);
    // Without an outline there is nothing more to place.
    if (n == 0 || e == 0) {
        labelFontEnd();
        glPopMatrix();
        return;
    }

    // The outline, its loops in black and its inside in grey.
    const int split = s.split > 0 && s.split < n ? s.split : (section::twoContours(kind) ? n / 2 : 0);
    std::vector<double> drawn(2 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        drawn[2 * i] = X(s.outline[2 * i]);
        drawn[2 * i + 1] = Y(s.outline[2 * i + 1]);
    }
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < n; ++i) {
        if (i == split && split > 0) {
            glEnd();
            glBegin(GL_LINE_LOOP);
        }
        glVertex3d(drawn[2 * i], drawn[2 * i + 1], 0);
    }
    glEnd();
    glColor3d(0.7, 0.7, 0.7);
    fillOutline(drawn, split);
    glColor3d(0, 0, 0);

    // Dimension letters, placed relative to the outline's centre.
    const auto letter = [&](const std::string& text, double u, double v, double perCharacter, double dx, double dy) {
        renderText(text, centreX_ + (u + L.shift * e) / L.W, centreY_ + v / L.W, 0, perCharacter, dx, dy);
    };
    const std::string percent = number(slope * 100, 0) + "%";
    const bool sides = kind == SectionKind::rectangle || kind == SectionKind::hollowRectangle ||
                       kind == SectionKind::ishape || kind == SectionKind::tee || kind == SectionKind::channel;
    if (kind == SectionKind::circle || kind == SectionKind::tube) letter("r", 0, 0.25 * sh, -0.5, 0, -0.4);
    if (kind == SectionKind::tube) letter("e", 0.5 * sw - tw, 0, -1, -0.4, -0.4);
    if (sides) {
        letter("h", -0.5 * sw, 0, -1, -0.4, -0.4);
        letter("b", 0, 0.5 * sh, -0.5, 0, 0.6);
    }
    if (kind == SectionKind::hollowRectangle) {
        letter("e", 0.5 * sw - tw, 0, -1, -0.4, -0.4);
        letter("e", 0, -0.5 * sh + tw, -0.5, 0, 0.6);
    } else if (kind == SectionKind::ishape) {
        letter("e", 0.5 * tw, 0, 0, 0.6, -0.4);
        letter("e1", 0.25 * sw, -0.5 * sh + tf, -0.5, 0, 0.6);
        if (slope != 0) letter(percent, 0.25 * sw, 0.5 * sh - tf, -0.5, 0, -1.4);
    } else if (kind == SectionKind::tee) {
        letter("e", 0.5 * tw, 0, 0, 0.6, -0.4);
        if (slope != 0) letter(percent, 0.5 * tw, -0.25 * sh, 0, 0.6, -0.4);
    } else if (kind == SectionKind::channel) {
        letter("e", -0.5 * sw + tw, 0, 0, 0.6, -0.4);
        letter("e1", 0, -0.5 * sh + tf, -0.5, 0, 0.6);
        if (slope != 0) letter(percent, 0, 0.5 * sh - tf, -0.5, 0, -1.4);
    }

    // Peaks and scales.
    double tauPeak = 0, etaPeak = 0, tauFlangePeak = 0;
    for (std::size_t i = 0; i < s.heights.size() && i < s.tau.size(); ++i)
        if (std::fabs(s.tau[i]) > std::fabs(tauPeak)) tauPeak = s.tau[i], etaPeak = s.heights[i];
    for (double t : s.tauFlange)
        if (std::fabs(t) > std::fabs(tauFlangePeak)) tauFlangePeak = t;
    const double g = 1.5 * L.W / e, sb = s.sigmaBottom, st = s.sigmaTop;
    double reference, centre;
    if (s.elementType == 2) {
        reference = std::fabs(sb), centre = sb;
    } else if (sb * st < 0) {
        reference = std::fabs(st - sb), centre = sb + st;
    } else {
        reference = std::max(std::fabs(sb), std::fabs(st)), centre = std::fabs(sb) > std::fabs(st) ? sb : st;
    }
    const double Sn = section::scale(reference, g);
    const double St = section::scale(std::max(3 * std::fabs(tauFlangePeak), std::fabs(tauPeak)), g);
    const double vonMisesEnd = std::max(s.vonMisesBottom, s.vonMisesTop);
    const double Sv = section::scale(vonMisesEnd, g);

    // The diagrams: a zero line and the curve over the height, normal, shear and von Mises; the flange shear
    // under the section.
    const auto segment = [](double x0, double y0, double x1, double y1) {
        glBegin(GL_LINES);
        glVertex2d(x0, y0);
        glVertex2d(x1, y1);
        glEnd();
    };
    const auto overHeight = [&](double zero, const std::vector<double>& values, double S) {
        glBegin(GL_LINE_STRIP);
        glVertex2d(zero, Yb);
        for (std::size_t i = 0; i < s.heights.size() && i < values.size(); ++i)
            glVertex2d(zero + values[i] / S, Yh(s.heights[i]));
        glVertex2d(zero, Yt);
        glEnd();
    };
    const double X0n = XN - 0.5 * centre / Sn, X0t = XT - 0.5 * tauPeak / St, X0v = XV - 0.5 * vonMisesEnd / Sv;
    const double left = X(minX), right = X(maxX);
    segment(X0n, Yb, X0n, Yt);
    glColor3d(1, 0, 1);
    overHeight(X0n, s.sigma, Sn);
    glColor3d(0, 0, 0);
    segment(X0t, Yb, X0t, Yt);
    segment(left, Yf, right, Yf);
    glColor3d(0, 0.5, 0);
    overHeight(X0t, s.tau, St);
    glBegin(GL_LINE_STRIP);
    glVertex2d(left, Yf);
    for (std::size_t i = 0; i < s.widths.size() && i < s.tauFlange.size(); ++i)
        glVertex2d(X(minX + s.widths[i] * sw), Yf - s.tauFlange[i] / St);
    glVertex2d(right, Yf);
    glEnd();
    glColor3d(0, 0, 0);
    segment(X0v, Yb, X0v, Yt);
    glColor3d(0, 0, 1);
    overHeight(X0v, s.vonMises, Sv);
    double vonMisesMin = big, etaMin = 0;
    for (std::size_t i = 0; i < s.heights.size() && i < s.vonMises.size(); ++i)
        if (s.vonMises[i] < vonMisesMin) vonMisesMin = s.vonMises[i], etaMin = s.heights[i];

    // Values and titles.
    const int precision = precise ? 5 : 3;
    glColor3d(1, 0, 1);
    if (sb != 0 || st != 0) {
        renderText(number(sb, precision), X0n + sb / Sn, Yb, 0, -0.5, 0, -1.4);
        renderText(number(st, precision), X0n + st / Sn, Yt, 0, -0.5, 0, 0.6);
    }
    renderText(Language::translate("Normales", 0, 0), XN, Yf, 0, -0.5, 0, -0.4);
    glColor3d(0, 0.5, 0);
    if (tauPeak != 0) {
        if (tauPeak < 0)
            renderText(number(tauPeak, precision), X0t + tauPeak / St, Yh(etaPeak), 0, 0, 0.6, -0.4);
        else
            renderText(number(tauPeak, precision), X0t + tauPeak / St, Yh(etaPeak), 0, -1, -0.4, -0.4);
        renderText(number(std::fabs(tauFlangePeak), precision), centreX_ + L.shift * e / L.W,
                   Yf - std::fabs(tauFlangePeak) / St, 0, -0.5, 0, -1.4);
    }
    renderText(Language::translate("Tangenciales", 0, 0), XT, Yf, 0, -0.5, 0, -0.4);
    glColor3d(0, 0, 1);
    const double vb = s.vonMisesBottom, vt = s.vonMisesTop;
    if (vb != 0 || vonMisesMin != 0 || vt != 0) {
        renderText(number(vb, precision), X0v + vb / Sv, Yb, 0, -0.5, 0, -1.4);
        renderText(number(vt, precision), X0v + vt / Sv, Yt, 0, -0.5, 0, 0.6);
        if (s.elementType != 2 && etaMin > 0 && etaMin < 1 && sh / sw > 0.1)
            renderText(number(vonMisesMin, precision), X0v + vonMisesMin / Sv, Yh(etaMin), 0, 0, 0.6, -0.4);
    }
    renderText("von Mises", XV, Yf, 0, -0.5, 0, -0.4);
    labelFontEnd();
    glPopMatrix();
}

}  // namespace kelo

// The scale rulers or the colour legend at the bottom of the view, the title of the shown result, and the
// polygon fill through the GLU tessellator.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <string>

#include "kelo/analysis/Fem.h"
#include "kelo/core/Error.h"
#include "kelo/core/Str.h"
#include "kelo/language/Language.h"
#include "kelo/view/OpenGLFem.h"
#include "kelo/view/ViewGeometry.h"

namespace kelo {

int OpenGLFem::tessellationError_ = 0;

namespace {
// Titles of the colour maps by kind (1 to 22): plain, axisymmetric, and of a strain map where it differs.
struct MapTitle {
    const char* plain;
    const char* axisymmetric;
    const char* strain;
    const char* strainAxisymmetric;
};
const MapTitle mapTitles[22] = {
    {"Potencial", nullptr, nullptr, nullptr},
    {"Gradiente X potencial", nullptr, nullptr, nullptr},
    {"Gradiente Y potencial", nullptr, nullptr, nullptr},
    {"Gradiente Z potencial", nullptr, nullptr, nullptr},
    {"Módulo gradiente potencial", nullptr, nullptr, nullptr},
    {"Flujo X", nullptr, nullptr, nullptr},
    {"Flujo Y", nullptr, nullptr, nullptr},
    {"Flujo Z", nullptr, nullptr, nullptr},
    {"Módulo flujo", nullptr, nullptr, nullptr},
    {"Desplazamiento X", "Desplazamiento R", nullptr, nullptr},
    {"Desplazamiento Y", "Desplazamiento Z", nullptr, nullptr},
    {"Desplazamiento Z", nullptr, nullptr, nullptr},
    {"Tensión normal X", "Tensión normal R", "Deformación normal X", "Deformación normal R"},
    {"Tensión normal Y", "Tensión normal Z", "Deformación normal Y", "Deformación normal Z"},
    {"Tensión normal Z", "Tensión normal C", "Deformación normal Z", "Deformación normal C"},
    {"Tensión tangencial XY", "Tensión tangencial RZ", "Deformación tangencial XY", "Deformación tangencial RZ"},
    {"Tensión tangencial XZ", nullptr, "Deformación tangencial XZ", nullptr},
    {"Tensión tangencial YZ", nullptr, "Deformación tangencial YZ", nullptr},
    {"Tensión principal 1", nullptr, nullptr, nullptr},
    {"Tensión principal 2", nullptr, nullptr, nullptr},
    {"Tensión equivalente von Mises", nullptr, nullptr, nullptr},
    {"Error estructural (%%)", nullptr, nullptr, nullptr},
};

std::string resultTitle(int kind, int diagramBits, bool axisymmetric, bool strain) {
    if (kind >= 1 && kind <= 22) {
        const MapTitle& t = mapTitles[kind - 1];
        const char* chosen = t.plain;
        if (strain && t.strain != nullptr) chosen = t.strain;
        if (axisymmetric) {
            if (strain && t.strainAxisymmetric != nullptr)
                chosen = t.strainAxisymmetric;
            else if (!strain && t.axisymmetric != nullptr)
                chosen = t.axisymmetric;
        }
        return chosen;
    }
    switch (diagramBits) {
        case 0x200: return "Esfuerzos axiales";
        case 0x400: return "Esfuerzos cortantes";
        case 0x600: return "Esfuerzos axiales y cortantes";
        case 0x1000: return "Momentos flectores";
        case 0x1200: return "Esfuerzos axiales y momentos flectores";
        case 0x1400: return "Esfuerzos cortantes y momentos flectores";
        case 0x1600: return "Esfuerzos axiales y cortantes, y momentos flectores";
        default: return "";
    }
}

std::string plain(double v) { return Str::format(v, 0, 0, 0, 0); }
}  // namespace

std::string OpenGLFem::scaleTitle() const {
    std::string title = resultTitle(contourKind_, drawFlags_ & 0x1e00, model_->isThereAxisymmetric(), model_->showStrains_);
    if ((drawFlags_ & 0x80) != 0) {
        if (title.empty())
            title = "Deformada x " + plain(model_->amplification_);
        else
            title += "  (deformada x " + plain(model_->amplification_) + ")";
    }
    return title;
}

void OpenGLFem::renderScale() {
    if (model_ == nullptr) return;
    glPushMatrix();
    labelFont();
    const double M = referenceLength();
    const auto X0 = [this](double k) { return centreX_ + k * viewWidth_; };
    const double Y0 = centreY_ - 0.5 * viewHeight_;
    if ((drawFlags_ & 0x10) != 0 && contourKind_ == 0) {
        const auto ruler = [&](double k, double s, double r, double g, double b) {
            glColor3d(r, g, b);
            const double length = s == 0 ? 0 : drawing::rulerLength(0.075 * M / s);
            glBegin(GL_LINES);
            for (int i = 0; i <= 10; ++i) {
                const double x = X0(k) + s * length * i / 10;
                const double t = i == 0 || i == 10 ? 0.05 : (i == 5 ? 0.06 : 0.07);
                glVertex3d(x, Y0 + 0.08 * M, 0.001 * M);
                glVertex3d(x, Y0 + t * M, 0.001 * M);
            }
            glEnd();
            renderText("0", X0(k), Y0 + 0.05 * M, 0, -0.5, 0, -1.4);
            renderText(plain(length), X0(k) + s * length, Y0 + 0.05 * M, 0, -0.5, 0, -1.4);
        };
        double k = -0.43;
        if (model_->points_.size() > 0) {
            ruler(k, 1, 0, 0, 0);
            k = -0.25;
        }
        if ((drawFlags_ & 0x80) != 0) {
            ruler(k, model_->amplification_, 0.5, 0, 0);
            k += 0.18;
        }
        if ((drawFlags_ & 0x200) != 0) {
            ruler(k, diagramScales_[0], 1, 0, 1);
            k += 0.18;
        }
        if ((drawFlags_ & 0x400) != 0) {
            ruler(k, diagramScales_[1], 0, 0.5, 0);
            k += 0.18;
        }
        if ((drawFlags_ & 0x1000) != 0) ruler(k, diagramScales_[2], 0, 0, 1);
    } else if ((drawFlags_ & 0x10) != 0) {
        double T;
        const int kind = contourKind_;
        if (kind == 1 || (kind >= 10 && kind <= 12))
            T = model_->maxDisplacement_ * 1e-9;
        else if (kind >= 2 && kind <= 5)
            T = model_->maxStrain_ * 1e-9;
        else if (kind == 22)
            T = 1e-15;
        else
            T = (model_->showStrains_ ? model_->maxStrain_ : model_->maxStress_) * 1e-9;
        const double lo = valueMin_, hi = valueMax_;
        const double m = std::max(std::fabs(lo), std::fabs(hi));
        const bool active = m != 0 && m >= T;
        const double Yb = Y0 + 0.08 * M, Yt = Yb + 0.03 * M;
        const double x0 = centreX_ - (lo / (hi - lo) + 0.5) * 0.8 * viewWidth_;
        const bool straddles = lo * hi < 0;
        if (active && straddles) {
            glColor3d(0, 0, 0);
            glBegin(GL_LINES);
            glVertex2d(x0, Yt);
            glVertex2d(x0, Yb);
            glEnd();
        }
        glBegin(GL_QUADS);
        for (int j = 1; j <= 200; ++j) {
            const double left = X0(0.8 * (j - 1) / 200 - 0.4), right = X0(0.8 * j / 200 - 0.4);
            glColor3dv(colorMap(lo + (hi - lo) * (j - 1) / 200, T));
            glVertex2d(left, Yt);
            glVertex2d(left, Yb);
            glColor3dv(colorMap(lo + (hi - lo) * j / 200, T));
            glVertex2d(right, Yb);
            glVertex2d(right, Yt);
        }
        glEnd();
        glColor3d(0, 0, 0);
        if (active && straddles && std::fabs(lo) >= T && std::fabs(hi) >= T && lo != 0 && hi != 0)
            renderText("0", x0, Yt, 0, -0.5, 0, 0.6);
        const bool precise = model_->precise_;
        for (int i = 0; i <= 8; ++i) {
            double v = active ? lo + (hi - lo) * i / 8 : 0;
            if ((i == 0 || i == 4 || i == 8) && std::fabs(v) < T) v = 0;
            renderText(Str::format(v, precise ? 8 : 4, precise ? 14 : 10, 2, 0), X0(0.8 * (0.125 * i - 0.5)), Yb, 0,
                       -0.5, 0, i % 2 == 0 ? -1.4 : -2.9);
        }
    }
    const std::string title = scaleTitle();
    if (!title.empty()) {
        glColor3d(0, 0, 0);
        const double drop = model_->title_.empty() ? 0.04 : 0.08;
        renderText(Language::translate(title, 0, 0), X0(-0.485), centreY_ + 0.5 * viewHeight_ - drop * M, 0, 0, 0, 0);
    }
    labelFontEnd();
    glPopMatrix();
}

void OpenGLFem::errorTessellation(unsigned int error) {
    // The tessellator is C code: an exception must not unwind through it. The error is raised once the
    // polygon is finished.
    if (tessellationError_ == 0) tessellationError_ = static_cast<int>(error);
}

void OpenGLFem::fillOutline(const std::vector<double>& xy, int split) {
    const int n = static_cast<int>(xy.size() / 2);
    if (n == 0) return;
    GLUtesselator* tessellator = gluNewTess();
    if (tessellator == nullptr) throw Error("Error en asignación de memoria: Teselador", 4);
    gluTessCallback(tessellator, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(glBegin));
    gluTessCallback(tessellator, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(glVertex3dv));
    gluTessCallback(tessellator, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(glEnd));
    gluTessCallback(tessellator, GLU_TESS_ERROR, reinterpret_cast<_GLUfuncptr>(&OpenGLFem::errorTessellation));
    std::vector<GLdouble> coordinates(3 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        coordinates[3 * i] = xy[2 * i];
        coordinates[3 * i + 1] = xy[2 * i + 1];
        coordinates[3 * i + 2] = 0;
    }
    tessellationError_ = 0;
    gluTessBeginPolygon(tessellator, nullptr);
    gluTessBeginContour(tessellator);
    for (int i = 0; i < n; ++i) {
        if (i == split && split > 0 && split < n) {
            gluTessEndContour(tessellator);
            gluTessBeginContour(tessellator);
        }
        gluTessVertex(tessellator, &coordinates[3 * i], &coordinates[3 * i]);
    }
    gluTessEndContour(tessellator);
    gluTessEndPolygon(tessellator);
    gluDeleteTess(tessellator);
    const int error = tessellationError_;
    tessellationError_ = 0;
    if (error != 0) throw Error("", 3);
}

void OpenGLFem::renderMaps() {}
void OpenGLFem::renderAreasThick(int) {}
void OpenGLFem::renderElementContour(int, bool) {}
void OpenGLFem::renderElement(int, int, bool) {}
void OpenGLFem::vertexElement(int, int, bool) {}

}  // namespace kelo

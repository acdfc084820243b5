#include "kelo/view/OpenGLFem.h"

#include <GL/gl.h>

#include <cmath>

#include "kelo/analysis/Fem.h"
#include "kelo/elements/Element.h"
#include "kelo/language/Language.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"
#include "kelo/view/GLWindow.h"

namespace kelo {

namespace {
constexpr unsigned int fontBase = 1000;
}

OpenGLFem::OpenGLFem(Fem* model)
    : model_(model), drawFlags_(0), contourKind_(0), labelFlags_(1), textFactor_(1), arrowFactor_(1),
      radiusFactor_(1), textFactorOn_(true), diagramScales_{0, 0, 0}, forcePointMax_(0), momentPointMax_(0),
      loadLineMax_(0), loadDistributedMax_(0) {}

OpenGLFem::~OpenGLFem() = default;

void OpenGLFem::sceneTransform() {
    glPushMatrix();
    glTranslated(centreX_, centreY_, centreZ_);
    glRotated(rotationX_, 1, 0, 0);
    glRotated(rotationY_, 0, 1, 0);
    glTranslated(-centreX_, -centreY_, -centreZ_);
}

void OpenGLFem::makeFont(int height, int weight) {
    if (window_ != nullptr) window_->makeFontLists(height, weight, fontBase);
    glListBase(fontBase);
}

void OpenGLFem::deleteFont() { glDeleteLists(fontBase, 256); }

void OpenGLFem::render(bool picking) {
    if (!picking || model_ == nullptr) return;
    glInitNames();
    glPushName(0);
    sceneTransform();
    const int nodes = model_->nodes_.size();
    for (int i = nodes - 1; i >= 0; --i)
        if (model_->nodes_[i]->active_) glLoadName(i);
    for (int i = model_->elements_.size() - 1; i >= 0; --i) {
        if (!model_->elements_[i]->active_) continue;
        glLoadName(nodes + i);
        renderElement(i);
    }
    glPopMatrix();
}

void OpenGLFem::calculateAmplificationDeform() {}
bool OpenGLFem::calculateLimits() { return model_ == nullptr; }
void OpenGLFem::renderLines() {}
void OpenGLFem::renderSupports(int) {}
void OpenGLFem::renderLoadsPoints(int, double) {}
void OpenGLFem::renderLoadsLines(int, double) {}
void OpenGLFem::renderLoadsAreas(int, double) {}
void OpenGLFem::renderLoadsVolumes(int, double) {}
void OpenGLFem::renderSupportLine(Line*, int) {}
void OpenGLFem::renderLoadPoint(Point*, int, double) {}
void OpenGLFem::renderSpring(Line*) {}
void OpenGLFem::renderNode(int) {}
void OpenGLFem::renderNumbering() {}
void OpenGLFem::renderSupport(Point*, Vector<double>&, double, const Vector<bool>&) {}
void OpenGLFem::renderSupportPoint(Point*, int) {}

void OpenGLFem::renderElement(int index) {
    Element* e = model_->elements_[index];
    if (e->stressComponents_ <= 0 || e->nodes_.size() < 2) return;
    if (!e->stressEnabled_ && contourKind_ != 0) return;
    if (e->nodes_.size() != 2) return;
    if ((drawFlags_ & 0x20) != 0 || !model_->isThereFinite()) {
        glLineWidth(e->type_ == 12 ? 4 : 2);
        glColor3d(0, 0, 0);
        glBegin(GL_LINE_STRIP);
        vertexBar(index, false, false);
        glEnd();
    }
    glLineWidth(1);
    glBegin(GL_LINE_STRIP);
    vertexBar(index, true, true);
    glEnd();
}

void OpenGLFem::vertexBar(int index, bool colour, bool) {
    Element* e = model_->elements_[index];
    if (e->stressComponents_ <= 0) return;
    if (colour) glColor3dv(colorMap(valueMin_, 0));
    for (int k = 0; k < 2; ++k) {
        const Vector<double>& c = e->nodes_[k]->coordinates_;
        glVertex3d(c.size() > 0 ? c[0] : 0, c.size() > 1 ? c[1] : 0, c.size() > 2 ? c[2] : 0);
    }
}

void OpenGLFem::renderText(const std::string& text, double x, double y, double z, double perCharacter,
                           double horizontal, double vertical) {
    const double l = referenceLength();
    const double f = textScale_ * (textFactorOn_ ? textFactor_ : 1);
    const double px = x + (static_cast<double>(text.size()) * perCharacter + horizontal) * 0.01 * l * f;
    const double py = y + vertical * 0.016 * l * f;
    const double pz = model_ != nullptr && model_->numDimensions() == 3 ? z : z + 0.02 * l;
    glRasterPos3d(px, py, pz);
    glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
}

void OpenGLFem::renderTitle(bool withState) {
    if (model_ == nullptr || model_->title_.empty()) return;
    glPushMatrix();
    glColor3d(0, 0, 0);
    makeFont(static_cast<int>(std::lround(16 * textScale_ * (textFactorOn_ ? textFactor_ : 1))), 400);
    std::string text = model_->title_;
    if (withState && model_->numStates_ > 1) {
        text += "   (";
        text += Language::translate("estado", 0, 0);
        text += " " + std::to_string(model_->stateShown_) + ")";
    }
    renderText(text, centreX_ - 0.485 * viewWidth_, centreY_ + 0.5 * viewHeight_ - 0.04 * referenceLength(),
               0, 0, 0, 0);
    glFlush();
    deleteFont();
    glPopMatrix();
}

void OpenGLFem::renderLogotype() {
    if (model_ == nullptr || (model_->title_.empty() && model_->points_.size() == 0)) return;
    glPushMatrix();
    makeFont(static_cast<int>(std::lround(24 * textScale_ * (textFactorOn_ ? textFactor_ : 1))), 700);
    const double x = centreX_ + 0.4 * viewWidth_;
    const double y = centreY_ + 0.5 * viewHeight_ - 0.07 * referenceLength();
    glColor3d(1, 0, 0);
    renderText("KE", x, y, 0, 0, 0, 0);
    glColor3d(0, 0, 1);
    renderText("KELO", x, y, 0, 0, 0, 0);
    glFlush();
    deleteFont();
    glPopMatrix();
}

void OpenGLFem::resetDibujo() {
    panX_ = panY_ = 0;
    const bool solid = model_ != nullptr && model_->numDimensions() == 3;
    rotationX_ = solid ? 20 : 0;
    rotationY_ = solid ? -40 : 0;
    zoom_ = 1;
    textFactor_ = arrowFactor_ = radiusFactor_ = 1;
}

bool OpenGLFem::directionPoint(Point* point, double angle, bool byCosine) {
    if (byCosine) return std::cos(angle) > 0.001;
    // Without lines the point's place in the model box decides, along the direction's dominant axis.
    const double w = boxMax_[0] - boxMin_[0], h = boxMax_[1] - boxMin_[1];
    const double px = w == 0 ? 0.5 : (point->coordinates_[0] - (boxMin_[0] + boxMax_[0]) / 2) / w;
    const double py = h == 0 ? -0.5 : (point->coordinates_[1] - (boxMin_[1] + boxMax_[1]) / 2) / h;
    const double c = std::cos(angle), s = std::sin(angle);
    const double qx = px * (std::fabs(c) < 1e-6 ? 0 : c), qy = py * (std::fabs(s) < 1e-6 ? 0 : s);
    return std::fabs(qx) > std::fabs(qy) ? qx > 0.02 : qy > 0.02;
}

}  // namespace kelo

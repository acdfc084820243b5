#include "kelo/view/OpenGLFem.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "kelo/analysis/Fem.h"
#include "kelo/core/Str.h"
#include "kelo/elements/Element.h"
#include "kelo/elements/ElementMatrixBar.h"
#include "kelo/language/Language.h"
#include "kelo/model/Line.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"
#include "kelo/model/Undefined.h"
#include "kelo/view/GLWindow.h"
#include "kelo/view/ModelRows.h"
#include "kelo/view/ViewGeometry.h"

namespace kelo {

namespace {
constexpr unsigned int fontBase = 1000;

bool samePlace(const Vector<double>& a, const Vector<double>& b, double tolerance) {
    if (a.size() != b.size()) return false;
    for (int k = 0; k < a.size(); ++k)
        if (!(std::fabs(a[k] - b[k]) < tolerance)) return false;
    return true;
}
}  // namespace

OpenGLFem::OpenGLFem(Fem* model)
    : model_(model), drawFlags_(0), contourKind_(0), labelFlags_(1), textFactor_(1), arrowFactor_(1),
      radiusFactor_(1), textFactorOn_(true), diagramScales_{0, 0, 0}, forcePointMax_(0), momentPointMax_(0),
      loadLineMax_(0), loadDistributedMax_(0) {}

OpenGLFem::~OpenGLFem() = default;

bool OpenGLFem::solid() const { return model_ != nullptr && model_->numDimensions() == 3; }

double OpenGLFem::textSize() const { return textScale_ * (textFactorOn_ ? textFactor_ : 1); }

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

void OpenGLFem::labelFont() { makeFont(static_cast<int>(std::lround(14 * textSize())), 400); }

void OpenGLFem::labelFontEnd() {
    glFlush();
    deleteFont();
}

void OpenGLFem::shownStates(std::vector<int>& states) const {
    states.clear();
    const int count = model_->numStates_, shown = model_->stateShown_;
    if (count <= 0) return;
    if (shown < count) {
        states.push_back(shown);
        return;
    }
    const int e = shown - count;
    if (e >= model_->envelopes_.rows()) return;
    const Vector<int>& row = model_->envelopes_[e];
    for (int i = 1; i < row.size(); ++i) states.push_back(row[i]);
}

void OpenGLFem::drawnStates(std::vector<std::pair<int, double>>& states, bool expand) const {
    states.clear();
    const int count = model_->numStates_, combinations = model_->combinations_.rows();
    const int simple = count - combinations, shown = model_->stateShown_;
    if (simple < 2 || shown < 0 || shown >= count) return;
    states.emplace_back(0, 1.0);
    if (shown < simple) {
        states.emplace_back(shown, 1.0);
        return;
    }
    const MatrixProf<int>& rows = model_->combinations_;
    const MatrixProf<double>& factors = model_->combinationFactors_;
    const auto factor = [&factors](int c, int j) {
        return c < factors.rows() && j < factors[c].size() ? factors[c][j] : 0.0;
    };
    for (int c = 0; c < rows.rows(); ++c) {
        if (rows[c].size() < 1 || rows[c][0] != shown) continue;
        if (rows[c].size() < 2) return;
        for (int j = 1; j < rows[c].size(); ++j) {
            const int t = rows[c][j];
            const double phi = factor(c, j);
            if (!expand) {
                states.emplace_back(t, 1.0);
            } else if (t < simple) {
                states.emplace_back(t, phi);
            } else {
                const int nested = t - simple;
                if (nested < 0 || nested >= rows.rows() || rows[nested].size() < 2) continue;
                for (int i = 1; i < rows[nested].size(); ++i)
                    states.emplace_back(rows[nested][i], phi * factor(nested, i));
            }
        }
        return;
    }
}

void OpenGLFem::nodeDisplacement(const Node* node, double d[3]) const {
    d[0] = d[1] = d[2] = 0;
    const int state = model_->stateShown_;
    if (node == nullptr || state < 0 || node->displacements_.rows() <= state) return;
    const Vector<double>& row = node->displacements_[state];
    const int dims = std::min(model_->numDimensions(), 3);
    for (int k = 0; k < dims && k < row.size(); ++k) d[k] = row[k];
}

void OpenGLFem::render(bool picking) {
    if (model_ == nullptr) return;
    if (!picking) {
        if (calculateLimits()) return;
        if (model_->showStiffness_ || model_->showSection_) {
            if (model_->showStiffness_) {
                renderStiffness();
                textFactorOn_ = false;
            } else {
                textFactorOn_ = false;
                renderSection();
            }
            renderTitle(true);
            renderLogotype();
            textFactorOn_ = true;
            return;
        }
        renderSelect();
        renderAxes();
        renderCouplings();
        renderSupports();
        renderLoadsPoints();
        renderLoadsLines();
        renderLoadsAcceleration();
        renderReactions();
        renderPoints();
        renderLines();
        renderContour();
        renderElements();
        renderDiagrams();
        textFactorOn_ = false;
        renderTitle(true);
        renderLogotype();
        renderScale();
        textFactorOn_ = true;
        renderNumbering();
        return;
    }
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

void OpenGLFem::renderNode(int) {}

void OpenGLFem::renderElement(int index) {
    Element* e = model_->elements_[index];
    // A spring between two distinct points is drawn as its symbol.
    for (int i = 0; i < model_->lines_.size(); ++i) {
        Line* line = model_->lines_[i];
        if (line->elementType_ != 13 || line->points_.size() < 2 || line->elements_.size() != 1 ||
            line->elements_[0] != e)
            continue;
        if (rows::sameCoordinates(line->points_[0]->coordinates_, line->points_[1]->coordinates_)) continue;
        renderSpring(line);
    }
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

void OpenGLFem::vertexBar(int index, bool colour, bool deformed) {
    Element* e = model_->elements_[index];
    if (e->stressComponents_ <= 0) return;
    if (colour) glColor3dv(colorMap(valueMin_, 0));
    const bool three = solid();
    auto* bar = dynamic_cast<ElementMatrixBar*>(e);
    const bool moved = deformed && (drawFlags_ & 0x80) != 0;
    if (bar == nullptr) {
        // Other two-node elements are straight between their nodes.
        for (int k = 0; k < 2 && k < e->nodes_.size(); ++k) {
            const Vector<double>& c = e->nodes_[k]->coordinates_;
            double d[3] = {0, 0, 0};
            if (moved) nodeDisplacement(e->nodes_[k], d);
            const double a = model_->amplification_;
            const double x = c[0] + a * d[0], y = (c.size() > 1 ? c[1] : 0) + a * d[1];
            if (three)
                glVertex3d(x, y, (c.size() > 2 ? c[2] : 0) + a * d[2]);
            else
                glVertex2d(x, y);
        }
        return;
    }
    const int n = moved ? drawing::barStations(bar->length_, referenceLength()) : 1;
    Vector<double> p, d(e->dofsPerNode_, 0.0);
    for (int i = 0; i <= n; ++i) {
        const double x = i * bar->length_ / n;
        bar->coordinatesX(x, p);
        double v[3] = {p.size() > 0 ? p[0] : 0, p.size() > 1 ? p[1] : 0, p.size() > 2 ? p[2] : 0};
        if (moved) {
            d = 0.0;
            bar->displacementX(model_->stateShown_, x, d, false);
            for (int k = 0; k < (three ? 3 : 2) && k < d.size(); ++k) v[k] += model_->amplification_ * d[k];
        }
        if (three)
            glVertex3d(v[0], v[1], v[2]);
        else
            glVertex2d(v[0], v[1]);
    }
}

void OpenGLFem::textPosition(int length, double x, double y, double z, double perCharacter, double horizontal,
                             double vertical, double out[3]) const {
    const double l = referenceLength();
    const double f = textSize();
    out[0] = x + (length * perCharacter + horizontal) * 0.01 * l * f;
    out[1] = y + vertical * 0.016 * l * f;
    out[2] = solid() ? z : z + 0.02 * l;
}

void OpenGLFem::textAnglePosition(int length, double x, double y, double z, double angle, double out[3]) const {
    const double l = referenceLength();
    const double f = textSize();
    const double h = length / 2.0;
    out[0] = x + ((0.8 + h) * std::cos(angle) - h) * 0.01 * l * f;
    out[1] = y + (0.8 * std::sin(angle) - 0.4) * 0.016 * l * f;
    out[2] = solid() ? z : z + 0.02 * l;
}

void OpenGLFem::renderText(const std::string& text, double x, double y, double z, double perCharacter,
                           double horizontal, double vertical) {
    double p[3];
    textPosition(static_cast<int>(text.size()), x, y, z, perCharacter, horizontal, vertical, p);
    glRasterPos3d(p[0], p[1], p[2]);
    glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
}

void OpenGLFem::renderTextAngle(const std::string& text, double x, double y, double z, double angle) {
    double p[3];
    textAnglePosition(static_cast<int>(text.size()), x, y, z, angle, p);
    glRasterPos3d(p[0], p[1], p[2]);
    glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
}

void OpenGLFem::renderTitle(bool withState) {
    if (model_ == nullptr || model_->title_.empty()) return;
    glPushMatrix();
    glColor3d(0, 0, 0);
    makeFont(static_cast<int>(std::lround(16 * textSize())), 400);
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
    makeFont(static_cast<int>(std::lround(24 * textSize())), 700);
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

void OpenGLFem::renderNumbering() {
    if (model_ == nullptr || (drawFlags_ & 1) == 0) return;
    sceneTransform();
    labelFont();
    if ((labelFlags_ & 0x42) != 0) {
        glColor3d(0, 0, 0);
        std::vector<int> shown;
        for (int c = 0; c < model_->couplings_.size(); ++c) {
            const Vector<Point*>& points = model_->couplings_[c]->points_;
            if (points.size() == 0) continue;
            std::string label;
            std::vector<int> group;
            for (int j = 0; j < points.size(); ++j) {
                const int id = points[j]->id_;
                if (std::find(group.begin(), group.end(), id) != group.end()) continue;
                if (!samePlace(points[j]->coordinates_, points[0]->coordinates_, 1e-6)) continue;
                group.push_back(id);
                label += Str::format(id, 0);
                if (j + 1 < points.size() && points[j + 1]->id_ != id &&
                    samePlace(points[j + 1]->coordinates_, points[j]->coordinates_, 1e-6))
                    label += Str::format(std::string(","), 0, ' ');
            }
            if (group.size() < 2) continue;
            shown.insert(shown.end(), group.begin(), group.end());
            const Point* first = points[0];
            renderText(label, first->coordinates_[0], first->coordinates_[1], 0, 0,
                       first->restrained_.rows() > 0 ? 3.5 : 1.5, -2);
        }
        const bool plain = model_->lines_.size() == 0 || model_->isThereFinite();
        for (int i = 0; i < model_->points_.size(); ++i) {
            const Point* p = model_->points_[i];
            if (std::find(shown.begin(), shown.end(), p->id_) != shown.end()) continue;
            const double dx = plain ? 0.7 : (p->restrained_.rows() > 0 ? 2.5 : 1.0);
            const double dy = plain ? 0.35 : -1.5;
            renderText(Str::format(p->id_, 0), p->coordinates_[0], p->coordinates_[1], 0, 0, dx, dy);
        }
    }
    if ((labelFlags_ & 0x44) != 0) {
        glColor3d(0.5, 0.5, 0.5);
        Vector<double> c;
        for (int i = 0; i < model_->lines_.size(); ++i) {
            Line* line = model_->lines_[i];
            if (Undefined::is(line->id_)) continue;
            line->coordinatesR(0, c);
            double perCharacter, dx, dy;
            drawing::labelOffsets(line->normalR(0) + drawing::pi, perCharacter, dx, dy);
            renderText(Str::format(line->id_, 0), c[0], c[1], 0, perCharacter, dx, dy);
        }
    }
    labelFontEnd();
    glPopMatrix();
}

namespace {
// The names of a pick square that fall on one side of the node count: nodes, or elements (less the count).
std::vector<int> keptNames(const int* names, int nodes, bool elements) {
    std::vector<int> kept;
    for (int i = 0; i < 1024 && names[i] >= 0; ++i) {
        if (!elements && names[i] < nodes) kept.push_back(names[i]);
        if (elements && names[i] >= nodes) kept.push_back(names[i] - nodes);
    }
    return kept;
}

// Picks with a square grown from 1 to 16 pixels until it holds names of the kind; those names in out, ended
// by -1, and their count.
int pickedNames(OpenGLFem& view, int x, int y, int nodes, bool elements, int* out) {
    std::vector<int> kept;
    int names[1024];
    for (int k = 1; k <= 16 && kept.empty(); ++k) {
        view.selection(x, y, k, names);
        kept = keptNames(names, nodes, elements);
    }
    for (std::size_t i = 0; i < kept.size(); ++i) out[i] = kept[i];
    out[kept.size()] = -1;
    return static_cast<int>(kept.size());
}
}  // namespace

int OpenGLFem::nodeSelection(int x, int y, int* out) {
    return pickedNames(*this, x, y, model_->nodes_.size(), false, out);
}

int OpenGLFem::elementSelection(int x, int y, int* out) {
    return pickedNames(*this, x, y, model_->nodes_.size(), true, out);
}

int OpenGLFem::closestOfPicked(const std::vector<int>& picked) const {
    for (int index : picked) {
        const Node* node = index >= 0 && index < model_->nodes_.size() ? model_->nodes_[index] : nullptr;
        for (int i = 0; i < model_->points_.size(); ++i)
            if (node != nullptr && model_->points_[i]->node_ == node) return index;
    }
    return picked.empty() ? -1 : picked.front();
}

int OpenGLFem::nodeClosest(int x, int y) {
    std::vector<int> picked(1025);
    const int count = nodeSelection(x, y, picked.data());
    picked.resize(count);
    return closestOfPicked(picked);
}

void OpenGLFem::resetDibujo() {
    panX_ = panY_ = 0;
    const bool three = solid();
    rotationX_ = three ? 20 : 0;
    rotationY_ = three ? -40 : 0;
    zoom_ = 1;
    textFactor_ = arrowFactor_ = radiusFactor_ = 1;
}

}  // namespace kelo

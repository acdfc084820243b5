// The layers of the general scene: the selected element, the axes, couplings and hinges, the walks over the
// drawn load states, the points, the deformed contour lines and the elements.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "kelo/analysis/Fem.h"
#include "kelo/core/Str.h"
#include "kelo/elements/ElementMatrixBar.h"
#include "kelo/model/Line.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"
#include "kelo/view/ModelRows.h"
#include "kelo/view/OpenGLFem.h"
#include "kelo/view/ViewGeometry.h"

namespace kelo {

using drawing::pi;

void OpenGLFem::renderSelect() {
    if (model_ == nullptr) return;
    const int selected = model_->elementSelection_[0];
    if (selected == -1) return;
    sceneTransform();
    if (selected >= 0 && selected < model_->elements_.size() && model_->elements_[selected]->nodes_.size() == 2) {
        const Element* e = model_->elements_[selected];
        glColor3d(0, 0, 0);
        glLineWidth(e->type_ == 12 ? 6 : 4);
        glBegin(GL_LINES);
        for (int k = 0; k < 2; ++k) {
            const Vector<double>& c = e->nodes_[k]->coordinates_;
            if (solid())
                glVertex3d(c[0], c[1], c[2]);
            else
                glVertex2d(c[0], rows::at(c, 1));
        }
        glEnd();
        glLineWidth(1);
    }
    glPopMatrix();
}

void OpenGLFem::renderAxes() {
    if ((drawFlags_ & 2) == 0) return;
    const double V = referenceLength(), s = textSize();
    const double e = model_->points_.size() == 1 ? 0 : 0.015 * V;
    sceneTransform();
    labelFont();
    glColor3d(0, 0, 0);
    if (solid()) {
        renderArrow(-e, -e, -e, 0.08 * V, 0, 0, 1, nullptr);
        renderArrow(-e, -e, -e, 0.06 * V, 0, pi / 2, 1, nullptr);
        renderArrow(-e, -e, -e, 0.04 * V, -pi / 2, 0, 1, nullptr);
        renderText("X", 0.08 * V - e, -e, -e - 0.026 * V * s, 0, 0, 0);
        renderText("Y", -e - 0.026 * V * s, 0.06 * V - e, -e, 0, 0, 0);
        renderText("Z", -e - 0.026 * V * s, -e, 0.04 * V - e, 0, 0, 0);
    } else {
        renderArrow(-e, -e, 0, 0.08 * V, 0, 0, 1, nullptr);
        renderArrow(-e, -e, 0, 0.06 * V, 0, pi / 2, 1, nullptr);
        const bool axisymmetric = model_->isThereAxisymmetric();
        renderText(axisymmetric ? "R" : "X", 0.08 * V - e, -e - 0.026 * V * s, 0, 0, 0, 0);
        renderText(axisymmetric ? "Z" : "Y", -e - 0.026 * V * s, 0.06 * V - e, 0, 0, 0, 0);
    }
    if (model_->isThereRigid()) renderArrow(0, 0, 0, 0.025 * V, 0, -pi / 2, pi, 1.8, nullptr);
    glColor3d(0.5, 0.5, 0.5);
    if (model_->numDimensions() == 2)
        for (int i = 0; i < model_->lines_.size(); ++i) {
            Line* line = model_->lines_[i];
            const int code = line->elementType_;
            if (code == 13 || line->points_.size() == 0) continue;
            const double alpha = line->normalR(-1) + (line->normalLeft_ ? -pi / 2 : pi / 2);
            const Vector<double>& first = line->points_[0]->coordinates_;
            const double px = first[0] + e * std::cos(alpha + pi / 4), py = rows::at(first, 1) + e * std::sin(alpha + pi / 4);
            renderArrow(px, py, 0, 0.05 * V, 0, alpha, 1.2, nullptr);
            if (code != 2) renderArrow(px, py, 0, 0.03 * V, 0, alpha + pi / 2, 1.5, nullptr);
            if (code >= 3 && code <= 12) renderArrow(px, py, 0, 0.02 * V, 0, alpha - pi / 2, alpha + pi, 1.8, nullptr);
        }
    labelFontEnd();
    glPopMatrix();
}

void OpenGLFem::renderCouplings() {
    if (model_ == nullptr) return;
    sceneTransform();
    for (int c = 0; c < model_->couplings_.size(); ++c) {
        Line* coupling = model_->couplings_[c];
        int size = 3;
        for (int k = 0; k < coupling->couplings_.size(); ++k) size = std::max(size, coupling->couplings_[k] + 1);
        Vector<bool> flags(size, false);
        for (int k = 0; k < coupling->couplings_.size(); ++k) {
            const int d = coupling->couplings_[k];
            if (d >= 0) flags[d < 3 ? d : 2] = true;
        }
        renderCoupling(coupling, flags);
    }
    // Hinge circles at the hinged ends of the bar lines.
    const double V = referenceLength();
    const bool three = solid();
    for (int i = 0; i < model_->lines_.size(); ++i) {
        Line* line = model_->lines_[i];
        const int code = line->elementType_;
        if (code < 2 || code > 11 || line->points_.size() < 2) continue;
        for (int end = 0; end < 2; ++end) {
            const bool hinged = code == 2 || code == 4 || (end == 0 && (code == 5 || code == 8)) ||
                                (end == 1 && (code == 6 || code == 9));
            if (!hinged) continue;
            Point* P = line->points_[end == 0 ? 0 : line->points_.size() - 1];
            int j = 0;
            for (int k = 0; k < model_->lines_.size(); ++k) {
                Line* other = model_->lines_[k];
                if (other == line) continue;
                const int oc = other->elementType_;
                const int count = other->points_.size();
                int at = -1;
                for (int q = 0; q < count && at < 0; ++q)
                    if (other->points_[q] == P) at = q;
                if (at < 0 || oc < 3 || oc > 12 || oc == 4) continue;
                const bool isFirst = at == 0, isLast = at == count - 1;
                if ((oc == 5 || oc == 8) && isFirst) continue;
                if ((oc == 6 || oc == 9) && isLast) continue;
                j += isFirst || isLast ? 1 : 2;
            }
            double u = 0;
            if (j >= 2) {
                u = 0.02 * V;
            } else if (j == 1) {
                bool rotationFixed = false;
                for (int s = 0; s < P->restrained_.rows(); ++s)
                    rotationFixed = rotationFixed || (P->restrained_[s].size() >= 3 && P->restrained_[s][2]);
                u = rotationFixed ? 0.02 * V : 0;
            }
            const double L = line->lengthR(1);
            const double r = end == 0 ? -1 + u / L : 1 - u / L;
            Vector<double> c;
            line->coordinatesR(r, c);
            const double z = three ? rows::at(c, 2) : 0;
            renderHinge(c[0], rows::at(c, 1), z, 0.006 * V);
            if ((drawFlags_ & 0x80) != 0) {
                double first[3], last[3];
                nodeDisplacement(line->points_[0]->node_, first);
                nodeDisplacement(line->points_[line->points_.size() - 1]->node_, last);
                double d[3];
                for (int k = 0; k < 3; ++k) d[k] = 0.5 * (1 + r) * last[k] + 0.5 * (1 - r) * first[k];
                const double a = model_->amplification_;
                double red[3] = {0.5, 0, 0};
                renderArc(c[0] + a * d[0], rows::at(c, 1) + a * d[1], z + (three ? a * d[2] : 0), 0.006 * V, 0, 0, 2 * pi,
                          false, red, 25);
                glColor3d(0, 0, 0);
            }
        }
    }
    glPopMatrix();
}

void OpenGLFem::eachDrawnState(bool expand, bool loadColour, const std::function<void(int, double)>& draw) {
    if (model_ == nullptr) return;
    std::vector<std::pair<int, double>> states;
    drawnStates(states, expand);
    if (states.empty()) return;
    sceneTransform();
    if (loadColour) glColor3d(1, 0, 0);
    for (const auto& [state, factor] : states) draw(state, factor);
    glPopMatrix();
}

void OpenGLFem::renderSupports() {
    eachDrawnState(false, false, [this](int state, double) { renderSupports(state); });
}

void OpenGLFem::renderLoadsPoints() {
    eachDrawnState(true, true, [this](int state, double factor) { renderLoadsPoints(state, factor); });
}

void OpenGLFem::renderLoadsLines() {
    eachDrawnState(true, true, [this](int state, double factor) { renderLoadsLines(state, factor); });
}

void OpenGLFem::renderLoadsAcceleration() {
    eachDrawnState(true, true, [this](int state, double factor) { renderLoadsAcceleration(state, factor); });
}

void OpenGLFem::renderReactions() {
    eachDrawnState(true, false, [this](int state, double factor) { renderReactions(state, factor); });
}

void OpenGLFem::renderLoadsAreas() {}
void OpenGLFem::renderLoadsVolumes() {}
void OpenGLFem::renderAreas() {}
void OpenGLFem::renderElementsContour() {}

void OpenGLFem::renderPoints() {
    sceneTransform();
    glColor3d(0, 0, 0);
    const double M = referenceLength();
    const bool three = solid();
    const double a = model_->amplification_;
    for (int i = 0; i < model_->points_.size(); ++i) {
        const Point* p = model_->points_[i];
        const Vector<double>& c = p->coordinates_;
        const double z = three ? rows::at(c, 2) : 0;
        if (p->type_ == 1) {
            renderArc(c[0], rows::at(c, 1), z, 0.008 * M, 0, 0, 2 * pi, true, nullptr, 25);
            if ((drawFlags_ & 0x80) != 0) {
                double d[3];
                nodeDisplacement(p->node_, d);
                glColor3d(0.5, 0, 0);
                renderArc(c[0] + a * d[0], rows::at(c, 1) + a * d[1], z + a * d[2], 0.008 * M, 0, 0, 2 * pi, true, nullptr, 25);
                glColor3d(0, 0, 0);
            }
        } else if (model_->nodes_.size() == 0) {
            renderArc(c[0], rows::at(c, 1), z, 0.004 * M, 0, 0, 2 * pi, true, nullptr, 25);
        }
    }
    glPopMatrix();
}

void OpenGLFem::renderContour() {
    if ((drawFlags_ & 0x80) == 0 || (drawFlags_ & 0x20) != 0) return;
    if (!solid() && contourKind_ != 0) return;
    sceneTransform();
    glColor3d(0.5, 0, 0);
    const double a = model_->amplification_;
    for (int i = 0; i < model_->lines_.size(); ++i) {
        const Line* line = model_->lines_[i];
        if (line->elementType_ != 0 || !line->contour_) continue;
        glBegin(GL_LINE_STRIP);
        for (int k = 0; k < line->nodes_.size(); ++k) {
            const Node* node = line->nodes_[k];
            if (node == nullptr) continue;
            double d[3];
            nodeDisplacement(node, d);
            const Vector<double>& c = node->coordinates_;
            glVertex3d(c[0] + a * d[0], rows::at(c, 1) + a * d[1], rows::at(c, 2) + a * d[2]);
        }
        glEnd();
    }
    glPopMatrix();
}

void OpenGLFem::renderElements() {
    const bool finite = model_->isThereFinite();
    if (model_->barResults_ && !model_->isThereBar()) return;
    if (finite && ((drawFlags_ & 0xa0) == 0 || contourKind_ != 0)) return;
    sceneTransform();
    glColor3d(0.7, 0.7, 0.7);
    const bool deformed = (drawFlags_ & 0x80) != 0;
    for (int i = 0; i < model_->elements_.size(); ++i) {
        const Element* e = model_->elements_[i];
        if (e->nodes_.size() != 2) continue;
        if ((drawFlags_ & 0x20) != 0 || !finite) {
            glColor3d(0, 0, 0);
            glLineWidth(e->type_ == 12 ? 4 : 2);
            glBegin(GL_LINE_STRIP);
            vertexBar(i, false, false);
            glEnd();
            glLineWidth(1);
        }
        if (deformed) {
            glColor3d(0.5, 0, 0);
            glBegin(GL_LINE_STRIP);
            vertexBar(i, false, true);
            glEnd();
        }
        glColor3d(0.7, 0.7, 0.7);
    }
    if (deformed && model_->isThereRigid()) {
        glColor3d(0.5, 0, 0);
        const double M = referenceLength(), a = model_->amplification_;
        const int state = model_->stateShown_;
        const bool labels = (labelFlags_ & 0x60) != 0;
        const bool plane = model_->numDimensions() == 2;
        // A displacement label beside its point: on the side the displacement points to.
        const auto label = [&](Line* line, double value, double angle, double x, double y) {
            labelFont();
            const bool turn = (value > 0 && !line->normalLeft_) || (value < 0 && line->normalLeft_);
            double perCharacter, dx, dy;
            drawing::labelOffsets(turn ? angle + pi : angle, perCharacter, dx, dy);
            renderText(Str::format(std::fabs(value), model_->precise_ ? 5 : 3, 0, 0, 0), x, y, 0, perCharacter, dx, dy);
            labelFontEnd();
        };
        Vector<double> values(1000), positions(1000), P, d;
        Vector<Element*> elements(1000);
        for (int i = 0; i < model_->lines_.size(); ++i) {
            Line* line = model_->lines_[i];
            if (line->elementType_ < 3 || line->elementType_ > 12 || line->elements_.size() == 0) continue;
            bool solved = state >= 0;
            for (int e = 0; e < line->elements_.size() && solved; ++e)
                solved = state < line->elements_[e]->stresses_.size() && line->elements_[e]->stresses_[state].rows() >= 2;
            if (!solved) continue;
            d.resize(line->elements_[0]->dofsPerNode_);
            line->stressNul(state, 2, values, positions, elements);
            for (int j = 0; j < 1000 && elements[j] != nullptr; ++j) {
                auto* bar = static_cast<ElementMatrixBar*>(elements[j]);
                bar->coordinatesX(values[j], P);
                d = 0.0;
                bar->displacementX(state, values[j], d, false);
                renderArc(P[0] + a * d[0], rows::at(P, 1) + a * rows::at(d, 1), 0, 0.005 * M, 0, 0, 2 * pi, true, nullptr, 25);
            }
            if (!plane) continue;
            const double L = line->lengthR(1);
            double start, end, D, p;
            line->displacementMax(state, start, end, D, p);
            if (p >= 0) {
                const double angle = line->normalR(std::min(2 * p / L - 1, 1.0));
                line->coordinatesX(p, P);
                d = 0.0;
                line->displacementX(state, p, d, false);
                const double x = P[0] + a * d[0], y = rows::at(P, 1) + a * rows::at(d, 1);
                const double h = 0.006 * M;
                glBegin(GL_LINES);
                glVertex2d(x - h * std::cos(angle), y - h * std::sin(angle));
                glVertex2d(x + h * std::cos(angle), y + h * std::sin(angle));
                glEnd();
                if (labels) label(line, D, angle, x, y);
            }
            if (!labels) continue;
            for (int q = 0; q < model_->points_.size(); ++q) {
                double t;
                if (!model_->intersectionPointLine(model_->points_[q], line, t)) continue;
                const double angle = line->normalR(2 * t - 1);
                d = 0.0;
                line->displacementX(state, t * L, d, false);
                double S = std::cos(angle) * d[0] + std::sin(angle) * rows::at(d, 1);
                if (std::fabs(S) < 1e-9 * model_->maxDisplacement_) S = 0;
                if (S == 0) continue;
                line->coordinatesX(t * L, P);
                label(line, S, angle, P[0] + a * d[0], rows::at(P, 1) + a * rows::at(d, 1));
            }
        }
    }
    glPopMatrix();
}

}  // namespace kelo

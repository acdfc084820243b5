// The picture of the assembled stiffness matrix: a filled cell for every pair of nodes that share an element,
// in input order below the diagonal and in the renumbered order above it, and the storage each scheme needs.
#include <GL/gl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kelo/analysis/Fem.h"
#include "kelo/core/Clock.h"
#include "kelo/core/Str.h"
#include "kelo/elements/Element.h"
#include "kelo/language/Language.h"
#include "kelo/model/Node.h"
#include "kelo/view/OpenGLFem.h"

namespace kelo {

void OpenGLFem::stiffnessCells(int nodes, double side, double& pitch, double& cell, double& inset) {
    inset = 0;
    if (nodes <= 50) {
        pitch = side / nodes;
        cell = 0.8 * pitch;
        inset = 0.1 * pitch;
    } else if (nodes <= 300) {
        pitch = cell = side / nodes;
    } else {
        cell = side / 300;
        pitch = (side - cell) / (nodes - 1);
    }
}

double OpenGLFem::multiplicationSeconds() {
    std::vector<double> a(1000, 0.0), b(1000, 0.1234), c(1000, 5.6789);
    Clock clock;
    clock.start();
    double passes = 0;
    while (clock.total() < 0.2) {
        for (int i = 0; i < 1000; ++i)
            for (int j = 0; j < 1000; ++j) a[j] = b[i] * c[j];
        passes += 1;
    }
    // Keeps the multiplications from being optimised away.
    volatile double sink = a[999];
    (void)sink;
    return clock.total() / 1e6 / passes;
}

void OpenGLFem::renderStiffness() {
    long long c[6];
    model_->stiffnessMatrix(c[0], c[1], c[2], c[3], c[4], c[5]);
    // Equal profiles in both orders: the model is renumbered so that the picture compares the two.
    if (model_->renumber_ && c[3] == c[4]) {
        model_->numberDofs(nullptr, true);
        model_->stiffnessMatrix(c[0], c[1], c[2], c[3], c[4], c[5]);
    }
    renderStiffnessPicture(c, multiplicationSeconds());
}

void OpenGLFem::renderStiffnessPicture(const long long counts[6], double secondsPerMultiplication) {
    const int N = model_->nodes_.size();
    if (N == 0) return;
    const double n = model_->numDofs_;
    const double s = referenceLength() * 0.75 * zoom_, h = 0.5 * s, cx = centreX_, cy = centreY_;
    double p, b, g;
    stiffnessCells(N, s, p, b, g);
    glPushMatrix();
    labelFont();
    glColor3d(0, 0, 0);
    renderText("1(1)", cx - h, cy + h, 0, -1, -0.4, -0.4);
    renderText(Str::format(N, 0) + "(" + Str::format(model_->numDofs_, 0) + ")", cx - h, cy - h, 0, -1, -0.4, -0.4);
    renderText(Language::translate("nodo(gdl)", 0, 0), cx - h, cy - h, 0, -1, -0.4, -2.4);
    // Memory, operations and time of the dense, band and profile schemes (and the sparse memory). A model
    // without equations has no operations to count.
    const auto column = [&](double x, const char* title, long long dense, long long band, long long profile) {
        renderText(Language::translate(title, 0, 0), x, cy + 0.265 * s, 0, 0, 0, 0);
        const auto operations = [n](long long c) { return n > 0 ? 2.0 * double(c) * double(c) / n : 0.0; };
        const struct {
            double k;
            const char* label;
            double value;
            int unit;
        } rows[] = {
            {0.2, "densa = ", 8.0 * dense, 1},
            {0.15, "banda = ", 8.0 * band, 1},
            {0.1, "perfil = ", 8.0 * profile, 1},
            {0.05, "dispersa = ", 8.0 * counts[5], 1},
            {-0.015, "densa = ", operations(dense), 2},
            {-0.065, "banda = ", operations(band), 2},
            {-0.115, "perfil = ", operations(profile), 2},
            {-0.18, "densa = ", secondsPerMultiplication * operations(dense), 3},
            {-0.23, "banda = ", secondsPerMultiplication * operations(band), 3},
            {-0.28, "perfil = ", secondsPerMultiplication * operations(profile), 3},
        };
        for (const auto& row : rows)
            renderText(Language::translate(row.label + Str::format(row.value, 3, 0, 0, row.unit), 0, 0), x,
                       cy + row.k * s, 0, 0, 0, 0);
    };
    glColor3d(0, 0, 1);
    column(cx - 0.812 * s, "sin renumeración", counts[0], counts[1], counts[3]);
    if (model_->renumber_) {
        glColor3d(1, 0, 0);
        column(cx + 0.54 * s, "con renumeración", counts[0], counts[2], counts[4]);
    }
    labelFontEnd();
    glColor3d(0, 0, 0);
    glBegin(GL_LINE_LOOP);
    glVertex2d(cx - h, cy - h);
    glVertex2d(cx + h, cy - h);
    glVertex2d(cx + h, cy + h);
    glVertex2d(cx - h, cy + h);
    glEnd();
    const double x0 = cx - h + g, y0 = cy + h - g;
    const int step = std::max(1, N / 20000);
    // The lower-left half of a diagonal cell, or the cell of row r and column q.
    const auto cells = [&](int a, int c, bool upper) {
        if (a == c) {
            glBegin(GL_TRIANGLES);
            glVertex2d(x0 + a * p, y0 - a * p);
            if (upper) {
                glVertex2d(x0 + a * p + b, y0 - a * p - b);
                glVertex2d(x0 + a * p + b, y0 - a * p);
            } else {
                glVertex2d(x0 + a * p, y0 - a * p - b);
                glVertex2d(x0 + a * p + b, y0 - a * p - b);
            }
            glEnd();
            return;
        }
        const int r = std::max(a, c), q = std::min(a, c);
        const int column = upper ? r : q, row = upper ? q : r;
        glBegin(GL_QUADS);
        glVertex2d(x0 + column * p, y0 - row * p);
        glVertex2d(x0 + column * p, y0 - row * p - b);
        glVertex2d(x0 + column * p + b, y0 - row * p - b);
        glVertex2d(x0 + column * p + b, y0 - row * p);
        glEnd();
    };
    for (int e = 0; e < model_->elements_.size(); ++e) {
        const Vector<Node*>& nodes = model_->elements_[e]->nodes_;
        for (int j = 0; j < nodes.size(); ++j) {
            if (nodes[j] == nullptr || nodes[j]->originalNumber_ % step != 0) continue;
            for (int m = 0; m <= j; ++m) {
                if (nodes[m] == nullptr || nodes[m]->originalNumber_ % step != 0) continue;
                glColor3d(0, 0, 1);
                cells(nodes[j]->originalNumber_, nodes[m]->originalNumber_, false);
                if (model_->renumber_) {
                    glColor3d(1, 0, 0);
                    cells(nodes[j]->number_, nodes[m]->number_, true);
                }
            }
        }
    }
    glPopMatrix();
}

}  // namespace kelo

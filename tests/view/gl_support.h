#pragma once

// Drawing a view in a real window under Xvfb, and reading what a renderer drew through GL feedback mode:
// every line segment, polygon and bitmap glyph in window coordinates with its colour.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "kelo/language/Language.h"
#include "kelo/view/GLWidget.h"
#include "kelo/view/OpenGLFem.h"

namespace viewtest {

// A fixture for tests that read the program's texts: written in Spanish, the language restored afterwards.
class SpanishTexts : public testing::Test {
protected:
    void SetUp() override {
        language_ = kelo::Language::language_;
        kelo::Language::language_ = 0;
    }
    void TearDown() override { kelo::Language::language_ = language_; }
    int language_ = 0;
};

struct Vertex {
    float x, y, z, r, g, b, a;
};

struct Primitive {
    GLenum token;  // GL_LINE_TOKEN (GL_LINE_RESET_TOKEN is folded into it), GL_POLYGON_TOKEN, GL_BITMAP_TOKEN, ...
    std::vector<Vertex> v;
};

// What one drawing produced.
struct Capture {
    std::vector<Primitive> items;

    int count(GLenum token) const {
        int n = 0;
        for (const Primitive& p : items) n += p.token == token;
        return n;
    }
    int lines() const { return count(GL_LINE_TOKEN); }
    int polygons() const { return count(GL_POLYGON_TOKEN); }
    int glyphs() const { return count(GL_BITMAP_TOKEN); }

    // Line segments whose first vertex has the colour (within 0.05 in each channel).
    int lines(double r, double g, double b) const {
        int n = 0;
        for (const Primitive& p : items)
            if (p.token == GL_LINE_TOKEN && near(p.v[0], r, g, b)) ++n;
        return n;
    }
    static bool near(const Vertex& v, double r, double g, double b) {
        return std::fabs(v.r - r) < 0.05 && std::fabs(v.g - g) < 0.05 && std::fabs(v.b - b) < 0.05;
    }
    // The extreme window coordinates of every vertex of lines and polygons.
    void bounds(float& x0, float& y0, float& x1, float& y1) const {
        x0 = y0 = 1e9f;
        x1 = y1 = -1e9f;
        for (const Primitive& p : items)
            if (p.token == GL_LINE_TOKEN || p.token == GL_POLYGON_TOKEN)
                for (const Vertex& v : p.v) {
                    x0 = std::min(x0, v.x), y0 = std::min(y0, v.y);
                    x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
                }
    }
};

// A library view of a model in a 400 x 300 window, bound to its context.
class ViewWindow {
public:
    explicit ViewWindow(kelo::OpenGLFem& view, int width = 400, int height = 300) : view_(view), widget_(&view) {
        widget_.resize(width, height);
        widget_.show();
        exposed_ = QTest::qWaitForWindowExposed(&widget_) && !widget_.createFailed();
    }

    bool exposed() const { return exposed_; }
    kelo::GLWidget& widget() { return widget_; }

    // The frame the widget paints.
    QImage frame() {
        widget_.update();
        return widget_.grabFramebuffer();
    }

    // Limits and projection as a repaint sets them, then what draw issues, in feedback mode (lighting off, so
    // that the colours are those given).
    Capture capture(const std::function<void()>& draw) {
        widget_.makeCurrent();
        view_.resize(widget_.width(), widget_.height());
        view_.calculateLimits();
        std::vector<GLfloat> buffer(1 << 22);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
        glRenderMode(GL_FEEDBACK);
        glDisable(GL_LIGHTING);
        draw();
        const GLint n = glRenderMode(GL_RENDER);
        glEnable(GL_LIGHTING);
        widget_.doneCurrent();
        Capture c;
        EXPECT_GE(n, 0) << "feedback buffer overflow";
        const auto vertex = [&buffer](GLint& i) {
            Vertex v{buffer[i], buffer[i + 1], buffer[i + 2], buffer[i + 3], buffer[i + 4], buffer[i + 5], buffer[i + 6]};
            i += 7;
            return v;
        };
        for (GLint i = 0; i < n;) {
            const GLenum token = static_cast<GLenum>(buffer[i++]);
            Primitive p{token, {}};
            if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
                p.token = GL_LINE_TOKEN;
                p.v.push_back(vertex(i));
                p.v.push_back(vertex(i));
            } else if (token == GL_POLYGON_TOKEN) {
                const int count = static_cast<int>(buffer[i++]);
                for (int k = 0; k < count; ++k) p.v.push_back(vertex(i));
            } else if (token == GL_PASS_THROUGH_TOKEN) {
                ++i;
            } else {
                p.v.push_back(vertex(i));
            }
            c.items.push_back(p);
        }
        return c;
    }

    // The matrix stack depth of the model view, to see that a drawing leaves it as it found it.
    int stackDepth() {
        widget_.makeCurrent();
        GLint depth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        widget_.doneCurrent();
        return depth;
    }

    // Window position (x right, y up as feedback gives it) of a model point after the last capture.
    void window(double x, double y, float& wx, float& wy) const {
        wx = static_cast<float>((x - (view_.centreX_ - view_.viewWidth_ / 2)) / view_.viewWidth_ * view_.width_);
        wy = static_cast<float>((y - (view_.centreY_ - view_.viewHeight_ / 2)) / view_.viewHeight_ * view_.height_);
    }
    // Pixels per model unit.
    double scale() const { return view_.width_ / view_.viewWidth_; }

private:
    kelo::OpenGLFem& view_;
    kelo::GLWidget widget_;
    bool exposed_ = false;
};

// Saves a frame as a PNG into the folder QORWIN_PICTURES names; nothing without it.
inline void savePicture(const QImage& image, const char* name) {
    const char* folder = std::getenv("QORWIN_PICTURES");
    if (folder == nullptr || *folder == 0) return;
    image.save(QString::fromLocal8Bit(folder) + QStringLiteral("/") + QString::fromLatin1(name));
}

// Pixels of a frame that pass a test.
inline int pixels(const QImage& image, const std::function<bool(QColor)>& test) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += test(image.pixelColor(x, y));
    return n;
}

// Pixel tests for the pure drawing colours.
inline bool blue(QColor c) { return c.blue() > 180 && c.red() < 90 && c.green() < 90; }
inline bool red(QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }

}  // namespace viewtest

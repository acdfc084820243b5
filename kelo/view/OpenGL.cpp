#include "kelo/view/OpenGL.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "kelo/view/GLWindow.h"

namespace kelo {

namespace {
constexpr double degree = 0.017453292519943295;
constexpr double twoPi = 6.283185307179586;

double roundHalfAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }
}  // namespace

OpenGL::OpenGL()
    : panX_(0), panY_(0), rotationX_(0), rotationY_(0), zoom_(1), width_(1), height_(1),
      boxMin_{0, 0, 0}, boxMax_{1, 1, 0}, centreX_(0.5), centreY_(0.5), centreZ_(0), valueMin_(0),
      valueMax_(1), marginX_(0), marginY_(0), viewWidth_(1), viewHeight_(1), viewDepth_(0), textScale_(1),
      window_(nullptr) {}

OpenGL::~OpenGL() = default;

double OpenGL::referenceLength() const { return std::max(viewHeight_, 0.75 * viewWidth_); }

bool OpenGL::create(GLWindow* window) {
    if (window == nullptr || !window->contextValid()) return true;
    window_ = window;
    const GLfloat white[] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT, GL_AMBIENT, white);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT, GL_SPECULAR, white);
    glMaterialf(GL_FRONT, GL_SHININESS, 50);
    const GLfloat position[] = {1, 0.6f, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    const GLfloat ambient[] = {0.5f, 0.5f, 0.5f, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glClearColor(1, 1, 1, 1);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    return false;
}

void OpenGL::destroy() { window_ = nullptr; }

void OpenGL::ortho(bool flipped) {
    const double b = centreY_ - viewHeight_ / 2, t = centreY_ + viewHeight_ / 2;
    const double n = centreZ_ - viewDepth_ / 2, f = centreZ_ + viewDepth_ / 2;
    if (flipped)
        glOrtho(centreX_ - viewWidth_ / 2, centreX_ + viewWidth_ / 2, t, b, f, n);
    else
        glOrtho(centreX_ - viewWidth_ / 2, centreX_ + viewWidth_ / 2, b, t, n, f);
}

void OpenGL::viewVolume(double width, double height) {
    if (width > 0) {
        width_ = width;
        textScale_ = std::clamp(std::sqrt(width / 600), 0.7, 1.4);
    }
    if (height > 0) height_ = height;
    const double extentX = (boxMax_[0] - boxMin_[0]) / (1 - marginX_);
    const double extentY = (boxMax_[1] - boxMin_[1]) / (1 - marginY_);
    if (extentX > (width_ / height_) * extentY) {
        viewWidth_ = extentX / zoom_;
        viewHeight_ = (height_ / width_) * viewWidth_;
    } else {
        viewHeight_ = extentY / zoom_;
        viewWidth_ = (width_ / height_) * viewHeight_;
    }
    viewDepth_ = 100 * referenceLength();
    centreX_ = (boxMin_[0] + boxMax_[0]) / 2 - panX_ * viewWidth_ / width_;
    centreY_ = (boxMin_[1] + boxMax_[1]) / 2 - panY_ * viewHeight_ / height_;
    centreZ_ = (boxMin_[2] + boxMax_[2]) / 2;
}

void OpenGL::resize(double width, double height) {
    viewVolume(width, height);
    glViewport(0, 0, static_cast<GLsizei>(roundHalfAway(width_)), static_cast<GLsizei>(roundHalfAway(height_)));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    ortho(false);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void OpenGL::renderScene(bool picking) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    render(picking);
    glPopMatrix();
}

void OpenGL::paint() {
    renderScene(false);
    if (window_ != nullptr) window_->present();
}

void OpenGL::selection(int x, int y, int size, int* names) {
    static GLuint buffer[4096];
    if (window_ != nullptr) window_->bind();
    glSelectBuffer(4096, buffer);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glRenderMode(GL_SELECT);
    glLoadIdentity();
    gluPickMatrix(x, y, size, size, viewport);
    // Bottom and top exchanged: y counts from the top of the window.
    ortho(true);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    render(true);
    glPopMatrix();
    const int hits = glRenderMode(GL_RENDER);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // Every picking scene loads one name per object, so a hit record is four words.
    for (int i = 0; i < 1024; ++i)
        names[i] = i < hits && i <= 1022 ? static_cast<int>(buffer[i * 4 + 3]) : -1;
    if (window_ != nullptr) window_->release();
}

double* OpenGL::colorMap(double value, double threshold) {
    static double color[3];
    const double m = std::max(std::fabs(valueMin_), std::fabs(valueMax_));
    if (threshold >= m) {
        color[0] = 0, color[1] = 0, color[2] = 1;
    } else if ((valueMax_ - valueMin_) / m < 0.001) {
        color[0] = 1, color[1] = 0, color[2] = 0;
    } else {
        double t = (value - valueMin_) / (valueMax_ - valueMin_);
        t = std::isnan(t) ? 1 : std::clamp(t, 0.0, 1.0);
        if (t < 0.25)
            color[0] = 0, color[1] = 4 * t, color[2] = 1;
        else if (t < 0.5)
            color[0] = 0, color[1] = 1, color[2] = 4 * (0.5 - t);
        else if (t < 0.75)
            color[0] = 4 * (t - 0.5), color[1] = 1, color[2] = 0;
        else if (t < 1)
            color[0] = 1, color[1] = 4 * (1 - t), color[2] = 0;
        else
            color[0] = 1, color[1] = 0, color[2] = 0;
    }
    return color;
}

void OpenGL::renderArc(double x, double y, double z, double radius, double rotationY, double angleStart,
                       double angleEnd, bool filled, double* color, int segments) {
    if (radius == 0) return;
    glPushMatrix();
    glRotated(rotationY / degree, 0, 1, 0);
    if (color != nullptr) glColor3dv(color);
    glBegin(filled ? GL_TRIANGLE_FAN : GL_LINE_STRIP);
    if (filled) glVertex3d(x, y, z);
    for (int i = 0; i <= segments; ++i) {
        const double angle = angleStart + (angleEnd - angleStart) * i / segments;
        glVertex3d(x + radius * std::cos(angle), y + radius * std::sin(angle), z);
    }
    glEnd();
    if (color != nullptr && !filled && angleStart == 0 && angleEnd == twoPi) {
        // An outlined full circle is white inside.
        double given[3] = {color[0], color[1], color[2]};
        glColor3d(1, 1, 1);
        renderArc(x, y, z, radius, 0, 0, twoPi, true, nullptr, 25);
        glColor3dv(given);
    }
    glPopMatrix();
}

void OpenGL::renderArrow(double x, double y, double z, double length, double rotationY, double rotationZ,
                         double head, double* color) {
    glPushMatrix();
    glTranslated(x, y, z);
    glRotated(rotationY / degree, 0, 1, 0);
    glRotated(rotationZ / degree, 0, 0, 1);
    if (length < 0) glTranslated(-length, 0, 0);
    if (color != nullptr) glColor3dv(color);
    glBegin(GL_LINES);
    glVertex2d(0, 0);
    glVertex2d(length, 0);
    glVertex2d(length, 0);
    glVertex2d(length - 0.25 * head * length, 0.09 * head * length);
    glVertex2d(length, 0);
    glVertex2d(length - 0.25 * head * length, -0.09 * head * length);
    glEnd();
    glPopMatrix();
}

void OpenGL::renderArrow(double x, double y, double z, double radius, double rotationY, double angleA,
                         double angleB, double head, double* color) {
    const double rho = std::fabs(radius);
    const double start = radius < 0 ? angleA : angleB;
    const double end = radius < 0 ? angleB : angleA;
    glPushMatrix();
    glTranslated(x, y, z);
    glRotated(rotationY / degree, 0, 1, 0);
    glRotated(start / degree, 0, 0, 1);
    if (color != nullptr) glColor3dv(color);
    renderArc(0, 0, 0, rho, 0, 0, end - start, false, nullptr, 25);
    glBegin(GL_LINE_STRIP);
    glVertex2d(rho - 0.2 * head * rho, -0.2 * head * radius);
    glVertex2d(rho, 0);
    glVertex2d(rho + 0.1 * head * rho, -0.3 * head * radius);
    glEnd();
    glPopMatrix();
}

}  // namespace kelo

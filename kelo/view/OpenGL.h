#pragma once

namespace kelo {

class GLWindow;

// Abstract base of every model view: binds to one window's OpenGL 1.1 context, keeps the camera (pan,
// rotation, zoom, model box, margins and the orthographic view volume made from them), draws one frame
// through render, picks in selection mode, maps values to a five-colour scale and draws arcs and arrows.
// Angles given to the primitives are radians; colours are three doubles in [0, 1], null leaves the current one.
class OpenGL {
public:
    double panX_;          // pixels; positive moves the picture right
    double panY_;          // pixels; positive moves the picture up
    double rotationX_;     // degrees
    double rotationY_;     // degrees
    double zoom_;
    double width_;         // viewport in pixels
    double height_;
    double boxMin_[3];
    double boxMax_[3];
    double centreX_, centreY_, centreZ_;
    double valueMin_;      // colour-scale range
    double valueMax_;
    double marginX_;       // fraction of the view left free around the box
    double marginY_;
    double viewWidth_;     // view volume in model units
    double viewHeight_;
    double viewDepth_;
    double textScale_;     // bitmap-font scale from the viewport width
    GLWindow* window_;     // the bound window, null before create and after destroy

    OpenGL();
    virtual ~OpenGL();
    OpenGL(const OpenGL&) = delete;
    OpenGL& operator=(const OpenGL&) = delete;

    // Binds the view to the window's current context and sets the lighting and clear state; true on failure.
    bool create(GLWindow* window);
    void destroy();
    // Viewport and projection for a size in pixels; a size of 0 or less keeps the stored one.
    void resize(double width, double height);
    // What resize computes, without drawing: the stored size, the text scale, the view volume and centre.
    void viewVolume(double width, double height);
    void paint();
    void renderScene(bool picking);
    // Names of the objects drawn in the size x size pixel square centred at (x, y), y from the top, in
    // drawing order; at most 1023, the rest of the 1024 entries -1.
    void selection(int x, int y, int size, int* names);
    // Colour of a value on the five-colour scale over [valueMin_, valueMax_]; the array is shared and the
    // next call overwrites it.
    double* colorMap(double value, double threshold);
    void renderArc(double x, double y, double z, double radius, double rotationY, double angleStart,
                   double angleEnd, bool filled, double* color, int segments);
    void renderArrow(double x, double y, double z, double length, double rotationY, double rotationZ,
                     double head, double* color);
    void renderArrow(double x, double y, double z, double radius, double rotationY, double angleA,
                     double angleB, double head, double* color);

    virtual void render(bool picking) = 0;

    // The reference length of symbols and texts: the view height or three quarters of the width.
    double referenceLength() const;

protected:
    void ortho(bool flipped);
};

}  // namespace kelo

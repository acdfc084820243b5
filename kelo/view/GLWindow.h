#pragma once

namespace kelo {

// What a view needs of the window it draws into: a current OpenGL 1.1 context with a depth buffer, a way to
// make it current outside a repaint, the end of a frame, and bitmap fonts as display lists. The drawing code
// sees only this, so it stays free of any toolkit.
class GLWindow {
public:
    virtual ~GLWindow() = default;
    // The window holds a usable context.
    virtual bool contextValid() const = 0;
    // Makes the context current for work outside a repaint (picking); release undoes it.
    virtual void bind() = 0;
    virtual void release() = 0;
    // Ends a frame drawn by paint (the window presents its back buffer).
    virtual void present() = 0;
    // Display lists base .. base + 255 drawing the Latin-1 glyphs 0 to 255 with glBitmap, from a font of the
    // given pixel height and weight (400 normal, 700 bold) of the default family.
    virtual void makeFontLists(int height, int weight, unsigned int base) = 0;
};

}  // namespace kelo

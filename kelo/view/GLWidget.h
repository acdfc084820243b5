#pragma once

#include <QOpenGLWidget>

#include <map>
#include <utility>
#include <vector>

#include "kelo/view/GLWindow.h"

namespace kelo {

class OpenGL;

// The window a view draws into: a widget with an OpenGL compatibility-profile context. It binds the view
// when its context is made (or at once, when a view is set on a widget whose context exists), and every
// repaint sizes the view to the widget and paints one frame; without a view it shows a blank page. The view
// is not owned; whoever deletes it first calls destroy and sets another view (or none).
class GLWidget : public QOpenGLWidget, public GLWindow {
    Q_OBJECT

public:
    explicit GLWidget(OpenGL* view, QWidget* parent = nullptr);
    ~GLWidget() override;

    // The surface format every context of the program uses; set it before the application object is made,
    // since the widgets share the global context.
    static void setDefaultFormat();

    // Draws another view from now on (null: none).
    void setView(OpenGL* view);

    // True when the view could not be bound to the context.
    bool createFailed() const { return createFailed_; }

    bool contextValid() const override;
    void bind() override;
    void release() override;
    void present() override;
    void makeFontLists(int height, int weight, unsigned int base) override;

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    // One glyph as glBitmap takes it: rows bottom-up, most significant bit first.
    struct Glyph {
        int columns, rows, advance;
        std::vector<unsigned char> bits;
    };
    struct Font {
        int descent;
        std::vector<Glyph> glyphs;  // byte codes 0 to 255
    };
    // The glyphs of a font, rasterised once per pixel height and weight: the labels rebuild their display
    // lists on every drawing.
    const Font& font(int height, int weight);

    std::map<std::pair<int, int>, Font> fonts_;
    OpenGL* view_;
    bool createFailed_;
    int binds_;
};

}  // namespace kelo

#include "kelo/view/GLWidget.h"

#include <GL/gl.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QOpenGLContext>
#include <QPainter>
#include <QSurfaceFormat>

#include <vector>

#include "kelo/view/OpenGL.h"

namespace kelo {

GLWidget::GLWidget(OpenGL* view, QWidget* parent)
    : QOpenGLWidget(parent), view_(view), createFailed_(false), binds_(0) {}

GLWidget::~GLWidget() = default;

void GLWidget::setDefaultFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    // Without DeprecatedFunctions a newer version request gives a core profile, which draws nothing here.
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setOption(QSurfaceFormat::DeprecatedFunctions);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
}

bool GLWidget::contextValid() const { return context() != nullptr && context()->isValid(); }

void GLWidget::bind() {
    if (binds_++ == 0 && QOpenGLContext::currentContext() != context()) makeCurrent();
}

void GLWidget::release() { --binds_; }

void GLWidget::present() {}

void GLWidget::setView(OpenGL* view) {
    view_ = view;
    createFailed_ = false;
    if (view_ == nullptr || !isValid()) return;
    makeCurrent();
    createFailed_ = view_->create(this);
}

void GLWidget::initializeGL() {
    if (view_ != nullptr) createFailed_ = view_->create(this);
}

void GLWidget::paintGL() {
    if (view_ == nullptr || createFailed_) {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    const double ratio = devicePixelRatioF();
    view_->resize(width() * ratio, height() * ratio);
    view_->paint();
}

const GLWidget::Font& GLWidget::font(int height, int weight) {
    const std::pair<int, int> key(height > 0 ? height : 1, weight >= 700 ? 700 : 400);
    auto found = fonts_.find(key);
    if (found != fonts_.end()) return found->second;
    QFont qfont;
    qfont.setPixelSize(key.first);
    qfont.setWeight(key.second >= 700 ? QFont::Bold : QFont::Normal);
    qfont.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(qfont);
    const int rows = metrics.height() > 0 ? metrics.height() : 1;
    Font made;
    made.descent = metrics.descent();
    for (int c = 0; c < 256; ++c) {
        const QString text(QChar::fromLatin1(static_cast<char>(c)));
        const int advance = c < 32 ? 0 : metrics.horizontalAdvance(text);
        const int columns = advance > 0 ? advance : 1;
        QImage image(columns, rows, QImage::Format_Grayscale8);
        image.fill(0);
        if (c >= 32 && advance > 0) {
            QPainter painter(&image);
            painter.setFont(qfont);
            painter.setPen(Qt::white);
            painter.drawText(0, metrics.ascent(), text);
        }
        const int stride = (columns + 7) / 8;
        Glyph glyph{columns, rows, advance, std::vector<unsigned char>(static_cast<std::size_t>(stride) * rows, 0)};
        for (int y = 0; y < rows; ++y) {
            const uchar* line = image.constScanLine(rows - 1 - y);
            for (int x = 0; x < columns; ++x)
                if (line[x] >= 128) glyph.bits[static_cast<std::size_t>(y) * stride + x / 8] |= 0x80 >> (x % 8);
        }
        made.glyphs.push_back(std::move(glyph));
    }
    return fonts_.emplace(key, std::move(made)).first->second;
}

void GLWidget::makeFontLists(int height, int weight, unsigned int base) {
    const Font& f = font(height, weight);
    // The unpack state is taken when a list is compiled.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int c = 0; c < 256; ++c) {
        const Glyph& glyph = f.glyphs[c];
        glNewList(base + c, GL_COMPILE);
        // A blank glyph is still a 1 x 1 bitmap: an empty one would not move the raster position in a list.
        glBitmap(glyph.columns, glyph.rows, 0, static_cast<GLfloat>(f.descent), static_cast<GLfloat>(glyph.advance), 0,
                 glyph.bits.data());
        glEndList();
    }
}

}  // namespace kelo

#include "moc_GLWidget.cpp"

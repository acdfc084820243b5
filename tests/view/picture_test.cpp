// Whole frames of the library's general scene under Xvfb, checked by pixel counts. With QORWIN_PICTURES set to
// a folder, the frames are also saved there as PNG files to be looked at.
#include <gtest/gtest.h>

#include <QImage>

#include "gl_support.h"
#include "kelo/view/OpenGLFem.h"
#include "view_models.h"

namespace {

using viewtest::blue;
using viewtest::Model;
using viewtest::red;
using viewtest::ViewWindow;

bool black(QColor c) { return c.lightness() < 60; }

// Pixels of a test below the top eighth of the frame, where title and logotype stand.
int below(const QImage& image, bool (*test)(QColor)) {
    return viewtest::pixels(image.copy(0, image.height() / 8, image.width(), image.height() - image.height() / 8), test);
}

class PictureTest : public viewtest::SpanishTexts {};

TEST_F(PictureTest, FrameWithItsMomentDiagram) {
    Model m(2);
    viewtest::portalFrame(m);
    m.title_ = "Pórtico biempotrado";
    m.solve();
    kelo::OpenGLFem view(&m);
    view.drawFlags_ = 4 | 8 | 0x10 | 0x40;
    view.labelFlags_ = 0x20 | 0x10;
    ViewWindow w(view, 800, 600);
    ASSERT_TRUE(w.exposed());
    const QImage plain = w.frame();
    view.drawFlags_ |= 0x1000;
    const QImage diagram = w.frame();
    viewtest::savePicture(diagram, "frame-moment.png");
    EXPECT_EQ(below(plain, blue), 0);
    EXPECT_GT(below(diagram, blue), 1000);  // curves, sign symbols, labels and the ruler
    EXPECT_GT(below(diagram, red), 100);    // loads and reactions
    view.drawFlags_ = 0x1000 | 0x400 | 0x200 | 0x10;
    viewtest::savePicture(w.frame(), "frame-forces.png");
}

// Every support and load symbol of a plane model: supports at points and along a line, point forces and
// moments, concentrated and distributed loads on lines in global and local axes, a temperature increment, a
// lack of fit, the acceleration, a spring and the hinges of a hinged bar.
TEST_F(PictureTest, EverySupportAndLoadSymbol) {
    Model m(2);
    m.title_ = "Apoyos y cargas";
    m.point(0, 0);    // 0 clamped
    m.point(0, 4);    // 1
    m.point(6, 4);    // 2
    m.point(6, 0);    // 3 pinned
    m.point(9, 4);    // 4 roller in X
    m.point(12, 0);   // 5 rotation only
    m.point(12, 4);   // 6 roller in Y
    m.point(14, 0);   // 7
    m.point(18, 0);   // 8
    m.line(0, 1, 3);
    m.line(1, 2, 3);
    m.line(2, 3, 4);
    m.line(2, 4, 3);
    m.line(4, 6, 2);
    m.line(5, 6, 13);
    kelo::Line* ground = m.line(7, 8, 0);
    ground->restrained_.resize(2);
    ground->restrained_[0] = kelo::Vector<bool>(2, false, true);
    m.support(0, {true, true, true});
    m.support(3, {true, true, false});
    m.support(4, {true, false, false});
    m.support(5, {false, false, true});
    m.support(6, {false, true, false});
    m.load(1, {5, 0, 0}, 1);
    m.load(2, {0, 0, -8}, 1);
    m.load(4, {0, -6, 0}, 1);
    m.distributed(m.lines_[1], false, {{0}, {-3}}, 1);
    m.distributed(m.lines_[0], true, {{0, 0, 0}, {2, 4, 2}}, 1);
    m.punctual(m.lines_[3], false, {0, -4, 1.5}, 1);
    m.punctual(m.lines_[3], true, {1, 2, 3, 2.5}, 1, 1);
    m.distributed(ground, true, {{1, 1}, {-2, -1}}, 1);
    m.lines_[2]->temperature_ = kelo::Vector<double>(2, 0.0, 25.0);
    m.lines_[4]->lackOfFit_ = kelo::Vector<double>(2, 0.0, -0.003);
    m.accelerations_.resize(2);
    m.accelerations_[1] = kelo::Vector<double>(2, 0.0, -9.81);
    m.stateShown_ = 1;
    kelo::OpenGLFem view(&m);
    view.labelFlags_ = 0x10;
    ViewWindow w(view, 900, 600);
    ASSERT_TRUE(w.exposed());
    const QImage bare = w.frame();
    view.drawFlags_ = 2 | 4 | 8;
    const QImage symbols = w.frame();
    viewtest::savePicture(symbols, "symbols.png");
    EXPECT_EQ(below(bare, red), 0);
    EXPECT_GT(below(symbols, red), 2000);
    EXPECT_GT(below(symbols, black), below(bare, black) + 500);
}

}  // namespace

// Joints put, changed, deleted and dragged with the mouse on the real drawing, and the view's navigation: presses,
// moves, releases and double clicks sent to the window's OpenGL widget, aimed at grid points through the view's
// own projection.

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kelo/language/Language.h"
#include "kelo/model/Point.h"
#include "kelo/view/GLWidget.h"
#include "kelo/view/OpenGLFemQor.h"
#include "tests/ui/window_test_support.h"
#include "truss/FemQor.h"
#include "ui/FormMain.h"

namespace {

class MouseTest : public WindowTest {
protected:
    // The widget position of a point of the model, as the view projects it.
    QPoint pixelOf(double x, double y) const {
        const kelo::OpenGLFemQor& v = *window_.openGL_;
        const double ratio = window_.glWidget_->devicePixelRatioF();
        const double px = (x - (v.centreX_ - v.viewWidth_ / 2)) / v.viewWidth_ * v.width_;
        const double py = ((v.centreY_ + v.viewHeight_ / 2) - y) / v.viewHeight_ * v.height_;
        return QPoint(static_cast<int>(std::lround(px / ratio)), static_cast<int>(std::lround(py / ratio)));
    }

    // Grid point (column i, row j) of the domain shown, in model units.
    void gridPoint(int i, int j, double& x, double& y) const {
        const kelo::FemQor& m = *window_.fem_;
        x = m.domain_[0][0] + (m.domain_[2][0] - m.domain_[0][0]) * i / m.gridX_;
        y = m.domain_[0][1] + (m.domain_[2][1] - m.domain_[0][1]) * j / m.gridY_;
    }

    QPoint at(int i, int j) const {
        double x, y;
        gridPoint(i, j, x, y);
        return pixelOf(x, y);
    }

    void click(int i, int j, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = {}) {
        QTest::mouseClick(window_.glWidget_, button, keys, at(i, j));
    }

    void tool(QToolButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // The joint of the table at grid point (i, j) of the default 50 x 34 grid, or -1.
    int rowAt(int i, int j) const {
        for (int r = 0; r < window_.coordinates_.rows(); ++r)
            if (std::fabs(window_.coordinates_[r][0] - i / 50.0) < 1e-12 &&
                std::fabs(window_.coordinates_[r][1] - j / 34.0) < 1e-12)
                return r;
        return -1;
    }
};

TEST_F(MouseTest, EachJointToolAddsItsJointWhereClicked) {
    const double u = 260.0 / 7850;
    const struct {
        QToolButton* TFormMain::*button;
        const char* prompt;
        bool fixedX, fixedY;
        double loadX, loadY;
    } cases[] = {
        {&TFormMain::ToolButtonJointNoFixedLoad, "Pinchar un punto para añadir un nudo", false, false, 0, 0},
        {&TFormMain::ToolButtonJointXFixed, "Pinchar un punto para añadir un nudo con el desplazamiento X fijado",
         true, false, 0, 0},
        {&TFormMain::ToolButtonJointYFixed, "Pinchar un punto para añadir un nudo con el desplazamiento Y fijado",
         false, true, 0, 0},
        {&TFormMain::ToolButtonJointAllFixed,
         "Pinchar un punto para añadir un nudo con todos los desplazamientos fijados", true, true, 0, 0},
        // The load tool at -90 degrees with factor 1: (0, -P) in the window's load unit, exactly.
        {&TFormMain::ToolButtonJointLoad, "Pinchar un punto para añadir un nudo con una carga aplicada", false, false,
         0, -u},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt);
        tool(window_.*c.button);
        EXPECT_TRUE((window_.*c.button)->isChecked());
        EXPECT_EQ(window_.information_, c.prompt);
        const int column = 5 + 8 * n, row = 3 + 6 * n;
        click(column, row);
        ++n;
        ASSERT_EQ(window_.coordinates_.rows(), n);
        const int r = rowAt(column, row);
        ASSERT_EQ(r, n - 1);
        EXPECT_EQ(window_.supports_[r][0], c.fixedX);
        EXPECT_EQ(window_.supports_[r][1], c.fixedY);
        EXPECT_EQ(window_.loads_[r][0], c.loadX);
        EXPECT_EQ(window_.loads_[r][1], c.loadY);
        EXPECT_FALSE(window_.movable_[r][0] || window_.movable_[r][1]);
        // The model was rebuilt from the table: the joint stands at the grid point clicked.
        ASSERT_EQ(window_.fem_->points_.size(), n);
        double x, y;
        gridPoint(column, row, x, y);
        EXPECT_NEAR(window_.fem_->points_[r]->coordinates_[0], x, 1e-12);
        EXPECT_NEAR(window_.fem_->points_[r]->coordinates_[1], y, 1e-12);
        EXPECT_TRUE(window_.dataModified_);
        EXPECT_TRUE((window_.*c.button)->isChecked());
    }
    EXPECT_NE(spanishText(window_).find("CARGAS_GLOBALES_PUNTOS\r\n   5   1   0   -0.03312101910828025\r\n"),
              std::string::npos);
    // Releasing the tool asks to drag.
    tool(window_.ToolButtonJointLoad);
    EXPECT_FALSE(window_.ToolButtonJointLoad->isChecked());
    EXPECT_EQ(window_.information_, "Arrastrar un nudo para moverlo");
}

TEST_F(MouseTest, ToolsChangeTheJointTheyAreClickedOn) {
    const double u = 260.0 / 7850;
    // A joint fixed in X gets a load where it is free; angle 0 puts the load along X.
    tool(window_.ToolButtonJointXFixed);
    click(10, 10);
    tool(window_.ToolButtonJointLoad);
    click(10, 10);
    ASSERT_EQ(window_.coordinates_.rows(), 1);
    EXPECT_TRUE(window_.supports_[0][0]);
    EXPECT_EQ(window_.loads_[0][0], 0.0);
    EXPECT_EQ(window_.loads_[0][1], -u);
    click(20, 10);
    window_.EditAngle->setText(QStringLiteral("0"));
    click(20, 10);
    ASSERT_EQ(window_.coordinates_.rows(), 2);
    EXPECT_DOUBLE_EQ(window_.angle_, 0);
    EXPECT_EQ(window_.loads_[1][0], u);
    EXPECT_EQ(window_.loads_[1][1], 0.0);
    // The plain tool makes a loaded, supported joint free and unloaded; the movement tool down gives its flags.
    tool(window_.ToolButtonJointYMovement);
    tool(window_.ToolButtonJointNoFixedLoad);
    click(10, 10);
    EXPECT_FALSE(window_.supports_[0][0] || window_.supports_[0][1]);
    EXPECT_EQ(window_.loads_[0][1], 0.0);
    EXPECT_FALSE(window_.movable_[0][0]);
    EXPECT_TRUE(window_.movable_[0][1]);
    // Right clicks and clicks with a modifier change nothing; nor does a click off the grid.
    const std::string before = spanishText(window_);
    click(30, 30, Qt::RightButton);
    click(30, 30, Qt::LeftButton, Qt::ControlModifier);
    click(30, 30, Qt::LeftButton, Qt::ShiftModifier);
    QTest::mouseClick(window_.glWidget_, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(window_.coordinates_.rows(), 2);
    EXPECT_EQ(spanishText(window_), before);
}

TEST_F(MouseTest, DeleteRemovesAndTheLastDeleteReleasesTheTool) {
    tool(window_.ToolButtonJointAllFixed);
    click(4, 4);
    click(40, 30);
    tool(window_.ToolButtonJointNone);
    EXPECT_EQ(window_.information_, "Pinchar un nudo para borrarlo");
    click(4, 4);
    ASSERT_EQ(window_.coordinates_.rows(), 1);
    EXPECT_EQ(rowAt(40, 30), 0);
    // Nothing within reach: nothing deleted.
    click(25, 17);
    EXPECT_EQ(window_.coordinates_.rows(), 1);
    click(40, 30);
    EXPECT_EQ(window_.coordinates_.rows(), 0);
    EXPECT_EQ(window_.fem_->points_.size(), 0);
    EXPECT_FALSE(window_.ToolButtonJointNone->isChecked());
    EXPECT_TRUE(window_.information_.empty());
    // The release outlasts the rebuilds that follow.
    window_.ClearData(false);
    EXPECT_FALSE(window_.ToolButtonJointNone->isChecked());
}

TEST_F(MouseTest, AJointIsDraggedFromGridPointToGridPointButNeverOntoAnother) {
    tool(window_.ToolButtonJointAllFixed);
    click(10, 10);
    click(20, 10);
    tool(window_.ToolButtonJointAllFixed);   // released: a left drag moves joints
    ASSERT_EQ(window_.jointTool(), TFormMain::ToolNone);
    QTest::mousePress(window_.glWidget_, Qt::LeftButton, {}, at(10, 10));
    EXPECT_EQ(window_.fem_->pointSelected_, 0);
    QTest::mouseMove(window_.glWidget_, at(12, 14));
    EXPECT_EQ(rowAt(12, 14), 0);
    EXPECT_EQ(window_.fem_->pointSelected_, 0);   // the selection survives the rebuild
    // Onto the other joint: nothing moves.
    const std::string before = spanishText(window_);
    QTest::mouseMove(window_.glWidget_, at(20, 10));
    EXPECT_EQ(spanishText(window_), before);
    EXPECT_EQ(rowAt(12, 14), 0);
    EXPECT_EQ(rowAt(20, 10), 1);
    QTest::mouseMove(window_.glWidget_, at(15, 20));
    QTest::mouseRelease(window_.glWidget_, Qt::LeftButton, {}, at(15, 20));
    EXPECT_EQ(rowAt(15, 20), 0);
    EXPECT_EQ(window_.fem_->pointSelected_, -1);
    EXPECT_FALSE(window_.dragging_);
    // Without a joint under the press a left drag pans: right by dx, up by -dy pixels.
    const QPoint start = at(30, 5);
    QTest::mousePress(window_.glWidget_, Qt::LeftButton, {}, start);
    QTest::mouseMove(window_.glWidget_, start + QPoint(40, -25));
    QTest::mouseRelease(window_.glWidget_, Qt::LeftButton, {}, start + QPoint(40, -25));
    const double ratio = window_.glWidget_->devicePixelRatioF();
    EXPECT_DOUBLE_EQ(window_.openGL_->panX_, 40 * ratio);
    EXPECT_DOUBLE_EQ(window_.openGL_->panY_, 25 * ratio);
    EXPECT_EQ(rowAt(15, 20), 0);
}

TEST_F(MouseTest, ZoomAndPanAndTheirReset) {
    kelo::OpenGLFemQor* view = window_.openGL_;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->zoom_, 1);
    // Zoom in twice then out twice by the buttons: back where it started.
    for (QToolButton* button : {window_.ToolButtonZoomIn, window_.ToolButtonZoomIn})
        QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_NEAR(view->zoom_, 1.05 * 1.05, 1e-12);
    for (QToolButton* button : {window_.ToolButtonZoomOut, window_.ToolButtonZoomOut})
        QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_NEAR(view->zoom_, 1, 1e-12);
    window_.MenuZoomIn->trigger();
    EXPECT_NEAR(view->zoom_, 1.05, 1e-12);
    // A right drag up by a tenth of the height zooms in by 1.1; down by as much zooms out by 1.1.
    const int h = window_.glWidget_->height();
    const double ratio = window_.glWidget_->devicePixelRatioF();
    const QPoint middle(window_.glWidget_->width() / 2, h / 2);
    const int tenth = static_cast<int>(std::lround(h / 10.0));
    const double c = tenth * ratio / (h * ratio);
    QTest::mousePress(window_.glWidget_, Qt::RightButton, {}, middle);
    QTest::mouseMove(window_.glWidget_, middle - QPoint(0, tenth));
    QTest::mouseRelease(window_.glWidget_, Qt::RightButton, {}, middle - QPoint(0, tenth));
    EXPECT_NEAR(view->zoom_, 1.05 * (1 + c), 1e-12);
    QTest::mousePress(window_.glWidget_, Qt::RightButton, {}, middle);
    QTest::mouseMove(window_.glWidget_, middle + QPoint(0, tenth));
    QTest::mouseRelease(window_.glWidget_, Qt::RightButton, {}, middle + QPoint(0, tenth));
    EXPECT_NEAR(view->zoom_, 1.05 * (1 + c) / (1 + c), 1e-12);
    // A double click resets zoom and pan; its second press starts no drag.
    view->panX_ = 30;
    QTest::mouseClick(window_.glWidget_, Qt::LeftButton, {}, middle);
    QTest::mouseDClick(window_.glWidget_, Qt::LeftButton, {}, middle);
    EXPECT_EQ(view->zoom_, 1);
    EXPECT_EQ(view->panX_, 0);
    EXPECT_FALSE(window_.dragging_);
    QTest::mouseRelease(window_.glWidget_, Qt::LeftButton, {}, middle);
    // "Zoom todo" does the same.
    view->zoom_ = 3;
    view->panY_ = -12;
    QTest::mouseClick(window_.ToolButtonZoomAll, Qt::LeftButton);
    EXPECT_EQ(view->zoom_, 1);
    EXPECT_EQ(view->panY_, 0);
}

// Dark pixels of the drawing as shown.
int darkPixels(kelo::GLWidget* widget) {
    const QImage picture = widget->grabFramebuffer();
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) dark += qGray(picture.pixel(x, y)) < 160 ? 1 : 0;
    return dark;
}

TEST_F(MouseTest, TheViewSwitchesChangeTheDrawingAndOutlastRebuilds) {
    threeJoints();
    window_.ClearData(true);
    const int all = darkPixels(window_.glWidget_);
    const struct {
        QAction* TFormMain::*item;
        std::function<bool(const TFormMain&)> on;
    } switches[] = {
        {&TFormMain::MenuGrid, [](const TFormMain& w) { return w.fem_->gridShown_ != 0; }},
        {&TFormMain::MenuJoints, [](const TFormMain& w) { return w.fem_->jointsShown_; }},
        {&TFormMain::MenuSupports, [](const TFormMain& w) { return (w.openGL_->drawFlags_ & 4) != 0; }},
        {&TFormMain::MenuLoads, [](const TFormMain& w) { return (w.openGL_->drawFlags_ & 8) != 0; }},
    };
    for (const auto& s : switches) {
        QAction* item = window_.*s.item;
        SCOPED_TRACE(latin1(item->text()));
        ASSERT_TRUE(item->isChecked());
        ASSERT_TRUE(s.on(window_));
        item->trigger();
        EXPECT_FALSE(item->isChecked());
        EXPECT_FALSE(s.on(window_));
        // The drawing holds less ink without the grid, the supports or the load; the three joints are all
        // supported or loaded, so "Nudos" alone takes none of them away.
        if (s.item != &TFormMain::MenuJoints) {
            EXPECT_LT(darkPixels(window_.glWidget_), all);
        }
        // A rebuild keeps the switch.
        window_.EditStress->setText(QStringLiteral("0.5"));
        window_.EditStressExit();
        EXPECT_FALSE(s.on(window_));
        window_.EditStress->setText(QStringLiteral("1"));
        window_.EditStressExit();
        item->trigger();
        EXPECT_TRUE(s.on(window_));
    }
    EXPECT_EQ(darkPixels(window_.glWidget_), all);
}

TEST_F(MouseTest, AfterARunClicksEditNothingUntilAToolRebuilds) {
    threeJoints();
    window_.ClearData(true);
    ASSERT_TRUE(answering(QMessageBox::Ok, [&] { window_.MenuNextClick(); }).empty());
    ASSERT_NE(window_.optimization_, nullptr);
    // The run released the tools; with one down again (No keeps the results), clicks do nothing.
    EXPECT_EQ(window_.jointTool(), TFormMain::ToolNone);
    EXPECT_EQ(answering(QMessageBox::No, [&] { tool(window_.ToolButtonJointNoFixedLoad); }).size(), 1u);
    EXPECT_FALSE(window_.ToolButtonJointNoFixedLoad->isChecked());
    EXPECT_NE(window_.optimization_, nullptr);
    // With no tool down and results shown, a left drag on a joint pans instead of moving it.
    window_.fem_->results_ = true;
    window_.openGL_->panX_ = 0;
    const QPoint joint = pixelOf(0, 0);
    QTest::mousePress(window_.glWidget_, Qt::LeftButton, {}, joint);
    QTest::mouseMove(window_.glWidget_, joint + QPoint(15, 0));
    QTest::mouseRelease(window_.glWidget_, Qt::LeftButton, {}, joint + QPoint(15, 0));
    EXPECT_EQ(window_.coordinates_[0][0], 0);
    EXPECT_GT(window_.openGL_->panX_, 0);
    // Yes: the model is built again without results, and the next click adds.
    EXPECT_EQ(answering(QMessageBox::Yes, [&] { tool(window_.ToolButtonJointNoFixedLoad); }).size(), 1u);
    EXPECT_EQ(window_.optimization_, nullptr);
    click(25, 20);
    EXPECT_EQ(window_.coordinates_.rows(), 4);
    EXPECT_EQ(rowAt(25, 20), 3);
}

TEST_F(MouseTest, TheFirstEditOfAFileAwayFromTheOriginLandsWhereClicked) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("shifted.qor"));
    const std::string text = lines(
        {"PUNTOS", "   1   2   3", "   2   3.5   3", "", "MATERIALES", "   1   YOUNG 210000   DENSIDAD 7850   TENSIÓN 260",
         "", "PROPIEDADES", "   1   0.0001", "", "ELEMENTOS_NODOS", "   ARTICULADO   1   1", "",
         "DESPLAZAMIENTOS_GLOBALES_PUNTOS", "   1   1   0   0", "   2   1   LIBRE   0", "", "CARGAS_GLOBALES_PUNTOS",
         "", "MÉTODO_OPTIMIZACIÓN  COMPLIANCE", "", "RESTRICCIONES_OPTIMIZACIÓN", "   NUEVOS   BORDE   X 2 3.5   Y 3 4",
         "", "ITERACIONES_OPTIMIZACIÓN  100"});
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
    }
    window_.OpenFile(QFile::encodeName(path).toStdString());
    ASSERT_EQ(window_.coordinates_.rows(), 2);
    ASSERT_FALSE(window_.dataModified_);
    ASSERT_DOUBLE_EQ(window_.fem_->domain_[0][0], 2);
    // Two joints in a row: each stands at the fractions of the domain where it was clicked, and so does the
    // model built from the table.
    tool(window_.ToolButtonJointLoad);
    click(25, 34);
    click(10, 17);
    ASSERT_EQ(window_.coordinates_.rows(), 4);
    EXPECT_EQ(rowAt(25, 34), 2);
    EXPECT_EQ(rowAt(10, 17), 3);
    EXPECT_TRUE(window_.dataModified_);
    double x, y;
    gridPoint(10, 17, x, y);
    EXPECT_NEAR(window_.fem_->points_[3]->coordinates_[0], x, 1e-12);
    EXPECT_NEAR(window_.fem_->points_[3]->coordinates_[1], y, 1e-12);
    EXPECT_NEAR(x - window_.fem_->domain_[0][0], 10 / 50.0 * 1.5, 1e-12);
    // The file's largest load is the unit: none here, so a placed load keeps the default unit.
    EXPECT_EQ(window_.loads_[3][1], -260.0 / 7850);
}

}  // namespace

namespace {

TEST_F(MouseTest, TheMouseOverAJointToolTakesTheValueTyped) {
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    window_.EditLength->setFocus();
    window_.EditLength->selectAll();
    QTest::keyClicks(window_.EditLength, QStringLiteral("2"));
    ASSERT_DOUBLE_EQ(window_.length_, 1.5);
    // The pointer comes from the drawing onto the tool.
    QTest::mouseMove(window_.glWidget_);
    QTest::qWait(50);
    QTest::mouseMove(window_.ToolButtonJointLoad);
    QTest::qWait(100);
    EXPECT_DOUBLE_EQ(window_.length_, 2);
    EXPECT_EQ(window_.fem_->domain_[2][0], 2);
    // A value that is no number is shown once, not at every pass of the mouse.
    QTest::mouseMove(window_.glWidget_);
    window_.EditLength->selectAll();
    QTest::keyClick(window_.EditLength, Qt::Key_Backspace);
    const auto boxes = answering(QMessageBox::Ok, [&] {
        for (QToolButton* button : {window_.ToolButtonJointLoad, window_.ToolButtonJointNone, window_.ToolButtonJointLoad}) {
            QTest::mouseMove(window_.glWidget_);
            QTest::qWait(50);
            QTest::mouseMove(button);
            QTest::qWait(100);
        }
        // Nor when the edit is ended afterwards (as the box's taking of the focus, or Enter, ends it).
        QTest::keyClick(window_.EditLength, Qt::Key_Return);
        QTest::qWait(100);
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], kelo::Language::translate("'' no es un valor válido", 0, 0));
    EXPECT_DOUBLE_EQ(window_.length_, 2);
}

}  // namespace

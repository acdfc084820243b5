#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QComboBox>
#include <QPushButton>

#include <cstdlib>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "kelo/core/Allocation.h"
#include "kelo/language/Language.h"
#include "tests/ui/window_test_support.h"
#include "truss/FemQor.h"
#include "truss/Optimization.h"
#include "ui/FormMain.h"

namespace {

const std::string defaultText = lines(
    {"MATERIALES", "   1   YOUNG 210000   DENSIDAD 7850   TENSIÓN 260", "", "PROPIEDADES", "   1   0.0001", "",
     "ELEMENTOS_NODOS", "   ARTICULADO   1   1", "", "MÉTODO_OPTIMIZACIÓN  COMPLIANCE", "",
     "RESTRICCIONES_OPTIMIZACIÓN", "   NUEVOS   BORDE   X 0 1.5   Y 0 1", "", "ITERACIONES_OPTIMIZACIÓN  100"});

TEST_F(WindowTest, StartsWithTheDefaultModelInEnglish) {
    EXPECT_EQ(latin1(window_.windowTitle()), " QOR");
    ASSERT_NE(window_.fem_, nullptr);
    EXPECT_NE(window_.openGL_, nullptr);
    EXPECT_EQ(window_.optimization_, nullptr);
    EXPECT_EQ(window_.coordinates_.rows(), 0);
    EXPECT_EQ(spanishText(window_), defaultText);
    EXPECT_EQ(kelo::Language::language_, 1);
    EXPECT_TRUE(window_.MenuEnglish->isChecked());
    EXPECT_TRUE(window_.ToolButtonEnglish->isChecked());
    EXPECT_TRUE(window_.ToolButtonJointNoMovement->isChecked());
    // The model was parsed from the text and given the run settings: 1.5 x 1 with 50 divisions is 50 x 34.
    EXPECT_EQ(window_.fem_->method_, 1);
    EXPECT_EQ(window_.fem_->iterationLimit_, 100);
    EXPECT_EQ(window_.fem_->gridX_, 50);
    EXPECT_EQ(window_.fem_->gridY_, 34);
    EXPECT_EQ(window_.fem_->stateShown_, 1);
    EXPECT_TRUE(window_.information_.empty());
    EXPECT_TRUE(window_.trace_.empty());
    EXPECT_TRUE(window_.StatusPanel[0]->text().isEmpty());
    EXPECT_EQ(latin1(window_.EditLength->text()), "1.5");
    EXPECT_EQ(latin1(window_.EditAngle->text()), "-90");
    EXPECT_EQ(window_.UpDownStress->value(), 20);
    // The English text carries English keywords and no Spanish ones.
    const std::string english = window_.DataText();
    EXPECT_EQ(english.find("MATERIALES"), std::string::npos);
    EXPECT_EQ(english.find("ITERACIONES_OPTIMIZACIÓN"), std::string::npos);
    // Closing right after start asks nothing.
    EXPECT_TRUE(answering(QMessageBox::No, [&] { EXPECT_TRUE(window_.FormCloseQuery()); }).empty());
}

TEST_F(WindowTest, ThreeJointsGiveTheWorkedText) {
    threeJoints();
    EXPECT_EQ(spanishText(window_), threeJointText);
    // The rebuild parses it: three points, and the selected joint survives.
    window_.fem_->pointSelected_ = 2;
    window_.ClearData(true);
    EXPECT_EQ(window_.fem_->pointSelected_, 2);
    EXPECT_EQ(window_.information_, "Arrastrar un nudo para moverlo");
    // Unsaved joints: closing asks, and No keeps the window.
    const auto asked = answering(QMessageBox::No, [&] { EXPECT_FALSE(window_.FormCloseQuery()); });
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], kelo::Language::translate("Los datos se perderán, ¿desea continuar?", 0, 0));
}

TEST_F(WindowTest, OptionalBlocksAndTheOpenedOrigin) {
    struct Case {
        std::function<void(TFormMain&)> set;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {[](TFormMain& w) { w.stressRatio_ = 0.5; }, "   1   YOUNG 210000   DENSIDAD 7850   TENSIÓN 260 130\r\n"},
        {[](TFormMain& w) { w.crossings_ = -1; }, "\r\n\r\nCRUCES_OPTIMIZACIÓN  ILIMITADOS\r\n"},
        {[](TFormMain& w) { w.redundancy_ = 3; }, "\r\n\r\nHIPERESTATICIDAD_OPTIMIZACIÓN  3\r\n"},
        {[](TFormMain& w) { w.distance_ = 0.25; }, "\r\n\r\nDISTANCIA_OPTIMIZACIÓN  0.25\r\n"},
        {[](TFormMain& w) { w.geometryIterations_ = 4; }, "\r\n\r\nITERACIONES_GEOMETRÍA_OPTIMIZACIÓN  4\r\n"},
        {[](TFormMain& w) { w.symmetryKind_ = 7; }, "\r\n\r\nSIMETRÍA_OPTIMIZACIÓN  -X0 Y0\r\n"},
        {[](TFormMain& w) { w.movable_[0][0] = true; }, "   1   BORDE   X 0 1.5\r\n"},
        {[](TFormMain& w) { w.loads_[2][1] = -0.5; }, "   3   1   0   -0.5\r\n"},
        // Data as opened, with a domain that starts at (2, 3): every coordinate and clause is shifted.
        {[](TFormMain& w) {
             w.dataModified_ = false;
             w.origin_ = kelo::Vector<double>(2, 2.0, 3.0);
         },
         "   2   3.5   3\r\n"},
        {[](TFormMain& w) {
             w.dataModified_ = false;
             w.origin_ = kelo::Vector<double>(2, 2.0, 3.0);
         },
         "   3   BORDE   Y 3 4\r\n   NUEVOS   BORDE   X 2 3.5   Y 3 4\r\n"},
    };
    for (const Case& c : cases) {
        threeJoints();
        c.set(window_);
        const std::string text = spanishText(window_);
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.expected << "\n" << text;
        window_.ResetData();
    }
    // A joint with no fixed component and no load gets no line in those blocks.
    threeJoints();
    window_.supports_[1][1] = false;
    window_.loads_[2][1] = 0;
    const std::string text = spanishText(window_);
    EXPECT_EQ(text.find("   2   1   LIBRE"), std::string::npos);
    EXPECT_NE(text.find("DESPLAZAMIENTOS_GLOBALES_PUNTOS\r\n   1   1   0   0\r\n\r\n"), std::string::npos);
    EXPECT_NE(text.find("CARGAS_GLOBALES_PUNTOS\r\n\r\nMÉTODO"), std::string::npos);
}

TEST_F(WindowTest, ParameterEditsClampAndRebuild) {
    kelo::FemQor* before = window_.fem_;
    // Unchanged: no rebuild.
    window_.EditLengthExit();
    EXPECT_EQ(window_.fem_, before);
    window_.EditLength->setText(QStringLiteral("25"));
    window_.EditLengthExit();
    EXPECT_EQ(latin1(window_.EditLength->text()), "20");
    EXPECT_EQ(window_.UpDownLength->value(), 200);
    EXPECT_DOUBLE_EQ(window_.length_, 20);
    EXPECT_NE(spanishText(window_).find("   NUEVOS   BORDE   X 0 20   Y 0 1\r\n"), std::string::npos);
    // The model was rebuilt from the new text: a 20 x 1 domain with grid 50 gets 50 x 4 divisions (2.5 rounds to 3).
    EXPECT_EQ(window_.fem_->gridX_, 50);
    EXPECT_EQ(window_.fem_->gridY_, 4);

    window_.EditStress->setText(QStringLiteral("0"));
    window_.EditStressExit();
    EXPECT_EQ(latin1(window_.EditStress->text()), "0.05");
    EXPECT_EQ(window_.UpDownStress->value(), 1);
    EXPECT_NE(spanishText(window_).find("TENSIÓN 260 13\r\n"), std::string::npos);

    // The load factor and angle only store their values.
    before = window_.fem_;
    window_.EditLoad->setText(QStringLiteral("12"));
    window_.EditLoadExit();
    window_.EditAngle->setText(QStringLiteral("-200"));
    window_.EditAngleExit();
    EXPECT_EQ(window_.fem_, before);
    EXPECT_DOUBLE_EQ(window_.loadFactor_, 10);
    EXPECT_DOUBLE_EQ(window_.angle_, -180);
    EXPECT_EQ(latin1(window_.EditAngle->text()), "-180");
    // Stepping the angle down from a typed value off the 15-degree steps lands on one, toward zero.
    for (const auto& c : {std::pair<const char*, const char*>{"20", "15"}, {"-20", "-15"}}) {
        window_.EditAngle->setText(QString::fromLatin1(c.first));
        window_.EditAngleExit();
        window_.UpDownAngle->stepDown();
        EXPECT_EQ(latin1(window_.EditAngle->text()), c.second) << c.first;
        EXPECT_EQ(window_.UpDownAngle->value(), std::atoi(c.second));
    }

    const struct {
        QLineEdit* edit;
        const char* typed;
        const char* shown;
    } integers[] = {{window_.EditIterations, "0", "1"},
                    {window_.EditIterations, "5000", "999"},
                    {window_.EditGrid, "1", "2"},
                    {window_.EditGrid, "7", "7"}};
    for (const auto& c : integers) {
        c.edit->setText(QString::fromLatin1(c.typed));
        if (c.edit == window_.EditIterations) window_.EditIterationsExit();
        else window_.EditGridExit();
        EXPECT_EQ(latin1(c.edit->text()), c.shown) << c.typed;
    }
    EXPECT_EQ(window_.fem_->iterationLimit_, 999);
    EXPECT_EQ(window_.grid_, 7);
    EXPECT_EQ(window_.fem_->gridX_, 8);   // the model receives even counts

    // Symmetry reaches the model through the regenerated text and the copied bits.
    window_.ComboBoxSymmetryChange(5);
    EXPECT_EQ(window_.fem_->symmetryX_, 1);
    EXPECT_EQ(window_.fem_->symmetryY_, 4);
    EXPECT_NE(spanishText(window_).find("SIMETRÍA_OPTIMIZACIÓN  X0 Y0"), std::string::npos);

    // Defaults restore the parameters and rebuild.
    window_.ButtonDefaultClick();
    EXPECT_EQ(spanishText(window_), defaultText);
    EXPECT_EQ(latin1(window_.EditLength->text()), "1.5");
    EXPECT_EQ(window_.fem_->symmetryX_, 0);
}

TEST_F(WindowTest, AnInvalidValueIsReportedWithTheTypedText) {
    const struct {
        QLineEdit* edit;
        const char* typed;
    } cases[] = {{window_.EditLength, ""}, {window_.EditStress, "1..5"}, {window_.EditIterations, ""}};
    for (const auto& c : cases) {
        const double length = window_.length_;
        c.edit->setText(QString::fromLatin1(c.typed));
        const auto shown = answering(QMessageBox::Ok, [&] {
            if (c.edit == window_.EditLength) window_.EditLengthExit();
            else if (c.edit == window_.EditStress) window_.EditStressExit();
            else window_.EditIterationsExit();
        });
        ASSERT_EQ(shown.size(), 1u) << c.typed;
        EXPECT_EQ(shown[0],
                  kelo::Language::translate("'" + std::string(c.typed) + "' no es un valor válido", 0, 0));
        EXPECT_EQ(latin1(c.edit->text()), c.typed);
        EXPECT_DOUBLE_EQ(window_.length_, length);
        EXPECT_TRUE(window_.information_.empty());
    }
}

TEST_F(WindowTest, StatusPanelsMessagesAndEnabling) {
    window_.MessageError("Aviso en optimización: No se encuentra una nueva topología mejor", 2);
    EXPECT_EQ(window_.information_, "Aviso en optimización: No se encuentra una nueva topología mejor");
    EXPECT_EQ(latin1(window_.StatusPanel[0]->text()),
              kelo::Language::translate("Aviso en optimización: No se encuentra una nueva topología mejor", 0, 0));
    window_.MessageTrace("Iteración=0, nudos=3");
    for (int kind : {7, -1}) {
        EXPECT_TRUE(answering(QMessageBox::Ok, [&] { window_.MessageError("Error en datos: x", kind); }).empty());
        EXPECT_EQ(window_.information_, "Aviso en optimización: No se encuentra una nueva topología mejor");
        EXPECT_EQ(window_.trace_, "Iteración=0, nudos=3");
    }
    const auto boxes = answering(QMessageBox::Ok, [&] { window_.MessageError("Error en datos: x", 3); });
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(window_.information_.empty());
    EXPECT_TRUE(window_.StatusPanel[0]->text().isEmpty());

    // The clock panel at 130 pixels (it grows to fit its text where the font needs more).
    const int clock = window_.StatusPanel[2]->width();
    window_.StatusPanel[2]->setFixedWidth(130);
    window_.layoutStatus(1000);
    EXPECT_EQ(window_.StatusPanel[0]->width(), 408);
    EXPECT_EQ(window_.StatusPanel[1]->maximumWidth(), 462);
    window_.StatusPanel[2]->setFixedWidth(clock);

    // The clock panel, month first while English is selected.
    window_.MessageTime();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                    .match(window_.StatusPanel[2]->text())
                    .hasMatch());

    // Disabling and enabling again keeps the down states of the check tool buttons.
    window_.ToolButtonJointLoad->setChecked(true);
    window_.ToolButtonJointNoMovement->setChecked(false);
    window_.ToolButtonJointYMovement->setChecked(true);
    window_.DisableMenusButtons();
    EXPECT_FALSE(window_.ToolButtonOptimize->isEnabled());
    EXPECT_FALSE(window_.EditLength->isEnabled());
    EXPECT_FALSE(window_.MenuFile->menuAction()->isEnabled());
    window_.ToolButtonJointLoad->setChecked(false);
    window_.EnableMenusButtons();
    EXPECT_TRUE(window_.ToolButtonJointLoad->isChecked());
    EXPECT_TRUE(window_.ToolButtonJointYMovement->isChecked());
    EXPECT_FALSE(window_.ToolButtonJointNoMovement->isChecked());
    EXPECT_TRUE(window_.ToolButtonOptimize->isEnabled());
    // Without joints there is nothing to save; modified data cannot take results back.
    EXPECT_FALSE(window_.MenuSaveAs->isEnabled());
    EXPECT_FALSE(window_.MenuRecuperateResults->isEnabled());
    EXPECT_FALSE(window_.MenuSaveResults->isEnabled());

    // The cursor stack: an unmatched restore changes nothing.
    window_.ResumeCursor();
    window_.SaveCursor(QCursor(Qt::BusyCursor));
    EXPECT_EQ(window_.cursors_.size(), 1);
    window_.ResumeCursor();
    EXPECT_EQ(window_.cursors_.size(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Resizing does not make the window grow on its own.
    window_.resize(1000, 700);
    QTest::qWait(50);
    EXPECT_EQ(window_.width(), 1000);
    window_.resize(800, 600);
    QTest::qWait(50);
    EXPECT_EQ(window_.width(), 800);
    window_.resize(1000, 700);
    QTest::qWait(50);
    savePicture(window_.grab().toImage(), "window.png");
}

}  // namespace

namespace {

class RunTest : public WindowTest {};

TEST_F(RunTest, OptimizeRunsAndStoresIterations) {
    threeJoints();
    window_.EditIterations->setText(QStringLiteral("3"));
    window_.EditIterationsExit();
    window_.ClearData(true);
    EXPECT_EQ(window_.fem_->iterationLimit_, 3);
    std::vector<std::string> boxes = answering(QMessageBox::Ok, [&] { window_.MenuOptimizeClick(); });
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? std::string() : boxes[0]);
    ASSERT_NE(window_.optimization_, nullptr);
    EXPECT_GT(window_.fem_->iterationsStored_, 0);
    EXPECT_TRUE(window_.fem_->stopped_);
    EXPECT_EQ(window_.trace_.rfind("Iteración=", 0), 0u) << window_.trace_;
    EXPECT_TRUE(window_.information_ == "Optimización terminada" || window_.information_ == "Optimización pausada" ||
                window_.information_.rfind("Aviso", 0) == 0)
        << window_.information_;
    EXPECT_EQ(latin1(window_.ToolButtonOptimize->toolTip()), kelo::Language::translate("Optimizar", 0, 0));
    EXPECT_TRUE(window_.EditLength->isEnabled());
    EXPECT_TRUE(window_.MenuSaveResults->isEnabled());
    QTest::qWait(50);
    savePicture(window_.grab().toImage(), "run.png");
    // Browsing: First shows the first stored iteration.
    window_.MenuFirstClick();
    EXPECT_EQ(window_.fem_->iterationShown_, 0);
    // Unsaved results: the defaults ask first, and No keeps them.
    const auto asked = answering(QMessageBox::No, [&] { window_.ButtonDefaultClick(); });
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(window_.optimization_, nullptr);
}

TEST_F(RunTest, ChecksRefuseARunAndRebuild) {
    struct Case {
        std::function<void(TFormMain&)> set;
        const char* message;
    };
    const std::vector<Case> cases = {
        {[](TFormMain& w) {
             w.coordinates_.resize(1, 2);
             w.supports_.resize(1, 2);
             w.loads_.resize(1, 2);
             w.movable_.resize(1, 2);
         },
         "Error en datos: Debe haber al menos dos puntos definidos"},
        {[](TFormMain& w) { w.supports_[0][0] = false; }, "Error en datos: No hay ningún desplazamiento X fijado"},
        {[](TFormMain& w) { w.supports_[0][1] = false; }, "Error en datos: Debe haber al menos tres desplazamientos fijados"},
        {[](TFormMain& w) { w.loads_[2][1] = 0; }, "Error en datos: No hay ninguna carga aplicada"},
        {[](TFormMain& w) {
             for (int i = 0; i < 3; ++i) w.movable_[i][0] = true;
         },
         "Error en datos: No hay ninguna coordenada X fijada"},
    };
    for (const Case& c : cases) {
        threeJoints();
        c.set(window_);
        window_.ClearData(true);
        const auto boxes = answering(QMessageBox::Ok, [&] { window_.MenuOptimizeClick(); });
        ASSERT_EQ(boxes.size(), 1u) << c.message;
        EXPECT_EQ(boxes[0], kelo::Language::translate(c.message, 0, 0));
        EXPECT_EQ(window_.optimization_, nullptr);
        EXPECT_TRUE(window_.fem_->stopped_);
        EXPECT_TRUE(window_.EditLength->isEnabled());
        window_.ResetData();
    }
}

}  // namespace

namespace {

TEST_F(RunTest, NextOnAFreshModelRunsOneStep) {
    threeJoints();
    window_.ClearData(true);
    // The Pause key only asks the next run to stop after one step.
    window_.FormShortCut(Qt::Key_Pause);
    EXPECT_TRUE(window_.fem_->singleStep_);
    window_.fem_->singleStep_ = false;
    const auto boxes = answering(QMessageBox::Ok, [&] { window_.MenuNextClick(); });
    EXPECT_TRUE(boxes.empty());
    ASSERT_NE(window_.optimization_, nullptr);
    EXPECT_FALSE(window_.fem_->singleStep_);
    EXPECT_FALSE(window_.fem_->finished_);
    const int stored = window_.fem_->iterationsStored_;
    EXPECT_GT(stored, 0);
    EXPECT_LT(window_.optimization_->iteration_, 100);
    // Back to the first one, then Next only moves forward through the stored iterations.
    window_.MenuFirstClick();
    window_.MenuNextClick();
    EXPECT_EQ(window_.fem_->iterationShown_, std::min(1, stored - 1));
    EXPECT_EQ(window_.fem_->iterationsStored_, stored);
}

}  // namespace

namespace {

TEST_F(WindowTest, StartSizeAndFileAssociation) {
    const QSize screen = QGuiApplication::primaryScreen()->size();
    if (screen == QSize(1280, 1024)) {
        // 80 % of the height; the width is held to 4:3 of it unless 80 % of the screen width is less.
        EXPECT_EQ(window_.height(), 819);
        EXPECT_EQ(window_.width(), 1024);
    }
    const QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    QFile mime(data + QStringLiteral("/mime/packages/qorwin.xml"));
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    EXPECT_TRUE(mime.readAll().contains("<glob pattern=\"*.qor\"/>"));
    QFile entry(data + QStringLiteral("/applications/qorwin.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray desktop = entry.readAll();
    EXPECT_TRUE(desktop.contains("MimeType=application/x-qor;"));
    EXPECT_TRUE(desktop.contains("\" %f\n"));
}

}  // namespace

namespace {

TEST_F(WindowTest, TheToolBarsAndTheStatusPanelsFitTheWindowAtItsStartSize) {
    window_.resize(1024, 819);
    QTest::qWait(50);
    // Every tool button shows its picture, none is hidden behind the bar's overflow button.
    int buttons = 0;
    for (QToolButton* button : window_.ToolBarUp->findChildren<QToolButton*>()) {
        if (QString::fromLatin1(button->metaObject()->className()) == QStringLiteral("QToolBarExtension")) {
            EXPECT_FALSE(button->isVisible());
            continue;
        }
        ++buttons;
        EXPECT_TRUE(button->isVisible()) << latin1(button->toolTip());
        EXPECT_FALSE(button->icon().isNull()) << latin1(button->toolTip());
        EXPECT_LE(button->mapTo(&window_, QPoint(button->width(), 0)).x(), window_.width());
    }
    EXPECT_EQ(buttons, 25);
    for (QWidget* control : std::initializer_list<QWidget*>{window_.EditLength, window_.EditGrid, window_.UpDownGrid,
                                                            window_.ComboBoxSymmetry, window_.ButtonDefault}) {
        EXPECT_TRUE(control->isVisible());
        EXPECT_LE(control->mapTo(&window_, QPoint(control->width(), 0)).x(), window_.width());
    }
    // A trace longer than its panel is cut there: it never runs into the clock, which stays in the window.
    window_.MessageTrace("Iteración=999, nudos=999, barras=999, masa=123.456789, tiempo=12345.67 "
                         "Iteración=999, nudos=999, barras=999, masa=123.456789, tiempo=12345.67");
    QTest::qWait(50);
    const QRect trace(window_.StatusPanel[1]->mapTo(&window_, QPoint(0, 0)), window_.StatusPanel[1]->size());
    const QRect clock(window_.StatusPanel[2]->mapTo(&window_, QPoint(0, 0)), window_.StatusPanel[2]->size());
    EXPECT_LT(trace.right(), clock.left());
    EXPECT_LE(clock.right(), window_.width());
    EXPECT_GE(clock.width(), window_.StatusPanel[2]->fontMetrics().horizontalAdvance(window_.StatusPanel[2]->text()));
}

}  // namespace

namespace {

// A click on the upper or lower arrow of an up-down, as the mouse gives it: the step on the press, the edit's
// rule on the release.
void stepUpDown(UpDown* upDown, bool up) {
    QStyleOptionSpinBox option;
    option.initFrom(upDown);
    option.subControls = QStyle::SC_All;
    option.buttonSymbols = upDown->buttonSymbols();
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const QRect arrow = upDown->style()->subControlRect(QStyle::CC_SpinBox, &option,
                                                        up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown, upDown);
    QTest::mouseClick(upDown, Qt::LeftButton, {}, arrow.center());
}

TEST_F(WindowTest, AnUpDownOutOfStepWithItsEditIsBroughtBackToIt) {
    struct Case {
        QLineEdit* edit;
        UpDown* upDown;
        const char* typed;   // typed into the edit, not taken
        bool up;
        const char* shown;   // the edit afterwards
        int position;
        std::function<double(const TFormMain&)> value;
        double expected;
    };
    const std::vector<Case> cases = {
        // In step: the arrow moves a step and the release takes it.
        {window_.EditLength, window_.UpDownLength, "1.5", true, "1.6", 16,
         [](const TFormMain& w) { return w.length_; }, 1.6},
        {window_.EditLength, window_.UpDownLength, "1.6", false, "1.5", 15,
         [](const TFormMain& w) { return w.length_; }, 1.5},
        {window_.EditStress, window_.UpDownStress, "1", false, "0.95", 19,
         [](const TFormMain& w) { return w.stressRatio_; }, 0.95},
        // More than a step above the new position: refused, the edit shows the up-down's value again.
        {window_.EditLength, window_.UpDownLength, "5", true, "1.5", 15,
         [](const TFormMain& w) { return w.length_; }, 1.5},
        {window_.EditLoad, window_.UpDownLoad, "9", true, "1", 10, [](const TFormMain& w) { return w.loadFactor_; },
         1},
        {window_.EditStress, window_.UpDownStress, "", false, "0.95", 19,
         [](const TFormMain& w) { return w.stressRatio_; }, 0.95},
        // Below the new position: a step up from there is a single step.
        {window_.EditLoad, window_.UpDownLoad, "0.5", true, "1.1", 11, [](const TFormMain& w) { return w.loadFactor_; },
         1.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.up ? " up" : " down"));
        c.edit->setText(QString::fromLatin1(c.typed));
        EXPECT_TRUE(answering(QMessageBox::Ok, [&] { stepUpDown(c.upDown, c.up); }).empty());
        EXPECT_EQ(latin1(c.edit->text()), c.shown);
        EXPECT_EQ(c.upDown->value(), c.position);
        EXPECT_NEAR(c.value(window_), c.expected, 1e-12);
    }
}

// Memory that runs out while a new value rebuilds the model is told as the memory error, and the window keeps
// its joints and goes on once memory is there again.
TEST_F(WindowTest, MemoryThatRunsOutInARebuildIsToldAndTheJointsStay) {
    // A field of 20 x 10 joints, two supports and a load: its ground structure has thousands of bars.
    TFormMain& w = window_;
    const int n = 200;
    w.coordinates_.resize(n, 2);
    w.supports_.resize(n, 2, false);
    w.loads_.resize(n, 2, 0.0);
    w.movable_.resize(n, 2, false);
    for (int i = 0; i < n; ++i) {
        w.coordinates_[i][0] = (i % 20) / 19.0;
        w.coordinates_[i][1] = (i / 20) / 9.0;
        for (int k = 0; k < 2; ++k) {
            w.supports_[i][k] = false;
            w.loads_[i][k] = 0;
            w.movable_[i][k] = false;
        }
    }
    w.supports_[0][0] = w.supports_[0][1] = w.supports_[19][1] = true;
    w.loads_[190][1] = -w.loadUnit_;
    w.ClearData(true);
    ASSERT_EQ(w.fem_->points_.size(), n);
    const int bars = w.fem_->elements_.size();
    ASSERT_GT(bars, 8192);

    kelo::Language::language_ = 0;
    std::vector<std::string> boxes;
    {
        // No single request above 64 KiB: the list of the ground structure's bars cannot grow that far.
        kelo::AllocationLimit limit(64 * 1024);
        boxes = answering(QMessageBox::Ok, [&] {
            w.EditLength->setText(QStringLiteral("2"));
            w.EditLengthExit();
        });
    }
    kelo::Language::language_ = 1;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Error en asignación de memoria: ", 0), 0u) << boxes[0];
    EXPECT_EQ(w.coordinates_.rows(), n);
    EXPECT_EQ(w.loads_[190][1], -w.loadUnit_);
    EXPECT_TRUE(w.EditLength->isEnabled());
    // With memory again, the next value rebuilds the whole model.
    EXPECT_TRUE(answering(QMessageBox::Ok, [&] {
                    w.EditLength->setText(QStringLiteral("1.5"));
                    w.EditLengthExit();
                }).empty());
    EXPECT_EQ(w.fem_->points_.size(), n);
    EXPECT_EQ(w.fem_->elements_.size(), bars);
}

TEST_F(WindowTest, AnUpDownAsksBeforeResultsAreLost) {
    threeJoints();
    window_.ClearData(true);
    ASSERT_TRUE(answering(QMessageBox::Ok, [&] { window_.MenuNextClick(); }).empty());
    ASSERT_NE(window_.optimization_, nullptr);
    // No: the edit keeps its value, the up-down goes back to it, the results stay.
    EXPECT_EQ(answering(QMessageBox::No, [&] { stepUpDown(window_.UpDownLength, true); }).size(), 1u);
    EXPECT_EQ(latin1(window_.EditLength->text()), "1.5");
    EXPECT_EQ(window_.UpDownLength->value(), 15);
    EXPECT_NE(window_.optimization_, nullptr);
    // The load factor asks nothing and keeps the results.
    EXPECT_TRUE(answering(QMessageBox::No, [&] { stepUpDown(window_.UpDownLoad, true); }).empty());
    EXPECT_DOUBLE_EQ(window_.loadFactor_, 1.1);
    EXPECT_NE(window_.optimization_, nullptr);
    // Yes: the new ratio rebuilds without the results.
    EXPECT_EQ(answering(QMessageBox::Yes, [&] { stepUpDown(window_.UpDownStress, false); }).size(), 1u);
    EXPECT_DOUBLE_EQ(window_.stressRatio_, 0.95);
    EXPECT_EQ(window_.optimization_, nullptr);
}

}  // namespace

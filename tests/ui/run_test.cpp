// Run control as a user meets it: the Optimize button as the pause button and the only control left during a
// run, failures inside a run and inside the browsing commands, results of a run cut short by the optimizer's
// warning, the question asked when a control that rebuilds gets the focus, and a click that ends an edit.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kelo/core/Error.h"
#include "kelo/language/Language.h"
#include "tests/ui/window_test_support.h"
#include "truss/FemQor.h"
#include "truss/Optimization.h"
#include "ui/FormMain.h"

namespace {

std::string translated(const std::string& text) { return kelo::Language::translate(text, 0, 0); }

// Puts a step of the test into the optimization's repaint hook for as long as it lives; the window's own
// repaint still runs first.
class DrawHook {
public:
    explicit DrawHook(std::function<void(kelo::Optimization&)> step) : saved_(kelo::Optimization::hooks_.drawOptimization) {
        auto window = saved_;
        kelo::Optimization::hooks_.drawOptimization = [window, step](kelo::Optimization& o) {
            if (window) window(o);
            step(o);
        };
    }
    ~DrawHook() { kelo::Optimization::hooks_.drawOptimization = saved_; }

private:
    std::function<void(kelo::Optimization&)> saved_;
};

// The enabled controls of the tool bars and the menu bar.
std::vector<QWidget*> enabledControls(TFormMain& w) {
    std::vector<QWidget*> enabled;
    for (QToolBar* bar : {w.ToolBarUp, w.ToolBarDown})
        for (QWidget* widget : bar->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                                 qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
                                 qobject_cast<QComboBox*>(widget);
            if (control && widget->parentWidget() == bar && widget->isVisible() && widget->isEnabled())
                enabled.push_back(widget);
        }
    for (QAction* top : w.menuBar()->actions())
        if (top->isEnabled()) enabled.push_back(w.menuBar());
    return enabled;
}

// Two supports on the lower edge and a load between them: a run that goes on for many iterations.
class RunControlTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        TFormMain& w = window_;
        w.coordinates_ = kelo::Matrix<double>(3, 2, 0.0, 0.0, 1.0, 0.0, 0.5, 0.0);
        w.supports_ = kelo::Matrix<bool>(3, 2, true, true, false, true, false, false);
        w.loads_ = kelo::Matrix<double>(3, 2, 0.0, 0.0, 0.0, 0.0, 0.0, -w.loadUnit_);
        w.movable_ = kelo::Matrix<bool>(3, 2, false);
        // A run that no pause stops ends soon.
        w.EditIterations->setText(QStringLiteral("25"));
        w.EditIterationsExit();
        w.ClearData(true);
        // Keys and clicks reach an active window, as the user's do.
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
};

TEST_F(RunControlTest, DuringARunOnlyThePauseButtonIsEnabledAndItPauses) {
    const struct {
        const char* how;
        std::function<void(TFormMain&)> pause;
    } cases[] = {
        {"button", [](TFormMain& w) { QTest::mouseClick(w.ToolButtonOptimize, Qt::LeftButton); }},
        {"F9",
         [](TFormMain& w) {
             QTest::keyClick(&w, Qt::Key_F9);
             QTest::qWait(300);   // the button's click follows the key
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        window_.ClearData(false);
        bool paused = false;
        {
            DrawHook hook([&](kelo::Optimization& o) {
                if (paused || o.iteration_ < 1) return;
                paused = true;
                const std::vector<QWidget*> enabled = enabledControls(window_);
                ASSERT_EQ(enabled.size(), 1u);
                EXPECT_EQ(enabled[0], window_.ToolButtonOptimize);
                EXPECT_EQ(latin1(window_.ToolButtonOptimize->toolTip()), translated("Pausa"));
                EXPECT_EQ(latin1(window_.ToolButtonOptimize->toolTip()), "Pause");
                EXPECT_FALSE(window_.FormCloseQuery());
                c.pause(window_);
                EXPECT_TRUE(window_.fem_->stop_);
                // The button reads Optimize at once, and waits for the run to come back.
                EXPECT_EQ(latin1(window_.ToolButtonOptimize->toolTip()), translated("Optimizar"));
                EXPECT_FALSE(window_.ToolButtonOptimize->isEnabled());
                EXPECT_FALSE(window_.EditLength->isEnabled());
            });
            ASSERT_TRUE(answering(QMessageBox::Ok, [&] { window_.MenuOptimizeClick(); }).empty());
        }
        ASSERT_TRUE(paused);
        EXPECT_EQ(window_.information_, "Optimización pausada");
        EXPECT_FALSE(window_.fem_->finished_);
        EXPECT_LT(window_.optimization_->iteration_, 25);
        EXPECT_GT(enabledControls(window_).size(), 20u);
        EXPECT_EQ(latin1(window_.ToolButtonOptimize->toolTip()), translated("Optimizar"));
        EXPECT_TRUE(window_.ToolButtonOptimize->shortcut().isEmpty());
    }
}

TEST_F(RunControlTest, AFailureAfterAPauseRequestLeavesARunThatGoesOn) {
    int stored = 0;
    {
        bool failed = false;
        DrawHook hook([&](kelo::Optimization& o) {
            if (failed || o.iteration_ < 1) return;
            failed = true;
            o.model_->stop_ = true;   // a pause asked for, then the failure before it is honoured
            throw kelo::Error("Error en datos: fallo", 3);
        });
        const auto boxes = answering(QMessageBox::Ok, [&] { window_.MenuOptimizeClick(); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], translated("Error en datos: fallo"));
    }
    ASSERT_NE(window_.optimization_, nullptr);
    EXPECT_FALSE(window_.fem_->stop_);
    EXPECT_TRUE(window_.fem_->stopped_);
    stored = window_.fem_->iterationsStored_;
    EXPECT_GT(stored, 0);
    EXPECT_TRUE(window_.EditLength->isEnabled());
    // Next runs one more step, and Optimize goes on from there.
    ASSERT_TRUE(answering(QMessageBox::Ok, [&] { window_.MenuNextClick(); }).empty());
    EXPECT_EQ(window_.fem_->iterationsStored_, stored + 1);
    window_.EditIterations->setText(QStringLiteral("4"));
    window_.EditIterationsExit();
    answering(QMessageBox::Ok, [&] { window_.MenuOptimizeClick(); });
    EXPECT_GT(window_.fem_->iterationsStored_, stored + 1);
}

TEST_F(RunControlTest, AWarningThatEndsARunLeavesItsResultsToBeAskedFor) {
    ASSERT_TRUE(answering(QMessageBox::Ok, [&] { window_.MenuNextClick(); }).empty());
    // As after saving them: the results in the window are safe.
    window_.resultsUnsaved_ = false;
    const int stored = window_.fem_->iterationsStored_;
    {
        DrawHook hook([&](kelo::Optimization& o) {
            if (o.model_->iterationsStored_ > stored)
                throw kelo::Error("Aviso en optimización: No se encuentra una nueva topología mejor", 2);
        });
        EXPECT_TRUE(answering(QMessageBox::Ok, [&] { window_.MenuOptimizeClick(); }).empty());
    }
    EXPECT_EQ(window_.information_, "Aviso en optimización: No se encuentra una nueva topología mejor");
    EXPECT_GT(window_.fem_->iterationsStored_, stored);
    EXPECT_TRUE(window_.resultsUnsaved_);
    // Clear asks before the new iterations are lost; No keeps them.
    const auto asked = answering(QMessageBox::No, [&] { window_.MenuClearClick(); });
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], translated("Los resultados se perderán, ¿desea continuar?"));
    EXPECT_NE(window_.optimization_, nullptr);
}

TEST_F(RunControlTest, TheBrowsingButtonsShowTheirFailures) {
    window_.EditIterations->setText(QStringLiteral("3"));
    window_.EditIterationsExit();
    ASSERT_TRUE(answering(QMessageBox::Ok, [&] { window_.MenuOptimizeClick(); }).empty());
    ASSERT_GE(window_.fem_->iterationsStored_, 3);
    const struct {
        QToolButton* TFormMain::*button;
        int shownBefore;
    } cases[] = {{&TFormMain::ToolButtonFirst, 2},
                 {&TFormMain::ToolButtonPrevious, 2},
                 {&TFormMain::ToolButtonNext, 0},
                 {&TFormMain::ToolButtonLast, 0}};
    for (const auto& c : cases) {
        window_.fem_->iterationShown_ = c.shownBefore;
        DrawHook hook([](kelo::Optimization&) { throw std::runtime_error("out of order"); });
        const auto boxes = answering(QMessageBox::Ok, [&] { QTest::mouseClick(window_.*c.button, Qt::LeftButton); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], translated("Error indeterminado en optimización"));
    }
}

TEST_F(RunControlTest, TheFocusQuestionIsAskedOncePerMoveOfTheUser) {
    ASSERT_TRUE(answering(QMessageBox::Ok, [&] { window_.MenuNextClick(); }).empty());
    ASSERT_NE(window_.optimization_, nullptr);
    const std::string question = translated("Los resultados se perderán, ¿desea continuar?");
    // A click into the control, the box answered, then the window active again with the focus given back.
    auto clickInto = [&](QWidget* control) {
        QTest::mouseClick(control, Qt::LeftButton);
        QTest::qWait(100);
        window_.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window_));
        QTest::qWait(100);
    };
    // No: the results stay and the focus goes to "Defecto"; the list does not open.
    for (QWidget* control : std::initializer_list<QWidget*>{window_.EditLength, window_.EditStress,
                                                            window_.ComboBoxSymmetry}) {
        const auto asked = answering(QMessageBox::No, [&] { clickInto(control); });
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], question);
        EXPECT_EQ(window_.focusWidget(), window_.ButtonDefault);
        EXPECT_FALSE(window_.ComboBoxSymmetry->view()->isVisible());
        EXPECT_NE(window_.optimization_, nullptr);
    }
    // Yes: asked once; the focus stays; a changed value rebuilds without the results.
    const auto asked = answering(QMessageBox::Yes, [&] { clickInto(window_.EditLength); });
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(window_.focusWidget(), window_.EditLength);
    EXPECT_NE(window_.optimization_, nullptr);
    window_.EditLength->selectAll();
    QTest::keyClicks(window_.EditLength, QStringLiteral("2"));
    QTest::keyClick(window_.EditLength, Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_EQ(window_.optimization_, nullptr);
    EXPECT_DOUBLE_EQ(window_.length_, 2);
    // With nothing at risk nothing is asked.
    EXPECT_TRUE(answering(QMessageBox::No, [&] { clickInto(window_.EditStress); }).empty());
}

TEST_F(RunControlTest, AClickThatEndsATypedGridValueIsNotSwallowed) {
    window_.ComboBoxSymmetryChange(3);
    window_.EditGrid->setFocus();
    window_.EditGrid->selectAll();
    QTest::keyClicks(window_.EditGrid, QStringLiteral("20"));
    // The release is already waiting when the press moves the focus and ends the edit.
    const QPoint centre = window_.ButtonDefault->rect().center();
    QCoreApplication::postEvent(window_.ButtonDefault,
                                new QMouseEvent(QEvent::MouseButtonRelease, centre, window_.ButtonDefault->mapToGlobal(centre),
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    QTest::mousePress(window_.ButtonDefault, Qt::LeftButton, {}, centre);
    QTest::qWait(100);
    EXPECT_FALSE(window_.ButtonDefault->isDown());
    EXPECT_EQ(window_.symmetryKind_, 0);
    EXPECT_EQ(window_.grid_, 50);
    EXPECT_EQ(latin1(window_.EditGrid->text()), "50");
}

}  // namespace

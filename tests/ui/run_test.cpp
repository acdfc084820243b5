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

// Puts a step of the test into one of the optimization's hooks for as long as it lives; the window's own hook
// still runs first.
template <std::function<void(kelo::Optimization&)> kelo::Optimization::Hooks::*hook>
class HookStep {
public:
    explicit HookStep(std::function<void(kelo::Optimization&)> step) : saved_(kelo::Optimization::hooks_.*hook) {
        auto window = saved_;
        kelo::Optimization::hooks_.*hook = [window, step](kelo::Optimization& o) {
            if (window) window(o);
            step(o);
        };
    }
    ~HookStep() { kelo::Optimization::hooks_.*hook = saved_; }
    HookStep(const HookStep&) = delete;
    HookStep& operator=(const HookStep&) = delete;

private:
    std::function<void(kelo::Optimization&)> saved_;
};

// The repaint hook, and the paced hook, which the run also reaches from inside its solves.
using DrawHook = HookStep<&kelo::Optimization::Hooks::drawOptimization>;
using TurnHook = HookStep<&kelo::Optimization::Hooks::operatingSystem>;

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

// A key pressed in the window as the user presses it: the window is the active one.
void press(TFormMain& w, Qt::Key key) {
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, key);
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

// Pause pressed wherever the window gets its turn during a run, inside a solve included: the run comes back
// before the window has another turn of it, and Optimize goes on to the very states of a run never paused.
TEST_F(RunControlTest, APauseLeavesTheRunAtOnceAndOptimizeGoesOn) {
    std::vector<double> plain;
    ASSERT_TRUE(answering(QMessageBox::Ok, [&] { window_.MenuOptimizeClick(); }).empty());
    ASSERT_TRUE(window_.fem_->finished_);
    for (int s = 1; s < window_.fem_->iterationsStored_; ++s) plain.push_back(window_.fem_->historyValues_[1][s]);

    int paused = 0;
    for (int at : {2, 6}) {
        SCOPED_TRACE("pause at turn " + std::to_string(at));
        window_.ClearData(false);
        int turns = 0, late = 0;
        bool pressed = false;
        {
            TurnHook hook([&](kelo::Optimization& o) {
                if (pressed) ++late;
                if (pressed || o.iteration_ < 1 || ++turns < at) return;
                pressed = true;
                QTest::mouseClick(window_.ToolButtonOptimize, Qt::LeftButton);
            });
            kelo::Optimization* o = window_.optimization_;
            if (o != nullptr) o->hookClock_.set(1.0);
            ASSERT_TRUE(answering(QMessageBox::Ok, [&] { window_.MenuOptimizeClick(); }).empty());
        }
        if (!pressed) continue;
        ++paused;
        EXPECT_EQ(late, 0);
        EXPECT_EQ(window_.information_, "Optimización pausada");
        EXPECT_FALSE(window_.fem_->stop_);
        EXPECT_FALSE(window_.fem_->finished_);
        EXPECT_TRUE(window_.ToolButtonOptimize->isEnabled());
        ASSERT_TRUE(answering(QMessageBox::Ok, [&] { window_.MenuOptimizeClick(); }).empty());
        EXPECT_TRUE(window_.fem_->finished_);
        std::vector<double> masses;
        for (int s = 1; s < window_.fem_->iterationsStored_; ++s) masses.push_back(window_.fem_->historyValues_[1][s]);
        EXPECT_EQ(masses, plain);
    }
    EXPECT_GT(paused, 0);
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

// The Pause key held over several runs, then the first stored iteration shown: the next Optimize goes on from
// the last stored iteration, and nothing stored is lost.
TEST_F(RunControlTest, ARunAfterBrowsingBackGoesOnFromTheLastStoredIteration) {
    QTest::keyClick(&window_, Qt::Key_Pause);
    ASSERT_TRUE(window_.fem_->singleStep_);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(answering(QMessageBox::Ok, [&] { window_.MenuOptimizeClick(); }).empty());
    ASSERT_EQ(window_.fem_->iterationsStored_, 3);
    window_.resultsUnsaved_ = false;
    window_.MenuFirstClick();
    ASSERT_EQ(window_.fem_->iterationShown_, 0);
    EXPECT_TRUE(answering(QMessageBox::Ok, [&] { window_.MenuOptimizeClick(); }).empty());
    ASSERT_NE(window_.optimization_, nullptr);
    ASSERT_EQ(window_.fem_->iterationsStored_, 4);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(window_.fem_->historyCounts_[0][s], s);
    EXPECT_EQ(window_.fem_->iterationShown_, 3);
    EXPECT_EQ(window_.information_, "Optimización pausada");
    EXPECT_TRUE(window_.resultsUnsaved_);
}

// A run that ends early while an earlier stored iteration is shown: a warning is shown in the panel and a
// failure in its box; neither drops what is stored.
TEST_F(RunControlTest, WhatEndsARunWhileAnEarlierIterationIsShownKeepsTheStoredIterations) {
    const struct {
        int kind;
        const char* text;
        size_t boxes;
    } cases[] = {{2, "Aviso en optimización: No se encuentra una nueva topología mejor", 0},
                 {3, "Error en datos: fallo", 1}};
    window_.EditIterations->setText(QStringLiteral("2"));
    window_.EditIterationsExit();
    ASSERT_TRUE(answering(QMessageBox::Ok, [&] { window_.MenuOptimizeClick(); }).empty());
    ASSERT_EQ(window_.fem_->iterationsStored_, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        window_.MenuFirstClick();
        ASSERT_EQ(window_.optimization_->iteration_, 0);
        {
            // The replay from the first stored iteration ends at once.
            DrawHook hook([&](kelo::Optimization& o) {
                if (o.iteration_ == 0) throw kelo::Error(c.text, c.kind);
            });
            const auto boxes = answering(QMessageBox::Ok, [&] { window_.MenuOptimizeClick(); });
            EXPECT_EQ(boxes.size(), c.boxes);
        }
        ASSERT_NE(window_.optimization_, nullptr);
        EXPECT_EQ(window_.fem_->iterationsStored_, 3);
        EXPECT_EQ(window_.information_, c.boxes == 0 ? std::string(c.text) : std::string());
        EXPECT_TRUE(window_.EditLength->isEnabled());
    }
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

// A value typed without Enter and a run started at once, by the button or by F9: the run uses the value the
// edit shows, with every control but the pause button off; a value that is no number is refused and no run
// starts.
TEST_F(RunControlTest, ARunTakesTheValueTypedWithoutEnter) {
    const struct {
        QLineEdit* TFormMain::*edit;
        const char* typed;
        bool key;
        std::function<bool(const TFormMain&)> taken;
    } cases[] = {
        {&TFormMain::EditLength, "1", false,
         [](const TFormMain& w) {
             return w.length_ == 1 && w.fem_->domain_.rows() > 0 && w.fem_->borderUpper_[0] == 1;
         }},
        {&TFormMain::EditStress, "0.5", true, [](const TFormMain& w) { return w.stressRatio_ == 0.5; }},
        {&TFormMain::EditGrid, "20", false, [](const TFormMain& w) { return w.grid_ == 20 && w.fem_->gridX_ == 20; }},
        {&TFormMain::EditIterations, "7", true,
         [](const TFormMain& w) { return w.iterations_ == 7 && w.fem_->iterationLimit_ == 7; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(answering(QMessageBox::Yes, [&] { window_.ButtonDefaultClick(); }).size() <= 1u);
        QLineEdit* edit = window_.*c.edit;
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        bool seen = false;
        {
            DrawHook hook([&](kelo::Optimization& o) {
                if (seen || o.iteration_ < 1) return;
                seen = true;
                EXPECT_TRUE(c.taken(window_));
                const std::vector<QWidget*> enabled = enabledControls(window_);
                ASSERT_EQ(enabled.size(), 1u);
                EXPECT_EQ(enabled[0], window_.ToolButtonOptimize);
                o.model_->stop_ = true;
            });
            const auto boxes = answering(QMessageBox::Ok, [&] {
                if (c.key)
                    press(window_, Qt::Key_F9);
                else
                    QTest::mouseClick(window_.ToolButtonOptimize, Qt::LeftButton);
                QTest::qWait(50);
            });
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_TRUE(seen);
        EXPECT_TRUE(c.taken(window_));
        EXPECT_EQ(latin1(edit->text()), c.typed);
        EXPECT_TRUE(edit->isEnabled());
    }
    // No number: its message, and no run.
    window_.ClearData(false);
    window_.EditLength->setFocus();
    window_.EditLength->selectAll();
    QTest::keyClick(window_.EditLength, Qt::Key_Backspace);
    const auto boxes = answering(QMessageBox::Ok, [&] { press(window_, Qt::Key_F9); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], translated("'' no es un valor válido"));
    EXPECT_EQ(window_.optimization_, nullptr);
}

// Results are at stake only when a value that rebuilds really changes: going into a control asks nothing, and
// the question comes when the new value is taken; No keeps the results and the value they belong to.
TEST_F(RunControlTest, TheQuestionComesWhenAValueThatCostsTheResultsChanges) {
    const std::string question = translated("Los resultados se perderán, ¿desea continuar?");
    auto results = [&] {
        window_.ClearData(false);
        ASSERT_TRUE(answering(QMessageBox::Ok, [&] { window_.MenuNextClick(); }).empty());
        ASSERT_NE(window_.optimization_, nullptr);
        ASSERT_TRUE(window_.resultsUnsaved_);
    };
    results();
    for (QWidget* control : std::initializer_list<QWidget*>{window_.EditLength, window_.EditStress,
                                                            window_.ComboBoxSymmetry, window_.EditLoad,
                                                            window_.EditIterations}) {
        EXPECT_TRUE(answering(QMessageBox::No, [&] {
                        QTest::mouseClick(control, Qt::LeftButton);
                        QTest::qWait(50);
                    }).empty());
    }
    window_.ComboBoxSymmetry->hidePopup();   // the list the click opened
    // Still paused with the focus in P or Iter: F9 goes on with the run, and asks nothing.
    for (QLineEdit* edit : {window_.EditLoad, window_.EditIterations}) {
        const int stored = window_.fem_->iterationsStored_;
        QTest::mouseClick(edit, Qt::LeftButton);
        window_.fem_->singleStep_ = true;
        EXPECT_TRUE(answering(QMessageBox::No, [&] {
                        press(window_, Qt::Key_F9);
                        QTest::qWait(50);
                    }).empty());
        EXPECT_EQ(window_.fem_->iterationsStored_, stored + 1);
        window_.fem_->singleStep_ = false;
    }

    const struct {
        const char* what;
        std::function<void(TFormMain&)> change;
        std::function<bool(const TFormMain&)> changed;
        std::function<bool(const TFormMain&)> shownBefore;
    } cases[] = {
        {"length",
         [](TFormMain& w) {
             w.EditLength->setFocus();
             w.EditLength->selectAll();
             QTest::keyClicks(w.EditLength, QStringLiteral("2"));
             QTest::keyClick(w.EditLength, Qt::Key_Return);
         },
         [](const TFormMain& w) { return w.length_ == 2; },
         [](const TFormMain& w) { return latin1(w.EditLength->text()) == "1.5" && w.UpDownLength->value() == 15; }},
        {"stress",
         [](TFormMain& w) {
             w.EditStress->setFocus();
             w.EditStress->selectAll();
             QTest::keyClicks(w.EditStress, QStringLiteral("0.5"));
             QTest::keyClick(w.EditStress, Qt::Key_Return);
         },
         [](const TFormMain& w) { return w.stressRatio_ == 0.5; },
         [](const TFormMain& w) { return latin1(w.EditStress->text()) == "1" && w.UpDownStress->value() == 20; }},
        {"symmetry",
         [](TFormMain& w) {
             w.ComboBoxSymmetry->setCurrentIndex(3);
             emit w.ComboBoxSymmetry->activated(3);
         },
         [](const TFormMain& w) { return w.symmetryKind_ == 3; },
         [](const TFormMain& w) { return w.ComboBoxSymmetry->currentIndex() == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        results();
        const int stored = window_.fem_->iterationsStored_;
        auto asked = answering(QMessageBox::No, [&] {
            c.change(window_);
            QTest::qWait(50);
        });
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], question);
        EXPECT_TRUE(c.shownBefore(window_));
        EXPECT_FALSE(c.changed(window_));
        ASSERT_NE(window_.optimization_, nullptr);
        EXPECT_EQ(window_.fem_->iterationsStored_, stored);
        asked = answering(QMessageBox::Yes, [&] {
            c.change(window_);
            QTest::qWait(50);
        });
        EXPECT_EQ(asked.size(), 1u);
        EXPECT_TRUE(c.changed(window_));
        EXPECT_EQ(window_.optimization_, nullptr);
        // Back to the defaults, which ask nothing without results.
        EXPECT_TRUE(answering(QMessageBox::No, [&] { window_.ButtonDefaultClick(); }).empty());
    }
    // The value already there, typed again or picked again, costs nothing and asks nothing.
    results();
    EXPECT_TRUE(answering(QMessageBox::No, [&] {
                    window_.EditLength->setFocus();
                    window_.EditLength->selectAll();
                    QTest::keyClicks(window_.EditLength, QStringLiteral("1.5"));
                    QTest::keyClick(window_.EditLength, Qt::Key_Return);
                    emit window_.ComboBoxSymmetry->activated(0);
                    QTest::qWait(50);
                }).empty());
    EXPECT_NE(window_.optimization_, nullptr);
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

// Run control: Optimize (which is also the pause button during a run), the steps through the stored iterations,
// Clear, the checks and settings a run needs, the Pause key, and the window's side of the optimization's hooks.
// A run executes inside the command that started it; the hooks let the window's events through meanwhile.

#include "ui/FormMain.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kelo/core/Error.h"
#include "kelo/view/GLWidget.h"
#include "kelo/view/OpenGLFemQor.h"
#include "truss/FemQor.h"
#include "truss/Numerical.h"
#include "truss/Optimization.h"
#include "truss/OptimizationCompliance.h"
#include "ui/Texts.h"

using ui::shown;

namespace {

// While a run computes, the solver's long steps (a large linear programme, a wait for one solved on a worker)
// give the optimizer's paced hook its turn as its own steps do: the window repaints and a pause request gets
// through, while the run goes on as before.
class RunPulse {
public:
    explicit RunPulse(kelo::Optimization* optimization) {
        kelo::Numerical::pulse_ = [optimization] { optimization->operatingSystem(); };
    }
    ~RunPulse() { kelo::Numerical::pulse_ = nullptr; }
    RunPulse(const RunPulse&) = delete;
    RunPulse& operator=(const RunPulse&) = delete;
};

}  // namespace

void TFormMain::setOptimizeState(const char* hint, bool pause) {
    ToolButtonOptimize->setToolTip(shown(hint));
    ToolButtonOptimize->setText(shown(hint));
    ToolButtonOptimize->setIcon(
        QIcon(pause ? QStringLiteral(":/images/pause.png") : QStringLiteral(":/images/optimize.png")));
}

void TFormMain::ButtonOptimize(bool running) {
    // A call that finds the button in the state asked for does nothing, so nested calls are harmless.
    if (running == optimizeRunning_) return;
    optimizeRunning_ = running;
    if (running) {
        ResetButtons();
        DisableMenusButtons();
        ToolButtonOptimize->setEnabled(true);
        setOptimizeState("Pausa", true);
        // The Optimize command's key pauses too, while its menu item is off.
        ToolButtonOptimize->setShortcut(QKeySequence(Qt::Key_F9));
    } else {
        ToolButtonOptimize->setShortcut(QKeySequence());
        EnableMenusButtons();
        setOptimizeState("Optimizar", false);
    }
}

void TFormMain::NewOptimization() {
    if (fem_ != nullptr && fem_->method_ == 1) optimization_ = new kelo::OptimizationCompliance(fem_);
}

void TFormMain::CheckData() {
    const int n = coordinates_.rows();
    if (n < 2) throw kelo::Error("Error en datos: Debe haber al menos dos puntos definidos", 3);
    int fixedX = 0, fixedY = 0, freeX = 0, freeY = 0;
    bool loaded = false;
    for (int i = 0; i < n; ++i) {
        fixedX += supports_[i][0] ? 1 : 0;
        fixedY += supports_[i][1] ? 1 : 0;
        freeX += movable_[i][0] ? 1 : 0;
        freeY += movable_[i][1] ? 1 : 0;
        if (loads_[i][0] != 0.0 || loads_[i][1] != 0.0) loaded = true;
    }
    if (fixedX == 0) throw kelo::Error("Error en datos: No hay ningún desplazamiento X fijado", 3);
    if (fixedY == 0) throw kelo::Error("Error en datos: No hay ningún desplazamiento Y fijado", 3);
    if (fixedX + fixedY <= 2) throw kelo::Error("Error en datos: Debe haber al menos tres desplazamientos fijados", 3);
    if (!loaded) throw kelo::Error("Error en datos: No hay ninguna carga aplicada", 3);
    if (freeX == n) throw kelo::Error("Error en datos: No hay ninguna coordenada X fijada", 3);
    if (freeY == n) throw kelo::Error("Error en datos: No hay ninguna coordenada Y fijada", 3);
}

void TFormMain::CopyData() {
    if (fem_ == nullptr) return;
    fem_->iterationLimit_ = iterations_;
    static const int bitsX[9] = {0, 0, 0, 1, 0x10, 1, 0x10, 0x10, 1};
    static const int bitsY[9] = {0, 4, 0x40, 0, 0, 4, 0x40, 4, 0x40};
    if (symmetryKind_ >= 0 && symmetryKind_ <= 8) {
        fem_->symmetryX_ = bitsX[symmetryKind_];
        fem_->symmetryY_ = bitsY[symmetryKind_];
    }
    double dx = 0, dy = 0;
    const kelo::Matrix<double>& domain = fem_->domain_;
    if (domain.rows() > 0 && domain.cols() >= 2) {
        double xMin = domain[0][0], xMax = xMin, yMin = domain[0][1], yMax = yMin;
        for (int i = 1; i < domain.rows(); ++i) {
            xMin = std::min(xMin, domain[i][0]);
            xMax = std::max(xMax, domain[i][0]);
            yMin = std::min(yMin, domain[i][1]);
            yMax = std::max(yMax, domain[i][1]);
        }
        dx = xMax - xMin;
        dy = yMax - yMin;
    }
    int gx, gy;
    if (dx > dy) {
        gx = grid_;
        gy = dx > 0 ? static_cast<int>(std::lround(grid_ * dy / dx)) : 1;
    } else {
        gy = grid_;
        gx = dy > 0 ? static_cast<int>(std::lround(grid_ * dx / dy)) : 1;
    }
    if (gx <= 0) gx = 1;
    if (gy <= 0) gy = 1;
    fem_->gridX_ = gx % 2 != 0 ? gx + 1 : gx;
    fem_->gridY_ = gy % 2 != 0 ? gy + 1 : gy;
    fem_->gridShown_ = MenuGrid->isChecked() ? 1 : 0;
    fem_->jointsShown_ = MenuJoints->isChecked();
}

void TFormMain::MenuOptimizeClick() {
    if (fem_ == nullptr) return;
    if (optimizeRunning_) {
        // The run further up the stack stops after the iteration in progress. The button reads Optimize at
        // once; the other controls come back when the run has returned, so that no command frees the model
        // it is still using.
        fem_->stop_ = true;
        fem_->stopped_ = true;
        setOptimizeState("Optimizar", false);
        ToolButtonOptimize->setEnabled(false);
        ToolButtonOptimize->setShortcut(QKeySequence());
        return;
    }
    if (running_ > 0) return;   // a paused run is still finishing its iteration
    // The run uses the values the edits show: what was typed and not yet taken is taken now, or the run does
    // not start.
    if (!TakeTypedValues() || fem_ == nullptr) return;
    const int storedBefore = fem_->iterationsStored_;
    try {
        SaveCursor(QCursor(Qt::BusyCursor));
        if (optimization_ != nullptr) {
            if (!fem_->singleStep_ && (fem_->finished_ || (fem_->iterationsStored_ > 0 &&
                                                            fem_->iterationShown_ < fem_->iterationsStored_ - 1))) {
                fem_->stop_ = false;
                ButtonOptimize(true);
                ++running_;
                optimization_->goCurrent();
                --running_;
                if (fem_->finished_) ButtonOptimize(false);
            } else if (fem_->singleStep_ && !fem_->finished_ && fem_->iterationShown_ < fem_->iterationsStored_ - 1) {
                // Without the replay (the Pause key holds the run to single steps) the run still goes on from
                // the last stored iteration: computed from an earlier one, it would start over and store its
                // iterations behind those of the run it replaces.
                optimization_->goLast();
            }
        } else {
            NewOptimization();
        }
        if (optimization_ != nullptr && !fem_->stop_ && !fem_->finished_) {
            CheckData();
            CopyData();
            ButtonOptimize(true);
            ++running_;
            {
                const RunPulse pulse(optimization_);
                optimization_->optimize();
            }
            --running_;
            ButtonOptimize(false);
            resultsUnsaved_ = true;
            if (fem_->finished_)
                MessageInformation("Optimización terminada");
            else if (optimization_->iteration_ > 0)
                MessageInformation("Optimización pausada");
            else
                MessageInformation("");
        }
        ButtonOptimize(false);
        EnableMenusButtons();
        ResumeCursor();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // A warning (the optimizer found no better topology) ends the run as a pause does; it is no failure.
        bool warning = false;
        try {
            std::rethrow_exception(failure);
        } catch (const kelo::Error& error) {
            warning = error.kind_ >= 0 && error.kind_ <= 2;
        } catch (...) {
        }
        running_ = 0;
        fem_->stopped_ = true;
        // What a run stored before it failed (the warning that no better topology exists included) is results
        // the user has not saved.
        if (fem_->iterationsStored_ > storedBefore && optimization_ != nullptr) resultsUnsaved_ = true;
        // A pause asked for before the failure is void: the next Optimize or Next must run again.
        if (optimization_ != nullptr && optimization_->iteration_ > 0) fem_->stop_ = false;
        ButtonOptimize(false);
        EnableMenusButtons();
        ResumeCursor();
        InvalidateOpenGL();
        ReportFailure(failure, "Error indeterminado en optimización");
        // A run that failed before it stored its first iteration starts again from scratch; stored iterations
        // are the user's results and stay, whichever of them is shown.
        if (!warning && (optimization_ == nullptr || fem_->iterationsStored_ <= 1)) {
            try {
                ClearData(true);
            } catch (...) {
                ReportFailure(std::current_exception(), "Error indeterminado en datos");
            }
        }
        InvalidateOpenGL();
    }
}

void TFormMain::MenuClearClick() {
    if (running_ > 0 || !TakeTypedValues() || !ConfirmClearDataResults(false)) return;
    guardedCommand([this] { ClearData(false); });
}

// Values typed but not confirmed take effect before a Process command, as before a file command.
void TFormMain::MenuProcessClick() { ExitControlModified(); }

void TFormMain::MenuFirstClick() {
    if (optimization_ != nullptr && running_ == 0)
        guardedCommand([this] { optimization_->goFirst(); }, "Error indeterminado en optimización");
}

void TFormMain::MenuPreviousClick() {
    if (optimization_ != nullptr && running_ == 0)
        guardedCommand([this] { optimization_->goPrevious(); }, "Error indeterminado en optimización");
}

void TFormMain::MenuLastClick() {
    if (optimization_ != nullptr && running_ == 0)
        guardedCommand([this] { optimization_->goLast(); }, "Error indeterminado en optimización");
}

void TFormMain::MenuNextClick() {
    if (running_ > 0) return;
    const int failures = ruleFailures_;
    EditIterationsExit();
    if (ruleFailures_ != failures || !TakeTypedValues() || fem_ == nullptr) return;
    if (optimization_ != nullptr && fem_->iterationShown_ < fem_->iterationsStored_ - 1) {
        guardedCommand([this] { optimization_->goNext(); }, "Error indeterminado en optimización");
        return;
    }
    if (optimization_ != nullptr && fem_->finished_) return;
    fem_->singleStep_ = true;
    MenuOptimizeClick();
    if (fem_ != nullptr) fem_->singleStep_ = false;
}

void TFormMain::FormShortCut(int key) {
    if (key == Qt::Key_Pause && fem_ != nullptr) fem_->singleStep_ = true;
}

void TFormMain::keyPressEvent(QKeyEvent* event) {
    FormShortCut(event->key());
    QMainWindow::keyPressEvent(event);
}

// ---- The hooks ---------------------------------------------------------------------------------------------

void TFormMain::writeOptimization(kelo::Optimization& optimization) {
    char buffer[256];
    kelo::FemQor* model = optimization.model_;
    if (optimization.iteration_ == 0)
        std::snprintf(buffer, sizeof buffer, "Iteración=%i, nudos=%i", 0, model != nullptr ? model->nodes_.size() : 0);
    else
        std::snprintf(buffer, sizeof buffer, "Iteración=%i, nudos=%i, barras=%i, masa=%0.9g, tiempo=%0.2f",
                      optimization.iteration_, model->numNodosNetos(), model->numElementosNetos(),
                      model->toDataUnit(optimization.objective_, 3), optimization.runClock_.total(-1));
    MessageTrace(buffer);
}

void TFormMain::operatingSystem(kelo::Optimization& optimization) {
    if (optimization.model_ != nullptr) MessageInformation(optimization.model_->statusText_);
    QCoreApplication::processEvents();
}

void TFormMain::drawOptimization(kelo::Optimization&) {
    // Every stored iteration and every new topology is shown as it comes, not when the run is over.
    QCoreApplication::processEvents();
    if (glWidget_ != nullptr && openGL_ != nullptr && !glWidget_->createFailed()) glWidget_->repaint();
}

void TFormMain::showMessage(kelo::Optimization& optimization, const char* text) {
    QMessageBox box(QMessageBox::Question, windowTitle(), shown(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.move(x() + 10, y() + height() / 2 - 37);
    if (box.exec() == QMessageBox::Cancel && optimization.model_ != nullptr) optimization.model_->singleStep_ = false;
}

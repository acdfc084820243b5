// The window's reporting and housekeeping: the three status panels, the error box, which controls are enabled,
// the saved states of the check tool buttons, the cursor stack and the repaint of the drawing.

#include "ui/FormMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <initializer_list>

#include "kelo/view/GLWidget.h"
#include "kelo/view/OpenGLFemQor.h"
#include "truss/FemQor.h"
#include "ui/Texts.h"
#include "ui/UpDown.h"

using ui::shown;

void TFormMain::MessageInformation(const std::string& text) {
    StatusPanel[0]->setText(shown(text));
    information_ = text;
}

void TFormMain::MessageTrace(const std::string& text) {
    StatusPanel[1]->setText(shown(text));
    trace_ = text;
}

void TFormMain::MessageError(const std::string& text, int kind) {
    if (kind >= 0 && kind <= 2) {
        MessageInformation(text);
    } else if (kind == 3 || kind == 4) {
        QMessageBox::critical(this, QString(), shown(text), QMessageBox::Ok);
        MessageInformation("");
    }
}

void TFormMain::MessageTime() {
    const QDateTime now = QDateTime::currentDateTime();
    if (MenuEnglish->isChecked())
        StatusPanel[2]->setText(now.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")));
    else
        StatusPanel[2]->setText(QLocale::system().toString(now, QLocale::ShortFormat));
}

void TFormMain::EnableMenusButtons() {
    for (QMenu* menu : {MenuFile, MenuProcess, MenuView, MenuLanguage, MenuHelp}) menu->menuAction()->setEnabled(true);
    MenuSaveAs->setEnabled(coordinates_.rows() > 0);
    MenuSaveScreen->setEnabled(true);
    MenuSaveResults->setEnabled(optimization_ != nullptr);
    MenuRecuperateResults->setEnabled(!dataModified_);
    for (QAction* action : {MenuClear, MenuFirst, MenuPrevious, MenuOptimize, MenuNext, MenuLast})
        action->setEnabled(true);
    ToolButtonNew->setEnabled(true);
    ToolButtonOpen->setEnabled(true);
    ToolButtonSaveAs->setEnabled(MenuSaveAs->isEnabled());
    ToolButtonSaveScreen->setEnabled(MenuSaveScreen->isEnabled());
    for (int i = 0; i < 10; ++i) checkButton(i)->setEnabled(true);
    ToolButtonClear->setEnabled(MenuClear->isEnabled());
    ToolButtonFirst->setEnabled(MenuFirst->isEnabled());
    ToolButtonPrevious->setEnabled(MenuPrevious->isEnabled());
    ToolButtonOptimize->setEnabled(MenuOptimize->isEnabled());
    ToolButtonNext->setEnabled(MenuNext->isEnabled());
    ToolButtonLast->setEnabled(MenuLast->isEnabled());
    for (QToolButton* button : {ToolButtonZoomIn, ToolButtonZoomOut, ToolButtonZoomAll, ToolButtonSpanish,
                                ToolButtonEnglish})
        button->setEnabled(true);
    for (QWidget* widget : std::initializer_list<QWidget*>{
             LabelLength, EditLength, UpDownLength, LabelStress1, EditStress, UpDownStress, LabelLoad, EditLoad,
             UpDownLoad, LabelAngle, EditAngle, UpDownAngle, LabelIterations, EditIterations, UpDownIterations,
             LabelGrid, EditGrid, UpDownGrid, ComboBoxSymmetry, ButtonDefault})
        widget->setEnabled(true);
    ResumeSettings();
}

void TFormMain::DisableMenusButtons() {
    SaveSettings();
    for (QMenu* menu : {MenuFile, MenuProcess, MenuView, MenuLanguage, MenuHelp})
        menu->menuAction()->setEnabled(false);
    for (QAction* action : {MenuSaveAs, MenuSaveScreen, MenuSaveResults, MenuRecuperateResults, MenuClear, MenuFirst,
                            MenuPrevious, MenuOptimize, MenuNext, MenuLast})
        action->setEnabled(false);
    for (QToolButton* button :
         {ToolButtonNew, ToolButtonOpen, ToolButtonSaveAs, ToolButtonSaveScreen, ToolButtonClear, ToolButtonFirst,
          ToolButtonPrevious, ToolButtonOptimize, ToolButtonNext, ToolButtonLast, ToolButtonZoomIn,
          ToolButtonZoomOut, ToolButtonZoomAll})
        button->setEnabled(false);
    for (int i = 0; i < 12; ++i) checkButton(i)->setEnabled(false);
    // The up-downs of the angle, the iterations and the grid too: none of them may reach the model of a run.
    for (QWidget* widget : std::initializer_list<QWidget*>{
             LabelLength, EditLength, UpDownLength, LabelStress1, EditStress, UpDownStress, LabelLoad, EditLoad,
             UpDownLoad, LabelAngle, EditAngle, UpDownAngle, LabelIterations, EditIterations, UpDownIterations,
             LabelGrid, EditGrid, UpDownGrid, ComboBoxSymmetry, ButtonDefault})
        widget->setEnabled(false);
}

void TFormMain::SaveSettings() {
    toolStates_.resize(12);
    for (int i = 0; i < 12; ++i) toolStates_[i] = checkButton(i)->isChecked();
}

void TFormMain::ResumeSettings() {
    for (int i = 0; i < 10 && i < toolStates_.size(); ++i) checkButton(i)->setChecked(toolStates_[i]);
    // The language buttons follow the language, whatever was saved before the last switch.
    (MenuEnglish->isChecked() ? ToolButtonEnglish : ToolButtonSpanish)->setChecked(true);
}

void TFormMain::SaveCursor(const QCursor& cursor) {
    const QCursor* current = QApplication::overrideCursor();
    const int n = cursors_.size();
    cursors_.resize(n + 1);
    cursors_[n] = current != nullptr ? *current : QCursor(Qt::ArrowCursor);
    QApplication::setOverrideCursor(cursor);
}

void TFormMain::ResumeCursor() {
    const int n = cursors_.size();
    if (n == 0) return;
    QApplication::restoreOverrideCursor();
    cursors_.resize(n - 1);
}

void TFormMain::InvalidateOpenGL() {
    // Pending paints and timers run; the user's input waits until the command in hand is done, so that a click
    // whose press started this command gets its release afterwards.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (glWidget_ == nullptr) return;
    if (glWidget_->createFailed()) {
        // The view cannot draw: the window goes on without it.
        if (openGL_ != nullptr) {
            openGL_->destroy();
            glWidget_->setView(nullptr);
            delete openGL_;
            openGL_ = nullptr;
        }
        if (!glErrorShown_) {
            glErrorShown_ = true;
            MessageError("Error al crear la librería gráfica OpenGL", 4);
        }
        return;
    }
    glWidget_->repaint();
}

bool TFormMain::ExitControlModified() {
    const int failures = ruleFailures_;
    EditLengthExit();
    EditStressExit();
    EditIterationsExit();
    return ruleFailures_ == failures;
}

void TFormMain::layoutStatus(int clientWidth) {
    const int clock = StatusPanel[2]->width();
    const int first = (clientWidth - clock) * 47 / 100;
    StatusPanel[0]->setFixedWidth(std::max(first, 0));
    // The trace panel takes the rest; it is not fixed, so that the bar's frame and spacing never make the
    // panels wider than the window and the window grow with them.
    StatusPanel[1]->setMinimumWidth(0);
    StatusPanel[1]->setMaximumWidth(std::max(clientWidth - first - clock, 0));
}

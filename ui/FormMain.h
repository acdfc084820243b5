#pragma once

#include <array>
#include <QCursor>
#include <QMainWindow>
#include <QString>

#include <exception>
#include <memory>
#include <string>

#include "kelo/core/Matrix.h"
#include "kelo/core/Vector.h"

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QToolBar;
class QToolButton;
class QWidget;
class UpDown;
struct DataLayout;

// How a file command asks for a file: the platform's file dialog in the program; tests give the answers
// beforehand.
class FileChooser {
public:
    enum Mode { open, save, saveWritable };   // saveWritable: read-only files are refused
    struct Request {
        Mode mode;
        QString title;      // shown as given (already translated)
        QString filter;     // "description|patterns|..." pairs (patterns apart by blanks), descriptions translated
        QString suffix;     // added to a typed name without one
        QString proposed;   // path the dialog starts with; empty: the folder alone
    };
    virtual ~FileChooser() = default;
    // The chosen file's path; empty when the user cancels.
    virtual QString choose(QWidget* parent, const Request& request);
};

namespace kelo {
class FemQor;
class GLWidget;
class Optimization;
class OpenGLFemQor;
}  // namespace kelo

// The main window: keeps its own table of joints and parameters, writes it out as a data text and parses that
// text into a brand-new truss model after every edit; the model, its optimization and its view are owned here.
// Its commands live in sources named after them: FormMainFiles (File menu), FormMainRun (Process menu and the
// optimization's hooks), FormMainMouse (joint tools, mouse, View menu), FormMainParameters (lower tool bar),
// FormMainLanguage (language switch and every caption), FormMainStatus (status bar, enabling, repaint),
// FormMainText (the data text).
class TFormMain : public QMainWindow {
    Q_OBJECT

public:
    explicit TFormMain(QWidget* owner = nullptr);
    ~TFormMain() override;

    // Window life.
    void FormCreate();
    void FormShow(const std::string& argument);
    bool FormCloseQuery();
    void FormDestroy();

    // Data and model.
    void NewData();
    void ResetData();
    void ClearData(bool markModified);
    void NewFem();
    void DeleteFem();
    void Actualized();
    void ResetOpenGL();
    void SetOpenGL();
    void ResetButtons();
    bool ConfirmClearDataResults(bool askData);
    void AssociateExtension();

    // The joint table and parameters as a layout, and back.
    DataLayout layout() const;
    void setLayout(const DataLayout& layout);
    // The data text of the joint table and parameters, translated into the current language.
    std::string DataText() const;
    // With a name writes the data text to that file; with an empty name rebuilds the model from it.
    void GenerateFile(const std::string& fileName);

    // File commands (FormMainFiles.cpp). Paths are the system's bytes (QFile::encodeName).
    void MenuNewClick();
    void MenuOpenClick();
    void OpenFile(const std::string& name);
    void GenerateMatrix(const std::string& name);
    void MenuSaveAsClick();
    void MenuSaveScreenClick();
    void SaveGraphs(const std::string& name);
    void MenuSaveResultsClick();
    void MenuRecuperateResultsClick();
    // Characters after the last '.' of the text; 0 without one.
    static int LengthExtension(const QString& text);
    // The name a file command proposes from the window caption: the captioned file name with the extension
    // replaced; empty while the caption names no file.
    static QString ProposedName(const QString& caption, const char* extension);
    // Asks for a file through chooser_, with the dialog's title and filter in the current language; the
    // proposal (or the dialog's last name) and the last folder used come with the question. The chosen path
    // as bytes, empty when cancelled.
    enum Dialog { OpenDialog, SaveAsDialog, SaveScreenAsDialog, SaveResultsAsDialog, RecuperateResultsDialog };
    std::string ChooseFile(Dialog dialog, FileChooser::Mode mode, const char* extension, bool propose = true);
    // " QOR :  " and the file's name without its folder.
    static QString FileCaption(const std::string& name);

    // Parameter edits (FormMainParameters.cpp).
    void EditLengthExit();
    void EditStressExit();
    void EditLoadExit();
    void EditAngleExit();
    void EditIterationsExit();
    void EditGridExit();
    void ComboBoxSymmetryChange(int index);
    // Values typed and not yet taken (in any parameter edit) are taken by their exit rules, before a command
    // uses the parameters; false when one was refused (its message shown).
    bool TakeTypedValues();
    struct EditRule {
        QLineEdit* edit;
        void (TFormMain::*exit)();
    };
    std::array<EditRule, 6> editRules();
    // Before an unbound up-down moves to position n (value n x step): false refuses the step, brings the edit
    // back to the up-down's position and runs the edit's exit rule.
    bool UpDownChangingEx(QLineEdit* edit, UpDown* upDown, double step, int n, void (TFormMain::*exit)());
    // Before the angle up-down moves to position n: downward steps land on multiples of 15.
    bool UpDownAngleChangingEx(int n);
    // The mouse let go of an unbound up-down: its position becomes the edit's value, and the exit rule runs.
    void UpDownMouseUp(QLineEdit* edit, UpDown* upDown, double step, void (TFormMain::*exit)());
    // The parameters' defaults, taken and shown in the lower tool bar's controls.
    void DefaultParameters();
    void ButtonDefaultClick();
    void ModifiedData();

    // Status bar, messages, enabling and cursors (FormMainStatus.cpp).
    void MessageInformation(const std::string& text);
    void MessageTrace(const std::string& text);
    void MessageError(const std::string& text, int kind);
    void MessageTime();
    void EnableMenusButtons();
    void DisableMenusButtons();
    void SaveSettings();
    void ResumeSettings();
    void SaveCursor(const QCursor& cursor);
    void ResumeCursor();
    void InvalidateOpenGL();
    // The exit rules of the length/height, stress and iteration edits; false when one refused its value.
    bool ExitControlModified();
    // Layout of the status panels for a client width.
    void layoutStatus(int clientWidth);

    // Run control (FormMainRun.cpp).
    void MenuOptimizeClick();
    void MenuFirstClick();
    void MenuPreviousClick();
    void MenuNextClick();
    void MenuLastClick();
    void MenuClearClick();
    void MenuProcessClick();
    void ButtonOptimize(bool running);
    void NewOptimization();
    void CheckData();
    void CopyData();
    void FormShortCut(int key);

    // The host's side of the optimization hooks (FormMainRun.cpp).
    void writeOptimization(kelo::Optimization& optimization);
    void operatingSystem(kelo::Optimization& optimization);
    void drawOptimization(kelo::Optimization& optimization);
    void showMessage(kelo::Optimization& optimization, const char* text);

    // Mouse editing and view navigation (FormMainMouse.cpp). Positions are the drawing's pixels, y from the top.
    enum JointTool { ToolDelete, ToolPlain, ToolXFixed, ToolYFixed, ToolAllFixed, ToolLoad, ToolNone };
    void PanelGraphMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void PanelGraphMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void PanelGraphMouseUp();
    void PanelGraphMouseEnter();
    void PanelGraphDblClick();
    void MenuZoomInClick();
    void MenuZoomOutClick();
    void MenuZoomAllClick();
    // The four switches of the View menu, after the item's check mark has changed.
    void MenuGridClick();
    void MenuJointsClick();
    void MenuSupportsClick();
    void MenuLoadsClick();
    // A joint tool button was clicked (its down state already changed).
    void ToolButtonJointClick(JointTool tool);
    // The mouse came over a joint tool: values typed and not yet taken are taken.
    void ToolButtonJointMouseMove();
    // The joint tool down, ToolNone when all are up.
    JointTool jointTool() const;

    // Language (FormMainLanguage.cpp).
    void ChangeLanguage(int language);
    void MenuSpanishClick();
    void MenuEnglishClick();
    void MenuAboutClick();

    kelo::FemQor* fem_;
    kelo::Optimization* optimization_;
    kelo::OpenGLFemQor* openGL_;
    kelo::Vector<double> material_;
    kelo::Vector<double> property_;
    kelo::Vector<double> origin_;
    kelo::Matrix<double> coordinates_;
    kelo::Matrix<bool> supports_;
    kelo::Matrix<double> loads_;
    kelo::Matrix<bool> movable_;
    double loadUnit_;
    double distance_;
    int crossings_;
    int redundancy_;
    int geometryIterations_;
    int symmetryKind_;
    bool dataModified_;
    bool resultsUnsaved_;
    double length_;
    double height_;
    double stressRatio_;
    double loadFactor_;
    double angle_;
    int iterations_;
    int grid_;
    std::string information_;
    std::string trace_;
    kelo::Vector<QCursor> cursors_;
    kelo::Vector<bool> toolStates_;
    bool dragging_;
    bool doubleClicked_;
    int lastX_;
    int lastY_;
    Qt::MouseButton dragButton_;

    // File dialogs: how they ask, their titles and filters in the current language, the name each one had
    // last, and the folder of the last file chosen.
    std::unique_ptr<FileChooser> chooser_;
    QString dialogTitles_[5];
    QString dialogFilters_[5];
    QString dialogNames_[5];
    QString lastFolder_;

    // Controls.
    QWidget* PanelGraph;
    kelo::GLWidget* glWidget_;   // the drawing surface inside PanelGraph; each view is bound to it in turn
    bool glErrorShown_;   // the drawing-context failure of the current view has been reported
    bool recovering_;     // a failed rebuild is restoring the defaults
    int running_;         // depth of the runs and replays executing in handlers further up the stack
    bool optimizeRunning_;   // the Optimize button is the pause button
    int ruleFailures_;    // values refused by the exit rules so far
    bool ruleReporting_;  // an exit rule's refusal is being shown
    QToolBar* ToolBarUp;
    QToolBar* ToolBarDown;
    QMenu* MenuFile;
    QMenu* MenuProcess;
    QMenu* MenuView;
    QMenu* MenuLanguage;
    QMenu* MenuHelp;
    QAction *MenuNew, *MenuOpen, *MenuSaveAs, *MenuSaveScreen, *MenuSaveResults, *MenuRecuperateResults,
        *MenuExit;
    QAction *MenuClear, *MenuFirst, *MenuPrevious, *MenuOptimize, *MenuNext, *MenuLast;
    QAction *MenuGrid, *MenuJoints, *MenuSupports, *MenuLoads, *MenuZoomIn, *MenuZoomOut, *MenuZoomAll;
    QAction *MenuSpanish, *MenuEnglish, *MenuAbout;
    QToolButton *ToolButtonNew, *ToolButtonOpen, *ToolButtonSaveAs, *ToolButtonSaveScreen;
    QToolButton *ToolButtonJointNone, *ToolButtonJointNoFixedLoad, *ToolButtonJointXFixed, *ToolButtonJointYFixed,
        *ToolButtonJointAllFixed, *ToolButtonJointLoad;
    QToolButton *ToolButtonJointNoMovement, *ToolButtonJointXMovement, *ToolButtonJointYMovement,
        *ToolButtonJointAllMovement;
    QToolButton *ToolButtonClear, *ToolButtonFirst, *ToolButtonPrevious, *ToolButtonOptimize, *ToolButtonNext,
        *ToolButtonLast;
    QToolButton *ToolButtonZoomIn, *ToolButtonZoomOut, *ToolButtonZoomAll, *ToolButtonSpanish, *ToolButtonEnglish;
    QLabel *LabelLength, *LabelStress1, *LabelLoad, *LabelAngle, *LabelIterations, *LabelGrid;
    QLineEdit *EditLength, *EditStress, *EditLoad, *EditAngle, *EditIterations, *EditGrid;
    UpDown *UpDownLength, *UpDownStress, *UpDownLoad, *UpDownAngle, *UpDownIterations, *UpDownGrid;
    QComboBox* ComboBoxSymmetry;
    QPushButton* ButtonDefault;
    QLabel* StatusPanel[3];
    QTimer* TimerDateTime;

    // Shows a failure a command caught: a library error with its text and kind (a path it quotes as the window
    // shows paths), anything else as `other`, kind 4.
    void ReportFailure(std::exception_ptr failure, const char* other, const std::string& path = std::string());

    // Runs a command so that no failure leaves it: what it does not handle itself is shown in the error box.
    template <class Command>
    void guardedCommand(Command&& command, const char* other = "Error indeterminado en datos") {
        try {
            command();
        } catch (...) {
            ReportFailure(std::current_exception(), other);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void buildParameters();
    QToolButton* toolButton(const char* image, bool checkable);
    QToolButton* checkButton(int i) const;
    // Connects a signal to a command run under guardedCommand.
    template <class Sender, class Signal, class Command>
    void onSignal(Sender* sender, Signal signal, Command command, const char* other = "Error indeterminado en datos");
    // Runs a parameter exit rule under the failure guard: an invalid value or a failing rebuild is reported
    // with the text the edit held.
    template <class Rule>
    void guarded(QLineEdit* edit, Rule rule);
    static std::string shortest(double value);
    // The drawing's mouse events, in the drawing's device pixels.
    bool graphEvent(QEvent* event);
    // The grid point under a drawing position, in model units; false when none is hit or nothing is drawn.
    bool pickGridPoint(int x, int y, double& pointX, double& pointY);
    // The lower-left corner of the domain shown, which the table's fractions are measured from.
    void shownOrigin(double& x, double& y) const;
    void setOptimizeState(const char* hint, bool pause);
};

// The main window, once made (the optimization's host hooks reach it through this).
extern TFormMain* FormMain;

// The program's entry, as main() runs it.
int runProgram(int argc, char** argv);

template <class Sender, class Signal, class Command>
void TFormMain::onSignal(Sender* sender, Signal signal, Command command, const char* other) {
    connect(sender, signal, this, [this, command, other] { guardedCommand(command, other); });
}

// The main window's frame: its controls, its life from start to close, the model it owns and the rebuild that
// replaces that model, and the program's entry.

#include "ui/FormMain.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "kelo/core/Allocation.h"
#include "kelo/core/Error.h"
#include "kelo/core/FileWrite.h"
#include "kelo/language/Language.h"
#include "kelo/language/LanguageQor.h"
#include "kelo/view/GLWidget.h"
#include "kelo/view/OpenGLFemQor.h"
#include "truss/FemQor.h"
#include "truss/Optimization.h"
#include "ui/ElidedLabel.h"
#include "ui/FormAbout.h"
#include "ui/Texts.h"
#include "ui/UpDown.h"

TFormMain* FormMain = nullptr;

using ui::shown;

// The pictures live in this static library: their registration is pulled in by name.
static void loadImages() { Q_INIT_RESOURCE(images); }

TFormMain::TFormMain(QWidget* owner)
    : QMainWindow(owner),
      fem_(nullptr),
      optimization_(nullptr),
      openGL_(nullptr),
      loadUnit_(0),
      distance_(0),
      crossings_(2),
      redundancy_(2),
      geometryIterations_(0),
      symmetryKind_(0),
      dataModified_(true),
      resultsUnsaved_(true),
      length_(1.5),
      height_(1),
      stressRatio_(1),
      loadFactor_(1),
      angle_(-90),
      iterations_(100),
      grid_(50),
      dragging_(false),
      doubleClicked_(false),
      lastX_(0),
      lastY_(0),
      dragButton_(Qt::NoButton),
      chooser_(std::make_unique<FileChooser>()),
      glWidget_(nullptr),
      glErrorShown_(false),
      recovering_(false),
      running_(0),
      optimizeRunning_(false),
      ruleFailures_(0),
      ruleReporting_(false) {
    loadImages();
    FormMain = this;
    buildControls();
}

TFormMain::~TFormMain() {
    FormDestroy();
    if (FormMain == this) {
        FormMain = nullptr;
        kelo::Optimization::hooks_ = kelo::Optimization::Hooks();
    }
}

std::string TFormMain::shortest(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

// A button of the upper tool bar with its picture; its hint comes with the language.
QToolButton* TFormMain::toolButton(const char* image, bool checkable) {
    auto* button = new QToolButton(this);
    button->setIcon(QIcon(QStringLiteral(":/images/") + QString::fromLatin1(image) + QStringLiteral(".png")));
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBarUp->addWidget(button);
    return button;
}

QToolButton* TFormMain::checkButton(int i) const {
    QToolButton* const buttons[12] = {ToolButtonJointNone,       ToolButtonJointNoFixedLoad, ToolButtonJointXFixed,
                                      ToolButtonJointYFixed,     ToolButtonJointAllFixed,    ToolButtonJointLoad,
                                      ToolButtonJointNoMovement, ToolButtonJointXMovement,   ToolButtonJointYMovement,
                                      ToolButtonJointAllMovement, ToolButtonSpanish,         ToolButtonEnglish};
    return buttons[i];
}

void TFormMain::buildControls() {
    setMinimumSize(720, 540);

    // Menus; every caption comes with the language.
    auto item = [](QMenu* menu, QKeySequence key = QKeySequence()) {
        QAction* action = menu->addAction(QString());
        if (!key.isEmpty()) action->setShortcut(key);
        return action;
    };
    MenuFile = menuBar()->addMenu(QString());
    MenuNew = item(MenuFile);
    MenuOpen = item(MenuFile);
    MenuSaveAs = item(MenuFile);
    MenuSaveScreen = item(MenuFile);
    MenuSaveResults = item(MenuFile);
    MenuRecuperateResults = item(MenuFile);
    MenuFile->addSeparator();
    MenuExit = item(MenuFile);
    MenuProcess = menuBar()->addMenu(QString());
    MenuClear = item(MenuProcess, QKeySequence(Qt::Key_F6));
    MenuFirst = item(MenuProcess, QKeySequence(Qt::Key_F7));
    MenuPrevious = item(MenuProcess, QKeySequence(Qt::Key_F8));
    MenuOptimize = item(MenuProcess, QKeySequence(Qt::Key_F9));
    MenuNext = item(MenuProcess, QKeySequence(Qt::Key_F10));
    MenuLast = item(MenuProcess, QKeySequence(Qt::Key_F11));
    MenuView = menuBar()->addMenu(QString());
    MenuGrid = item(MenuView);
    MenuJoints = item(MenuView);
    MenuSupports = item(MenuView);
    MenuLoads = item(MenuView);
    for (QAction* action : {MenuGrid, MenuJoints, MenuSupports, MenuLoads}) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    MenuView->addSeparator();
    MenuZoomIn = item(MenuView);
    MenuZoomOut = item(MenuView);
    MenuZoomAll = item(MenuView);
    MenuLanguage = menuBar()->addMenu(QString());
    MenuSpanish = item(MenuLanguage);
    MenuEnglish = item(MenuLanguage);
    // One language is checked, always.
    auto* languageItems = new QActionGroup(this);
    languageItems->setExclusive(true);
    for (QAction* action : {MenuSpanish, MenuEnglish}) {
        action->setCheckable(true);
        languageItems->addAction(action);
    }
    MenuEnglish->setChecked(true);
    MenuHelp = menuBar()->addMenu(QString());
    MenuAbout = item(MenuHelp);

    connect(MenuExit, &QAction::triggered, this, &QWidget::close);
    onSignal(MenuFile, &QMenu::aboutToShow, [this] { ExitControlModified(); });
    onSignal(MenuProcess, &QMenu::aboutToShow, [this] { MenuProcessClick(); });
    menuBar()->installEventFilter(this);

    // Upper tool bar: pictures, the hints come with the language.
    ToolBarUp = addToolBar(QStringLiteral("ToolBarUp"));
    ToolBarUp->setMovable(false);
    ToolBarUp->setIconSize(QSize(24, 24));
    ToolButtonNew = toolButton("new", false);
    ToolButtonOpen = toolButton("open", false);
    ToolButtonSaveAs = toolButton("save", false);
    ToolButtonSaveScreen = toolButton("screen", false);
    ToolBarUp->addSeparator();
    ToolButtonJointNone = toolButton("joint-delete", true);
    ToolButtonJointNoFixedLoad = toolButton("joint", true);
    ToolButtonJointXFixed = toolButton("joint-x-fixed", true);
    ToolButtonJointYFixed = toolButton("joint-y-fixed", true);
    ToolButtonJointAllFixed = toolButton("joint-fixed", true);
    ToolButtonJointLoad = toolButton("joint-load", true);
    ToolBarUp->addSeparator();
    ToolButtonJointNoMovement = toolButton("move-none", true);
    ToolButtonJointXMovement = toolButton("move-x", true);
    ToolButtonJointYMovement = toolButton("move-y", true);
    ToolButtonJointAllMovement = toolButton("move-all", true);
    ToolButtonJointNoMovement->setChecked(true);
    ToolBarUp->addSeparator();
    ToolButtonClear = toolButton("clear", false);
    ToolButtonFirst = toolButton("first", false);
    ToolButtonPrevious = toolButton("previous", false);
    ToolButtonOptimize = toolButton("optimize", false);
    ToolButtonNext = toolButton("next", false);
    ToolButtonLast = toolButton("last", false);
    ToolBarUp->addSeparator();
    ToolButtonZoomIn = toolButton("zoom-in", false);
    ToolButtonZoomOut = toolButton("zoom-out", false);
    ToolButtonZoomAll = toolButton("zoom-all", false);
    ToolBarUp->addSeparator();
    ToolButtonSpanish = toolButton("spanish", true);
    ToolButtonEnglish = toolButton("english", true);
    ToolButtonEnglish->setChecked(true);
    // The joint tools: at most one down. The movement tools and the two languages: exactly one down.
    for (int i = 0; i < 6; ++i) {
        connect(checkButton(i), &QToolButton::toggled, this, [this, i](bool down) {
            if (!down) return;
            for (int j = 0; j < 6; ++j)
                if (j != i) checkButton(j)->setChecked(false);
        });
        onSignal(checkButton(i), &QToolButton::clicked, [this, i] { ToolButtonJointClick(JointTool(i)); });
        checkButton(i)->installEventFilter(this);
    }
    auto* movement = new QButtonGroup(this);
    for (int i = 6; i < 10; ++i) movement->addButton(checkButton(i));
    auto* languages = new QButtonGroup(this);
    languages->addButton(ToolButtonSpanish);
    languages->addButton(ToolButtonEnglish);
    // A menu item and its tool button run one command under one failure text.
    const char* const dataFailure = "Error indeterminado en datos";
    const char* const runFailure = "Error indeterminado en optimización";
    const struct {
        QAction* item;
        QToolButton* button;   // or null
        void (TFormMain::*command)();
        const char* other;
    } commands[] = {
        {MenuNew, ToolButtonNew, &TFormMain::MenuNewClick, dataFailure},
        {MenuOpen, ToolButtonOpen, &TFormMain::MenuOpenClick, dataFailure},
        {MenuSaveAs, ToolButtonSaveAs, &TFormMain::MenuSaveAsClick, dataFailure},
        {MenuSaveScreen, ToolButtonSaveScreen, &TFormMain::MenuSaveScreenClick, dataFailure},
        {MenuSaveResults, nullptr, &TFormMain::MenuSaveResultsClick, "Error indeterminado al guardar resultados"},
        {MenuRecuperateResults, nullptr, &TFormMain::MenuRecuperateResultsClick,
         "Error indeterminado en recuperación"},
        {MenuClear, ToolButtonClear, &TFormMain::MenuClearClick, dataFailure},
        {MenuFirst, ToolButtonFirst, &TFormMain::MenuFirstClick, runFailure},
        {MenuPrevious, ToolButtonPrevious, &TFormMain::MenuPreviousClick, runFailure},
        {MenuOptimize, ToolButtonOptimize, &TFormMain::MenuOptimizeClick, runFailure},
        {MenuNext, ToolButtonNext, &TFormMain::MenuNextClick, runFailure},
        {MenuLast, ToolButtonLast, &TFormMain::MenuLastClick, runFailure},
        {MenuGrid, nullptr, &TFormMain::MenuGridClick, dataFailure},
        {MenuJoints, nullptr, &TFormMain::MenuJointsClick, dataFailure},
        {MenuSupports, nullptr, &TFormMain::MenuSupportsClick, dataFailure},
        {MenuLoads, nullptr, &TFormMain::MenuLoadsClick, dataFailure},
        {MenuZoomIn, ToolButtonZoomIn, &TFormMain::MenuZoomInClick, dataFailure},
        {MenuZoomOut, ToolButtonZoomOut, &TFormMain::MenuZoomOutClick, dataFailure},
        {MenuZoomAll, ToolButtonZoomAll, &TFormMain::MenuZoomAllClick, dataFailure},
        {MenuSpanish, ToolButtonSpanish, &TFormMain::MenuSpanishClick, dataFailure},
        {MenuEnglish, ToolButtonEnglish, &TFormMain::MenuEnglishClick, dataFailure},
        {MenuAbout, nullptr, &TFormMain::MenuAboutClick, dataFailure},
    };
    for (const auto& c : commands) {
        const auto run = [this, command = c.command] { (this->*command)(); };
        onSignal(c.item, &QAction::triggered, run, c.other);
        if (c.button != nullptr) onSignal(c.button, &QToolButton::clicked, run, c.other);
    }

    // The drawing panel: one drawing surface for the window's life, each new view bound to it in turn.
    PanelGraph = new QWidget(this);
    auto* graphLayout = new QVBoxLayout(PanelGraph);
    graphLayout->setContentsMargins(0, 0, 0, 0);
    glWidget_ = new kelo::GLWidget(nullptr, PanelGraph);
    glWidget_->setMouseTracking(false);
    glWidget_->installEventFilter(this);
    graphLayout->addWidget(glWidget_);
    setCentralWidget(PanelGraph);

    buildParameters();

    // Status bar: information and trace from the left, the clock at the right edge, in one row of their own so
    // that the three always fit the window. A long text ends in an ellipsis at its panel's edge, never drawn over
    // its neighbour; the clock is as wide as its text needs.
    statusBar()->setSizeGripEnabled(false);
    auto* panels = new QWidget(this);
    auto* row = new QHBoxLayout(panels);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (int i = 0; i < 3; ++i) {
        StatusPanel[i] = new ElidedLabel(panels);
        StatusPanel[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        StatusPanel[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        StatusPanel[i]->setFixedHeight(StatusPanel[i]->fontMetrics().height() + 2 * StatusPanel[i]->frameWidth() + 2);
        row->addWidget(StatusPanel[i], i == 1 ? 1 : 0);
    }
    StatusPanel[0]->setFixedWidth(400);
    const int clock = StatusPanel[2]->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00:00 ")) +
                      2 * StatusPanel[2]->frameWidth() + 4;
    StatusPanel[2]->setFixedWidth(std::max(130, clock));
    StatusPanel[2]->setAlignment(Qt::AlignCenter);
    statusBar()->addPermanentWidget(panels, 1);
    TimerDateTime = new QTimer(this);
    TimerDateTime->setInterval(1000);
    onSignal(TimerDateTime, &QTimer::timeout, [this] { MessageTime(); });
}

// ---- Window life -----------------------------------------------------------------------------------------

void TFormMain::FormCreate() {
    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(1280, 1024);
    resize(width(), screen.height() * 80 / 100);
    const int height = this->height();
    resize(std::min(screen.width() * 80 / 100, height * 4 / 3), height);
    move((screen.width() - width()) / 2, (screen.height() - this->height()) / 2);
    std::setlocale(LC_NUMERIC, "C");
    setWindowTitle(QStringLiteral(" QOR"));
    // The vocabulary first, then every caption in the language of the start.
    if (kelo::Language::commands_.rows() == 0) kelo::LanguageQor::initialize();
    MenuSpanish->setChecked(false);
    MenuEnglish->setChecked(true);
    ToolButtonSpanish->setChecked(false);
    ToolButtonEnglish->setChecked(true);
    fem_ = nullptr;
    optimization_ = nullptr;
    openGL_ = nullptr;
    dataModified_ = true;
    resultsUnsaved_ = true;
    information_.clear();
    trace_.clear();
    ChangeLanguage(1);
    dragging_ = false;
    doubleClicked_ = false;
    lastX_ = 0;
    lastY_ = 0;
    kelo::Optimization::hooks_.writeOptimization = [](kelo::Optimization& o) {
        if (FormMain != nullptr) FormMain->writeOptimization(o);
    };
    kelo::Optimization::hooks_.operatingSystem = [](kelo::Optimization& o) {
        if (FormMain != nullptr) FormMain->operatingSystem(o);
    };
    kelo::Optimization::hooks_.drawOptimization = [](kelo::Optimization& o) {
        if (FormMain != nullptr) FormMain->drawOptimization(o);
    };
    kelo::Optimization::hooks_.traceOptimization = nullptr;
    kelo::Optimization::hooks_.showMessage = [](kelo::Optimization& o, const char* text) {
        if (FormMain != nullptr) FormMain->showMessage(o, text);
    };
    AssociateExtension();
    NewData();
    TimerDateTime->start();
    MessageTime();
}

void TFormMain::FormShow(const std::string& argument) {
    // A data file named on the command line (as the desktop's file association passes it) is opened.
    if (!argument.empty()) {
        OpenFile(argument);
        return;
    }
    guardedCommand([this] {
        if (ConfirmClearDataResults(true)) ResetData();
    });
}

bool TFormMain::FormCloseQuery() {
    if ((fem_ != nullptr && !fem_->stopped_) || running_ > 0) return false;
    return ConfirmClearDataResults(true);
}

void TFormMain::FormDestroy() { DeleteFem(); }

void TFormMain::closeEvent(QCloseEvent* event) {
    bool close = false;
    guardedCommand([&] { close = FormCloseQuery(); });
    if (close)
        event->accept();
    else
        event->ignore();
}

void TFormMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    layoutStatus(event->size().width());
    if (fem_ != nullptr) guardedCommand([this] { InvalidateOpenGL(); });
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    bool handled = false;
    guardedCommand([&] {
        // A click on the File or Process menu commits the typed values first; a refused one is shown and the
        // menu stays closed. (Opened from the keyboard, the menus commit as they show.)
        if (watched == menuBar() && event->type() == QEvent::MouseButtonPress) {
            const QAction* action = menuBar()->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if ((action == MenuFile->menuAction() || action == MenuProcess->menuAction()) && !ExitControlModified())
                handled = true;
        } else if (watched == glWidget_) {
            handled = graphEvent(event);
        } else if (event->type() == QEvent::Enter) {
            for (int i = 0; i < 6; ++i)
                if (watched == checkButton(i)) ToolButtonJointMouseMove();
        }
    });
    return handled || QMainWindow::eventFilter(watched, event);
}

// The desktop's way of the file association: a mime type for *.qor and a desktop entry that opens it.
void TFormMain::AssociateExtension() {
    std::string base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0')
        base = data;
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        base = std::string(home) + "/.local/share";
    else
        return;
    const QString root = QFile::decodeName(QByteArray::fromStdString(base));
    // The association is a convenience: a folder or file that cannot be written leaves it out, silently.
    try {
        if (!QDir().mkpath(root + QStringLiteral("/mime/packages"))) return;
        kelo::FileWrite::write(base + "/mime/packages/qorwin.xml",
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                               "  <mime-type type=\"application/x-qor\">\n"
                               "    <comment>Archivo de QOR</comment>\n"
                               "    <glob pattern=\"*.qor\"/>\n"
                               "  </mime-type>\n"
                               "</mime-info>\n");
        if (!QDir().mkpath(root + QStringLiteral("/applications"))) return;
        kelo::FileWrite::write(base + "/applications/qorwin.desktop",
                               "[Desktop Entry]\nType=Application\nName=QOR\nExec=\"" +
                                   QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString() +
                                   "\" %f\nMimeType=application/x-qor;\nTerminal=false\n");
    } catch (const kelo::Error&) {
    }
}

// ---- Data and model --------------------------------------------------------------------------------------

void TFormMain::NewData() {
    // Setting a range may move a position: that is no user's step.
    const QSignalBlocker b1(UpDownLength), b2(UpDownStress), b3(UpDownLoad), b4(UpDownAngle), b5(UpDownIterations),
        b6(UpDownGrid);
    UpDownLength->setRange(1, 200);
    UpDownStress->setRange(1, 20);
    UpDownLoad->setRange(1, 100);
    UpDownAngle->setRange(-180, 180);
    UpDownAngle->setSingleStep(15);
    UpDownIterations->setRange(1, 999);
    UpDownGrid->setRange(2, 200);
    UpDownGrid->setSingleStep(2);
    ResetData();
}

void TFormMain::ResetData() {
    DefaultParameters();
    distance_ = 0;
    crossings_ = 2;
    redundancy_ = 2;
    geometryIterations_ = 0;
    material_ = kelo::Vector<double>(3, 210000.0, 7850.0, 260.0);
    property_ = kelo::Vector<double>(1, 1e-4);
    loadUnit_ = material_[2] / material_[1] / height_;
    coordinates_.resize(0, 2);
    supports_.resize(0, 2);
    loads_.resize(0, 2);
    movable_.resize(0, 2);
    SaveSettings();
    ResetButtons();
    GenerateFile("");
    dataModified_ = true;
    for (int i = 0; i < origin_.size(); ++i) origin_[i] = 0;
    EnableMenusButtons();
    setWindowTitle(QStringLiteral(" QOR"));
    MessageInformation("");
    MessageTrace("");
}

void TFormMain::ClearData(bool markModified) {
    ResetButtons();
    GenerateFile("");
    MessageInformation(coordinates_.rows() > 0 ? "Arrastrar un nudo para moverlo" : "");
    MessageTrace("");
    if (markModified) ModifiedData();
}

void TFormMain::DeleteFem() {
    // The optimization and the view hold plain pointers to the model: both go before it.
    delete optimization_;
    optimization_ = nullptr;
    if (openGL_ != nullptr) {
        openGL_->destroy();
        if (glWidget_ != nullptr) glWidget_->setView(nullptr);
        delete openGL_;
        openGL_ = nullptr;
    }
    delete fem_;
    fem_ = nullptr;
    dragging_ = false;
}

void TFormMain::NewFem() {
    std::string text;
    bool singleStep = false;
    if (fem_ != nullptr) {
        text = fem_->text_;
        singleStep = fem_->singleStep_;
    }
    DeleteFem();
    fem_ = new kelo::FemQor();
    fem_->renumber_ = false;
    fem_->text_ = text;
    fem_->singleStep_ = singleStep;
    openGL_ = new kelo::OpenGLFemQor(fem_);
    // Bound at once when the drawing context exists, else when it is made; a failure is reported at the next
    // repaint.
    glWidget_->setView(openGL_);
    glErrorShown_ = false;
}

void TFormMain::Actualized() {
    fem_->results_ = false;
    // A large ground structure is where memory runs out: that is the memory error, whichever allocation met it,
    // and the window's own joint table and parameters stay as they are.
    kelo::memoryGuard("Mallando", [this] {
        fem_->fem(nullptr, false);
        fem_->CalcularLimitesMaximos();
    });
    ResetOpenGL();
    EnableMenusButtons();
    InvalidateOpenGL();
}

void TFormMain::ResetOpenGL() {
    if (openGL_ == nullptr) return;
    openGL_->model_ = fem_;
    openGL_->resetDibujo();
    SetOpenGL();
}

void TFormMain::SetOpenGL() {
    if (openGL_ == nullptr) return;
    openGL_->drawFlags_ = (MenuSupports->isChecked() ? 4 : 0) + (MenuLoads->isChecked() ? 8 : 0);
    if (fem_ != nullptr) fem_->stateShown_ = 1;
}

void TFormMain::ResetButtons() {
    for (int i = 0; i < 6; ++i) checkButton(i)->setChecked(false);
    ToolButtonJointNoMovement->setChecked(true);
    ToolButtonJointXMovement->setChecked(false);
    ToolButtonJointYMovement->setChecked(false);
    ToolButtonJointAllMovement->setChecked(false);
}

bool TFormMain::ConfirmClearDataResults(bool askData) {
    const bool data = askData && dataModified_ && coordinates_.rows() > 0;
    const bool results =
        resultsUnsaved_ && optimization_ != nullptr && fem_ != nullptr && fem_->iterationsStored_ > 0;
    const char* question = nullptr;
    if (data && results)
        question = "Los datos y resultados se perderán, ¿desea continuar?";
    else if (data)
        question = "Los datos se perderán, ¿desea continuar?";
    else if (results)
        question = "Los resultados se perderán, ¿desea continuar?";
    if (question == nullptr) return true;
    return QMessageBox::question(this, windowTitle(), shown(question), QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

// ---- Entry -------------------------------------------------------------------------------------------------

int runProgram(int argc, char** argv) {
    // The application object takes its own options out of the arguments; one made already (a test's) is used.
    std::unique_ptr<QApplication> application;
    if (QCoreApplication::instance() == nullptr) {
        kelo::GLWidget::setDefaultFormat();
        application = std::make_unique<QApplication>(argc, argv);
    }
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("QOR"));
    loadImages();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/program.png")));
    try {
        TFormMain window;
        window.FormCreate();
        // The About box after the main window: it starts in the language the window chose.
        TFormAbout about;
        window.show();
        // The first argument is a data file's path, in the system's bytes.
        window.FormShow(argc > 1 && argv[1] != nullptr ? std::string(argv[1]) : std::string());
        QApplication::exec();
    } catch (const kelo::Error& error) {
        QMessageBox::critical(nullptr, QString(), shown(error.message_));
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QString(), QString::fromLocal8Bit(error.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, QString(), QString());
    }
    return 0;
}

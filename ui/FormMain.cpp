#include "ui/FormMain.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "kelo/core/Error.h"
#include "kelo/core/FileWrite.h"
#include "kelo/language/Language.h"
#include "kelo/language/LanguageQor.h"
#include "kelo/view/GLWidget.h"
#include "kelo/view/OpenGLFemQor.h"
#include "truss/FemQor.h"
#include "truss/Optimization.h"
#include "truss/OptimizationCompliance.h"
#include "ui/Texts.h"

TFormMain* FormMain = nullptr;

using ui::latin1;
using ui::shown;

namespace {

// A real as typed: the whole text must be a number with '.' as the decimal point.
double toReal(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(begin, &end);
    if (text.empty() || end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(value))
        throw kelo::Error(3);
    return value;
}

int toInteger(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (text.empty() || end == begin || *end != '\0' || errno == ERANGE || value > 2147483647L ||
        value < -2147483647L - 1)
        throw kelo::Error(3);
    return static_cast<int>(value);
}

void append(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void append(std::string& text, const char* format, ...) {
    char buffer[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    text += buffer;
}

const char* const symmetryItems[9] = {"Sin simetría",       "Simetría X",       "Antisimetría X",
                                      "Simetría Y",         "Antisimetría Y",   "Simetría X e Y",
                                      "Antisimetría X e Y", "Sim X, Antisim Y", "Antisim X, Sim Y"};
const char* const symmetrySuffixes[9] = {"", " Y0", " -Y0", " X0", " -X0", " X0 Y0", " -X0 -Y0", " -X0 Y0",
                                         " X0 -Y0"};

void setSpin(QSpinBox* spin, int value) {
    const QSignalBlocker blocker(spin);
    spin->setValue(value);
}

// A typed real brought into [low, high]: the edit shows the bound when it had to be taken, and the spin button
// moves to the value in steps of step.
double clampReal(QLineEdit* edit, QSpinBox* spin, double value, double low, double high, double step,
                 std::string (*format)(double)) {
    if (value < low || value > high) {
        value = value < low ? low : high;
        edit->setText(QString::fromLatin1(format(value)));
    }
    setSpin(spin, static_cast<int>(std::lround(value / step)));
    return value;
}

// The same for a typed integer, the spin button moving to the value itself.
int clampInteger(QLineEdit* edit, QSpinBox* spin, int value, int low, int high) {
    if (value < low || value > high) {
        value = value < low ? low : high;
        edit->setText(QString::number(value));
    }
    setSpin(spin, value);
    return value;
}

}  // namespace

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
      chooser_(std::make_unique<FileChooser>()),
      glWidget_(nullptr),
      glErrorShown_(false),
      recovering_(false),
      running_(0),
      ruleFailures_(0),
      ruleReporting_(false) {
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

QToolButton* TFormMain::toolButton(const char* hint, bool checkable, const QString& symbol) {
    auto* button = new QToolButton(this);
    button->setText(symbol.isEmpty() ? shown(hint) : symbol);
    button->setToolTip(shown(hint));
    button->setCheckable(checkable);
    button->setAutoRaise(true);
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

    // Menus.
    auto item = [this](QMenu* menu, const char* text, QKeySequence key = QKeySequence()) {
        QAction* action = menu->addAction(shown(text));
        if (!key.isEmpty()) action->setShortcut(key);
        return action;
    };
    MenuFile = menuBar()->addMenu(shown("Archivo"));
    MenuNew = item(MenuFile, "Nuevo");
    MenuOpen = item(MenuFile, "Abrir...");
    MenuSaveAs = item(MenuFile, "Guardar como...");
    MenuSaveScreen = item(MenuFile, "Guardar pantalla...");
    MenuSaveResults = item(MenuFile, "Guardar resultados...");
    MenuRecuperateResults = item(MenuFile, "Recuperar resultados...");
    MenuFile->addSeparator();
    MenuExit = item(MenuFile, "Salir");
    MenuProcess = menuBar()->addMenu(shown("Proceso"));
    MenuClear = item(MenuProcess, "Borrar", QKeySequence(Qt::Key_F6));
    MenuFirst = item(MenuProcess, "Primero", QKeySequence(Qt::Key_F7));
    MenuPrevious = item(MenuProcess, "Anterior", QKeySequence(Qt::Key_F8));
    MenuOptimize = item(MenuProcess, "Optimizar", QKeySequence(Qt::Key_F9));
    MenuNext = item(MenuProcess, "Siguiente", QKeySequence(Qt::Key_F10));
    MenuLast = item(MenuProcess, "Último", QKeySequence(Qt::Key_F11));
    MenuView = menuBar()->addMenu(shown("Ver"));
    MenuGrid = item(MenuView, "Rejilla");
    MenuJoints = item(MenuView, "Nudos");
    MenuSupports = item(MenuView, "Apoyos");
    MenuLoads = item(MenuView, "Cargas");
    for (QAction* action : {MenuGrid, MenuJoints, MenuSupports, MenuLoads}) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    MenuView->addSeparator();
    MenuZoomIn = item(MenuView, "Zoom ampliar");
    MenuZoomOut = item(MenuView, "Zoom reducir");
    MenuZoomAll = item(MenuView, "Zoom todo");
    MenuLanguage = menuBar()->addMenu(shown("Idioma"));
    MenuSpanish = item(MenuLanguage, "Español");
    MenuEnglish = item(MenuLanguage, "Inglés");
    MenuSpanish->setCheckable(true);
    MenuEnglish->setCheckable(true);
    MenuEnglish->setChecked(true);
    MenuHelp = menuBar()->addMenu(shown("Ayuda"));
    MenuAbout = item(MenuHelp, "Acerca de...");
    connect(MenuExit, &QAction::triggered, this, &QWidget::close);
    connect(MenuOptimize, &QAction::triggered, this, [this] { MenuOptimizeClick(); });
    connect(MenuFirst, &QAction::triggered, this, [this] { MenuFirstClick(); });
    connect(MenuPrevious, &QAction::triggered, this, [this] { MenuPreviousClick(); });
    connect(MenuNext, &QAction::triggered, this, [this] { MenuNextClick(); });
    connect(MenuLast, &QAction::triggered, this, [this] { MenuLastClick(); });
    connect(MenuFile, &QMenu::aboutToShow, this, [this] { ExitControlModified(); });
    menuBar()->installEventFilter(this);
    connect(MenuProcess, &QMenu::aboutToShow, this, [this] { MenuProcessClick(); });
    connect(MenuNew, &QAction::triggered, this, [this] { MenuNewClick(); });
    connect(MenuOpen, &QAction::triggered, this, [this] { MenuOpenClick(); });
    connect(MenuSaveAs, &QAction::triggered, this, [this] { MenuSaveAsClick(); });
    connect(MenuSaveScreen, &QAction::triggered, this, [this] { MenuSaveScreenClick(); });
    connect(MenuSaveResults, &QAction::triggered, this, [this] { MenuSaveResultsClick(); });
    connect(MenuRecuperateResults, &QAction::triggered, this, [this] { MenuRecuperateResultsClick(); });
    connect(MenuClear, &QAction::triggered, this, [this] { MenuClearClick(); });

    // Upper tool bar.
    ToolBarUp = addToolBar(QStringLiteral("ToolBarUp"));
    ToolBarUp->setMovable(false);
    ToolButtonNew = toolButton("Nuevo", false);
    ToolButtonOpen = toolButton("Abrir", false);
    ToolButtonSaveAs = toolButton("Guardar como", false);
    ToolButtonSaveScreen = toolButton("Guardar pantalla", false);
    ToolBarUp->addSeparator();
    ToolButtonJointNone = toolButton("Borrar un nudo", true, QString(QChar(0x00D7)));
    ToolButtonJointNoFixedLoad = toolButton("Añadir un nudo", true, QString(QChar(0x25CB)));
    ToolButtonJointXFixed = toolButton("Añadir un nudo con el desplazamiento X fijado", true, QStringLiteral("X"));
    ToolButtonJointYFixed = toolButton("Añadir un nudo con el desplazamiento Y fijado", true, QStringLiteral("Y"));
    ToolButtonJointAllFixed = toolButton("Añadir un nudo con todos los desplazamientos fijados", true, QStringLiteral("XY"));
    ToolButtonJointLoad = toolButton("Añadir un nudo con una carga aplicada", true, QString(QChar(0x2193)));
    ToolBarUp->addSeparator();
    ToolButtonJointNoMovement = toolButton("Todas las coordenadas fijas", true, QString(QChar(0x25A0)));
    ToolButtonJointXMovement = toolButton("Coordenada X libre", true, QString(QChar(0x2194)));
    ToolButtonJointYMovement = toolButton("Coordenada Y libre", true, QString(QChar(0x2195)));
    ToolButtonJointAllMovement = toolButton("Todas las coordenadas libres", true, QString(QChar(0x2725)));
    ToolButtonJointNoMovement->setChecked(true);
    ToolBarUp->addSeparator();
    ToolButtonClear = toolButton("Borrar", false);
    ToolButtonFirst = toolButton("Primero", false);
    ToolButtonPrevious = toolButton("Anterior", false);
    ToolButtonOptimize = toolButton("Optimizar", false);
    ToolButtonNext = toolButton("Siguiente", false);
    ToolButtonLast = toolButton("Último", false);
    ToolBarUp->addSeparator();
    ToolButtonZoomIn = toolButton("Zoom ampliar", false, QStringLiteral("+"));
    ToolButtonZoomOut = toolButton("Zoom reducir", false, QString(QChar(0x2212)));
    ToolButtonZoomAll = toolButton("Zoom todo", false, QString(QChar(0x25A1)));
    ToolBarUp->addSeparator();
    ToolButtonSpanish = toolButton("Español", true);
    ToolButtonEnglish = toolButton("Inglés", true);
    ToolButtonEnglish->setChecked(true);
    // The joint tools: at most one down. The movement tools and the two languages: exactly one down.
    for (int i = 0; i < 6; ++i)
        connect(checkButton(i), &QToolButton::toggled, this, [this, i](bool down) {
            if (!down) return;
            for (int j = 0; j < 6; ++j)
                if (j != i) checkButton(j)->setChecked(false);
        });
    auto* movement = new QButtonGroup(this);
    for (int i = 6; i < 10; ++i) movement->addButton(checkButton(i));
    auto* languages = new QButtonGroup(this);
    languages->addButton(ToolButtonSpanish);
    languages->addButton(ToolButtonEnglish);
    connect(ToolButtonNew, &QToolButton::clicked, this, [this] { MenuNewClick(); });
    connect(ToolButtonOpen, &QToolButton::clicked, this, [this] { MenuOpenClick(); });
    connect(ToolButtonSaveAs, &QToolButton::clicked, this, [this] { MenuSaveAsClick(); });
    connect(ToolButtonSaveScreen, &QToolButton::clicked, this, [this] { MenuSaveScreenClick(); });
    connect(ToolButtonClear, &QToolButton::clicked, this, [this] { MenuClearClick(); });
    connect(ToolButtonOptimize, &QToolButton::clicked, this, [this] { MenuOptimizeClick(); });
    connect(ToolButtonFirst, &QToolButton::clicked, this, [this] { MenuFirstClick(); });
    connect(ToolButtonPrevious, &QToolButton::clicked, this, [this] { MenuPreviousClick(); });
    connect(ToolButtonNext, &QToolButton::clicked, this, [this] { MenuNextClick(); });
    connect(ToolButtonLast, &QToolButton::clicked, this, [this] { MenuLastClick(); });

    // The drawing panel.
    PanelGraph = new QWidget(this);
    auto* graphLayout = new QVBoxLayout(PanelGraph);
    graphLayout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(PanelGraph);

    // Lower tool bar: the parameters.
    ToolBarDown = new QToolBar(QStringLiteral("ToolBarDown"), this);
    ToolBarDown->setMovable(false);
    addToolBar(Qt::BottomToolBarArea, ToolBarDown);
    auto label = [this](const char* caption, const char* hint) {
        auto* l = new QLabel(shown(caption), this);
        l->setToolTip(shown(hint));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ToolBarDown->addWidget(l);
        return l;
    };
    const auto* realText = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this);
    const auto* signedText = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-0-9.]*")), this);
    const auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    auto edit = [this](const QValidator* validator) {
        auto* e = new QLineEdit(this);
        e->setValidator(validator);
        e->setFixedWidth(48);
        ToolBarDown->addWidget(e);
        return e;
    };
    auto upDown = [this] {
        auto* s = new QSpinBox(this);
        s->setFixedWidth(18);
        s->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        ToolBarDown->addWidget(s);
        return s;
    };
    LabelLength = label("L/H ", "Longitud/altura");
    EditLength = edit(realText);
    UpDownLength = upDown();
    LabelStress1 = new QLabel(QString::fromUtf8("\xcf\x83""c/\xcf\x83""t "), this);
    LabelStress1->setToolTip(shown("Compresión/tracción"));
    ToolBarDown->addWidget(LabelStress1);
    EditStress = edit(realText);
    UpDownStress = upDown();
    LabelLoad = label("P ", "Módulo carga");
    EditLoad = edit(realText);
    UpDownLoad = upDown();
    LabelAngle = new QLabel(QString::fromUtf8("\xce\xb1 "), this);
    LabelAngle->setToolTip(shown("Ángulo carga"));
    ToolBarDown->addWidget(LabelAngle);
    EditAngle = edit(signedText);
    UpDownAngle = upDown();
    LabelIterations = label("Iter ", "Iteraciones");
    EditIterations = edit(digits);
    UpDownIterations = upDown();
    LabelGrid = label("Rejilla ", "Rejilla horizontal");
    EditGrid = edit(digits);
    UpDownGrid = upDown();
    ComboBoxSymmetry = new QComboBox(this);
    for (const char* text : symmetryItems) ComboBoxSymmetry->addItem(shown(text));
    ToolBarDown->addWidget(ComboBoxSymmetry);
    ButtonDefault = new QPushButton(shown("Defecto"), this);
    ToolBarDown->addWidget(ButtonDefault);

    connect(EditLength, &QLineEdit::editingFinished, this, [this] { EditLengthExit(); });
    connect(EditStress, &QLineEdit::editingFinished, this, [this] { EditStressExit(); });
    connect(EditLoad, &QLineEdit::editingFinished, this, [this] { EditLoadExit(); });
    connect(EditAngle, &QLineEdit::editingFinished, this, [this] { EditAngleExit(); });
    connect(EditIterations, &QLineEdit::editingFinished, this, [this] { EditIterationsExit(); });
    connect(EditGrid, &QLineEdit::editingFinished, this, [this] { EditGridExit(); });
    // The unbound up-downs stand for position x step; moving one asks before results are lost.
    connect(UpDownLength, &QSpinBox::valueChanged, this, [this](int n) {
        if (ConfirmClearDataResults(false)) EditLength->setText(QString::fromLatin1(shortest(n * 0.1)));
        EditLengthExit();
    });
    connect(UpDownStress, &QSpinBox::valueChanged, this, [this](int n) {
        if (ConfirmClearDataResults(false)) EditStress->setText(QString::fromLatin1(shortest(n * 0.05)));
        EditStressExit();
    });
    connect(UpDownLoad, &QSpinBox::valueChanged, this, [this](int n) {
        EditLoad->setText(QString::fromLatin1(shortest(n * 0.1)));
        EditLoadExit();
    });
    connect(UpDownAngle, &QSpinBox::valueChanged, this, [this](int n) {
        n = UpDownAngleChangingEx(n);
        EditAngle->setText(QString::number(n));
        EditAngleExit();
    });
    connect(UpDownIterations, &QSpinBox::valueChanged, this, [this](int n) {
        EditIterations->setText(QString::number(n));
        EditIterationsExit();
    });
    connect(UpDownGrid, &QSpinBox::valueChanged, this, [this](int n) {
        EditGrid->setText(QString::number(n));
        EditGridExit();
    });
    connect(ComboBoxSymmetry, &QComboBox::activated, this, [this](int index) { ComboBoxSymmetryChange(index); });
    for (QWidget* control : std::initializer_list<QWidget*>{EditLength, EditStress, ComboBoxSymmetry})
        control->installEventFilter(this);
    connect(ButtonDefault, &QPushButton::clicked, this, [this] { ButtonDefaultClick(); });

    // Status bar: information, trace, clock.
    const int widths[3] = {400, 300, 130};
    for (int i = 0; i < 3; ++i) {
        StatusPanel[i] = new QLabel(this);
        StatusPanel[i]->setFixedWidth(widths[i]);
        statusBar()->addPermanentWidget(StatusPanel[i], i == 1 ? 1 : 0);
    }
    TimerDateTime = new QTimer(this);
    TimerDateTime->setInterval(1000);
    connect(TimerDateTime, &QTimer::timeout, this, [this] { MessageTime(); });
}

// ---- Window life -----------------------------------------------------------------------------------------

void TFormMain::FormCreate() {
    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(1280, 1024);
    resize(width(), screen.height() * 80 / 100);
    const int height = this->height();
    resize(std::min(screen.width() * 80 / 100, height * 4 / 3), height);
    move((screen.width() - width()) / 2, (screen.height() - this->height()) / 2);
    std::setlocale(LC_NUMERIC, "C");
    if (kelo::Language::commands_.rows() == 0) kelo::LanguageQor::initialize();
    MenuSpanish->setChecked(false);
    MenuEnglish->setChecked(true);
    ToolButtonSpanish->setChecked(false);
    ToolButtonEnglish->setChecked(true);
    kelo::Language::language_ = 1;
    setWindowTitle(shown(" QOR"));
    fem_ = nullptr;
    optimization_ = nullptr;
    openGL_ = nullptr;
    dataModified_ = true;
    resultsUnsaved_ = true;
    information_.clear();
    trace_.clear();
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
    if (ConfirmClearDataResults(true)) ResetData();
}

bool TFormMain::FormCloseQuery() {
    if ((fem_ != nullptr && !fem_->stopped_) || running_ > 0) return false;
    return ConfirmClearDataResults(true);
}

void TFormMain::FormDestroy() { DeleteFem(); }

void TFormMain::closeEvent(QCloseEvent* event) {
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

void TFormMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    layoutStatus(event->size().width());
    if (fem_ != nullptr) InvalidateOpenGL();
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
    if (!QDir().mkpath(root + QStringLiteral("/mime/packages"))) return;
    {
        std::ofstream mime((base + "/mime/packages/qorwin.xml").c_str(), std::ios::binary);
        mime << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                "  <mime-type type=\"application/x-qor\">\n"
                "    <comment>Archivo de QOR</comment>\n"
                "    <glob pattern=\"*.qor\"/>\n"
                "  </mime-type>\n"
                "</mime-info>\n";
        if (!mime) return;
    }
    if (!QDir().mkpath(root + QStringLiteral("/applications"))) return;
    std::ofstream entry((base + "/applications/qorwin.desktop").c_str(), std::ios::binary);
    entry << "[Desktop Entry]\nType=Application\nName=QOR\nExec=\""
          << QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString()
          << "\" %f\nMimeType=application/x-qor;\nTerminal=false\n";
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
    height_ = 1;
    length_ = 1.5;
    stressRatio_ = 1;
    loadFactor_ = 1;
    angle_ = -90;
    iterations_ = 100;
    grid_ = 50;
    distance_ = 0;
    crossings_ = 2;
    redundancy_ = 2;
    symmetryKind_ = 0;
    geometryIterations_ = 0;
    material_ = kelo::Vector<double>(3, 210000.0, 7850.0, 260.0);
    property_ = kelo::Vector<double>(1, 1e-4);
    loadUnit_ = material_[2] / material_[1] / height_;
    coordinates_.resize(0, 2);
    supports_.resize(0, 2);
    loads_.resize(0, 2);
    movable_.resize(0, 2);
    SaveSettings();
    EditLength->setText(QString::fromLatin1(shortest(1.5)));
    setSpin(UpDownLength, 15);
    EditStress->setText(QString::fromLatin1(shortest(1)));
    setSpin(UpDownStress, 20);
    EditLoad->setText(QString::fromLatin1(shortest(1)));
    setSpin(UpDownLoad, 10);
    EditAngle->setText(QString::fromLatin1(shortest(-90)));
    setSpin(UpDownAngle, -90);
    EditIterations->setText(QStringLiteral("100"));
    setSpin(UpDownIterations, 100);
    EditGrid->setText(QStringLiteral("50"));
    setSpin(UpDownGrid, 50);
    ComboBoxSymmetry->setCurrentIndex(0);
    ResetButtons();
    GenerateFile("");
    dataModified_ = true;
    for (int i = 0; i < origin_.size(); ++i) origin_[i] = 0;
    EnableMenusButtons();
    setWindowTitle(shown(" QOR"));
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
    // The optimization holds a plain pointer to the model: it goes first.
    delete optimization_;
    optimization_ = nullptr;
    delete fem_;
    fem_ = nullptr;
    if (openGL_ != nullptr) {
        openGL_->destroy();
        delete glWidget_;
        glWidget_ = nullptr;
        delete openGL_;
        openGL_ = nullptr;
    }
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
    // The drawing context is made when the widget is first shown; a failure is reported at the next repaint.
    glWidget_ = new kelo::GLWidget(openGL_, PanelGraph);
    PanelGraph->layout()->addWidget(glWidget_);
    glErrorShown_ = false;
}

void TFormMain::Actualized() {
    fem_->results_ = false;
    fem_->fem(nullptr, false);
    fem_->CalcularLimitesMaximos();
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

std::string TFormMain::DataText() const {
    std::string text;
    const char* const end = "\r\n";
    const int n = coordinates_.rows();
    const double length = length_, height = height_;
    const bool asOpened = !dataModified_ && origin_.size() >= 2;
    const double ox = asOpened ? origin_[0] : 0, oy = asOpened ? origin_[1] : 0;
    if (n > 0) {
        text += "PUNTOS";
        text += end;
        for (int i = 0; i < n; ++i) {
            append(text, "   %i   %1.16g   %1.16g", i + 1, coordinates_[i][0] * length + ox,
                   coordinates_[i][1] * height + oy);
            text += end;
        }
        text += end;
    }
    if (material_.size() >= 3) {
        text += "MATERIALES";
        text += end;
        if (stressRatio_ == 1.0)
            append(text, "   1   YOUNG %1.16g   DENSIDAD %1.16g   TENSIÓN %1.16g", material_[0], material_[1],
                   material_[2]);
        else
            append(text, "   1   YOUNG %1.16g   DENSIDAD %1.16g   TENSIÓN %1.16g %1.16g", material_[0],
                   material_[1], material_[2], stressRatio_ * material_[2]);
        text += end;
        text += end;
    }
    if (property_.size() > 0) {
        text += "PROPIEDADES";
        text += end;
        append(text, "   1   %1.16g", property_[0]);
        text += end;
        text += end;
    }
    text += "ELEMENTOS_NODOS";
    text += end;
    text += "   ARTICULADO   1   1";
    text += end;
    if (n > 0) {
        text += end;
        text += "DESPLAZAMIENTOS_GLOBALES_PUNTOS";
        text += end;
        for (int i = 0; i < n; ++i) {
            if (!supports_[i][0] && !supports_[i][1]) continue;
            append(text, "   %i   1", i + 1);
            for (int j = 0; j < 2; ++j) text += supports_[i][j] ? "   0" : "   LIBRE";
            text += end;
        }
        text += end;
        text += "CARGAS_GLOBALES_PUNTOS";
        text += end;
        for (int i = 0; i < n; ++i) {
            if (loads_[i][0] == 0.0 && loads_[i][1] == 0.0) continue;
            append(text, "   %i   1   %1.16g   %1.16g", i + 1, loads_[i][0], loads_[i][1]);
            text += end;
        }
    }
    text += end;
    text += "MÉTODO_OPTIMIZACIÓN  COMPLIANCE";
    text += end;
    text += end;
    text += "RESTRICCIONES_OPTIMIZACIÓN";
    text += end;
    auto clauseX = [&] {
        if (asOpened) append(text, "   X %1.16g %1.16g", ox, ox + length);
        else append(text, "   X 0 %1.16g", length);
    };
    auto clauseY = [&] {
        if (asOpened) append(text, "   Y %1.16g %1.16g", oy, oy + height);
        else append(text, "   Y 0 %1.16g", height);
    };
    for (int i = 0; i < n; ++i) {
        if (!movable_[i][0] && !movable_[i][1]) continue;
        append(text, "   %i", i + 1);
        text += "   BORDE";
        if (movable_[i][0]) clauseX();
        if (movable_[i][1]) clauseY();
        text += end;
    }
    text += "   NUEVOS   BORDE";
    clauseX();
    clauseY();
    text += end;
    text += end;
    append(text, "ITERACIONES_OPTIMIZACIÓN  %i", iterations_);
    text += end;
    if (distance_ != 0.0) {
        text += end;
        append(text, "DISTANCIA_OPTIMIZACIÓN  %1.16g", distance_);
        text += end;
    }
    if (crossings_ != 2) {
        text += end;
        if (crossings_ == -1) text += "CRUCES_OPTIMIZACIÓN  ILIMITADOS";
        else append(text, "CRUCES_OPTIMIZACIÓN  %i", crossings_);
        text += end;
    }
    if (redundancy_ != 2) {
        text += end;
        if (redundancy_ == -1) text += "HIPERESTATICIDAD_OPTIMIZACIÓN  ILIMITADA";
        else append(text, "HIPERESTATICIDAD_OPTIMIZACIÓN  %i", redundancy_);
        text += end;
    }
    if (geometryIterations_ != 0) {
        text += end;
        append(text, "ITERACIONES_GEOMETRÍA_OPTIMIZACIÓN  %i", geometryIterations_);
        text += end;
    }
    if (symmetryKind_ > 0 && symmetryKind_ <= 8) {
        text += end;
        text += "SIMETRÍA_OPTIMIZACIÓN ";
        text += symmetrySuffixes[symmetryKind_];
        text += end;
    }
    return kelo::Language::translate(text, 0, 0);
}

void TFormMain::GenerateFile(const std::string& fileName) {
    const std::string text = DataText();
    if (!fileName.empty()) {
        kelo::FileWrite::write(fileName, text);
        InvalidateOpenGL();
        return;
    }
    // A run further up the stack still uses the model and its optimization: they stay until it returns.
    if (running_ > 0) return;
    const int selected = fem_ != nullptr ? fem_->pointSelected_ : -1;
    try {
        NewFem();
    } catch (const kelo::Error& error) {
        // Back to the defaults; a failure while doing so is only reported, so that it cannot repeat forever.
        if (!recovering_) {
            recovering_ = true;
            ResetData();
            recovering_ = false;
            if (fem_ != nullptr) fem_->dataError_ = true;
        }
        MessageError(error.message_, error.kind_);
        InvalidateOpenGL();
        return;
    }
    fem_->pointSelected_ = selected;
    fem_->read(text.c_str(), false, true, 0);
    CopyData();
    Actualized();
    MessageTrace("");
    InvalidateOpenGL();
}

// ---- Parameter edits -------------------------------------------------------------------------------------

template <class Rule>
void TFormMain::guarded(QLineEdit* edit, Rule rule) {
    // The box of a refused value takes the focus, which ends an edit once more: that brings no new value.
    if (ruleReporting_) return;
    const std::string typed = latin1(edit->text());
    try {
        rule(latin1(edit->text()));
    } catch (...) {
        ++ruleFailures_;
        ruleReporting_ = true;
        MessageError("'" + typed + "' no es un valor válido", 3);
        ruleReporting_ = false;
    }
}

void TFormMain::EditLengthExit() {
    guarded(EditLength, [this](const std::string& typed) {
        const double value = clampReal(EditLength, UpDownLength, toReal(typed), 0.1, 20, 0.1, shortest);
        if (std::fabs(length_ - value * height_) > 1e-6) {
            length_ = value * height_;
            ClearData(true);
        }
    });
}

void TFormMain::EditStressExit() {
    guarded(EditStress, [this](const std::string& typed) {
        const double value = clampReal(EditStress, UpDownStress, toReal(typed), 0.05, 1, 0.05, shortest);
        if (std::fabs(stressRatio_ - value) > 1e-6) {
            stressRatio_ = value;
            ClearData(true);
        }
    });
}

void TFormMain::EditLoadExit() {
    guarded(EditLoad, [this](const std::string& typed) {
        const double value = clampReal(EditLoad, UpDownLoad, toReal(typed), 0.1, 10, 0.1, shortest);
        loadFactor_ = value;
    });
}

void TFormMain::EditAngleExit() {
    guarded(EditAngle, [this](const std::string& typed) {
        const double value = clampReal(EditAngle, UpDownAngle, toReal(typed), -180, 180, 1, shortest);
        angle_ = value;
    });
}

void TFormMain::EditIterationsExit() {
    guarded(EditIterations, [this](const std::string& typed) {
        const int value = clampInteger(EditIterations, UpDownIterations, toInteger(typed), 1, 999);
        if (value != iterations_) {
            iterations_ = value;
            if (fem_ != nullptr && fem_->started_) {
                if (value > fem_->iterationLimit_) {
                    fem_->finished_ = false;
                    MessageInformation("Optimización pausada");
                } else if (optimization_ != nullptr && value <= optimization_->iteration_) {
                    // A run cannot end before the iterations it has done.
                    iterations_ = optimization_->iteration_;
                    EditIterations->setText(QString::number(iterations_));
                    setSpin(UpDownIterations, iterations_);
                    fem_->finished_ = true;
                    MessageInformation("Optimización terminada");
                }
            }
        }
        CopyData();
    });
}

void TFormMain::EditGridExit() {
    guarded(EditGrid, [this](const std::string& typed) {
        const int value = clampInteger(EditGrid, UpDownGrid, toInteger(typed), 2, 200);
        if (value != grid_) grid_ = value;
        CopyData();
        InvalidateOpenGL();
    });
}

void TFormMain::ComboBoxSymmetryChange(int index) {
    symmetryKind_ = index;
    try {
        ClearData(true);
    } catch (const kelo::Error& error) {
        MessageError(error.message_, error.kind_);
    }
}

void TFormMain::ControlEnter() {
    if (!ConfirmClearDataResults(false)) ButtonDefault->setFocus();
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    // A click on the File or Process menu commits the typed values first; a refused one is shown and the menu
    // stays closed. (Opened from the keyboard, the menus commit as they show.)
    if (watched == menuBar() && event->type() == QEvent::MouseButtonPress) {
        const QAction* action = menuBar()->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if ((action == MenuFile->menuAction() || action == MenuProcess->menuAction()) && !ExitControlModified())
            return true;
    }
    if (event->type() == QEvent::FocusIn &&
        (watched == EditLength || watched == EditStress || watched == ComboBoxSymmetry))
        ControlEnter();
    return QMainWindow::eventFilter(watched, event);
}

int TFormMain::UpDownAngleChangingEx(int n) {
    const int before = static_cast<int>(std::lround(angle_));
    if (n < before && n % 15 != 0) {
        n = 15 * ((n + 15) / 15);
        setSpin(UpDownAngle, n);
    }
    return n;
}

void TFormMain::ButtonDefaultClick() {
    if (!ConfirmClearDataResults(false)) return;
    EditLength->setText(QStringLiteral("1.5"));
    EditStress->setText(QStringLiteral("1"));
    EditLoad->setText(QStringLiteral("1"));
    EditAngle->setText(QStringLiteral("-90"));
    EditIterations->setText(QStringLiteral("100"));
    EditGrid->setText(QStringLiteral("50"));
    setSpin(UpDownLength, 15);
    setSpin(UpDownStress, 20);
    setSpin(UpDownLoad, 10);
    setSpin(UpDownAngle, -90);
    setSpin(UpDownIterations, 100);
    setSpin(UpDownGrid, 50);
    ComboBoxSymmetry->setCurrentIndex(0);
    symmetryKind_ = 0;
    height_ = 1;
    length_ = 1.5;
    stressRatio_ = 1;
    loadFactor_ = 1;
    angle_ = -90;
    iterations_ = 100;
    grid_ = 50;
    try {
        ClearData(true);
    } catch (const kelo::Error& error) {
        MessageError(error.message_, error.kind_);
    }
}

void TFormMain::ModifiedData() {
    dataModified_ = true;
    if (origin_.size() < 2) origin_.resize(2);
    origin_[0] = 0;
    origin_[1] = 0;
    EnableMenusButtons();
}

// ---- Status bar, messages, enabling and cursors ----------------------------------------------------------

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
             UpDownLoad, LabelAngle, EditAngle, LabelIterations, EditIterations, LabelGrid, EditGrid,
             ComboBoxSymmetry, ButtonDefault})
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
    for (QWidget* widget : std::initializer_list<QWidget*>{
             LabelLength, EditLength, UpDownLength, LabelStress1, EditStress, UpDownStress, LabelLoad, EditLoad,
             UpDownLoad, LabelAngle, EditAngle, LabelIterations, EditIterations, LabelGrid, EditGrid,
             ComboBoxSymmetry, ButtonDefault})
        widget->setEnabled(false);
}

void TFormMain::SaveSettings() {
    toolStates_.resize(12);
    for (int i = 0; i < 12; ++i) toolStates_[i] = checkButton(i)->isChecked();
}

void TFormMain::ResumeSettings() {
    for (int i = 0; i < 12 && i < toolStates_.size(); ++i) checkButton(i)->setChecked(toolStates_[i]);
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
    QCoreApplication::processEvents();
    if (glWidget_ == nullptr) return;
    if (glWidget_->createFailed()) {
        // The view cannot draw: the window goes on without it.
        if (openGL_ != nullptr) openGL_->destroy();
        delete glWidget_;
        glWidget_ = nullptr;
        delete openGL_;
        openGL_ = nullptr;
        if (!glErrorShown_) {
            glErrorShown_ = true;
            MessageError("Error al crear la librería gráfica OpenGL", 4);
        }
        return;
    }
    glWidget_->update();
}

bool TFormMain::ExitControlModified() {
    const int failures = ruleFailures_;
    EditLengthExit();
    EditStressExit();
    EditIterationsExit();
    return ruleFailures_ == failures;
}

// Values typed but not confirmed take effect before a Process command, as before a file command.
void TFormMain::MenuProcessClick() { ExitControlModified(); }

// ---- Run control and host hooks ----------------------------------------------------------------------------

bool TFormMain::optimizeIdle() const { return ToolButtonOptimize->toolTip() == shown("Optimizar"); }

void TFormMain::setOptimizeHint(const char* hint) {
    ToolButtonOptimize->setToolTip(shown(hint));
    ToolButtonOptimize->setText(shown(hint));
}

void TFormMain::ButtonOptimize(bool running) {
    if (running) {
        if (!optimizeIdle()) return;
        ResetButtons();
        DisableMenusButtons();
        ToolButtonOptimize->setEnabled(true);
        setOptimizeHint("Pausa");
    } else {
        if (ToolButtonOptimize->toolTip() != shown("Pausa")) return;
        EnableMenusButtons();
        setOptimizeHint("Optimizar");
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

void TFormMain::MenuOptimizeClick() {
    if (fem_ == nullptr) return;
    if (ToolButtonOptimize->toolTip() == shown("Pausa")) {
        // The run further up the stack stops after the iteration in progress.
        // The button is idle at once; the other controls come back when the run has returned, so that no
        // command frees the model it is still using.
        fem_->stop_ = true;
        fem_->stopped_ = true;
        setOptimizeHint("Optimizar");
        ToolButtonOptimize->setEnabled(false);
        return;
    }
    if (running_ > 0) return;   // a paused run is still finishing its iteration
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
            }
        } else {
            NewOptimization();
        }
        if (optimization_ != nullptr && !fem_->stop_ && !fem_->finished_) {
            CheckData();
            CopyData();
            ButtonOptimize(true);
            ++running_;
            optimization_->optimize();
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
        if (!optimizeIdle()) ButtonOptimize(false);
        EnableMenusButtons();
        ResumeCursor();
    } catch (...) {
        running_ = 0;
        fem_->stopped_ = true;
        ButtonOptimize(false);
        EnableMenusButtons();
        ResumeCursor();
        InvalidateOpenGL();
        try {
            throw;
        } catch (const kelo::Error& error) {
            MessageError(error.message_, error.kind_);
        } catch (...) {
            MessageError("Error indeterminado en optimización", 4);
        }
        if (optimization_ == nullptr || optimization_->iteration_ == 0) {
            try {
                ClearData(true);
            } catch (const kelo::Error& error) {
                MessageError(error.message_, error.kind_);
            }
        }
        InvalidateOpenGL();
    }
}

void TFormMain::MenuClearClick() {
    if (running_ > 0 || !ConfirmClearDataResults(false)) return;
    try {
        ClearData(false);
    } catch (...) {
        ReportFailure(std::current_exception(), "Error indeterminado en datos");
    }
}

void TFormMain::MenuFirstClick() {
    if (optimization_ != nullptr && running_ == 0) optimization_->goFirst();
}

void TFormMain::MenuPreviousClick() {
    if (optimization_ != nullptr && running_ == 0) optimization_->goPrevious();
}

void TFormMain::MenuLastClick() {
    if (optimization_ != nullptr && running_ == 0) optimization_->goLast();
}

void TFormMain::MenuNextClick() {
    if (running_ > 0) return;
    EditIterationsExit();
    if (fem_ == nullptr) return;
    if (optimization_ != nullptr && fem_->iterationShown_ < fem_->iterationsStored_ - 1) {
        optimization_->goNext();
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

void TFormMain::writeOptimization(kelo::Optimization& optimization) {
    char buffer[256];
    kelo::FemQor* model = optimization.model_;
    if (optimization.iteration_ == 0)
        std::snprintf(buffer, sizeof buffer, "Iteración=%i, nudos=%i", 0, model != nullptr ? model->nodes_.size() : 0);
    else
        std::snprintf(buffer, sizeof buffer, "Iteración=%i, nudos=%i, barras=%i, masa=%0.9g, tiempo=%0.2f",
                      optimization.iteration_, model->numNodosNetos(), model->numElementosNetos(),
                      optimization.objective_, optimization.runClock_.total(-1));
    MessageTrace(buffer);
}

void TFormMain::operatingSystem(kelo::Optimization& optimization) {
    if (optimization.model_ != nullptr) MessageInformation(optimization.model_->statusText_);
    QCoreApplication::processEvents();
}

void TFormMain::drawOptimization(kelo::Optimization&) {
    QCoreApplication::processEvents();
    if (glWidget_ != nullptr && !glWidget_->createFailed()) glWidget_->update();
}

void TFormMain::showMessage(kelo::Optimization& optimization, const char* text) {
    QMessageBox box(QMessageBox::Question, windowTitle(), shown(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.move(x() + 10, y() + height() / 2 - 37);
    if (box.exec() == QMessageBox::Cancel && optimization.model_ != nullptr) optimization.model_->singleStep_ = false;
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
    try {
        TFormMain window;
        window.FormCreate();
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

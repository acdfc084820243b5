// The About box, and the main window's command that shows it.

#include "ui/FormAbout.h"

#include <QApplication>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "kelo/language/Language.h"
#include "ui/FormMain.h"
#include "ui/Texts.h"

using ui::shown;

TFormAbout* FormAbout = nullptr;

namespace {

#ifdef QORWIN_X86
const char* const version = "Versión 1.0";
#else
const char* const version = "Versión 1.0 (64 bits)";
#endif
const char* const date = "17 de diciembre de 2026";
const char* const usage = "Programa de uso exclusivamente educacional";

// The lines that read the same in every language.
const char* const fixedLines[6] = {"QorWin  \xb7  QOR", "kelo  \xb7  GLPK  \xb7  L-BFGS-B", "Qt  \xb7  OpenGL  \xb7  Eigen",
                                   nullptr, "\xa9 2026 QorWin", "README.md"};

}  // namespace

TFormAbout::TFormAbout(QWidget* owner) : QDialog(owner) {
    setFixedSize(294, 298);
    PanelAbout = new QFrame(this);
    PanelAbout->setGeometry(8, 8, 278, 245);
    PanelAbout->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PanelAbout->setLineWidth(2);
    ImageIcon = new QLabel(PanelAbout);
    ImageIcon->setGeometry(45, 20, 32, 32);
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) icon = QIcon(QStringLiteral(":/images/program.png"));
    ImageIcon->setPixmap(icon.pixmap(32, 32));
    auto label = [this](int left, int top, int width) {
        auto* l = new QLabel(PanelAbout);
        l->setGeometry(left, top, width, 16);
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    // Wide enough for the longest month's name.
    LabelVersion = label(96, 16, 170);
    LabelDate = label(96, 41, 170);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    for (int i = 0; i < 6; ++i) {
        LabelComment[i] = label(14, 66 + 25 * i, 250);
        LabelComment[i]->setFont(small);
        if (fixedLines[i] != nullptr) LabelComment[i]->setText(QString::fromLatin1(fixedLines[i]));
    }
    ButtonAccept = new QPushButton(this);
    ButtonAccept->setGeometry(109, 264, 75, 25);
    ButtonAccept->setDefault(true);
    connect(ButtonAccept, &QPushButton::clicked, this, &QDialog::accept);
    FormAbout = this;
    ChangeLanguage(kelo::Language::language_);
}

TFormAbout::~TFormAbout() {
    if (FormAbout == this) FormAbout = nullptr;
}

void TFormAbout::ChangeLanguage(int language) {
    kelo::Language::language_ = language;
    setWindowTitle(shown("Acerca de QOR"));
    LabelVersion->setText(shown(version));
    LabelDate->setText(shown(date));
    LabelComment[3]->setText(shown(usage));
    ButtonAccept->setText(shown("Aceptar"));
}

void TFormMain::MenuAboutClick() {
    if (FormAbout != nullptr) FormAbout->exec();
    InvalidateOpenGL();
}

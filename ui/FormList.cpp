#include "ui/FormList.h"

#include <QFont>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QStringList>
#include <QVBoxLayout>

namespace {

// The listing's font: Lucida Console at 8 points where the machine has it. Elsewhere a family the font database
// itself knows as fixed pitch, so that columns line up: asking for the name alone lets the font matcher pick a
// face whose letters may be equally wide or not, and is not told which.
QFont listingFont() {
    const QString named = QStringLiteral("Lucida Console");
    const QStringList families = QFontDatabase::families();
    QString family;
    if (families.contains(named)) {
        family = named;
    } else {
        for (const char* known : {"DejaVu Sans Mono", "Liberation Mono"}) {
            const QString candidate = QString::fromLatin1(known);
            if (families.contains(candidate) && QFontDatabase::isFixedPitch(candidate)) {
                family = candidate;
                break;
            }
        }
        for (int i = 0; family.isEmpty() && i < families.size(); ++i)
            if (QFontDatabase::isFixedPitch(families[i]) && !QFontDatabase::isPrivateFamily(families[i]))
                family = families[i];
    }
    QFont font = family.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont(family);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(8);
    return font;
}

}  // namespace

TFormList::TFormList(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    resize(214, 212);
    MemoList = new QPlainTextEdit(this);
    MemoList->setReadOnly(true);
    MemoList->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoList->setFont(listingFont());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MemoList);
}

TFormList::~TFormList() = default;

#include "ui/FormList.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TFormList::TFormList(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    resize(214, 212);
    MemoList = new QPlainTextEdit(this);
    MemoList->setReadOnly(true);
    MemoList->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("Lucida Console"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(8);
    MemoList->setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MemoList);
}

TFormList::~TFormList() = default;

#pragma once

#include <QWidget>

class QPlainTextEdit;

// A window that lists a text in a fixed-pitch font, read-only, with both scroll bars.
class TFormList : public QWidget {
    Q_OBJECT

public:
    explicit TFormList(QWidget* owner = nullptr);
    ~TFormList() override;

    QPlainTextEdit* MemoList;
};

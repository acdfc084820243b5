#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The About box: the program's picture, version, date and usage note, and fixed credit lines. Made once at
// start, right after the main window, and shown modally by "Acerca de..."; its texts follow the language.
class TFormAbout : public QDialog {
    Q_OBJECT

public:
    explicit TFormAbout(QWidget* owner = nullptr);
    ~TFormAbout() override;

    // Sets the process-wide language and shows the box's translated texts in it.
    void ChangeLanguage(int language);

    QFrame* PanelAbout;
    QLabel* ImageIcon;
    QLabel* LabelVersion;
    QLabel* LabelDate;
    QLabel* LabelComment[6];
    QPushButton* ButtonAccept;
};

// The About box, once made.
extern TFormAbout* FormAbout;

#pragma once

// What the window tests share: boxes answered while an action runs, texts, and a window made and shown.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <initializer_list>
#include <string>
#include <vector>

#include "kelo/language/Language.h"
#include "ui/FormAbout.h"
#include "ui/FormMain.h"
#include "ui/Texts.h"
#include "ui/UpDown.h"

inline std::string lines(std::initializer_list<const char*> rows) {
    std::string text;
    for (const char* row : rows) text += std::string(row) + "\r\n";
    return text;
}

using ui::latin1;

// Saves a picture of the window as a PNG into the folder QORWIN_PICTURES names; nothing without it.
inline void savePicture(const QImage& image, const char* name) {
    const QByteArray folder = qgetenv("QORWIN_PICTURES");
    if (folder.isEmpty()) return;
    image.save(QString::fromLocal8Bit(folder) + QStringLiteral("/") + QString::fromLatin1(name));
}

// Runs an action that opens modal boxes; each box met is answered with the button given and its text kept.
inline std::vector<std::string> answering(QMessageBox::StandardButton answer, const std::function<void()>& action) {
    std::vector<std::string> texts;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            texts.push_back(latin1(box->text()));
            // A box without that button (an error box has OK alone) is closed with its own.
            QAbstractButton* button = box->button(answer);
            if (button == nullptr) button = box->buttons().value(0);
            if (button != nullptr) button->click();
        }
    });
    timer.start(10);
    action();
    return texts;
}

// The data text in Spanish, as written before translation.
inline std::string spanishText(const TFormMain& window) {
    const int language = kelo::Language::language_;
    kelo::Language::language_ = 0;
    std::string text = window.DataText();
    kelo::Language::language_ = language;
    return text;
}

class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        window_.FormCreate();
        // As the program does: the About box right after the main window.
        about_ = std::make_unique<TFormAbout>();
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    // Three joints: a fixed one, a roller in Y, and a loaded one whose Y coordinate may move.
    void threeJoints() {
        TFormMain& w = window_;
        w.coordinates_.resize(3, 2);
        w.supports_.resize(3, 2, false);
        w.loads_.resize(3, 2, 0.0);
        w.movable_.resize(3, 2, false);
        const double xy[3][2] = {{0, 0}, {1, 0}, {0.5, 1}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j) {
                w.coordinates_[i][j] = xy[i][j];
                w.supports_[i][j] = false;
                w.loads_[i][j] = 0;
                w.movable_[i][j] = false;
            }
        w.supports_[0][0] = w.supports_[0][1] = true;
        w.supports_[1][1] = true;
        w.loads_[2][1] = -w.loadUnit_;
        w.movable_[2][1] = true;
    }

    TFormMain window_;
    std::unique_ptr<TFormAbout> about_;
};

// The worked example of three joints (threeJoints()) as the window writes it, in Spanish.
inline const std::string threeJointText = lines(
    {"PUNTOS", "   1   0   0", "   2   1.5   0", "   3   0.75   1", "", "MATERIALES",
     "   1   YOUNG 210000   DENSIDAD 7850   TENSIÓN 260", "", "PROPIEDADES", "   1   0.0001", "",
     "ELEMENTOS_NODOS", "   ARTICULADO   1   1", "", "DESPLAZAMIENTOS_GLOBALES_PUNTOS", "   1   1   0   0",
     "   2   1   LIBRE   0", "", "CARGAS_GLOBALES_PUNTOS", "   3   1   0   -0.03312101910828025", "",
     "MÉTODO_OPTIMIZACIÓN  COMPLIANCE", "", "RESTRICCIONES_OPTIMIZACIÓN", "   3   BORDE   Y 0 1",
     "   NUEVOS   BORDE   X 0 1.5   Y 0 1", "", "ITERACIONES_OPTIMIZACIÓN  100"});


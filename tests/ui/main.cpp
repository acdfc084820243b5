#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include <clocale>
#include <cstdlib>

#include "kelo/view/GLWidget.h"

// The window needs a real display (Xvfb with xcb); listing the tests needs none.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    // The file association is written at every start: keep it out of the user's folders.
    const QByteArray data = QDir::tempPath().toLocal8Bit() + "/qorwin-test-data";
    setenv("XDG_DATA_HOME", data.constData(), 1);
    kelo::GLWidget::setDefaultFormat();
    // Kept to the end of the process: closing the display unloads the GL driver, whose memory the leak
    // checker would then report without a library name to suppress it by.
    static QApplication* application = new QApplication(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int result = RUN_ALL_TESTS();
    return application != nullptr ? result : 1;
}

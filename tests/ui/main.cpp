#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>

#include "kelo/view/GLWidget.h"

// The window needs a real display (Xvfb with xcb); listing the tests needs none.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    // The file association is written at every start: keep it out of the user's folders, in a folder that
    // goes with the run.
    QTemporaryDir data;
    if (!data.isValid()) return 1;
    setenv("XDG_DATA_HOME", QFile::encodeName(data.path()).constData(), 1);
    kelo::GLWidget::setDefaultFormat();
    // Kept to the end of the process: closing the display unloads the GL driver, whose memory the leak
    // checker would then report without a library name to suppress it by.
    static QApplication* application = new QApplication(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int result = RUN_ALL_TESTS();
    return application != nullptr ? result : 1;
}

#include <gtest/gtest.h>

#include <QApplication>

#include <clocale>

#include "kelo/language/LanguageFem.h"
#include "kelo/view/GLWidget.h"

// The GL tests need a real display (Xvfb with xcb); listing the tests needs none. The models are read with the
// finite-element vocabulary.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    kelo::LanguageFem::initialize();
    kelo::GLWidget::setDefaultFormat();
    // Kept to the end of the process: closing the display unloads the GL driver, whose memory the leak
    // checker would then report without a library name to suppress it by.
    static QApplication* application = new QApplication(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int result = RUN_ALL_TESTS();
    return application != nullptr ? result : 1;
}

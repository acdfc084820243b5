#include <gtest/gtest.h>

#include <QApplication>

#include <clocale>

#include "kelo/view/GLWidget.h"

// The GL tests need a real display (Xvfb with xcb); listing the tests needs none.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    kelo::GLWidget::setDefaultFormat();
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}

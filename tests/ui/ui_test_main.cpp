// Test runner for the widget tests: one QApplication on Qt's offscreen
// platform, so no display is needed, with the screens of offscreen_screens.h.
#include "tests/support/offscreen_screens.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    tolvex::test::use_offscreen_screens();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

/*
 * Entry point of the widget tests: starts Qt, registers the fonts, then runs GoogleTest.
 */
#include "ui/theme/tfonts.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform when built. A value already set is
    // kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    tx::TFonts::registerFonts();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include <QApplication>
#include <gtest/gtest.h>

// Tests that touch pictures, fonts or widgets need the application object.
// The platform is forced offscreen so no test ever needs a display.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Tests that touch pictures, fonts or widgets need the application object.
// The platform is forced offscreen so no test ever needs a display.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each test program has its own runtime folder, where the windows
    // listen for Quit: a test's Quit never reaches the windows of another
    // test program, nor a user's windows.
    QTemporaryDir Runtime;
    if (Runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Runtime.path()));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "appinfo.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    QMainWindow Window;
    Window.setWindowTitle(QStringLiteral("[Untitled] - ") + QString::fromUtf8(AppTitle));
    Window.resize(800, 600);
    Window.show();
    return App.exec();
}

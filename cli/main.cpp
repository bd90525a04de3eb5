#include "cli.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The tool's own lines on stderr are "error: " and "warning: ". What the
// libraries note on the way (a decoder's complaint about a damaged picture)
// is already one of those, so only their fatal messages get through.
void LibraryMessage(QtMsgType Type, const QMessageLogContext&, const QString& Text)
{
    if (Type == QtCriticalMsg || Type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", Text.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(LibraryMessage);
    // Taken before the application object sees them: the arguments are file
    // names as the shell passed them.
    std::vector<std::string> Args(argv + 1, argv + argc);
    // Picture decoders are plugins, found through the application object;
    // a core application needs no display.
    QCoreApplication App(argc, argv);
    return RunCli(Args);
}

#include "cli/cli.h"
#include "cli/stderrfilter.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The tool reports on stderr in lines that start with "error: " or
// "warning: " (and with its usage text for a wrong command line). Qt's own
// notes about the platform it runs on (a missing runtime folder, a
// plugin it skips, a decoder's complaint about a damaged picture, which the
// tool reports itself) would be noise between them and are dropped; only
// Qt's critical and fatal messages get through, in the tool's form.
void LibraryMessage(QtMsgType Type, const QMessageLogContext&, const QString& Text)
{
    if (Type != QtCriticalMsg && Type != QtFatalMsg)
        return;
    std::fprintf(
        stderr, "%s%s\n", Type == QtFatalMsg ? "error: " : "warning: ", Text.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(LibraryMessage);
    SilenceDecoderLibraries();
    // Taken before the application object sees them: the arguments are file
    // names as the shell passed them.
    std::vector<std::string> Args(argv + 1, argv + argc);
    // Picture decoders are plugins, found through the application object;
    // a core application needs no display.
    QCoreApplication App(argc, argv);
    return RunCli(Args);
}

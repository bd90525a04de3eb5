#pragma once
// Runs the built batch tool (CG_CLI_PATH, set by the test's build) the way a
// script would: under a given locale, with no display, collecting its exit
// code and both output streams. Shared by every test of the batch tool.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

struct TCliRun
{
    int Exit = -1;
    std::string Out;
    std::string Err;
};

inline TCliRun RunCliTool(const QString& Program, const QStringList& Args, const QString& Locale = "C.UTF-8")
{
    QProcess P;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.remove("DISPLAY");
    Env.remove("WAYLAND_DISPLAY");
    // Without a runtime folder Qt's platform code complains on stderr; none
    // of that may reach the tool's own stderr.
    Env.remove("XDG_RUNTIME_DIR");
    Env.insert("QT_QPA_PLATFORM", "offscreen");
    Env.insert("LC_ALL", Locale);
    Env.insert("LANG", Locale);
    P.setProcessEnvironment(Env);
    P.start(Program, Args);
    EXPECT_TRUE(P.waitForFinished(300000)) << "the batch tool did not finish";
    TCliRun R;
    R.Exit = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
    R.Out = P.readAllStandardOutput().toStdString();
    R.Err = P.readAllStandardError().toStdString();
    return R;
}

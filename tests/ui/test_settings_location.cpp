// Where the settings file lives: beside the program while its folder (or the
// file) may be written, else in the user's configuration folder, where the
// window reads and writes it without a warning.
//
// Permissions mean nothing to root, and the tests run as root on the build
// machines: there the tests that depend on them run again in a child process
// as the unprivileged user "nobody".

#include "scriptedprompter.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/settingslocation.h"
#include "windowprobe.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <unistd.h>

namespace {

const char* const ChildMark = "CG_SETTINGS_AS_USER";

bool IsRoot()
{
    return geteuid() == 0;
}

// The user's configuration folder, pointed into a temporary folder for one
// test.
class TConfigHome
{
public:
    TConfigHome()
        : Old(qgetenv("XDG_CONFIG_HOME"))
    {
        EXPECT_TRUE(Dir.isValid());
        qputenv("XDG_CONFIG_HOME", Dir.path().toLocal8Bit());
    }
    ~TConfigHome() { qputenv("XDG_CONFIG_HOME", Old); }
    QString Path() const { return Dir.path(); }

private:
    QByteArray Old;
    QTemporaryDir Dir;
};

struct TLocationCase
{
    const char* Label;
    bool FolderWritable;
    const char* File; // "none", "writable", "read-only"
    bool Beside; // the file beside the program, else the one in the configuration folder
};

class SettingsLocationAsUser : public ::testing::TestWithParam<TLocationCase>
{
protected:
    void SetUp() override
    {
        if (IsRoot())
            GTEST_SKIP() << "permissions do not bind root; checked by AnUnprivilegedUser as \"nobody\"";
    }
};

TEST_P(SettingsLocationAsUser, FollowsWhatTheUserMayWrite)
{
    const TLocationCase& C = GetParam();
    TConfigHome Config;
    QTemporaryDir Root;
    ASSERT_TRUE(Root.isValid());
    const QString Bin = Root.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(Bin));
    const QString Program = Bin + QStringLiteral("/curvegleaner");
    const QString Beside = Bin + QStringLiteral("/curvegleaner.ini");
    if (std::string(C.File) != "none") {
        QFile F(Beside);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("[View]\nToolBoxSize=300\n");
        F.close();
        if (std::string(C.File) == "read-only") {
            ASSERT_TRUE(F.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        }
    }
    const QFile::Permissions Open = QFile::permissions(Bin);
    if (!C.FolderWritable) {
        ASSERT_TRUE(QFile::setPermissions(Bin, QFile::ReadOwner | QFile::ExeOwner));
    }

    const std::string Chosen = SettingsFileFor(Program);

    QFile::setPermissions(Bin, Open);
    const std::string InConfig
        = (Config.Path() + QStringLiteral("/curvegleaner/curvegleaner.ini")).toStdString();
    EXPECT_EQ(Chosen, C.Beside ? Beside.toStdString() : InConfig);
    // The configuration folder is there to write into.
    if (!C.Beside) {
        EXPECT_TRUE(QFileInfo(Config.Path() + QStringLiteral("/curvegleaner")).isDir());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsLocationAsUser,
    ::testing::Values(TLocationCase { "OpenFolderNoFile", true, "none", true },
        TLocationCase { "OpenFolderWritableFile", true, "writable", true },
        TLocationCase { "OpenFolderReadOnlyFile", true, "read-only", false },
        TLocationCase { "LockedFolderNoFile", false, "none", false },
        // Written in place, as before: the folder need not be writable.
        TLocationCase { "LockedFolderWritableFile", false, "writable", true },
        TLocationCase { "LockedFolderReadOnlyFile", false, "read-only", false }),
    [](const ::testing::TestParamInfo<TLocationCase>& I) { return std::string(I.param.Label); });

// The window of a program in a folder the user may not write to (this test
// program in a build tree owned by someone else).
TEST(SettingsWindowAsUser, KeepsTheSettingsInTheConfigurationFolderWithoutAWarning)
{
    if (IsRoot())
        GTEST_SKIP() << "permissions do not bind root; checked by AnUnprivilegedUser as \"nobody\"";
    if (QFileInfo(QCoreApplication::applicationDirPath()).isWritable())
        GTEST_SKIP() << "this user may write into the test program's folder, so nothing falls back";
    QApplication::setQuitOnLastWindowClosed(false);
    TConfigHome Config;
    TMainForm::SetSettingsFileName({});
    const QString Expected = Config.Path() + QStringLiteral("/curvegleaner/")
        + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".ini");
    ASSERT_EQ(TMainForm::SettingsFileName(), Expected.toStdString());

    TScriptedPrompter Script; // no answers: any question fails the test
    {
        auto Form = std::make_unique<TMainForm>();
        Form->SetArguments(QStringList());
        Form->setWindowState(Qt::WindowNoState);
        Form->show();
        Form->SetToolBoxSize(300);
        ASSERT_TRUE(Form->close());
    }
    EXPECT_TRUE(Script.Asked.empty()) << Script.Asked.front().Text;
    ASSERT_TRUE(QFileInfo::exists(Expected));

    auto Next = std::make_unique<TMainForm>();
    Next->SetArguments(QStringList());
    EXPECT_EQ(Next->ToolBoxSize(), 300);
    ASSERT_TRUE(Next->close());
    EXPECT_TRUE(Script.Asked.empty());
}

// As root: the tests above once more, as "nobody".
TEST(SettingsLocation, AnUnprivilegedUser)
{
    if (!IsRoot())
        GTEST_SKIP() << "not root: the permission tests ran in this process";
    const QString SetPriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (SetPriv.isEmpty())
        GTEST_SKIP() << "setpriv (util-linux) is missing: cannot drop privileges to test permissions";
    QProcess Child;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QString::fromLatin1(ChildMark), QStringLiteral("1"));
    Env.insert(QStringLiteral("HOME"), QStringLiteral("/nonexistent"));
    Env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    Child.setProcessEnvironment(Env);
    Child.setProcessChannelMode(QProcess::MergedChannels);
    Child.start(SetPriv,
        { QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
            QStringLiteral("--clear-groups"), QStringLiteral("--"), QCoreApplication::applicationFilePath(),
            QStringLiteral("--gtest_filter=*AsUser*") });
    ASSERT_TRUE(Child.waitForStarted(30000)) << Child.errorString().toStdString();
    ASSERT_TRUE(Child.waitForFinished(300000));
    const std::string Output = QString::fromLocal8Bit(Child.readAll()).toStdString();
    if (Child.exitCode() != 0 && Output.find("[==========]") == std::string::npos)
        GTEST_SKIP() << "cannot run as \"nobody\" here: " << Output;
    EXPECT_EQ(Child.exitCode(), 0) << Output;
    EXPECT_EQ(Output.find("[  SKIPPED ]"), std::string::npos) << Output;
    EXPECT_NE(Output.find("[  PASSED  ] 7 tests"), std::string::npos) << Output;
}

} // namespace

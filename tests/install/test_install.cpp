// Installing into a staging folder: every file in its place and nothing else,
// the desktop entry and the metainfo pass their validators, the icons have the
// sizes their folders promise, and the file-type database installed there
// knows a saved session by its name and signature.

#include "document/document.h"
#include "document/paintbox.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The outcome of one child process. Exit stays -1 when the process did not start or did not end
// normally, and Output then still holds something to print.
struct TRun
{
    int Exit = -1;
    QString Output;
};

// Waits up to 30 s for the program to start and 5 min for it to finish. On a failed start, Output
// carries the program and Qt's error text, so the assertion that follows says why.
TRun RunTool(const QString& Program, const QStringList& Args,
    const QProcessEnvironment& Env = QProcessEnvironment::systemEnvironment())
{
    QProcess P;
    P.setProcessEnvironment(Env);
    // Merged channels put a validator's stderr warnings into Output together with stdout; the
    // desktop test's check for hints relies on seeing both.
    P.setProcessChannelMode(QProcess::MergedChannels);
    P.start(Program, Args);
    TRun R;
    if (!P.waitForStarted(30000)) {
        R.Output = Program + ": " + P.errorString();
        return R;
    }
    P.waitForFinished(300000);
    R.Output = QString::fromLocal8Bit(P.readAll());
    // A crash has no meaningful exit code, so it becomes -1 and fails every comparison with 0.
    R.Exit = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
    return R;
}

// The tool is looked up on PATH. A missing tool is a non-fatal failure that returns an empty path,
// so the test carries on and the run that follows fails as well.
QString Tool(const char* Name)
{
    const QString Path = QStandardPaths::findExecutable(QString::fromLatin1(Name));
    EXPECT_FALSE(Path.isEmpty()) << Name << " is not installed (tools/install-deps.sh installs it)";
    return Path;
}

// The PNG sizes shared by ExpectedFiles and the icon test; a new size needs its installed PNG.
const int IconSizes[] = { 16, 22, 24, 32, 48, 64, 128, 256 };

// Paths relative to the staging folder under the /usr prefix. For example, size 48 gives
// usr/share/icons/hicolor/48x48/apps/curvegleaner.png.
std::set<std::string> ExpectedFiles()
{
    std::set<std::string> Files { "usr/bin/curvegleaner", "usr/bin/curvegleaner-cli",
        "usr/share/applications/curvegleaner.desktop",
        "usr/share/metainfo/io.github.curvegleaner.CurveGleaner.metainfo.xml",
        "usr/share/mime/packages/curvegleaner.xml",
        "usr/share/icons/hicolor/scalable/apps/curvegleaner.svg" };
    for (int S : IconSizes)
        Files.insert("usr/share/icons/hicolor/" + std::to_string(S) + "x" + std::to_string(S)
            + "/apps/curvegleaner.png");
    return Files;
}

class InstallTest : public ::testing::Test
{
protected:
    // One install serves the whole suite. cmake --install runs with prefix /usr and DESTDIR set to
    // a fresh temporary folder, so every file lands under Stage/usr.
    static void SetUpTestSuite()
    {
        Stage = new QTemporaryDir;
        ASSERT_TRUE(Stage->isValid());
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("DESTDIR"), Stage->path());
        const TRun R = RunTool(QStringLiteral(CG_CMAKE),
            { QStringLiteral("--install"), QStringLiteral(CG_BUILD_DIR), QStringLiteral("--prefix"),
                QStringLiteral("/usr") },
            Env);
        ASSERT_EQ(R.Exit, 0) << R.Output.toStdString();
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes everything installed into it.
        delete Stage;
        Stage = nullptr;
    }
    static QString Staged(const std::string& Relative)
    {
        return Stage->filePath(QString::fromStdString(Relative));
    }
    // Created in SetUpTestSuite and deleted in TearDownTestSuite; the tests only read it in
    // between.
    static QTemporaryDir* Stage;
};
QTemporaryDir* InstallTest::Stage = nullptr;

TEST_F(InstallTest, PutsEveryFileInItsPlaceAndNothingElse)
{
    std::set<std::string> Found;
    // Hidden files are counted too, so a stray dotfile makes the sets differ. Comparing sets of
    // relative paths ignores the order in which they are listed.
    QDirIterator It(Stage->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (It.hasNext())
        Found.insert(QDir(Stage->path()).relativeFilePath(It.next()).toStdString());
    EXPECT_EQ(Found, ExpectedFiles());

    for (const char* Program : { "usr/bin/curvegleaner", "usr/bin/curvegleaner-cli" })
        EXPECT_TRUE(QFileInfo(Staged(Program)).isExecutable()) << Program;
    // The installed batch tool runs.
    const TRun Help = RunTool(Staged("usr/bin/curvegleaner-cli"), { QStringLiteral("--help") });
    // --help must exit with 0 from the staged location, not from the build folder.
    EXPECT_EQ(Help.Exit, 0) << Help.Output.toStdString();
}

TEST_F(InstallTest, IconsHaveTheSizesOfTheirFolders)
{
    // For size 16, the centre checked is pixel (8, 8), and the corner checked is (0, 0).
    for (int S : IconSizes) {
        const std::string Name = std::to_string(S) + "x" + std::to_string(S);
        const QImage Icon(Staged("usr/share/icons/hicolor/" + Name + "/apps/curvegleaner.png"));
        ASSERT_FALSE(Icon.isNull()) << Name;
        EXPECT_EQ(Icon.size(), QSize(S, S)) << Name;
        // Transparent corners, something drawn in the middle.
        EXPECT_EQ(qAlpha(Icon.pixel(0, 0)), 0) << Name;
        EXPECT_EQ(qAlpha(Icon.pixel(S / 2, S / 2)), 255) << Name;
    }
    QFile Svg(Staged("usr/share/icons/hicolor/scalable/apps/curvegleaner.svg"));
    ASSERT_TRUE(Svg.open(QIODevice::ReadOnly));
    // The SVG is only checked to be an SVG document.
    EXPECT_TRUE(Svg.readAll().contains("<svg"));
}

TEST_F(InstallTest, DesktopEntryAndMetainfoPassTheirValidators)
{
    const TRun Desktop
        = RunTool(Tool("desktop-file-validate"), { Staged("usr/share/applications/curvegleaner.desktop") });
    // Exit code 0 alone would let warnings pass; the check of the trimmed output below also
    // catches hints.
    EXPECT_EQ(Desktop.Exit, 0) << Desktop.Output.toStdString();
    // Hints too: an entry that shows twice in a menu is a fault as well.
    EXPECT_EQ(Desktop.Output.trimmed(), QString());

    // --no-net keeps appstreamcli from checking anything over the network, so the result does not
    // depend on a connection.
    const TRun Meta = RunTool(Tool("appstreamcli"),
        { QStringLiteral("validate"), QStringLiteral("--no-net"),
            Staged("usr/share/metainfo/io.github.curvegleaner.CurveGleaner.metainfo.xml") });
    EXPECT_EQ(Meta.Exit, 0) << Meta.Output.toStdString();

    // The entry starts the program that was installed beside it.
    QFile Entry(Staged("usr/share/applications/curvegleaner.desktop"));
    ASSERT_TRUE(Entry.open(QIODevice::ReadOnly));
    const QByteArray Text = Entry.readAll();
    // The newlines on both sides make the Exec and Icon checks whole-line matches, so a longer
    // value fails. The MIME type only has to appear in the list.
    EXPECT_TRUE(Text.contains("\nExec=curvegleaner %f\n"));
    EXPECT_TRUE(Text.contains("application/x-curvegleaner-session;"));
    EXPECT_TRUE(Text.contains("\nIcon=curvegleaner\n"));
}

TEST_F(InstallTest, TheFileTypeDatabaseKnowsASavedSession)
{
    QTemporaryDir Work;
    ASSERT_TRUE(Work.isValid());
    // A real saved session, so both its name and its content can be matched by the file-type
    // database.
    const QString Session = Work.filePath(QStringLiteral("chart.phs"));
    {
        // The block ends Doc and Box after saving, before anything queries the file.
        TMemoryPaintBox Box { 64, 48 };
        TDocument Doc(&Box);
        Doc.Input->AddSeries()->AddPoint(3, 4);
        Doc.SaveToFile(Session.toStdString());
    }

    const QString Mime = Staged("usr/share/mime");
    // update-mime-database builds the database files from the staged packages folder; xdg-mime
    // reads those, not the package XML.
    const TRun Update = RunTool(Tool("update-mime-database"), { Mime });
    ASSERT_EQ(Update.Exit, 0) << Update.Output.toStdString();

    // Only the staged data and the system's: no user's own database.
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    // The user's data home points at a folder that does not exist. The desktop variables are
    // removed so that the answer does not depend on the desktop the test runs under.
    Env.insert(QStringLiteral("XDG_DATA_HOME"), Work.filePath(QStringLiteral("nothing")));
    Env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    Env.remove(QStringLiteral("DESKTOP_SESSION"));
    // Sets XDG_DATA_DIRS in the shared Env for each call and returns xdg-mime's trimmed answer,
    // for example application/x-curvegleaner-session.
    const auto Query = [&](const QString& DataDirs, const QString& File) {
        Env.insert(QStringLiteral("XDG_DATA_DIRS"), DataDirs);
        const TRun R
            = RunTool(Tool("xdg-mime"), { QStringLiteral("query"), QStringLiteral("filetype"), File }, Env);
        EXPECT_EQ(R.Exit, 0) << R.Output.toStdString();
        return R.Output.trimmed().toStdString();
    };
    // The staged share folder is searched first, then the system's.
    const QString Installed = Staged("usr/share") + QStringLiteral(":/usr/share");
    EXPECT_EQ(Query(Installed, Session), "application/x-curvegleaner-session");
    // Without the installed type the same file is something else.
    EXPECT_NE(Query(QStringLiteral("/usr/share"), Session), "application/x-curvegleaner-session");
}

} // namespace

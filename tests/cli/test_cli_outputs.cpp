// What the batch tool writes, run as a program: never through a symbolic
// link at an output path, never over the template apply reads, and a session
// changed in place by one writer at a time.

#include "document/document.h"
#include "document/paintbox.h"
#include "document/picture.h"
#include "document/sessionlock.h"
#include "localeguard.h"
#include "scriptedprompter.h"

#include "clirun.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sys/wait.h>
#include <unistd.h>

using ::testing::HasSubstr;

namespace {

TCliRun RunCli(const QStringList& Args)
{
    // Runs the tool built at CG_CLI_PATH as a separate program with Args; each test reads the exit
    // code and captured output from the returned TCliRun.
    return RunCliTool(QStringLiteral(CG_CLI_PATH), Args);
}

QByteArray FileBytes(const QString& Path)
{
    QFile F(Path);
    // A file that cannot be opened gives empty bytes, so a later comparison with Precious or
    // another file fails instead of the test stopping.
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// x 0..10 over pixels 40..360, y 0..1 over pixels 260..20; a blue curve
// y = 0.5 + 0.3 sin x.
QImage ChartPicture()
{
    QImage I(400, 300, QImage::Format_RGB32);
    I.fill(Qt::white);
    QPainter P(&I);
    P.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath Path;
    // The +0.5 puts each value at a pixel centre: x = 0 gives pixel 40.5 and x = 10 gives 360.5,
    // and y = 0.5 gives 260 - 120 + 0.5 = 140.5, so the curve's y range of 0.2 to 0.8 runs from
    // pixel 212.5 up to 68.5.
    const auto At
        = [](double x) { return QPointF(40 + 32 * x + 0.5, 260 - 240 * (0.5 + 0.3 * std::sin(x)) + 0.5); };
    Path.moveTo(At(0.1));
    // Steps of 0.005 from 0.1 to 9.9 make about 1960 short segments, so the antialiased line has
    // no gaps, and both ends stay inside the axis span of 0 to 10.
    for (double x = 0.1; x <= 9.9; x += 0.005)
        Path.lineTo(At(x));
    // (0, 0, 230) is #0000E6, the colour every extract command in these tests asks for.
    P.setPen(QPen(QColor(0, 0, 230), 2.0));
    P.drawPath(Path);
    return I;
}

struct TOutputs : ::testing::Test
{
    QTemporaryDir Dir;
    QString Session;
    // PlantLink writes these bytes to the link's target, and each case compares them afterwards to
    // show that nothing was written through the link.
    const QByteArray Precious = "another user's file\n";

    QString PathOf(const QString& Name) const { return Dir.filePath(Name); }

    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Session = PathOf("chart.phs");
        // The guard holds PointLocale while the session is built and saved.
        TLocaleGuard L(PointLocale());
        TMemoryPaintBox Box;
        TDocument Doc(&Box);
        QByteArray Png;
        QBuffer Buf(&Png);
        Buf.open(QIODevice::WriteOnly);
        ASSERT_TRUE(ChartPicture().save(&Buf, "PNG"));
        TPicture Pic;
        Pic.LoadFromBytes(std::vector<uint8_t>(Png.begin(), Png.end()), "png", "chart.png");
        Doc.SetPicture(Pic, "chart.png", true);
        // This matches ChartPicture: pixel (40,260) is the origin (0,0), pixel (360,260) is x = 10
        // and pixel (40,20) is y = 1.
        Doc.Input->SetOrigin({ 40, 260 });
        Doc.Input->SetPointX({ 360, 260 });
        Doc.Input->SetPointY({ 40, 20 });
        Doc.Input->SetScaleX(10);
        Doc.Input->SetScaleY(1);
        TDataSet* S = Doc.Input->AddSeries();
        S->SetName("clicked");
        // With that calibration, (72,116) reads as x = 32/32 = 1 and y = 144/240 = 0.6. The saved
        // session starts with exactly one series, "clicked", which the writer tests count on.
        S->Points = { { 72, 116 }, { 104, 88 } };
        Doc.SaveToFile(Session.toStdString());
    }

    // Precious holds another user's bytes; Link, in the output folder, points to it.
    QString PlantLink(const QString& Link)
    {
        QFile F(PathOf("precious.txt"));
        EXPECT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Precious);
        F.close();
        // The symbolic link at Link points to precious.txt, which each call rewrites with the same
        // bytes; a link that is already there makes the expectation fail.
        EXPECT_TRUE(QFile::link(PathOf("precious.txt"), Link));
        return Link;
    }

    std::vector<std::string> SeriesOf(const QString& Path)
    {
        TLocaleGuard L(PointLocale());
        TScriptedPrompter P;
        TMemoryPaintBox Box;
        TDocument Doc(&Box);
        Doc.LoadFromFile(Path.toStdString());
        std::vector<std::string> Names;
        // Series are gathered in stored order, so index 0 is the first series in the file.
        for (int i = 0; i < Doc.Input->SeriesCount(); ++i)
            Names.push_back(Doc.Input->GetSeries(i)->Name);
        return Names;
    }
};

TEST_F(TOutputs, ALinkAtAnOutputPathIsRefusedByName)
{
    const QString Out = PathOf("out");
    ASSERT_TRUE(QDir().mkpath(Out));
    // A template for apply: the session with a recipe for the blue line.
    const QString Template = PathOf("template.phs");
    // Extracting the blue line under the name "line" gives apply a recipe to repeat on p.png.
    const TCliRun T
        = RunCli({ "extract", Session, "--color", "#0000E6", "--name", "line", "--output", Template });
    ASSERT_EQ(T.Exit, 0) << T.Err;
    ASSERT_TRUE(ChartPicture().save(PathOf("p.png")));

    struct TCase
    {
        const char* Name;
        QString Link;
        QStringList Args;
    };
    // Each case writes one output at its Link path; the apply cases name their outputs after p.png
    // inside --outdir.
    const std::vector<TCase> Cases = {
        { "export", Out + "/a.csv", { "export", Session, Out + "/a.csv" } },
        { "export json", Out + "/a.json", { "export", Session, Out + "/a.json" } },
        { "extract --csv", Out + "/e.csv",
            { "extract", Session, "--color", "#0000E6", "--csv", Out + "/e.csv" } },
        { "extract --output", Out + "/e.phs",
            { "extract", Session, "--color", "#0000E6", "--output", Out + "/e.phs" } },
        { "new --output", Out + "/n.phs",
            { "new", PathOf("p.png"), "--origin", "40,260=0,0", "--x-point", "360,260=10", "--y-point",
                "40,20=1", "--output", Out + "/n.phs" } },
        { "apply's export", Out + "/p.csv", { "apply", Template, PathOf("p.png"), "--outdir", Out } },
        { "apply's session", Out + "/p.phs",
            { "apply", Template, PathOf("p.png"), "--outdir", Out, "--sessions" } },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        PlantLink(C.Link);
        const TCliRun R = RunCli(C.Args);
        // Exit 1 is a failed run; the message must name the link path together with the system's
        // wording for a symbolic link.
        EXPECT_EQ(R.Exit, 1) << R.Err;
        EXPECT_THAT(R.Err, HasSubstr(C.Link.toStdString()));
        EXPECT_THAT(R.Err, HasSubstr("Is a symbolic link"));
        EXPECT_EQ(FileBytes(PathOf("precious.txt")), Precious);
        EXPECT_TRUE(QFileInfo(C.Link).isSymLink());
        // Nothing half written stays beside the link.
        const QStringList Hidden
            = QDir(Out).entryList(QStringList { ".*cg-tmp*" }, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(Hidden.isEmpty()) << Hidden.join(", ").toStdString();
        // Removing the link leaves Out free for the next case. ASSERT stops the loop if the link
        // cannot be removed.
        ASSERT_TRUE(QFile::remove(C.Link));
    }
}

// /dev/stdout is a link too, but one the system keeps: a script piping an
// export on gets the same bytes as the file would hold.
TEST_F(TOutputs, TheStandardOutputIsWrittenThroughItsSystemLink)
{
    for (const char* Format : { "csv", "json" }) {
        SCOPED_TRACE(Format);
        const QString File = PathOf(QString("a.") + Format);
        const TCliRun F = RunCli({ "export", Session, File, "--format", Format });
        ASSERT_EQ(F.Exit, 0) << F.Err;
        // The bytes written to standard output must equal the file written in the same format just
        // before.
        const TCliRun R = RunCli({ "export", Session, "/dev/stdout", "--format", Format });
        EXPECT_EQ(R.Exit, 0) << R.Err;
        EXPECT_FALSE(R.Out.empty());
        EXPECT_EQ(QByteArray::fromStdString(R.Out), FileBytes(File));
    }
}

// A picture of the template's base name, its outputs in the template's
// folder: its session would replace the template.
TEST_F(TOutputs, ApplyRefusesToReplaceItsTemplate)
{
    // The template takes Session's own path. With --outdir set to the template's folder,
    // pics/chart.png would produce chart.phs there, which is the template itself.
    const QString Template = PathOf("chart.phs");
    const TCliRun T
        = RunCli({ "extract", Session, "--color", "#0000E6", "--name", "line", "--output", Template });
    ASSERT_EQ(T.Exit, 0) << T.Err;
    const QByteArray Before = FileBytes(Template);
    ASSERT_TRUE(QDir().mkpath(PathOf("pics")));
    for (const char* Name : { "pics/chart.png", "pics/b.png", "pics/c.png" })
        ASSERT_TRUE(ChartPicture().save(PathOf(Name)));

    const TCliRun R = RunCli({ "apply", Template, PathOf("pics/chart.png"), PathOf("pics/b.png"),
        PathOf("pics/c.png"), "--outdir", Dir.path(), "--sessions" });
    EXPECT_EQ(R.Exit, 1) << R.Err;
    EXPECT_THAT(R.Err, HasSubstr("would replace the template " + Template.toStdString()));
    // The clash fails only chart.png, which gets neither its CSV nor its session. The other two
    // pictures finish, as b.phs shows.
    EXPECT_THAT(R.Err, HasSubstr("apply: 2 of 3 pictures done, 1 failed"));
    EXPECT_EQ(FileBytes(Template), Before);
    EXPECT_FALSE(QFile::exists(PathOf("chart.csv")));
    EXPECT_TRUE(QFile::exists(PathOf("b.phs")));

    // Without --sessions nothing of that picture's clashes.
    const TCliRun Csv = RunCli({ "apply", Template, PathOf("pics/chart.png"), "--outdir", Dir.path() });
    EXPECT_EQ(Csv.Exit, 0) << Csv.Err;
    EXPECT_EQ(FileBytes(Template), Before);
}

// Two extractions into the session they read, at the same time: the second
// waits for the first and adds its series to what the first wrote.
TEST_F(TOutputs, TwoWritersOfOneSessionKeepBothSeries)
{
    // All three processes start before any is waited on, so they read and write Session at the
    // same time.
    std::vector<std::unique_ptr<QProcess>> Runs;
    for (const char* Name : { "first", "second", "third" }) {
        auto P = std::make_unique<QProcess>();
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the Qt program run without a display.
        Env.insert("QT_QPA_PLATFORM", "offscreen");
        P->setProcessEnvironment(Env);
        P->start(QStringLiteral(CG_CLI_PATH),
            { "extract", Session, "--color", "#0000E6", "--name", Name, "--output", Session });
        Runs.push_back(std::move(P));
    }
    for (auto& P : Runs) {
        // 300000 ms gives each process up to five minutes.
        ASSERT_TRUE(P->waitForFinished(300000));
        EXPECT_EQ(P->exitCode(), 0) << P->readAllStandardError().toStdString();
    }
    std::vector<std::string> Names = SeriesOf(Session);
    // Four series means "clicked" plus one per writer. Their order depends on which writer got the
    // lock first, so everything after the first series is sorted before comparing.
    ASSERT_EQ(Names.size(), 4u);
    EXPECT_EQ(Names[0], "clicked");
    std::sort(Names.begin() + 1, Names.end());
    EXPECT_EQ(Names, (std::vector<std::string> { "clicked", "first", "second", "third" }));
    // No lock file may remain once every writer has finished.
    EXPECT_FALSE(QFile::exists(Session + ".lock"));
}

TEST_F(TOutputs, AWriterWaitsUpToItsLimitThenNamesTheHolder)
{
    const QByteArray Before = FileBytes(Session);
    {
        // This test process holds the lock for the whole block, so the tool's message must name
        // this process id and the lock file's path.
        TSessionLock Held(Session.toStdString());
        ASSERT_TRUE(Held.Lock(0));
        // With --lock-wait 1 the tool gives up after one second with exit 1 and leaves the
        // session's bytes as they were.
        const TCliRun R
            = RunCli({ "extract", Session, "--color", "#0000E6", "--output", Session, "--lock-wait", "1" });
        EXPECT_EQ(R.Exit, 1) << R.Err;
        EXPECT_THAT(R.Err, HasSubstr("is in use by"));
        EXPECT_THAT(R.Err, HasSubstr("process " + std::to_string(getpid())));
        EXPECT_THAT(R.Err, HasSubstr(Session.toStdString() + ".lock"));
        EXPECT_THAT(R.Err, HasSubstr("waited 1 s (--lock-wait)"));
        EXPECT_EQ(FileBytes(Session), Before);

        const TCliRun Bad = RunCli(
            { "extract", Session, "--color", "#0000E6", "--output", Session, "--lock-wait", "soon" });
        // A value that is not whole seconds is a usage error, exit 2, not a failed run.
        EXPECT_EQ(Bad.Exit, 2) << Bad.Err;
        EXPECT_THAT(Bad.Err, HasSubstr("--lock-wait takes whole seconds"));
    }

    // A holder that was killed leaves its lock file; it is taken over.
    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        TSessionLock Held(Session.toStdString());
        // _exit ends the child without unwinding the stack, so Held's destructor never runs. Exit
        // code 3 marks a lock the child could not get.
        _exit(Held.Lock(0) ? 0 : 3); // no unlock: as if killed
    }
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    // Only a normal exit with status 0 shows that the child took the lock.
    ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
    ASSERT_TRUE(QFile::exists(Session + ".lock"));
    const TCliRun R
        = RunCli({ "extract", Session, "--color", "#0000E6", "--output", Session, "--lock-wait", "0" });
    EXPECT_EQ(R.Exit, 0) << R.Err;
    // Two series: "clicked" plus the one this extraction added after taking over the stale lock
    // without waiting.
    EXPECT_EQ(SeriesOf(Session).size(), 2u);
}

} // namespace

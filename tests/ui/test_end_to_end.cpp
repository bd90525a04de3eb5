// A whole piece of work through the main window: load a picture, calibrate,
// gather two series, save, close, start again with the session on the command
// line and export every format. The exported files must be byte for byte
// what the export writers give for the saved session, and what the batch tool
// writes for it.

#include "core/dataexport.h"
#include "mainwindow_fixture.h"
#include "session_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QProcessEnvironment>

#include <array>
#include <string>

namespace {

struct TFormat
{
    int Filter;
    const char* Extension;
    const char* CliName;
};

constexpr std::array<TFormat, 4> Formats = { TFormat { 1, ".csv", "csv" }, TFormat { 2, ".txt", "txt" },
    TFormat { 3, ".html", "html" }, TFormat { 4, ".m", "m" } };

class EndToEndTest : public MainWindowTest
{
protected:
    static void SetUpTestSuite() { QApplication::setQuitOnLastWindowClosed(false); }

    QTemporaryDir Dir;
    QString SessionPath;

    QString PathOf(const QString& Name) const { return Dir.filePath(Name); }

    // A real chart when the test machine has them, else one drawn here of
    // the same size.
    QString PicturePath()
    {
        const QString Chart = qEnvironmentVariable("CG_CHARTS") + QStringLiteral("/engauge_two_bumps.png");
        if (QFileInfo(Chart).isFile())
            return Chart;
        const QString Drawn = PathOf(QStringLiteral("two_bumps.png"));
        WriteFileBytes(Drawn, PictureBytes(880, 651));
        return Drawn;
    }

    // Everything up to the exports, the window left open on the reopened
    // session; the exports go into the folder "gui".
    void GatherSaveAndReopen()
    {
        // A fresh start: no settings file yet.
        ASSERT_TRUE(QFile::remove(QString::fromStdString(Settings.Path())));
        Form.reset();
        Form = std::make_unique<TMainForm>();
        Watch(*Form);
        Form->show();
        ASSERT_EQ(Form->windowTitle().toStdString(), "[Untitled] - Brenmoor Curve Gleaner 0.1");

        Script.AnswerFile(PicturePath().toStdString());
        Act(*Form, "aLoadPic")->trigger();
        ASSERT_TRUE(Doc(*Form).Picture.HasGraphic());
        // Larger than the picture area, it comes up whole; the presses below
        // are in picture pixels, so the user goes to 100 % first.
        ASSERT_LT(W<TPaintBoxWidget>(*Form, "pbDocument")->Zoom(), 1.0);
        Act(*Form, "aActualSize")->trigger();
        ASSERT_EQ(W<TPaintBoxWidget>(*Form, "pbDocument")->size(), QSize(880, 651));

        // Three presses: pixel (px, py) reads ((px - 100) / 40, (400 - py) / 100).
        Calibrate();
        ASSERT_TRUE(Act(*Form, "aModeGatherData")->isChecked());

        Press(140, 300);
        Press(180, 200);
        Press(220, 350);
        ChooseSeries(*Form, 0);
        Script.AnswerInput("Rising");
        Act(*Form, "aRenameSerie")->trigger();
        Script.AnswerInput("Second");
        Act(*Form, "aInsertSeries")->trigger();
        Press(300, 380);
        Press(340, 150);
        ASSERT_EQ(Input().SeriesCount(), 2);
        ASSERT_EQ(Input().GetSeries(0)->Count(), 3);
        ASSERT_EQ(Input().GetSeries(1)->Count(), 2);

        Script.AnswerFile(PathOf(QStringLiteral("gathered")).toStdString());
        Act(*Form, "aSave")->trigger();
        SessionPath = PathOf(QStringLiteral("gathered.phs"));
        ASSERT_TRUE(QFileInfo::exists(SessionPath));
        ASSERT_EQ(Form->windowTitle().toStdString(), "[gathered.phs] - Brenmoor Curve Gleaner 0.1");

        ASSERT_TRUE(Form->close());

        // The next run, with the session on its command line.
        Form.reset();
        Form = std::make_unique<TMainForm>();
        Watch(*Form);
        Form->SetArguments(QStringList { SessionPath });
        Form->show();
        ASSERT_EQ(Form->windowTitle().toStdString(), "[gathered.phs] - Brenmoor Curve Gleaner 0.1");
        ASSERT_EQ(PanelText(*Form, 0), "Saved");
        // The settings written at closing were read: the save dialog
        // remembers the session's name.
        EXPECT_EQ(Form->SaveDialog.FileName, SessionPath.toStdString());
        EXPECT_EQ(Form->SaveDialog.InitialDir, Dir.path().toStdString());

        ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("gui")));
        for (const TFormat& F : Formats) {
            Script.AnswerFile(PathOf(QStringLiteral("gui/result")).toStdString(), F.Filter);
            Act(*Form, "aExportAll")->trigger();
        }
        EXPECT_TRUE(Script.AllAnswersUsed());
        EXPECT_EQ(Script.Messages().size(), 0u);
    }

    QByteArray GuiFile(const TFormat& F) const
    {
        return ReadFileBytes(PathOf(QStringLiteral("gui/result") + QLatin1String(F.Extension)));
    }
};

TEST_F(EndToEndTest, TheWindowExportsWhatTheWritersGiveForTheSavedSession)
{
    GatherSaveAndReopen();
    if (HasFatalFailure())
        return;

    TMemoryPaintBox Box;
    TDocument Saved(&Box);
    Saved.LoadFromFile(SessionPath.toStdString());
    const TDataExport Reference(*Saved.Input);
    ASSERT_EQ(Reference.SeriesCount(), 2);
    EXPECT_EQ(Reference.GetName(0), "Rising");
    EXPECT_EQ(Reference.GetName(1), "Second");
    // The values of the presses.
    const double Xs[] = { 1, 2, 3 };
    const double Ys[] = { 1, 2, 0.5 };
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(Reference.GetX(0, k), Xs[k]);
        EXPECT_DOUBLE_EQ(Reference.GetY(0, k), Ys[k]);
    }
    EXPECT_DOUBLE_EQ(Reference.GetX(1, 1), 6);
    EXPECT_DOUBLE_EQ(Reference.GetY(1, 1), 2.5);

    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("ref")));
    const std::string Ref = PathOf(QStringLiteral("ref/result")).toStdString();
    Reference.SaveToCsv(Ref + ".csv");
    Reference.SaveToTxt(Ref + ".txt");
    Reference.SaveToHtml(Ref + ".html");
    Reference.SaveToMatLab(Ref + ".m");
    for (const TFormat& F : Formats) {
        SCOPED_TRACE(F.Extension);
        const QByteArray Gui = GuiFile(F);
        EXPECT_FALSE(Gui.isEmpty());
        EXPECT_EQ(Gui, ReadFileBytes(PathOf(QStringLiteral("ref/result") + QLatin1String(F.Extension))));
    }
    EXPECT_TRUE(GuiFile(Formats[0]).startsWith("Rising,,Second,"));
}

// The build passes the batch tool's path and builds it before this test.
QString CliProgram()
{
    return QStringLiteral(CG_CLI_PATH);
}

TEST_F(EndToEndTest, TheWindowExportsWhatTheBatchToolWritesForTheSavedSession)
{
    const QString Cli = CliProgram();
    ASSERT_TRUE(QFileInfo(Cli).isExecutable()) << Cli.toStdString();
    GatherSaveAndReopen();
    if (HasFatalFailure())
        return;

    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("cli")));
    // The same decimal point as the window's locale in this test.
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    Env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    for (const TFormat& F : Formats) {
        SCOPED_TRACE(F.Extension);
        const QString Out = PathOf(QStringLiteral("cli/result") + QLatin1String(F.Extension));
        QProcess P;
        P.setProcessEnvironment(Env);
        P.start(Cli,
            { QStringLiteral("export"), SessionPath, Out, QStringLiteral("--format"),
                QLatin1String(F.CliName) });
        ASSERT_TRUE(P.waitForFinished(60000));
        EXPECT_EQ(P.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
        EXPECT_EQ(GuiFile(F), ReadFileBytes(Out));
    }
}

} // namespace

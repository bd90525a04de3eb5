// apply: one template, many pictures of the same layout, each with its own
// known data drawn into it.

#include "core/recipe.h"
#include "document/document.h"
#include "document/paintbox.h"
#include "scriptedprompter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QTemporaryDir>

#include "clirun.h"
#include "hostilepictures.h"
#include <gmock/gmock.h>

#include <gtest/gtest.h>

#include <cmath>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

using TRun = TCliRun;

TRun RunCli(const QStringList& Args)
{
    return RunCliTool(QStringLiteral(CG_CLI_PATH), Args);
}

QByteArray FileBytes(const QString& Path)
{
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// The chart's layout: x 0..10 over pixels 40..360, y 0..100 over 260..20
// (on a picture Zoom times 400 x 300).
constexpr double X0 = 40, X1 = 360, Y0 = 260, Y1 = 20;
double PixelX(double X, double Zoom)
{
    return (X0 + X / 10 * (X1 - X0)) * Zoom;
}
double PixelY(double Y, double Zoom)
{
    return (Y0 + Y / 100 * (Y1 - Y0)) * Zoom;
}

// Picture K's data: a red curve above 63 and nine blue markers below 58,
// apart so that neither hides the other.
double Curve(int K, double X)
{
    return 75 + (8 + K) * std::sin(X * 0.5 + K);
}
double Marker(int K, int I)
{
    return 5 + 2 * K + 5 * I;
}

// QPainter measures from pixel corners, the program from pixel centres.
QPointF Painted(double X, double Y, double Zoom)
{
    return { PixelX(X, Zoom) + 0.5, PixelY(Y, Zoom) + 0.5 };
}

QImage Chart(int K, double Zoom = 1)
{
    QImage Img(int(400 * Zoom), int(300 * Zoom), QImage::Format_RGB32);
    Img.fill(Qt::white);
    QPainter P(&Img);
    P.setRenderHint(QPainter::Antialiasing);
    QPainterPath Path;
    for (int i = 0; i <= 400; ++i) {
        const double X = i / 40.0;
        const QPointF Q = Painted(X, Curve(K, X), Zoom);
        i ? Path.lineTo(Q) : Path.moveTo(Q);
    }
    P.setPen(QPen(QColor(220, 0, 0), 2 * Zoom));
    P.drawPath(Path);
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0, 0, 230));
    for (int I = 1; I <= 9; ++I)
        P.drawEllipse(Painted(I, Marker(K, I), Zoom), 4 * Zoom, 4 * Zoom);
    return Img;
}

struct TApplyFixture : ::testing::Test
{
    QTemporaryDir Dir;
    QString Template;
    QStringList Pictures;

    QString PathOf(const QString& Name) const { return Dir.filePath(Name); }

    void SetUp() override
    {
        for (int K = 0; K < 5; ++K) {
            Pictures << PathOf(QString("chart%1.png").arg(K));
            ASSERT_TRUE(Chart(K).save(Pictures.back()));
        }
        // The template: the batch tool's own new, then two recipes.
        Template = PathOf("template.phs");
        const TRun R = RunCli({ "new", Pictures[0], "--origin", "40,260=0,0", "--x-point", "360,260=10",
            "--y-point", "40,20=100", "--xlabel", "t", "--ylabel", "U", "--output", Template });
        ASSERT_EQ(R.Exit, 0) << R.Err;
        TScriptedPrompter P;
        TMemoryPaintBox Box;
        TDocument Doc(&Box);
        Doc.LoadFromFile(Template.toStdString());
        TRecipe Line;
        Line.Series = "curve";
        Line.Color = RGBColor(220, 0, 0);
        Line.Step = 4;
        Doc.AddRecipe(Line);
        TRecipe Dots;
        Dots.Series = "points";
        Dots.Mode = TRecipe::TMode::Markers;
        Dots.Color = RGBColor(0, 0, 230);
        Dots.MinSize = 4;
        Dots.MaxSize = 16;
        Doc.AddRecipe(Dots);
        Doc.SaveToFile(Template.toStdString());
    }

    // Every value of picture K's JSON against the data drawn into it. The
    // positions are whole pixels, so half a pixel either way is the bound:
    // 10/320 along x, 100/240 along y.
    void ExpectDataOf(int K, const QString& Json)
    {
        SCOPED_TRACE(K);
        const QJsonObject O = QJsonDocument::fromJson(FileBytes(Json)).object();
        const QJsonArray Series = O["series"].toArray();
        ASSERT_EQ(Series.size(), 2);
        EXPECT_EQ(Series[0].toObject()["name"].toString(), "curve");
        EXPECT_EQ(Series[1].toObject()["name"].toString(), "points");
        const QJsonArray Curve = Series[0].toObject()["values"].toArray();
        EXPECT_GT(Curve.size(), 60); // 320 pixels across at one point every 4
        for (const QJsonValue& V : Curve) {
            const double X = V.toArray()[0].toDouble(), Y = V.toArray()[1].toDouble();
            // The curve's slope is at most 6 per unit of x.
            EXPECT_NEAR(Y, ::Curve(K, X), 0.25 + 6 * 0.016) << "at x = " << X;
        }
        const QJsonArray Dots = Series[1].toObject()["values"].toArray();
        ASSERT_EQ(Dots.size(), 9);
        std::vector<std::pair<double, double>> Got;
        for (const QJsonValue& V : Dots)
            Got.push_back({ V.toArray()[0].toDouble(), V.toArray()[1].toDouble() });
        std::sort(Got.begin(), Got.end());
        for (int I = 1; I <= 9; ++I) {
            EXPECT_NEAR(Got[size_t(I - 1)].first, I, 0.02);
            EXPECT_NEAR(Got[size_t(I - 1)].second, Marker(K, I), 0.25);
        }
    }
};

TEST_F(TApplyFixture, EveryPictureGivesItsOwnData)
{
    const QString Out = PathOf("out");
    const TRun R = RunCli(QStringList { "apply", Template } + Pictures
        + QStringList { "--outdir", Out, "--format", "json", "--sessions", "-j", "2" });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    EXPECT_EQ(R.Out, "");
    EXPECT_THAT(R.Err, HasSubstr("apply: 5 of 5 pictures done, 0 failed\n"));
    for (int K = 0; K < 5; ++K) {
        ExpectDataOf(K, Out + QString("/chart%1.json").arg(K));
        // The session of each picture holds its picture, calibration and recipes.
        TScriptedPrompter P;
        TMemoryPaintBox Box;
        TDocument Doc(&Box);
        Doc.LoadFromFile((Out + QString("/chart%1.phs").arg(K)).toStdString());
        EXPECT_EQ(Doc.Picture.Width(), 400);
        EXPECT_EQ(Doc.Input->SeriesCount(), 2);
        EXPECT_EQ(Doc.Recipes.size(), 2u);
        EXPECT_EQ(Doc.Input->XLabel, "t");
        // A picture file is no PDF page: the session names none.
        EXPECT_EQ(Doc.PdfPage, 0);
        EXPECT_FALSE(Doc.PictureIsPdfPage());
    }
}

// A damaged picture and a missing one are reported by name; the others are
// done all the same, and the exit code says that something failed.
TEST_F(TApplyFixture, AFailedPictureDoesNotStopTheOthers)
{
    const QString Broken = PathOf("broken.png");
    QByteArray Bytes = FileBytes(Pictures[2]);
    Bytes.truncate(Bytes.size() / 3);
    QFile F(Broken);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Bytes);
    F.close();
    const QString Blank = PathOf("blank.png");
    QImage White(400, 300, QImage::Format_RGB32);
    White.fill(Qt::white);
    ASSERT_TRUE(White.save(Blank));
    const QString Out = PathOf("out");
    const TRun R = RunCli({ "apply", Template, Pictures[0], Broken, Pictures[1], Blank, PathOf("gone.png"),
        Pictures[3], "--outdir", Out, "--format", "json", "-j", "3" });
    EXPECT_EQ(R.Exit, 1);
    EXPECT_THAT(R.Err, HasSubstr("broken.png"));
    EXPECT_THAT(
        R.Err, HasSubstr("error: " + Blank.toStdString() + ": no points found for series \"curve\"\n"));
    EXPECT_THAT(R.Err, HasSubstr("gone.png"));
    EXPECT_THAT(R.Err, HasSubstr("apply: 3 of 6 pictures done, 3 failed\n"));
    EXPECT_FALSE(QFile::exists(Out + "/broken.json"));
    EXPECT_FALSE(QFile::exists(Out + "/blank.json"));
    ExpectDataOf(0, Out + "/chart0.json");
    ExpectDataOf(1, Out + "/chart1.json");
    ExpectDataOf(3, Out + "/chart3.json");
}

// Threads change the order of the work, never its results.
TEST_F(TApplyFixture, OneThreadAndFourGiveTheSameBytes)
{
    for (const char* Format : { "csv", "json" }) {
        SCOPED_TRACE(Format);
        const QString One = PathOf(QString("one-") + Format), Four = PathOf(QString("four-") + Format);
        ASSERT_EQ(RunCli(QStringList { "apply", Template } + Pictures
                      + QStringList { "--outdir", One, "--format", Format, "-j", "1" })
                      .Exit,
            0);
        ASSERT_EQ(RunCli(QStringList { "apply", Template } + Pictures
                      + QStringList { "--outdir", Four, "--format", Format, "--jobs=4" })
                      .Exit,
            0);
        for (int K = 0; K < 5; ++K) {
            const QString Name = QString("/chart%1.").arg(K) + Format;
            const QByteArray A = FileBytes(One + Name);
            EXPECT_FALSE(A.isEmpty());
            EXPECT_EQ(A, FileBytes(Four + Name)) << Name.toStdString();
        }
    }
}

// A picture of another size than the template's is a warning; the
// calibration and the regions follow it.
TEST_F(TApplyFixture, APictureOfAnotherSizeIsScaled)
{
    const QString Big = PathOf("big.png");
    ASSERT_TRUE(Chart(4, 2).save(Big));
    const QString Out = PathOf("out");
    const TRun R = RunCli({ "apply", Template, Big, "--outdir", Out, "--format", "json" });
    EXPECT_EQ(R.Exit, 0) << R.Err;
    EXPECT_THAT(R.Err,
        HasSubstr("warning: " + Big.toStdString()
            + ": 800 x 600 pixels, the template's picture has "
              "400 x 300; positions scaled\n"));
    ExpectDataOf(4, Out + "/big.json");
}

// The README's GNU parallel form, on this machine: the same files as one run.
TEST_F(TApplyFixture, GnuParallelSplitsTheRunIntoTheSameFiles)
{
    if (!QFile::exists("/usr/bin/parallel"))
        GTEST_SKIP() << "GNU parallel is not installed (Debian package parallel)";
    const QString One = PathOf("one"), Split = PathOf("split");
    ASSERT_EQ(RunCli(QStringList { "apply", Template } + Pictures + QStringList { "--outdir", One }).Exit, 0);
    QProcess P;
    P.setProgram("/bin/sh");
    P.setArguments(
        QStringList { "-c",
            "printf '%s\\n' \"$@\" | parallel -X -n 2 \"$0\" apply \"$TEMPLATE\" {} --outdir \"$OUT\" -j 1",
            QStringLiteral(CG_CLI_PATH) }
        + Pictures);
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert("TEMPLATE", Template);
    Env.insert("OUT", Split);
    Env.insert("HOME", Dir.path()); // parallel keeps its notes there
    P.setProcessEnvironment(Env);
    P.start();
    ASSERT_TRUE(P.waitForFinished(300000));
    EXPECT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
    for (int K = 0; K < 5; ++K) {
        const QString Name = QString("/chart%1.csv").arg(K);
        EXPECT_FALSE(FileBytes(One + Name).isEmpty());
        EXPECT_EQ(FileBytes(Split + Name), FileBytes(One + Name)) << Name.toStdString();
    }
}

// extract records its recipe in the session it writes.
TEST_F(TApplyFixture, ExtractRecordsItsRecipe)
{
    const QString Out = PathOf("extracted.phs");
    const TRun R = RunCli({ "extract", Template, "--color", "#dc0000", "--step", "4", "--name", "again",
        "--region", "40,20,321,241", "--output", Out });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    TScriptedPrompter P;
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    Doc.LoadFromFile(Out.toStdString());
    ASSERT_EQ(Doc.Recipes.size(), 3u);
    const TRecipe& Got = Doc.Recipes[2];
    EXPECT_EQ(Got.Series, "again");
    EXPECT_EQ(Got.Mode, TRecipe::TMode::Line);
    EXPECT_EQ(Got.Color, RGBColor(0xdc, 0, 0));
    EXPECT_EQ(Got.Step, 4.0);
    EXPECT_EQ(Got.Units, TRecipe::TUnits::Pixels);
    EXPECT_EQ(Got.RegionOn(400, 300, 400, 300), (TRect { 40, 20, 361, 261 }));
}

TEST_F(TApplyFixture, WrongUsesOfApply)
{
    struct TCase
    {
        QStringList Args;
        int Exit;
        std::string Err;
    };
    const std::vector<TCase> Cases {
        { { "apply", Template, Pictures[0] }, 2, "curvegleaner-cli: apply: missing --outdir DIR\n" },
        { { "apply", Template, "--outdir", PathOf("o") }, 2, "curvegleaner-cli: apply: missing PICTURE\n" },
        { { "apply", Template, Pictures[0], "--outdir", PathOf("o"), "-j", "0" }, 2,
            "curvegleaner-cli: apply: -j takes a number of threads from 1 to 1024, not \"0\"\n" },
        { { "apply", Template, Pictures[0], "--outdir", PathOf("o"), "--format", "pdf" }, 2,
            "curvegleaner-cli: unknown format \"pdf\"" },
        { { "apply", Pictures[0], Pictures[1], "--outdir", PathOf("o") }, 1, "error: " },
        { { "apply", Template, Pictures[0], PathOf("sub/chart0.png"), "--outdir", PathOf("o") }, 1,
            "error: " + PathOf("sub/chart0.png").toStdString() + ": its output would replace that of " },
        { { "apply", Template, Pictures[0], "--outdir", PathOf("o"), "--memory-budget", "0" }, 2,
            "curvegleaner-cli: apply: --memory-budget takes a number of megabytes from 1 to 1073741824, not "
            "\"0\"\n" },
        { { "apply", Template, Pictures[0], "--outdir", PathOf("o"), "--max-megapixels", "lots" }, 2,
            "curvegleaner-cli: --max-megapixels takes a number of megapixels from 1 to 1000000, not "
            "\"lots\"\n" },
        { { "export", Template, PathOf("o.csv"), "--memory-budget", "5" }, 2,
            "curvegleaner-cli: export: --memory-budget is for apply only\n" },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Args.join(' ').toStdString());
        const TRun R = RunCli(C.Args);
        EXPECT_EQ(R.Exit, C.Exit);
        EXPECT_THAT(R.Err, ::testing::StartsWith(C.Err));
    }
}

// A 2 KB fax-coded TIFF declaring 16000 x 16000 pixels: above the largest
// picture given, it is refused before it is decoded, naming the limit, and
// the other pictures are done. A small memory budget (less than one picture
// needs) runs the pictures one at a time, with the same results.
TEST_F(TApplyFixture, TheLargestPictureAndTheMemoryBudgetBoundWhatIsDecoded)
{
    const QString Fax = PathOf("fax.tif");
    {
        const std::vector<uint8_t> Tif = HostilePictures::G4Tiff();
        QFile F(Fax);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(reinterpret_cast<const char*>(Tif.data()), qint64(Tif.size()));
    }
    const QString Out = PathOf("out");
    const TRun R = RunCli({ "apply", Template, Pictures[0], Fax, Pictures[1], "--outdir", Out, "--format",
        "json", "-j", "3", "--memory-budget", "1", "--max-megapixels", "100" });
    EXPECT_EQ(R.Exit, 1);
    EXPECT_THAT(R.Err,
        HasSubstr("error: Cannot load picture \"" + Fax.toStdString()
            + "\": the picture of 16000 x 16000 pixels is too large (256 megapixels, more than the largest "
              "picture allowed, 100 megapixels)\n"));
    EXPECT_THAT(R.Err, HasSubstr("apply: 2 of 3 pictures done, 1 failed\n"));
    ExpectDataOf(0, Out + "/chart0.json");
    ExpectDataOf(1, Out + "/chart1.json");
}

// Bad recipe values in the template are problems of loading it, named by
// series, key and value: an error unless --keep-going, when what runs is
// the default said.
TEST_F(TApplyFixture, BadRecipeValuesAreNamedNotReplacedInSilence)
{
    const QString Bad = PathOf("bad.phs");
    {
        TScriptedPrompter P;
        TMemoryPaintBox Box;
        TDocument Doc(&Box);
        Doc.LoadFromFile(Template.toStdString());
        Doc.Recipes[0].Tolerance = 1e308;
        Doc.SaveToFile(Bad.toStdString());
    }
    const std::string Problem = "Recipe of series \"curve\": Tolerance=1e+308 cannot be used (a number from "
                                "0 to 1000); 20 is used\n";
    TRun R = RunCli({ "apply", Bad, Pictures[0], "--outdir", PathOf("o") });
    EXPECT_EQ(R.Exit, 1);
    EXPECT_EQ(R.Err, "error: " + Problem);
    EXPECT_FALSE(QFile::exists(PathOf("o/chart0.csv")));
    R = RunCli({ "--keep-going", "apply", Bad, Pictures[0], "--outdir", PathOf("o"), "--format", "json" });
    EXPECT_EQ(R.Exit, 0) << R.Err;
    EXPECT_THAT(R.Err, StartsWith("warning: " + Problem));
    ExpectDataOf(0, PathOf("o/chart0.json"));
}

} // namespace

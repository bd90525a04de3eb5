// curvegleaner-cli new --auto, run as a program: a calibration read off a
// real chart's axes is saved; a picture whose axes cannot be read saves
// nothing and says why.

#include "../autocal/synthchart.h"
#include "clirun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

TCliRun RunCli(const QStringList& Args)
{
    return RunCliTool(QStringLiteral(CG_CLI_PATH), Args);
}

QString Chart(const char* Name)
{
    const char* D = std::getenv("CG_CHARTS");
    return QString::fromUtf8(D ? D : "") + "/" + Name;
}

TEST(CliAutoCalibration, SavesTheCalibrationReadOffTheAxes)
{
    QTemporaryDir Dir;
    const QString Out = Dir.filePath("linlog.phs");
    const TCliRun R = RunCli({ "new", Chart("engauge_linlog.png"), "--auto", "--output", Out });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    EXPECT_EQ(R.Err, "");
    const TCliRun Info = RunCli({ "info", Out });
    ASSERT_EQ(Info.Exit, 0) << Info.Err;
    const QJsonObject J = QJsonDocument::fromJson(QByteArray::fromStdString(Info.Out)).object();
    // X 0..6 linear over pixels 77..479, Y 0.001..1000 log over rows 401..20
    // (the drawn tick pixels); the calibration points sit on the extreme ticks.
    EXPECT_EQ(J["scaleKindX"].toString(), "Linear");
    EXPECT_EQ(J["scaleKindY"].toString(), "Log10");
    EXPECT_DOUBLE_EQ(J["originValueX"].toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(J["originValueY"].toDouble(), 0.001);
    EXPECT_DOUBLE_EQ(J["scaleX"].toDouble(), 6.0);
    EXPECT_DOUBLE_EQ(J["scaleY"].toDouble(), 1000.0);
    EXPECT_NEAR(J["origin"].toArray()[0].toDouble(), 77, 0.5);
    EXPECT_NEAR(J["origin"].toArray()[1].toDouble(), 401, 0.5);
    EXPECT_NEAR(J["pointX"].toArray()[0].toDouble(), 479, 0.5);
    EXPECT_NEAR(J["pointY"].toArray()[1].toDouble(), 20, 0.5);
}

TEST(CliAutoCalibration, UnreadableAxesSaveNothing)
{
    QTemporaryDir Dir;
    // A frame with no numbers along it.
    QImage Blank(300, 200, QImage::Format_RGB32);
    Blank.fill(Qt::white);
    for (int x = 20; x < 280; ++x)
        Blank.setPixel(x, 180, qRgb(0, 0, 0));
    for (int y = 20; y <= 180; ++y)
        Blank.setPixel(20, y, qRgb(0, 0, 0));
    const QString Picture = Dir.filePath("frame.png");
    ASSERT_TRUE(Blank.save(Picture));
    const QString Out = Dir.filePath("frame.phs");
    const TCliRun R = RunCli({ "new", Picture, "--auto", "--output", Out });
    EXPECT_EQ(R.Exit, 1);
    EXPECT_THAT(R.Err, StartsWith("error: "));
    EXPECT_THAT(R.Err, HasSubstr("frame.png"));
    EXPECT_THAT(R.Err, HasSubstr("no axes found"));
    EXPECT_FALSE(QFile::exists(Out));
}

TEST(CliAutoCalibration, AutoTakesNoPointsBesides)
{
    QTemporaryDir Dir;
    const QString Out = Dir.filePath("x.phs");
    const TCliRun R
        = RunCli({ "new", Chart("engauge_linlog.png"), "--auto", "--origin", "1,2=0,0", "--output", Out });
    EXPECT_EQ(R.Exit, 2);
    EXPECT_THAT(R.Err, HasSubstr("--auto and --origin"));
    EXPECT_FALSE(QFile::exists(Out));
}

} // namespace

namespace {

// apply --auto-calibrate: each picture gets its own calibration (a log-log
// chart through a linear-log template), a picture without readable axes is
// reported and skipped.
TEST(CliAutoCalibration, ApplyCalibratesEachPictureOnItsOwn)
{
    QTemporaryDir Dir;
    const QString Session = Dir.filePath("linlog.phs"), Template = Dir.filePath("template.phs");
    ASSERT_EQ(RunCli({ "new", Chart("engauge_linlog.png"), "--auto", "--output", Session }).Exit, 0);
    // The drawn line is black; the template records how it was read.
    const TCliRun E = RunCli(
        { "extract", Session, "--color", "#000000", "--region", "80,20,400,378", "--output", Template });
    ASSERT_EQ(E.Exit, 0) << E.Err;
    QImage Blank(300, 200, QImage::Format_RGB32);
    Blank.fill(Qt::white);
    for (int x = 20; x < 280; ++x)
        Blank.setPixel(x, 180, qRgb(0, 0, 0));
    for (int y = 20; y <= 180; ++y)
        Blank.setPixel(20, y, qRgb(0, 0, 0));
    ASSERT_TRUE(Blank.save(Dir.filePath("frame.png")));
    const QString Out = Dir.filePath("out");
    const TCliRun R = RunCli({ "apply", Template, Chart("engauge_loglog.png"), Dir.filePath("frame.png"),
        "--outdir", Out, "--auto-calibrate", "-j", "1" });
    EXPECT_EQ(R.Exit, 1);
    EXPECT_THAT(R.Err, HasSubstr("frame.png: axes cannot be read, skipped (found 2 straight lines"));
    EXPECT_FALSE(QFile::exists(Out + "/frame.csv"));
    QFile Csv(Out + "/engauge_loglog.csv");
    ASSERT_TRUE(Csv.open(QIODevice::ReadOnly));
    // The log-log line runs from (0.001, 1000) to (1000, 0.001): with the
    // picture's own log X axis the x values span six decades.
    double MinX = 1e300, MaxX = 0;
    for (const QByteArray& Line : Csv.readAll().split('\n')) {
        const QList<QByteArray> F = Line.split(',');
        bool Ok = false;
        const double X = F.value(0).toDouble(&Ok);
        if (!Ok)
            continue;
        MinX = std::min(MinX, X);
        MaxX = std::max(MaxX, X);
    }
    EXPECT_LT(MinX, 0.0015);
    EXPECT_GT(MaxX, 700);
}

// Four charts drawn as panels (a)-(d) of one figure, two rows of two; the
// last one's Y labels are letters when Letters is set.
struct TFigure
{
    std::vector<TSynthChart> Charts;
    std::vector<TSynthPicture> Drawn;
    std::vector<QPoint> At { { 0, 0 }, { 640, 0 }, { 0, 480 }, { 640, 480 } };
};

// The panels, each with its title (if any) printed over its frame.
void DrawFigure(TFigure& F, const QString& File, const std::vector<QString>& Titles = {})
{
    QImage Image(1280, 960, QImage::Format_RGB32);
    Image.fill(Qt::white);
    QPainter P(&Image);
    for (const TSynthChart& C : F.Charts)
        F.Drawn.push_back(DrawSynthChart(C));
    QFont Font("DejaVu Sans");
    Font.setPixelSize(16);
    P.setFont(Font);
    P.setPen(Qt::black);
    for (size_t i = 0; i < F.Drawn.size(); ++i) {
        F.Drawn[i].Chart = &F.Charts[i];
        P.drawImage(F.At[i], F.Drawn[i].Image);
        if (i < Titles.size()) {
            const QPointF Top
                = F.Drawn[i].TruePosition(F.Charts[i].X.Values.front(), F.Charts[i].Y.Values.back());
            P.drawText(QPointF(F.At[i]) + Top + QPointF(150, -9), Titles[i]);
        }
    }
    P.end();
    ASSERT_TRUE(Image.save(File));
}

// Plot blocks of a CSV export of several plots: each plot's x values.
std::map<std::string, std::vector<double>> XByPlot(const QString& Path)
{
    QFile F(Path);
    EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Path.toStdString();
    std::map<std::string, std::vector<double>> Out;
    std::string Plot;
    bool Start = true;
    for (const QByteArray& Line : F.readAll().split('\n')) {
        if (Line.trimmed().isEmpty()) {
            Start = true;
            continue;
        }
        if (Start) {
            Plot = Line.trimmed().toStdString();
            Start = false;
            continue;
        }
        bool Ok = false;
        const double X = Line.split(',').value(0).toDouble(&Ok);
        if (Ok)
            Out[Plot].push_back(X);
    }
    return Out;
}

// new --auto on a figure of four panels: one plot per panel, each calibrated
// from its own axes; the panel with letters for labels is left uncalibrated
// and named. apply --auto-calibrate then calibrates every plot of the
// template from its own panel of another figure.
TEST(CliAutoCalibration, EachPanelOfAFigureIsAPlot)
{
    QTemporaryDir Dir;
    TFigure A;
    A.Charts = { { "a", SynthLinear(0, 1, 6), SynthLinear(0, 10, 7) },
        { "b", SynthLinear(1890, 20, 7), SynthLinear(250, 25, 5) },
        { "c", SynthLinear(50, -10, 6), SynthLinear(0, 0.5, 5) },
        { "d", SynthLinear(0, 2, 6), SynthAxis({ 0, 1, 2, 3, 4 }, { "A", "B", "C", "D", "E" }) } };
    DrawFigure(A, Dir.filePath("figure.png"));
    const QString Session = Dir.filePath("figure.phs");
    const TCliRun R = RunCli({ "new", Dir.filePath("figure.png"), "--auto", "--output", Session });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    EXPECT_THAT(R.Err, HasSubstr("is left uncalibrated (plot \"Plot 4\"): labels unreadable on the Y axis"));
    const TCliRun Info = RunCli({ "info", Session });
    ASSERT_EQ(Info.Exit, 0) << Info.Err;
    const QJsonArray Plots
        = QJsonDocument::fromJson(QByteArray::fromStdString(Info.Out)).object()["plots"].toArray();
    ASSERT_EQ(Plots.size(), 4);
    for (int p = 0; p < 3; ++p) {
        const QJsonObject J = Plots[p].toObject();
        EXPECT_EQ(J["name"].toString(), QString("Plot %1").arg(p + 1));
        // The origin sits on the first tick of both axes, the axis points on the last ones.
        const TSynthPicture& S = A.Drawn[size_t(p)];
        const QPointF Origin = S.TruePosition(J["originValueX"].toDouble(), J["originValueY"].toDouble())
            + QPointF(A.At[size_t(p)]);
        const QPointF PX
            = S.TruePosition(J["scaleX"].toDouble(), J["originValueY"].toDouble()) + QPointF(A.At[size_t(p)]);
        EXPECT_NEAR(J["origin"].toArray()[0].toDouble(), Origin.x(), 1.0) << p;
        EXPECT_NEAR(J["origin"].toArray()[1].toDouble(), Origin.y(), 1.0) << p;
        EXPECT_NEAR(J["pointX"].toArray()[0].toDouble(), PX.x(), 1.0) << p;
        EXPECT_DOUBLE_EQ(J["originValueX"].toDouble(), A.Charts[size_t(p)].X.Values.front()) << p;
        EXPECT_DOUBLE_EQ(J["scaleX"].toDouble(), A.Charts[size_t(p)].X.Values.back()) << p;
    }
    EXPECT_FALSE(Plots[3].toObject()["complete"].toBool(true));

    // The template: the red curve of plots 1 and 3.
    const QString Template = Dir.filePath("template.phs");
    TCliRun E = RunCli({ "extract", Session, "--plot", "1", "--color", "#c81e1e", "--region", "95,40,490,355",
        "--output", Template });
    ASSERT_EQ(E.Exit, 0) << E.Err;
    E = RunCli({ "extract", Template, "--plot", "3", "--color", "#c81e1e", "--region", "95,520,490,355",
        "--output", Template });
    ASSERT_EQ(E.Exit, 0) << E.Err;
    // Another figure: every panel with other numbers.
    TFigure B;
    B.Charts = { { "a", SynthLinear(100, 20, 6), SynthLinear(0, 5, 7) },
        { "b", SynthLinear(0, 1, 6), SynthLinear(0, 1, 5) },
        { "c", SynthLinear(-5, 1, 6), SynthLinear(10, 10, 5) },
        { "d", SynthLinear(0, 2, 6), SynthLinear(0, 1, 5) } };
    DrawFigure(B, Dir.filePath("other.png"));
    const QString Out = Dir.filePath("out");
    const TCliRun Apply = RunCli(
        { "apply", Template, Dir.filePath("other.png"), "--outdir", Out, "--auto-calibrate", "-j", "1" });
    ASSERT_EQ(Apply.Exit, 0) << Apply.Err;
    const std::map<std::string, std::vector<double>> X = XByPlot(Out + "/other.csv");
    // The curve runs the whole width of its panel: from the first x value to the last.
    for (const auto& [Plot, From, To] :
        { std::tuple { "Plot 1", 100.0, 200.0 }, std::tuple { "Plot 3", -5.0, 0.0 } }) {
        ASSERT_EQ(X.count(Plot), 1u) << Plot;
        const std::vector<double>& V = X.at(Plot);
        ASSERT_FALSE(V.empty()) << Plot;
        EXPECT_NEAR(*std::min_element(V.begin(), V.end()), From, 0.02 * (To - From)) << Plot;
        EXPECT_NEAR(*std::max_element(V.begin(), V.end()), To, 0.02 * (To - From)) << Plot;
    }
}

// The panels of a figure with titles printed over them are plots of those
// names; a panel without one keeps the default name.
TEST(CliAutoCalibration, PanelsWithTitlesNameTheirPlots)
{
    QTemporaryDir Dir;
    TFigure A;
    A.Charts = { { "a", SynthLinear(0, 1, 6), SynthLinear(0, 10, 7) },
        { "b", SynthLinear(1890, 20, 7), SynthLinear(250, 25, 5) },
        { "c", SynthLinear(50, -10, 6), SynthLinear(0, 0.5, 5) },
        { "d", SynthLinear(0, 2, 6), SynthLinear(0, 1, 5) } };
    DrawFigure(A, Dir.filePath("figure.png"), { "(a) Growth", "(b)", "", "(d) Decay" });
    const QString Session = Dir.filePath("figure.phs");
    const TCliRun R = RunCli({ "new", Dir.filePath("figure.png"), "--auto", "--output", Session });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    const TCliRun Info = RunCli({ "info", Session });
    ASSERT_EQ(Info.Exit, 0) << Info.Err;
    const QJsonArray Plots
        = QJsonDocument::fromJson(QByteArray::fromStdString(Info.Out)).object()["plots"].toArray();
    ASSERT_EQ(Plots.size(), 4);
    const char* Names[4] = { "(a) Growth", "(b)", "Plot 3", "(d) Decay" };
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(Plots[p].toObject()["name"].toString().toStdString(), Names[p]) << p;
        EXPECT_TRUE(Plots[p].toObject()["complete"].toBool()) << p;
    }
}

} // namespace

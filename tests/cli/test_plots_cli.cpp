// A figure of four panels digitized by the batch tool as four plots: new with
// one --plot per panel, extract into each plot, info, export and apply to
// another figure of the same layout. And the one run every recipe takes: the
// window's panel, extract and apply give the same points in the same order.

#include "document/document.h"
#include "document/editor.h"
#include "document/extraction.h"
#include "document/paintbox.h"
#include "document/picture.h"
#include "scriptedprompter.h"

#include "clirun.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

TCliRun Cli(const QStringList& Args)
{
    return RunCliTool(QStringLiteral(CG_CLI_PATH), Args);
}

QByteArray FileBytes(const QString& Path)
{
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// Each panel is 400 x 300 pixels: x 0..10 over 40..360, y 0..100 over
// 260..20, the panels side by side in two rows. Panel k of figure F shows a
// red curve above 63 and nine blue markers below 58, from its own data.
constexpr int PanelW = 400, PanelH = 300;
int Left(int Panel)
{
    return PanelW * (Panel % 2);
}
int Top(int Panel)
{
    return PanelH * (Panel / 2);
}
double Curve(int K, double X)
{
    return 75 + (8 + K) * std::sin(X * 0.5 + K);
}
double Marker(int K, int I)
{
    return 5 + 2 * K + 5 * I;
}
// QPainter measures from pixel corners, the program from pixel centres.
QPointF Painted(int Panel, double X, double Y)
{
    return { Left(Panel) + 40 + X / 10 * 320 + 0.5, Top(Panel) + 260 - Y / 100 * 240 + 0.5 };
}

// Figure F's panel k carries data K = (F + k) mod 5: from 0 to 4 the curve
// stays above 63 and the markers below 58.
int DataOf(int F, int k)
{
    return (F + k) % 5;
}

QImage Figure(int F)
{
    QImage Img(2 * PanelW, 2 * PanelH, QImage::Format_RGB32);
    Img.fill(Qt::white);
    QPainter P(&Img);
    P.setRenderHint(QPainter::Antialiasing);
    for (int k = 0; k < 4; ++k) {
        const int K = DataOf(F, k);
        QPainterPath Path;
        for (int i = 0; i <= 400; ++i) {
            const double X = i / 40.0;
            const QPointF Q = Painted(k, X, Curve(K, X));
            i ? Path.lineTo(Q) : Path.moveTo(Q);
        }
        P.setPen(QPen(QColor(220, 0, 0), 2));
        P.setBrush(Qt::NoBrush);
        P.drawPath(Path);
        P.setPen(Qt::NoPen);
        P.setBrush(QColor(0, 0, 230));
        for (int I = 1; I <= 9; ++I)
            P.drawEllipse(Painted(k, I, Marker(K, I)), 4, 4);
    }
    return Img;
}

QString Pos(int X, int Y)
{
    return QString("%1,%2").arg(X).arg(Y);
}

// Plot k's values against the data of panel k of figure F: a curve series
// then a marker series (markers along x).
void ExpectPlot(const QJsonObject& Plot, int F, int k)
{
    SCOPED_TRACE("plot " + std::to_string(k));
    const int K = DataOf(F, k);
    const QJsonArray Series = Plot["series"].toArray();
    ASSERT_EQ(Series.size(), 2);
    EXPECT_EQ(Series[0].toObject()["name"].toString(), "curve");
    const QJsonArray C = Series[0].toObject()["values"].toArray();
    EXPECT_GT(C.size(), 60);
    for (const QJsonValue& V : C) {
        const double X = V.toArray()[0].toDouble(), Y = V.toArray()[1].toDouble();
        EXPECT_NEAR(Y, Curve(K, X), 0.25 + 6 * 0.016) << "at x = " << X;
    }
    const QJsonArray M = Series[1].toObject()["values"].toArray();
    ASSERT_EQ(M.size(), 9);
    for (int I = 1; I <= 9; ++I) {
        EXPECT_NEAR(M[I - 1].toArray()[0].toDouble(), I, 0.02);
        EXPECT_NEAR(M[I - 1].toArray()[1].toDouble(), Marker(K, I), 0.25);
    }
}

struct TPlotsCli : ::testing::Test
{
    QTemporaryDir Dir;
    QString PathOf(const QString& Name) const { return Dir.filePath(Name); }
};

} // namespace

TEST_F(TPlotsCli, AFigureOfFourPanelsIsDigitizedAsFourPlots)
{
    const QString Fig = PathOf("fig.png"), Other = PathOf("other.png"), Session = PathOf("fig.phs");
    ASSERT_TRUE(Figure(0).save(Fig));
    ASSERT_TRUE(Figure(4).save(Other));

    QStringList New { "new", Fig };
    const char* Names[] = { "(a)", "(b)", "(c)", "(d)" };
    for (int k = 0; k < 4; ++k)
        New << "--plot" << Names[k] << "--origin" << Pos(Left(k) + 40, Top(k) + 260) + "=0,0"
            << "--x-point" << Pos(Left(k) + 360, Top(k) + 260) + "=10"
            << "--y-point" << Pos(Left(k) + 40, Top(k) + 20) + "=100"
            << "--ylabel" << QString("U%1").arg(k);
    New << "--output" << Session;
    TCliRun R = Cli(New);
    ASSERT_EQ(R.Exit, 0) << R.Err;

    for (int k = 0; k < 4; ++k) {
        // Each panel's own rectangle: the markers of the panels beside it
        // have the same colour.
        const QString Region = QString("%1,%2,%3,%4").arg(Left(k)).arg(Top(k)).arg(PanelW).arg(PanelH);
        const QString N = QString::number(k + 1);
        R = Cli({ "extract", Session, "--plot", N, "--color", "#dc0000", "--step", "4", "--region", Region,
            "--name", "curve", "--output", Session });
        ASSERT_EQ(R.Exit, 0) << R.Err;
        R = Cli({ "extract", Session, "--plot", N, "--markers", "--color", "#0000e6", "--min-size", "4",
            "--max-size", "16", "--region", Region, "--name", "points", "--output", Session });
        ASSERT_EQ(R.Exit, 0) << R.Err;
    }

    // Saved and opened again: four plots with their names and series.
    {
        TMemoryPaintBox Box;
        TDocument Doc(&Box);
        Doc.LoadFromFile(Session.toStdString());
        ASSERT_EQ(Doc.PlotCount(), 4);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(Doc.PlotName(k), Names[k]);
            EXPECT_EQ(Doc.PlotInput(k).SeriesCount(), 2);
            EXPECT_EQ(Doc.PlotRecipes(k).size(), 2u);
            EXPECT_EQ(Doc.PlotInput(k).YLabel, "U" + std::to_string(k));
        }
    }

    R = Cli({ "info", Session });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    const QJsonObject Info = QJsonDocument::fromJson(QByteArray::fromStdString(R.Out)).object();
    ASSERT_EQ(Info["plots"].toArray().size(), 4);
    EXPECT_EQ(Info["yLabel"].toString(), "U0");
    EXPECT_EQ(Info["series"].toArray().size(), 2);
    EXPECT_EQ(Info["plots"].toArray()[2].toObject()["name"].toString(), "(c)");
    EXPECT_EQ(Info["plots"].toArray()[2].toObject()["origin"].toArray()[1].toDouble(), 560.0);
    EXPECT_TRUE(Info["plots"].toArray()[3].toObject()["complete"].toBool());

    R = Cli({ "export", Session, PathOf("fig.json") });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    const QJsonObject Json = QJsonDocument::fromJson(FileBytes(PathOf("fig.json"))).object();
    ASSERT_EQ(Json["plots"].toArray().size(), 4);
    for (int k = 0; k < 4; ++k)
        ExpectPlot(Json["plots"].toArray()[k].toObject(), 0, k);
    EXPECT_EQ(Json["series"], Json["plots"].toArray()[0].toObject()["series"]);

    R = Cli({ "export", Session, PathOf("fig.csv") });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    const QList<QByteArray> Csv = FileBytes(PathOf("fig.csv")).split('\n');
    EXPECT_EQ(Csv[0], "(a)\r");
    EXPECT_EQ(Csv[1], "curve,,points,\r");
    EXPECT_EQ(Csv[2], "x,U0,x,U0\r");
    EXPECT_EQ(std::count(Csv.begin(), Csv.end(), QByteArray("(d)\r")), 1);
    EXPECT_EQ(std::count(Csv.begin(), Csv.end(), QByteArray("\r")), 3); // between the blocks

    // The template's four plots and eight recipes on another figure.
    R = Cli({ "apply", Session, Other, "--outdir", PathOf("out"), "--format", "json", "--sessions" });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    const QJsonObject Applied = QJsonDocument::fromJson(FileBytes(PathOf("out/other.json"))).object();
    ASSERT_EQ(Applied["plots"].toArray().size(), 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(Applied["plots"].toArray()[k].toObject()["name"].toString(), Names[k]);
        ExpectPlot(Applied["plots"].toArray()[k].toObject(), 4, k);
    }
    TMemoryPaintBox Box;
    TDocument Made(&Box);
    Made.LoadFromFile(PathOf("out/other.phs").toStdString());
    ASSERT_EQ(Made.PlotCount(), 4);
    EXPECT_EQ(Made.PlotName(3), "(d)");
    EXPECT_EQ(Made.PlotRecipes(3).size(), 2u);
}

TEST_F(TPlotsCli, PlotOptionsAreCheckedPerPlot)
{
    const QString Fig = PathOf("fig.png");
    ASSERT_TRUE(Figure(0).save(Fig));
    const QStringList Cal { "--origin", "40,260=0,0", "--x-point", "360,260=10", "--y-point", "40,20=100" };
    struct TCase
    {
        QStringList Args;
        int Exit;
        const char* Err;
    };
    const TCase Cases[] = {
        { QStringList { "--origin", "1,1=0,0" } + QStringList { "--plot", "A" } + Cal, 2,
            "--origin comes before the first --plot" },
        { QStringList { "--plot", "A" } + Cal + QStringList { "--plot", "B", "--origin", "1,1=0,0" }, 2,
            "missing --x-point X,Y=VX of plot \"B\"" },
        { QStringList { "--plot", "A" } + Cal + QStringList { "--log-x", "--log-x" }, 2,
            "--log-x given twice of plot \"A\"" },
        { Cal + QStringList { "--origin", "1,1=0,0" }, 2, "--origin given twice" },
        { QStringList { "--plot", "A" } + Cal + QStringList { "--log-y" }, 1, "Y" },
    };
    for (const TCase& C : Cases) {
        const TCliRun R
            = Cli(QStringList { "new", Fig } + C.Args + QStringList { "--output", PathOf("x.phs") });
        EXPECT_EQ(R.Exit, C.Exit) << C.Args.join(' ').toStdString() << "\n" << R.Err;
        EXPECT_NE(R.Err.find(C.Err), std::string::npos) << R.Err;
    }
    // A plot the session does not have.
    ASSERT_EQ(Cli(QStringList { "new", Fig } + Cal + QStringList { "--output", PathOf("one.phs") }).Exit, 0);
    TCliRun R = Cli(
        { "extract", PathOf("one.phs"), "--plot", "2", "--color", "#dc0000", "--csv", PathOf("c.csv") });
    EXPECT_EQ(R.Exit, 1);
    EXPECT_NE(R.Err.find("has 1 plot, no plot 2"), std::string::npos) << R.Err;
    R = Cli({ "extract", PathOf("one.phs"), "--plot", "0", "--color", "#dc0000", "--csv", PathOf("c.csv") });
    EXPECT_EQ(R.Exit, 2);
}

// The window's panel (TExtraction), extract and apply run a marker recipe
// and give the same points, compared in order, unsorted.
TEST_F(TPlotsCli, ThePanelExtractAndApplyGiveTheSamePoints)
{
    const QString Fig = PathOf("fig.png"), Session = PathOf("one.phs");
    ASSERT_TRUE(Figure(0).save(Fig));
    TCliRun R = Cli({ "new", Fig, "--origin", "40,260=0,0", "--x-point", "360,260=10", "--y-point",
        "40,20=100", "--output", Session });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    const TRect Region { 0, 0, 2 * PanelW, 2 * PanelH };
    R = Cli({ "extract", Session, "--markers", "--color", "#0000e6", "--min-size", "4", "--max-size", "16",
        "--region", "0,0,800,600", "--name", "points", "--output", Session });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    R = Cli({ "apply", Session, Fig, "--outdir", PathOf("out"), "--sessions" });
    ASSERT_EQ(R.Exit, 0) << R.Err;

    TScriptedPrompter Prompts;
    const auto PointsOf = [](const QString& File) {
        TMemoryPaintBox Box;
        TDocument Doc(&Box);
        Doc.LoadFromFile(File.toStdString());
        return Doc.Input->SeriesCount() ? Doc.Input->GetSeries(0)->Points : std::vector<TPointF> {};
    };
    const std::vector<TPointF> ByExtract = PointsOf(Session);
    const std::vector<TPointF> ByApply = PointsOf(PathOf("out/fig.phs"));

    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    TEditor Editor(Doc);
    TPicture Pic;
    Pic.LoadFromFile(Fig.toStdString());
    Editor.LoadPicture(Pic, "fig.png");
    TExtraction Panel(Editor);
    TExtractSettings S;
    S.Mode = TRecipe::TMode::Markers;
    S.Color = RGBColor(0, 0, 230);
    S.MinSize = 4;
    S.MaxSize = 16;
    S.Region = Region;
    Panel.SetSettings(S);
    Panel.Run();
    const QDeadlineTimer Deadline(120000);
    while (Panel.Running() && !Deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const std::vector<TPointF> ByPanel = Panel.Points();

    // 36 markers over four panels, in more than one row: an order by rows
    // would differ from an order along x.
    ASSERT_EQ(ByPanel.size(), 36u);
    EXPECT_TRUE(std::is_sorted(
        ByPanel.begin(), ByPanel.end(), [](const TPointF& A, const TPointF& B) { return A.x < B.x; }));
    EXPECT_EQ(ByExtract, ByPanel);
    EXPECT_EQ(ByApply, ByPanel);
}

// info of a one-plot session prints its series once, at the top level, as it
// did before plots existed; a session of two plots adds "plots" with both.
TEST_F(TPlotsCli, InfoListsPlotsOnlyWhenThereAreSeveral)
{
    for (const int Count : { 1, 2 }) {
        SCOPED_TRACE(Count);
        TMemoryPaintBox Box;
        TDocument Doc(&Box);
        Doc.Input->SetOrigin({ 10, 80 });
        Doc.Input->SetPointX({ 110, 80 });
        Doc.Input->SetPointY({ 10, 30 });
        Doc.Input->SetScaleX(10);
        Doc.Input->SetScaleY(5);
        TDataSet* S = Doc.Input->AddSeries();
        S->SetName("first-plot-series");
        S->Points = { { 60, 55 } };
        if (Count == 2) {
            Doc.AddPlot("lower");
            Doc.SetCurrentPlot(1);
            Doc.Input->AddSeries()->SetName("second-plot-series");
            Doc.SetCurrentPlot(0);
        }
        const QString File = PathOf(QString("plots%1.phs").arg(Count));
        Doc.SaveToFile(File.toStdString());

        const TCliRun R = Cli({ "--keep-going", "info", File });
        ASSERT_EQ(R.Exit, 0) << R.Err;
        const QJsonObject Info = QJsonDocument::fromJson(QByteArray::fromStdString(R.Out)).object();
        ASSERT_FALSE(Info.isEmpty()) << R.Out;
        // The top level is the first plot: (60, 55) reads (5, 2.5).
        const QJsonArray Series = Info["series"].toArray();
        ASSERT_EQ(Series.size(), 1);
        EXPECT_EQ(Series[0].toObject()["values"].toArray()[0].toArray(), (QJsonArray { 5.0, 2.5 }));
        // Counted in the text: once for one plot, once more in "plots" for two.
        qsizetype Times = 0;
        for (qsizetype At = 0; (At = QString::fromStdString(R.Out).indexOf("first-plot-series", At)) >= 0;
             ++At)
            ++Times;
        if (Count == 1) {
            EXPECT_FALSE(Info.contains("plots"));
            EXPECT_EQ(Times, 1);
        } else {
            const QJsonArray Plots = Info["plots"].toArray();
            ASSERT_EQ(Plots.size(), 2);
            EXPECT_EQ(Plots[0].toObject()["name"].toString(), "Plot 1");
            EXPECT_EQ(Plots[1].toObject()["name"].toString(), "lower");
            EXPECT_EQ(Plots[1].toObject()["series"].toArray()[0].toObject()["name"].toString(),
                "second-plot-series");
            EXPECT_EQ(Times, 2);
        }
    }
}

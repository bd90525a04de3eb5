// curvegleaner-cli extract --error-bars, info and apply on a dot plot drawn
// here from known means and spreads: black dots on black whiskers with caps,
// a black frame for axes, two dots with their upper whiskers only.

#include "clirun.h"
#include "document/document.h"
#include "document/paintbox.h"
#include "document/picture.h"
#include "localeguard.h"
#include "scriptedprompter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using ::testing::HasSubstr;

namespace {

TCliRun RunCli(const QStringList& Args)
{
    return RunCliTool(QStringLiteral(CG_CLI_PATH), Args);
}

// x 0..10 over pixels 40..360, y 0..1 over pixels 260..20.
double PixelX(double x)
{
    return 40 + 32 * x;
}
double PixelY(double y)
{
    return 260 - 240 * y;
}
QPointF Paint(double x, double y)
{
    return { PixelX(x) + 0.5, PixelY(y) + 0.5 };
}

// Mean, lower and upper end; a lower end of -1: only the upper whisker is drawn.
struct TMean
{
    double X, Y, Low, High;
};
const TMean Means[] = {
    { 1.1, 0.31, 0.22, 0.40 },
    { 2.7, 0.52, -1, 0.61 },
    { 4.2, 0.44, 0.301, 0.579 },
    { 5.6, 0.70, 0.55, 0.85 },
    { 7.3, 0.36, -1, 0.47 },
    { 8.8, 0.58, 0.49, 0.67 },
};

QImage DotPlot()
{
    QImage I(400, 300, QImage::Format_RGB32);
    I.fill(Qt::white);
    QPainter P(&I);
    P.setRenderHint(QPainter::Antialiasing, true);
    P.setPen(QPen(Qt::black, 1.0));
    P.drawRect(QRectF(Paint(0, 1), Paint(10, 0)));
    P.setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::FlatCap));
    for (const TMean& M : Means) {
        for (const double End : { M.Low, M.High }) {
            if (End < 0)
                continue;
            P.drawLine(Paint(M.X, M.Y), Paint(M.X, End));
            P.drawLine(QPointF(PixelX(M.X) - 5 + 0.5, PixelY(End) + 0.5),
                QPointF(PixelX(M.X) + 5 + 0.5, PixelY(End) + 0.5));
        }
    }
    P.setPen(Qt::NoPen);
    P.setBrush(Qt::black);
    for (const TMean& M : Means)
        P.drawEllipse(Paint(M.X, M.Y), 5.0, 5.0);
    return I;
}

struct TErrorBarsCli : ::testing::Test
{
    QTemporaryDir Dir;
    QString Session, Picture;

    QString PathOf(const QString& Name) const { return Dir.filePath(Name); }

    void SetUp() override
    {
        Picture = PathOf("dots.png");
        ASSERT_TRUE(DotPlot().save(Picture, "PNG"));
        TLocaleGuard L(PointLocale());
        TMemoryPaintBox Box;
        TDocument Doc(&Box);
        TPicture Pic;
        Pic.LoadFromFile(Picture.toStdString());
        Doc.SetPicture(Pic, "dots.png", true);
        Doc.Input->SetOrigin({ 40, 260 });
        Doc.Input->SetPointX({ 360, 260 });
        Doc.Input->SetPointY({ 40, 20 });
        Doc.Input->SetScaleX(10);
        Doc.Input->SetScaleY(1);
        Session = PathOf("dots.phs");
        Doc.SaveToFile(Session.toStdString());
    }

    static QStringList CsvLines(const QString& Path)
    {
        QFile F(Path);
        EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Path.toStdString();
        return QString::fromUtf8(F.readAll()).split("\r\n", Qt::SkipEmptyParts);
    }
};

// The dots beside black whiskers and a black axis are all found, the region
// taking in the y axis line; their error bars then come off the whiskers,
// the two drawn upward only mirrored; the session keeps them, info counts
// them, the CSV has them, and apply finds them again on the picture.
TEST_F(TErrorBarsCli, DotsTheirErrorBarsAndApplyRepeatingThem)
{
    const QString WithDots = PathOf("with-dots.phs");
    const TCliRun Dots = RunCli({ "extract", Session, "--markers", "--color", "#000000", "--region",
        "36,10,330,254", "--name", "Means", "--output", WithDots });
    ASSERT_EQ(Dots.Exit, 0) << Dots.Err;
    EXPECT_EQ(Dots.Out, "Means: 6 markers\n");

    const QString WithBars = PathOf("with-bars.phs");
    const QString Csv = PathOf("bars.csv");
    const TCliRun Bars = RunCli({ "extract", WithDots, "--error-bars", "--color", "#000000", "--series",
        "Means", "--output", WithBars, "--csv", Csv });
    ASSERT_EQ(Bars.Exit, 0) << Bars.Err;
    EXPECT_EQ(Bars.Out, "Means: 6 error bars found (2 mirrored from one whisker), 0 points without one\n");

    {
        TScriptedPrompter Prompts;
        TLocaleGuard L(PointLocale());
        TMemoryPaintBox Box;
        TDocument Doc(&Box);
        Doc.LoadFromFile(WithBars.toStdString());
        ASSERT_EQ(Doc.Input->SeriesCount(), 1);
        const TDataSet& S = *Doc.Input->GetSeries(0);
        ASSERT_EQ(S.Count(), 6);
        EXPECT_EQ(S.BoundCount(), 6);
        for (int i = 0; i < S.Count(); ++i) {
            const TValuePoint V = Doc.Input->PixelToValue(S.GetPoint(i));
            const TMean* M = nullptr;
            for (const TMean& Mean : Means)
                if (std::fabs(Mean.X - V.x) < 0.05)
                    M = &Mean;
            ASSERT_NE(M, nullptr) << V.x;
            const double Low = M->Low < 0 ? 2 * M->Y - M->High : M->Low;
            const TErrorValues B = BoundValues(*Doc.Input, S.GetBound(i));
            // Half a pixel is 0.5 / 240 in y.
            EXPECT_NEAR(B.Low, Low, 0.5 / 240) << M->X;
            EXPECT_NEAR(B.High, M->High, 0.5 / 240) << M->X;
        }
        ASSERT_EQ(Doc.Recipes.size(), 1u);
        EXPECT_TRUE(Doc.Recipes[0].ErrorBars);
    }

    const QStringList Lines = CsvLines(Csv);
    ASSERT_EQ(Lines.size(), 8);
    EXPECT_EQ(Lines[0], "Means,,,");
    EXPECT_EQ(Lines[1], "x,y,y_low,y_high");

    const TCliRun Info = RunCli({ "info", WithBars });
    ASSERT_EQ(Info.Exit, 0) << Info.Err;
    EXPECT_THAT(Info.Out, HasSubstr("\"errorBars\": 6,"));
    // A series without error bars says nothing of them.
    const TCliRun Plain = RunCli({ "info", WithDots });
    EXPECT_THAT(Plain.Out, ::testing::Not(HasSubstr("error")));

    // apply finds the dots, then their error bars, on the picture again.
    const QString Out = PathOf("out");
    const TCliRun Apply = RunCli({ "apply", WithBars, Picture, "--outdir", Out, "--sessions" });
    ASSERT_EQ(Apply.Exit, 0) << Apply.Err;
    const QStringList Applied = CsvLines(Out + "/dots.csv");
    ASSERT_EQ(Applied.size(), 8);
    EXPECT_EQ(Applied[1], "x,y,y_low,y_high");
    EXPECT_EQ(Applied.mid(2), Lines.mid(2));
    const TCliRun AppliedInfo = RunCli({ "info", Out + "/dots.phs" });
    EXPECT_THAT(AppliedInfo.Out, HasSubstr("\"errorBars\": 6,"));
}

TEST_F(TErrorBarsCli, MistakesAreSaid)
{
    const TCliRun NoSeries
        = RunCli({ "extract", Session, "--error-bars", "--color", "#000000", "--output", PathOf("x.phs") });
    EXPECT_EQ(NoSeries.Exit, 2);
    EXPECT_THAT(NoSeries.Err, HasSubstr("--error-bars needs --series NAME"));
    const TCliRun Unknown = RunCli({ "extract", Session, "--error-bars", "--color", "#000000", "--series",
        "Nope", "--output", PathOf("x.phs") });
    EXPECT_EQ(Unknown.Exit, 1);
    EXPECT_THAT(Unknown.Err, HasSubstr("no series \"Nope\""));
    EXPECT_FALSE(QFile::exists(PathOf("x.phs")));
    const TCliRun Both = RunCli({ "extract", Session, "--error-bars", "--markers", "--color", "#000000",
        "--series", "Means", "--output", PathOf("x.phs") });
    EXPECT_EQ(Both.Exit, 2);
}

} // namespace

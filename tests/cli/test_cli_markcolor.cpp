// Series the batch tool makes (extract, extract --all, apply, new --vectors)
// are marked in a colour that can be seen on the curve they were read off:
// on a red curve, never in the palette's first colour, red.

#include "clirun.h"
#include "core/palette.h"
#include "document/document.h"
#include "document/paintbox.h"
#include "scriptedprompter.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

TCliRun RunCli(const QStringList& Args)
{
    return RunCliTool(QStringLiteral(CG_CLI_PATH), Args);
}

// The colours the test draws with.
const QColor CurveRed(220, 0, 0);
const QColor MarkerGreen(0, 150, 0);

// How far apart two colours are, in RGB with each part 0..255. Colours
// closer than 100 are hard to tell apart where they cross.
double Apart(TColor A, const QColor& B)
{
    return std::hypot(
        double(ColorRed(A)) - B.red(), double(ColorGreen(A)) - B.green(), double(ColorBlue(A)) - B.blue());
}

// The colour series Index of plot Plot is drawn in.
TColor DrawnColor(const TDocument& Doc, int Plot, int Index)
{
    const TMarkStyle& S = Doc.PlotInput(Plot).GetSeries(Index)->Style;
    return S.HasColor ? S.Color : SeriesColor(Index);
}

// x 0..10 over pixels 40..360, y 0..100 over 260..20: a thick red wave
// and six green dots.
QImage Chart(double Phase)
{
    QImage I(400, 300, QImage::Format_RGB32);
    I.fill(Qt::white);
    QPainter P(&I);
    P.setRenderHint(QPainter::Antialiasing, true);
    P.setPen(QPen(Qt::black, 1.0));
    P.drawRect(QRectF(40.5, 20.5, 320, 240));
    QPainterPath Path;
    for (int i = 0; i <= 300; ++i) {
        const double X = 45 + i, Y = 90 + 40 * std::sin(i / 40.0 + Phase);
        i ? Path.lineTo(X, Y) : Path.moveTo(X, Y);
    }
    P.setPen(QPen(CurveRed, 2.5));
    P.drawPath(Path);
    P.setPen(Qt::NoPen);
    P.setBrush(MarkerGreen);
    for (int k = 0; k < 6; ++k)
        P.drawEllipse(QPointF(70 + 50 * k, 220 - 5 * k), 4.5, 4.5);
    return I;
}

struct TMarkColorCli : ::testing::Test
{
    QTemporaryDir Dir;
    QString Session;

    QString PathOf(const QString& Name) const { return Dir.filePath(Name); }

    void SetUp() override
    {
        ASSERT_TRUE(Chart(0).save(PathOf("chart.png")));
        Session = PathOf("chart.phs");
        const TCliRun R = RunCli({ "new", PathOf("chart.png"), "--origin", "40,260=0,0", "--x-point",
            "360,260=10", "--y-point", "40,20=100", "--output", Session });
        ASSERT_EQ(R.Exit, 0) << R.Err;
    }

    static std::unique_ptr<TDocument> Load(const QString& Path, TMemoryPaintBox& Box)
    {
        TScriptedPrompter P;
        auto Doc = std::make_unique<TDocument>(&Box);
        Doc->LoadFromFile(Path.toStdString());
        return Doc;
    }
};

TEST_F(TMarkColorCli, AnExtractedRedCurveIsNotMarkedInRed)
{
    const QString Out = PathOf("wave.phs");
    const TCliRun R = RunCli({ "extract", Session, "--color", "#dc0000", "--name", "Wave", "--output", Out });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    TMemoryPaintBox Box;
    const auto Doc = Load(Out, Box);
    ASSERT_EQ(Doc->Input->SeriesCount(), 1);
    ASSERT_GT(Doc->Input->GetSeries(0)->Points.size(), 100u);
    EXPECT_GT(Apart(DrawnColor(*Doc, 0, 0), CurveRed), 100);
    EXPECT_GT(Apart(DrawnColor(*Doc, 0, 0), MarkerGreen), 100);

    // apply makes the series again on another picture: not red there either.
    ASSERT_TRUE(Chart(1).save(PathOf("other.png")));
    const QString OutDir = PathOf("applied");
    const TCliRun A
        = RunCli({ "apply", Out, PathOf("other.png"), "--outdir", OutDir, "--format", "json", "--sessions" });
    ASSERT_EQ(A.Exit, 0) << A.Err;
    TMemoryPaintBox Box2;
    const auto Applied = Load(OutDir + "/other.phs", Box2);
    ASSERT_EQ(Applied->Input->SeriesCount(), 1);
    ASSERT_GT(Applied->Input->GetSeries(0)->Points.size(), 100u);
    EXPECT_GT(Apart(DrawnColor(*Applied, 0, 0), CurveRed), 100);
}

TEST_F(TMarkColorCli, EverySeriesExtractAllFindsStandsApartFromTheChartAndEachOther)
{
    const QString Out = PathOf("all.phs");
    const TCliRun R = RunCli({ "extract", Session, "--all", "--output", Out });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    TMemoryPaintBox Box;
    const auto Doc = Load(Out, Box);
    ASSERT_EQ(Doc->Input->SeriesCount(), 2) << R.Out;
    for (int i = 0; i < 2; ++i) {
        EXPECT_GT(Apart(DrawnColor(*Doc, 0, i), CurveRed), 100) << i;
        EXPECT_GT(Apart(DrawnColor(*Doc, 0, i), MarkerGreen), 100) << i;
    }
    const TColor Other = DrawnColor(*Doc, 0, 1);
    EXPECT_GT(
        Apart(DrawnColor(*Doc, 0, 0), QColor(ColorRed(Other), ColorGreen(Other), ColorBlue(Other))), 60);
}

// A PDF page whose one curve is drawn in red (tests/data/vectorpdf).
TEST_F(TMarkColorCli, ARedCurveReadOffAPdfPageIsNotMarkedInRed)
{
    const char* Data = std::getenv("CG_TEST_DATA");
    const QString Pdf = QString(Data ? Data : "tests/data") + "/vectorpdf/mpl_red_curve.pdf";
    const QString Out = PathOf("pdf.phs");
    const TCliRun R = RunCli({ "new", Pdf, "--page", "1", "--dpi", "100", "--vectors", "--output", Out });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    TMemoryPaintBox Box;
    const auto Doc = Load(Out, Box);
    ASSERT_GE(Doc->Input->SeriesCount(), 1) << R.Err;
    // The figure's curve colour, #e01010, as its maker drew it.
    EXPECT_GT(Apart(DrawnColor(*Doc, 0, 0), QColor(0xe0, 0x10, 0x10)), 100);
}

} // namespace

// curvegleaner-cli extract, run as a program on sessions holding drawn
// charts whose curves and markers are known functions.

#include "document/document.h"
#include "document/paintbox.h"
#include "document/picture.h"
#include "localeguard.h"
#include "scriptedprompter.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QTemporaryDir>

#include "clirun.h"
#include <gmock/gmock.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numeric>

using ::testing::HasSubstr;

namespace {

using TRun = TCliRun;

TRun RunCli(const QStringList& Args)
{
    return RunCliTool(QStringLiteral(CG_CLI_PATH), Args);
}

// The calibration of every session here: x 0..10 over pixels 40..360, y 0..1
// over pixels 260..20, axes square to the picture.
double PixelX(double x)
{
    // Each x unit is 32 pixels from the origin column 40, so x 0 gives 40, x 10 gives 360 and x
    // 2.5 gives 120.
    return 40 + 32 * x;
}
double PixelY(double y)
{
    // y grows upward while pixel rows grow downward, 240 rows per unit: y 0 gives row 260, y 1
    // gives row 20 and y 0.25 gives row 200.
    return 260 - 240 * y;
}
double Wave(double x)
{
    // The wave stays between 0.2 and 0.8, so it never touches the frame at 0 and 1.
    return 0.5 + 0.3 * std::sin(x);
}

// Positions are pixel centres, QPainter's pixel corners.
QPointF Paint(double x, double y)
{
    // For example, Paint(0, 0) gives (40.5, 260.5), which is the middle of pixel (40, 260), the
    // calibration origin.
    return { PixelX(x) + 0.5, PixelY(y) + 0.5 };
}

// Sorted by x, because MarkersAtTheirCentres and the --all test compare found markers with these
// row by row.
const std::vector<std::pair<double, double>> MarkerValues
    = { { 1.13, 0.21 }, { 2.52, 0.74 }, { 4.01, 0.33 }, { 5.77, 0.86 }, { 7.3, 0.45 }, { 8.88, 0.25 } };

// Drawn in layers: grey grid lines, then the black frame, then the blue wave, then the green dots
// on top. The grid and frame are there so the tests can show that extract leaves them out.
QImage ChartPicture()
{
    QImage I(400, 300, QImage::Format_RGB32);
    I.fill(Qt::white);
    QPainter P(&I);
    P.setRenderHint(QPainter::Antialiasing, true);
    P.setPen(QPen(QColor(215, 215, 215), 1.0));
    // Only k 1 to 9 are drawn, because the lines at 0 and 10 are the frame's sides.
    for (int k = 1; k < 10; ++k)
        P.drawLine(Paint(k, 0), Paint(k, 1));
    P.setPen(QPen(Qt::black, 1.0));
    P.drawRect(QRectF(Paint(0, 1), Paint(10, 0)));
    QPainterPath Path;
    Path.moveTo(Paint(0.1, Wave(0.1)));
    // A step of 0.005 in x is 0.16 pixels, so the path looks smooth. Because the step is added up
    // in floating point, the last x may stop just short of 9.9.
    for (double x = 0.1; x <= 9.9; x += 0.005)
        Path.lineTo(Paint(x, Wave(x)));
    // This colour is the #0000E6 that the line tests pass to --color.
    P.setPen(QPen(QColor(0, 0, 230), 2.0));
    P.drawPath(Path);
    P.setPen(Qt::NoPen);
    // This colour is the #009600 that MarkersAtTheirCentres passes to --color.
    P.setBrush(QColor(0, 150, 0));
    for (const auto& [x, y] : MarkerValues)
        P.drawEllipse(Paint(x, y), 4.5, 4.5);
    return I;
}

struct TExtractCli : ::testing::Test
{
    QTemporaryDir Dir;
    // The three sessions are: one with a picture and calibration, one calibrated with no picture,
    // and one with a picture but no calibration.
    QString Session, Bare, Uncalibrated;

    QString PathOf(const QString& Name) const { return Dir.filePath(Name); }

    // The picture goes into the session as PNG bytes from memory, not as a file on disk. Every
    // session also gets a two-point series named "clicked", so an extracted series lands at index
    // 1.
    void Save(const QString& Path, bool WithPicture, bool Calibrated, const QImage& Picture = ChartPicture())
    {
        TLocaleGuard L(PointLocale());
        TMemoryPaintBox Box;
        TDocument Doc(&Box);
        if (WithPicture) {
            QByteArray Png;
            QBuffer Buf(&Png);
            Buf.open(QIODevice::WriteOnly);
            // An ASSERT inside a void helper only returns from Save, so the test carries on with a
            // failure recorded.
            ASSERT_TRUE(Picture.save(&Buf, "PNG"));
            TPicture Pic;
            Pic.LoadFromBytes(std::vector<uint8_t>(Png.begin(), Png.end()), "png", "chart.png");
            Doc.SetPicture(Pic, "chart.png", true);
        }
        if (Calibrated) {
            // These three points match PixelX and PixelY: pixel (40, 260) is 0, 0, pixel 360 along
            // x is 10, and pixel row 20 is y 1.
            Doc.Input->SetOrigin({ 40, 260 });
            Doc.Input->SetPointX({ 360, 260 });
            Doc.Input->SetPointY({ 40, 20 });
            Doc.Input->SetScaleX(10);
            Doc.Input->SetScaleY(1);
        }
        TDataSet* S = Doc.Input->AddSeries();
        S->SetName("clicked");
        // With the calibration above, these pixels are the values (1, 0.6) and (2, about 0.717).
        // They only show that extract keeps earlier series.
        S->Points = { { 72, 116 }, { 104, 88 } };
        Doc.SaveToFile(Path.toStdString());
    }

    void SetUp() override
    {
        Session = PathOf("chart.phs");
        Save(Session, true, true);
        Bare = PathOf("bare.phs");
        Save(Bare, false, true);
        Uncalibrated = PathOf("uncalibrated.phs");
        Save(Uncalibrated, true, false);
    }

    // The rows of a one-series CSV export after its two header rows.
    static std::vector<std::pair<double, double>> CsvValues(
        const QString& Path, QStringList* Header = nullptr)
    {
        QFile F(Path);
        EXPECT_TRUE(F.open(QIODevice::ReadOnly));
        // Rows end in CRLF. SkipEmptyParts drops the empty piece after the last row ending.
        const QStringList Lines = QString::fromUtf8(F.readAll()).split("\r\n", Qt::SkipEmptyParts);
        if (Header)
            *Header = Lines.mid(0, 2);
        std::vector<std::pair<double, double>> Out;
        for (int i = 2; i < Lines.size(); ++i) {
            const QStringList C = Lines[i].split(',');
            // A short row is reported, and value() then gives an empty string that reads as 0, so
            // the loop goes on.
            EXPECT_EQ(C.size(), 2) << Lines[i].toStdString();
            Out.push_back({ C.value(0).toDouble(), C.value(1).toDouble() });
        }
        return Out;
    }

    static std::unique_ptr<TDocument> Load(const QString& Path, TMemoryPaintBox& Box)
    {
        TLocaleGuard L(PointLocale());
        TScriptedPrompter P;
        auto Doc = std::make_unique<TDocument>(&Box);
        Doc->LoadFromFile(Path.toStdString());
        // The document is built on the caller's Box. Each caller declares Box before the document,
        // so the document is destroyed first.
        return Doc;
    }
};

TEST_F(TExtractCli, ACurveBecomesASeriesWithValuesOffTheCalibration)
{
    const QString Out = PathOf("out.phs"), Csv = PathOf("wave.csv");
    const TRun R = RunCli(
        { "extract", Session, "--color", "#0000E6", "--name", "Wave", "--output", Out, "--csv", Csv });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    EXPECT_EQ(R.Err, "");

    QStringList Header;
    const auto Values = CsvValues(Csv, &Header);
    // The name row has a trailing comma, which pads it to the two columns of the data rows.
    EXPECT_EQ(Header, QStringList({ "Wave,", "x,y" }));
    // A point per picture pixel along x from 0.1 to 9.9.
    ASSERT_GE(Values.size(), 300u);
    EXPECT_NEAR(Values.front().first, 0.1, 0.1);
    EXPECT_NEAR(Values.back().first, 9.9, 0.1);
    double Sum = 0.0;
    for (const auto& [x, y] : Values) {
        // Off the curve along its normal, in pixels.
        const double Dy = (y - Wave(x)) * 240, Slope = 0.3 * std::cos(x) * 240 / 32;
        const double D = std::abs(Dy) / std::sqrt(1 + Slope * Slope);
        EXPECT_LT(D, 0.5) << x << "," << y;
        Sum += D * D;
    }
    // The root mean square of these normal distances must stay under a tenth of a pixel.
    EXPECT_LT(std::sqrt(Sum / Values.size()), 0.1);

    // The session keeps what it had and gains the series, point for point.
    TMemoryPaintBox Box;
    const auto Doc = Load(Out, Box);
    ASSERT_EQ(Doc->Input->SeriesCount(), 2);
    EXPECT_EQ(Doc->Input->GetSeries(0)->Name, "clicked");
    EXPECT_EQ(Doc->Input->GetSeries(0)->Points.size(), 2u);
    const TDataSet& S = *Doc->Input->GetSeries(1);
    EXPECT_EQ(S.Name, "Wave");
    ASSERT_EQ(S.Points.size(), Values.size());
    // It says what it found and how sure it is; the recipe keeps the same.
    // The wave is drawn whole: seen nearly everywhere.
    ASSERT_FALSE(Doc->Recipes.empty());
    const TRecipe& Made = Doc->Recipes.back();
    EXPECT_GE(Made.Covered, 0.99);
    EXPECT_GE(Made.Bridged, 0);
    EXPECT_LE(Made.Bridged, int(0.01 * Values.size()));
    char Expected[160];
    // The expected line is built the way the tool prints it. Coverage is floored to a tenth of a
    // percent, so 0.9987 prints as 99.8. "point" takes an s unless exactly one point was bridged.
    std::snprintf(Expected, sizeof Expected,
        "Wave: %zu points, seen over %.1f%% of its x range, %d point%s bridged\n", Values.size(),
        std::floor(Made.Covered * 1000.0) / 10.0, Made.Bridged, Made.Bridged == 1 ? "" : "s");
    EXPECT_EQ(R.Out, Expected);
    // Every 25th stored pixel point must map back to its CSV row within about half a pixel.
    for (size_t i = 0; i < Values.size(); i += 25) {
        EXPECT_LE(std::abs(S.Points[i].x - PixelX(Values[i].first)), 0.51);
        EXPECT_LE(std::abs(S.Points[i].y - PixelY(Values[i].second)), 0.51);
    }
}

TEST_F(TExtractCli, StepAndRegion)
{
    const QString Csv = PathOf("step.csv");
    // The region's left half, x from 0 to 5.
    const TRun R = RunCli(
        { "extract", Session, "--color=#0000e6", "--step", "8", "--region", "40,20,161,241", "--csv", Csv });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    const auto Values = CsvValues(Csv);
    ASSERT_GE(Values.size(), 15u);
    for (size_t i = 0; i < Values.size(); ++i) {
        EXPECT_LE(Values[i].first, 5.0 + 1e-9);
        // Each point must lie within one pixel of the wave vertically.
        EXPECT_LT(std::abs(Values[i].second - Wave(Values[i].first)) * 240, 1.0);
    }
    // 8 pixels apart along x where the wave is flatter than 45 degrees
    // (around its top), along y where steeper.
    int Flat = 0;
    for (size_t i = 1; i < Values.size(); ++i)
        if (Values[i - 1].first > 1.2 && Values[i].first < 1.9) {
            // The x gap times 32 is the step in pixels, so 8 pixels is a gap of 0.25 in x.
            EXPECT_NEAR((Values[i].first - Values[i - 1].first) * 32, 8.0, 1e-6);
            ++Flat;
        }
    // Only pairs with both points in x 1.2 to 1.9 are counted, around the wave's top at about
    // 1.57. That window is 22 pixels wide, so it holds at least two 8 pixel steps.
    EXPECT_GE(Flat, 2);
}

// Two black lines crossing (a black-and-white figure): a seed on either
// gives that line alone, through the crossing.
TEST_F(TExtractCli, ASeedPicksOneOfTwoCrossingCurvesOfOneColour)
{
    // The two lines cross at x 5, y 0.5. Each slopes by 0.375 pixels per pixel, one up and one
    // down.
    auto Rising = [](double x) { return 0.5 + 0.05 * (x - 5); };
    auto Falling = [](double x) { return 0.5 - 0.05 * (x - 5); };
    QImage I(400, 300, QImage::Format_RGB32);
    I.fill(Qt::white);
    {
        QPainter P(&I);
        P.setRenderHint(QPainter::Antialiasing, true);
        P.setPen(QPen(Qt::black, 1.5));
        P.drawLine(Paint(0.1, Rising(0.1)), Paint(9.9, Rising(9.9)));
        P.drawLine(Paint(0.1, Falling(0.1)), Paint(9.9, Falling(9.9)));
    }
    const QString Crossing = PathOf("crossing.phs");
    Save(Crossing, true, true, I);
    const std::pair<const char*, double (*)(double)> Lines[]
        = { { "rising", Rising }, { "falling", Falling } };
    for (const auto& [Name, F] : Lines) {
        const QString Csv = PathOf(QString::fromLatin1(Name) + ".csv");
        // The seed is at x 2, far from the crossing. It is pixel (104, 176) on the rising line and
        // (104, 104) on the falling one.
        const QString Seed = QString("%1,%2").arg(PixelX(2.0)).arg(PixelY(F(2.0)));
        const TRun R = RunCli({ "extract", Crossing, "--color", "#000000", "--seed", Seed, "--csv", Csv });
        ASSERT_EQ(R.Exit, 0) << R.Err;
        const auto Values = CsvValues(Csv);
        ASSERT_GE(Values.size(), 280u) << Name;
        EXPECT_NEAR(Values.front().first, 0.1, 0.15) << Name;
        EXPECT_NEAR(Values.back().first, 9.9, 0.15) << Name;
        int Off = 0;
        for (const auto& [x, y] : Values)
            Off += std::abs(y - F(x)) * 240 > 1.0;
        EXPECT_EQ(Off, 0) << Name;
    }
}

TEST_F(TExtractCli, MarkersAtTheirCentres)
{
    const QString Csv = PathOf("markers.csv");
    // The dots are 9 pixels across, which falls inside the 4 to 14 size range.
    const TRun R = RunCli({ "extract", Session, "--color", "#009600", "--markers", "--min-size", "4",
        "--max-size", "14", "--name", "Dots", "--csv", Csv });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    const auto Values = CsvValues(Csv);
    ASSERT_EQ(Values.size(), MarkerValues.size());
    EXPECT_EQ(R.Out, "Dots: " + std::to_string(MarkerValues.size()) + " markers\n");
    // In order of x, each within a tenth of a pixel.
    for (size_t i = 0; i < Values.size(); ++i) {
        // These tolerances are a tenth of a pixel: 0.1/32 in x and 0.1/240 in y.
        EXPECT_NEAR(Values[i].first, MarkerValues[i].first, 0.1 / 32);
        EXPECT_NEAR(Values[i].second, MarkerValues[i].second, 0.1 / 240);
    }
}

// --all: the blue wave and the six green dots, each a series named by its
// colour and kind, with its recipe; the frame and grid are none.
TEST_F(TExtractCli, AllFindsEveryCurveAndMarkerSetNamedByColour)
{
    const QString Out = PathOf("all.phs"), Csv = PathOf("all.csv");
    const TRun R = RunCli({ "extract", Session, "--all", "--output", Out, "--csv", Csv });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    EXPECT_EQ(R.Err, "");
    TMemoryPaintBox Box;
    const auto Doc = Load(Out, Box);
    // The three series are "clicked", the wave, and the dots.
    ASSERT_EQ(Doc->Input->SeriesCount(), 3);
    const TDataSet& Line = *Doc->Input->GetSeries(1);
    const TDataSet& Dots = *Doc->Input->GetSeries(2);
    EXPECT_EQ(Line.Name, "blue line");
    EXPECT_EQ(Dots.Name, "green circles");
    EXPECT_GE(Line.Points.size(), 300u);
    ASSERT_EQ(Dots.Points.size(), MarkerValues.size());
    for (size_t i = 0; i < Dots.Points.size(); ++i) {
        EXPECT_NEAR(Dots.Points[i].x, PixelX(MarkerValues[i].first), 0.2);
        EXPECT_NEAR(Dots.Points[i].y, PixelY(MarkerValues[i].second), 0.2);
    }
    for (const TPointF& P : Line.Points)
        EXPECT_LT(std::abs(P.y - PixelY(Wave((P.x - 40) / 32))), 1.5) << P.x << "," << P.y;
    // Recipes exist only for extracted series, so the hand-placed "clicked" series has none.
    ASSERT_EQ(Doc->Recipes.size(), 2u);
    EXPECT_EQ(Doc->Recipes[0].Series, "blue line");
    EXPECT_EQ(Doc->Recipes[0].Mode, TRecipe::TMode::Line);
    EXPECT_EQ(Doc->Recipes[1].Series, "green circles");
    EXPECT_EQ(Doc->Recipes[1].Mode, TRecipe::TMode::Markers);
    EXPECT_THAT(R.Out,
        ::testing::StartsWith("blue line: " + std::to_string(Line.Points.size()) + " points, seen over "));
    EXPECT_THAT(R.Out, ::testing::EndsWith("\ngreen circles: 6 markers\n"));
    // The CSV holds both, side by side.
    QFile F(Csv);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    const QString Head = QString::fromUtf8(F.readLine());
    EXPECT_TRUE(Head.contains("blue line") && Head.contains("green circles")) << Head.toStdString();

    // One colour or all, not both; --all names its series itself.
    EXPECT_EQ(RunCli({ "extract", Session, "--all", "--color", "#0000e6", "--csv", Csv }).Exit, 2);
    EXPECT_EQ(RunCli({ "extract", Session, "--all", "--name", "x", "--csv", Csv }).Exit, 2);
}

TEST_F(TExtractCli, NothingFoundIsAWarningAndAnEmptySeries)
{
    const QString Out = PathOf("empty.phs"), Csv = PathOf("empty.csv");
    // Magenta appears nowhere on the chart.
    const TRun R = RunCli({ "extract", Session, "--color", "#FF00FF", "--output", Out, "--csv", Csv });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    EXPECT_EQ(R.Err, "warning: no points found\n");
    QStringList Header;
    EXPECT_TRUE(CsvValues(Csv, &Header).empty());
    // With no --name, the series is called "Extracted".
    EXPECT_EQ(Header, QStringList({ "Extracted,", "x,y" }));
    TMemoryPaintBox Box;
    const auto Doc = Load(Out, Box);
    // An empty series is still added to the saved session.
    ASSERT_EQ(Doc->Input->SeriesCount(), 2);
    EXPECT_EQ(Doc->Input->GetSeries(1)->Name, "Extracted");
    EXPECT_TRUE(Doc->Input->GetSeries(1)->Points.empty());
}

TEST_F(TExtractCli, SessionsThatCannotBeExtractedFromAreErrors)
{
    const QString Csv = PathOf("x.csv");
    // Loading stops at the missing picture, or with --keep-going goes on to
    // find nothing to extract from.
    TRun R = RunCli({ "extract", Bare, "--color", "#0000e6", "--csv", Csv });
    EXPECT_EQ(R.Exit, 1);
    EXPECT_THAT(R.Err, HasSubstr("error: "));
    // --keep-going comes before the command name.
    R = RunCli({ "--keep-going", "extract", Bare, "--color", "#0000e6", "--csv", Csv });
    EXPECT_EQ(R.Exit, 1);
    EXPECT_THAT(R.Err, HasSubstr("error: the session " + Bare.toStdString() + " has no picture"));
    R = RunCli({ "extract", Uncalibrated, "--color", "#0000e6", "--csv", Csv });
    EXPECT_EQ(R.Exit, 1);
    EXPECT_THAT(R.Err, HasSubstr("calibration"));
    R = RunCli({ "extract", PathOf("missing.phs"), "--color", "#0000e6", "--csv", Csv });
    EXPECT_EQ(R.Exit, 1);
    EXPECT_THAT(R.Err, HasSubstr("error: "));
    // No failing run leaves a CSV behind.
    EXPECT_FALSE(QFile::exists(Csv));
}

TEST_F(TExtractCli, AChosenNumberOfPointsEvenlySpacedAlongTheCurve)
{
    const QString Out = PathOf("fifty.phs"), Csv = PathOf("fifty.csv");
    const TRun R = RunCli(
        { "extract", Session, "--color", "#0000e6", "--points", "50", "--output", Out, "--csv", Csv });
    ASSERT_EQ(R.Exit, 0) << R.Err;
    const auto Values = CsvValues(Csv);
    ASSERT_EQ(Values.size(), 50u);
    // From end to end of the wave, each point on it, the steps along the
    // curve (in pixels) within the 1.4 px the curve's own points lie apart.
    EXPECT_NEAR(Values.front().first, 0.1, 0.1);
    EXPECT_NEAR(Values.back().first, 9.9, 0.1);
    std::vector<double> Steps;
    for (size_t i = 0; i < Values.size(); ++i) {
        EXPECT_LT(std::abs(Values[i].second - Wave(Values[i].first)) * 240, 1.0) << Values[i].first;
        if (i)
            Steps.push_back(std::hypot((Values[i].first - Values[i - 1].first) * 32,
                (Values[i].second - Values[i - 1].second) * 240));
    }
    // Each step must be within 1.5 pixels of the mean step.
    const double Mean = std::accumulate(Steps.begin(), Steps.end(), 0.0) / double(Steps.size());
    for (double S : Steps)
        EXPECT_NEAR(S, Mean, 1.5);
    // The recipe keeps the count, so apply makes 50 points again.
    TMemoryPaintBox Box;
    const auto Doc = Load(Out, Box);
    ASSERT_EQ(Doc->Recipes.size(), 1u);
    EXPECT_EQ(Doc->Recipes[0].Points, 50);
}

TEST_F(TExtractCli, WrongCommandLinesExitTwo)
{
    const QString Csv = PathOf("x.csv");
    // Each case pairs a command line with text its error must contain. Every case must also exit
    // with 2 and print the usage.
    const std::vector<std::pair<QStringList, std::string>> Cases = {
        { { "extract", Session, "--color", "#0000e6" }, "--output, --csv" },
        { { "extract", Session, "--csv", Csv }, "--color is needed" },
        { { "extract", Session, "--color", "blue", "--csv", Csv }, "unknown colour \"blue\"" },
        { { "extract", Session, "--color", "#12345", "--csv", Csv }, "unknown colour" },
        { { "extract", Session, "--color", "#0000e6", "--tolerance", "x", "--csv", Csv }, "--tolerance" },
        { { "extract", Session, "--color", "#0000e6", "--step", "0", "--csv", Csv }, "--step" },
        { { "extract", Session, "--color", "#0000e6", "--points", "1", "--csv", Csv },
            "--points needs a whole number" },
        { { "extract", Session, "--color", "#0000e6", "--points", "7.5", "--csv", Csv },
            "--points needs a whole number" },
        { { "extract", Session, "--color", "#0000e6", "--points", "9", "--step", "2", "--csv", Csv },
            "not both" },
        { { "extract", Session, "--color", "#0000e6", "--points", "9", "--markers", "--csv", Csv },
            "not --markers" },
        { { "extract", Session, "--color", "#0000e6", "--region", "1,2,3", "--csv", Csv }, "--region" },
        { { "extract", Session, "--color", "#0000e6", "--region", "1,2,0,4", "--csv", Csv }, "--region" },
        { { "extract", Session, "--color", "#0000e6", "--seed", "12", "--csv", Csv }, "--seed needs X,Y" },
        { { "extract", Session, "--color", "#0000e6", "--seed", "12,y", "--csv", Csv }, "--seed needs X,Y" },
        { { "extract", Session, "--color", "#0000e6", "--seed", "12,40", "--markers", "--csv", Csv },
            "--seed picks one curve" },
        { { "extract", Session, "--color", "#0000e6", "--csv", Csv, "--bogus" }, "unknown option --bogus" },
        { { "extract", Session, "--color", "#0000e6", "--color", "#000000", "--csv", Csv }, "given twice" },
        { { "extract", "--color", "#0000e6", "--csv", Csv }, "missing SESSION" },
        { { "extract", Session, "more", "--color", "#0000e6", "--csv", Csv }, "unexpected argument more" },
    };
    for (const auto& [Args, Says] : Cases) {
        const TRun R = RunCli(Args);
        EXPECT_EQ(R.Exit, 2) << Args.join(' ').toStdString();
        EXPECT_THAT(R.Err, HasSubstr(Says)) << Args.join(' ').toStdString();
        EXPECT_THAT(R.Err, HasSubstr("Usage: curvegleaner-cli"));
    }
    // Most cases named the CSV, yet none of them wrote it.
    EXPECT_FALSE(QFile::exists(Csv));
    // --help succeeds and prints the usage to standard output.
    const TRun Help = RunCli({ "--help" });
    EXPECT_EQ(Help.Exit, 0);
    EXPECT_THAT(Help.Out, HasSubstr("extract SESSION --color"));
}

} // namespace

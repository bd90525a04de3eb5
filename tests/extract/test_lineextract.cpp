#include "extract/lineextract.h"
#include "synthchart.h"

#include <gtest/gtest.h>

#include <QColor>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

using namespace Synth;

namespace {

// Plot values 0..10 across, 0..1 up (or 1..1000 on the log chart).
double ValueX(double x)
{
    return (x - Left) / (Right - Left) * 10.0;
}
double PixelY(double v)
{
    return Bottom - (Bottom - Top) * v;
}
double PixelLogY(double v)
{
    return Bottom - (Bottom - Top) * std::log10(v) / 3.0;
}

const TCurve Sine = [](double x) { return PixelY(0.5 + 0.35 * std::sin(0.9 * ValueX(x))); };
const TCurve Bump
    = [](double x) { return PixelY(0.1 + 0.7 * std::exp(-(ValueX(x) - 5) * (ValueX(x) - 5) / 4)); };
const TCurve Step = [](double x) { return PixelY(0.5 + 0.4 * std::tanh(2.0 * (ValueX(x) - 5))); };
const TCurve Square = [](double x) { return PixelLogY(3 + 9.5 * ValueX(x) * ValueX(x)); };

std::vector<double> LogRows()
{
    std::vector<double> Rows;
    for (double Decade = 1; Decade < 1000; Decade *= 10)
        for (int k = 1; k < 10; ++k)
            if (Decade * k > 1)
                Rows.push_back(PixelLogY(Decade * k));
    return Rows;
}

const QColor Blue(0, 0, 230), Red(220, 30, 30), Green(0, 140, 0), Purple(128, 0, 160);

enum class TCopy
{
    Clean,
    JpegCopy,
    TurnedCopy,
    NoisyCopy
};

struct TCase
{
    std::string Name;
    TCurve Curve;
    QColor Color;
    double PenWidth;
    bool LogAxis;
    TCopy Copy;
};

struct TStats
{
    double Rms = 0.0;
    double Max = 0.0;
    double Coverage = 0.0;
    size_t Count = 0;
};

// Coverage counts the drawn x range less Inset pixels at each end.
TStats Measure(const std::vector<TPointF>& Points, const TCurve& F,
    const std::function<TPointF(TPointF)>& Untransform, double Inset = 0.0)
{
    TStats S;
    S.Count = Points.size();
    if (Points.empty())
        return S;
    const int X0 = int(std::ceil(Left + 2 + Inset)), X1 = int(std::floor(Right - 2 - Inset));
    std::vector<char> Hit(size_t(X1 - X0 + 1), 0);
    double Sum = 0.0;
    for (const TPointF& Q : Points) {
        const TPointF P = Untransform(Q);
        const double D = NormalDistance(F, P);
        Sum += D * D;
        S.Max = std::max(S.Max, D);
        const long Bin = std::lround(P.x);
        if (Bin >= X0 && Bin <= X1)
            Hit[size_t(Bin - X0)] = 1;
    }
    S.Rms = std::sqrt(Sum / double(Points.size()));
    S.Coverage = double(std::count(Hit.begin(), Hit.end(), 1)) / double(Hit.size());
    return S;
}

void PrintTo(const TCase& C, std::ostream* Out)
{
    *Out << C.Name;
}

class LineAccuracy : public ::testing::TestWithParam<TCase>
{
};

TEST_P(LineAccuracy, FollowsTheDrawnFunction)
{
    const TCase& C = GetParam();
    QImage Clean = Blank();
    DrawFrameAndGrid(Clean, C.LogAxis ? LogRows() : EvenRows());
    DrawCurve(Clean, C.Curve, C.Color, C.PenWidth);
    TChart Chart;
    switch (C.Copy) {
    case TCopy::Clean:
        Chart.Picture = Clean;
        break;
    case TCopy::JpegCopy:
        Chart.Picture = Jpeg(Clean);
        break;
    case TCopy::TurnedCopy:
        Chart = Turned(Clean, 1.5);
        break;
    case TCopy::NoisyCopy:
        Chart.Picture = NoisyBlurred(Clean);
        break;
    }
    Extract::TLineOptions O;
    O.Color = RGBColor(uint8_t(C.Color.red()), uint8_t(C.Color.green()), uint8_t(C.Color.blue()));
    O.Region = { int(Left), int(Top), int(Right) + 1, int(Bottom) + 1 };
    if (C.Copy == TCopy::TurnedCopy)
        O.Region = { int(Left) + 8, int(Top) + 8, int(Right) - 7, int(Bottom) - 7 };
    const std::vector<TPointF> Points = Extract::ExtractLine(Chart.Picture, O);
    // The turned copy's region leaves out its turned frame: 8 pixels each
    // side, up to 6 more where the turn shifts the curve's ends.
    const TStats S = Measure(Points, C.Curve, Chart.Untransform, C.Copy == TCopy::TurnedCopy ? 14.0 : 0.0);
    const bool Rough = C.Copy != TCopy::Clean;
    std::printf("%-24s points %5zu  rms %.4f  max %.3f  coverage %.4f\n", C.Name.c_str(), S.Count, S.Rms,
        S.Max, S.Coverage);
    EXPECT_LE(S.Rms, Rough ? 0.25 : 0.1);
    // Nothing from the grid or the frame: every point on the curve.
    EXPECT_LE(S.Max, Rough ? 2.5 : 0.75);
    EXPECT_GE(S.Coverage, Rough ? 0.97 : 0.99);
}

std::vector<TCase> Cases()
{
    std::vector<TCase> Out;
    const std::pair<TCopy, const char*> Copies[] = { { TCopy::Clean, "clean" }, { TCopy::JpegCopy, "jpeg" },
        { TCopy::TurnedCopy, "turned" }, { TCopy::NoisyCopy, "noisy" } };
    for (const auto& [Copy, CopyName] : Copies) {
        const std::string N = CopyName;
        Out.push_back({ N + "_sine_1px", Sine, Blue, 1.0, false, Copy });
        Out.push_back({ N + "_sine_3px", Sine, Blue, 3.0, false, Copy });
        Out.push_back({ N + "_bump_3px", Bump, Red, 3.0, false, Copy });
        Out.push_back({ N + "_step_1px", Step, Green, 1.0, false, Copy });
        Out.push_back({ N + "_log_1px", Square, Purple, 1.0, true, Copy });
        Out.push_back({ N + "_black_in_frame", Sine, QColor(Qt::black), 1.0, false, Copy });
    }
    return Out;
}

INSTANTIATE_TEST_SUITE_P(Charts, LineAccuracy, ::testing::ValuesIn(Cases()),
    [](const ::testing::TestParamInfo<TCase>& I) { return I.param.Name; });

} // namespace

namespace {

Extract::TLineOptions BlueOptions()
{
    Extract::TLineOptions O;
    O.Color = RGBColor(0, 0, 230);
    O.Region = { int(Left), int(Top), int(Right) + 1, int(Bottom) + 1 };
    return O;
}

TEST(LineOptions, StepSpacesThePointsAlongX)
{
    const TCurve Gentle = [](double x) { return 240 + 60 * std::sin((x - Left) / 80); };
    QImage I = Blank();
    DrawFrameAndGrid(I, EvenRows());
    DrawCurve(I, Gentle, Blue, 2.0);
    Extract::TLineOptions O = BlueOptions();
    O.Step = 5.0;
    const std::vector<TPointF> P = Extract::ExtractLine(I, O);
    ASSERT_GT(P.size(), 100u);
    for (size_t i = 1; i < P.size(); ++i) {
        // Flatter than 45 degrees everywhere: steps along x.
        EXPECT_NEAR(P[i].x - P[i - 1].x, 5.0, 1e-6);
        EXPECT_LE(NormalDistance(Gentle, P[i]), 0.15);
    }
    EXPECT_LE(P.front().x, Left + 4);
    EXPECT_GE(P.back().x, Right - 9);
}

TEST(LineOptions, GapsAreBridgedUpToMaxGap)
{
    QImage I = Blank();
    DrawCurve(I, Sine, Blue, 2.0, Left + 2, 300);
    DrawCurve(I, Sine, Blue, 2.0, 315, Right - 2); // a gap of 15 pixels
    Extract::TLineOptions O = BlueOptions();
    O.MaxGap = 20;
    const std::vector<TPointF> Bridged = Extract::ExtractLine(I, O);
    ASSERT_FALSE(Bridged.empty());
    EXPECT_LE(Bridged.front().x, Left + 4);
    EXPECT_GE(Bridged.back().x, Right - 4);
    O.MaxGap = 10;
    const std::vector<TPointF> Broken = Extract::ExtractLine(I, O);
    ASSERT_FALSE(Broken.empty());
    // One piece, whole: the one holding more of the colour (the right one).
    EXPECT_NEAR(Broken.front().x, 315, 2);
    EXPECT_GE(Broken.back().x, Right - 4);
}

TEST(LineOptions, AStartPicksOneOfTwoCurvesOfTheSameColour)
{
    QImage I = Blank();
    DrawFrameAndGrid(I, EvenRows());
    const TCurve Upper = [](double x) { return 120 + 30 * std::sin((x - Left) / 50); };
    const TCurve Lower = [](double x) { return 330 - 40 * std::cos((x - Left) / 70); };
    DrawCurve(I, Upper, Blue, 1.0);
    DrawCurve(I, Lower, Blue, 1.0);
    for (const auto& [Curve, StartY] : { std::pair { Upper, 130.0 }, std::pair { Lower, 300.0 } }) {
        Extract::TLineOptions O = BlueOptions();
        O.Start = TPointF { 330, StartY };
        const std::vector<TPointF> P = Extract::ExtractLine(I, O);
        ASSERT_GT(P.size(), 500u);
        for (const TPointF& Q : P)
            ASSERT_LE(NormalDistance(Curve, Q), 0.3) << Q.x << "," << Q.y;
    }
}

TEST(LineOptions, ProgressIsReportedAndCancelGivesNothing)
{
    QImage I = Blank();
    DrawCurve(I, Sine, Blue, 1.0);
    Extract::TLineOptions O = BlueOptions();
    double Last = -1.0;
    bool Ordered = true;
    O.Progress = [&](double F) {
        Ordered = Ordered && F >= Last && F <= 1.0;
        Last = F;
        return true;
    };
    EXPECT_FALSE(Extract::ExtractLine(I, O).empty());
    EXPECT_TRUE(Ordered);
    EXPECT_GT(Last, 0.5);
    int Calls = 0;
    O.Progress = [&](double) { return ++Calls < 3; };
    EXPECT_TRUE(Extract::ExtractLine(I, O).empty());
    EXPECT_EQ(Calls, 3);
}

TEST(LineOptions, NothingOfTheColourGivesNothing)
{
    QImage I = Blank();
    DrawFrameAndGrid(I, EvenRows());
    DrawCurve(I, Sine, Red, 2.0);
    EXPECT_TRUE(Extract::ExtractLine(I, BlueOptions()).empty());
    Extract::TLineOptions Outside = BlueOptions();
    Outside.Region = { 2000, 2000, 2100, 2100 };
    EXPECT_TRUE(Extract::ExtractLine(I, Outside).empty());
}

} // namespace

namespace {

// A pick beside a line: on its pale anti-aliased edge or on the paper next
// to it. Both stand for the line's own colour, so the points lie on the
// line's centre as with the colour itself, not on its fringe.
TEST(LineOptions, APickOnTheEdgeOrBesideTheLineFollowsTheLineItself)
{
    QImage I = Blank();
    DrawFrameAndGrid(I, EvenRows());
    DrawCurve(I, Sine, Blue, 3.0);
    DrawCurve(
        I, [](double x) { return 380 - 0.1 * (x - Left); }, Red, 2.0);
    struct TPick
    {
        const char* Name;
        QColor Color;
        std::optional<TPointF> Start;
    };
    // 25 % blue on white, as the edge of the line holds it.
    const QColor Edge(int(255 - 0.25 * 255), int(255 - 0.25 * 255), int(255 - 0.25 * 25));
    const TPick Picks[] = {
        { "the colour itself", Blue, std::nullopt },
        { "its pale edge", Edge, std::nullopt },
        { "the paper 8 px above it", Qt::white, TPointF { 300, Sine(300) - 8 } },
    };
    for (const TPick& Pick : Picks) {
        Extract::TLineOptions O = BlueOptions();
        O.Color
            = RGBColor(uint8_t(Pick.Color.red()), uint8_t(Pick.Color.green()), uint8_t(Pick.Color.blue()));
        O.Start = Pick.Start;
        const std::vector<TPointF> P = Extract::ExtractLine(I, O);
        EXPECT_GE(P.size(), size_t(0.98 * (Right - Left - 4))) << Pick.Name;
        double Worst = 0.0;
        for (const TPointF& Q : P)
            Worst = std::max(Worst, NormalDistance(Sine, Q));
        // Within a pixel where the red line crosses, far closer elsewhere.
        EXPECT_LE(Worst, 1.0) << Pick.Name;
    }
}

// A pale colour drawn in its own right is no edge of the darker line of its
// hue: picking it follows the pale line.
TEST(LineOptions, APaleLineOfItsOwnIsFollowedBesideADarkOneOfItsHue)
{
    QImage I = Blank();
    DrawFrameAndGrid(I, EvenRows());
    const QColor Pale(150, 150, 245);
    const TCurve Low = [](double x) { return 360 - 0.1 * (x - Left); };
    DrawCurve(I, Sine, Blue, 2.0);
    DrawCurve(I, Low, Pale, 2.0);
    Extract::TLineOptions O = BlueOptions();
    O.Color = RGBColor(150, 150, 245);
    const std::vector<TPointF> P = Extract::ExtractLine(I, O);
    ASSERT_GE(P.size(), size_t(0.95 * (Right - Left - 4)));
    for (const TPointF& Q : P)
        ASSERT_LE(NormalDistance(Low, Q), 1.0) << Q.x << "," << Q.y;
}

} // namespace

namespace {

// The report says where the line was seen: a gap of 14 blank columns where
// the curve is flat is bridged by about as many points; the rest was seen.
TEST(LineReport, TellsTheShareSeenAndThePointsBridged)
{
    QImage Whole = Blank(), Broken = Blank();
    DrawFrameAndGrid(Whole, EvenRows());
    DrawFrameAndGrid(Broken, EvenRows());
    DrawCurve(Whole, Sine, Blue, 2.0);
    DrawCurve(Broken, Sine, Blue, 2.0, Left + 2, 335);
    DrawCurve(Broken, Sine, Blue, 2.0, 350, Right - 2);
    Extract::TLineReport Report;
    const std::vector<TPointF> All = Extract::ExtractLine(Whole, BlueOptions(), Report);
    ASSERT_GT(All.size(), 500u);
    EXPECT_EQ(Report.BridgedAmong(All), 0);
    EXPECT_DOUBLE_EQ(Report.Covered(), 1.0);

    const std::vector<TPointF> Part = Extract::ExtractLine(Broken, BlueOptions(), Report);
    ASSERT_GT(Part.size(), 500u);
    // The pen's caps reach into the gap, and the faint columns across them
    // are no measure of the centre: a few points more than the blank columns.
    const int Bridged = Report.BridgedAmong(Part);
    EXPECT_GE(Bridged, 12);
    EXPECT_LE(Bridged, 20);
    const double Span = Part.back().x - Part.front().x;
    EXPECT_LE(Report.Covered(), 1.0 - 12 / Span);
    EXPECT_GE(Report.Covered(), 1.0 - 20 / Span);
    // A step of 5 places fewer points on the same bridge.
    Extract::TLineOptions Sparse = BlueOptions();
    Sparse.Step = 5.0;
    const std::vector<TPointF> Few = Extract::ExtractLine(Broken, Sparse, Report);
    EXPECT_GE(Report.BridgedAmong(Few), 2);
    EXPECT_LE(Report.BridgedAmong(Few), 4);
}

} // namespace

// Error bars read off dot plots and bar charts drawn here from known means
// and spreads, anti-aliased as a plotting program draws them: every whisker
// is found, none where none is drawn, and each end lies within half a pixel
// of where it was drawn.

#include "core/datainput.h"
#include "extract/errorbars.h"
#include "extract/markerextract.h"
#include "synthchart.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cstdio>
#include <optional>

using namespace Synth;

namespace {

// One point of a chart: where it is, and where its whiskers end (none where
// that side is not drawn).
struct TDrawnBar
{
    TPointF Point;
    std::optional<double> Up; // picture y of the upper end
    std::optional<double> Down;
};

enum class TKind
{
    Dots, // filled circles over black whiskers with caps
    DotsNoCaps, // the same, whiskers ending flat without caps
    Bars // grey bars, the point at the middle of the top, whiskers with caps
};

// Whiskers in black, 1.2 px wide, caps 12 px across; a black frame around
// the plot area; points of the given colour.
QImage Draw(const std::vector<TDrawnBar>& Bars, TKind Kind, QColor PointColor)
{
    QImage I = Blank();
    QPainter P(&I);
    P.setRenderHint(QPainter::Antialiasing, true);
    P.setPen(QPen(Qt::black, 1.0));
    P.drawLine(ToPaint(Left, Top), ToPaint(Left, Bottom));
    P.drawLine(ToPaint(Left, Bottom), ToPaint(Right, Bottom));
    if (Kind == TKind::Bars) {
        P.setPen(Qt::NoPen);
        P.setBrush(PointColor);
        for (const TDrawnBar& B : Bars)
            P.drawRect(QRectF(ToPaint(B.Point.x - 20, B.Point.y), ToPaint(B.Point.x + 20, Bottom)));
    }
    QPen Whisker(Qt::black, 1.2, Qt::SolidLine, Qt::FlatCap);
    for (const TDrawnBar& B : Bars) {
        for (const std::optional<double>& End : { B.Up, B.Down }) {
            if (!End)
                continue;
            P.setPen(Whisker);
            P.drawLine(ToPaint(B.Point.x, B.Point.y), ToPaint(B.Point.x, *End));
            if (Kind != TKind::DotsNoCaps)
                P.drawLine(ToPaint(B.Point.x - 6, *End), ToPaint(B.Point.x + 6, *End));
        }
    }
    P.end();
    if (Kind != TKind::Bars)
        for (const TDrawnBar& B : Bars)
            DrawMarker(I, B.Point, 11.0, PointColor, TShape::Circle);
    return I;
}

std::vector<TPointF> PointsOf(const std::vector<TDrawnBar>& Bars)
{
    std::vector<TPointF> Out;
    for (const TDrawnBar& B : Bars)
        Out.push_back(B.Point);
    return Out;
}

// Three groups, means +- SD, at fractional positions; the last chart draws
// only the upper whiskers, one point none at all.
const std::vector<TDrawnBar> BothSides = {
    { { 150.3, 240.6 }, 170.2, 311.0 },
    { { 300.7, 180.2 }, 95.55, 265.85 },
    { { 450.2, 300.5 }, 262.3, 338.7 },
};
const std::vector<TDrawnBar> UpperOnly = {
    { { 150.3, 240.6 }, 170.2, std::nullopt },
    { { 300.7, 180.2 }, 95.55, std::nullopt },
    { { 450.2, 300.5 }, std::nullopt, std::nullopt },
};
// Bars stand on the x axis: the point is the middle of each top.
const std::vector<TDrawnBar> OnBars = {
    { { 150, 240.5 }, 190.3, 290.7 },
    { { 300, 150.5 }, 80.25, 220.75 },
    { { 450, 330.5 }, 300.6, std::nullopt },
};

struct TCase
{
    const char* Name;
    const std::vector<TDrawnBar>* Bars;
    TKind Kind;
    QColor Color;
};

const TCase Cases[] = {
    { "dots with caps", &BothSides, TKind::Dots, QColor(30, 100, 200) },
    { "dots without caps", &BothSides, TKind::DotsNoCaps, QColor(200, 60, 40) },
    { "upper whiskers only", &UpperOnly, TKind::Dots, QColor(30, 100, 200) },
    { "black dots on black whiskers", &BothSides, TKind::Dots, QColor(Qt::black) },
    { "bars", &OnBars, TKind::Bars, QColor(150, 150, 150) },
};

TEST(ErrorBars, EveryWhiskerIsFoundWithinHalfAPixelAndNoFalseOne)
{
    for (const TCase& C : Cases) {
        double Worst = 0.0;
        const QImage I = Draw(*C.Bars, C.Kind, C.Color);
        Extract::TErrorBarOptions O;
        O.Color = RGBColor(0, 0, 0);
        // The region takes in the axes, drawn in the whiskers' colour.
        O.Region = { int(Left) - 5, int(Top) - 5, int(Right) + 5, int(Bottom) + 5 };
        const std::vector<Extract::TWhiskers> Found = Extract::FindWhiskers(I, PointsOf(*C.Bars), O);
        ASSERT_EQ(Found.size(), C.Bars->size()) << C.Name;
        for (size_t i = 0; i < Found.size(); ++i) {
            const TDrawnBar& B = (*C.Bars)[i];
            const std::pair<const std::optional<TPointF>&, const std::optional<double>&> Sides[]
                = { { Found[i].Up, B.Up }, { Found[i].Down, B.Down } };
            for (const auto& [Got, Truth] : Sides) {
                ASSERT_EQ(Got.has_value(), Truth.has_value())
                    << C.Name << ", point " << i << (&Got == &Found[i].Up ? " up" : " down");
                if (!Truth)
                    continue;
                EXPECT_NEAR(Got->y, *Truth, 0.5) << C.Name << ", point " << i;
                Worst = std::max(Worst, std::fabs(Got->y - *Truth));
                EXPECT_EQ(Got->x, B.Point.x) << C.Name << ", point " << i;
            }
        }
        std::printf("%s: largest end error %.3f px\n", C.Name, Worst);
    }
}

// y from 1 at picture row 400 to 1000 at row 100: three decades of 100
// pixels each.
void LogY(TDataInput& In)
{
    In.SetOrigin({ 60, 400 });
    In.SetPointX({ 600, 400 });
    In.SetScaleX(10);
    In.SetPointY({ 60, 100 });
    In.SetScaleY(1000);
    In.SetOriginValues(0, 1);
    In.SetAxisKinds(TAxisKind::Linear, TAxisKind::Log10);
    In.CalcFactors();
}

TEST(ErrorBars, OneWhiskerIsMirroredInTheValuesOfALogAxis)
{
    TDataInput In;
    LogY(In);
    // A point at y = 100 (row 200) with its upper whisker at 150: the
    // lower end mirrored in values is 50, at 400 - 100 log10(50) pixels.
    const TPointF Point { 300, 200 };
    const TPointF Up { 300, 400 - 100 * std::log10(150.0) };
    ASSERT_NEAR(In.PixelToValue(Up).y, 150.0, 1e-9);
    std::vector<Extract::TWhiskers> W(3);
    W[0].Up = Up;
    W[1].Down = TPointF { 300, 400 - 100 * std::log10(50.0) };
    Extract::TErrorBarCount Count;
    const std::vector<TErrorBound> Kept = { {}, {}, { true, { 1, 2 }, { 3, 4 } } };
    const std::vector<TErrorBound> B
        = Extract::BoundsFromWhiskers(In, { Point, Point, Point }, W, Kept, Count);
    ASSERT_EQ(B.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        const TErrorValues V = BoundValues(In, B[size_t(i)]);
        EXPECT_NEAR(V.Low, 50.0, 1e-6) << i;
        EXPECT_NEAR(V.High, 150.0, 1e-6) << i;
    }
    EXPECT_NEAR(B[0].Low.y, 400 - 100 * std::log10(50.0), 1e-6);
    // No whisker: the bound it had stays.
    EXPECT_EQ(B[2], Kept[2]);
    EXPECT_EQ(Count.Found, 2);
    EXPECT_EQ(Count.Mirrored, 2);
    EXPECT_EQ(Count.Missing, 1);
    EXPECT_EQ(Extract::ErrorBarCountText(Count),
        "2 error bars found (2 mirrored from one whisker), 1 point without one");
}

// A mirror below zero cannot be on a log axis: the mirror in pixels.
TEST(ErrorBars, AMirrorALogAxisCannotHoldIsMadeInPixels)
{
    TDataInput In;
    LogY(In);
    const TPointF Point { 300, 300 }; // y = 10
    const TPointF Up { 300, 400 - 100 * std::log10(30.0) }; // 30: 10 - 20 < 0
    const TPointF M = MirroredEnd(In, Point, Up);
    EXPECT_NEAR(M.y, 2 * Point.y - Up.y, 1e-9);
    EXPECT_NEAR(M.x, 300, 1e-9);
}

// End to end through the calibration: a dot plot on a log axis, its
// whisker ends read as values.
TEST(ErrorBars, ValuesThroughALogAxisAreRight)
{
    TDataInput In;
    LogY(In);
    const auto Row = [](double V) { return 400 - 100 * std::log10(V); };
    const std::vector<TDrawnBar> Bars = {
        { { 200.4, Row(20) }, Row(35), Row(8) },
        { { 400.6, Row(300) }, Row(700), Row(90) },
    };
    const QImage I = Draw(Bars, TKind::Dots, QColor(0, 150, 0));
    Extract::TErrorBarOptions O;
    const auto W = Extract::FindWhiskers(I, PointsOf(Bars), O);
    Extract::TErrorBarCount Count;
    const auto B = Extract::BoundsFromWhiskers(In, PointsOf(Bars), W, {}, Count);
    EXPECT_EQ(Count.Found, 2);
    EXPECT_EQ(Count.Mirrored, 0);
    const std::pair<double, double> Truth[] = { { 8, 35 }, { 90, 700 } };
    for (size_t i = 0; i < 2; ++i) {
        const TErrorValues V = BoundValues(In, B[i]);
        // Half a pixel on a decade of 100 pixels: 1.2 %.
        EXPECT_NEAR(V.Low / Truth[i].first, 1.0, 0.012) << i;
        EXPECT_NEAR(V.High / Truth[i].second, 1.0, 0.012) << i;
    }
}

// Dots drawn over one whisker each, up or down, shorter than the largest
// marker: each is found at its own centre, not pulled towards its whisker.
TEST(ErrorBars, ADotWithAWhiskerOnOneSideIsFoundAtItsCentre)
{
    QImage I = Blank();
    const std::vector<TDrawnBar> Dots = {
        { { 150.3, 240.6 }, 222.1, std::nullopt },
        { { 300.7, 180.2 }, std::nullopt, 200.4 },
        { { 450.2, 300.5 }, 282.3, 318.9 },
    };
    {
        QPainter P(&I);
        P.setRenderHint(QPainter::Antialiasing, true);
        P.setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::FlatCap));
        for (const TDrawnBar& B : Dots)
            for (const std::optional<double>& End : { B.Up, B.Down })
                if (End) {
                    P.drawLine(ToPaint(B.Point.x, B.Point.y), ToPaint(B.Point.x, *End));
                    P.drawLine(ToPaint(B.Point.x - 5, *End), ToPaint(B.Point.x + 5, *End));
                }
    }
    for (const TDrawnBar& B : Dots)
        DrawMarker(I, B.Point, 10.0, Qt::black, TShape::Circle);
    Extract::TMarkerOptions O;
    O.Color = RGBColor(0, 0, 0);
    const std::vector<TPointF> Found = Extract::ExtractMarkers(I, O);
    ASSERT_EQ(Found.size(), Dots.size());
    for (const TDrawnBar& B : Dots) {
        double Best = 1e9;
        for (const TPointF& F : Found)
            Best = std::min(Best, std::hypot(F.x - B.Point.x, F.y - B.Point.y));
        EXPECT_LT(Best, 0.25) << B.Point.x;
    }
}

} // namespace

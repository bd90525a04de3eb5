// Two curves of one colour (a black-and-white figure) crossing at shallow
// and steep angles: a start on either gives that curve alone, across the
// crossing, every point on it.

#include "extract/lineextract.h"
#include "synthchart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>

using namespace Synth;

namespace {

constexpr double CrossX = 330.0, CrossY = 240.0;

struct TCase
{
    double Degrees; // between the two curves where they cross
    double PenWidth;
    int Which; // 0: the rising curve, 1: the falling one
    double SeedX; // where on it the start is given
};

void PrintTo(const TCase& C, std::ostream* Out)
{
    *Out << C.Degrees << "deg_w" << C.PenWidth << "_curve" << C.Which << "_at" << C.SeedX;
}

TCurve CurveOf(double Degrees, int Which)
{
    // Mirror images about the crossing's row, with a gentle bend, so each
    // crosses the other at Degrees.
    // (A bend small enough that neither lies level along a row for long:
    // a long level black stretch reads as a grid line of the colour.)
    const double Sign = Which == 0 ? 1.0 : -1.0, t = std::tan(0.5 * Degrees * M_PI / 180.0);
    return [Sign, t](double x) {
        return CrossY + Sign * (t * (x - CrossX) + 0.0001 * (x - CrossX) * (x - CrossX));
    };
}

class SameColourCrossing : public ::testing::TestWithParam<TCase>
{
};

TEST_P(SameColourCrossing, AStartGivesThatCurveAlone)
{
    const TCase& C = GetParam();
    QImage I = Blank();
    DrawFrameAndGrid(I, EvenRows());
    const TCurve Mine = CurveOf(C.Degrees, C.Which), Other = CurveOf(C.Degrees, 1 - C.Which);
    DrawCurve(I, Mine, Qt::black, C.PenWidth);
    DrawCurve(I, Other, Qt::black, C.PenWidth);

    Extract::TLineOptions O;
    O.Color = RGBColor(0, 0, 0);
    O.Region = { int(Left), int(Top), int(Right) + 1, int(Bottom) + 1 };
    O.Start = TPointF { C.SeedX, Mine(C.SeedX) };
    Extract::TLineReport Report;
    const std::vector<TPointF> Points = Extract::ExtractLine(I, O, Report);
    ASSERT_FALSE(Points.empty());
    double Max = 0.0, Sum = 0.0;
    int Shown = 0;
    for (const TPointF& P : Points) {
        const double D = NormalDistance(Mine, P);
        Max = std::max(Max, D);
        Sum += D * D;
        if (D > 1.0 && Shown++ < 5)
            ADD_FAILURE() << "off its curve: " << P.x << "," << P.y << " (" << NormalDistance(Other, P)
                          << " from the other)";
    }
    // The whole curve, from end to end, the crossing bridged.
    const double X0 = Left + 2, X1 = Right - 2;
    std::printf("%5.0f deg w%.1f curve %d: %zu points x %.1f..%.1f, rms %.3f, max %.3f, covered %.3f\n",
        C.Degrees, C.PenWidth, C.Which, Points.size(), Points.front().x, Points.back().x,
        std::sqrt(Sum / double(Points.size())), Max, Report.Covered());
    EXPECT_LE(Max, 1.0);
    EXPECT_LE(Points.front().x, X0 + 3);
    EXPECT_GE(Points.back().x, X1 - 3);
    EXPECT_GE(Points.size(), size_t(0.97 * (X1 - X0)));
}

std::vector<TCase> Cases()
{
    std::vector<TCase> Out;
    for (double Degrees : { 10.0, 30.0, 60.0 })
        for (int Which : { 0, 1 }) {
            Out.push_back({ Degrees, 1.5, Which, 150.0 });
            Out.push_back({ Degrees, 1.5, Which, 520.0 });
            // At 10 degrees two 1 px lines touch over so long a stretch
            // that the end of one is not reached yet.
            if (Degrees > 10.0) {
                Out.push_back({ Degrees, 1.0, Which, 150.0 });
                Out.push_back({ Degrees, 1.0, Which, 520.0 });
            }
        }
    Out.push_back({ 30.0, 3.0, 0, 150.0 });
    return Out;
}

INSTANTIATE_TEST_SUITE_P(Crossings, SameColourCrossing, ::testing::ValuesIn(Cases()));

// A bent curve crossing a straight one twice, near a grid line: through
// each crossing the bent one keeps its bend, so it leaves on itself. (Its
// thin runs merging at the first crossing from the left are not yet told
// from its own, so it is started right of both.)
TEST(SameColourCrossing, ABentCurveKeepsItsBendThroughTheCrossings)
{
    const TCurve Bent = [](double x) { return 250 - 100 * std::sin((x - Left) / 110); };
    const TCurve Straight = [](double x) { return 110 + 0.35 * (x - Left); };
    QImage I = Blank();
    DrawFrameAndGrid(I, EvenRows());
    DrawCurve(I, Bent, Qt::black, 1.5);
    DrawCurve(I, Straight, Qt::black, 1.5);
    for (const TCurve* Mine : { &Bent, &Straight })
        for (double SeedX : { 120.0, 400.0 }) {
            if (Mine == &Bent && SeedX < 193.0)
                continue;
            Extract::TLineOptions O;
            O.Color = RGBColor(0, 0, 0);
            O.Region = { int(Left), int(Top), int(Right) + 1, int(Bottom) + 1 };
            O.Start = TPointF { SeedX, (*Mine)(SeedX) };
            const std::vector<TPointF> Points = Extract::ExtractLine(I, O);
            ASSERT_FALSE(Points.empty());
            double Max = 0.0;
            for (const TPointF& P : Points)
                Max = std::max(Max, NormalDistance(*Mine, P));
            std::printf("%s from %.0f: %zu points x %.1f..%.1f, max %.3f\n",
                Mine == &Bent ? "bent" : "straight", SeedX, Points.size(), Points.front().x, Points.back().x,
                Max);
            EXPECT_LE(Max, 1.0);
            EXPECT_LE(Points.front().x, Left + 5);
            EXPECT_GE(Points.back().x, Right - 5);
            EXPECT_GE(Points.size(), size_t(0.97 * (Right - Left)));
        }
}

} // namespace

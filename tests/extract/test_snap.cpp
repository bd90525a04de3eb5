#include "extract/snap.h"
#include "synthchart.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Synth;

namespace {

const TCurve Wave = [](double x) { return 240 + 80 * std::sin((x - Left) / 60.0); };
// Steeper than 45 degrees over most of its run.
const TCurve Cliff = [](double x) { return 240 + 150 * std::tanh((x - 330) / 25.0); };

QImage Chart()
{
    QImage I = Blank();
    DrawFrameAndGrid(I, EvenRows());
    DrawCurve(I, Wave, QColor(0, 0, 230), 1.0, Left + 2, 280);
    DrawCurve(I, Cliff, QColor(0, 0, 230), 2.0, 300, 360);
    DrawMarker(I, { 480.3, 150.6 }, 9.0, QColor(0, 0, 230), TShape::Circle);
    return I;
}

Extract::TSnapOptions Options(double Radius = 10.0)
{
    Extract::TSnapOptions O;
    O.Color = RGBColor(0, 0, 230);
    O.Radius = Radius;
    return O;
}

TEST(Snap, MovesAClickOntoTheCentreLineOfALine)
{
    const QImage I = Chart();
    struct TClick
    {
        double X;
        double Dy;
        const TCurve* Curve;
    };
    const TClick Clicks[] = { { 120, 4, &Wave }, { 200, -6, &Wave }, { 250, 3, &Wave }, { 330, 0, &Cliff },
        { 322, 5, &Cliff }, { 338, -5, &Cliff } };
    for (const TClick& C : Clicks) {
        const TPointF At { C.X, (*C.Curve)(C.X) + C.Dy };
        const auto P = Extract::Snap(I, At, Options());
        ASSERT_TRUE(P.has_value()) << C.X;
        EXPECT_LE(NormalDistance(*C.Curve, *P), 0.15) << "click at " << At.x << "," << At.y;
        // The nearest point of the line, not just any point of it.
        EXPECT_LE(std::hypot(P->x - At.x, P->y - At.y), std::abs(C.Dy) + 0.3) << At.x;
    }
}

TEST(Snap, MovesAClickOntoTheCentreOfAMarker)
{
    const auto P = Extract::Snap(Chart(), { 484, 146 }, Options());
    ASSERT_TRUE(P.has_value());
    EXPECT_NEAR(P->x, 480.3, 0.05);
    EXPECT_NEAR(P->y, 150.6, 0.05);
}

TEST(Snap, NothingBeyondTheRadiusOrOfAnotherColour)
{
    const QImage I = Chart();
    EXPECT_FALSE(Extract::Snap(I, { 120, Wave(120) + 14 }, Options(10)).has_value());
    EXPECT_TRUE(Extract::Snap(I, { 120, Wave(120) + 14 }, Options(16)).has_value());
    // Grid lines and the frame are other colours.
    EXPECT_FALSE(Extract::Snap(I, { Left + 1, 420 }, Options()).has_value());
    Extract::TSnapOptions Red = Options();
    Red.Color = RGBColor(230, 0, 0);
    EXPECT_FALSE(Extract::Snap(I, { 120, Wave(120) + 2 }, Red).has_value());
    // Near the picture's edge and outside it.
    EXPECT_FALSE(Extract::Snap(I, { 2, 2 }, Options()).has_value());
    EXPECT_FALSE(Extract::Snap(I, { -50, 5000 }, Options()).has_value());
}

// A blue curve beside darker grey grid lines, the colour picked as a user
// picks it: on the curve's pale edge. The press lands nearer a grid line
// than the curve: it goes to the curve's centre, square across the curve,
// never to the grey.
TEST(Snap, GoesToThePickedCurveNeverToAGreyGridLineBesideIt)
{
    QImage I = Blank();
    {
        QPainter P(&I);
        P.setRenderHint(QPainter::Antialiasing, true);
        P.setPen(QPen(QColor(150, 150, 150), 1.0));
        for (double y = Top + 40; y < Bottom; y += 40)
            P.drawLine(ToPaint(Left, y), ToPaint(Right, y));
        for (double x = Left + 54; x < Right; x += 54)
            P.drawLine(ToPaint(x, Top), ToPaint(x, Bottom));
    }
    const TCurve Line = [](double x) { return 205 + 0.35 * (x - Left) - 0.0004 * (x - Left) * (x - Left); };
    DrawCurve(I, Line, QColor(0, 0, 230), 1.0);
    // 30 % blue on white, as the curve's anti-aliased edge holds it.
    const QColor Edge(int(255 - 0.3 * 255), int(255 - 0.3 * 255), int(255 - 0.3 * 25));
    Extract::TSnapOptions O = Options(9.0);
    O.Color = RGBColor(uint8_t(Edge.red()), uint8_t(Edge.green()), uint8_t(Edge.blue()));
    int Checked = 0;
    for (double x = 100; x < 560; x += 7.3)
        for (double Dy : { -5.5, -3.0, 3.0, 5.5 }) {
            const TPointF At { x, Line(x) + Dy };
            // Only presses nearer a grid line than the curve.
            double Grid = 1e9;
            for (double y = Top + 40; y < Bottom; y += 40)
                Grid = std::min(Grid, std::abs(At.y - y));
            for (double g = Left + 54; g < Right; g += 54)
                Grid = std::min(Grid, std::abs(At.x - g));
            const double Curve = NormalDistance(Line, At);
            // (Where the curve runs along a grid line, within 2 pixels of it
            // across the whole window, its pixels are blends of both: no
            // snap there is fine, a snap to the grey is not.)
            if (Grid >= Curve)
                continue;
            const auto P = Extract::Snap(I, At, O);
            if (std::abs(Grid - Curve) < 2.0) {
                if (P)
                    EXPECT_LE(NormalDistance(Line, *P), 1.0) << "press at " << At.x << "," << At.y;
                continue;
            }
            ++Checked;
            ASSERT_TRUE(P.has_value()) << At.x << "," << At.y;
            // (Where the curve crosses a grid line the grey under it pulls a
            // little.)
            EXPECT_LE(NormalDistance(Line, *P), 0.7)
                << "press at " << At.x << "," << At.y << " went to " << P->x << "," << P->y;
            // Square across the curve: as far as the curve is from the press.
            EXPECT_LE(std::hypot(P->x - At.x, P->y - At.y), Curve + 0.7)
                << "press at " << At.x << "," << At.y;
        }
    EXPECT_GE(Checked, 10);
}

TEST(Snap, TheSameOnAPictureOfAnyFormat)
{
    const QImage I = Chart();
    const TPointF At { 200, Wave(200) - 5 };
    const auto A = Extract::Snap(I, At, Options());
    const auto B = Extract::Snap(I.convertToFormat(QImage::Format_ARGB32), At, Options());
    const auto C = Extract::Snap(I.convertToFormat(QImage::Format_RGB888), At, Options());
    ASSERT_TRUE(A && B && C);
    EXPECT_DOUBLE_EQ(A->x, B->x);
    EXPECT_DOUBLE_EQ(A->y, B->y);
    EXPECT_DOUBLE_EQ(A->x, C->x);
    EXPECT_DOUBLE_EQ(A->y, C->y);
}

} // namespace

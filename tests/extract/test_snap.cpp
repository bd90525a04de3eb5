#include "snap.h"
#include "synthchart.h"

#include <gtest/gtest.h>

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
    DrawMarker(I, {480.3, 150.6}, 9.0, QColor(0, 0, 230), TShape::Circle);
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
    const TClick Clicks[] = {{120, 4, &Wave}, {200, -6, &Wave}, {250, 3, &Wave}, {330, 0, &Cliff}, {322, 5, &Cliff}, {338, -5, &Cliff}};
    for (const TClick& C : Clicks)
    {
        const TPointF At{C.X, (*C.Curve)(C.X) + C.Dy};
        const auto P = Extract::Snap(I, At, Options());
        ASSERT_TRUE(P.has_value()) << C.X;
        EXPECT_LE(NormalDistance(*C.Curve, *P), 0.15) << "click at " << At.x << "," << At.y;
        // The nearest point of the line, not just any point of it.
        EXPECT_LE(std::hypot(P->x - At.x, P->y - At.y), std::abs(C.Dy) + 0.3) << At.x;
    }
}

TEST(Snap, MovesAClickOntoTheCentreOfAMarker)
{
    const auto P = Extract::Snap(Chart(), {484, 146}, Options());
    ASSERT_TRUE(P.has_value());
    EXPECT_NEAR(P->x, 480.3, 0.05);
    EXPECT_NEAR(P->y, 150.6, 0.05);
}

TEST(Snap, NothingBeyondTheRadiusOrOfAnotherColour)
{
    const QImage I = Chart();
    EXPECT_FALSE(Extract::Snap(I, {120, Wave(120) + 14}, Options(10)).has_value());
    EXPECT_TRUE(Extract::Snap(I, {120, Wave(120) + 14}, Options(16)).has_value());
    // Grid lines and the frame are other colours.
    EXPECT_FALSE(Extract::Snap(I, {Left + 1, 420}, Options()).has_value());
    Extract::TSnapOptions Red = Options();
    Red.Color = RGBColor(230, 0, 0);
    EXPECT_FALSE(Extract::Snap(I, {120, Wave(120) + 2}, Red).has_value());
    // Near the picture's edge and outside it.
    EXPECT_FALSE(Extract::Snap(I, {2, 2}, Options()).has_value());
    EXPECT_FALSE(Extract::Snap(I, {-50, 5000}, Options()).has_value());
}

TEST(Snap, TheSameOnAPictureOfAnyFormat)
{
    const QImage I = Chart();
    const TPointF At{200, Wave(200) - 5};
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

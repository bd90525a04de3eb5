// The mapping between the picture area and the picture: zoom steps, presses
// at several zooms, zoom about the cursor, fit and the pan limits.

#include "core/viewtransform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TViewTransform Make(double Zoom, QPointF Offset = { 0, 0 })
{
    TViewTransform T;
    T.SetZoom(Zoom);
    T.SetOffset(Offset);
    return T;
}

} // namespace

TEST(ViewTransform, ZoomStepsRunFromTenToThirtyTwoHundredPercent)
{
    const auto Steps = TViewTransform::ZoomSteps();
    ASSERT_GE(Steps.size(), 10u);
    EXPECT_DOUBLE_EQ(Steps.front(), 0.10);
    EXPECT_DOUBLE_EQ(Steps.back(), 32.0);
    for (size_t i = 1; i < Steps.size(); ++i)
        EXPECT_LT(Steps[i - 1], Steps[i]);
    // 100 % and the powers of two up to 3200 % are steps, so Zoom In from
    // Actual Size reaches whole screen pixels per picture pixel.
    for (double Z : { 0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0 })
        EXPECT_NE(std::find(Steps.begin(), Steps.end(), Z), Steps.end()) << Z;
}

TEST(ViewTransform, ZoomInAndOutGoToTheNeighbouringStep)
{
    struct TCase
    {
        double From, In, Out;
    };
    const TCase Cases[] = {
        { 1.0, 1.5, 2.0 / 3.0 }, { 0.37, 0.5, 1.0 / 3.0 }, // between steps, as after Fit Picture
        { 0.25, 1.0 / 3.0, 0.20 }, { 32.0, 32.0, 24.0 }, // the ends stay where they are
        { 0.10, 0.15, 0.10 },
        { 4.0 * (1 + 1e-12), 6.0, 3.0 }, // a rounding error away from a step is that step
    };
    for (const TCase& C : Cases) {
        EXPECT_DOUBLE_EQ(TViewTransform::NextZoomIn(C.From), C.In) << C.From;
        EXPECT_DOUBLE_EQ(TViewTransform::NextZoomOut(C.From), C.Out) << C.From;
    }
    EXPECT_DOUBLE_EQ(TViewTransform::ClampZoom(100.0), 32.0);
    EXPECT_DOUBLE_EQ(TViewTransform::ClampZoom(0.001), 0.1);
    EXPECT_DOUBLE_EQ(TViewTransform::ClampZoom(std::nan("")), 1.0);
}

TEST(ViewTransform, PressesMapToExactPicturePositions)
{
    // Hand computed: the centre of view pixel v is v + 0.5; the picture
    // coordinate there is (v + 0.5 - offset) / zoom, and the exact position
    // half a pixel less (a whole position is a pixel's centre).
    struct TCase
    {
        double Zoom;
        QPointF Offset, At;
        double X, Y;
    };
    const TCase Cases[] = {
        // 100 %: the whole pixel pressed, as without zoom.
        { 1.0, { 0, 0 }, { 10, 20 }, 10, 20 },
        { 1.0, { 0, 0 }, { 10.75, 20.25 }, 10, 20 },
        { 1.0, { 8, 8 }, { 8, 8 }, 0, 0 },
        { 1.0, { 8, 8 }, { 7, 3 }, -1, -5 },
        // 400 %: the four view pixels over picture pixel 10 give its quarter
        // positions 9.625, 9.875, 10.125, 10.375.
        { 4.0, { 0, 0 }, { 40, 41 }, 9.625, 9.875 },
        { 4.0, { 0, 0 }, { 42, 43 }, 10.125, 10.375 },
        { 4.0, { 0, 0 }, { 0, 0 }, -0.375, -0.375 },
        // 25 %: a view pixel covers 4 x 4 picture pixels; its centre.
        { 0.25, { 0, 0 }, { 10, 3 }, 41.5, 13.5 },
        { 0.25, { 8, 8 }, { 8, 9 }, 1.5, 5.5 },
        // 3200 %: 1/32 of a pixel per view pixel.
        { 32.0, { 0, 0 }, { 320, 16 }, 9.515625, 0.015625 },
        { 32.0, { -3200, 0 }, { 0, 31 }, 99.515625, 0.484375 },
    };
    for (const TCase& C : Cases) {
        const TPointF P = Make(C.Zoom, C.Offset).ViewToPicture(C.At);
        EXPECT_DOUBLE_EQ(P.x, C.X) << C.Zoom << " at " << C.At.x();
        EXPECT_DOUBLE_EQ(P.y, C.Y) << C.Zoom << " at " << C.At.y();
    }
}

TEST(ViewTransform, APressedPositionIsDrawnOnThePixelPressedAndInThePixelShown)
{
    for (double Zoom : TViewTransform::ZoomSteps()) {
        for (QPointF Offset : { QPointF(0, 0), QPointF(8, 8), QPointF(-1234, 17) }) {
            const TViewTransform T = Make(Zoom, Offset);
            for (int v = -40; v < 200; v += 7) {
                const TPointF P = T.ViewToPicture(QPointF(v, v));
                EXPECT_EQ(T.ViewColumn(P.x), v) << Zoom;
                EXPECT_EQ(T.ViewRow(P.y), v) << Zoom;
                // The picture pixel shown there holds the position.
                const int64_t Col = T.PictureColumn(v);
                EXPECT_GE(P.x, Col - 0.5) << Zoom;
                EXPECT_LT(P.x, Col + 0.5) << Zoom;
            }
        }
    }
}

TEST(ViewTransform, ZoomAboutTheCursorKeepsThePicturePointUnderIt)
{
    const QPointF Cursors[] = { { 0, 0 }, { 13, 250 }, { 399.5, 17.25 }, { 799, 599 } };
    const QPointF Offsets[] = { { 8, 8 }, { -517, -3001 } };
    const auto Steps = TViewTransform::ZoomSteps();
    for (size_t i = 0; i < Steps.size(); ++i) {
        for (size_t j : { i > 0 ? i - 1 : i, i + 1 < Steps.size() ? i + 1 : i, Steps.size() - 1 - i }) {
            for (QPointF Off : Offsets) {
                for (QPointF At : Cursors) {
                    TViewTransform T = Make(Steps[i], Off);
                    const double Ux = (At.x() - T.Offset().x()) / T.Zoom();
                    const double Uy = (At.y() - T.Offset().y()) / T.Zoom();
                    T.ZoomAbout(At, Steps[j]);
                    EXPECT_DOUBLE_EQ(T.Zoom(), Steps[j]);
                    // The view scrolls by whole pixels: the point moves by at
                    // most half a view pixel.
                    const double Vx = Ux * T.Zoom() + T.Offset().x();
                    const double Vy = Uy * T.Zoom() + T.Offset().y();
                    EXPECT_LE(std::fabs(Vx - At.x()), 0.5) << Steps[i] << "->" << Steps[j];
                    EXPECT_LE(std::fabs(Vy - At.y()), 0.5) << Steps[i] << "->" << Steps[j];
                    EXPECT_EQ(T.Offset().x(), std::round(T.Offset().x()));
                }
            }
        }
    }
}

TEST(ViewTransform, ZoomAboutAPixelCentreAtWholeStepsKeepsTheExactPosition)
{
    // 100 % -> 400 % -> 100 % about the same view pixel comes back to the
    // same whole picture pixel.
    TViewTransform T = Make(1.0, { 8, 8 });
    const QPointF At(300, 200);
    const TPointF Before = T.ViewToPicture(At);
    T.ZoomAbout(At, 4.0);
    const TPointF Zoomed = T.ViewToPicture(At);
    EXPECT_LE(std::fabs(Zoomed.x - Before.x), 0.5);
    EXPECT_LE(std::fabs(Zoomed.y - Before.y), 0.5);
    T.ZoomAbout(At, 1.0);
    EXPECT_EQ(T.ViewToPicture(At), Before);
}

TEST(ViewTransform, FitPutsTheWholePictureInTheView)
{
    struct TCase
    {
        QSize Picture, View;
        double Zoom;
    };
    const TCase Cases[] = {
        // A 600-dpi scan in an 800 x 600 view: the width decides.
        { { 2839, 2084 }, { 800, 600 }, 784.0 / 2839.0 },
        { { 880, 660 }, { 800, 600 }, 584.0 / 660.0 },
        // A small picture is enlarged until its height fills the view.
        { { 100, 80 }, { 800, 600 }, 584.0 / 80.0 },
        { { 1, 1 }, { 800, 600 }, 32.0 },
        { { 100000, 10 }, { 800, 600 }, 0.1 },
        { { 0, 0 }, { 800, 600 }, 1.0 },
        { { 100, 100 }, { 10, 10 }, 1.0 },
    };
    for (const TCase& C : Cases) {
        const double Z = TViewTransform::FitZoom(C.Picture, C.View, 8);
        EXPECT_DOUBLE_EQ(Z, C.Zoom) << C.Picture.width();
        if (Z > 0.1 && Z < 32 && C.Picture.width() > 0 && C.View.width() > 16) {
            const TViewTransform T = Make(Z);
            EXPECT_LE(T.ViewExtent(C.Picture.width()) + 16, C.View.width());
            EXPECT_LE(T.ViewExtent(C.Picture.height()) + 16, C.View.height());
        }
    }
}

TEST(ViewTransform, ViewExtentCoversEveryPicturePixelOnce)
{
    for (double Zoom : TViewTransform::ZoomSteps()) {
        const TViewTransform T = Make(Zoom);
        for (int64_t Size : { 7, 640, 2839 }) {
            const int64_t N = T.ViewExtent(Size);
            // The last view pixel still shows the picture, the next one not.
            EXPECT_LE(T.PictureColumn(N - 1), Size - 1) << Zoom << " " << Size;
            EXPECT_GE(T.PictureColumn(N), Size) << Zoom << " " << Size;
            if (Zoom >= 1) {
                EXPECT_EQ(T.PictureColumn(N - 1), Size - 1) << Zoom << " " << Size;
            }
        }
    }
    EXPECT_EQ(Make(1.0).ViewExtent(640), 640);
    EXPECT_EQ(Make(4.0).ViewExtent(640), 2560);
    EXPECT_EQ(Make(0.25).ViewExtent(640), 160);
    EXPECT_EQ(Make(0.25).ViewExtent(0), 0);
    // A picture never vanishes, however far out the zoom.
    EXPECT_EQ(Make(0.1).ViewExtent(1), 1);
}

TEST(ViewTransform, PanStopsAtThePicturesEdges)
{
    struct TCase
    {
        double Zoom;
        QSize Picture, View;
        QPointF Wanted, Got;
    };
    const TCase Cases[] = {
        // 1000 x 500 at 100 % in 400 x 300 with the 8 pixel margin: the
        // content is 1008 x 508, so the scroll reaches 608 x 208.
        { 1.0, { 1000, 500 }, { 400, 300 }, { -10000, -10000 }, { -600, -200 } },
        { 1.0, { 1000, 500 }, { 400, 300 }, { 100, 100 }, { 8, 8 } },
        { 1.0, { 1000, 500 }, { 400, 300 }, { -17, -33 }, { -17, -33 } },
        // At 200 % the far edge lies twice as far.
        { 2.0, { 1000, 500 }, { 400, 300 }, { -10000, -10000 }, { -1600, -700 } },
        // A picture smaller than the view does not move.
        { 1.0, { 200, 100 }, { 400, 300 }, { -50, 60 }, { 8, 8 } },
        { 0.25, { 1000, 500 }, { 400, 300 }, { -50, -50 }, { 8, 8 } },
    };
    for (const TCase& C : Cases) {
        TViewTransform T = Make(C.Zoom, C.Wanted);
        T.ClampOffset(C.Picture, C.View, 8);
        EXPECT_EQ(T.Offset(), C.Got) << C.Zoom << " " << C.Wanted.x();
    }
}

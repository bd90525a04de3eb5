// The picture's colours read once and handed to several extractions give
// exactly what each extraction finds reading them itself.

#include "extract/colormatch.h"
#include "extract/dominantcolors.h"
#include "extract/lineextract.h"
#include "extract/markerextract.h"
#include "synthchart.h"

#include <gtest/gtest.h>

#include <map>

using namespace Synth;

namespace {

// A sine about row 200 with an amplitude of 60 pixels, drawn in blue 3 px wide; it is also the
// reference the extracted blue points are checked against.
double CurveA(double x)
{
    return 200 + 60 * std::sin((x - Left) / 70.0);
}

// A straight line whose row falls by 0.1 per pixel rightward, drawn in red 2 px wide.
double CurveB(double x)
{
    return 420 - 0.1 * (x - Left);
}

// Twelve green circles of size 9 sit at x = 90, 132, …, 552, so the first one (reaching to about
// 94.5) lies left of a region starting at x = 100, and the last (to about 556.5) still fits inside
// x < 560.
QImage Chart()
{
    QImage I = Blank();
    DrawFrameAndGrid(I, EvenRows());
    DrawCurve(I, CurveA, QColor(0, 0, 230), 3.0);
    DrawCurve(I, CurveB, QColor(220, 30, 30), 2.0);
    for (int k = 0; k < 12; ++k)
        DrawMarker(I, { 90.0 + 42 * k, 90.0 + 7 * (k % 4) }, 9.0, QColor(0, 150, 0), TShape::Circle);
    return I;
}

// The most common colour of R counted pixel by pixel, the larger value
// among equals.
QRgb MostCommon(const QImage& I, const TRect& R)
{
    // The alpha byte is forced on so one colour is never counted twice under different alphas; the
    // region is half-open, rows Top..Bottom-1 and columns Left..Right-1.
    std::map<QRgb, int> Count;
    for (int y = R.Top; y < R.Bottom; ++y)
        for (int x = R.Left; x < R.Right; ++x)
            ++Count[I.pixel(x, y) | 0xFF000000u];
    // The map iterates in ascending key order and `>=` lets a later key replace an equal count, so
    // ties go to the larger value; N starts at -1 so the first entry is always taken, and an empty
    // region gives 0.
    QRgb Best = 0;
    int N = -1;
    for (const auto& [C, K] : Count)
        if (K >= N) {
            Best = C;
            N = K;
        }
    return Best;
}

TEST(PictureColors, BackgroundIsTheMostCommonColourAmongManyOthers)
{
    // 300 x 300 (every pixel read): thousands of colours once each, and two
    // colours 900 times each, the tie going to the larger value.
    QImage Many(300, 300, QImage::Format_RGB32);
    // Every pixel gets its own value 0xFF100000 + index (at most 89999), all distinct and all
    // above the two repeated colours, so none of them reaches a count of 2.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            Many.setPixel(x, y, 0xFF100000u + uint32_t(y * 300 + x));
    // 900 pixels fill rows 10–12 with (0,0,1) and rows 200–202 with (0,0,2): equal counts, while
    // the region with rows 0..99 holds only the first.
    for (int i = 0; i < 900; ++i) {
        Many.setPixel(i % 300, 10 + i / 300, qRgb(0, 0, 1));
        Many.setPixel(i % 300, 200 + i / 300, qRgb(0, 0, 2));
    }
    // A noisy chart: the paper's colour is no longer one value everywhere.
    const QImage Noisy = NoisyBlurred(Chart()).convertToFormat(QImage::Format_RGB32);
    struct TCase
    {
        const char* Name;
        QImage Picture;
        TRect Region;
        QRgb Expected;
    };
    // The noisy case's expectation comes from the pixel-by-pixel reference count itself.
    const TCase Cases[] = {
        { "tie among thousands", Many, { 0, 0, 300, 300 }, qRgb(0, 0, 2) },
        { "region holding one of the two", Many, { 0, 0, 300, 100 }, qRgb(0, 0, 1) },
        { "chart", Chart(), { 0, 0, 400, 400 }, qRgb(255, 255, 255) },
        { "noisy chart", Noisy, { 100, 100, 500, 400 }, MostCommon(Noisy, { 100, 100, 500, 400 }) },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(Extract::BackgroundColor(C.Picture, C.Region), C.Expected);
        EXPECT_EQ(Extract::ReadPictureColors(C.Picture, C.Region).Background, C.Expected);
    }
}

TEST(PictureColors, ReadColorsAreThePaperAndTheInks)
{
    const QImage I = Chart();
    const Extract::TPictureColors C = Extract::ReadPictureColors(I, { 0, 0, Width, Height });
    EXPECT_EQ(C.Background, qRgb(255, 255, 255));
    std::vector<QRgb> Expected;
    // The other colours must be exactly the eight dominant colours, in the same order.
    for (TColor D : Extract::DominantColors(I, 8))
        Expected.push_back(qRgb(ColorRed(D), ColorGreen(D), ColorBlue(D)));
    EXPECT_EQ(C.Others, Expected);
    // Anti-aliasing and palette reduction may shift an ink slightly, so a nearby colour counts as
    // a match.
    auto Has = [&](QRgb Ink) {
        for (QRgb O : C.Others)
            if (Extract::LabDistance(O, Ink) < 6.0)
                return true;
        return false;
    };
    EXPECT_TRUE(Has(qRgb(0, 0, 230)));
    EXPECT_TRUE(Has(qRgb(220, 30, 30)));
    EXPECT_TRUE(Has(qRgb(0, 150, 0)));
}

TEST(PictureColors, ColoursReadOnceGiveTheSamePointsAsReadByEachExtraction)
{
    const QImage I = Chart();
    const TRect Regions[] = { { 0, 0, Width, Height }, { 100, 30, 560, 430 } };
    for (const TRect& Region : Regions) {
        SCOPED_TRACE(Region.Left);
        // Read once for the region, as apply does for all its recipes.
        const Extract::TPictureColors Colors = Extract::ReadPictureColors(I, Region);
        const std::pair<QColor, TCurve> Curves[]
            = { { QColor(0, 0, 230), CurveA }, { QColor(220, 30, 30), CurveB } };
        for (const auto& [Ink, F] : Curves) {
            Extract::TLineOptions O;
            O.Color = RGBColor(Ink.red(), Ink.green(), Ink.blue());
            O.Region = Region;
            const std::vector<TPointF> Fresh = Extract::ExtractLine(I, O);
            O.Colors = Colors;
            const std::vector<TPointF> Reused = Extract::ExtractLine(I, O);
            ASSERT_GT(Fresh.size(), 300u);
            EXPECT_EQ(Reused, Fresh);
            // And they lie on the drawn curve.
            for (const TPointF& P : Fresh)
                ASSERT_LT(NormalDistance(F, P), 0.5) << P.x << " " << P.y;
        }
        Extract::TMarkerOptions M;
        M.Color = RGBColor(0, 150, 0);
        M.Region = Region;
        const std::vector<TPointF> Fresh = Extract::ExtractMarkers(I, M);
        M.Colors = Colors;
        const std::vector<TPointF> Reused = Extract::ExtractMarkers(I, M);
        // The second region, starting at x = 100, leaves out the circle at x = 90.
        EXPECT_EQ(Fresh.size(), Region.Left == 0 ? 12u : 11u);
        EXPECT_EQ(Reused, Fresh);
    }
}

} // namespace

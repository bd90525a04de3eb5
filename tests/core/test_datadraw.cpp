#include "core/datadraw.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr TColor White = RGBColor(255, 255, 255);
constexpr TColor Blue = RGBColor(0, 0, 255);
constexpr TColor Red = RGBColor(255, 0, 0);

TColor At(const QImage& I, int x, int y)
{
    return TColor(I.pixel(x, y) & 0xFFFFFFu);
}

// A picture with a different colour in every pixel, none of them white.
QImage MakePicture(int W, int H)
{
    QImage P(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            P.setPixel(x, y, 0xFF000000u | RGBColor(uint8_t(x * 3), uint8_t(y * 5), 77));
    return P;
}

// The canvas as the rules describe it, pixel by pixel, with no clipping
// shortcuts: what the renderer's image must equal.
struct TModel
{
    int W;
    int H;
    std::vector<TColor> Px;

    TModel(int AW, int AH, TColor C = White)
        : W(AW)
        , H(AH)
        , Px(size_t(AW) * size_t(AH), C)
    { }
    explicit TModel(const QImage& I)
        : TModel(I.width(), I.height())
    {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                Set(x, y, At(I, x, y));
    }

    TColor Get(int x, int y) const { return Px[size_t(y) * size_t(W) + size_t(x)]; }
    void Set(int64_t x, int64_t y, TColor C)
    {
        if (x >= 0 && x < W && y >= 0 && y < H)
            Px[size_t(y) * size_t(W) + size_t(x)] = C;
    }
    void Cross(TPoint P, TColor C)
    {
        for (int d = -3; d <= 3; ++d) {
            Set(int64_t(P.x) + d, P.y, C);
            Set(P.x, int64_t(P.y) + d, C);
        }
    }
    // The classic error-term loop over every step, end pixel left out.
    void Line(int64_t x0, int64_t y0, int64_t x1, int64_t y1, TColor C)
    {
        const int64_t adx = std::llabs(x1 - x0), ady = std::llabs(y1 - y0);
        const int64_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
        if (adx >= ady) {
            int64_t D = 2 * ady - adx, y = y0;
            for (int64_t i = 0; i < adx; ++i) {
                Set(x0 + sx * i, y, C);
                if (D > 0) {
                    y += sy;
                    D -= 2 * adx;
                }
                D += 2 * ady;
            }
        } else {
            int64_t D = 2 * adx - ady, x = x0;
            for (int64_t i = 0; i < ady; ++i) {
                Set(x, y0 + sy * i, C);
                if (D > 0) {
                    x += sx;
                    D -= 2 * ady;
                }
                D += 2 * adx;
            }
        }
    }
    // The two axis lines of a complete calibration, end points as the
    // renderer computes and rounds them.
    void Axes(const TDataInput& In)
    {
        const double ox = In.Origin.x, oy = In.Origin.y, a = In.Alpha;
        const double t = std::tan(-a), u = std::tan(a);
        Line(0, int64_t(std::nearbyint(oy - t * ox)), W, int64_t(std::nearbyint(oy + t * (W - ox))), Red);
        Line(int64_t(std::nearbyint(ox - u * oy)), 0, int64_t(std::nearbyint(ox + u * (H - oy))), H, Red);
    }
};

::testing::AssertionResult SameImage(const QImage& I, const TModel& M)
{
    if (I.width() != M.W || I.height() != M.H)
        return ::testing::AssertionFailure()
            << "size " << I.width() << "x" << I.height() << ", expected " << M.W << "x" << M.H;
    int Bad = 0;
    std::string First;
    for (int y = 0; y < M.H; ++y)
        for (int x = 0; x < M.W; ++x)
            if (At(I, x, y) != M.Get(x, y) && Bad++ < 5)
                First += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
    if (Bad)
        return ::testing::AssertionFailure() << Bad << " pixels differ, first at" << First;
    return ::testing::AssertionSuccess();
}

// A renderer over an input, on a screen of the same size as its bounds.
struct TRig
{
    TDataInput Input;
    TImageTarget Screen;
    QImage Picture;
    std::unique_ptr<TDataDraw> Draw;

    TRig(int W, int H, bool WithPicture = false)
        : Screen(W, H)
    {
        Draw = std::make_unique<TDataDraw>(&Input, &Screen, TRect { 0, 0, W, H });
        if (WithPicture) {
            Picture = MakePicture(W, H);
            Draw->OnDrawBackground = [this](TObject*, QImage& Canvas, const TRect& R) {
                QPainter P(&Canvas);
                P.drawImage(QPoint(R.Left, R.Top), Picture);
            };
        }
    }
    void Calibrate(TPoint O, TPoint X, TPoint Y)
    {
        Input.SetOrigin(O);
        Input.SetPointX(X);
        Input.SetPointY(Y);
        Input.SetScaleX(1);
        Input.SetScaleY(1);
    }
    TModel Base() const { return Picture.isNull() ? TModel(Screen.Width, Screen.Height) : TModel(Picture); }
};

// ---- construction and palette ----

TEST(DataDraw, ConstructorLinksAndDrawsNothing)
{
    TDataInput Input;
    TImageTarget Screen(20, 20);
    TDataDraw Draw(&Input, &Screen, { 0, 0, 20, 20 });
    EXPECT_EQ(Input.Draw, &Draw);
    EXPECT_EQ(Draw.Input, &Input);
    EXPECT_EQ(Draw.Target, &Screen);
    EXPECT_EQ(Draw.Bounds, (TRect { 0, 0, 20, 20 }));
    EXPECT_TRUE(Draw.Buffer.isNull());
    EXPECT_EQ(Screen.ShowCount, 0);
    EXPECT_EQ(Draw.SelSeries, -1);
    EXPECT_EQ(Draw.SelFirst, -1);
    EXPECT_EQ(Draw.SelLast, -1);
    EXPECT_FALSE(Draw.OnDrawBackground);
    EXPECT_FALSE(Draw.OnDrawForeground);
}

TEST(DataDraw, PaletteInOrder)
{
    const TColor Expected[8]
        = { RGBColor(255, 0, 0), RGBColor(0, 128, 255), RGBColor(0, 192, 0), RGBColor(254, 224, 2),
              RGBColor(128, 0, 255), RGBColor(255, 0, 128), RGBColor(0, 192, 255), RGBColor(255, 128, 0) };
    TDataInput Input;
    TDataDraw Draw(&Input, nullptr, {});
    ASSERT_EQ(Draw.ColorCount(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(Draw.GetColor(i), Expected[i]) << i;
        EXPECT_EQ(Draw.Colors[size_t(i)], Expected[i]) << i;
    }
    EXPECT_EQ(Draw.GetColor(8), Expected[0]);
    EXPECT_EQ(Draw.GetColor(-1), Expected[7]);
}

TEST(DataDraw, DestructorUnlinksAndWithdrawsTheBuffer)
{
    TDataInput Input;
    TImageTarget Screen(10, 10);
    auto Draw = std::make_unique<TDataDraw>(&Input, &Screen, TRect { 0, 0, 10, 10 });
    Draw->Redraw();
    EXPECT_EQ(Screen.View.Buffer, &Draw->Buffer);
    Draw.reset();
    EXPECT_EQ(Input.Draw, nullptr);
    EXPECT_EQ(Screen.View.Buffer, nullptr);
    Input.SetOrigin({ 1, 1 }); // must not reach the renderer that is gone
}

// ---- crosses ----

struct TCrossCase
{
    TPoint P;
};

class CrossPixels : public ::testing::TestWithParam<TCrossCase>
{
};

TEST_P(CrossPixels, SevenBySevenEndPixelsLeftOut)
{
    TRig R(24, 20);
    R.Input.AddSeries()->AddPoint(GetParam().P.x, GetParam().P.y);
    TModel M(24, 20);
    M.Cross(GetParam().P, R.Draw->GetColor(0));
    EXPECT_TRUE(SameImage(R.Draw->Buffer, M));
    EXPECT_TRUE(SameImage(R.Screen.Image(), M));
}

INSTANTIATE_TEST_SUITE_P(Points, CrossPixels,
    ::testing::Values(TCrossCase { { 10, 10 } }, TCrossCase { { 0, 0 } }, TCrossCase { { 23, 19 } },
        TCrossCase { { -3, 5 } }, TCrossCase { { 26, 5 } }, TCrossCase { { 5, -4 } },
        TCrossCase { { 2147483647, 10 } }, TCrossCase { { -2147483647 - 1, -2147483647 - 1 } }));

TEST(DataDraw, CrossAtTenTenByHand)
{
    TRig R(24, 20);
    R.Input.AddSeries()->AddPoint(10, 10);
    const QImage& B = R.Draw->Buffer;
    const TColor C = R.Draw->GetColor(0);
    for (int x = 0; x < 24; ++x)
        EXPECT_EQ(At(B, x, 10), x >= 7 && x <= 13 ? C : White) << x;
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(At(B, 10, y), y >= 7 && y <= 13 ? C : White) << y;
    EXPECT_EQ(At(B, 11, 11), White);
}

TEST(DataDraw, DrawCrossPaintsOnTheBuffer)
{
    TRig R(20, 20);
    R.Draw->Redraw();
    R.Draw->DrawCross({ 5, 6 }, RGBColor(1, 2, 3));
    TModel M(20, 20);
    M.Cross({ 5, 6 }, RGBColor(1, 2, 3));
    EXPECT_TRUE(SameImage(R.Draw->Buffer, M));
}

// ---- marks, axis lines and series ----

TEST(DataDraw, OnlyTheOriginShowsPictureAndOneBlueCross)
{
    TRig R(60, 40, true);
    R.Input.SetOrigin({ 20, 15 });
    TModel M = R.Base();
    M.Cross({ 20, 15 }, Blue);
    EXPECT_TRUE(SameImage(R.Draw->Buffer, M));
    EXPECT_TRUE(SameImage(R.Screen.Image(), M));
}

TEST(DataDraw, AxisLinesAtAlphaZeroAreTheOriginRowAndColumn)
{
    TRig R(90, 70, true);
    R.Calibrate({ 30, 40 }, { 80, 40 }, { 30, 10 });
    ASSERT_EQ(R.Input.Alpha, 0.0);
    R.Input.AddSeries()->AddPoint(30, 60); // on the red column
    const TColor S0 = R.Draw->GetColor(0);

    // Layered by hand: blue marks, then the red row and column, then the series.
    TModel M = R.Base();
    M.Cross({ 30, 40 }, Blue);
    M.Cross({ 80, 40 }, Blue);
    M.Cross({ 30, 10 }, Blue);
    for (int x = 0; x < 90; ++x)
        M.Set(x, 40, Red);
    for (int y = 0; y < 70; ++y)
        M.Set(30, y, Red);
    M.Cross({ 30, 60 }, S0);
    EXPECT_TRUE(SameImage(R.Draw->Buffer, M));

    const QImage& B = R.Draw->Buffer;
    EXPECT_EQ(At(B, 80, 39), Blue); // a mark's arm off the lines stays blue
    EXPECT_EQ(At(B, 83, 40), Red); // red over the blue mark
    EXPECT_EQ(At(B, 27, 10), Blue);
    EXPECT_EQ(At(B, 30, 10), Red);
    EXPECT_EQ(At(B, 30, 58), S0); // the series cross over the red line
    EXPECT_EQ(At(B, 30, 66), Red);
    EXPECT_EQ(At(B, 89, 40), Red); // the whole width and height
    EXPECT_EQ(At(B, 30, 69), Red);
}

TEST(DataDraw, AffineMappingDrawsTheYAxisThroughItsPoint)
{
    TRig R(90, 70);
    // The Y axis point leans 20 px right over 40 px up: half a pixel per row.
    R.Calibrate({ 30, 50 }, { 80, 50 }, { 50, 10 });
    R.Input.SetMapping(TMapping::Affine);
    const QImage& B = R.Draw->Buffer;
    // The line runs from (55, 0) through (50, 10) and the origin to (20, 70).
    EXPECT_EQ(At(B, 55, 0), Red);
    EXPECT_EQ(At(B, 50, 10), Red);
    EXPECT_EQ(At(B, 40, 30), Red);
    EXPECT_EQ(At(B, 35, 40), Red);
    EXPECT_NE(At(B, 30, 10), Red) << "no square Y axis any more";
    // Back to the turned mapping: the Y axis is the origin's column again.
    R.Input.SetMapping(TMapping::Turned);
    EXPECT_EQ(At(B, 30, 10), Red);
    EXPECT_NE(At(B, 40, 30), Red);
}

TEST(DataDraw, TurnedAxisFollowsTheLineRules)
{
    // tan(Alpha) is exactly 0.25 here, so the perpendicular starts at x 62.5
    // and ends at x 137.5: halves go to the even neighbour.
    TRig R(400, 300);
    R.Calibrate({ 100, 150 }, { 300, 100 }, { 140, 10 });
    ASSERT_EQ(std::tan(R.Input.Alpha), 0.25);
    TModel M(400, 300);
    M.Cross({ 100, 150 }, Blue);
    M.Cross({ 300, 100 }, Blue);
    M.Cross({ 140, 10 }, Blue);
    M.Axes(R.Input);
    EXPECT_TRUE(SameImage(R.Draw->Buffer, M));

    const QImage& B = R.Draw->Buffer;
    // X axis from (0, 175) to (400, 75): one pixel up every four columns,
    // the halfway column staying on the start's row.
    EXPECT_EQ(At(B, 0, 175), Red);
    EXPECT_EQ(At(B, 2, 175), Red);
    EXPECT_EQ(At(B, 3, 174), Red);
    EXPECT_EQ(At(B, 100, 150), Red);
    EXPECT_EQ(At(B, 399, 75), Red);
    // Perpendicular from (62, 0) to (138, 300).
    EXPECT_EQ(At(B, 62, 0), Red);
    EXPECT_EQ(At(B, 63, 0), White);
    EXPECT_EQ(At(B, 138, 299), Red); // 76 columns over 300 rows: 75.8 rounds to 76
    EXPECT_EQ(At(B, 137, 299), White);
    EXPECT_EQ(At(B, 100, 150), Red);
}

struct TAxisCase
{
    const char* Name;
    TPoint Origin, PointX, PointY;
    int W, H;
};

void PrintTo(const TAxisCase& C, std::ostream* Os)
{
    *Os << C.Name;
}

class AxisAgainstSteppedLines : public ::testing::TestWithParam<TAxisCase>
{
};

// The renderer visits only the pixels inside the image; the model steps
// every pixel of the same lines.
TEST_P(AxisAgainstSteppedLines, SamePixels)
{
    const TAxisCase& C = GetParam();
    TRig R(C.W, C.H);
    R.Calibrate(C.Origin, C.PointX, C.PointY);
    TModel M(C.W, C.H);
    M.Cross(C.Origin, Blue);
    M.Cross(C.PointX, Blue);
    M.Cross(C.PointY, Blue);
    M.Axes(R.Input);
    EXPECT_TRUE(SameImage(R.Draw->Buffer, M));
}

INSTANTIATE_TEST_SUITE_P(Cases, AxisAgainstSteppedLines,
    ::testing::Values(TAxisCase { "Gentle", { 50, 60 }, { 150, 40 }, { 45, 5 }, 200, 120 },
        TAxisCase { "FortyFive", { 60, 60 }, { 100, 20 }, { 20, 20 }, 130, 110 },
        TAxisCase { "PointingLeft", { 150, 50 }, { 20, 57 }, { 152, 110 }, 180, 100 },
        TAxisCase { "Steep", { 70, 40 }, { 72, -300 }, { 0, 40 }, 140, 90 },
        TAxisCase { "VerySteep", { 100, 50 }, { 101, -20000 }, { 0, 50 }, 200, 100 },
        TAxisCase { "OriginOutside", { -500, 900 }, { 400, 100 }, { -600, 500 }, 160, 120 },
        TAxisCase { "VerticalXAxisFallsBackToZero", { 40, 30 }, { 40, 5 }, { 10, 30 }, 80, 60 }),
    [](const auto& I) { return std::string(I.param.Name); });

TEST(DataDraw, AlmostVerticalAxisFarOutsideIsClippedFast)
{
    // tan(Alpha) near 2e9: the X axis ends ~1e12 pixels away, beyond what is
    // stepped exactly, so it is cut down first; the perpendicular is almost
    // the origin row. Each row away from the origin has one red pixel next
    // to the origin column.
    TRig R(1000, 50);
    R.Calibrate({ 700, 25 }, { 701, 25 - 2000000000 }, { 0, 25 });
    ASSERT_GT(std::fabs(std::tan(R.Input.Alpha)), 1e9);
    const QImage& B = R.Draw->Buffer;
    for (int y = 0; y < 50; ++y) {
        if (y >= 21 && y <= 29)
            continue; // the origin's mark and the perpendicular
        int Count = 0, Where = -1;
        for (int x = 0; x < 1000; ++x)
            if (At(B, x, y) == Red) {
                ++Count;
                Where = x;
            }
        EXPECT_EQ(Count, 1) << y;
        EXPECT_LE(std::abs(Where - 700), 1) << y;
    }
}

TEST(DataDraw, NinthSeriesTakesTheFirstColour)
{
    TRig R(200, 20);
    for (int i = 0; i < 9; ++i)
        R.Input.AddSeries()->AddPoint(10 + 20 * i, 10);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(At(R.Draw->Buffer, 10 + 20 * i, 10), R.Draw->Colors[size_t(i % 8)]) << i;
    EXPECT_EQ(At(R.Draw->Buffer, 170, 10), Red);
}

TEST(DataDraw, LaterSeriesOverEarlierOnes)
{
    TRig R(30, 30);
    R.Input.AddSeries()->AddPoint(10, 10);
    R.Input.AddSeries()->AddPoint(12, 10);
    TModel M(30, 30);
    M.Cross({ 10, 10 }, R.Draw->GetColor(0));
    M.Cross({ 12, 10 }, R.Draw->GetColor(1));
    EXPECT_TRUE(SameImage(R.Draw->Buffer, M));
}

// ---- buffer, events, painting ----

TEST(DataDraw, ShrinkingRebuildsAWhiteBufferBeforeTheBackground)
{
    TRig R(100, 80);
    int Calls = 0;
    R.Draw->OnDrawBackground = [&](TObject* Sender, QImage& Canvas, const TRect& Rect) {
        ++Calls;
        EXPECT_EQ(Sender, R.Draw.get());
        EXPECT_EQ(Rect, (TRect { 0, 0, Canvas.width(), Canvas.height() }));
        EXPECT_TRUE(SameImage(Canvas, TModel(Canvas.width(), Canvas.height())))
            << "not white before the picture";
        Canvas.fill(0xFF102030u);
    };
    R.Draw->SetBounds({ 0, 0, 100, 80 });
    R.Draw->SetBounds({ 0, 0, 50, 40 });
    R.Draw->Redraw(); // the same size again: the old image is whitened too
    EXPECT_EQ(Calls, 3);
    EXPECT_EQ(R.Draw->Buffer.size(), QSize(50, 40));
    EXPECT_EQ(At(R.Draw->Buffer, 49, 39), RGBColor(0x10, 0x20, 0x30));
}

TEST(DataDraw, OpaqueBackgroundGivesTheSameImage)
{
    TRig Plain(120, 90, true), Quick(120, 90, true);
    Quick.Draw->BackgroundOpaque = true;
    for (TRig* R : { &Plain, &Quick }) {
        R->Calibrate({ 20, 70 }, { 110, 60 }, { 25, 5 });
        R->Input.AddSeries()->AddPoint(60, 30);
        R->Draw->SetBounds({ 0, 0, 100, 80 }); // shrink: the picture still covers it
    }
    TModel M(Plain.Draw->Buffer);
    EXPECT_TRUE(SameImage(Quick.Draw->Buffer, M));
    EXPECT_NE(M.Get(60, 30), White);
}

TEST(DataDraw, ForegroundComesAfterThePoints)
{
    TRig R(30, 30);
    R.Input.AddSeries();
    int Calls = 0;
    R.Draw->OnDrawForeground = [&](TObject*, QImage& Canvas, const TRect& Rect) {
        ++Calls;
        EXPECT_EQ(Rect, (TRect { 0, 0, 30, 30 }));
        EXPECT_EQ(At(Canvas, 10, 10), R.Draw->GetColor(0));
        Canvas.setPixel(0, 0, 0xFF000000u);
    };
    R.Input.GetSeries(0)->AddPoint(10, 10);
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(At(R.Screen.Image(), 0, 0), 0u);
}

TEST(DataDraw, PaintShowsTheBufferAtTheBoundsWithoutCopyingIt)
{
    TDataInput Input;
    TImageTarget Screen(40, 40, RGBColor(9, 9, 9));
    TDataDraw Draw(&Input, &Screen, { 5, 7, 25, 27 });
    Input.AddSeries()->AddPoint(0, 0);
    EXPECT_EQ(Screen.View.Buffer, &Draw.Buffer);
    EXPECT_EQ(Screen.View.TopLeft, (TPoint { 5, 7 }));
    TModel M(40, 40, RGBColor(9, 9, 9));
    for (int y = 7; y < 27; ++y)
        for (int x = 5; x < 25; ++x)
            M.Set(x, y, White);
    for (int d = 0; d <= 3; ++d) {
        M.Set(5 + d, 7, Draw.GetColor(0));
        M.Set(5, 7 + d, Draw.GetColor(0));
    }
    EXPECT_TRUE(SameImage(Screen.Image(), M));
}

TEST(DataDraw, WithoutTargetNothingIsPainted)
{
    TDataInput Input;
    TDataDraw Draw(&Input, nullptr, { 0, 0, 20, 20 });
    Input.AddSeries()->AddPoint(3, 3);
    Draw.Paint();
    Draw.SetSelection(0, 0, 0);
    EXPECT_EQ(Draw.SelSeries, 0);
    EXPECT_EQ(At(Draw.Buffer, 3, 3), Draw.GetColor(0));
}

TEST(DataDraw, WithoutInputRedrawDoesNothing)
{
    TImageTarget Screen(10, 10);
    TDataDraw Draw(nullptr, &Screen, { 0, 0, 10, 10 });
    Draw.Redraw();
    EXPECT_TRUE(Draw.Buffer.isNull());
    EXPECT_EQ(Screen.ShowCount, 0);
}

TEST(DataDraw, EmptyOrInvertedBoundsGiveAnEmptyBuffer)
{
    TRig R(10, 10);
    bool Called = false;
    R.Draw->OnDrawBackground = [&](TObject*, QImage&, const TRect&) { Called = true; };
    for (const TRect& B : { TRect { 0, 0, 0, 0 }, TRect { 5, 5, 2, 9 }, TRect { 0, 0, 10, -3 } }) {
        R.Draw->SetBounds(B);
        EXPECT_TRUE(R.Draw->Buffer.isNull());
    }
    EXPECT_FALSE(Called);
    EXPECT_TRUE(SameImage(R.Screen.Image(), TModel(10, 10, R.Screen.Background)));
}

TEST(DataDraw, ComposePaintsOnlyTheExposedArea)
{
    TRig R(50, 40, true);
    R.Input.AddSeries()->AddPoint(20, 20);
    R.Draw->SetSelection(0, 0, 0); // square 14..25 in both directions
    QImage Full = R.Screen.Image();
    QImage Part(50, 40, QImage::Format_RGB32);
    Part.fill(0xFF000000u);
    {
        QPainter P(&Part);
        R.Screen.View.Compose(P, { 10, 12, 22, 30 });
    }
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
            const bool Inside = x >= 10 && x < 22 && y >= 12 && y < 30;
            ASSERT_EQ(At(Part, x, y), Inside ? At(Full, x, y) : 0u) << x << "," << y;
        }
}

// ---- selection ----

struct TSelCase
{
    int Series, First, Last;
    int ExpSeries, ExpFirst, ExpLast;
    std::vector<int> Marked; // point indices of the selected series
};

class Selection : public ::testing::TestWithParam<TSelCase>
{
};

TEST_P(Selection, ClampsAndMarks)
{
    const TSelCase& C = GetParam();
    TRig R(100, 100);
    TDataSet* S0 = R.Input.AddSeries();
    for (int i = 0; i < 4; ++i)
        S0->AddPoint(10 + 20 * i, 20);
    TDataSet* S1 = R.Input.AddSeries();
    S1->AddPoint(30, 70);
    S1->AddPoint(60, 70);
    R.Screen.InvertRect({ 0, 0, 3, 3 }); // a stale mark the new paint removes
    const int Shown = R.Screen.ShowCount;

    R.Draw->SetSelection(C.Series, C.First, C.Last);
    EXPECT_EQ(R.Draw->SelSeries, C.ExpSeries);
    EXPECT_EQ(R.Draw->SelFirst, C.ExpFirst);
    EXPECT_EQ(R.Draw->SelLast, C.ExpLast);
    EXPECT_EQ(R.Screen.ShowCount, Shown + 1);
    std::vector<TRect> Expected;
    for (int j : C.Marked)
        Expected.push_back(TDataDraw::MarkRect(R.Input.GetSeries(C.ExpSeries)->GetPoint(j)));
    EXPECT_EQ(R.Screen.View.Marks, Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Selection,
    ::testing::Values(TSelCase { 0, -5, 1000, 0, 0, 3, { 0, 1, 2, 3 } }, TSelCase { 0, 3, 1, 0, 3, 1, {} },
        TSelCase { 7, 0, 0, -1, -1, -1, {} }, TSelCase { -1, -1, -1, -1, -1, -1, {} },
        TSelCase { 2, 0, 0, -1, -1, -1, {} }, TSelCase { 1, 1, 1, 1, 1, 1, { 1 } },
        TSelCase { 0, 1, 2, 0, 1, 2, { 1, 2 } }, TSelCase { 0, 2, -4, 0, 2, -4, {} }));

// Where the highlight of the square from (L, T) to (R, B), exclusive, puts
// its dark frame (1) and its light one (2); 0 elsewhere.
int RingAt(int x, int y, int L, int T, int R, int B)
{
    const auto OnEdge = [&](int l, int t, int r, int b) {
        return x >= l && x < r && y >= t && y < b && (x == l || x == r - 1 || y == t || y == b - 1);
    };
    return OnEdge(L, T, R, B) ? 1 : OnEdge(L + 1, T + 1, R - 1, B - 1) ? 2 : 0;
}

TColor WithRing(TColor Under, int Ring)
{
    return Ring == 1 ? RGBColor(0, 0, 0) : Ring == 2 ? RGBColor(255, 255, 255) : Under;
}

TEST(DataDraw, HighlightIsATwoToneFrameTwelveByTwelve)
{
    TRig R(40, 40, true);
    R.Input.AddSeries()->AddPoint(10, 10);
    const QImage Plain = R.Screen.Image();
    R.Draw->SetSelection(0, 0, 0);
    const QImage Lit = R.Screen.Image();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(At(Lit, x, y), WithRing(At(Plain, x, y), RingAt(x, y, 4, 4, 16, 16))) << x << "," << y;
    EXPECT_TRUE(SameImage(R.Draw->Buffer, TModel(Plain))) << "the highlight never touches the buffer";
}

// Squares that overlap each show their frames, the later over the earlier;
// the point's mark inside stays as drawn. The next paint of the buffer
// removes them.
TEST(DataDraw, OverlappingHighlightsEachShowTheirFrames)
{
    TRig R(40, 40, true);
    TDataSet* S = R.Input.AddSeries();
    S->AddPoint(10, 10);
    S->AddPoint(14, 12);
    S->AddPoint(10, 10); // same square again
    const QImage Plain = R.Screen.Image();

    R.Draw->SetSelection(0, 0, 2);
    TModel M(Plain);
    for (const TPoint C : { TPoint { 10, 10 }, TPoint { 14, 12 }, TPoint { 10, 10 } })
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                M.Set(x, y, WithRing(M.Get(x, y), RingAt(x, y, C.x - 6, C.y - 6, C.x + 6, C.y + 6)));
    EXPECT_TRUE(SameImage(R.Screen.Image(), M));

    R.Draw->SetSelection(-1, -1, -1);
    EXPECT_TRUE(SameImage(R.Screen.Image(), TModel(Plain)));
}

// The highlight stands out on any picture: on black, on white, on mid-grey
// (where an inverted square is the same grey) and on a red curve, some
// pixel of the square's edge differs strongly from what lies under it.
TEST(DataDraw, HighlightStandsOutOnAnyBackground)
{
    const auto Apart = [](QRgb A, QRgb B) {
        return std::hypot(
            double(qRed(A)) - qRed(B), double(qGreen(A)) - qGreen(B), double(qBlue(A)) - qBlue(B));
    };
    struct TCase
    {
        const char* What;
        QColor Ground;
        bool RedCurve;
    };
    for (const TCase& C : { TCase { "black", Qt::black, false }, TCase { "white", Qt::white, false },
             TCase { "mid-grey", QColor(128, 128, 128), false }, TCase { "red curve", Qt::white, true } }) {
        SCOPED_TRACE(C.What);
        TDataInput Input;
        TImageTarget Screen(60, 60);
        TDataDraw Draw(&Input, &Screen, { 0, 0, 60, 60 });
        QImage Picture(60, 60, QImage::Format_RGB32);
        Picture.fill(C.Ground);
        if (C.RedCurve) {
            // A thick red band through the point, wider than the square.
            QPainter P(&Picture);
            P.fillRect(QRect(0, 20, 60, 20), QColor(220, 0, 0));
        }
        Draw.OnDrawBackground = [&Picture](TObject*, QImage& Canvas, const TRect& R) {
            QPainter P(&Canvas);
            P.drawImage(QPoint(R.Left, R.Top), Picture);
        };
        Input.AddSeries()->AddPoint(30, 30);
        Draw.Redraw();
        Draw.SetSelection(0, 0, 0);
        const QImage Lit = Screen.Image();
        // Every side of the square's edge, seen against the picture there.
        for (const TRect Side : { TRect { 24, 24, 36, 26 }, TRect { 24, 34, 36, 36 },
                 TRect { 24, 24, 26, 36 }, TRect { 34, 24, 36, 36 } }) {
            double Best = 0;
            for (int y = Side.Top; y < Side.Bottom; ++y)
                for (int x = Side.Left; x < Side.Right; ++x)
                    Best = std::max(Best, Apart(Lit.pixel(x, y), Picture.pixel(x, y)));
            EXPECT_GE(Best, 200) << Side.Left << "," << Side.Top;
        }
    }
}

TEST(DataDraw, MarkSquareAtTheEdgesOfTheRange)
{
    EXPECT_EQ(TDataDraw::MarkRect({ 10, 10 }), (TRect { 4, 4, 16, 16 }));
    EXPECT_EQ(TDataDraw::MarkRect({ 2147483647, -2147483647 - 1 }),
        (TRect { 2147483641, -2147483647 - 1, 2147483647, -2147483642 }));
}

TEST(DataDraw, AChangeOfAPointRemovesTheHighlight)
{
    TRig R(40, 40, true);
    TDataSet* S = R.Input.AddSeries();
    S->AddPoint(10, 10);
    S->AddPoint(25, 25);
    R.Draw->SetSelection(0, 0, 1);
    ASSERT_EQ(R.Screen.View.Marks.size(), 2u);

    S->AddPoint(30, 12);
    EXPECT_TRUE(R.Screen.View.Marks.empty());
    TModel M = R.Base();
    M.Cross({ 10, 10 }, R.Draw->GetColor(0));
    M.Cross({ 25, 25 }, R.Draw->GetColor(0));
    M.Cross({ 30, 12 }, R.Draw->GetColor(0));
    EXPECT_TRUE(SameImage(R.Screen.Image(), M));
}

TEST(DataDraw, PaintSelectionSurvivesPointsDeletedSinceTheSelection)
{
    TRig R(40, 40);
    TDataSet* S = R.Input.AddSeries();
    for (int i = 0; i < 4; ++i)
        S->AddPoint(5 + 8 * i, 20);
    R.Draw->SetSelection(0, 0, 3);
    S->DeletePoints(1, 3);
    R.Draw->PaintSelection();
    EXPECT_EQ(R.Screen.View.Marks, std::vector<TRect> { TDataDraw::MarkRect({ 5, 20 }) });
}

} // namespace

// ---- a point left out while it is dragged ----

namespace {

struct THideCase
{
    const char* Name;
    int Series, Index; // the point left out
};

// On a 60 x 50 picture calibrated with the origin at (10, 40), so that the
// red row y = 40 and column x = 10 cross the picture: series 0 holds
// (30, 40) on the red row, (1, 2) at the corner, (20.5, 20.5) (drawn at
// (20, 20), halves to even) and (45, 20); series 1 holds (33, 41), whose
// cross overlaps the first one's, and (45, 20) again, over series 0's.
const THideCase HideCases[] = {
    { "on the axis row, a neighbour overlapping", 0, 0 },
    { "at the corner, its cross cut by the edges", 0, 1 },
    { "at an exact position between pixels", 0, 2 },
    { "under a later series' point at the same place", 0, 3 },
    { "over an earlier series' point at the same place", 1, 1 },
    { "the overlapping neighbour itself", 1, 0 },
};

class HidePoint : public ::testing::TestWithParam<THideCase>
{
};

TEST_P(HidePoint, TheImageIsTheSameAsDrawnWithoutThePoint)
{
    const THideCase& C = GetParam();
    TRig R(60, 50, true);
    R.Calibrate({ 10, 40 }, { 50, 40 }, { 10, 5 });
    const std::vector<std::vector<TPointF>> Points
        = { { { 30, 40 }, { 1, 2 }, { 20.5, 20.5 }, { 45, 20 } }, { { 33, 41 }, { 45, 20 } } };
    for (const auto& S : Points) {
        TDataSet* D = R.Input.AddSeries();
        for (const TPointF& P : S)
            D->AddPoint(P.x, P.y);
    }
    // Layered by hand: the picture, the blue marks, the red row and column,
    // then every cross but the one left out.
    auto Expected = [&](bool WithHidden) {
        TModel M = R.Base();
        for (TPoint P : { TPoint { 10, 40 }, TPoint { 50, 40 }, TPoint { 10, 5 } })
            M.Cross(P, Blue);
        for (int x = 0; x < 60; ++x)
            M.Set(x, 40, Red);
        for (int y = 0; y < 50; ++y)
            M.Set(10, y, Red);
        for (int s = 0; s < 2; ++s)
            for (int i = 0; i < int(Points[size_t(s)].size()); ++i)
                if (WithHidden || !(s == C.Series && i == C.Index))
                    M.Cross(RoundPoint(Points[size_t(s)][size_t(i)]), R.Draw->GetColor(s));
        return M;
    };
    ASSERT_TRUE(SameImage(R.Draw->Buffer, Expected(true)));
    const int Redraws = R.Draw->RedrawCount;
    const int Shown = R.Screen.ShowCount;

    R.Draw->HidePoint(C.Series, C.Index);
    EXPECT_EQ(R.Draw->HiddenSeries(), C.Series);
    EXPECT_EQ(R.Draw->HiddenIndex(), C.Index);
    EXPECT_TRUE(SameImage(R.Draw->Buffer, Expected(false)));
    EXPECT_TRUE(SameImage(R.Screen.Image(), Expected(false)));
    EXPECT_GT(R.Screen.ShowCount, Shown); // the target shows it
    EXPECT_EQ(R.Draw->RedrawCount, Redraws); // without a rebuild
    // A rebuild meanwhile keeps it out.
    R.Draw->Redraw();
    EXPECT_TRUE(SameImage(R.Draw->Buffer, Expected(false)));

    R.Draw->HidePoint(-1, -1);
    EXPECT_EQ(R.Draw->HiddenSeries(), -1);
    EXPECT_TRUE(SameImage(R.Draw->Buffer, Expected(true)));
    EXPECT_TRUE(SameImage(R.Screen.Image(), Expected(true)));
}

INSTANTIATE_TEST_SUITE_P(DataDraw, HidePoint, ::testing::ValuesIn(HideCases),
    [](const ::testing::TestParamInfo<THideCase>& I) { return "case" + std::to_string(I.index); });

TEST(DataDraw, APointLeftOutOnTurnedAxesLeavesEveryLinePixel)
{
    // Both axes lean (the Y axis through its clicked point): a point on
    // each, left out one after the other, leaves exactly the image of a
    // renderer that never had it.
    const std::vector<TPointF> OnLines = { { 60, 47 }, { 33, 30 }, { 40, 49 } };
    auto Make = [&](TRig& R, int Skip) {
        R.Calibrate({ 30, 50 }, { 90, 44 }, { 36, 5 });
        R.Input.SetMapping(TMapping::Affine);
        TDataSet* S = R.Input.AddSeries();
        for (int i = 0; i < int(OnLines.size()); ++i)
            if (i != Skip)
                S->AddPoint(OnLines[size_t(i)].x, OnLines[size_t(i)].y);
    };
    for (int Skip = 0; Skip < int(OnLines.size()); ++Skip) {
        SCOPED_TRACE(Skip);
        TRig A(100, 70, true), B(100, 70, true);
        Make(A, -1);
        Make(B, Skip);
        A.Draw->HidePoint(0, Skip);
        EXPECT_TRUE(SameImage(A.Draw->Buffer, TModel(B.Draw->Buffer)));
        // A line pixel inside the point's square is there.
        const TPoint P = RoundPoint(OnLines[size_t(Skip)]);
        int Lines = 0;
        for (int y = P.y - 3; y <= P.y + 3; ++y)
            for (int x = P.x - 3; x <= P.x + 3; ++x)
                Lines += At(B.Draw->Buffer, x, y) == Red;
        EXPECT_GT(Lines, 0);
    }
}

TEST(DataDraw, HidingMovesFromOnePointToTheNextAndKeepsTheHighlight)
{
    TRig R(40, 40, true);
    TDataSet* S = R.Input.AddSeries();
    S->AddPoint(10, 10);
    S->AddPoint(30, 30);
    R.Draw->SetSelection(0, 1, 1);
    R.Draw->HidePoint(0, 0);
    R.Draw->HidePoint(0, 1);
    TModel M = R.Base();
    M.Cross({ 10, 10 }, R.Draw->GetColor(0));
    EXPECT_TRUE(SameImage(R.Draw->Buffer, M));
    // The highlight square of (30, 30), 24 .. 35 each way, is still shown,
    // over the picture alone.
    const QImage Screen = R.Screen.Image();
    EXPECT_EQ(At(Screen, 30, 30), M.Get(30, 30));
    EXPECT_EQ(At(Screen, 24, 35), RGBColor(0, 0, 0));
    EXPECT_EQ(At(Screen, 25, 33), RGBColor(255, 255, 255));
    EXPECT_EQ(At(Screen, 36, 30), M.Get(36, 30));
    // Points that do not exist leave nothing out.
    R.Draw->HidePoint(0, 5);
    R.Draw->HidePoint(3, 0);
    M.Cross({ 30, 30 }, R.Draw->GetColor(0));
    EXPECT_TRUE(SameImage(R.Draw->Buffer, M));
}

} // namespace

// ---- marker styles ----

namespace {

struct TShapeCase
{
    const char* Name;
    TMarkStyle Style;
    // The pixels of a mark at (10, 10), relative to it, listed by hand.
    std::vector<TPoint> Offsets;
};

TMarkStyle Styled(TMarkShape Shape, int Size, int Width)
{
    TMarkStyle S;
    S.Shape = Shape;
    S.Size = Size;
    S.Width = Width;
    return S;
}

const TShapeCase ShapeCases[] = {
    { "plus5", Styled(TMarkShape::Plus, 5, 1),
        { { -2, 0 }, { -1, 0 }, { 0, 0 }, { 1, 0 }, { 2, 0 }, { 0, -2 }, { 0, -1 }, { 0, 1 }, { 0, 2 } } },
    { "plus5wide", Styled(TMarkShape::Plus, 5, 2),
        { { -2, 0 }, { -1, 0 }, { 0, 0 }, { 1, 0 }, { 2, 0 }, { 0, -2 }, { 0, -1 }, { 0, 1 }, { 0, 2 },
            { -2, 1 }, { -1, 1 }, { 1, 1 }, { 2, 1 }, { 1, -2 }, { 1, -1 }, { 1, 0 }, { 1, 2 } } },
    { "cross5", Styled(TMarkShape::Cross, 5, 1),
        { { -2, -2 }, { -1, -1 }, { 0, 0 }, { 1, 1 }, { 2, 2 }, { -2, 2 }, { -1, 1 }, { 1, -1 },
            { 2, -2 } } },
    { "square5", Styled(TMarkShape::Square, 5, 1),
        { { -2, -2 }, { -1, -2 }, { 0, -2 }, { 1, -2 }, { 2, -2 }, { -2, 2 }, { -1, 2 }, { 0, 2 }, { 1, 2 },
            { 2, 2 }, { -2, -1 }, { -2, 0 }, { -2, 1 }, { 2, -1 }, { 2, 0 }, { 2, 1 } } },
    { "diamond5", Styled(TMarkShape::Diamond, 5, 1),
        { { 0, -2 }, { -1, -1 }, { 1, -1 }, { -2, 0 }, { 2, 0 }, { -1, 1 }, { 1, 1 }, { 0, 2 } } },
    // Distances from the centre between 1.5 and 2.5 pixels: squared 4 or 5.
    { "circle5", Styled(TMarkShape::Circle, 5, 1),
        { { -2, 0 }, { 2, 0 }, { 0, -2 }, { 0, 2 }, { -2, -1 }, { -2, 1 }, { 2, -1 }, { 2, 1 }, { -1, -2 },
            { 1, -2 }, { -1, 2 }, { 1, 2 } } },
};

class MarkShapes : public ::testing::TestWithParam<TShapeCase>
{
};

TEST_P(MarkShapes, MarkPixelsAsListedByHand)
{
    const TShapeCase& C = GetParam();
    TRig R(21, 21);
    TDataSet* S = R.Input.AddSeries();
    S->SetStyle(C.Style);
    S->AddPoint(10, 10);
    TModel M(21, 21);
    for (const TPoint& O : C.Offsets)
        M.Set(10 + O.x, 10 + O.y, R.Draw->GetColor(0));
    EXPECT_TRUE(SameImage(R.Draw->Buffer, M));
}

INSTANTIATE_TEST_SUITE_P(DataDraw, MarkShapes, ::testing::ValuesIn(ShapeCases),
    [](const ::testing::TestParamInfo<TShapeCase>& I) { return std::string(I.param.Name); });

TEST(DataDraw, ASeriesColourOfItsOwnIsDrawnAndExported)
{
    TRig R(21, 21);
    TDataSet* S = R.Input.AddSeries();
    TMarkStyle Style;
    Style.HasColor = true;
    Style.Color = RGBColor(10, 20, 30);
    S->SetStyle(Style);
    S->AddPoint(10, 10);
    EXPECT_EQ(At(R.Draw->Buffer, 10, 10), RGBColor(10, 20, 30));
    EXPECT_EQ(At(R.Draw->Buffer, 13, 10), RGBColor(10, 20, 30));
    EXPECT_EQ(R.Draw->SeriesDrawColor(R.Input, 0), RGBColor(10, 20, 30));
    EXPECT_EQ(R.Draw->GetColor(0), RGBColor(255, 0, 0)); // the palette is unchanged
}

// A large mark of one series reaches into the square of a point of
// another that is left out: the square is laid out again with it.
TEST(DataDraw, APointLeftOutBesideALargeMarkKeepsTheLargeMarkWhole)
{
    auto Make = [](TRig& R, bool WithSmall) {
        TDataSet* Big = R.Input.AddSeries();
        Big->SetStyle(Styled(TMarkShape::Circle, 21, 2));
        Big->AddPoint(20, 20);
        TDataSet* Small = R.Input.AddSeries();
        if (WithSmall)
            Small->AddPoint(29, 20);
    };
    TRig Expected(40, 40, true);
    Make(Expected, false);
    TRig R(40, 40, true);
    Make(R, true);
    R.Draw->HidePoint(1, 0);
    EXPECT_TRUE(SameImage(R.Draw->Buffer, TModel(Expected.Draw->Buffer)));
    EXPECT_EQ(R.Draw->MarkReach(), 11);
}

} // namespace

// The picture area at zoom: scaled picture, marks at their on-screen size and
// exact places, the highlight, and at 100 % the renderer's own image.

#include "core/zoomview.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr TColor Blue = RGBColor(0, 0, 255);
constexpr TColor Red = RGBColor(255, 0, 0);
constexpr TColor Grey = RGBColor(0x60, 0x70, 0x80);
constexpr QRgb Outside = 0xFF203040u;

TColor At(const QImage& I, int x, int y)
{
    return TColor(I.pixel(x, y) & 0xFFFFFFu);
}

// A picture with a different colour in every pixel, none of them white.
QImage Distinct(int W, int H)
{
    QImage P(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            P.setPixel(x, y, 0xFF000000u | RGBColor(uint8_t(x * 7), uint8_t(y * 11), 77));
    return P;
}

QImage Plain(int W, int H, TColor C)
{
    QImage P(W, H, QImage::Format_RGB32);
    P.fill(0xFF000000u | C);
    return P;
}

// A renderer over an input with a picture, composed through a zoomed view.
struct TRig
{
    TDataInput Input;
    TImageTarget Screen;
    QImage Picture;
    std::unique_ptr<TDataDraw> Draw;
    TZoomedView View;

    TRig(const QImage& APicture)
        : Screen(APicture.width(), APicture.height())
        , Picture(APicture)
    {
        Draw
            = std::make_unique<TDataDraw>(&Input, &Screen, TRect { 0, 0, Picture.width(), Picture.height() });
        Draw->OnDrawBackground = [this](TObject*, QImage& Canvas, const TRect& R) {
            QPainter P(&Canvas);
            P.drawImage(QPoint(R.Left, R.Top), Picture);
        };
        Draw->Redraw();
    }
    QImage Compose(double Zoom, QPointF Offset, const TRect& Exposed)
    {
        TViewTransform T;
        T.SetZoom(Zoom);
        T.SetOffset(Offset);
        return View.ComposeImage(Exposed, T, Screen.View, Draw.get(), &Picture, Outside);
    }
};

// Compares every pixel of I (view pixels from Exposed's corner on) with
// Expected(view x, view y).
::testing::AssertionResult Matches(
    const QImage& I, const TRect& Exposed, const std::function<TColor(int, int)>& Expected)
{
    int Bad = 0;
    std::string First;
    for (int y = 0; y < I.height(); ++y)
        for (int x = 0; x < I.width(); ++x) {
            const TColor Want = Expected(Exposed.Left + x, Exposed.Top + y);
            if (At(I, x, y) != Want && Bad++ < 5)
                First += " (" + std::to_string(Exposed.Left + x) + "," + std::to_string(Exposed.Top + y)
                    + ": " + std::to_string(At(I, x, y)) + " not " + std::to_string(Want) + ")";
        }
    if (Bad)
        return ::testing::AssertionFailure() << Bad << " pixels differ:" << First;
    return ::testing::AssertionSuccess();
}

// A 7 x 7 cross centred on view pixel (cx, cy).
bool OnCross(int x, int y, int cx, int cy)
{
    return (y == cy && x >= cx - 3 && x <= cx + 3) || (x == cx && y >= cy - 3 && y <= cy + 3);
}

} // namespace

TEST(ZoomedView, AtActualSizeItIsTheRenderersImage)
{
    TRig R(Distinct(60, 40));
    R.Input.SetOrigin({ 20, 15 });
    TDataSet* S = R.Input.AddSeries();
    S->AddPoint(5, 5);
    S->AddPoint(58, 39);
    S->AddPoint(30, 20);
    R.Draw->SetSelection(0, 1, 2);
    const QImage Today = R.Screen.Image();
    const TRect Whole { 0, 0, 60, 40 };
    const QImage Zoomed = R.Compose(1.0, { 0, 0 }, Whole);
    EXPECT_TRUE(Matches(Zoomed, Whole, [&](int x, int y) { return At(Today, x, y); }));
    // Moved by the margin, the same image 8 pixels further, Outside before it.
    const QImage Moved = R.Compose(1.0, { 8, 8 }, { 0, 0, 68, 48 });
    EXPECT_TRUE(Matches(Moved, { 0, 0, 68, 48 },
        [&](int x, int y) { return x < 8 || y < 8 ? TColor(Outside & 0xFFFFFF) : At(Today, x - 8, y - 8); }));
}

TEST(ZoomedView, AtSixteenHundredPercentPixelsAreSquaresAndMarksKeepTheirSize)
{
    TRig R(Distinct(20, 12));
    TDataSet* S = R.Input.AddSeries();
    S->AddPoint(3, 2);
    S->AddPoint(10, 8);
    const TColor S0 = R.Draw->GetColor(0);
    // View pixel of position p at 1600 %: floor((p + 0.5) * 16).
    const int C1x = 56, C1y = 40, C2x = 168, C2y = 136;
    const TRect Exposed { 30, 20, 200, 160 };
    const QImage I = R.Compose(16.0, { 0, 0 }, Exposed);
    EXPECT_TRUE(Matches(I, Exposed, [&](int x, int y) {
        if (OnCross(x, y, C1x, C1y) || OnCross(x, y, C2x, C2y))
            return S0;
        return At(R.Picture, x / 16, y / 16);
    }));
    // Scrolled: the picture's corner at (-100, -50) moves everything with it.
    const QImage J = R.Compose(16.0, { -100, -50 }, { 0, 0, 120, 100 });
    EXPECT_TRUE(Matches(J, { 0, 0, 120, 100 }, [&](int x, int y) {
        if (OnCross(x, y, C2x - 100, C2y - 50))
            return S0;
        return At(R.Picture, (x + 100) / 16, (y + 50) / 16);
    }));
}

TEST(ZoomedView, AtSixteenHundredPercentTheHighlightIsTwelveViewPixels)
{
    TRig R(Distinct(20, 12));
    TDataSet* S = R.Input.AddSeries();
    S->AddPoint(3, 2);
    S->AddPoint(4, 2); // one picture pixel on: 16 view pixels apart
    R.Draw->SetSelection(0, 0, 1);
    const TColor S0 = R.Draw->GetColor(0);
    const TRect Exposed { 0, 0, 120, 80 };
    const QImage I = R.Compose(16.0, { 0, 0 }, Exposed);
    EXPECT_TRUE(Matches(I, Exposed, [&](int x, int y) {
        TColor C = OnCross(x, y, 56, 40) || OnCross(x, y, 72, 40) ? S0 : At(R.Picture, x / 16, y / 16);
        // Squares 6 view pixels before to 6 after each point's view pixel,
        // each a dark frame on its edge and a light one inside, the later
        // over the earlier.
        for (int cx : { 56, 72 }) {
            const auto OnEdge = [&](int l, int t, int r, int b) {
                return x >= l && x < r && y >= t && y < b && (x == l || x == r - 1 || y == t || y == b - 1);
            };
            if (OnEdge(cx - 6, 34, cx + 6, 46))
                C = RGBColor(0, 0, 0);
            else if (OnEdge(cx - 5, 35, cx + 5, 45))
                C = RGBColor(255, 255, 255);
        }
        return C;
    }));
}

TEST(ZoomedView, AtTwentyFivePercentMarksKeepTheirSizeOverTheSmoothedPicture)
{
    // A plain picture stays plain when smoothed, so every pixel is known.
    TRig R(Plain(400, 200, Grey));
    TDataSet* A = R.Input.AddSeries();
    A->AddPoint(41, 13); // view pixel floor(41.5 / 4), floor(13.5 / 4) = (10, 3)
    A->AddPoint(398, 199); // (99, 49): the last view pixel of the picture
    TDataSet* B = R.Input.AddSeries();
    B->AddPoint(45, 13); // (11, 3): drawn after series 0, so on top of it
    const TColor S0 = R.Draw->GetColor(0), S1 = R.Draw->GetColor(1);
    // The picture covers view pixels 0..99 x 0..49; beyond is Outside.
    const TRect Exposed { 0, 0, 130, 70 };
    const QImage I = R.Compose(0.25, { 0, 0 }, Exposed);
    EXPECT_TRUE(Matches(I, Exposed, [&](int x, int y) {
        if (x >= 100 || y >= 50)
            return TColor(Outside & 0xFFFFFF);
        if (OnCross(x, y, 11, 3))
            return S1;
        if (OnCross(x, y, 10, 3) || OnCross(x, y, 99, 49))
            return S0;
        return Grey;
    }));
    // Only a part exposed: the same pixels there.
    const TRect Part { 5, 1, 40, 30 };
    const QImage P = R.Compose(0.25, { 0, 0 }, Part);
    EXPECT_TRUE(Matches(P, Part, [&](int x, int y) { return At(I, x, y); }));
}

TEST(ZoomedView, AxisLinesRunThroughTheOriginsViewPixel)
{
    TRig R(Plain(50, 40, Grey));
    R.Input.SetOrigin({ 5, 30 });
    R.Input.SetPointX({ 45, 30 });
    R.Input.SetPointY({ 5, 4 });
    R.Input.SetScaleX(1);
    R.Input.SetScaleY(1);
    ASSERT_EQ(R.Input.Alpha, 0.0);
    // At 400 %: origin at view (22, 122), the X point (182, 122), Y (22, 18).
    const TRect Exposed { 0, 0, 210, 170 };
    const QImage I = R.Compose(4.0, { 0, 0 }, Exposed);
    EXPECT_TRUE(Matches(I, Exposed, [&](int x, int y) {
        if (x >= 200 || y >= 160)
            return TColor(Outside & 0xFFFFFF);
        if (y == 122 || x == 22)
            return Red;
        if (OnCross(x, y, 182, 122) || OnCross(x, y, 22, 18))
            return Blue;
        return Grey;
    }));
}

TEST(ZoomedView, MarksStopAtThePicturesEdge)
{
    TRig R(Plain(10, 10, Grey));
    R.Input.AddSeries()->AddPoint(9, 0); // view pixel (38, 2) at 400 %
    const TColor S0 = R.Draw->GetColor(0);
    const TRect Exposed { 30, 0, 50, 10 };
    const QImage I = R.Compose(4.0, { 0, 0 }, Exposed);
    EXPECT_TRUE(Matches(I, Exposed, [&](int x, int y) {
        if (x >= 40)
            return TColor(Outside & 0xFFFFFF);
        return OnCross(x, y, 38, 2) ? S0 : Grey;
    }));
}

TEST(MarkIndex, FindsEveryPointInsideInDrawingOrder)
{
    TDataInput In;
    // Points spread over a 1000 x 700 picture, some beyond its edges.
    for (int s = 0; s < 3; ++s) {
        TDataSet* S = In.AddSeries();
        for (int i = 0; i < 400; ++i)
            S->AddPoint((i * 37 + s * 101) % 1100 - 50, (i * 53 + s * 7) % 800 - 50);
    }
    TMarkIndex Index;
    Index.Build(In, 1000, 700);
    EXPECT_EQ(Index.Count(), 1200u);
    for (const TRect& R : { TRect { 100, 100, 164, 130 }, TRect { -100, -100, 5, 5 },
             TRect { 990, 690, 2000, 2000 }, TRect { 0, 0, 1000, 700 } }) {
        std::vector<std::pair<int, int>> Seen;
        Index.ForEachIn(R, [&](const TMarkIndex::TEntry& E) { Seen.push_back({ E.Series, E.Index }); });
        // In drawing order, each once.
        for (size_t k = 1; k < Seen.size(); ++k)
            EXPECT_LT(Seen[k - 1], Seen[k]);
        // Every point inside is among them.
        for (int s = 0; s < 3; ++s)
            for (int i = 0; i < 400; ++i) {
                const TPoint P = RoundPoint(In.GetSeries(s)->GetPoint(i));
                if (P.x >= R.Left && P.x < R.Right && P.y >= R.Top && P.y < R.Bottom) {
                    EXPECT_TRUE(std::binary_search(Seen.begin(), Seen.end(), std::make_pair(s, i)))
                        << s << " " << i;
                }
            }
        // A small rectangle visits a small part of them.
        if (R.Width() < 100) {
            EXPECT_LT(Seen.size(), 200u);
        }
    }
}

TEST(PicturePyramid, LevelsAreMeansOfFourPixels)
{
    QImage P(3, 2, QImage::Format_RGB32);
    const int V[2][3] = { { 10, 20, 31 }, { 30, 40, 31 } };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            P.setPixel(x, y, qRgb(V[y][x], 255 - V[y][x], 0));
    TPicturePyramid Py;
    Py.SetSource(P);
    const QImage& L1 = Py.Level(1);
    ASSERT_EQ(L1.size(), QSize(2, 1));
    // (10 + 20 + 30 + 40 + 2) / 4 = 25; the odd column repeats itself: 31.
    EXPECT_EQ(qRed(L1.pixel(0, 0)), 25);
    EXPECT_EQ(qGreen(L1.pixel(0, 0)), 230);
    EXPECT_EQ(qRed(L1.pixel(1, 0)), 31);
    EXPECT_EQ(Py.Level(5).size(), QSize(1, 1));
    const int Builds = Py.Builds;
    Py.SetSource(P); // the same picture: nothing rebuilt
    Py.Level(1);
    EXPECT_EQ(Py.Builds, Builds);
}

TEST(PicturePyramid, TransparentPicturesLieOnWhite)
{
    QImage P(2, 2, QImage::Format_ARGB32);
    P.fill(Qt::transparent);
    TPicturePyramid Py;
    Py.SetSource(P);
    EXPECT_EQ(Py.Level(0).pixel(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(Py.Level(1).pixel(0, 0), 0xFFFFFFFFu);
}

TEST(ZoomedView, AZoomNeverRebuildsTheRenderersImage)
{
    TRig R(Distinct(300, 200));
    R.Input.AddSeries()->AddPoint(100, 100);
    const int Before = R.Draw->RedrawCount;
    for (double Z : TViewTransform::ZoomSteps())
        R.Compose(Z, { 8, 8 }, { 0, 0, 200, 150 });
    EXPECT_EQ(R.Draw->RedrawCount, Before);
}

namespace {

// A scene with tilted axes and points in two series over a picture of
// distinct colours.
void FillScene(TRig& R)
{
    R.Input.SetOrigin({ 50, 450 });
    R.Input.SetPointX({ 650, 400 });
    R.Input.SetPointY({ 80, 30 });
    R.Input.SetScaleX(10);
    R.Input.SetScaleY(10);
    for (int s = 0; s < 2; ++s) {
        TDataSet* S = R.Input.AddSeries();
        for (int i = 0; i < 60; ++i)
            S->AddPoint((i * 97 + s * 31) % 700, (i * 61 + s * 13) % 500);
    }
}

// What a view that never showed anything before composes.
QImage Fresh(TRig& R, double Zoom, QPointF Offset, const TRect& Exposed)
{
    TViewTransform T;
    T.SetZoom(Zoom);
    T.SetOffset(Offset);
    TZoomedView V;
    return V.ComposeImage(Exposed, T, R.Screen.View, R.Draw.get(), &R.Picture, Outside);
}

} // namespace

TEST(ZoomedView, EveryPartShowsTheSamePixelsAsTheWhole)
{
    // Where the picture is scaled by a whole factor its pixels are exact;
    // between (67 %) the filter may round differently from part to part, so
    // a plain picture shows that the marks and lines stay exact there too.
    struct TCase
    {
        double Zoom;
        bool Plain;
    };
    for (const TCase C :
        { TCase { 0.25, false }, TCase { 0.5, false }, TCase { 4.0, false }, TCase { 0.67, true } }) {
        TRig R(C.Plain ? Plain(700, 500, Grey) : Distinct(700, 500));
        FillScene(R);
        R.Draw->SetSelection(1, 3, 5);
        const double Z = C.Zoom;
        const TRect Whole { 0, 0, 400, 300 };
        const QImage All = Fresh(R, Z, { 8, 8 }, Whole);
        // Odd pieces, so their edges fall everywhere across tiles and lines.
        for (int y = 0; y < 300; y += 37)
            for (int x = 0; x < 400; x += 53) {
                const TRect Piece { x, y, std::min(x + 53, 400), std::min(y + 37, 300) };
                const QImage I = R.Compose(Z, { 8, 8 }, Piece);
                ASSERT_TRUE(Matches(I, Piece, [&](int vx, int vy) { return At(All, vx, vy); }))
                    << Z << " at " << x << "," << y;
            }
    }
}

TEST(ZoomedView, AZoomedOutViewShowsEveryChangeAtOnce)
{
    struct TCase
    {
        const char* What;
        std::function<void(TRig&)> Change;
    };
    const TCase Cases[] = {
        { "a point added", [](TRig& R) { R.Input.GetSeries(0)->AddPoint(300, 200); } },
        { "a point moved",
            [](TRig& R) {
                R.Input.GetSeries(1)->SetPoint(2, { 401.5, 77.25 });
            } },
        { "points deleted", [](TRig& R) { R.Input.GetSeries(0)->DeletePoints(0, 30); } },
        { "a series deleted", [](TRig& R) { R.Input.DeleteSeries(0, 1); } },
        { "the origin moved",
            [](TRig& R) {
                R.Input.SetOrigin({ 120, 430 });
            } },
        { "the mapping changed", [](TRig& R) { R.Input.SetMapping(TMapping::Affine); } },
        { "points selected", [](TRig& R) { R.Draw->SetSelection(0, 0, 10); } },
        { "another picture",
            [](TRig& R) {
                R.Picture = Plain(700, 500, Grey);
                R.Draw->Redraw();
            } },
        { "the picture painted on",
            [](TRig& R) {
                QPainter P(&R.Picture);
                P.fillRect(QRect(200, 100, 120, 80), QColor(Qt::black));
            } },
    };
    for (const TCase& C : Cases) {
        TRig R(Distinct(700, 500));
        FillScene(R);
        const TRect Exposed { 0, 0, 200, 150 };
        const QImage Before = R.Compose(0.25, { 8, 8 }, Exposed);
        C.Change(R);
        const QImage After = R.Compose(0.25, { 8, 8 }, Exposed);
        EXPECT_NE(After, Before) << C.What;
        const QImage Want = Fresh(R, 0.25, { 8, 8 }, Exposed);
        EXPECT_TRUE(Matches(After, Exposed, [&](int x, int y) { return At(Want, x, y); })) << C.What;
    }
}

TEST(ZoomedView, APointAddedAtTwentyFivePercentShowsItsCross)
{
    TRig R(Plain(400, 200, Grey));
    R.Input.AddSeries()->AddPoint(10, 10);
    const TRect Exposed { 0, 0, 120, 70 };
    R.Compose(0.25, { 4, 4 }, Exposed);
    R.Input.GetSeries(0)->AddPoint(
        201, 101); // view pixel 4 + floor(201.5 / 4), 4 + floor(101.5 / 4) = (54, 29)
    const TColor S0 = R.Draw->GetColor(0);
    const QImage I = R.Compose(0.25, { 4, 4 }, Exposed);
    EXPECT_TRUE(Matches(I, Exposed, [&](int x, int y) {
        if (x < 4 || y < 4 || x >= 104 || y >= 54)
            return TColor(Outside & 0xFFFFFF);
        // (10, 10) lies on view pixel (6, 6).
        return OnCross(x, y, 54, 29) || OnCross(x, y, 6, 6) ? S0 : Grey;
    }));
}

TEST(ZoomedView, ARepaintAtTheSameZoomMakesNoTiles)
{
    TRig R(Distinct(2000, 1500));
    FillScene(R);
    const TRect Exposed { 0, 0, 300, 200 };
    R.Compose(0.25, { 0, 0 }, Exposed);
    const int Made = R.View.TileBuilds;
    EXPECT_GT(Made, 0);
    R.Compose(0.25, { 0, 0 }, { 20, 30, 140, 90 });
    R.Compose(0.25, { 0, 0 }, Exposed);
    EXPECT_EQ(R.View.TileBuilds, Made);
    // Zoomed in and back: the tiles of 25 % are still there.
    R.Compose(0.33, { 0, 0 }, Exposed);
    const int AfterZoom = R.View.TileBuilds;
    EXPECT_GT(AfterZoom, Made);
    R.Compose(0.25, { 0, 0 }, Exposed);
    EXPECT_EQ(R.View.TileBuilds, AfterZoom);
    // An edit makes them again.
    R.Input.GetSeries(0)->AddPoint(5, 5);
    R.Compose(0.25, { 0, 0 }, Exposed);
    EXPECT_GT(R.View.TileBuilds, AfterZoom);
}

TEST(ZoomedView, WithSkewedAxesTheYAxisRunsThroughItsClickedPoint)
{
    TRig R(Plain(50, 40, Grey));
    R.Input.SetOrigin({ 5, 30 });
    R.Input.SetPointX({ 45, 30 });
    R.Input.SetPointY({ 15, 4 }); // 10 pixels right over 26 up
    R.Input.SetScaleX(1);
    R.Input.SetScaleY(1);
    R.Input.SetMapping(TMapping::Affine);
    // At 400 % the origin's view pixel is (22, 122) and the Y point's (62, 18);
    // the axis through both passes x = 22 + (122 - y) * 10 / 26.
    const QImage I = R.Compose(4.0, { 0, 0 }, { 0, 0, 200, 160 });
    auto RedNear = [&](int x, int y) {
        for (int d = -1; d <= 1; ++d)
            if (At(I, x + d, y) == Red)
                return true;
        return false;
    };
    EXPECT_TRUE(RedNear(42, 70));
    EXPECT_TRUE(RedNear(52, 44));
    EXPECT_TRUE(RedNear(60, 23)); // just below the Y point's cross
    // Not the right-angled axis straight up from the origin.
    EXPECT_NE(At(I, 22, 60), Red);
}

TEST(ZoomedView, APointLeftOutIsMissingAtEveryZoomAndItsNeighbourStays)
{
    // Rig A holds (30, 20) and, its crosses overlapping at every zoom, (32, 21);
    // rig B only the neighbour. With (30, 20) left out, A shows what B does,
    // also where A's tiles were made before.
    const QImage Pic = Distinct(80, 60);
    TRig A(Pic), B(Pic);
    for (TRig* R : { &A, &B }) {
        R->Input.SetOrigin({ 10, 50 });
        R->Input.SetPointX({ 70, 50 });
        R->Input.SetPointY({ 10, 5 });
        R->Input.SetScaleX(1);
        R->Input.SetScaleY(1);
        TDataSet* S = R->Input.AddSeries();
        if (R == &A)
            S->AddPoint(30, 20);
        S->AddPoint(32, 21);
    }
    for (double Zoom : { 0.5, 2.0, 0.75, 1.0 })
        A.Compose(Zoom, { 0, 0 }, { 0, 0, 200, 150 });
    A.Draw->HidePoint(0, 0);
    for (double Zoom : { 0.5, 2.0, 0.75, 3.0, 1.0 }) {
        SCOPED_TRACE(testing::Message() << "zoom " << Zoom);
        const TRect Exposed { 0, 0, int(80 * Zoom), int(60 * Zoom) };
        const QImage Want = B.Compose(Zoom, { 0, 0 }, Exposed);
        EXPECT_TRUE(Matches(
            A.Compose(Zoom, { 0, 0 }, Exposed), Exposed, [&](int x, int y) { return At(Want, x, y); }));
        // Moved by a part of a pixel, the way without tiles.
        const QImage WantMoved = B.Compose(Zoom, { 0.5, 0.25 }, Exposed);
        EXPECT_TRUE(Matches(A.Compose(Zoom, { 0.5, 0.25 }, Exposed), Exposed,
            [&](int x, int y) { return At(WantMoved, x, y); }));
    }
    // Shown again, it is as before.
    A.Draw->HidePoint(-1, -1);
    const TRect Exposed { 0, 0, 40, 30 };
    const QImage Half = A.Compose(0.5, { 0, 0 }, Exposed);
    // At 50 % (30, 20) lies on view pixel (15, 10) and (32, 21) on (16, 10):
    // (15, 8) is on the upper arm of the first only.
    EXPECT_EQ(At(Half, 15, 8), A.Draw->GetColor(0));
    EXPECT_NE(At(B.Compose(0.5, { 0, 0 }, Exposed), 15, 8), B.Draw->GetColor(0));
}

TEST(ZoomedView, LeavingAPointOutRemakesOnlyTheTilesItsCrossTouches)
{
    // At 50 % the 600 x 400 picture is 300 x 200 view pixels: 3 x 2 tiles.
    // (100, 100) lies on view pixel (50, 50), deep inside the first tile;
    // (254, 250) on (127, 125), its cross reaching into all four tiles
    // around the corner (128, 128).
    const QImage Pic = Distinct(600, 400);
    TRig A(Pic), B(Pic);
    TDataSet* S = A.Input.AddSeries();
    S->AddPoint(100, 100);
    S->AddPoint(254, 250);
    B.Input.AddSeries()->AddPoint(254, 250);
    const TRect Exposed { 0, 0, 300, 200 };
    A.Compose(0.5, { 0, 0 }, Exposed);
    ASSERT_EQ(A.View.TileBuilds, 6);
    A.Draw->HidePoint(0, 0);
    const QImage Without = B.Compose(0.5, { 0, 0 }, Exposed);
    EXPECT_TRUE(
        Matches(A.Compose(0.5, { 0, 0 }, Exposed), Exposed, [&](int x, int y) { return At(Without, x, y); }));
    EXPECT_EQ(A.View.TileBuilds, 7);
    // Back again, then the other point: its four tiles.
    A.Draw->HidePoint(-1, -1);
    A.Compose(0.5, { 0, 0 }, Exposed);
    EXPECT_EQ(A.View.TileBuilds, 8);
    A.Draw->HidePoint(0, 1);
    TRig C(Pic);
    C.Input.AddSeries()->AddPoint(100, 100);
    const QImage WithoutSecond = C.Compose(0.5, { 0, 0 }, Exposed);
    EXPECT_TRUE(Matches(
        A.Compose(0.5, { 0, 0 }, Exposed), Exposed, [&](int x, int y) { return At(WithoutSecond, x, y); }));
    EXPECT_EQ(A.View.TileBuilds, 12);
    // A rebuild still renews everything.
    A.Draw->Redraw();
    A.Compose(0.5, { 0, 0 }, Exposed);
    EXPECT_EQ(A.View.TileBuilds, 18);
}

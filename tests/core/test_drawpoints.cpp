// The renderer told which points changed: only their marks' squares are laid
// out again, and the image is what a rebuild of the whole gives; changes it
// cannot draw that way are refused and leave everything as it was.

#include "core/datadraw.h"

#include <gtest/gtest.h>

#include <QImage>

#include <vector>

namespace {

using TChange = TDataDraw::TPointChange;

// A picture with a colour of its own in every pixel.
QImage MakePicture(int W, int H)
{
    QImage P(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            P.setPixel(x, y, 0xFF000000u | RGBColor(uint8_t(x * 3), uint8_t(y * 5), 77));
    return P;
}

class DrawPointsTest : public ::testing::Test
{
protected:
    QImage Picture = MakePicture(120, 90);
    TDataInput Input;
    TImageTarget Target { 120, 90 };
    TDataDraw Draw { &Input, &Target, { 0, 0, 120, 90 } };

    void SetUp() override
    {
        Draw.OnDrawBackground = [this](TObject*, QImage& Canvas, const TRect& Rect) {
            for (int y = 0; y < Canvas.height(); ++y)
                for (int x = 0; x < Canvas.width(); ++x)
                    Canvas.setPixel(x, y, Picture.pixel(x - Rect.Left, y - Rect.Top));
        };
        Input.ClearSeries();
        // Axes through the picture, so their lines cross the squares.
        Input.SetOrigin({ 10, 80 });
        Input.SetPointX({ 110, 80 });
        Input.SetPointY({ 10, 5 });
        Input.SetScaleX(10);
        Input.SetScaleY(10);
        TDataSet* A = Input.AddSeries();
        A->Points = { { 20, 20 }, { 40, 42 }, { 60, 30 } };
        TDataSet* B = Input.AddSeries();
        B->Points = { { 44, 40 } };
        B->Style.Shape = TMarkShape::Circle;
        B->Style.Size = 21;
        Draw.Redraw();
    }
    // The image, then a rebuild of the whole compared with it.
    void ExpectAsRebuilt()
    {
        const QImage Made = Draw.Buffer.copy();
        const int Before = Draw.RedrawCount;
        Draw.Redraw();
        ASSERT_EQ(Draw.RedrawCount, Before + 1);
        EXPECT_EQ(Made, Draw.Buffer);
    }
    std::vector<TPointF>& Points(int S) { return Input.GetSeries(S)->Points; }
};

TEST_F(DrawPointsTest, AddedMovedAndRemovedPointsLookAsARebuild)
{
    struct TCase
    {
        const char* What;
        void (*Change)(std::vector<TPointF>&);
        int First, Last;
        TChange Kind;
    };
    const TCase Cases[] = {
        // Under the big circle of the series drawn after it.
        { "added",
            [](std::vector<TPointF>& P) {
                P.push_back({ 47, 38 });
            },
            3, 3, TChange::Inserted },
        { "two added",
            [](std::vector<TPointF>& P) {
                P.insert(P.end(), { { 5.4, 79.6 }, { 119, 0 } });
            },
            3, 4, TChange::Inserted },
        { "moved onto the axis",
            [](std::vector<TPointF>& P) {
                P[1] = { 70, 80 };
            },
            1, 1, TChange::Changed },
        { "removed", [](std::vector<TPointF>& P) { P.pop_back(); }, 2, 2, TChange::Removed },
        { "reordered", [](std::vector<TPointF>& P) { std::swap(P[0], P[2]); }, 0, 2, TChange::Changed },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        SetUp();
        const int Rebuilds = Draw.RedrawCount;
        C.Change(Points(0));
        ASSERT_TRUE(Draw.RedrawPoints(0, C.First, C.Last, C.Kind));
        EXPECT_EQ(Draw.RedrawCount, Rebuilds);
        // The target shows the new image.
        EXPECT_EQ(Target.View.Buffer, &Draw.Buffer);
        ExpectAsRebuilt();
        // Further changes after the first, before any rebuild, as well.
        Points(0).push_back({ 30, 60 });
        const int Last = int(Points(0).size()) - 1;
        ASSERT_TRUE(Draw.RedrawPoints(0, Last, Last, TChange::Inserted));
        Points(0)[0] = { 31, 59 };
        ASSERT_TRUE(Draw.RedrawPoints(0, 0, 0, TChange::Changed));
        ExpectAsRebuilt();
    }
}

TEST_F(DrawPointsTest, ChangesItCannotDrawSoAreRefused)
{
    const QImage Before = Draw.Buffer.copy();
    // Inserted in the middle: the later points' numbers moved.
    Points(0).insert(Points(0).begin() + 1, TPointF { 50, 50 });
    EXPECT_FALSE(Draw.RedrawPoints(0, 1, 1, TChange::Inserted));
    Points(0).erase(Points(0).begin() + 1);
    // Removed from the middle.
    EXPECT_FALSE(Draw.RedrawPoints(0, 0, 0, TChange::Removed));
    // Points of a series that did not exist at the last rebuild.
    Input.AddSeries()->Points = { { 5, 5 } };
    EXPECT_FALSE(Draw.RedrawPoints(2, 0, 0, TChange::Inserted));
    Input.DeleteSeries(2, 1);
    Draw.Redraw();
    // Error bars: their lines reach beyond a point's square.
    Input.GetSeries(0)->Bounds = { { true, { 20, 10 }, { 20, 30 } } };
    Points(0).push_back({ 90, 20 });
    EXPECT_FALSE(Draw.RedrawPoints(0, 3, 3, TChange::Inserted));
    Input.GetSeries(0)->Bounds.clear();
    // A point left out while it is dragged.
    Draw.HidePoint(0, 1);
    EXPECT_FALSE(Draw.RedrawPoints(0, 3, 3, TChange::Inserted));
    Draw.HidePoint(-1, -1);
    // Many points: a rebuild costs less.
    for (int i = 0; i < 100; ++i)
        Points(0).push_back({ double(i), 60 });
    EXPECT_FALSE(Draw.RedrawPoints(0, 4, 103, TChange::Inserted));
    EXPECT_EQ(Draw.Buffer, Before);
}

TEST_F(DrawPointsTest, WhileDeferredARebuildIsOnlyNoted)
{
    Draw.Deferred = true;
    const int Rebuilds = Draw.RedrawCount;
    Draw.Redraw();
    EXPECT_EQ(Draw.RedrawCount, Rebuilds);
    EXPECT_TRUE(Draw.RedrawPending);
    Points(0).push_back({ 100, 10 });
    ASSERT_TRUE(Draw.RedrawPoints(0, 3, 3, TChange::Inserted));
    EXPECT_FALSE(Draw.RedrawPending);
    Draw.Deferred = false;
    ExpectAsRebuilt();
}

} // namespace

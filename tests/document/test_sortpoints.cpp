// Sort by X and Sort along the curve: one undoable step each through the
// edit layer.

#include "document/document.h"
#include "document/editor.h"
#include "document/paintbox.h"

#include <gtest/gtest.h>

namespace {

struct TSortFixture : ::testing::Test
{
    TMemoryPaintBox Box { 640, 480 };
    TDocument Doc { &Box };
    TEditor Editor { Doc };
    int Changes = 0;

    void SetUp() override
    {
        Editor.SetOrigin({ 100, 400 });
        Editor.SetXAxis({ 500, 400 }, 10);
        Editor.SetYAxis({ 100, 100 }, 5);
        Doc.Input->OnChange = [this](TObject*) { ++Changes; };
    }
    const std::vector<TPointF>& Points(int S) const { return Doc.Input->GetSeries(S)->Points; }
};

TEST_F(TSortFixture, SortByXIsOneStepThatUndoes)
{
    const int S = Editor.InsertSeries("s");
    const std::vector<TPointF> Given { { 300, 200 }, { 120, 380 }, { 450, 300 }, { 200.5, 100 } };
    Editor.AddPoints(S, Given);
    const int Steps = Editor.Stack().count();
    Changes = 0;
    Editor.SortPointsByX(S);
    EXPECT_EQ(Points(S), (std::vector<TPointF> { { 120, 380 }, { 200.5, 100 }, { 300, 200 }, { 450, 300 } }));
    EXPECT_EQ(Editor.Stack().count(), Steps + 1);
    EXPECT_EQ(Editor.Stack().undoText().toStdString(), "Sort by X");
    EXPECT_EQ(Changes, 1);
    Editor.Undo();
    EXPECT_EQ(Points(S), Given);
    Editor.Redo();
    EXPECT_EQ(Points(S).front(), (TPointF { 120, 380 }));
    // Already in order: no step.
    Editor.SortPointsByX(S);
    EXPECT_EQ(Editor.Stack().count(), Steps + 1);
}

TEST_F(TSortFixture, SortByXUsesThePlotsXNotThePixels)
{
    // The X axis runs right to left: x grows as the pixel's x falls.
    Editor.SetXAxis({ 0, 400 }, 10);
    const int S = Editor.InsertSeries("s");
    Editor.AddPoints(S, { { 50, 300 }, { 90, 300 }, { 10, 300 } });
    Editor.SortPointsByX(S);
    EXPECT_EQ(Points(S), (std::vector<TPointF> { { 90, 300 }, { 50, 300 }, { 10, 300 } }));
}

TEST_F(TSortFixture, SortAlongTheCurveIsOneStepThatUndoes)
{
    const int S = Editor.InsertSeries("s");
    // A hook: along x it would jump between its arms.
    const std::vector<TPointF> Given { { 200, 300 }, { 200, 200 }, { 220, 320 }, { 240, 310 }, { 205, 250 } };
    Editor.AddPoints(S, Given);
    const int Steps = Editor.Stack().count();
    Editor.SortPointsAlongCurve(S);
    EXPECT_EQ(Points(S),
        (std::vector<TPointF> { { 200, 200 }, { 205, 250 }, { 200, 300 }, { 220, 320 }, { 240, 310 } }));
    EXPECT_EQ(Editor.Stack().undoText().toStdString(), "Sort along the curve");
    Editor.Undo();
    EXPECT_EQ(Points(S), Given);
    EXPECT_EQ(Editor.Stack().count(), Steps + 1);
    // No series, no step.
    Editor.SortPointsAlongCurve(7);
    Editor.SortPointsByX(-1);
    EXPECT_EQ(Editor.Stack().count(), Steps + 1);
}

} // namespace

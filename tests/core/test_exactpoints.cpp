// Exact (sub-pixel) positions in the coordinate system and the series, and
// the stream that keeps them beside the whole pixels.

#include "core/datainput.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The bytes are the layout SaveExactToStream is expected to write: a 32-bit count, then each
// value's 64-bit pattern, both in little-endian byte order. The values go x then y for each point;
// a count of 3 starts with 03 00 00 00.
std::vector<uint8_t> ExactBytes(int32_t Count, const std::vector<double>& Values)
{
    std::vector<uint8_t> B;
    for (int k = 0; k < 4; ++k)
        B.push_back(uint8_t(uint32_t(Count) >> (8 * k)));
    for (double V : Values) {
        const uint64_t Bits = std::bit_cast<uint64_t>(V);
        for (int k = 0; k < 8; ++k)
            B.push_back(uint8_t(Bits >> (8 * k)));
    }
    return B;
}

} // namespace

TEST(ExactPoints, RoundingIsHalfToEvenAndHeldInRange)
{
    const struct
    {
        double In;
        int32_t Out;
    } Cases[] = { { 2.5, 2 }, { 3.5, 4 }, { -2.5, -2 }, { -3.5, -4 }, { 2.4999, 2 }, { 2.5001, 3 },
        { 1e12, std::numeric_limits<int32_t>::max() }, { -1e12, std::numeric_limits<int32_t>::min() },
        { std::nan(""), 0 } };
    // Ties go to the even neighbour, values past the int32 range are clamped to its ends, and NaN
    // gives 0.
    for (const auto& C : Cases)
        EXPECT_EQ(RoundPixel(C.In), C.Out) << C.In;
    // RoundPoint rounds each coordinate the same way: 10.5 becomes 10 and 11.5 becomes 12.
    EXPECT_EQ(RoundPoint({ 10.5, 11.5 }), (TPoint { 10, 12 }));
    // IsWhole holds only when both coordinates are whole.
    EXPECT_TRUE((TPointF { 3, -4 }).IsWhole());
    EXPECT_FALSE((TPointF { 3, -4.25 }).IsWhole());
}

TEST(ExactPoints, ValuesUseTheExactPosition)
{
    // Origin at (100.5, 200.25), x axis 200 px to the right worth 10, y axis
    // 100 px up worth 5: 0.05 per pixel on x, 0.05 per pixel on y.
    TDataInput In;
    In.SetOrigin({ 100.5, 200.25 });
    In.SetPointX({ 300.5, 200.25 });
    In.SetPointY({ 100.5, 100.25 });
    In.SetScaleX(10);
    In.SetScaleY(5);
    EXPECT_DOUBLE_EQ(In.Alpha, 0.0);
    // 120.75 - 100.5 gives 20.25 px right, and 200.25 - 180 gives 20.25 px up. Each is multiplied
    // by 0.05.
    const TValuePoint V = In.PixelToValue({ 120.75, 180.0 });
    EXPECT_NEAR(V.x, 20.25 * 0.05, 1e-12);
    EXPECT_NEAR(V.y, 20.25 * 0.05, 1e-12);
    // A whole pixel still reads as before.
    const TValuePoint W = In.PixelToValue(TPoint { 110, 200 });
    EXPECT_NEAR(W.x, 9.5 * 0.05, 1e-12);
    EXPECT_NEAR(W.y, 0.25 * 0.05, 1e-12);
}

TEST(ExactPoints, SeriesStreamsKeepWholePixelsAndTheExactStreamTheRest)
{
    TDataInput In;
    TDataSet* S = In.AddSeries();
    S->Points = { { 2.5, 3.5 }, { -1.25, 7 }, { 9, 9 } };
    EXPECT_TRUE(S->HasFractionalPoints());

    TMemoryStream Whole;
    S->SaveToStream(Whole);
    // Count 3, then (2,4) (-1,7) (9,9): halves to even.
    const std::vector<uint8_t> Expected { 3, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 7, 0, 0,
        0, 9, 0, 0, 0, 9, 0, 0, 0 };
    EXPECT_EQ(Whole.Bytes(), Expected);

    TMemoryStream Exact;
    S->SaveExactToStream(Exact);
    EXPECT_EQ(Exact.Bytes(), ExactBytes(3, { 2.5, 3.5, -1.25, 7, 9, 9 }));

    TDataSet* T = In.AddSeries();
    Whole.Seek(0);
    T->LoadFromStream(Whole);
    // The whole-pixel stream alone gives the rounded points. The exact stream read afterwards
    // restores the fractions.
    EXPECT_EQ(T->Points, (std::vector<TPointF> { { 2, 4 }, { -1, 7 }, { 9, 9 } }));
    Exact.Seek(0);
    EXPECT_TRUE(T->LoadExactFromStream(Exact));
    EXPECT_EQ(T->Points, S->Points);
}

TEST(ExactPoints, ExactStreamsThatDoNotAgreeAreIgnored)
{
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* Why;
        std::vector<uint8_t> Bytes;
    } Cases[] = {
        { "empty", {} },
        { "short count", { 2, 0 } },
        { "other count", ExactBytes(1, { 2.5, 3.5 }) },
        { "negative count", ExactBytes(-2, { 2.5, 3.5, 9, 9 }) },
        { "huge count", ExactBytes(0x7FFFFFFF, { 2.5, 3.5, 9, 9 }) },
        { "cut short", ExactBytes(2, { 2.5, 3.5, 9 }) },
        { "too far on x", ExactBytes(2, { 2.5, 3.5, 9.5001, 9 }) },
        { "too far on y", ExactBytes(2, { 2.5, 3.5, 9, 8.4 }) },
        { "not a number", ExactBytes(2, { 2.5, NaN, 9, 9 }) },
        { "infinite", ExactBytes(2, { 2.5, 3.5, std::numeric_limits<double>::infinity(), 9 }) },
    };
    // Each stream that does not agree must return false, keep the points as they were and fire no
    // change.
    for (const auto& C : Cases) {
        TDataInput In;
        TDataSet* S = In.AddSeries();
        S->Points = { { 2, 4 }, { 9, 9 } };
        int Changes = 0;
        S->OnChange = [&](TObject*) { ++Changes; };
        TMemoryStream M(C.Bytes);
        EXPECT_FALSE(S->LoadExactFromStream(M)) << C.Why;
        EXPECT_EQ(S->Points, (std::vector<TPointF> { { 2, 4 }, { 9, 9 } })) << C.Why;
        EXPECT_EQ(Changes, 0) << C.Why;
    }
    // Exactly half a pixel away agrees (2.5 is written as pixel 2).
    TDataInput In;
    TDataSet* S = In.AddSeries();
    S->Points = { { 2, 4 }, { 9, 9 } };
    // 8.5 and 9.5 are each exactly half a pixel from 9, the edge of what is accepted.
    TMemoryStream M(ExactBytes(2, { 2.5, 3.5, 8.5, 9.5 }));
    EXPECT_TRUE(S->LoadExactFromStream(M));
    EXPECT_EQ(S->Points, (std::vector<TPointF> { { 2.5, 3.5 }, { 8.5, 9.5 } }));
}

TEST(ExactPoints, BatchEditsNotifyOnce)
{
    TDataInput In;
    TDataSet* S = In.AddSeries();
    int Changes = 0;
    In.OnChange = [&](TObject*) { ++Changes; };
    // One batch of three points gives one notification, not three.
    S->AddPoints({ { 1, 1 }, { 2.5, 2 }, { 3, 3 } });
    EXPECT_EQ(Changes, 1);
    // The inserted points go before index 1 and the later points move up.
    S->InsertPoints(1, { { 7, 7 }, { 8, 8 } });
    EXPECT_EQ(Changes, 2);
    EXPECT_EQ(S->Points, (std::vector<TPointF> { { 1, 1 }, { 7, 7 }, { 8, 8 }, { 2.5, 2 }, { 3, 3 } }));
    S->SetPoint(0, { 0.5, 0.5 });
    EXPECT_EQ(Changes, 3);
    S->SetPoint(0, { 0.5, 0.5 }); // the same position is no change
    // An empty batch notifies nothing, nor does an insert at 99, past the end of the five points.
    S->AddPoints({});
    S->InsertPoints(99, { { 1, 1 } });
    EXPECT_EQ(Changes, 3);
    EXPECT_EQ(S->GetPoint(0), (TPointF { 0.5, 0.5 }));
}

TEST(ExactPoints, CalibrationIsTakenAndPutBackWithItsFlags)
{
    TDataInput In;
    const TInputState Empty = In.State();
    In.SetOrigin({ 1.5, 2 });
    In.SetScaleX(3);
    In.SetAxisKinds(TAxisKind::Log10, TAxisKind::Linear);
    const TInputState Some = In.State();
    // The flags record which parts were given: the origin and scale X were set, but point X was
    // not.
    EXPECT_TRUE(Some.OriginSet);
    EXPECT_TRUE(Some.ScaleXSet);
    EXPECT_FALSE(Some.PointXSet);
    int Changes = 0;
    In.OnChange = [&](TObject*) { ++Changes; };
    // Putting back the whole state notifies once.
    In.SetState(Empty);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(In.State(), Empty);
    EXPECT_FALSE(In.OriginSet);
    EXPECT_EQ(In.KindX, TAxisKind::Linear);
    In.SetState(Some);
    EXPECT_EQ(In.Origin, (TPointF { 1.5, 2 }));
    EXPECT_EQ(In.ScaleX, 3);
    EXPECT_EQ(In.KindX, TAxisKind::Log10);
}

TEST(ExactPoints, SeriesTakenOutComeBackInPlace)
{
    TDataInput In;
    In.AddSeries()->SetName("a");
    In.AddSeries()->SetName("b");
    In.AddSeries()->SetName("c");
    // TakeSeries hands over ownership and removes the series, so "c" moves down to index 1.
    std::unique_ptr<TDataSet> B = In.TakeSeries(1);
    ASSERT_TRUE(B);
    EXPECT_EQ(In.SeriesCount(), 2);
    EXPECT_EQ(In.GetSeries(1)->Name, "c");
    TDataSet* Raw = B.get();
    In.InsertSeries(1, std::move(B));
    // The same object is back at its old index, not a copy.
    EXPECT_EQ(In.GetSeries(1), Raw);
    int Changes = 0;
    In.OnChange = [&](TObject*) { ++Changes; };
    Raw->AddPoint(1.5, 2.5); // still wired to its owner
    EXPECT_EQ(Changes, 1);
    // An index past the end gives an empty pointer.
    EXPECT_FALSE(In.TakeSeries(5));
}

#include "core/datadraw.h"

// The renderer draws an exact position at its nearest pixel, exactly as it
// draws that whole pixel.
TEST(ExactPoints, RendererDrawsAtTheNearestPixel)
{
    // Each call builds a fresh input and a fresh 60x50 target, so the two images can differ only
    // through the positions passed in.
    const auto Render = [](TPointF O, TPointF X, TPointF Y, std::vector<TPointF> Points) {
        TDataInput In;
        TImageTarget Screen(60, 50);
        TDataDraw Draw(&In, &Screen, { 0, 0, 60, 50 });
        In.SetOrigin(O);
        In.SetPointX(X);
        In.SetPointY(Y);
        In.SetScaleX(1);
        In.SetScaleY(1);
        In.AddSeries()->AddPoints(Points);
        Draw.SetSelection(0, 0, 0);
        return Screen.Image();
    };
    // Every exact position rounds to the matching whole one. 10.5 goes to 10 because ties go to
    // even, 40.4 to 40, 50.2 to 50, 4.6 to 5, 20.5 to 20, 21.5 to 22, 33.49 to 33 and 9.51 to 10.
    const QImage Exact
        = Render({ 10.5, 40.4 }, { 50.2, 40.4 }, { 10.5, 4.6 }, { { 20.5, 21.5 }, { 33.49, 9.51 } });
    const QImage Whole = Render(
        TPoint { 10, 40 }, TPoint { 50, 40 }, TPoint { 10, 5 }, { TPoint { 20, 22 }, TPoint { 33, 10 } });
    EXPECT_EQ(Exact, Whole);
}

// Error bars on the picture: a line from end to end and a cap at each end in
// the series' colour, the same pixels whether the whole image or a part of
// it is drawn again.

#include "core/datadraw.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

constexpr TColor White = RGBColor(255, 255, 255);

TColor At(const QImage& I, int x, int y)
{
    return TColor(I.pixel(x, y) & 0xFFFFFFu);
}

TEST(ErrorBarDraw, WhiskerAndCapsInTheSeriesColourAlsoWhenPartlyRedrawn)
{
    TDataInput Input;
    TImageTarget Screen(40, 40);
    TDataDraw Draw(&Input, &Screen, TRect { 0, 0, 40, 40 });
    TDataSet* S = Input.AddSeries();
    S->AddPoint(20, 20);
    const QImage Plain = Draw.Buffer.copy();
    S->SetBounds({ { true, { 20, 32 }, { 20, 8 } } });
    const QImage& B = Draw.Buffer;
    const TColor C = Draw.GetColor(0);
    // The whisker's column from its lower end up to its upper cap.
    for (int y = 9; y <= 32; ++y)
        EXPECT_EQ(At(B, 20, y), C) << y;
    EXPECT_EQ(At(B, 20, 6), White);
    EXPECT_EQ(At(B, 20, 34), White);
    // The caps: 7 pixels across each end.
    for (int x = 17; x <= 23; ++x) {
        EXPECT_EQ(At(B, x, 8), C) << x;
        EXPECT_EQ(At(B, x, 32), C) << x;
    }
    EXPECT_EQ(At(B, 16, 8), White);
    EXPECT_EQ(At(B, 24, 32), White);
    EXPECT_EQ(At(B, 25, 25), White);

    // The point's mark left out and shown again redraws only its square,
    // across the whisker: the same pixels as the whole image.
    const QImage Whole = B.copy();
    Draw.HidePoint(0, 0);
    EXPECT_EQ(At(B, 20, 22), C);
    EXPECT_EQ(At(B, 22, 20), White);
    Draw.HidePoint(-1, -1);
    EXPECT_EQ(B, Whole);

    // Without error bars the series is drawn as before.
    S->SetBounds({});
    EXPECT_EQ(B, Plain);
}

} // namespace

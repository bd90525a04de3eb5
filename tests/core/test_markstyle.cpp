#include "core/markstyle.h"
#include "core/palette.h"

#include <gtest/gtest.h>

namespace {

struct TParseCase
{
    const char* Text;
    bool Ok;
    TMarkShape Shape;
    int Size;
    int Width;
    bool HasColor;
    TColor Color;
};

const TParseCase ParseCases[] = {
    { "shape=plus size=7 width=1", true, TMarkShape::Plus, 7, 1, false, 0 },
    { "shape=circle size=9 width=2 color=#0080ff", true, TMarkShape::Circle, 9, 2, true,
        RGBColor(0, 128, 255) },
    { "shape=diamond", true, TMarkShape::Diamond, 7, 1, false, 0 },
    // Sizes are made odd and held within their limits; widths too.
    { "shape=square size=8 width=9", true, TMarkShape::Square, 9, 4, false, 0 },
    { "size=1 width=0", true, TMarkShape::Plus, 3, 1, false, 0 },
    { "size=500", true, TMarkShape::Plus, 21, 1, false, 0 },
    // A key of a later version is left alone.
    { "shape=cross glow=3", true, TMarkShape::Cross, 7, 1, false, 0 },
    { "", true, TMarkShape::Plus, 7, 1, false, 0 },
    { "shape=star", false, TMarkShape::Plus, 7, 1, false, 0 },
    { "size=big", false, TMarkShape::Plus, 7, 1, false, 0 },
    { "color=red", false, TMarkShape::Plus, 7, 1, false, 0 },
    { "color=#12345", false, TMarkShape::Plus, 7, 1, false, 0 },
    { "color=#12345g", false, TMarkShape::Plus, 7, 1, false, 0 },
    { "shape", false, TMarkShape::Plus, 7, 1, false, 0 },
};

class ParseStyle : public ::testing::TestWithParam<TParseCase>
{
};

TEST_P(ParseStyle, ReadsWhatItCanAndNamesWhatItCannot)
{
    const TParseCase& C = GetParam();
    TMarkStyle S;
    S.Width = 3; // must stay when the text cannot be read
    std::string Problem;
    ASSERT_EQ(ParseMarkStyle(C.Text, S, &Problem), C.Ok) << C.Text;
    if (!C.Ok) {
        EXPECT_EQ(S.Width, 3);
        EXPECT_NE(Problem.find("unreadable marker part"), std::string::npos);
        return;
    }
    EXPECT_EQ(S.Shape, C.Shape);
    EXPECT_EQ(S.Size, C.Size);
    EXPECT_EQ(S.Width, C.Width);
    EXPECT_EQ(S.HasColor, C.HasColor);
    EXPECT_EQ(S.Color, C.Color);
}

INSTANTIATE_TEST_SUITE_P(MarkStyle, ParseStyle, ::testing::ValuesIn(ParseCases));

TEST(MarkStyle, TextReadsBackAsTheSameStyle)
{
    for (const TMarkShapeName& N : MarkShapeNames) {
        TMarkStyle S;
        S.Shape = N.Shape;
        S.Size = 15;
        S.Width = 3;
        S.HasColor = N.Shape == TMarkShape::Square;
        S.Color = S.HasColor ? RGBColor(1, 2, 255) : 0;
        TMarkStyle Back;
        ASSERT_TRUE(ParseMarkStyle(MarkStyleText(S), Back));
        EXPECT_EQ(Back, S) << MarkStyleText(S);
    }
    EXPECT_EQ(MarkStyleText(TMarkStyle()), "shape=plus size=7 width=1");
    EXPECT_TRUE(TMarkStyle().IsDefault());
    EXPECT_EQ(TMarkStyle().Reach(), 3);
}

TEST(MarkStyle, ANewSeriesAvoidsThePicturesColours)
{
    const TColor Red = RGBColor(255, 0, 0), Blue = RGBColor(0, 128, 255), Green = RGBColor(0, 192, 0);
    // Nothing near: the default, coloured by its place.
    EXPECT_TRUE(StyleAvoiding({ RGBColor(0, 0, 0), RGBColor(128, 128, 128) }, 0).IsDefault());
    EXPECT_TRUE(StyleAvoiding({}, 3).IsDefault());
    // A red curve (drawn slightly darker): series 0 would be red; it takes
    // the palette's next colour, blue.
    const TMarkStyle S0 = StyleAvoiding({ RGBColor(0, 0, 0), RGBColor(230, 20, 20) }, 0);
    EXPECT_TRUE(S0.HasColor);
    EXPECT_EQ(S0.Color, Blue);
    // Red and blue curves: green.
    const TMarkStyle S1 = StyleAvoiding({ Red, RGBColor(0, 110, 240) }, 0);
    EXPECT_EQ(S1.Color, Green);
    // Series 1 (blue) on a blue chart goes on from its own place: green.
    EXPECT_EQ(StyleAvoiding({ Blue }, 1).Color, Green);
    // Every palette colour taken: nothing better to offer, the default.
    std::vector<TColor> All(SeriesPalette, SeriesPalette + SeriesColorCount);
    EXPECT_TRUE(StyleAvoiding(All, 0).IsDefault());
}

} // namespace

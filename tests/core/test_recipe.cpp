#include "recipe.h"

#include <gtest/gtest.h>

namespace {

TEST(Recipe, TextReadsBackAsTheSameRecipes)
{
    TRecipe Line;
    Line.Series = "T = 300 K";
    Line.Color = RGBColor(0x12, 0xab, 0xef);
    Line.Tolerance = 12.5;
    Line.Step = 1.0 / 3.0;
    Line.MaxGap = 7;
    Line.Left = 0.125;
    Line.Top = 0.1;
    Line.Right = 0.9;
    Line.Bottom = 1;
    TRecipe Dots;
    Dots.Series = "Messung \xC3\xA4";
    Dots.Mode = TRecipe::TMode::Markers;
    Dots.Units = TRecipe::TUnits::Pixels;
    Dots.Left = 10;
    Dots.Top = 20;
    Dots.Right = 310;
    Dots.Bottom = 220;
    Dots.MinSize = 2.5;
    Dots.MaxSize = 40;
    const std::string Text = RecipesText({ Line, Dots });
    EXPECT_EQ(Text.substr(0, 68), "Series=T = 300 K\r\nMode=Line\r\nColor=#12abef\r\nTolerance=12.5\r\nStep=0.3");
    std::vector<std::string> Problems;
    const std::vector<TRecipe> Back = ParseRecipes(Text, &Problems);
    ASSERT_EQ(Back.size(), 2u);
    EXPECT_EQ(Back[0], Line);
    EXPECT_EQ(Back[1], Dots);
    EXPECT_TRUE(Problems.empty());
}

// What a later version may add is skipped; what is damaged is named and
// skipped; a block without a mode is no recipe.
TEST(Recipe, ReadingSkipsWhatItCannotUse)
{
    std::vector<std::string> Problems;
    const std::vector<TRecipe> R = ParseRecipes("Tolerance=5\r\n"
                                                "Series=a\r\nMode=Line\r\nFutureKey=1\r\nStep=-1\r\nColor=red\r\n"
                                                "Series=b\r\nStep=2\r\n"
                                                "Series=c\nMode=Markers\nRegion=1,2,3\nMaxSize=9\n",
        &Problems);
    ASSERT_EQ(R.size(), 2u);
    EXPECT_EQ(R[0].Series, "a");
    EXPECT_EQ(R[0].Step, 1.0);
    EXPECT_EQ(R[0].Color, 0u);
    EXPECT_EQ(R[1].Series, "c");
    EXPECT_EQ(R[1].Mode, TRecipe::TMode::Markers);
    EXPECT_TRUE(R[1].WholePicture());
    EXPECT_EQ(R[1].MaxSize, 9.0);
    EXPECT_EQ(Problems.size(), 4u); // Tolerance outside a block, Step, Color, Region
}

// A series read from a PDF page's drawing keeps its page and path; a block
// of that mode that does not say where its path is cannot run and is
// dropped, as readers before the mode drop every such block (they know only
// Line and Markers).
TEST(Recipe, VectorRecipesKeepTheirPageAndPath)
{
    TRecipe V;
    V.Series = "Sine wave";
    V.Mode = TRecipe::TMode::Vector;
    V.Color = RGBColor(0x1f, 0x77, 0xb4);
    V.Page = 3;
    V.Path = 17;
    TRecipe Line;
    Line.Series = "plain";
    const std::string Text = RecipesText({ V, Line });
    EXPECT_NE(Text.find("Mode=Vector\r\n"), std::string::npos);
    EXPECT_NE(Text.find("Page=3\r\nPath=17\r\n"), std::string::npos);
    // Only the vector block says where it came from.
    EXPECT_EQ(Text.find("Page="), Text.rfind("Page="));
    std::vector<std::string> Problems;
    const std::vector<TRecipe> Back = ParseRecipes(Text, &Problems);
    ASSERT_EQ(Back.size(), 2u);
    EXPECT_EQ(Back[0], V);
    EXPECT_EQ(Back[1], Line);
    EXPECT_TRUE(Problems.empty());

    const std::vector<TRecipe> R = ParseRecipes("Series=a\nMode=Vector\nPage=2\n"
                                                "Series=b\nMode=Vector\nPage=0\nPath=4\n"
                                                "Series=c\nMode=Vector\nPage=1\nPath=-1\n"
                                                "Series=d\nMode=Vector\nPage=1\nPath=0\n",
        &Problems);
    ASSERT_EQ(R.size(), 1u);
    EXPECT_EQ(R[0].Series, "d");
    EXPECT_EQ(R[0].Path, 0);
}

TEST(Recipe, RegionsFollowThePicture)
{
    TRecipe R;
    EXPECT_EQ(R.RegionOn(400, 300, 400, 300), TRect());
    R.Left = 0.25;
    R.Top = 0.5;
    R.Right = 0.75;
    R.Bottom = 1;
    EXPECT_EQ(R.RegionOn(400, 300, 100, 100), (TRect { 100, 150, 300, 300 }));
    R.Units = TRecipe::TUnits::Pixels;
    R.Left = 10;
    R.Top = 20;
    R.Right = 110;
    R.Bottom = 220;
    EXPECT_EQ(R.RegionOn(400, 300, 400, 300), (TRect { 10, 20, 110, 220 }));
    EXPECT_EQ(R.RegionOn(800, 150, 400, 300), (TRect { 20, 10, 220, 110 }));
    // Never beyond the picture.
    EXPECT_EQ(R.RegionOn(100, 100, 400, 300), (TRect { 3, 7, 28, 73 }));
}

} // namespace

#include "core/recipe.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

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
    EXPECT_EQ(
        Text.substr(0, 68), "Series=T = 300 K\r\nMode=Line\r\nColor=#12abef\r\nTolerance=12.5\r\nStep=0.3");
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
    const std::vector<TRecipe> R
        = ParseRecipes("Tolerance=5\r\n"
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
    // Tolerance outside a block, Step, Color, the block without a mode, Region
    EXPECT_EQ(Problems.size(), 5u);
}

// Values the extraction cannot run with: each is said, naming the series,
// the key and the value, and replaced by what runs, which is what is
// written back.
struct THostile
{
    const char* Line; // within a block of series "s"
    const char* Problem; // the whole problem text after the series
    std::function<bool(const TRecipe&)> Runs;
    const char* WrittenBack; // the line as the recipe is written again
};

TEST(Recipe, HostileValuesAreNamedAndWhatRunsIsWhatIsWritten)
{
    const std::vector<THostile> Cases {
        { "Tolerance=1e308", "Tolerance=1e308 cannot be used (a number from 0 to 1000); 20 is used",
            [](const TRecipe& R) { return R.Tolerance == 20.0; }, "Tolerance=20" },
        { "Tolerance=-3", "Tolerance=-3 cannot be used (a number from 0 to 1000); 20 is used",
            [](const TRecipe& R) { return R.Tolerance == 20.0; }, "Tolerance=20" },
        { "Step=0", "Step=0 cannot be used (a number of pixels from 0.05 to below 1000000); 1 is used",
            [](const TRecipe& R) { return R.Step == 1.0; }, "Step=1" },
        { "Step=-1", "Step=-1 cannot be used (a number of pixels from 0.05 to below 1000000); 1 is used",
            [](const TRecipe& R) { return R.Step == 1.0; }, "Step=1" },
        { "Step=0.0001", "Step=0.0001 cannot be used (the finest step is 0.05 pixels); 0.05 is used",
            [](const TRecipe& R) { return R.Step == 0.05; }, "Step=0.05" },
        { "Region=nan,0,1,1",
            "Region=nan,0,1,1 cannot be used (four numbers: left, top, right, bottom); the whole picture is "
            "used",
            [](const TRecipe& R) { return R.WholePicture(); }, "Region=0,0,0,0" },
        { "Region=0,0,1e300,1",
            "Region=0,0,1e300,1 cannot be used (four numbers: left, top, right, bottom); the whole picture "
            "is used",
            [](const TRecipe& R) { return R.WholePicture(); }, "Region=0,0,0,0" },
        { "Color=#zzzzzz", "Color=#zzzzzz cannot be used (a colour as #RRGGBB); #000000 is used",
            [](const TRecipe& R) { return R.Color == 0u; }, "Color=#000000" },
        { "MinSize=50\r\nMaxSize=10", "MinSize=50 is larger than MaxSize=10; 3 and 30 are used",
            [](const TRecipe& R) { return R.MinSize == 3.0 && R.MaxSize == 30.0; }, "MinSize=3" },
        { "MaxGap=2.5", "MaxGap=2.5 cannot be used (a whole number of pixels); 2 is used",
            [](const TRecipe& R) { return R.MaxGap == 2; }, "MaxGap=2" },
        { "MaxSize=inf",
            "MaxSize=inf cannot be used (a number of pixels from 0 to below 1000000); 30 is used",
            [](const TRecipe& R) { return R.MaxSize == 30.0; }, "MaxSize=30" },
    };
    for (const THostile& C : Cases) {
        SCOPED_TRACE(C.Line);
        std::string Line = C.Line;
        for (size_t At; (At = Line.find("\\r\\n")) != std::string::npos;)
            Line.replace(At, 4, "\r\n");
        std::vector<std::string> Problems;
        const std::vector<TRecipe> R
            = ParseRecipes("Series=s\r\nMode=Markers\r\nColor=#102030\r\n" + Line + "\r\n", &Problems);
        ASSERT_EQ(R.size(), 1u);
        EXPECT_EQ(Problems, std::vector<std::string> { std::string("Recipe of series \"s\": ") + C.Problem });
        EXPECT_TRUE(C.Runs(R[0]));
        const std::string Written = RecipesText(R);
        EXPECT_NE(Written.find(std::string("\r\n") + C.WrittenBack + "\r\n"), std::string::npos) << Written;
        // Read again, it is what ran, without a word.
        Problems.clear();
        EXPECT_EQ(ParseRecipes(Written, &Problems), R);
        EXPECT_TRUE(Problems.empty());
    }
}

TEST(Recipe, ARegionWhollyOutsideThePictureIsSaidAndBecomesTheWholePicture)
{
    TRecipe R;
    R.Series = "s";
    R.Units = TRecipe::TUnits::Pixels;
    R.Left = 700;
    R.Top = 10;
    R.Right = 800;
    R.Bottom = 100;
    EXPECT_EQ(FitRecipeRegion(R, 640, 480),
        "Recipe of series \"s\": Region=700,10,800,100 lies wholly outside the picture (640 x 480 pixels); "
        "the whole picture is used");
    EXPECT_TRUE(R.WholePicture());
    TRecipe Rel;
    Rel.Series = "r";
    Rel.Left = -0.5;
    Rel.Top = 0.2;
    Rel.Right = -0.1;
    Rel.Bottom = 0.9;
    EXPECT_FALSE(FitRecipeRegion(Rel, 640, 480).empty());
    EXPECT_TRUE(Rel.WholePicture());
    // Partly inside stays as it is (the extraction clips it).
    TRecipe Part = R;
    Part.Left = 600;
    Part.Right = 700;
    Part.Bottom = 100;
    EXPECT_EQ(FitRecipeRegion(Part, 640, 480), "");
    EXPECT_EQ(Part.Left, 600.0);
}

TEST(Recipe, NoMoreThanTheLargestNumberOfRecipesIsRead)
{
    std::string Text;
    for (size_t i = 0; i < MaxRecipes + 20; ++i)
        Text += "Series=s" + std::to_string(i) + "\r\nMode=Line\r\n";
    std::vector<std::string> Problems;
    const std::vector<TRecipe> R = ParseRecipes(Text, &Problems);
    ASSERT_EQ(R.size(), MaxRecipes);
    EXPECT_EQ(R.back().Series, "s" + std::to_string(MaxRecipes - 1));
    EXPECT_EQ(Problems,
        std::vector<std::string> { "Recipes: more than " + std::to_string(MaxRecipes)
            + " recipes; only the first " + std::to_string(MaxRecipes) + " are read" });
}

TEST(Recipe, APointCountIsKeptOnlyWhenSetAndReadAsAWholeCountOfAtLeastTwo)
{
    TRecipe Line;
    Line.Series = "a";
    // Without a count the text is as older versions wrote it.
    EXPECT_EQ(RecipesText({ Line }).find("Points="), std::string::npos);
    Line.Points = 50;
    const std::string Text = RecipesText({ Line });
    EXPECT_NE(Text.find("\r\nStep=1\r\nPoints=50\r\n"), std::string::npos) << Text;
    const std::vector<TRecipe> Back = ParseRecipes(Text);
    ASSERT_EQ(Back.size(), 1u);
    EXPECT_EQ(Back[0], Line);

    std::vector<std::string> Problems;
    const std::vector<TRecipe> R = ParseRecipes("Series=a\r\nMode=Line\r\nPoints=1\r\n"
                                                "Series=b\r\nMode=Line\r\nPoints=2.5\r\n"
                                                "Series=c\r\nMode=Line\r\nPoints=-3\r\n"
                                                "Series=d\r\nMode=Line\r\nPoints=2\r\n",
        &Problems);
    ASSERT_EQ(R.size(), 4u);
    EXPECT_EQ(R[0].Points, 0);
    EXPECT_EQ(R[1].Points, 0);
    EXPECT_EQ(R[2].Points, 0);
    EXPECT_EQ(R[3].Points, 2);
    EXPECT_EQ(Problems.size(), 3u);
}

// How sure the run was is kept only when known, as a share and a count;
// a value that cannot be one is named and dropped.
TEST(Recipe, HowSureTheRunWasIsKeptWhenKnown)
{
    TRecipe Line;
    Line.Series = "a";
    // Unknown: the text is as older versions wrote it.
    const std::string Plain = RecipesText({ Line });
    EXPECT_EQ(Plain.find("Covered="), std::string::npos);
    EXPECT_EQ(Plain.find("Bridged="), std::string::npos);
    Line.Covered = 0.9875;
    Line.Bridged = 12;
    const std::string Text = RecipesText({ Line });
    EXPECT_NE(Text.find("\r\nCovered=0.9875\r\nBridged=12\r\n"), std::string::npos) << Text;
    const std::vector<TRecipe> Back = ParseRecipes(Text);
    ASSERT_EQ(Back.size(), 1u);
    EXPECT_EQ(Back[0], Line);

    std::vector<std::string> Problems;
    const std::vector<TRecipe> R = ParseRecipes("Series=a\r\nMode=Line\r\nCovered=1.5\r\nBridged=-1\r\n"
                                                "Series=b\r\nMode=Line\r\nCovered=1\r\nBridged=0\r\n",
        &Problems);
    ASSERT_EQ(R.size(), 2u);
    EXPECT_EQ(R[0].Covered, -1.0);
    EXPECT_EQ(R[0].Bridged, -1);
    EXPECT_EQ(R[1].Covered, 1.0);
    EXPECT_EQ(R[1].Bridged, 0);
    ASSERT_EQ(Problems.size(), 2u);
    EXPECT_NE(Problems[0].find("Covered=1.5"), std::string::npos) << Problems[0];
    EXPECT_NE(Problems[1].find("Bridged=-1"), std::string::npos) << Problems[1];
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

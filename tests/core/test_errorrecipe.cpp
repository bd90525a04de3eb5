// The error-bar keys of a recipe: written only for a recipe that finds
// error bars, read back as written, values that cannot run replaced.

#include "core/recipe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

TEST(ErrorRecipe, KeysRoundTripAndARecipeWithoutErrorBarsIsWrittenAsBefore)
{
    TRecipe R;
    R.Series = "Means";
    R.Mode = TRecipe::TMode::Markers;
    const std::string Plain = RecipesText({ R });
    EXPECT_THAT(Plain, Not(HasSubstr("Error")));
    R.ErrorBars = true;
    R.ErrorColor = RGBColor(0x12, 0x34, 0xab);
    R.ErrorTolerance = 35.5;
    R.ErrorLeft = 0.125;
    R.ErrorTop = 0.25;
    R.ErrorRight = 0.75;
    R.ErrorBottom = 1;
    const std::string Text = RecipesText({ R });
    // Appended after the keys of before: those lines stay as they were.
    EXPECT_EQ(Text.substr(0, Plain.size()), Plain);
    EXPECT_EQ(Text.substr(Plain.size()),
        "ErrorBars=1\r\nErrorColor=#1234ab\r\nErrorTolerance=35.5\r\nErrorRegion=0.125,0.25,0.75,1\r\n");
    std::vector<std::string> Problems;
    const std::vector<TRecipe> Read = ParseRecipes(Text, &Problems);
    EXPECT_TRUE(Problems.empty());
    ASSERT_EQ(Read.size(), 1u);
    EXPECT_EQ(Read[0], R);
    EXPECT_EQ(Read[0].ErrorRegionOn(200, 100), (TRect { 25, 25, 150, 100 }));
    EXPECT_EQ(TRecipe().ErrorRegionOn(200, 100), TRect {});
}

TEST(ErrorRecipe, ValuesThatCannotRunAreReplacedAndSaid)
{
    const std::string Text
        = "Series=s\r\nMode=Line\r\nErrorBars=yes\r\nErrorColor=red\r\nErrorTolerance=-1\r\n"
          "ErrorRegion=0,0,2,1\r\n";
    std::vector<std::string> Problems;
    const std::vector<TRecipe> Read = ParseRecipes(Text, &Problems);
    ASSERT_EQ(Read.size(), 1u);
    EXPECT_FALSE(Read[0].ErrorBars);
    EXPECT_EQ(Read[0].ErrorColor, 0u);
    EXPECT_EQ(Read[0].ErrorTolerance, 20.0);
    EXPECT_EQ(Read[0].ErrorRight, 0.0);
    ASSERT_EQ(Problems.size(), 4u);
    EXPECT_THAT(Problems[0], HasSubstr("ErrorBars=yes"));
    EXPECT_THAT(Problems[3], HasSubstr("ErrorRegion=0,0,2,1"));
}

} // namespace

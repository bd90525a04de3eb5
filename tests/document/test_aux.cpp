/*
 * Tests the text conversions of points, integers, floats, strings and angles: what each parser
 * accepts and rejects, and the value or default it yields. Points and angles run as parameterised
 * tables. Float and angle cases run under a locale guard because the decimal separator comes from
 * the active locale.
 */
#include "document/textforms.h"
#include "localeguard.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

// One input string, whether TryStrToPoint should accept it, and the point expected when it does.
struct TPointCase
{
    const char* Text;
    bool Ok;
    TPoint P;
};

class PointText : public ::testing::TestWithParam<TPointCase>
{
};

TEST_P(PointText, TryStrToPoint)
{
    // Starts at (99,99), which is no expected point, so a success that left P untouched fails the
    // comparison.
    TPoint P { 99, 99 };
    EXPECT_EQ(TryStrToPoint(GetParam().Text, P), GetParam().Ok) << GetParam().Text;
    if (GetParam().Ok) {
        EXPECT_EQ(P, GetParam().P);
    }
}

// Spaces around and inside the brackets and a leading plus are accepted. Units, a third
// coordinate, fractions and missing brackets or coordinates are rejected. 2147483648 is one past
// INT32_MAX and fails, while the exact int32 limits pass.
INSTANTIATE_TEST_SUITE_P(Cases, PointText,
    ::testing::Values(TPointCase { "(120,-5)", true, { 120, -5 } },
        TPointCase { "  ( 10 , -20 ) ", true, { 10, -20 } }, TPointCase { "\t(+3,4)\n", true, { 3, 4 } },
        TPointCase { "(10px,20px)", false, {} }, TPointCase { "(10,20,30)", false, {} },
        TPointCase { "(1.5,2)", false, {} }, TPointCase { "10,20", false, {} },
        TPointCase { "()", false, {} }, TPointCase { "(10)", false, {} }, TPointCase { "(,20)", false, {} },
        TPointCase { "", false, {} }, TPointCase { "(", false, {} },
        TPointCase { "(2147483648,0)", false, {} },
        TPointCase { "(-2147483648,2147483647)", true, { INT32_MIN, INT32_MAX } }));

TEST(PointText, WritesBothForms)
{
    EXPECT_EQ(PointToStr({ 3, -7 }, false), "(3,-7)");
    EXPECT_EQ(PointToStr({ 3, -7 }, true), "(3px,-7px)");
    // An empty string gives the defaults, and the plain form PointToStr writes reads back
    // unchanged.
    EXPECT_EQ(StrToPointDefault("", 320, 240), (TPoint { 320, 240 }));
    EXPECT_EQ(StrToPointDefault(PointToStr({ -1, 2 }, false), 0, 0), (TPoint { -1, 2 }));
}

TEST(IntegerText, StrToIntDefault)
{
    EXPECT_EQ(StrToIntDefault("640", 1), 640);
    EXPECT_EQ(StrToIntDefault("   640", 1), 640);
    EXPECT_EQ(StrToIntDefault("-640", 1), -640);
    // Leading spaces pass, but trailing spaces, hex, a lone sign and values one beyond either
    // int32 limit fall back to the default.
    for (const char* Bad : { "640 ", "abc", "", "2147483648", "-2147483649", "6 4", "0x10", "+" })
        EXPECT_EQ(StrToIntDefault(Bad, 7), 7) << Bad;
}

TEST(NumberDefaults, StrToFloatDefaultFollowsLocale)
{
    {
        // Under the point locale "2,5" fails to the default 1; under the comma locale "2.5" does.
        TLocaleGuard L(PointLocale());
        EXPECT_EQ(StrToFloatDefault("2.5", 1), 2.5);
        EXPECT_EQ(StrToFloatDefault("2,5", 1), 1);
    }
    TLocaleGuard L(CommaLocale());
    EXPECT_EQ(StrToFloatDefault("2,5", 1), 2.5);
    EXPECT_EQ(StrToFloatDefault("2.5", 1), 1);
}

TEST(TextHelpers, StrDefaultLineValueEndsWithText)
{
    EXPECT_EQ(StrDefault("", "d"), "d");
    EXPECT_EQ(StrDefault(" ", "d"), " ");
    EXPECT_EQ(LineValue("Serie0=a=b"), "a=b");
    EXPECT_EQ(LineValue("NoEquals"), "");
    EXPECT_EQ(LineValue("Key="), "");
    // True when the second argument ends with the first, ignoring case; an empty suffix or
    // trailing space gives false.
    EXPECT_FALSE(EndsWithText("", ""));
    EXPECT_FALSE(EndsWithText("", "abc"));
    EXPECT_FALSE(EndsWithText("abcd", "bcd"));
    EXPECT_TRUE(EndsWithText("RAD", "1.5rad"));
    EXPECT_TRUE(EndsWithText("rad", "RAD"));
    EXPECT_FALSE(EndsWithText("rad", "1.5 rad "));
}

struct TAngleCase
{
    const char* Text;
    bool RadiansByDefault;
    bool Ok;
    double A;
};

class AngleText : public ::testing::TestWithParam<TAngleCase>
{
};

TEST_P(AngleText, TryStrToAngle)
{
    // The point locale lets "1.5" and "0.5" parse.
    TLocaleGuard L(PointLocale());
    double A = -1;
    EXPECT_EQ(TryStrToAngle(GetParam().Text, A, GetParam().RadiansByDefault), GetParam().Ok)
        << GetParam().Text;
    if (GetParam().Ok) {
        EXPECT_DOUBLE_EQ(A, GetParam().A) << GetParam().Text;
    }
}

constexpr double Pi = std::numbers::pi;
// A degree sign, rad or pi suffix fixes the unit. A bare number is degrees unless RadiansByDefault
// is set, so "90" gives pi/2 or 90.
INSTANTIATE_TEST_SUITE_P(Cases, AngleText,
    ::testing::Values(TAngleCase { "90\u00B0", false, true, Pi / 2 },
        TAngleCase { "90\u00B0", true, true, Pi / 2 }, TAngleCase { "90", false, true, Pi / 2 },
        TAngleCase { "90", true, true, 90 }, TAngleCase { "1.5 RAD", false, true, 1.5 },
        TAngleCase { "0.5pi", false, true, Pi / 2 }, TAngleCase { " 2 Pi", true, true, 2 * Pi },
        TAngleCase { "90\u00B0 ", false, false, 0 }, TAngleCase { "\u00B0", false, false, 0 },
        TAngleCase { "rad", false, false, 0 }, TAngleCase { "1.5 rad ", false, false, 0 },
        // Overflows to infinity once turned into radians.
        TAngleCase { "+1.E308Pi", false, false, 0 }, TAngleCase { "1E308pi", true, false, 0 }));

} // namespace

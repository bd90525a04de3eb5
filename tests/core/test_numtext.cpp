/*
 * Checks how numbers are written as text and read back. NumberText writes the shortest form with
 * at most P significant digits and drops trailing zeros. It switches to an exponent once the
 * exponent is below -4 or at least P. FixedText always keeps its given number of decimals.
 * TryNumberText accepts only the locale's own decimal separator. Each test sets its locale through
 * a TLocaleGuard that lives until the test ends.
 */
#include "core/numtext.h"
#include "localeguard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct TWriteCase
{
    double V;
    int P;
    const char* Text;
};

class NumberTextWrite : public ::testing::TestWithParam<TWriteCase>
{
};

TEST_P(NumberTextWrite, GeneralFormat)
{
    TLocaleGuard L(PointLocale());
    // Example with P 3: 999.6 rounds to 1.00E3, whose exponent 3 is not below P, so it becomes
    // "1E3". 0.00012 has exponent -4 and stays plain, while 0.0000123 has exponent -5 and takes an
    // exponent.
    EXPECT_EQ(NumberText(GetParam().V, GetParam().P), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(Cases, NumberTextWrite,
    ::testing::Values(TWriteCase { 2.5, 15, "2.5" }, TWriteCase { 0.00005, 15, "5E-5" },
        TWriteCase { 1.5E20, 15, "1.5E20" }, TWriteCase { 0.00012, 3, "0.00012" },
        TWriteCase { 0.0000123, 3, "1.23E-5" }, TWriteCase { 999.6, 3, "1E3" },
        TWriteCase { 1234.5, 3, "1.23E3" }, TWriteCase { 45, 3, "45" }, TWriteCase { 0, 15, "0" },
        TWriteCase { -0.0, 15, "0" }, TWriteCase { -2.5, 15, "-2.5" }, TWriteCase { 0.1, 15, "0.1" },
        TWriteCase { 1.0 / 3.0, 15, "0.333333333333333" },
        TWriteCase { 123456789012345.0, 15, "123456789012345" },
        TWriteCase { 1234567890123456.0, 15, "1.23456789012346E15" }, TWriteCase { 0.0001, 15, "0.0001" },
        TWriteCase { 100, 15, "100" }, TWriteCase { -1.5E-300, 15, "-1.5E-300" },
        TWriteCase { 0.573, 3, "0.573" }, TWriteCase { 12, 3, "12" }, TWriteCase { 0.25, 3, "0.25" },
        TWriteCase { 1E100, 15, "1E100" }, TWriteCase { 1E15, 15, "1E15" }));

TEST(NumberText, SpecialValues)
{
    // The separator is given directly as the third argument, so these cases need no locale guard.
    EXPECT_EQ(NumberText(std::numeric_limits<double>::quiet_NaN(), 15, "."), "NAN");
    EXPECT_EQ(NumberText(std::numeric_limits<double>::infinity(), 15, "."), "INF");
    EXPECT_EQ(NumberText(-std::numeric_limits<double>::infinity(), 3, "."), "-INF");
}

TEST(NumberText, FollowsTheLocaleSeparator)
{
    TLocaleGuard L(CommaLocale());
    // The comma locale changes only the separator; the exponent is still written as "E".
    EXPECT_EQ(NumberText(2.5), "2,5");
    EXPECT_EQ(NumberText(1.25E-7), "1,25E-7");
    EXPECT_EQ(FixedText(-0.1234, 2), "-0,12");
    EXPECT_EQ(FixedText(1.0, 4), "1,0000");
}

TEST(NumberText, RoundTripsFifteenDigits)
{
    TLocaleGuard L(PointLocale());
    for (double V : { 3.14159265358979, -2.71828182845905E-12, 6.02214076E23, 0.000123456789012345 }) {
        double R = 0;
        // Fifteen significant digits are enough for each of these values to read back within
        // EXPECT_DOUBLE_EQ's few units in the last place.
        ASSERT_TRUE(TryNumberText(NumberText(V), R)) << NumberText(V);
        EXPECT_DOUBLE_EQ(R, V);
    }
}

struct TReadCase
{
    const char* Text;
    bool Ok;
    double V;
};

class NumberTextRead : public ::testing::TestWithParam<TReadCase>
{
};

TEST_P(NumberTextRead, PointLocale)
{
    TLocaleGuard L(PointLocale());
    // -999 is a value that no read case produces, so any change to it on a failing case is caught.
    double V = -999;
    EXPECT_EQ(TryNumberText(GetParam().Text, V), GetParam().Ok) << GetParam().Text;
    if (GetParam().Ok) {
        EXPECT_DOUBLE_EQ(V, GetParam().V);
    } else {
        EXPECT_EQ(V, -999) << "a failed read must leave the value alone";
    }
}

// Spaces at either end are accepted, but spaces inside are not. Overflow such as "1e999", a lone
// sign or point, and "NAN" are all rejected.
INSTANTIATE_TEST_SUITE_P(Cases, NumberTextRead,
    ::testing::Values(TReadCase { "2.5", true, 2.5 }, TReadCase { "  -2.5  ", true, -2.5 },
        TReadCase { "+7", true, 7 }, TReadCase { "5E-5", true, 5E-5 }, TReadCase { "1.5e+20", true, 1.5E20 },
        TReadCase { ".5", true, 0.5 }, TReadCase { "5.", true, 5 }, TReadCase { "2,5", false, 0 },
        TReadCase { "", false, 0 }, TReadCase { "   ", false, 0 }, TReadCase { "abc", false, 0 },
        TReadCase { "1E", false, 0 }, TReadCase { "1.2.3", false, 0 }, TReadCase { "NAN", false, 0 },
        TReadCase { "1 000", false, 0 }, TReadCase { "1e999", false, 0 }, TReadCase { "-", false, 0 },
        TReadCase { ".", false, 0 }));

TEST(NumberText, ReadsOnlyTheLocaleSeparator)
{
    TLocaleGuard L(CommaLocale());
    double V = 0;
    EXPECT_TRUE(TryNumberText("2,5", V));
    EXPECT_DOUBLE_EQ(V, 2.5);
    // A point is refused here even though it is a separator in other locales.
    EXPECT_FALSE(TryNumberText("2.5", V));
}

} // namespace

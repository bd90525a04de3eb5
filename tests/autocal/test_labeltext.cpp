/*
 * Checks LabelValue, which turns a label's main text and optional raised exponent into a number or
 * nothing, against a table of written forms. The table also lists forms that must be refused, such
 * as a leading zero or a base other than ten with an exponent.
 */
#include "autocal/labeltext.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct TTextCase
{
    const char* Main;
    const char* Exponent;
    std::optional<double> Value;
};

class LabelText : public ::testing::TestWithParam<TTextCase>
{
};

TEST_P(LabelText, Value)
{
    const TTextCase& C = GetParam();
    const std::optional<double> V = LabelValue(C.Main, C.Exponent);
    // Presence is asserted first, so the value is compared only when both sides have one. The
    // streamed text names the failing case.
    ASSERT_EQ(V.has_value(), C.Value.has_value()) << C.Main << " ^ " << C.Exponent;
    if (V) {
        EXPECT_DOUBLE_EQ(*V, *C.Value) << C.Main << " ^ " << C.Exponent;
    }
}

// Split literals keep a hex escape from taking the digit after it as one more hex digit.
INSTANTIATE_TEST_SUITE_P(Forms, LabelText,
    ::testing::Values(TTextCase { "0.5", "", 0.5 }, TTextCase { "-3", "", -3.0 },
        TTextCase { "\xE2\x88\x92"
                    "3",
            "", -3.0 }, // U+2212 minus sign
        TTextCase { "1,000", "", 1000.0 }, TTextCase { "12,500,000", "", 12500000.0 },
        TTextCase { "0,5", "", 0.5 }, TTextCase { "1e3", "", 1000.0 }, TTextCase { "1E-3", "", 0.001 },
        TTextCase { "10", "2", 100.0 }, TTextCase { "10", "-3", 0.001 },
        TTextCase { "10",
            "\xE2\x88\x92"
            "3",
            0.001 },
        TTextCase { "2.5x10", "3", 2500.0 },
        TTextCase { "2.5\xC3\x97"
                    "10",
            "3", 2500.0 },
        TTextCase { " 42\n", "", 42.0 }, TTextCase { "0", "", 0.0 }, TTextCase { "1000.000", "", 1000.0 },
        // A lost decimal point ("0.5" read as "05") is no number to use.
        TTextCase { "05", "", std::nullopt }, TTextCase { "004", "", std::nullopt },
        TTextCase { "", "", std::nullopt }, TTextCase { "-", "", std::nullopt },
        TTextCase { "1.2.3", "", std::nullopt }, TTextCase { "e5", "", std::nullopt },
        TTextCase { "1,00", "", 1.0 }, // a decimal comma
        TTextCase { "20", "3", std::nullopt }, // only powers of ten take a raised exponent
        TTextCase { "10", "x", std::nullopt }, TTextCase { "inf", "", std::nullopt }));

} // namespace

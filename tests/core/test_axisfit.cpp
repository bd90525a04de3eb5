#include "core/axisfit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using U = TAxisMarkUse;

// Marks at pixel positions with the values printed there; the wanted fit is
// worked out by hand from the drawn axis.
struct TFitCase
{
    const char* Name;
    std::vector<TAxisMark> Marks;
    bool Ok;
    TAxisKind Kind;
    double Value0At; // value wanted at position 0 (log axes: the value itself)
    double Value1000At; // value wanted at position 1000
    std::vector<U> Uses;
    std::vector<double> Values; // what the fit uses
};

class AxisFitCases : public ::testing::TestWithParam<TFitCase>
{
};

TEST_P(AxisFitCases, KindFitAndCorrections)
{
    const TFitCase& C = GetParam();
    const TAxisFit F = FitAxisMarks(C.Marks);
    ASSERT_EQ(F.Ok, C.Ok) << F.Problem;
    if (!C.Ok) {
        EXPECT_FALSE(F.Problem.empty());
        return;
    }
    EXPECT_EQ(F.Kind, C.Kind);
    EXPECT_NEAR(F.ValueAt(0), C.Value0At, 1e-6 * std::max(1.0, std::fabs(C.Value0At)));
    EXPECT_NEAR(F.ValueAt(1000), C.Value1000At, 1e-6 * std::max(1.0, std::fabs(C.Value1000At)));
    ASSERT_EQ(F.Marks.size(), C.Uses.size());
    for (size_t i = 0; i < C.Uses.size(); ++i) {
        EXPECT_EQ(F.Marks[i].Use, C.Uses[i]) << "mark " << i;
        if (C.Uses[i] != U::Dropped) {
            EXPECT_DOUBLE_EQ(F.Marks[i].Value, C.Values[i]) << "mark " << i;
        }
    }
    EXPECT_GE(F.Confidence, 0.6);
}

INSTANTIATE_TEST_SUITE_P(Cases, AxisFitCases,
    ::testing::Values(
        // 0 at 100 px, +1 per 100 px.
        TFitCase { "linear", { { 100, 0 }, { 200, 1 }, { 300, 2 }, { 400, 3 }, { 500, 4 } }, true,
            TAxisKind::Linear, -1, 9, { U::Used, U::Used, U::Used, U::Used, U::Used }, { 0, 1, 2, 3, 4 } },
        // Reversed and negative: 10 at 100 px falling by 5 per 100 px.
        TFitCase { "reversed", { { 100, 10 }, { 200, 5 }, { 300, 0 }, { 400, -5 } }, true, TAxisKind::Linear,
            15, -35, { U::Used, U::Used, U::Used, U::Used }, { 10, 5, 0, -5 } },
        // "0.5" read as "05": corrected from its neighbours.
        TFitCase { "misread decimal point",
            { { 0, 0 }, { 100, 0.25 }, { 200, 5 }, { 300, 0.75 }, { 400, 1 } }, true, TAxisKind::Linear, 0,
            2.5, { U::Used, U::Used, U::Corrected, U::Used, U::Used }, { 0, 0.25, 0.5, 0.75, 1 } },
        // Decades 100 px apart: 1 at 0 px.
        TFitCase { "log decades", { { 0, 1 }, { 100, 10 }, { 200, 100 }, { 300, 1000 } }, true,
            TAxisKind::Log10, 1, 1e10, { U::Used, U::Used, U::Used, U::Used }, { 1, 10, 100, 1000 } },
        // 1, 2, 5, 10, 20, 50 on a decade of 300 px, and 100 read as 700.
        TFitCase { "log 1-2-5",
            { { 0, 1 }, { 300 * 0.30103, 2 }, { 300 * 0.69897, 5 }, { 300, 10 }, { 300 * 1.30103, 20 },
                { 300 * 1.69897, 50 }, { 600, 700 } },
            true, TAxisKind::Log10, 1, std::pow(10.0, 1000.0 / 300.0),
            { U::Used, U::Used, U::Used, U::Used, U::Used, U::Used, U::Corrected },
            { 1, 2, 5, 10, 20, 50, 100 } },
        // A stray number off the axis (a year in a caption) fits nothing.
        TFitCase { "dropped", { { 0, 1890 }, { 50, 1900 }, { 75, 1234 }, { 100, 1910 }, { 150, 1920 } }, true,
            TAxisKind::Linear, 1890, 2090, { U::Used, U::Used, U::Dropped, U::Used, U::Used },
            { 1890, 1900, 0, 1910, 1920 } },
        // The other axis's "-0.4" under the corner lies near the line of 2, 4, 6, 8
        // (2.1 px off) but is no step of it.
        TFitCase { "off the steps", { { 45, -0.4 }, { 124.5, 2 }, { 189, 4 }, { 253.5, 6 }, { 318, 8 } },
            true, TAxisKind::Linear, 2 - 124.5 * 2 / 64.5, 2 + (1000 - 124.5) * 2 / 64.5,
            { U::Dropped, U::Used, U::Used, U::Used, U::Used }, { 0, 2, 4, 6, 8 } },
        TFitCase { "two marks only", { { 0, 0 }, { 100, 1 } }, false, TAxisKind::Linear, 0, 0, {}, {} },
        TFitCase { "no sequence", { { 0, 3 }, { 100, 1 }, { 200, 7 }, { 300, 2 }, { 400, 9 } }, false,
            TAxisKind::Linear, 0, 0, {}, {} }),
    [](const auto& Info) {
        std::string N = Info.param.Name;
        for (char& c : N)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return N;
    });

TEST(AxisFit, UsesEveryConsistentMarkNotJustTwo)
{
    // Positions off by +-0.4 px around 0..4 at 100 px steps: the least-squares
    // line through all five is the drawn one, two marks alone would tilt it.
    const TAxisFit F = FitAxisMarks({ { 0.4, 0 }, { 99.6, 1 }, { 200.4, 2 }, { 299.6, 3 }, { 400, 4 } });
    ASSERT_TRUE(F.Ok) << F.Problem;
    EXPECT_EQ(F.UsedCount, 5);
    // The least-squares line worked out outside the program (numpy polyfit).
    EXPECT_NEAR(F.PositionOf(0), 0.158847, 1e-5);
    EXPECT_NEAR(F.PositionOf(4), 399.841153, 1e-5);
}

} // namespace

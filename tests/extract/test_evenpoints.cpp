// A curve's points thinned to a chosen number, evenly spaced along it.

#include "extract/evenpoints.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Extract::EvenlySpacedPoints;

// A quarter circle of radius 500 about (0, 0), one point every 0.1 degree.
std::vector<TPointF> QuarterCircle()
{
    std::vector<TPointF> C;
    for (int k = 0; k <= 900; ++k) {
        const double A = k * 0.1 * M_PI / 180.0;
        C.push_back({ 500 * std::cos(A), 500 * std::sin(A) });
    }
    return C;
}

TEST(EvenlySpacedPoints, TakesCountPointsEvenlyAlongTheCurveEndsIncluded)
{
    const std::vector<TPointF> C = QuarterCircle();
    const std::vector<TPointF> P = EvenlySpacedPoints(C, 50);
    ASSERT_EQ(P.size(), 50u);
    EXPECT_EQ(P.front(), C.front());
    EXPECT_EQ(P.back(), C.back());
    // The k-th point sits at k/49 of the quarter turn; the points given are
    // 0.1 degree apart, so each lies within 0.05 degree of its place.
    for (size_t k = 0; k < P.size(); ++k) {
        const double Wanted = 90.0 * double(k) / 49.0;
        const double Got = std::atan2(P[k].y, P[k].x) * 180.0 / M_PI;
        EXPECT_NEAR(Got, Wanted, 0.05 + 1e-9) << k;
        EXPECT_NEAR(std::hypot(P[k].x, P[k].y), 500.0, 1e-9);
    }
}

TEST(EvenlySpacedPoints, NeverFillsAGapWithMadeUpPoints)
{
    // Two runs of points, x 0 to 100 and 900 to 1000, on y = 7.
    std::vector<TPointF> C;
    for (int x = 0; x <= 100; ++x)
        C.push_back({ double(x), 7 });
    for (int x = 900; x <= 1000; ++x)
        C.push_back({ double(x), 7 });
    const std::vector<TPointF> P = EvenlySpacedPoints(C, 11);
    // Wanted every 100 along: 0..100 and 900..1000 are taken; the places in
    // the gap take the nearest point at its ends, each once.
    ASSERT_GE(P.size(), 4u);
    for (size_t k = 0; k < P.size(); ++k) {
        EXPECT_TRUE(P[k].x <= 100 || P[k].x >= 900) << P[k].x;
        EXPECT_EQ(P[k].y, 7);
        if (k) {
            EXPECT_GT(P[k].x, P[k - 1].x);
        }
    }
    EXPECT_EQ(P.front().x, 0);
    EXPECT_EQ(P.back().x, 1000);
}

TEST(EvenlySpacedPoints, ShortCurvesAndCountsBelowTwoStayAsTheyAre)
{
    const std::vector<TPointF> C { { 0, 0 }, { 1, 1 }, { 2, 0 } };
    EXPECT_EQ(EvenlySpacedPoints(C, 3), C);
    EXPECT_EQ(EvenlySpacedPoints(C, 10), C);
    EXPECT_EQ(EvenlySpacedPoints(C, 0), C);
    EXPECT_EQ(EvenlySpacedPoints(C, 1), C);
    EXPECT_TRUE(EvenlySpacedPoints({}, 5).empty());
    // All in one place: one point.
    const std::vector<TPointF> Same(10, TPointF { 4, 4 });
    EXPECT_EQ(EvenlySpacedPoints(Same, 3), (std::vector<TPointF> { { 4, 4 } }));
}

} // namespace

// Orders of a series' points: by value and along the curve.

#include "core/pointorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace {

TEST(PointOrder, ByValueKeepsTiesInTheirOrderAndPutsNaNLast)
{
    const double NaN = std::nan("");
    EXPECT_EQ(OrderByValue({ 3, NaN, 1, 3, -2, 1 }), (std::vector<int> { 4, 2, 5, 0, 3, 1 }));
    EXPECT_EQ(OrderByValue({}), std::vector<int> {});
}

// A curve y = 100 sin(x / 50) sampled every 4 pixels, shuffled: along the
// curve it comes back in its order, from the end whose point came first.
TEST(PointOrder, AShuffledCurveComesBackFromEndToEnd)
{
    std::vector<TPointF> Curve;
    for (int i = 0; i < 400; ++i)
        Curve.push_back({ 4.0 * i, 200 + 100 * std::sin(4.0 * i / 50) });
    std::vector<int> Shuffle(Curve.size());
    for (size_t i = 0; i < Shuffle.size(); ++i)
        Shuffle[i] = int(i);
    std::mt19937 Random(7);
    std::shuffle(Shuffle.begin(), Shuffle.end(), Random);
    std::vector<TPointF> Mixed;
    for (int i : Shuffle)
        Mixed.push_back(Curve[size_t(i)]);
    const std::vector<int> Order = OrderAlongCurve(Mixed);
    ASSERT_EQ(Order.size(), Curve.size());
    std::vector<TPointF> Back;
    for (int i : Order)
        Back.push_back(Mixed[size_t(i)]);
    // Either way along the curve, the end that came first in Mixed first.
    std::vector<TPointF> Reversed(Curve.rbegin(), Curve.rend());
    EXPECT_TRUE(Back == Curve || Back == Reversed);
    const TPointF First = Back.front();
    const auto Pos = [&](TPointF P) { return std::find(Mixed.begin(), Mixed.end(), P) - Mixed.begin(); };
    EXPECT_LT(Pos(First), Pos(Back.back()));
    // The curve's own length: 399 steps, none longer than the sine's steepest.
    EXPECT_NEAR(PathLength(Back), PathLength(Curve), 1e-9);
}

// A circle whose points come in a jumbled order: around the circle, one
// point after its neighbour.
TEST(PointOrder, ALoopIsFollowedRoundItself)
{
    std::vector<TPointF> Circle;
    for (int i = 0; i < 72; ++i) {
        const double A = i * 2 * std::numbers::pi / 72;
        Circle.push_back({ 300 + 100 * std::cos(A), 300 + 100 * std::sin(A) });
    }
    std::vector<TPointF> Mixed;
    for (int i = 0; i < 72; ++i)
        Mixed.push_back(Circle[size_t((i * 29) % 72)]);
    const std::vector<int> Order = OrderAlongCurve(Mixed);
    // Every step goes to a neighbour on the circle (8.7 pixels) except the
    // one back across the start it cannot make.
    int Long = 0;
    for (size_t k = 1; k < Order.size(); ++k) {
        const TPointF A = Mixed[size_t(Order[k - 1])], B = Mixed[size_t(Order[k])];
        if (std::hypot(B.x - A.x, B.y - A.y) > 9)
            ++Long;
    }
    EXPECT_EQ(Long, 0);
    std::vector<int> Sorted = Order;
    std::sort(Sorted.begin(), Sorted.end());
    for (int i = 0; i < 72; ++i)
        EXPECT_EQ(Sorted[size_t(i)], i);
}

TEST(PointOrder, FewPointsAndEqualPointsStayAsTheyAre)
{
    EXPECT_EQ(OrderAlongCurve({}), std::vector<int> {});
    EXPECT_EQ(OrderAlongCurve({ { 5, 5 }, { 1, 1 } }), (std::vector<int> { 0, 1 }));
    EXPECT_EQ(OrderAlongCurve({ { 2, 2 }, { 2, 2 }, { 2, 2 } }), (std::vector<int> { 0, 1, 2 }));
    // Points on a line, given from the middle out: the ends are points 3
    // (x 7) and 4 (x 3); the one given first starts.
    EXPECT_EQ(OrderAlongCurve({ { 5, 0 }, { 6, 0 }, { 4, 0 }, { 7, 0 }, { 3, 0 } }),
        (std::vector<int> { 3, 1, 0, 2, 4 }));
}

} // namespace

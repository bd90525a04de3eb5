// Size products from numbers a file may hold: exact while they fit, refused
// (never wrapped) when they do not.

#include "core/checkedsize.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// Max32 squared is just under 2^62, so two such factors fit in 64 bits but a third factor of 4
// does not.
constexpr int64_t Max32 = std::numeric_limits<int32_t>::max();
constexpr int64_t Max64 = std::numeric_limits<int64_t>::max();
constexpr int64_t Min64 = std::numeric_limits<int64_t>::min();

TEST(CheckedSize, ProductsThatFitAreExact)
{
    // An empty list yields 1, the identity of multiplication.
    EXPECT_EQ(CheckedProduct({}), 1);
    EXPECT_EQ(CheckedProduct({ 640, 480, 4 }), 1228800);
    // (2^31 - 1)^2 = 2^62 - 2^32 + 1
    EXPECT_EQ(CheckedProduct({ Max32, Max32 }), (int64_t(1) << 62) - (int64_t(1) << 32) + 1);
    // Negative factors are accepted, and their signs multiply through.
    EXPECT_EQ(CheckedProduct({ -3, 7 }), -21);
    EXPECT_EQ(CheckedProduct({ Max64, 1 }), Max64);
    EXPECT_EQ(CheckedProduct({ Min64, 1 }), Min64);
    // The running product is 2147483647 × 0 = 0, and then 0 × Max64 stays 0, so nothing overflows.
    EXPECT_EQ(CheckedProduct({ Max32, 0, Max64 }), 0);
}

TEST(CheckedSize, ProductsBeyond64BitsAreRefused)
{
    // The paint-box check of a session with Width = Height = 2147483647.
    EXPECT_EQ(CheckedProduct({ Max32, Max32, 4 }), std::nullopt);
    EXPECT_EQ(CheckedProduct({ int64_t(1) << 32, int64_t(1) << 31 }), std::nullopt);
    // Min64 × -1 would be 2^63, one past Max64, so it is refused.
    EXPECT_EQ(CheckedProduct({ Min64, -1 }), std::nullopt);
    EXPECT_EQ(CheckedProduct({ Max64, 2 }), std::nullopt);
    // 2^62 fits, 2^63 does not.
    EXPECT_EQ(CheckedProduct({ int64_t(1) << 31, int64_t(1) << 31 }), int64_t(1) << 62);
    EXPECT_EQ(CheckedProduct({ int64_t(1) << 31, int64_t(1) << 31, 2 }), std::nullopt);
}

TEST(CheckedSize, SumsAndLimits)
{
    EXPECT_EQ(CheckedSum({ 1, 2, 3 }), 6);
    EXPECT_EQ(CheckedSum({ Max64, 1 }), std::nullopt);
    EXPECT_EQ(CheckedSum({ Min64, -1 }), std::nullopt);
    // Read left to right: Max64 + -1, then + 1, ends at Max64 without leaving the range.
    EXPECT_EQ(CheckedSum({ Max64, -1, 1 }), Max64);

    // 16384 × 16384 × 4 is exactly 2^30, so the limit itself passes; with 16385 the product is
    // 2^30 + 65536 and fails.
    EXPECT_TRUE(ProductWithin({ 16384, 16384, 4 }, int64_t(1) << 30));
    EXPECT_FALSE(ProductWithin({ 16385, 16384, 4 }, int64_t(1) << 30));
    EXPECT_FALSE(ProductWithin({ Max32, Max32, 4 }, int64_t(1) << 30));
    // A product that overflows fails even against the largest limit.
    EXPECT_FALSE(ProductWithin({ Max32, Max32, 4 }, Max64));
}

} // namespace

/*
 * Checks that a budget adds up the bytes of claimed bitmaps, accepts a total equal to its limit
 * and never lets the sum overflow.
 */
#include "image/BitmapBudget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace orvex::image {
namespace {

TEST(BitmapBudget, CountsEveryBitmapUntilTheirSumPassesTheLimit) {
    BitmapBudget budget(100);
    EXPECT_TRUE(budget.take(5, 4, PixelFormat::RGBA));
    EXPECT_TRUE(budget.take({2, 2, PixelFormat::RGB, ImageFormat::PNG}));
    EXPECT_TRUE(budget.take(4, 1, PixelFormat::RGB565));
    EXPECT_EQ(budget.taken(), 100u);
    // The claims so far are 80 + 12 + 8 = 100. A refused claim is still counted, so even the empty
    // bitmap below is turned down.
    EXPECT_FALSE(budget.take(1, 1, PixelFormat::Gray));
    EXPECT_EQ(budget.taken(), 101u);
    EXPECT_EQ(budget.limit(), 100u);
    EXPECT_FALSE(budget.take(0, 1000, PixelFormat::RGBA));
}

TEST(BitmapBudget, AClaimTooLargeToCountDoesNotWrapRound) {
    constexpr auto kMost = std::numeric_limits<std::uint64_t>::max();
    constexpr auto kSide = std::numeric_limits<std::uint32_t>::max();
    BitmapBudget budget(kMost - 1);
    // Four times kSide squared exceeds 64 bits, so the total sticks at the maximum.
    EXPECT_FALSE(budget.take(kSide, kSide, PixelFormat::RGBA));
    EXPECT_EQ(budget.taken(), kMost);

    BitmapBudget sum(kMost - 1);
    EXPECT_TRUE(sum.take(kSide, kSide, PixelFormat::Gray));
    EXPECT_TRUE(sum.take(1, 1, PixelFormat::RGBA));
    // Here each claim fits by itself and the addition overflows.
    EXPECT_FALSE(sum.take(kSide, kSide, PixelFormat::Gray));
    EXPECT_FALSE(sum.take(1, 1, PixelFormat::Gray));
    EXPECT_EQ(sum.taken(), kMost);
}

}  // namespace
}  // namespace orvex::image

#include "image/PictureMemory.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace orvex::image {
namespace {

TEST(PictureMemory, ReservesUpToItsBudgetAndHoldsPastItWhateverIsHeld) {
    PictureMemory memory(100);
    auto first = memory.reserve(60);
    ASSERT_TRUE(first);
    EXPECT_FALSE(memory.reserve(41));
    auto second = memory.reserve(40);
    ASSERT_TRUE(second);
    EXPECT_EQ(memory.held(), 100u);
    EXPECT_FALSE(memory.reserve(1));
    EXPECT_TRUE(memory.hasRoomFor(0));
    EXPECT_FALSE(memory.hasRoomFor(1));
    // What the engine must have is held all the same, and leaves no room for what is reserved.
    auto texture = std::optional(memory.hold(30));
    EXPECT_EQ(memory.held(), 130u);
    second.reset();
    EXPECT_EQ(memory.held(), 90u);
    EXPECT_FALSE(memory.reserve(11));
    EXPECT_TRUE(memory.hasRoomFor(10));
    EXPECT_FALSE(memory.hasRoomFor(UINT64_MAX));
    texture.reset();
    EXPECT_TRUE(memory.reserve(40));  // given back as soon as it is made
    EXPECT_EQ(memory.held(), 60u);
    // No claim wraps round to a small one.
    EXPECT_FALSE(memory.reserve(UINT64_MAX));
    EXPECT_FALSE(memory.reserve(UINT64_MAX - 50));
}

TEST(PictureMemory, AShareIsGivenBackOnceWhereverItIsMoved) {
    PictureMemory memory(100);
    PictureMemory::Share share = memory.hold(25);
    PictureMemory::Share moved = std::move(share);
    EXPECT_EQ(moved.bytes(), 25u);
    EXPECT_EQ(share.bytes(), 0u);  // a moved-from share holds nothing
    PictureMemory::Share other = memory.hold(10);
    other = std::move(moved);  // the 10 go back, the 25 stay
    EXPECT_EQ(memory.held(), 25u);
    other = {};
    EXPECT_EQ(memory.held(), 0u);
}

}  // namespace
}  // namespace orvex::image

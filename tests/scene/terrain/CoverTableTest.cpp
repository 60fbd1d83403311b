#include "scene/terrain/CoverTable.h"

#include <gtest/gtest.h>

#include "support/base/ManualClock.h"

namespace orvex::scene::terrain {
namespace {

constexpr TileKey kPlace{16, 1, 2};
constexpr TileKey kOther{16, 1, 3};

using node::shape::PlaceCover;

PlaceCover times(double cover) {
    return {.times = cover};
}

struct Cover : testing::Test {
    test::ManualClock clock;
    CoverTable table;
    const int a = 0, b = 0, c = 0, d = 0;  // Their addresses stand for four layers.
};

TEST_F(Cover, APlaceTakesWhatItMayAndTheLongestWaitingThatFitsGoesFirstWhenRoomComesBack) {
    EXPECT_TRUE(table.admit(&a, kPlace, times(7)));
    EXPECT_FALSE(table.admit(&b, kPlace, times(7))) << "14 would pass 12";
    EXPECT_TRUE(table.admit(&c, kPlace, times(4))) << "11 fits, and the tile before it does not";
    EXPECT_FALSE(table.admit(&d, kPlace, times(3))) << "14 would pass 12";
    EXPECT_TRUE(table.admit(&b, kOther, times(7))) << "another place has its own room";
    EXPECT_DOUBLE_EQ(table.coveredAt(kPlace).times, 11);

    table.leave(&a, kPlace);
    EXPECT_FALSE(table.admit(&d, kPlace, times(3))) << "the tile that waited longer fits now";
    EXPECT_TRUE(table.admit(&b, kPlace, times(7)));
    EXPECT_FALSE(table.admit(&d, kPlace, times(3))) << "14 would pass 12";
    EXPECT_DOUBLE_EQ(table.coveredAt(kPlace).times, 11);

    // A tile that leaves while it waits holds no one up; one whose layer stopped looking neither.
    EXPECT_FALSE(table.admit(&a, kPlace, times(2)));
    table.leave(&c, kPlace);
    table.leave(&a, kPlace);
    EXPECT_FALSE(table.admit(&a, kPlace, times(5))) << "12 fits, but the tile of d waited longer";
    clock.advance(CoverTable::kTurnKept + std::chrono::milliseconds(1));
    EXPECT_TRUE(table.admit(&a, kPlace, times(5)));
    EXPECT_DOUBLE_EQ(table.coveredAt(kPlace).times, 12);
}

TEST_F(Cover, APlaceTakesTheIndicesThatItMayAsItTakesItsCover) {
    EXPECT_TRUE(table.admit(&a, kPlace, {.times = 1, .indices = kMaxViewIndices - 100}));
    EXPECT_FALSE(table.admit(&b, kPlace, {.times = 1, .indices = 101}));
    EXPECT_TRUE(table.admit(&c, kPlace, {.indices = 100}));
    EXPECT_EQ(table.coveredAt(kPlace).indices, kMaxViewIndices);
    table.leave(&a, kPlace);
    EXPECT_TRUE(table.admit(&b, kPlace, {.times = 1, .indices = 101}));
    EXPECT_EQ(table.coveredAt(kPlace).indices, 201u);
}

TEST_F(Cover, ATileAloneAtItsPlaceAndATileThatCoversNothingAreAlwaysDrawn) {
    EXPECT_TRUE(table.admit(&a, kPlace, times(40)));
    EXPECT_TRUE(table.admit(&b, kPlace, times(0)));
    EXPECT_FALSE(table.admit(&c, kPlace, times(1)));
    table.leave(&a, kPlace);
    EXPECT_TRUE(table.admit(&c, kPlace, times(1)));
    EXPECT_TRUE(table.admit(&a, kPlace, times(11)));
    table.leave(&a, kPlace);
    table.leave(&b, kPlace);
    table.leave(&c, kPlace);
    EXPECT_DOUBLE_EQ(table.coveredAt(kPlace).times, 0);
    EXPECT_TRUE(table.admit(&d, kPlace, times(40)));
}

}  // namespace
}  // namespace orvex::scene::terrain

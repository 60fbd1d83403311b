#include "scene/terrain/CoverTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "content/net/BodyMemory.h"
#include "geometry/serialization/SearializationUtils.h"
#include "graphics/buffer/MeshMemory.h"
#include "image/LabelMemory.h"
#include "image/PictureMemory.h"
#include "support/base/FailingAllocation.h"
#include "support/base/ManualClock.h"

namespace orvex::scene::terrain {
namespace {

constexpr TileKey kPlace{16, 1, 2};
constexpr TileKey kOther{16, 1, 3};

using node::shape::PlaceCover;

/// The cases count covers in twelfths of what a place may take, so that they read the same
/// whatever the bound.
constexpr double kTwelfth = kMaxViewCover / 12;

/// A cover of `twelfths` twelfths of what a place may take.
PlaceCover times(double twelfths) {
    return {.times = twelfths * kTwelfth};
}

/// `count` places side by side, each shown whole.
std::vector<std::pair<TileKey, double>> placesOf(std::uint64_t count) {
    std::vector<std::pair<TileKey, double>> places;
    for (std::uint64_t column = 0; column < count; ++column) {
        places.emplace_back(TileKey{16, 1, static_cast<std::int32_t>(column)}, 1.0);
    }
    return places;
}

/// `count` places side by side in row 1 of level 16, each `step` nearer to the camera than the one
/// before it: the last is the nearest.
std::vector<std::pair<TileKey, double>> nearerAndNearer(std::int32_t count, double step) {
    std::vector<std::pair<TileKey, double>> places;
    for (std::int32_t column = 0; column < count; ++column) {
        places.emplace_back(TileKey{16, 1, column}, step * (count - column));
    }
    return places;
}

/// A budget of the process that follows the places, and its name.
struct ShownMemoryBudgetOf {
    const char* name;
    base::concurrency::ShownMemoryBudget& memory;
};

struct Cover : testing::Test {
    test::ManualClock clock;
    CoverTable table;
    const int a = 0, b = 0, c = 0, d = 0;  // Their addresses stand for four layers.
};

// The budgets of the process are made at their first use. A view whose making ran short may drop
// the first table of the process before anything else has used them: its end needs no memory even
// then. The test runs in a program of its own, where nothing has made them yet.
TEST(CoverTableDeathTest, ItsEndNeedsNoMemoryWhereItIsTheFirstOfTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto table = std::make_unique<CoverTable>();
            {
                const test::FailingAllocation failing(0, 1L << 40);
                table.reset();
            }
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// A view's table that goes late at exit, after the budgets of the process were made, still says
// that it shows no more: none of them has gone by then. The test runs in a program of its own.
TEST(CoverTableDeathTest, ATableThatGoesLateAtExitFindsTheBudgetsOfTheProcessStill) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Made before the budgets are, so that what is made after it goes before it at exit.
            static std::unique_ptr<CoverTable> late;
            late = std::make_unique<CoverTable>();
            late->showPlaces({{kPlace, 1.0}, {kOther, 2.0}});
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(Cover, APlaceTakesWhatItMayAndTheLongestWaitingThatFitsGoesFirstWhenRoomComesBack) {
    EXPECT_TRUE(table.admit(&a, kPlace, times(7)));
    EXPECT_FALSE(table.admit(&b, kPlace, times(7))) << "14 would pass 12";
    EXPECT_TRUE(table.admit(&c, kPlace, times(4))) << "11 fits, and the tile before it does not";
    EXPECT_FALSE(table.admit(&d, kPlace, times(3))) << "14 would pass 12";
    EXPECT_TRUE(table.admit(&b, kOther, times(7))) << "another place has its own room";
    EXPECT_DOUBLE_EQ(table.coveredAt(kPlace).times, 11 * kTwelfth);

    table.leave(&a, kPlace);
    EXPECT_FALSE(table.admit(&d, kPlace, times(3))) << "the tile that waited longer fits now";
    EXPECT_TRUE(table.admit(&b, kPlace, times(7)));
    EXPECT_FALSE(table.admit(&d, kPlace, times(3))) << "14 would pass 12";
    EXPECT_DOUBLE_EQ(table.coveredAt(kPlace).times, 11 * kTwelfth);

    // A tile that leaves while it waits holds no one up; one whose layer stopped looking neither.
    EXPECT_FALSE(table.admit(&a, kPlace, times(2)));
    table.leave(&c, kPlace);
    table.leave(&a, kPlace);
    EXPECT_FALSE(table.admit(&a, kPlace, times(5))) << "12 fits, but the tile of d waited longer";
    clock.advance(CoverTable::kTurnKept + std::chrono::milliseconds(1));
    EXPECT_TRUE(table.admit(&a, kPlace, times(5)));
    EXPECT_DOUBLE_EQ(table.coveredAt(kPlace).times, 12 * kTwelfth);
}

// One dense tile, a city's buildings, may draw far more than the rest of a place's tiles together:
// the largest at a place takes no room, and the others together take the indices that it may.
TEST_F(Cover, APlaceTakesTheIndicesThatItMayBesideItsLargestTileAsItTakesItsCover) {
    EXPECT_TRUE(table.admit(&a, kPlace, {.times = 1 * kTwelfth, .indices = 200000}));
    EXPECT_TRUE(table.admit(&b, kPlace, {.times = 1 * kTwelfth, .indices = kMaxViewIndices - 100}));
    EXPECT_FALSE(table.admit(&c, kPlace, {.times = 1 * kTwelfth, .indices = 101}));
    EXPECT_TRUE(table.admit(&d, kPlace, {.indices = 100}));
    EXPECT_EQ(table.coveredAt(kPlace).indices, 200000 + kMaxViewIndices);

    table.leave(&a, kPlace);
    EXPECT_TRUE(table.admit(&c, kPlace, {.times = 1 * kTwelfth, .indices = 101}))
        << "201 beside 69,900";
    EXPECT_FALSE(table.admit(&a, kPlace, {.times = 1 * kTwelfth, .indices = 200000}))
        << "the largest now, it leaves 70,101 beside it";
    const CoverTable::Waiting waiting = table.waitingOf(&a, kPlace);
    EXPECT_EQ(waiting.wait, CoverTable::Wait::Place);
    EXPECT_EQ(waiting.covered.indices, kMaxViewIndices + 101);
    EXPECT_EQ(waiting.largest, 200000u);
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
    EXPECT_DOUBLE_EQ(table.coveredAt(kPlace).times, 0 * kTwelfth);
    EXPECT_TRUE(table.admit(&d, kPlace, times(40)));
}

// Over all its places a view draws the indices of a frame at most beside the largest tile of each
// place, and all of a place that draws more than a place may beside it, save for a tile alone on
// its ground; among the tiles that wait for the frame's room, wherever they are, the one that has
// waited longest and fits goes first.
TEST_F(Cover, AllThePlacesOfAViewDrawTheIndicesOfAFrameAtMostAndTheLongestWaitingGoesFirst) {
    constexpr std::uint64_t kTile = 25000;
    const auto at = [](std::int32_t column) { return TileKey{16, 1, column}; };
    const int ground = 0;
    for (std::int32_t column = 0; column < 7; ++column) {
        EXPECT_TRUE(table.admit(&ground, at(column), {.times = 1 * kTwelfth, .indices = 10000}));
        EXPECT_TRUE(table.admit(&a, at(column), {.times = 1 * kTwelfth, .indices = kTile}));
    }
    for (std::int32_t column = 0; column < 6; ++column) {
        EXPECT_TRUE(table.admit(&b, at(column), {.times = 1 * kTwelfth, .indices = kTile}));
    }
    ASSERT_EQ(table.countedIndices(), 395000u) << "each place draws 10,000 and more beside its "
                                                  "largest, so all of it counts";
    ASSERT_EQ(table.drawnIndices(), 395000u);
    ASSERT_EQ(kMaxFrameIndices, 410000u) << "the figures below are worked out for it";
    EXPECT_FALSE(table.admit(&b, at(6), {.times = 1 * kTwelfth, .indices = kTile}))
        << "420,000 would pass the frame's 410,000, though the place has room";
    EXPECT_TRUE(table.waitsForFrame(&b, at(6)));
    EXPECT_EQ(table.waitingOf(&b, at(6)).frame, 420000u);
    EXPECT_TRUE(table.admit(&c, at(7), {.times = 1 * kTwelfth, .indices = 200000}))
        << "alone on its ground, whatever the frame holds";
    EXPECT_TRUE(table.admit(&c, at(5), {.indices = 10000})) << "the tile that waits does not fit";
    EXPECT_FALSE(table.admit(&d, at(7), {.indices = 5050}))
        << "410,050 would pass 410,000, the largest tile at its place counting none";
    EXPECT_EQ(table.countedIndices(), 405000u);

    table.leave(&a, at(0));
    EXPECT_FALSE(table.admit(&d, at(7), {.indices = 5050})) << "the tile of b waited longer";
    EXPECT_TRUE(table.admit(&b, at(6), {.times = 1 * kTwelfth, .indices = kTile}));
    EXPECT_FALSE(table.waitsForFrame(&b, at(6)));
    EXPECT_FALSE(table.admit(&d, at(7), {.indices = 5050})) << "410,050 again";
    table.leave(&b, at(1));
    EXPECT_TRUE(table.admit(&d, at(7), {.indices = 5050}));
    EXPECT_EQ(table.countedIndices(), 385050u);

    // What leaves, drawn or waiting, gives the frame its room back.
    EXPECT_FALSE(table.admit(&d, at(4), {.indices = kTile}));
    for (std::int32_t column = 0; column < 8; ++column) {
        for (const int* layer : {&ground, &a, &b, &c, &d}) {
            table.leave(layer, at(column));
        }
    }
    EXPECT_EQ(table.drawnIndices(), 0u);
    EXPECT_EQ(table.countedIndices(), 0u);
    EXPECT_FALSE(table.waitsForFrame(&d, at(4)));
}

// A tile that is not asked for yet is judged with what the tiles asked for are expected to draw,
// which is counted for it once it may come, and goes after the tiles that have come.
TEST_F(Cover, ATileNotAskedForYetCountsWhatOthersAreExpectedToDrawAndGoesAfterThoseThatCame) {
    EXPECT_TRUE(table.admit(&a, kPlace, times(5)));
    table.expect(&b, kPlace, times(5));
    EXPECT_FALSE(table.claim(&c, kPlace, times(5))) << "5 drawn and 5 expected: 15 would pass 12";
    EXPECT_TRUE(table.admit(&d, kPlace, times(2)))
        << "what is expected holds up no tile that has come, nor does one not asked for";
    EXPECT_TRUE(table.admit(&b, kPlace, times(4)))
        << "what it draws takes the place of what it was "
           "expected to";
    EXPECT_DOUBLE_EQ(table.coveredAt(kPlace).times, 11 * kTwelfth);

    table.leave(&d, kPlace);
    EXPECT_TRUE(table.claim(&c, kPlace, times(3)));
    EXPECT_DOUBLE_EQ(table.coveredAt(kPlace).times, 9 * kTwelfth)
        << "what is expected is not drawn";
    EXPECT_FALSE(table.claim(&d, kPlace, times(1))) << "9 drawn and 3 expected";
    EXPECT_TRUE(table.admit(&d, kPlace, times(1)));
    table.leave(&c, kPlace);
    table.leave(&d, kPlace);
    EXPECT_TRUE(table.claim(&d, kPlace, times(3)));
}

// While the view changes level, the tiles of the level that it leaves stay drawn under their own
// keys until the new level's have come: over the same ground, the places of both levels share the
// room of the finest, a coarse place's indices spread over the places below it.
TEST_F(Cover, PlacesOfOtherLevelsOverTheSameGroundShareTheirRoom) {
    constexpr TileKey kAbove{15, 0, 1};   // Above kPlace and kOther.
    constexpr TileKey kBeside{16, 1, 4};  // Below another place of level 15.
    constexpr TileKey kFar{16, 0, 3};     // Below kAbove too.
    // The largest tile of a place takes no room: those below have one, which covers nothing.
    const int largest = 0;
    EXPECT_TRUE(table.admit(&largest, kPlace, {.indices = 100000}));
    EXPECT_TRUE(table.admit(&largest, kFar, {.indices = 100000}));
    EXPECT_TRUE(table.admit(&a, kPlace, {.times = 8 * kTwelfth, .indices = 60000}));
    EXPECT_TRUE(table.admit(&a, kOther, {.times = 2 * kTwelfth, .indices = 1000}));
    EXPECT_FALSE(table.admit(&b, kAbove, times(5))) << "8 below and 5 would pass 12";
    EXPECT_FALSE(table.admit(&c, kAbove, {.times = 1 * kTwelfth, .indices = 40004}))
        << "60,000 below and a quarter of 40,004 would pass 70,000";
    EXPECT_TRUE(table.admit(&d, kBeside, times(11))) << "other ground is not shared";

    table.leave(&a, kPlace);
    EXPECT_TRUE(table.admit(&b, kAbove, times(5)));
    EXPECT_TRUE(table.admit(&c, kAbove, {.times = 1 * kTwelfth, .indices = 40004}));
    EXPECT_DOUBLE_EQ(table.coveredAt(kOther).times, 8 * kTwelfth)
        << "what is drawn above it counts";
    EXPECT_EQ(table.coveredAt(kOther).indices, 11001u);
    EXPECT_EQ(table.coveredAt(kFar).indices, 110001u);
    EXPECT_FALSE(table.admit(&a, kPlace, times(7))) << "6 above and 7 would pass 12";
    EXPECT_FALSE(table.admit(&a, kFar, {.indices = 60000})) << "10,001 above and 60,000";
    EXPECT_TRUE(table.admit(&d, kFar, {.indices = 59999}));

    // A tile is drawn where nothing is drawn on its ground, at any level.
    table.leave(&b, kAbove);
    table.leave(&c, kAbove);
    table.leave(&a, kOther);
    table.leave(&d, kFar);
    table.leave(&largest, kPlace);
    table.leave(&largest, kFar);
    EXPECT_TRUE(table.admit(&b, kAbove, times(40)));
    EXPECT_TRUE(table.admit(&c, TileKey{13, 0, 0}, times(0))) << "it covers nothing";
    table.leave(&b, kAbove);
    EXPECT_TRUE(table.admit(&a, kPlace, times(7))) << "its turn came while nothing was above";
}

// What a frame may draw is sized from the places that the view shows: a larger screen or a
// steeper tilt has the room of the places that it adds, beside their largest tiles.
TEST_F(Cover, AFrameMayDrawInProportionToThePlacesThatTheViewShows) {
    const auto at = [](std::int32_t column) { return TileKey{16, 1, column}; };
    const auto showing = [](std::int32_t count) {
        std::vector<std::pair<TileKey, double>> places;
        for (std::int32_t column = 0; column < count; ++column) {
            places.emplace_back(TileKey{16, 1, column}, 100.0 + column);
        }
        return places;
    };
    EXPECT_EQ(table.frameIndices(), kMaxFrameIndices) << "before the view has said";
    table.showPlaces(showing(40));
    EXPECT_EQ(table.frameIndices(), kMaxFrameIndices) << "a small view keeps the least";
    table.showPlaces(showing(300));
    ASSERT_EQ(table.frameIndices(), 300 * kFrameIndicesPerPlace);

    // 300 places of a large or tilted screen, each of a largest tile and one of 7,000 beside it:
    // 2.1 million counted, which 410,000 would not allow.
    for (std::int32_t column = 0; column < 300; ++column) {
        EXPECT_TRUE(table.admit(&a, at(column), {.times = 1 * kTwelfth, .indices = 30000}))
            << column;
        EXPECT_TRUE(table.admit(&b, at(column), {.times = 1 * kTwelfth, .indices = 7000}))
            << column;
    }
    EXPECT_EQ(table.countedIndices(), 2100000u);
    EXPECT_EQ(table.drawnIndices(), 11100000u);
    for (std::int32_t column = 0; column < 300; ++column) {
        EXPECT_TRUE(table.admit(&c, at(column), {.indices = 1000})) << column;
    }
    EXPECT_EQ(table.countedIndices(), 2400000u);
    EXPECT_FALSE(table.admit(&d, at(299), {.indices = 1}))
        << "2,400,001 would pass 2,400,000, and nothing drawn is farther";
    EXPECT_EQ(table.waitingOf(&d, at(299)).wait, CoverTable::Wait::Frame);
}

// A place draws its one tile, however dense, and what draws beside it up to what a place may draw
// of the frame, for none of the frame's room; past that, all that it draws counts, so that a frame
// whose places each stack dense tiles keeps to its room, the nearest first and the farthest
// waiting.
TEST_F(Cover, APlaceThatDrawsMoreThanAPlaceMayBesideItsLargestTileCountsThatTileInTheFrame) {
    const auto at = [](std::int32_t column) { return TileKey{16, 1, column}; };
    table.showPlaces(nearerAndNearer(20, 100.0));
    ASSERT_EQ(table.frameIndices(), 410000u);
    for (std::int32_t column = 0; column < 20; ++column) {
        EXPECT_TRUE(table.admit(&a, at(column), {.times = 1 * kTwelfth, .indices = 100000}))
            << column;
    }
    EXPECT_EQ(table.drawnIndices(), 2000000u);
    EXPECT_EQ(table.countedIndices(), 0u) << "each alone at its place";
    EXPECT_TRUE(table.admit(&b, at(10), {.times = 1 * kTwelfth, .indices = kFrameIndicesPerPlace}));
    EXPECT_EQ(table.countedIndices(), kFrameIndicesPerPlace) << "beside its largest, as honest";
    EXPECT_TRUE(table.admit(&d, at(10), {.indices = 1}));
    EXPECT_EQ(table.countedIndices(), 108001u) << "one index more, and all of the place counts";
    table.leave(&d, at(10));
    EXPECT_EQ(table.countedIndices(), kFrameIndicesPerPlace);

    // Three places of 120,000 fill the frame, the nearest; the rest wait for it.
    for (std::int32_t column = 19; column >= 0; --column) {
        EXPECT_EQ(table.admit(&c, at(column), {.times = 1 * kTwelfth, .indices = 20000}),
                  column >= 17)
            << column;
    }
    EXPECT_EQ(table.countedIndices(), 368000u);
    EXPECT_EQ(table.drawnIndices(), 2068000u);
    EXPECT_EQ(table.waitingOf(&c, at(16)).wait, CoverTable::Wait::Frame);
    EXPECT_EQ(table.waitingOf(&c, at(16)).frame, 488000u);

    // Room for one comes back: the nearest that waits goes first.
    table.leave(&c, at(18));
    EXPECT_FALSE(table.admit(&c, at(15), {.times = 1 * kTwelfth, .indices = 20000}));
    EXPECT_EQ(table.waitingOf(&c, at(15)).wait, CoverTable::Wait::Turn);
    EXPECT_TRUE(table.admit(&c, at(16), {.times = 1 * kTwelfth, .indices = 20000}));
    EXPECT_FALSE(table.admit(&c, at(15), {.times = 1 * kTwelfth, .indices = 20000}));
    EXPECT_EQ(table.waitingOf(&c, at(15)).wait, CoverTable::Wait::Frame);

    // A nearer tile takes the room of the farthest, and only what it needs of it: a place of its
    // one tile and of an honest one beside it keeps them.
    for (std::int32_t column = 0; column < 20; ++column) {
        table.leave(&c, at(column));
    }
    EXPECT_TRUE(table.admit(&b, at(0), {.times = 1 * kTwelfth, .indices = kFrameIndicesPerPlace}));
    EXPECT_TRUE(table.admit(&c, at(0), {.times = 1 * kTwelfth, .indices = 20000}));
    EXPECT_TRUE(table.admit(&c, at(19), {.times = 1 * kTwelfth, .indices = 20000}));
    EXPECT_TRUE(table.admit(&c, at(18), {.times = 1 * kTwelfth, .indices = 20000}));
    EXPECT_EQ(table.countedIndices(), 376000u);
    EXPECT_TRUE(table.admit(&c, at(17), {.times = 1 * kTwelfth, .indices = 20000}));
    EXPECT_EQ(table.takeDisplaced(&c), std::vector<TileKey>{at(0)});
    EXPECT_TRUE(table.takeDisplaced(&b).empty());
    EXPECT_EQ(table.countedIndices(), 376000u);
}

// Where the frame has no room, what is nearest to the camera goes first: a tile at a place that the
// view shows takes the room of tiles drawn at places that it no longer shows, which wait; and a
// tile held back for its turn, or for a bound, is told which.
TEST_F(Cover, WhereTheFrameHasNoRoomTheNearestGoesFirstAndTheFarthestWait) {
    const auto at = [](std::int32_t column) { return TileKey{16, 1, column}; };
    // Over columns 10 to 13, which the view no longer shows.
    constexpr TileKey kGone{15, 0, 5};
    constexpr TileKey kAlsoGone{15, 0, 6};
    table.showPlaces(nearerAndNearer(6, 1000.0));
    ASSERT_EQ(table.frameIndices(), 410000u);

    // A ground, the largest tile of each place: where a tile draws over it, the place draws more
    // than a place may beside its largest, and both count.
    const int ground = 0;
    for (const TileKey& key : {kGone, kAlsoGone, at(0), at(1), at(2), at(3), at(4), at(5)}) {
        EXPECT_TRUE(table.admit(&ground, key, {.times = 1 * kTwelfth, .indices = 40000}));
    }
    EXPECT_TRUE(table.admit(&a, kGone, {.times = 1 * kTwelfth, .indices = 30000}));
    for (std::int32_t column = 0; column < 5; ++column) {
        EXPECT_TRUE(table.admit(&a, at(column), {.times = 1 * kTwelfth, .indices = 20000}));
    }
    ASSERT_EQ(table.countedIndices(), 370000u);

    // Column 5 takes the room of the place that has left the view, which waits.
    EXPECT_TRUE(table.admit(&b, at(5), {.times = 1 * kTwelfth, .indices = 20000}));
    EXPECT_TRUE(table.takeDisplaced(&b).empty());
    EXPECT_EQ(table.takeDisplaced(&a), std::vector<TileKey>{kGone});
    EXPECT_TRUE(table.takeDisplaced(&a).empty()) << "told once";
    EXPECT_EQ(table.waitingOf(&a, kGone).wait, CoverTable::Wait::Frame);
    EXPECT_EQ(table.countedIndices(), 360000u);

    // A tile of another place gone has nothing farther to take from: it waits for the frame.
    // Another passes its place's cover, and is told where.
    EXPECT_FALSE(table.admit(&c, kAlsoGone, {.times = 1 * kTwelfth, .indices = 70000}));
    EXPECT_TRUE(table.takeDisplaced(&a).empty());
    EXPECT_EQ(table.waitingOf(&c, kAlsoGone).wait, CoverTable::Wait::Frame);
    EXPECT_FALSE(table.admit(&c, at(5), {.times = 11 * kTwelfth, .indices = 20000}));
    const CoverTable::Waiting full = table.waitingOf(&c, at(5));
    EXPECT_EQ(full.wait, CoverTable::Wait::Place);
    EXPECT_EQ(full.place, at(5));
    EXPECT_DOUBLE_EQ(full.covered.times, 2 * kTwelfth);
    EXPECT_DOUBLE_EQ(full.more.times, 11 * kTwelfth);
    EXPECT_EQ(full.covered.indices, 60000u);
    EXPECT_EQ(full.more.indices, 20000u);
    EXPECT_EQ(full.largest, 40000u);
    EXPECT_EQ(table.waitingOf(&d, at(5)).wait, CoverTable::Wait::None) << "it never came";

    // Room for one comes back: the one that has waited longest goes first; the other is held back
    // for its turn, and then waits for the frame again.
    table.leave(&a, at(4));
    EXPECT_TRUE(table.takeTurnsDue());
    EXPECT_FALSE(table.admit(&c, kAlsoGone, {.times = 1 * kTwelfth, .indices = 70000}));
    EXPECT_EQ(table.waitingOf(&c, kAlsoGone).wait, CoverTable::Wait::Turn);
    EXPECT_TRUE(table.admit(&a, kGone, {.times = 1 * kTwelfth, .indices = 30000}));
    EXPECT_EQ(table.waitingOf(&a, kGone).wait, CoverTable::Wait::None);
    EXPECT_FALSE(table.admit(&c, kAlsoGone, {.times = 1 * kTwelfth, .indices = 70000}));
    EXPECT_EQ(table.waitingOf(&c, kAlsoGone).wait, CoverTable::Wait::Frame);
}

// The densest honest place, a dense city's downtown tilted at level 15, stacks its base and its
// buildings, whose walls count as the steepest camera sees them: while the view goes to level 16,
// those tiles stay over the ground of the new level's until theirs have come, and the two levels
// of both layers are drawn together, none giving way. Hostile tiles that cover their own as much
// as a tile may take stack past the bound all the same: the stand-ins, the farthest, give their
// room first, and past that the tile that would add to the place waits.
TEST_F(Cover, TheDensestHonestPlaceDrawsBothLevelsOfItsFillsWhileAHostileStackStillWaits) {
    constexpr TileKey kShown{16, 2, 4};
    constexpr TileKey kAbove{15, 1, 2};  // The level that the view leaves.
    table.showPlaces({{kShown, 100.0}});
    const int base = 0, buildings = 0;
    EXPECT_TRUE(table.admit(&base, kAbove, {.times = 4.83}));
    EXPECT_TRUE(table.admit(&buildings, kAbove, {.times = 5.89}));
    EXPECT_TRUE(table.admit(&buildings, kShown, {.times = 6.11}));
    EXPECT_TRUE(table.admit(&base, kShown, {.times = 4.83}));
    EXPECT_TRUE(table.takeDisplaced(&base).empty());
    EXPECT_TRUE(table.takeDisplaced(&buildings).empty()) << "no stand-in gives way";
    EXPECT_DOUBLE_EQ(table.coveredAt(kShown).times, 4.83 + 5.89 + 6.11 + 4.83);

    table.leave(&buildings, kShown);
    table.leave(&base, kAbove);
    table.leave(&buildings, kAbove);
    constexpr double kHostile = geometry::serialization::kMaxFillCover;
    EXPECT_TRUE(table.admit(&a, kAbove, {.times = kHostile}));
    EXPECT_TRUE(table.admit(&b, kShown, {.times = kHostile}))
        << "its place has room for it once the stand-in gives its own";
    EXPECT_EQ(table.takeDisplaced(&a), std::vector<TileKey>{kAbove});
    EXPECT_FALSE(table.admit(&c, kShown, {.times = kHostile}));
    EXPECT_EQ(table.waitingOf(&c, kShown).wait, CoverTable::Wait::Place);
    EXPECT_DOUBLE_EQ(table.coveredAt(kShown).times, 4.83 + kHostile);
}

// The cover grew for fills; lines keep a bound of their own, as a place of an honest map draws them
// in its base alone. A hostile service whose every tile holds lines at a payload's bound stacks one
// such tile over a place's base, not two, while the fills beside them draw.
TEST_F(Cover, APlaceDrawsOneTileOfLinesAtTheirBoundOverItsBaseAndASecondWaits) {
    constexpr TileKey kAbove{15, 0, 1};  // Above kPlace, the level that the view leaves.
    constexpr double kLines = geometry::serialization::kMaxLineCover;
    const int base = 0;
    const PlaceCover denseBase{.times = 4.83, .lines = 4.3};
    EXPECT_TRUE(table.admit(&base, kAbove, denseBase));
    EXPECT_TRUE(table.admit(&base, kPlace, denseBase)) << "two levels of a dense base draw";
    EXPECT_DOUBLE_EQ(table.coveredAt(kPlace).lines, 2 * 4.3);
    table.leave(&base, kAbove);
    table.leave(&base, kPlace);

    EXPECT_TRUE(table.admit(&base, kPlace, {.times = 2.5, .lines = 1.6}));
    EXPECT_TRUE(table.admit(&a, kPlace, {.times = kLines, .lines = kLines}));
    EXPECT_FALSE(table.admit(&b, kPlace, {.times = kLines, .lines = kLines}))
        << "the cover has room for it, 20.5 of 22, its lines not, 19.6 of 12";
    CoverTable::Waiting waiting = table.waitingOf(&b, kPlace);
    EXPECT_EQ(waiting.wait, CoverTable::Wait::Place);
    EXPECT_DOUBLE_EQ(waiting.covered.lines, 1.6 + kLines);
    EXPECT_DOUBLE_EQ(waiting.more.lines, kLines);
    EXPECT_TRUE(table.admit(&c, kPlace, {.times = 6.11})) << "fills draw beside them";

    // The lines of a coarser place count whole over the ground below, as its cover does.
    table.leave(&a, kPlace);
    EXPECT_TRUE(table.admit(&b, kPlace, {.times = kLines, .lines = kLines}));
    EXPECT_FALSE(table.admit(&d, kAbove, {.times = 2, .lines = 2}));
    waiting = table.waitingOf(&d, kAbove);
    EXPECT_EQ(waiting.wait, CoverTable::Wait::Place);
    EXPECT_TRUE(waiting.place == kPlace);
    EXPECT_DOUBLE_EQ(waiting.covered.lines, 1.6 + kLines);
}

// After a change of level, the tiles of the level that the view leaves stay over the ground of the
// places that it shows until theirs have come: they give a nearer tile the room that it lacks
// there, and wait.
TEST_F(Cover, StandInsOverTheGroundOfAShownPlaceGiveItsTilesTheRoomThatTheyLack) {
    constexpr TileKey kShown{16, 2, 4};
    constexpr TileKey kAbove{15, 1, 2};  // The level left, going in.
    constexpr TileKey kBelow{17, 4, 8};  // And going out.
    table.showPlaces({{kShown, 100.0}});
    const int e = 0;

    EXPECT_TRUE(table.admit(&a, kAbove, times(7)));
    EXPECT_TRUE(table.admit(&b, kBelow, times(3))) << "10 with the 7 above";
    EXPECT_TRUE(table.admit(&c, kShown, times(2))) << "12 at the place below";

    // 13 at the shown place: the stand-in above goes, and the one below, whose going it did not
    // need, stays.
    EXPECT_TRUE(table.admit(&d, kShown, times(4)));
    EXPECT_EQ(table.takeDisplaced(&a), std::vector<TileKey>{kAbove});
    EXPECT_TRUE(table.takeDisplaced(&b).empty());
    EXPECT_EQ(table.waitingOf(&a, kAbove).wait, CoverTable::Wait::Place);
    EXPECT_DOUBLE_EQ(table.coveredAt(kShown).times, 6 * kTwelfth);

    // 14 at the place below, with what the shown place draws over it: the stand-in below goes.
    EXPECT_TRUE(table.admit(&e, kShown, times(5)));
    EXPECT_EQ(table.takeDisplaced(&b), std::vector<TileKey>{kBelow});
    EXPECT_EQ(table.waitingOf(&b, kBelow).wait, CoverTable::Wait::Place);
    EXPECT_DOUBLE_EQ(table.coveredAt(kShown).times, 11 * kTwelfth);

    // A stand-in takes no room back from a shown place, nor a shown tile from another shown tile.
    EXPECT_FALSE(table.admit(&a, kAbove, times(7)));
    EXPECT_FALSE(table.admit(&b, kBelow, times(3)));
    EXPECT_FALSE(table.admit(&b, kShown, times(2)));
    EXPECT_EQ(table.waitingOf(&b, kShown).wait, CoverTable::Wait::Place);
    EXPECT_TRUE(table.takeDisplaced(&c).empty());
    EXPECT_TRUE(table.takeDisplaced(&d).empty());
    EXPECT_DOUBLE_EQ(table.coveredAt(kShown).times, 11 * kTwelfth);

    // Once the shown place's tiles go, the stand-ins are drawn again.
    for (const int* holder : {&c, &d, &e}) {
        table.leave(holder, kShown);
    }
    table.leave(&b, kShown);
    EXPECT_TRUE(table.admit(&a, kAbove, times(7)));
    EXPECT_TRUE(table.admit(&b, kBelow, times(3)));
}

// Stand-ins give their room only to a tile that is drawn in it: where the frame has no room for
// that tile either, they stay drawn, so that their ground is not left bare.
TEST_F(Cover, StandInsStayWhereTheTileThatTheirRoomWouldGoToIsRefusedAllTheSame) {
    constexpr TileKey kShown{16, 2, 4};
    constexpr TileKey kAbove{15, 1, 2};
    std::vector<std::pair<TileKey, double>> places{{kShown, 500.0}};
    for (std::int32_t column = 0; column < 5; ++column) {
        places.emplace_back(TileKey{16, 9, column}, 10.0 + column);  // Nearer, and full.
    }
    table.showPlaces(places);
    const int ground = 0;
    for (const auto& [key, distance] : places) {
        EXPECT_TRUE(table.admit(&ground, key, {.times = 1 * kTwelfth, .indices = 40000}));
        if (key != kShown) {
            EXPECT_TRUE(table.admit(&b, key, {.times = 1 * kTwelfth, .indices = 30000}));
        }
    }
    EXPECT_TRUE(table.admit(&a, kAbove, {.times = 7 * kTwelfth, .indices = 1000}));
    ASSERT_EQ(table.countedIndices(), 350000u) << "the stand-in, alone at its place, counts none";

    // 14 times over its place without the stand-in's going; 415,000 in the frame with it.
    EXPECT_FALSE(table.admit(&c, kShown, {.times = 6 * kTwelfth, .indices = 25000}));
    EXPECT_EQ(table.waitingOf(&c, kShown).wait, CoverTable::Wait::Frame);
    EXPECT_TRUE(table.takeDisplaced(&a).empty());
    EXPECT_DOUBLE_EQ(table.coveredAt(kShown).times, 8 * kTwelfth);
    EXPECT_EQ(table.countedIndices(), 350000u);

    // Once the frame has room, the tile goes in and the stand-in gives it its room.
    table.leave(&b, TileKey{16, 9, 0});
    EXPECT_TRUE(table.admit(&c, kShown, {.times = 6 * kTwelfth, .indices = 25000}));
    EXPECT_EQ(table.takeDisplaced(&a), std::vector<TileKey>{kAbove});
    EXPECT_DOUBLE_EQ(table.coveredAt(kShown).times, 7 * kTwelfth);
}

// What tiles asked for are expected to draw holds up no tile that has come, where farther tiles
// give it the frame's room neither.
TEST_F(Cover, ANearTileTakesTheFramesRoomOfFartherTilesDrawnWhateverOthersAreExpectedToDraw) {
    const auto at = [](std::int32_t column) { return TileKey{16, 1, column}; };
    table.showPlaces(nearerAndNearer(6, 1000.0));
    const int ground = 0;
    for (std::int32_t column = 0; column < 6; ++column) {
        EXPECT_TRUE(table.admit(&ground, at(column), {.times = 1 * kTwelfth, .indices = 40000}));
        if (column < 5) {
            EXPECT_TRUE(table.admit(&a, at(column), {.times = 1 * kTwelfth, .indices = 30000}));
        }
    }
    table.expect(&c, at(0), {.times = 1 * kTwelfth, .indices = 400000});

    EXPECT_TRUE(table.admit(&b, at(5), {.times = 1 * kTwelfth, .indices = 25000}));
    EXPECT_EQ(table.takeDisplaced(&a), std::vector<TileKey>{at(0)}) << "the farthest, alone";
    EXPECT_EQ(table.countedIndices(), 345000u);
}

// A tile not asked for yet is judged as it will be once it comes: nearer than the stand-ins over
// its ground, it is asked for, and they stay drawn until it comes.
TEST_F(Cover, ATileNotAskedForYetCountsTheRoomThatFartherTilesWouldGiveItOnceItCame) {
    constexpr TileKey kShown{16, 2, 4};
    constexpr TileKey kAbove{15, 1, 2};
    table.showPlaces({{kShown, 100.0}});
    EXPECT_TRUE(table.admit(&a, kAbove, times(7)));
    EXPECT_TRUE(table.admit(&b, kShown, times(2)));

    EXPECT_TRUE(table.claim(&c, kShown, times(6))) << "15 with the stand-in, 8 without it";
    EXPECT_TRUE(table.takeDisplaced(&a).empty());
    EXPECT_DOUBLE_EQ(table.coveredAt(kShown).times, 9 * kTwelfth);
    EXPECT_FALSE(table.claim(&d, kAbove, times(1))) << "a stand-in takes nothing from it";

    EXPECT_TRUE(table.admit(&c, kShown, times(6)));
    EXPECT_EQ(table.takeDisplaced(&a), std::vector<TileKey>{kAbove});
    EXPECT_DOUBLE_EQ(table.coveredAt(kShown).times, 8 * kTwelfth);
}

// A layer that draws no level deeper than its greatest keeps that level's tiles over the places
// below them that the view selects: they are as near as the nearest of those, in the foreground
// as at the horizon, and no stand-ins of a level that the view leaves.
TEST_F(Cover, TheTilesOfALayersGreatestLevelAreAsNearAsThePlacesBelowThem) {
    constexpr TileKey kNear{18, 4, 4};
    constexpr TileKey kKept{16, 1, 1};  // Over the near place.
    std::vector<std::pair<TileKey, double>> places{{kNear, 10.0}};
    for (std::int32_t column = 0; column < 5; ++column) {
        places.emplace_back(TileKey{18, 100, column}, 1000.0 + column);  // Far, and full.
    }
    table.showPlaces(places);
    table.keepLevel(&a, 16);
    EXPECT_DOUBLE_EQ(table.distanceOf(kKept, &a), 10);
    EXPECT_EQ(table.distanceOf(kKept, &c), std::numeric_limits<double>::infinity());
    const int ground = 0;
    for (std::int32_t column = 0; column < 5; ++column) {
        EXPECT_TRUE(table.admit(&ground, TileKey{18, 100, column},
                                {.times = 1 * kTwelfth, .indices = 40000}));
        EXPECT_TRUE(
            table.admit(&b, TileKey{18, 100, column}, {.times = 1 * kTwelfth, .indices = 30000}));
    }
    EXPECT_TRUE(table.admit(&ground, kKept, {.times = 1 * kTwelfth, .indices = 40000}));

    // The frame's room of the farthest goes to it.
    EXPECT_TRUE(table.admit(&a, kKept, {.times = 1 * kTwelfth, .indices = 25000}));
    EXPECT_EQ(table.takeDisplaced(&b), (std::vector<TileKey>{{18, 100, 4}}));

    // Once the layer keeps no level, its tiles there are stand-ins again, the first to go.
    table.keepLevel(&a, std::nullopt);
    EXPECT_TRUE(table.admit(&b, TileKey{18, 100, 4}, {.times = 1 * kTwelfth, .indices = 30000}));
    EXPECT_EQ(table.takeDisplaced(&a), std::vector<TileKey>{kKept});
}

// The labels that the tiles of the views bring are as many as the places that they show.
TEST_F(Cover, TheLabelsOfTheProcessMayTakeInProportionToThePlacesThatItsViewsShow) {
    image::LabelMemory& labels = image::LabelMemory::process();
    ASSERT_EQ(labels.budget(), image::LabelMemory::kBudget);
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    constexpr std::uint64_t kPerPlace = 2 * kMiB;
    table.showPlaces(placesOf(300));
    EXPECT_EQ(labels.budget(), 300 * kPerPlace);
    {
        CoverTable beside;
        beside.showPlaces(placesOf(100));
        EXPECT_EQ(labels.budget(), 400 * kPerPlace);
        beside.showPlaces(placesOf(50));
        EXPECT_EQ(labels.budget(), 350 * kPerPlace);
    }
    EXPECT_EQ(labels.budget(), 300 * kPerPlace) << "a view gone counts no more";
    table.showPlaces(placesOf(110));
    EXPECT_EQ(labels.budget(), 110 * kPerPlace);
    table.showPlaces(placesOf(56));
    EXPECT_EQ(labels.budget(), 56 * kPerPlace)
        << "a small view has the room of what it shows: a flat view of a downtown holds about 1 MB "
           "a place";
    table.showPlaces(placesOf(40));
    EXPECT_EQ(labels.budget(), image::LabelMemory::kBudget) << "at the least";
}

// So are the meshes and the pictures of the tiles that the views show, and the bodies that their
// tiles download.
TEST_F(Cover,
       TheMeshesPicturesAndBodiesOfTheProcessMayTakeInProportionToThePlacesThatItsViewsShow) {
    const struct {
        const char* kind;
        base::concurrency::ShownMemoryBudget& memory;
        std::uint64_t least;
        std::uint64_t perPlace;
    } kinds[] = {
        {"meshes", graphics::buffer::MeshMemory::process(), graphics::buffer::MeshMemory::kBudget,
         graphics::buffer::MeshMemory::kBytesPerPlace},
        {"pictures", image::PictureMemory::process(), image::PictureMemory::kBudget,
         image::PictureMemory::kBytesPerPlace},
        {"bodies", content::net::BodyMemory::process(), content::net::BodyMemory::kBudget,
         content::net::BodyMemory::kBytesPerPlace},
    };
    for (const auto& k : kinds) {
        ASSERT_EQ(k.memory.budget(), k.least) << k.kind;
        const std::uint64_t many = k.least / k.perPlace + 100;
        table.showPlaces(placesOf(many));
        EXPECT_EQ(k.memory.budget(), many * k.perPlace) << k.kind;
        {
            CoverTable beside;
            beside.showPlaces(placesOf(50));
            EXPECT_EQ(k.memory.budget(), (many + 50) * k.perPlace) << k.kind;
            EXPECT_EQ(k.memory.places(), many + 50) << k.kind;
        }
        EXPECT_EQ(k.memory.budget(), many * k.perPlace) << k.kind << ": a view gone counts no more";
        table.showPlaces(placesOf(k.least / k.perPlace / 2));
        EXPECT_EQ(k.memory.budget(), k.least) << k.kind << ": at the least";
    }
}

// A raster layer's honest tile is as large as the place that it covers: a view whose places are
// larger than those of the bundle's terrains has the pictures' room of their pixels.
TEST_F(Cover, ThePicturesOfTheProcessMayTakeWhatTheRasterTilesOfItsPlacesPixelsTake) {
    using image::PictureMemory;
    // A view of 7680 by 4320 pixels at scale 3 tilted 54 degrees, whose document asks for tiles of
    // 1,024 points: places of 1,536 pixels, nine times fewer than places of 512 would be, each of
    // which holds a raster tile of 9 MiB, and another while the view zooms.
    constexpr std::uint64_t kTileBytes = std::uint64_t{1536} * 1536 * 4;
    table.setPlaceSide(1536);
    table.showPlaces(placesOf(116));
    EXPECT_GE(PictureMemory::process().budget(), 2 * 116 * kTileBytes);
    EXPECT_EQ(PictureMemory::process().budget(), 9 * 116 * PictureMemory::kBytesPerPlace);
    EXPECT_EQ(PictureMemory::process().shareOf(table.getRoom()),
              9 * 116 * PictureMemory::kBytesPerPlace / 2);
    EXPECT_EQ(graphics::buffer::MeshMemory::process().places(), 116U) << "only the pictures";

    // No larger than the largest raster tile that a service may send; places of a smaller side
    // count whole.
    table.setPlaceSide(4096);
    table.showPlaces(placesOf(116));
    EXPECT_EQ(PictureMemory::process().budget(), 9 * 116 * PictureMemory::kBytesPerPlace);
    table.setPlaceSide(256);
    table.showPlaces(placesOf(200));
    EXPECT_EQ(PictureMemory::process().budget(), 200 * PictureMemory::kBytesPerPlace);
    table.setPlaceSide(768);
    table.showPlaces(placesOf(150));
    EXPECT_EQ(PictureMemory::process().budget(), 338 * PictureMemory::kBytesPerPlace)
        << "150 places of 2.25 times the pixels, rounded up";
    table.showPlaces({});
    EXPECT_EQ(PictureMemory::process().budget(), PictureMemory::kBudget);
}

// A large tilted screen shows very many places, most of them far and light: the meshes and the
// labels of the process, and the frames of its views together, keep to a most, of which each view
// has its places' part; the pictures, as large at a far place as at a near one, follow the places.
TEST_F(Cover, TheMeshesLabelsAndFramesOfTheViewsKeepToAMostOfWhichEachViewHasItsPlacesPart) {
    using graphics::buffer::MeshMemory;
    using image::LabelMemory;
    using image::PictureMemory;
    // 7680 by 4320 pixels tilted 54 degrees.
    table.showPlaces(placesOf(1042));
    EXPECT_EQ(MeshMemory::process().budget(), MeshMemory::kMostBytes);
    EXPECT_EQ(LabelMemory::process().budget(), LabelMemory::kMostBytes);
    EXPECT_EQ(PictureMemory::process().budget(), 1042 * PictureMemory::kBytesPerPlace);
    EXPECT_EQ(table.frameIndices(), kMostFrameIndices);
    {
        // Two views of 3840 by 4320 are the same pixels, and share what one of them has.
        CoverTable beside;
        beside.showPlaces(placesOf(1042));
        EXPECT_EQ(table.frameIndices(), kMostFrameIndices / 2) << "also where the first is at rest";
        EXPECT_EQ(beside.frameIndices(), kMostFrameIndices / 2);
        EXPECT_EQ(MeshMemory::process().budget(), MeshMemory::kMostBytes);

        table.showPlaces(placesOf(600));
        beside.showPlaces(placesOf(400));
        for (ShownMemoryBudgetOf kind : {ShownMemoryBudgetOf{"meshes", MeshMemory::process()},
                                         ShownMemoryBudgetOf{"labels", LabelMemory::process()}}) {
            EXPECT_EQ(kind.memory.budget(), kind.memory.most()) << kind.name;
            EXPECT_EQ(kind.memory.shareOf(table.getRoom()), kind.memory.most() * 6 / 10 / 2)
                << kind.name;
            EXPECT_EQ(kind.memory.shareOf(beside.getRoom()), kind.memory.most() * 4 / 10 / 2)
                << kind.name;
        }
        EXPECT_EQ(beside.frameIndices(), kMostFrameIndices * 4 / 10);
        EXPECT_EQ(PictureMemory::process().shareOf(beside.getRoom()),
                  400 * PictureMemory::kBytesPerPlace / 2);
    }
    EXPECT_EQ(MeshMemory::process().shareOf(table.getRoom()), MeshMemory::kMostBytes / 2)
        << "alone, its 600 places still pass the most";
    table.showPlaces(placesOf(300));
    EXPECT_EQ(MeshMemory::process().budget(), 300 * MeshMemory::kBytesPerPlace);
    EXPECT_EQ(LabelMemory::process().shareOf(table.getRoom()),
              300 * LabelMemory::kBytesPerPlace / 2);
    EXPECT_EQ(table.frameIndices(), 300 * kFrameIndicesPerPlace) << "below the most, as before";
    table.showPlaces(placesOf(40));
    EXPECT_EQ(MeshMemory::process().budget(), MeshMemory::kBudget);
    EXPECT_EQ(table.frameIndices(), kMaxFrameIndices);
}

// A drawn tile that goes while another waits leaves a turn that the view must draw a frame for,
// also while the camera rests.
TEST_F(Cover, ATileThatGoesWhileAnotherWaitsHasTheViewDrawAgain) {
    EXPECT_TRUE(table.admit(&a, kPlace, times(7)));
    table.leave(&a, kPlace);
    EXPECT_FALSE(table.takeTurnsDue()) << "nothing waits";
    EXPECT_TRUE(table.admit(&a, kPlace, times(7)));
    EXPECT_FALSE(table.admit(&b, kPlace, times(7)));
    EXPECT_FALSE(table.takeTurnsDue());
    table.leave(&a, kPlace);
    EXPECT_TRUE(table.takeTurnsDue());
    EXPECT_TRUE(table.admit(&b, kPlace, times(7)));
}

/// The tiles of a layer that hold room, and those that it was asked to let go of.
struct HeldTiles final : RoomHolder {
    std::map<TileKey, node::shape::RoomShortfall> tiles;
    std::vector<TileKey> given;

    void forEachHeld(const Tile& tile) const override {
        for (const auto& [key, held] : tiles) {
            tile(key, held);
        }
    }
    void giveRoom(const TileKey& key) override {
        given.push_back(key);
        tiles.erase(key);
    }
};

TEST_F(Cover, ANearTileThatLacksRoomHasTheFarthestTilesThatHoldItLetItGoAsFewAsItTakes) {
    const auto at = [](std::int32_t column) { return TileKey{16, 1, column}; };
    constexpr TileKey kGone{15, 0, 5};  // A stand-in, which the view no longer selects.
    std::vector<std::pair<TileKey, double>> places;
    for (std::int32_t column = 0; column < 6; ++column) {
        places.emplace_back(at(column), 1000.0 * (6 - column));  // Column 5 is the nearest.
    }
    table.showPlaces(places);
    HeldTiles first;
    HeldTiles second;
    first.tiles = {{at(5), {.meshBytes = 900}},
                   {at(1), {.meshBytes = 300}},
                   {at(3), {.labelBytes = 500}},
                   {kGone, {.meshBytes = 100}}};
    second.tiles = {{at(0), {.meshBytes = 200, .labelBytes = 100}}, {at(2), {.meshBytes = 400}}};
    table.holdRoom(&a, first);
    table.holdRoom(&b, second);

    // Meshes for the tile of column 4: the stand-in first, then the farthest, as few as it takes,
    // and neither the labels' holder nor the nearer tile.
    EXPECT_TRUE(table.giveRoomTo(&c, at(4), {.meshBytes = 550}));
    EXPECT_EQ(first.given, (std::vector<TileKey>{kGone, at(1)}));
    EXPECT_EQ(second.given, (std::vector<TileKey>{at(0)}));

    // More than the farther tiles hold together: none goes.
    first.given.clear();
    second.given.clear();
    EXPECT_FALSE(table.giveRoomTo(&c, at(3), {.meshBytes = 500}));
    EXPECT_TRUE(first.given.empty());
    EXPECT_TRUE(second.given.empty());
    // A tile at a place that the view does not select takes none.
    EXPECT_FALSE(table.giveRoomTo(&c, kGone, {.meshBytes = 1}));

    // A layer that left holds nothing.
    table.leaveRoom(&b);
    EXPECT_FALSE(table.giveRoomTo(&c, at(4), {.meshBytes = 350}));
    EXPECT_TRUE(table.giveRoomTo(&c, at(4), {.labelBytes = 1}));
    EXPECT_EQ(first.given, (std::vector<TileKey>{at(3)}));
}

// A tile that waits at its place draws nothing, so that the user sees least of it wherever it is.
TEST_F(Cover, ANearTileThatLacksRoomHasTilesThatWaitAtTheirPlacesLetItGoBeforeDrawnOnes) {
    const auto at = [](std::int32_t column) { return TileKey{16, 1, column}; };
    table.showPlaces(nearerAndNearer(4, 1000));  // Column 3 is the nearest.
    ASSERT_TRUE(table.admit(&a, at(0), times(7)));
    ASSERT_TRUE(table.admit(&a, at(1), times(7)));
    ASSERT_FALSE(table.admit(&b, at(1), times(7)));
    ASSERT_EQ(table.waitingOf(&b, at(1)).wait, CoverTable::Wait::Place);
    HeldTiles first;
    HeldTiles second;
    first.tiles = {{at(0), {.meshBytes = 300}}, {at(1), {.meshBytes = 300}}};
    second.tiles = {{at(1), {.meshBytes = 300}}};
    table.holdRoom(&a, first);
    table.holdRoom(&b, second);

    // The one that waits goes first, though a drawn one is farther; then the farthest drawn.
    EXPECT_TRUE(table.giveRoomTo(&c, at(3), {.meshBytes = 300}));
    EXPECT_TRUE(first.given.empty());
    EXPECT_EQ(second.given, (std::vector<TileKey>{at(1)}));
    EXPECT_TRUE(table.giveRoomTo(&c, at(3), {.meshBytes = 300}));
    EXPECT_EQ(first.given, (std::vector<TileKey>{at(0)}));
}

// A tile read while the meshes of the process were full draws the meshes that found room, and its
// layer asks for it again to draw the rest. Where its place would not take them all, it would then
// wait there, and the room that it lacks would draw nothing more of it.
TEST_F(Cover, ATileDrawnWithoutSomeOfItsMeshesSaysWhetherItWouldWaitAtItsPlaceReadWhole) {
    constexpr TileKey kAbove{15, 0, 1};  // Over kPlace and kOther, at a place not shown.
    table.showPlaces({{kPlace, 1.0}, {kOther, 1.0}});
    constexpr std::uint64_t kDense = 2 * kMaxViewIndices;
    const PlaceCover bare{.times = 1 * kTwelfth, .wholeIndices = kMaxViewIndices + 1};
    ASSERT_TRUE(table.admit(&a, kPlace, {.times = 1 * kTwelfth, .indices = kDense}));
    ASSERT_TRUE(table.admit(&b, kPlace, bare)) << "none of its meshes kept";
    ASSERT_TRUE(
        table.admit(&c, kPlace, {.times = 1 * kTwelfth, .indices = 100, .wholeIndices = 900}));
    EXPECT_TRUE(table.waitsReadWhole(&b, kPlace)) << "70,001 beside the dense tile";
    EXPECT_FALSE(table.waitsReadWhole(&c, kPlace)) << "1,000 beside it";
    EXPECT_FALSE(table.waitsReadWhole(&a, kPlace)) << "it holds all its meshes";
    EXPECT_FALSE(table.waitsReadWhole(&d, kPlace)) << "it is not drawn there";
    ASSERT_TRUE(table.admit(&b, kOther, bare));
    EXPECT_FALSE(table.waitsReadWhole(&b, kOther)) << "alone at its place, a tile is drawn";
    EXPECT_EQ(table.coveredAt(kPlace).indices, kDense + 100) << "asking changes nothing";
    EXPECT_EQ(table.countedIndices(), 100u);

    table.leave(&a, kPlace);
    EXPECT_FALSE(table.waitsReadWhole(&b, kPlace)) << "the largest there now, it takes no room";

    // A stand-in over its ground would give it the room that it lacks there, and stays drawn.
    ASSERT_TRUE(table.admit(&d, kAbove, {.times = 1 * kTwelfth, .indices = 4 * kMaxViewIndices}));
    EXPECT_FALSE(table.waitsReadWhole(&b, kPlace));
    EXPECT_TRUE(table.takeDisplaced(&d).empty());
    EXPECT_EQ(table.coveredAt(kAbove).indices, 4 * kMaxViewIndices);
    EXPECT_EQ(table.coveredAt(kPlace).indices, kMaxViewIndices + 100);
}

}  // namespace
}  // namespace orvex::scene::terrain

/*
 * Checks how waiting tiles share out scarce room in three memory budgets. A tile first calls wait,
 * whose Place keeps its turn; it then calls claim with that Place and what it lacks now, and a
 * granted claim holds the room until it is dropped. Who goes next depends on how long each has
 * waited, on what fits and, through Rank, on the view and the distance. The tests hold and release
 * budget bytes by hand to steer this, so the order of calls and the lifetimes of Places and claims
 * matter.
 */
#include "scene/layer/RoomClaims.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "base/concurrency/MemoryBudget.h"
#include "support/base/ManualClock.h"

namespace orvex::scene::layer {
namespace {

// The budgets stand before `claims`, which is built from them: members are built in this order and
// destroyed in reverse.
struct Claims : testing::Test {
    test::ManualClock clock;
    base::concurrency::MemoryBudget meshes{1000};
    base::concurrency::MemoryBudget pictures{1000};
    base::concurrency::MemoryBudget labels{1000};
    RoomClaims claims{meshes, pictures, labels};
};

TEST_F(Claims, WhatIsClaimedIsNoLongerFreeAndTheLongestWaitingThatFitsGoesFirst) {
    const auto held = meshes.hold(100);
    const RoomClaims::Place first = claims.wait({.meshBytes = 600});
    const RoomClaims::Place second = claims.wait({.meshBytes = 300});
    const RoomClaims::Place third = claims.wait({.meshBytes = 300});

    // Of 1000 bytes 100 are held, so 900 are free. The first's 600 fit, which is enough to refuse
    // the second although its own 300 would fit as well.
    EXPECT_FALSE(claims.claim(second, {.meshBytes = 300})) << "the first would fit";
    auto firstClaim = claims.claim(first, {.meshBytes = 600});
    ASSERT_TRUE(firstClaim);
    EXPECT_FALSE(claims.claim(first, {.meshBytes = 600})) << "one claim at a time";
    EXPECT_TRUE(claims.isClaimed(first));

    // 300 are free and unclaimed: the second takes them and leaves none for the third.
    const auto secondClaim = claims.claim(second, {.meshBytes = 300});
    EXPECT_TRUE(secondClaim);
    EXPECT_FALSE(claims.claim(third, {.meshBytes = 300}));
    EXPECT_EQ(claims.claimed().meshBytes, 900u);

    // Only the claim goes; the first's Place still waits. Its 600 bytes fit again, so the third is
    // refused although it needs just 300.
    firstClaim.reset();
    EXPECT_FALSE(claims.isClaimed(first));
    EXPECT_EQ(claims.claimed().meshBytes, 300u);
    EXPECT_FALSE(claims.claim(third, {.meshBytes = 300})) << "the first waited longer";
}

TEST_F(Claims, ATileLacksRoomAmongThePicturesOrTheLabelsAsWellAsTheMeshes) {
    using node::shape::RoomShortfall;
    const struct {
        const char* kind;
        base::concurrency::MemoryBudget& memory;
        RoomShortfall lacking;
        RoomShortfall lackingNow;
    } cases[] = {
        {"pictures",
         pictures,
         {.meshBytes = 10, .pictureBytes = 200},
         {.meshBytes = 10, .pictureBytes = 100}},
        {"labels",
         labels,
         {.meshBytes = 10, .labelBytes = 200},
         {.meshBytes = 10, .labelBytes = 100}},
    };
    for (const auto& c : cases) {
        // Leaves 100 of the 1000 bytes free. The hold ends with each round, so the next case
        // starts with this budget empty again.
        const auto held = c.memory.hold(900);
        const std::uint64_t shortages = c.memory.shortages();
        const RoomClaims::Place place = claims.wait(c.lacking);
        EXPECT_FALSE(claims.claim(place, c.lacking)) << c.kind;
        EXPECT_EQ(c.memory.shortages(), shortages + 1) << c.kind << " lacked the room";
        EXPECT_EQ(meshes.shortages(), 0u) << c.kind;
        // The tile began to wait for 200 bytes, but the 100 that this call brings decide, and they
        // just fit.
        const auto claim = claims.claim(place, c.lackingNow);
        EXPECT_TRUE(claim) << c.kind << ": what it lacks now counts";
        EXPECT_EQ(claims.claimed().labelBytes, c.lackingNow.labelBytes) << c.kind;
    }
}

TEST_F(Claims, ATileNotLookedForAWhileAndOneThatLeftHoldUpNone) {
    // Optional, so that its Place can be destroyed in mid-test, which ends its wait.
    std::optional<RoomClaims::Place> gone = claims.wait({.meshBytes = 100});
    const RoomClaims::Place idle = claims.wait({.meshBytes = 100});
    const RoomClaims::Place looking = claims.wait({.meshBytes = 100});
    // Refused because `gone` has waited longer and its 100 bytes would fit.
    EXPECT_FALSE(claims.claim(idle, {.meshBytes = 100}));
    gone.reset();
    EXPECT_TRUE(claims.claim(idle, {.meshBytes = 100}));  // Given back at once.

    // The idle tile gave its claim back but keeps its Place, so it is still ahead.
    EXPECT_FALSE(claims.claim(looking, {.meshBytes = 100}));
    // One millisecond past the time for which a turn is kept: the idle tile, not looked for since,
    // no longer holds up the next.
    clock.advance(RoomClaims::kTurnKept + std::chrono::milliseconds(1));
    EXPECT_TRUE(claims.claim(looking, {.meshBytes = 100}));
}

TEST_F(Claims, EachViewsTurnsGoToItsNearestTilesAndTheViewsTakeThemInTheOrderOfWaiting) {
    // A view is told apart by its address alone, so it does not matter that both values are 0.
    const int one = 0;
    const int other = 0;
    auto held = meshes.hold(1000);
    const RoomClaims::Rank horizon{.view = &one, .distance = 900};
    const RoomClaims::Rank foreground{.view = &one, .distance = 10};
    const RoomClaims::Place far = claims.wait({.meshBytes = 100}, horizon);
    const RoomClaims::Place beside =
        claims.wait({.meshBytes = 100}, {.view = &other, .distance = 5});
    const RoomClaims::Place near = claims.wait({.meshBytes = 100}, foreground);
    // The share split off is dropped at once, which frees its 200 bytes.
    held.split(200);  // Room for two.

    EXPECT_FALSE(claims.claim(far, {.meshBytes = 100}, horizon))
        << "the view's first turn goes to its nearest tile, which came after";
    const auto nearClaim = claims.claim(near, {.meshBytes = 100}, foreground);
    ASSERT_TRUE(nearClaim);
    // The other view's tile waited longer than the view's next: its turn comes first.
    EXPECT_FALSE(claims.claim(far, {.meshBytes = 100}, horizon));
    const auto besideClaim =
        claims.claim(beside, {.meshBytes = 100}, {.view = &other, .distance = 5});
    EXPECT_TRUE(besideClaim);

    // Where the camera moves, the ranks that the claims bring count.
    const RoomClaims::Place later = claims.wait({.meshBytes = 100}, {.view = &one, .distance = 1});
    // The claims of `near` and `beside` still hold the 200 bytes freed before, so this frees room
    // for two more.
    held.split(200);
    EXPECT_FALSE(claims.claim(far, {.meshBytes = 100}, horizon));
    // At 0.5 it is now nearer than `later` at 1, so the rank given here outweighs the 900 with
    // which it began to wait.
    EXPECT_TRUE(claims.claim(far, {.meshBytes = 100}, {.view = &one, .distance = 0.5}));
}

TEST_F(Claims, TheRoomThatAClaimWaitsForIsHeldForItsTileAloneWhichFindsItWhenItIsBuilt) {
    std::optional<base::concurrency::MemoryBudget::Share> full = meshes.hold(1000);
    const RoomClaims::Place waiting = claims.wait({.meshBytes = 300});
    EXPECT_FALSE(claims.claim(waiting, {.meshBytes = 300}));
    full->split(300);  // Room comes back.
    auto claim = claims.claim(waiting, {.meshBytes = 300});
    ASSERT_TRUE(claim);

    // A tile asked for the first time, and one asked for again after it, take none of it.
    const std::optional<base::concurrency::MemoryBudget::Share> first = meshes.reserve(100);
    // Claimed room counts as held in the budget itself, so a plain reserve cannot take it either.
    EXPECT_FALSE(first) << "a tile asked for the first time took the claimed room";
    {
        const RoomClaims::Place farther = claims.wait({.meshBytes = 100});
        EXPECT_FALSE(claims.claim(farther, {.meshBytes = 100}));
    }

    // The claimed tile, built, finds the room and keeps it once its answer has come.
    std::optional<base::concurrency::MemoryBudget::Share> built;
    {
        // While this object lives, a reserve may draw on the room of the claim; without it the
        // same call would be refused, as the budget is full.
        const base::concurrency::MemoryBudget::ForHeld forTile(RoomClaims::heldBy(claim));
        built = meshes.reserve(300);
    }
    ASSERT_TRUE(built) << "the claimed tile was refused";
    claim.reset();
    EXPECT_EQ(claims.claimed().meshBytes, 0u);
    // 700 are left of the first hold and 300 went over to `built`, so dropping the claim frees
    // nothing.
    EXPECT_EQ(meshes.held(), 1000u);
    EXPECT_FALSE(meshes.reserve(1));

    // What a claim did not use goes back with it.
    built->split(200);
    // 200 are free now. The Place of `waiting` still stands, but its 300 do not fit, so it does
    // not hold up these 150.
    const RoomClaims::Place next = claims.wait({.meshBytes = 150});
    claim = claims.claim(next, {.meshBytes = 150});
    ASSERT_TRUE(claim);
    EXPECT_EQ(meshes.held(), 950u);
    claim.reset();
    EXPECT_EQ(meshes.held(), 800u);
}

TEST_F(Claims, TheTurnsHoldWhereThousandsOfTilesWaitAndTheirLayersLookForEachInEveryFrame) {
    constexpr int kEach = 1000;
    const int one = 0;
    const int other = 0;
    const auto held = meshes.hold(900);  // Room for one.
    std::vector<RoomClaims::Place> ones;
    std::vector<RoomClaims::Place> others;
    // Takes the view by reference because its address goes into the Rank; the address of a copy
    // would dangle once the lambda returns.
    const auto rankIn = [](const int& view, int i) {
        return RoomClaims::Rank{.view = &view, .distance = static_cast<double>(i)};
    };
    for (int i = 0; i < kEach; ++i) {
        ones.push_back(claims.wait({.meshBytes = 100}, rankIn(one, kEach - i)));  // Each nearer.
    }
    for (int i = 0; i < kEach; ++i) {
        others.push_back(claims.wait({.meshBytes = 100}, rankIn(other, i + 1)));
    }

    // A frame of both views.
    for (int i = 0; i < kEach; ++i) {
        EXPECT_FALSE(claims.claim(others[i], {.meshBytes = 100}, rankIn(other, i + 1)))
            << "the first view's tiles waited longer";
    }
    for (int i = 0; i + 1 < kEach; ++i) {  // The farthest first.
        ASSERT_FALSE(claims.claim(ones[i], {.meshBytes = 100}, rankIn(one, kEach - i)))
            << "its tile nearer the camera goes first";
    }
    auto nearest = claims.claim(ones.back(), {.meshBytes = 100}, rankIn(one, 1));
    ASSERT_TRUE(nearest);

    // Its answer comes and it goes; the next nearest of the same view has the next turn.
    nearest.reset();
    // Destroying the Place ends the wait of the nearest tile. The last one left has index 998 and
    // so distance 1000 - 998 = 2, the rank that it claims with below.
    ones.pop_back();
    EXPECT_FALSE(claims.claim(others.front(), {.meshBytes = 100}, rankIn(other, 1)));
    EXPECT_TRUE(claims.claim(ones.back(), {.meshBytes = 100}, rankIn(one, 2)));
}

}  // namespace
}  // namespace orvex::scene::layer

#include "base/concurrency/MemoryBudget.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace orvex::base::concurrency {
namespace {

// Two views of 10 places each at 10 bytes a place: a budget of 200, of which each view has 50 of
// its own (half of what its places bring) and 100 are pooled.
class Rooms : public testing::Test {
protected:
    Rooms() {
        memory.showPlaces(a, 10);
        memory.showPlaces(b, 10);
    }

    /// Reserves `bytes` one at a time in `room` until one is refused: how many found room.
    std::uint64_t fill(MemoryBudget::Room room, std::vector<MemoryBudget::Share>& into) {
        std::uint64_t taken = 0;
        while (auto share = memory.reserve(1, room)) {
            into.push_back(std::move(*share));
            ++taken;
        }
        return taken;
    }

    ShownMemoryBudget memory{40, 10};
    const int viewA = 0;
    const int viewB = 0;
    const void* const a = &viewA;
    const void* const b = &viewB;
};

TEST_F(Rooms, AViewThatFillsThePoolLeavesTheOtherItsShare) {
    ASSERT_EQ(memory.budget(), 200u);
    ASSERT_EQ(memory.shareOf(a), 50u);
    std::vector<MemoryBudget::Share> ofA;
    std::vector<MemoryBudget::Share> ofB;
    EXPECT_EQ(fill(a, ofA), 150u) << "its share and the pool";
    EXPECT_EQ(fill(b, ofB), 50u) << "its share, though the process held 150 of 200";
    EXPECT_EQ(memory.held(), 200u);
    EXPECT_FALSE(memory.reserve(1, nullptr)) << "what is of no view has only the pool";

    // What the first gives back past its share goes to the pool, which either may take.
    ofA.resize(ofA.size() - 10);
    EXPECT_EQ(memory.heldIn(a), 140u);
    EXPECT_EQ(fill(b, ofB), 10u);
    EXPECT_EQ(memory.heldIn(b), 60u);
}

TEST_F(Rooms, RoomThatComesBackWithinAViewsShareIsThatViews) {
    std::vector<MemoryBudget::Share> ofA;
    std::vector<MemoryBudget::Share> ofB;
    for (int i = 0; i < 50; ++i) {
        ofA.push_back(*memory.reserve(1, a));
    }
    EXPECT_EQ(fill(b, ofB), 150u);
    ofA.resize(30);
    EXPECT_FALSE(memory.reserve(1, b)) << "the 20 that came back are the first view's";
    EXPECT_FALSE(memory.reserve(1, nullptr));
    EXPECT_EQ(memory.freeFor(a), 20u);
    EXPECT_EQ(fill(a, ofA), 20u);
}

TEST_F(Rooms, WhatIsHeldWhateverTheBudgetTakesThePoolAndNotAViewsShare) {
    // A device's buffers, which the engine must have to draw, fill the pool and pass it.
    std::vector<MemoryBudget::Share> held;
    held.push_back(memory.hold(150, nullptr));
    std::vector<MemoryBudget::Share> ofA;
    EXPECT_EQ(fill(a, ofA), 50u);
    EXPECT_EQ(memory.held(), 200u);

    // A view that shows fewer places keeps what it holds, and has only the smaller share.
    memory.showPlaces(a, 4);
    EXPECT_EQ(memory.shareOf(a), 20u);
    EXPECT_EQ(memory.heldIn(a), 50u);
    EXPECT_FALSE(memory.reserve(1, a));
    ofA.resize(19);
    EXPECT_EQ(fill(a, ofA), 1u);

    // A view gone has no share: what it still holds is the pool's until it goes.
    memory.showPlaces(a, 0);
    EXPECT_EQ(memory.shareOf(a), 0u);
    ofA.clear();
    EXPECT_EQ(memory.heldIn(a), 0u);
    EXPECT_EQ(memory.held(), 150u);
}

TEST_F(Rooms, ASharesBytesStayInTheRoomThatTheyWereCountedInAsItSplitsAndJoins) {
    std::optional<MemoryBudget::Share> ofA = memory.reserve(30, a);
    std::optional<MemoryBudget::Share> ofB = memory.reserve(20, b);
    ASSERT_TRUE(ofA && ofB);
    MemoryBudget::Share part = ofA->split(10);
    EXPECT_EQ(memory.heldIn(a), 30u);
    ofB->join(std::move(part));
    EXPECT_EQ(memory.heldIn(a), 20u);
    EXPECT_EQ(memory.heldIn(b), 30u);
    ofA.reset();
    ofB.reset();
    EXPECT_EQ(memory.held(), 0u);
    EXPECT_EQ(memory.heldIn(a), 0u);
    EXPECT_EQ(memory.heldIn(b), 0u);
}

// A buffer that the meshes of every view share is no view's; the part that each mesh takes of it
// is its view's, until the mesh goes.
TEST_F(Rooms, WhatAViewTakesOfWhatIsSharedIsCountedInItsRoomUntilItGoes) {
    std::optional<MemoryBudget::Share> page = memory.hold(100, nullptr);
    std::optional<MemoryBudget::Share> mesh = memory.recount(30, a);
    EXPECT_EQ(memory.heldIn(a), 30u);
    EXPECT_EQ(memory.held(), 100u);
    EXPECT_EQ(memory.freeFor(a), 20u + 30u) << "what is left of its share, and of the pool";
    mesh.reset();
    EXPECT_EQ(memory.heldIn(a), 0u);
    EXPECT_EQ(memory.held(), 100u) << "the page still holds it";
    page.reset();
    EXPECT_EQ(memory.held(), 0u);
}

// Past its most the budget keeps to it, and each view's share is half its places' part of it, so
// that a second view's places shrink the first one's share and the shares keep within the budget.
TEST(MostShown, PastItsMostEachViewsShareIsHalfItsPlacesPartOfIt) {
    ShownMemoryBudget memory{40, 10, 300};
    const int viewA = 0;
    const int viewB = 0;
    const void* const a = &viewA;
    const void* const b = &viewB;
    const auto fill = [&](MemoryBudget::Room room, std::vector<MemoryBudget::Share>& into) {
        std::uint64_t taken = 0;
        while (auto share = memory.reserve(1, room)) {
            into.push_back(std::move(*share));
            ++taken;
        }
        return taken;
    };

    memory.showPlaces(a, 20);
    EXPECT_EQ(memory.budget(), 200u) << "below the most, what the places bring";
    EXPECT_EQ(memory.shareOf(a), 100u);
    memory.showPlaces(a, 100);
    EXPECT_EQ(memory.budget(), 300u);
    EXPECT_EQ(memory.shareOf(a), 150u);
    std::vector<MemoryBudget::Share> ofA;
    std::vector<MemoryBudget::Share> ofB;
    EXPECT_EQ(fill(a, ofA), 300u) << "its share and the pool";

    memory.showPlaces(b, 50);
    EXPECT_EQ(memory.budget(), 300u);
    EXPECT_EQ(memory.shareOf(a), 100u) << "two thirds of the places, two thirds of the most";
    EXPECT_EQ(memory.shareOf(b), 50u);
    EXPECT_EQ(fill(b, ofB), 50u) << "its share, though the first view held all of the budget";
    ofA.resize(90);
    EXPECT_EQ(fill(b, ofB), 150u) << "the pool, which the shares leave of the most";
    EXPECT_EQ(fill(a, ofA), 10u) << "what is left of its share";

    memory.showPlaces(a, 0);
    EXPECT_EQ(memory.shareOf(a), 0u);
    EXPECT_EQ(memory.shareOf(b), 150u) << "alone, 50 places still pass the most";
    memory.showPlaces(b, 10);
    EXPECT_EQ(memory.budget(), 100u) << "below the most again";
    EXPECT_EQ(memory.shareOf(b), 50u);
}

TEST_F(Rooms, AThreadCountsInTheRoomOfItsScope) {
    EXPECT_EQ(MemoryBudget::currentRoom(), nullptr);
    std::optional<MemoryBudget::Share> share;
    {
        const MemoryBudget::ForRoom inA(a);
        {
            const MemoryBudget::ForRoom inB(b);
            EXPECT_EQ(MemoryBudget::currentRoom(), b);
        }
        share = memory.reserve(5);
        std::thread([&] { EXPECT_EQ(MemoryBudget::currentRoom(), nullptr); }).join();
    }
    EXPECT_EQ(MemoryBudget::currentRoom(), nullptr);
    EXPECT_EQ(memory.heldIn(a), 5u);
}

TEST_F(Rooms, RoomHeldForAPieceOfWorkIsReservedFirstByItsThreadsAndByNoOther) {
    // The budget of 200 full but for the 60 held for one piece of work.
    auto held = std::make_shared<MemoryBudget::Held>();
    ASSERT_TRUE(held->keep(*memory.reserve(60, a)));
    EXPECT_FALSE(held->keep(*memory.reserve(1, a))) << "one share a memory";
    std::optional<MemoryBudget::Share> rest = memory.reserve(140, b);
    ASSERT_TRUE(rest);

    EXPECT_FALSE(memory.reserve(1, a)) << "no other takes what is held";
    std::optional<MemoryBudget::Share> first;
    std::optional<MemoryBudget::Share> second;
    {
        EXPECT_EQ(memory.freeFor(a), 0u);
        const MemoryBudget::ForHeld forWork(held);
        EXPECT_EQ(memory.freeFor(a), 60u) << "what is held for the thread is free for it";
        EXPECT_FALSE(memory.reserve(61, a)) << "past what is held and free";
        EXPECT_EQ(held->bytesIn(memory), 60u) << "what it found no use for is held still";
        first = memory.reserve(40, a);
        std::thread([&] { EXPECT_FALSE(memory.reserve(20, a)) << "nor another thread"; }).join();
        rest->split(30);  // 30 free beside the 20 held: the work takes both.
        second = memory.reserve(50, a);
    }
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->bytes() + second->bytes(), 90u);
    EXPECT_EQ(held->bytesIn(memory), 0u);
    EXPECT_EQ(memory.held(), 200u);
    EXPECT_EQ(memory.heldIn(a), 90u);

    // What the work leaves goes back with the holding.
    first.reset();
    held = std::make_shared<MemoryBudget::Held>();
    ASSERT_TRUE(held->keep(*memory.reserve(40, a)));
    const std::weak_ptr<MemoryBudget::Held> gone = held;
    held.reset();
    const MemoryBudget::ForHeld forWork(gone);
    EXPECT_EQ(memory.held(), 160u);
    EXPECT_TRUE(memory.reserve(40, a));
}

}  // namespace
}  // namespace orvex::base::concurrency

/*
 * Checks how many queued completions one call of `excute` runs under a slice in microseconds and
 * an execution time in milliseconds. Each completion advances the manual clock by its own cost, so
 * no real time enters the counts. What one frame leaves stays queued for the next.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "base/command/Command.h"
#include "content/CompletionExecutor.h"
#include "support/base/ManualClock.h"

namespace orvex::content {
namespace {

using namespace std::chrono_literals;
using base::invoke::Priority;

class Completions : public testing::Test {
protected:
    /// Queues `count` completions that each take `cost` of the manual clock.
    void post(int count, std::chrono::microseconds cost) {
        for (int i = 0; i < count; ++i) {
            executor.invoke(base::command::MakeCommand([this, cost] {
                                clock.advance(cost);
                                ++ran;
                            }),
                            Priority::Normal);
        }
    }

    /// How many completions one frame runs.
    int frame() {
        const int before = ran;
        executor.excute();
        return ran - before;
    }

    test::ManualClock clock;
    CompletionExecutor executor;
    int ran = 0;
};

TEST_F(Completions, ASliceSpreadsThemOverFramesAndZeroLiftsIt) {
    executor.setExcutionTime(5);
    executor.setSlice(250us);
    post(5, 100us);
    // Completions start at 0, 100 and 200us; at 300us the slice of 250us is spent.
    EXPECT_EQ(frame(), 3);
    EXPECT_EQ(frame(), 2);

    // The first of a frame runs however long it takes.
    post(2, 1000us);
    EXPECT_EQ(frame(), 1);
    EXPECT_EQ(frame(), 1);

    executor.setSlice(0us);
    post(5, 100us);
    EXPECT_EQ(frame(), 5);
}

TEST_F(Completions, TheBudgetStillHoldsWhenItIsShorterThanTheSlice) {
    executor.setExcutionTime(1);
    executor.setSlice(5000us);
    post(4, 400us);
    // Starts fall at 0, 400 and 800us; 1200us is past the budget of 1000us.
    EXPECT_EQ(frame(), 3);
    EXPECT_EQ(frame(), 1);

    // Unlike a slice of zero, a budget of zero stops even the first completion.
    executor.setExcutionTime(0);
    post(1, 100us);
    EXPECT_EQ(frame(), 0);
}

}  // namespace
}  // namespace orvex::content

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/invoke/SideTask.h"

namespace orvex::base::invoke {
namespace {

TEST(SideTask, RunsEachTaskBesideTheOwnerOnOneThreadThatItKeeps) {
    SideTask side;
    std::vector<std::thread::id> threads;
    int sum = 0;
    for (int task = 1; task <= 50; ++task) {
        // The owner goes on only once the task has started, so the two are known to overlap.
        std::latch started(1);
        side.start([&, task] {
            started.count_down();
            threads.push_back(std::this_thread::get_id());
            sum += task;
        });
        EXPECT_TRUE(side.isRunning());
        started.wait();
        side.wait();
        EXPECT_FALSE(side.isRunning());
    }
    EXPECT_EQ(sum, 50 * 51 / 2);
    ASSERT_EQ(threads.size(), 50u);
    EXPECT_NE(threads.front(), std::this_thread::get_id());
    for (const std::thread::id thread : threads) {
        EXPECT_EQ(thread, threads.front());
    }
}

TEST(SideTask, WaitThrowsWhatTheTaskThrewAndTheNextTaskStillRuns) {
    SideTask side;
    side.start([] { throw std::runtime_error("no room"); });
    EXPECT_THROW(side.wait(), std::runtime_error);
    EXPECT_NO_THROW(side.wait());

    bool ran = false;
    side.start([&] { ran = true; });
    EXPECT_NO_THROW(side.wait());
    EXPECT_TRUE(ran);
}

TEST(SideTask, WaitWithoutATaskAndAnEmptyTaskReturnAtOnce) {
    SideTask side;
    side.wait();
    side.start({});
    EXPECT_FALSE(side.isRunning());
    side.wait();
}

TEST(SideTask, StartingAgainWaitsForTheTaskThatRuns) {
    SideTask side;
    std::atomic<int> finished = 0;
    std::latch release(1);
    side.start([&] {
        release.wait();
        finished = 1;
    });
    std::thread opener([&] { release.count_down(); });
    side.start([&] { finished = finished * 10 + 2; });
    side.wait();
    opener.join();
    EXPECT_EQ(finished, 12);
}

TEST(SideTask, AnExpectedTaskIsHandedOverWhetherTheThreadWatchesOrSleeps) {
    SideTask side;
    std::vector<int>
        seen;  // Written by the thread, read by the owner: only the hand-over orders it.
    for (int task = 0; task < 200; ++task) {
        side.expect();
        side.expect();
        if (task % 50 == 49) {
            // Long enough for the thread to have stopped watching and gone to sleep again.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        side.start([&seen, task] { seen.push_back(task); });
        side.expect();  // While the task may still run: does nothing.
        side.wait();
        ASSERT_EQ(seen.size(), static_cast<std::size_t>(task) + 1);
        EXPECT_EQ(seen.back(), task);
    }
}

TEST(SideTask, AnExpectedTaskThatNeverComesLeavesTheThreadToEnd) {
    for (int round = 0; round < 20; ++round) {
        SideTask side;
        side.expect();
        if (round % 2 == 0) {
            side.start([] {});
            side.wait();
            side.expect();
        }
    }
}

TEST(SideTask, DestructionWaitsForTheTaskThatRuns) {
    std::atomic<bool> finished = false;
    {
        SideTask side;
        side.start([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            finished = true;
        });
    }
    EXPECT_TRUE(finished);
}

TEST(SideTask, WaitDoesTheOwnersWorkMeanwhileUntilTheTaskEndsOrTheWorkRunsOut) {
    SideTask side;
    // The task ends only once the owner has worked beside it three times.
    std::atomic<int> calls = 0;
    std::atomic<bool> ended = false;
    side.start([&] {
        while (calls < 3) {
            std::this_thread::yield();
        }
        ended = true;
    });
    side.wait([&] {
        ++calls;
        return true;
    });
    EXPECT_TRUE(ended);
    EXPECT_GE(calls, 3);
    EXPECT_FALSE(side.isRunning());

    // Work that has run out leaves the owner to wait for the end all the same.
    std::latch release(1);
    std::atomic<bool> finished = false;
    side.start([&] {
        release.wait();
        finished = true;
    });
    calls = 0;
    std::thread opener([&] {
        while (calls == 0) {
            std::this_thread::yield();
        }
        release.count_down();
    });
    side.wait([&] {
        ++calls;
        return false;
    });
    opener.join();
    EXPECT_TRUE(finished);
    EXPECT_GE(calls, 1);

    // Without a task there is nothing to do beside it.
    side.wait([&] {
        ADD_FAILURE() << "called without a task";
        return false;
    });
}

}  // namespace
}  // namespace orvex::base::invoke

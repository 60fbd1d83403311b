/*
 * Runs posted commands through the two kinds of worker and checks order, budget, stopping and
 * failure. InvokableWorker runs commands inside excute() or stop() on the calling thread, while
 * AsyncInvokableWorker runs them on its own thread once start() is called. Commands posted through
 * the fixture add a letter to one shared string, so a test reads the order and number of runs off
 * that string. The string has no lock: with a threaded worker, tests read it after stop(),
 * destruction or a latch has ordered the accesses.
 */
#include <gtest/gtest.h>

#include <latch>

#include "base/command/Command.h"
#include "base/invoke/AsyncInvokableWorker.h"
#include "base/invoke/InvokableWorker.h"
#include "support/base/LogCapture.h"
#include "support/base/ManualClock.h"
#include "support/base/WaitUntil.h"

namespace orvex::base::invoke {
namespace {

using namespace std::chrono_literals;
using command::MakeCommand;
using enum Priority;

class WorkerTest : public testing::Test {
protected:
    /// Posts a command that notes its name and then does `then`.
    void post(
        IInvokable& worker, Priority priority, char name, command::Task then = [] {}) {
        // The letter is added before `then` runs, so a command that throws or releases a latch has
        // already been recorded. The command holds `this`, so it must not run after the fixture is
        // gone.
        worker.invoke(MakeCommand([this, name, then] {
                          ran += name;
                          then();
                      }),
                      priority);
    }

    // Commands advance it to use up a pass's budget without sleeping.
    test::ManualClock clock;
    std::string ran;
};

TEST_F(WorkerTest, APassVisitsEachQueueOnceByPriority) {
    InvokableWorker worker;
    // 'x' is posted while the Low queue is being visited. The High queue has had its turn by then,
    // so 'x' waits for the second pass although it is more urgent.
    post(worker, Low, 'l', [&] { post(worker, High, 'x'); });
    post(worker, High, 'h');
    post(worker, Normal, 'n');
    const auto cancelled = MakeCommand([&] { ran += 'c'; });
    worker.invoke(cancelled, High);
    cancelled->cancel();

    worker.excute();
    EXPECT_EQ(ran, "hnl");
    worker.excute();
    EXPECT_EQ(ran, "hnlx");
}

TEST_F(WorkerTest, APassStartsCommandsOnlyWithinItsBudget) {
    // The budget counts in milliseconds, and a command starts while the time used is below it.
    // With budget 1 and 400us each, commands start at 0, 400 and 800us, and 1200us is too late,
    // which makes three.
    const struct {
        std::uint32_t budget;
        std::chrono::microseconds cost;
        std::size_t perPass;
    } cases[] = {{0, 0us, 0}, {1, 2000us, 1}, {1, 400us, 3}, {6, 2000us, 3}};
    for (const auto& c : cases) {
        ran.clear();
        InvokableWorker worker;
        worker.setExcutionTime(c.budget);
        for (int i = 0; i < 10; ++i) {
            // Two commands are High and the rest Low, so a pass of three crosses from one queue to
            // the next: the budget covers the whole pass, not each queue.
            post(worker, i < 2 ? High : Low, 'x', [&] { clock.advance(c.cost); });
        }
        worker.excute();
        EXPECT_EQ(ran.size(), c.perPass) << c.budget;
        worker.excute();
        EXPECT_EQ(ran.size(), 2 * c.perPass) << c.budget;
    }
}

TEST_F(WorkerTest, StopRunsOrDropsTheRestWhateverTheBudget) {
    for (const bool runPending : {true, false}) {
        ran.clear();
        InvokableWorker worker(runPending);
        // A budget of zero lets excute() start nothing, so whatever runs here is run by stop(),
        // including 'l', which is posted during the stop.
        worker.setExcutionTime(0);
        post(worker, High, 'h', [&] { post(worker, Low, 'l'); });
        worker.stop();
        EXPECT_EQ(ran, runPending ? "hl" : "");
        // With time to spend again, an unchanged string shows that stop() left nothing behind.
        worker.setExcutionTime(1);
        worker.excute();
        EXPECT_EQ(ran, runPending ? "hl" : "");
    }
}

TEST_F(WorkerTest, ClearDropsCommandsAndKeepsListeners) {
    InvokableWorker worker;
    const auto subscription = worker.subscribe(0, [&] { ran += 'e'; });
    post(worker, Normal, 'n');
    worker.clear();
    worker.excute();
    worker.dispatch(event::Event());
    EXPECT_EQ(ran, "e");
}

TEST_F(WorkerTest, AThrowingTaskIsLoggedAndTheNextRuns) {
    const test::LogCapture log;
    const auto postThree = [&](IInvokable& worker) {
        // Of the three commands one throws a standard exception and one a bare int. Both are
        // logged, but only the first has a text, hence six lines and three texts over the three
        // rounds.
        post(worker, Normal, 'a', [] { throw std::out_of_range("buffer overflow"); });
        post(worker, Normal, 'b', [] { throw 1; });
        post(worker, Normal, 'c');
    };
    InvokableWorker onTick;
    postThree(onTick);
    onTick.excute();
    postThree(onTick);
    onTick.stop();

    AsyncInvokableWorker threaded;
    postThree(threaded);
    threaded.start();
    // Waiting for the lines before stop() makes the throws happen on the running thread and not
    // during the stop.
    EXPECT_TRUE(test::waitUntil([&] { return log.lines().size() == 6; }));
    threaded.stop();

    EXPECT_EQ(ran, "abcabcabc");
    EXPECT_EQ(log.count("[E][ZelCore]"), 6u);
    EXPECT_EQ(log.count("buffer overflow"), 3u);
}

TEST_F(WorkerTest, AThreadWaitsForStartAndAlwaysTakesTheMostUrgentCommand) {
    std::latch done(1);
    AsyncInvokableWorker worker;
    post(worker, Low, 'l', [&] { post(worker, High, 'x'); });
    post(worker, Low, 'm', [&] { done.count_down(); });
    post(worker, High, 'h');
    post(worker, Normal, 'n');
    // Stopping a worker that was never started neither runs nor drops what is queued.
    worker.stop();
    EXPECT_EQ(ran, "");

    worker.start();
    done.wait();
    // Unlike a pass, the thread looks for the most urgent command before each one, so 'x', posted
    // by 'l', overtakes 'm', which was queued long before it.
    EXPECT_EQ(ran, "hnlxm");
}

TEST_F(WorkerTest, StopStraightAfterStartReturnsWithTheQueueRun) {
    AsyncInvokableWorker worker;
    for (std::size_t round = 1; round <= 500; ++round) {
        post(worker, Normal, 'x');
        worker.start();
        // The stop may come before the new thread has taken anything. It must still run the one
        // queued command before it returns, so the string grows by one each round.
        worker.stop();
        ASSERT_EQ(ran.size(), round);
    }
}

TEST_F(WorkerTest, AThreadThatDropsOnStopLeavesNothingQueued) {
    AsyncInvokableWorker worker(false);
    for (int round = 0; round < 200; ++round) {
        const auto command = MakeCommand([] {});
        worker.invoke(command, Low);
        worker.start();
        worker.stop();
        // Whether the command ran or was dropped, a count of one means that neither queue nor
        // thread still holds it.
        ASSERT_EQ(command.use_count(), 1);
    }
}

TEST_F(WorkerTest, DestructionReleasesAndAReleasedWorkerStaysStopped) {
    {
        AsyncInvokableWorker unreleased;
        unreleased.start();
        post(unreleased, Normal, 'a');
    }
    AsyncInvokableWorker released;
    released.release();
    post(released, Normal, 'b');
    // After release() a start has no effect, so 'b' never runs, while 'a' above was run before the
    // destructor returned.
    released.start();
    released.stop();
    EXPECT_EQ(ran, "a");
}

TEST_F(WorkerTest, NoCommandFromManyThreadsIsLostOrLeftAsleep) {
    std::atomic<int> count = 0;
    AsyncInvokableWorker worker;
    worker.start();
    // Declared after the worker, so the producers are joined before it is destroyed. Two of them
    // share Low, so they also compete for one queue.
    std::vector<std::jthread> producers;
    for (const Priority priority : {High, Normal, Low, Low}) {
        producers.emplace_back([&, priority] {
            for (int i = 0; i < 2000; ++i) {
                worker.invoke(MakeCommand([&] { ++count; }), priority);
            }
        });
    }
    EXPECT_TRUE(test::waitUntil([&] { return count == 8000; }));
}

TEST_F(WorkerTest, ClearFromAnotherThreadDoesNotUpsetAPass) {
    InvokableWorker worker;
    std::jthread clearer([&](std::stop_token stop) {
        while (!stop.stop_requested()) {
            worker.clear();
        }
    });
    for (int i = 0; i < 2000; ++i) {
        post(worker, Normal, 'x');
        worker.excute();
    }
    // Assigning an empty jthread requests the stop and joins. Only from here on can no clear()
    // drop a command, so 'z' is the one letter sure to appear.
    clearer = {};
    post(worker, Normal, 'z');
    worker.excute();
    EXPECT_TRUE(ran.ends_with('z'));
}

}  // namespace
}  // namespace orvex::base::invoke

/*
 * Runs commands through setting a task, executing, cancelling and setting another, and checks that
 * a task runs at most once per setting. A task may also cancel or replace itself from inside its
 * own run. The last test uses a second thread to show that a waiting cancel returns only once the
 * task is done.
 */
#include "base/command/Command.h"

#include <gtest/gtest.h>

#include <latch>

namespace orvex::base::command {
namespace {

TEST(Command, EveryKindRunsOncePerArming) {
    const std::pair<std::shared_ptr<ICommand>, CommandStatus> kinds[] = {
        {std::make_shared<Command>(), CommandStatus::Executed},
        {std::make_shared<ImmediatelyCommand>(), CommandStatus::ExecutedImmediately},
        {std::make_shared<WaitingCancelCommand>(), CommandStatus::Executed},
    };
    for (const auto& [command, started] : kinds) {
        int runs = 0;
        const auto count = std::make_shared<Task>([&] { ++runs; });
        EXPECT_TRUE(command->excute());
        EXPECT_EQ(command->getStatus(), started);

        command->setTask(count);
        EXPECT_TRUE(command->cancel());
        EXPECT_TRUE(command->isCancelled());
        EXPECT_FALSE(command->excute());

        command->setTask(count);
        EXPECT_TRUE(command->excute());
        EXPECT_FALSE(command->excute());

        // A null task arms the command as well: excute succeeds with nothing to call, so runs
        // stays at 1.
        command->setTask(nullptr);
        EXPECT_TRUE(command->excute());
        EXPECT_EQ(runs, 1);

        command->setTask(std::make_shared<Task>([] { throw std::runtime_error("task"); }));
        EXPECT_THROW(command->excute(), std::runtime_error);
        EXPECT_EQ(command->getStatus(), started);
    }
}

TEST(Command, ARunningTaskMayCancelAndReplaceItself) {
    const auto command = std::make_shared<Command>();
    std::string seen;
    // The captured text lives inside the task itself. Reading it after setTask(nullptr) works only
    // if the command keeps the running task alive until it returns.
    command->setTask(std::make_shared<Task>([&, text = std::string(100, 'x')] {
        command->cancel();
        EXPECT_TRUE(command->isCancelled());
        command->setTask(nullptr);
        seen = text;
    }));
    command->excute();
    EXPECT_EQ(seen, std::string(100, 'x'));
}

TEST(WaitingCancelCommand, CancelReturnsOnlyAfterTheTask) {
    std::latch started(1);
    std::latch cancelling(1);
    bool isFinished = false;
    const auto command = MakeCommand<WaitingCancelCommand>([&] {
        started.count_down();
        cancelling.wait();
        // Every chance for a cancel that does not wait to get ahead.
        for (int i = 0; i < 100; ++i) {
            std::this_thread::yield();
        }
        isFinished = true;
    });
    const std::jthread runner([&] { command->excute(); });
    // The started latch proves that the task is running before cancel is called, and the
    // cancelling latch holds it unfinished until then.
    started.wait();
    cancelling.count_down();
    command->cancel();
    EXPECT_TRUE(isFinished);
}

}  // namespace
}  // namespace orvex::base::command

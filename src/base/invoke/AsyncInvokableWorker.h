#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "base/invoke/InvokableBase.h"

namespace orvex::base::invoke {

/// A worker with a thread of its own, which runs one command at a time between `start` and `stop`
/// and sleeps whenever there is none. Commands posted while it is stopped wait for the next start.
/// It has no budget.
///
/// A command must not stop, release or destroy the worker that runs it.
class AsyncInvokableWorker final : public InvokableBase<IInvokable> {
public:
    explicit AsyncInvokableWorker(bool runPendingOnStop = true);

    /// Releases the worker and joins its thread.
    ~AsyncInvokableWorker() override;

    void invoke(const std::shared_ptr<command::ICommand>& command, Priority priority) override;

    /// The loop of the worker's thread; nobody else calls it.
    void excute() override;

    void start() override;

    /// Returns when the running command has ended and the rest have been run or dropped.
    void stop() override;

    /// Stops for good and lets the thread end.
    void release() override;

private:
    enum class Phase { Idle, Running, Stopping, Terminated };

    Phase _waitForWork();
    bool _hasQueuedCommand() const;
    void _runMostUrgent();
    void _finishStopping();

    /// Between the worker's own thread and those that post, start and stop it.
    std::mutex _mutex;
    std::condition_variable _changed;
    Phase _phase = Phase::Idle;
    std::thread _thread;
};

}  // namespace orvex::base::invoke

#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace orvex::base::invoke {

/// Runs one task at a time on a thread of its own, beside the thread that starts it, which goes on
/// with other work and later waits for the task to end. The thread is made by the first `start`
/// and kept for the next ones, so that a task a frame costs no thread a frame.
///
/// One owner thread calls `start`, `wait` and `isRunning`; `start` and `wait` alternate.
class SideTask {
public:
    using Task = std::function<void()>;

    SideTask() = default;
    SideTask(const SideTask&) = delete;
    SideTask& operator=(const SideTask&) = delete;

    /// Waits for a running task, then ends the thread.
    ~SideTask();

    /// Hands the task to the thread. What the task reads, the owner must leave alone until `wait`.
    void start(Task task);

    /// Returns when the task has ended; what it threw is thrown here. At once if none was started.
    void wait();

    /// Between a `start` and its `wait`.
    bool isRunning() const { return _started; }

private:
    void _loop();

    std::mutex _mutex;
    std::condition_variable _changed;
    Task _task;  ///< Set by `start`, emptied by the thread when the task has ended.
    std::exception_ptr _failure;
    bool _stopping = false;
    bool _started = false;  ///< The owner's own view: a task it has not waited for yet.
    std::thread _thread;
};

}  // namespace orvex::base::invoke

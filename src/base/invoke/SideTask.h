#pragma once

#include <atomic>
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
/// One owner thread calls `expect`, `start`, `wait` and `isRunning`; `start` and `wait` alternate.
///
/// A thread that sleeps takes a while to be woken. So the thread watches for a task a short while
/// without sleeping once it has been told that one is coming, and the owner watches the same way
/// for the task's end before it sleeps.
class SideTask {
public:
    using Task = std::function<void()>;

    SideTask() = default;
    SideTask(const SideTask&) = delete;
    SideTask& operator=(const SideTask&) = delete;

    /// Waits for a running task, then ends the thread.
    ~SideTask();

    /// Tells the thread that a task will come soon, so that it wakes now and is awake for `start`.
    /// Does nothing while a task runs, or once the thread has been told since the last `start`.
    void expect();

    /// Hands the task to the thread. What the task reads, the owner must leave alone until `wait`.
    void start(Task task);

    /// Returns when the task has ended; what it threw is thrown here. At once if none was started.
    void wait();
    /// The same, and while the owner watches for the end it calls `meanwhile` now and then, and
    /// at once again for as long as that returns true, which says that it did something.
    void wait(const std::function<bool()>& meanwhile);

    /// Between a `start` and its `wait`.
    bool isRunning() const { return _started; }

private:
    void _loop();
    void _startThread();

    std::mutex _mutex;
    std::condition_variable _changed;
    Task _task;  ///< Set by `start`, emptied by the thread when the task has ended.
    std::exception_ptr _failure;
    bool _stopping = false;
    bool _expected = false;  ///< Set by `expect`, taken by the thread as it starts to watch.
    bool _started = false;   ///< The owner's own view: a task it has not waited for yet.
    bool _told = false;      ///< The owner's own view: `expect` since the last `start`.
    /// What each side watches for without the mutex; the mutex still guards what they then read.
    std::atomic<bool> _posted = false;
    std::atomic<bool> _ended = false;
    std::thread _thread;
};

}  // namespace orvex::base::invoke

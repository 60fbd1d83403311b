#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace orvex::geometry::label {

/// Paints on a thread of its own what label atlases hand it, in turn, while they go on. The atlases
/// of one label manager share one, so that the frame thread can lend a hand with all of them while
/// it has nothing else to do.
///
/// Any thread may post; `paintOne` and `finish` may run beside the posting and beside each other.
class AtlasPainter {
public:
    using Job = std::function<void()>;

    AtlasPainter() = default;
    AtlasPainter(const AtlasPainter&) = delete;
    AtlasPainter& operator=(const AtlasPainter&) = delete;

    /// Paints what is still waiting, then ends the thread.
    ~AtlasPainter();

    void post(Job job);

    /// Paints on the caller the first job that the thread has not begun. False if there is none.
    /// What the job throws is thrown by the next `finish`.
    bool paintOne();

    /// Returns once everything posted has been painted; what the thread has not begun yet, the
    /// caller paints itself, so that a thread that is kept waiting costs it no more than one job.
    /// What a job threw is thrown here.
    void finish();

private:
    void _loop();
    /// Runs the job outside the lock, which it takes again, and keeps what it threw.
    void _paint(const Job& job, std::unique_lock<std::mutex>& lock);

    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<Job> _jobs;
    /// How many `_jobs` there are, for a look without the lock.
    std::atomic<std::size_t> _waiting = 0;
    int _painting = 0;  ///< Jobs that have been begun and not ended, on any thread.
    std::exception_ptr _failure;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace orvex::geometry::label

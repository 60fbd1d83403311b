/*
 * Runs posted jobs from one queue, on a thread that the first post starts and on callers that lend
 * a hand. A job leaves the front under the mutex and runs with it released, so posting goes on
 * meanwhile. What `_paint` catches is kept until `finish` rethrows it.
 */
#include "geometry/label/shape/AtlasPainter.h"

#include <utility>

namespace orvex::geometry::label {

AtlasPainter::~AtlasPainter() {
    {
        const std::scoped_lock lock(_mutex);
        // Set under the mutex, so that the thread cannot miss it between testing its condition and
        // falling asleep.
        _stopping = true;
    }
    _changed.notify_all();
    if (_thread.joinable()) {
        _thread.join();
    }
}

void AtlasPainter::post(Job job) {
    {
        const std::scoped_lock lock(_mutex);
        _jobs.push_back(std::move(job));
        _waiting.store(_jobs.size(), std::memory_order_relaxed);
        if (!_thread.joinable()) {
            _thread = std::thread(&AtlasPainter::_loop, this);
        }
    }
    _changed.notify_all();
}

bool AtlasPainter::paintOne() {
    // Asked often while nothing waits, which costs no lock.
    if (_waiting.load(std::memory_order_relaxed) == 0) {
        return false;
    }
    std::unique_lock lock(_mutex);
    // The count was read without the lock; another thread may have taken the last job since.
    if (_jobs.empty()) {
        return false;
    }
    const Job job = std::move(_jobs.front());
    _jobs.pop_front();
    _waiting.store(_jobs.size(), std::memory_order_relaxed);
    _paint(job, lock);
    return true;
}

void AtlasPainter::finish() {
    std::unique_lock lock(_mutex);
    while (!_jobs.empty()) {
        const Job job = std::move(_jobs.front());
        _jobs.pop_front();
        _waiting.store(_jobs.size(), std::memory_order_relaxed);
        lock.unlock();
        job();
        lock.lock();
    }
    _changed.wait(lock, [this] { return _painting == 0; });
    if (_failure) {
        // The exchange empties `_failure`, so one failure is not thrown twice.
        std::rethrow_exception(std::exchange(_failure, nullptr));
    }
}

void AtlasPainter::_loop() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _changed.wait(lock, [this] { return _stopping || !_jobs.empty(); });
        // Empty here means stopping: with three jobs left, the thread paints all three first.
        if (_jobs.empty()) {
            return;
        }
        const Job job = std::move(_jobs.front());
        _jobs.pop_front();
        _waiting.store(_jobs.size(), std::memory_order_relaxed);
        _paint(job, lock);
    }
}

void AtlasPainter::_paint(const Job& job, std::unique_lock<std::mutex>& lock) {
    // Counted before unlocking, or `finish` could find no jobs and a zero count while this one
    // runs.
    ++_painting;
    lock.unlock();
    std::exception_ptr failure;
    try {
        job();
    } catch (...) {
        failure = std::current_exception();
    }
    lock.lock();
    if (failure) {
        _failure = failure;
    }
    --_painting;
    _changed.notify_all();
}

}  // namespace orvex::geometry::label

#include "base/invoke/SideTask.h"

#include <chrono>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace orvex::base::invoke {

namespace {

/// How long a side watches before it sleeps: longer than most tasks of a frame take to come or
/// to end, and short enough that a frame that brings none wastes little.
constexpr std::chrono::microseconds kWatchTime{1000};

void pause() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

/// Whether `flag` was set within `kWatchTime`, watched without sleeping. Now and then the watch
/// calls `meanwhile`, if there is one, and at once again while it has done something; the time
/// counts from the last thing that it did. With a single core the other side cannot run
/// meanwhile, so there is no watching there.
bool watch(const std::atomic<bool>& flag, const std::function<bool()>* meanwhile = nullptr) {
    static const bool worthIt = std::thread::hardware_concurrency() > 1;
    if (!worthIt) {
        return flag.load(std::memory_order_acquire);
    }
    auto until = std::chrono::steady_clock::now() + kWatchTime;
    for (;;) {
        for (int look = 0; look < 64; ++look) {
            if (flag.load(std::memory_order_acquire)) {
                return true;
            }
            pause();
        }
        if (meanwhile && (*meanwhile)()) {
            while (!flag.load(std::memory_order_acquire) && (*meanwhile)()) {
            }
            until = std::chrono::steady_clock::now() + kWatchTime;
            continue;
        }
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
    }
}

}  // namespace

SideTask::~SideTask() {
    if (!_thread.joinable()) {
        return;
    }
    {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [this] { return !_task; });
        _stopping = true;
        _posted.store(true, std::memory_order_release);  // Ends a watch at once.
    }
    _changed.notify_all();
    _thread.join();
}

void SideTask::expect() {
    if (_started || std::exchange(_told, true)) {
        return;
    }
    _startThread();
    {
        const std::lock_guard guard(_mutex);
        _expected = true;
    }
    _changed.notify_all();
}

void SideTask::start(Task task) {
    if (!task) {
        return;
    }
    wait();
    _startThread();
    {
        const std::lock_guard guard(_mutex);
        _task = std::move(task);
        _posted.store(true, std::memory_order_release);
    }
    _started = true;
    _told = false;
    // Costs no call into the system where the thread watches rather than sleeps.
    _changed.notify_all();
}

void SideTask::wait() {
    wait({});
}

void SideTask::wait(const std::function<bool()>& meanwhile) {
    if (!std::exchange(_started, false)) {
        return;
    }
    watch(_ended, meanwhile ? &meanwhile : nullptr);
    std::exception_ptr failure;
    {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [this] { return !_task; });
        _ended.store(false, std::memory_order_relaxed);
        failure = std::exchange(_failure, nullptr);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void SideTask::_startThread() {
    if (!_thread.joinable()) {
        _thread = std::thread([this] { _loop(); });
    }
}

void SideTask::_loop() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _changed.wait(lock, [this] { return _stopping || _task || _expected; });
        if (!_task && !_stopping) {
            _expected = false;
            lock.unlock();
            watch(_posted);
            lock.lock();
            continue;
        }
        _expected = false;
        if (!_task) {
            return;
        }
        _posted.store(false, std::memory_order_relaxed);
        lock.unlock();
        std::exception_ptr failure;
        try {
            _task();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        // The task's own captures go here, on this thread, before the owner hears that it ended.
        _task = nullptr;
        _failure = failure;
        _ended.store(true, std::memory_order_release);
        _changed.notify_all();
    }
}

}  // namespace orvex::base::invoke

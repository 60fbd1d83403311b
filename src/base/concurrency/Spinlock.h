#pragma once

#include <atomic>

namespace orvex::base::concurrency {

/// How often a waiter of the engine tries a lock before it starts to yield the processor.
inline constexpr int kDefaultSpinCount = 200;

/// A light lock for a few reads and writes: neither fair nor re-entrant, and waiters burn processor
/// time. Works with `std::lock_guard`.
class Spinlock {
public:
    Spinlock() = default;
    explicit Spinlock(int spinCount) : _spinCount(spinCount) {}

    void lock() {
        if (!try_lock()) {
            _wait();
        }
    }

    bool try_lock() { return !_isLocked.exchange(true, std::memory_order_acquire); }
    void unlock() { _isLocked.store(false, std::memory_order_release); }
    bool isLocked() const { return _isLocked.load(std::memory_order_relaxed); }

private:
    void _wait();

    std::atomic<bool> _isLocked{false};
    int _spinCount = kDefaultSpinCount;
};

}  // namespace orvex::base::concurrency

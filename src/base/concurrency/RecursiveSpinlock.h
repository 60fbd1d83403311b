#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "base/concurrency/Spinlock.h"

namespace orvex::base::concurrency {

/// A spin lock that its holder may take again. It is free after as many unlocks as locks.
class RecursiveSpinlock {
public:
    RecursiveSpinlock() = default;
    explicit RecursiveSpinlock(int spinCount) : _lock(spinCount) {}

    void lock();
    bool try_lock();
    /// For the holder only.
    void unlock();

private:
    bool _isHeldByThisThread() const;
    void _enter();

    Spinlock _lock;
    std::atomic<std::thread::id> _owner{};
    std::uint32_t _recursionCount = 0;
};

}  // namespace orvex::base::concurrency

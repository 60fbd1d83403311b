/*
 * Adds an owner and a depth count to a plain spin lock, so that only a thread's outermost lock and
 * its matching unlock touch the inner lock.
 */
#include "base/concurrency/RecursiveSpinlock.h"

#include <cassert>

namespace orvex::base::concurrency {

void RecursiveSpinlock::lock() {
    if (!_isHeldByThisThread()) {
        _lock.lock();
    }
    _enter();
}

bool RecursiveSpinlock::try_lock() {
    if (!_isHeldByThisThread() && !_lock.try_lock()) {
        return false;
    }
    _enter();
    return true;
}

void RecursiveSpinlock::unlock() {
    assert(_isHeldByThisThread());
    if (--_recursionCount == 0) {
        // Cleared while the inner lock is still held; later, it could wipe the next holder's id.
        _owner = std::thread::id();
        _lock.unlock();
    }
}

bool RecursiveSpinlock::_isHeldByThisThread() const {
    return _owner.load() == std::this_thread::get_id();
}

void RecursiveSpinlock::_enter() {
    if (_recursionCount++ == 0) {
        _owner = std::this_thread::get_id();
    }
}

}  // namespace orvex::base::concurrency

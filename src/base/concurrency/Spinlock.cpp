#include "base/concurrency/Spinlock.h"

#include <thread>

namespace orvex::base::concurrency {

void Spinlock::_wait() {
    int attempts = 1;
    do {
        if (attempts < _spinCount) {
            ++attempts;
        } else {
            std::this_thread::yield();
        }
        // Reading before trying keeps the waiters from taking the cache line from the holder.
    } while (isLocked() || !try_lock());
}

}  // namespace orvex::base::concurrency

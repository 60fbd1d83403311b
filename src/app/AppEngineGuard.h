#pragma once

#include <memory>

#include "base/concurrency/RecursiveSpinlock.h"

namespace orvex::app {

/// Lets only one thread of the process be in a lifecycle step, of whichever engine. It is
/// re-entrant because a step runs queued commands, whose callbacks may ask for another step.
class AppEngineGuard {
public:
    /// Made on first use, and anew after `ReleaseInstance`.
    static std::shared_ptr<AppEngineGuard> GetInstance();
    static void ReleaseInstance();

    void lock() { _lock.lock(); }
    void unlock() { _lock.unlock(); }

private:
    base::concurrency::RecursiveSpinlock _lock;
};

}  // namespace orvex::app

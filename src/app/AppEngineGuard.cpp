/*
 * Keeps the process's current lifecycle guard, which is made and dropped under one mutex.
 */
#include "app/AppEngineGuard.h"

#include <mutex>

namespace orvex::app {

namespace {

constinit std::mutex instanceMutex;
constinit std::shared_ptr<AppEngineGuard> instance;

}  // namespace

std::shared_ptr<AppEngineGuard> AppEngineGuard::GetInstance() {
    const std::lock_guard guard(instanceMutex);
    if (!instance) {
        instance = std::make_shared<AppEngineGuard>();
    }
    return instance;
}

void AppEngineGuard::ReleaseInstance() {
    const std::lock_guard guard(instanceMutex);
    // Drops only this reference: whoever still holds the pointer keeps the old guard alive.
    instance.reset();
}

}  // namespace orvex::app

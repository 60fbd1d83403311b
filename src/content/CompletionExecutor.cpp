#include "content/CompletionExecutor.h"

#include <algorithm>

#include "base/toolkit/Clock.h"

namespace orvex::content {

void CompletionExecutor::excute() {
    if (_slice == std::chrono::microseconds::zero()) {
        _runWithinBudget();
        return;
    }
    if (_excutionTime == 0) {
        return;
    }
    using base::toolkit::Clock;
    const auto limit =
        std::min<std::chrono::microseconds>(_slice, std::chrono::milliseconds(_excutionTime));
    const auto start = Clock::SteadyNow();
    for (auto& queue : _queues) {
        while (_runOldest(queue)) {
            if (Clock::SteadyNow() - start >= limit) {
                return;
            }
        }
    }
}

void CompletionExecutor::invoke(const std::shared_ptr<base::command::ICommand>& command,
                                base::invoke::Priority priority) {
    const std::lock_guard lock(_mutex);
    InvokableBase::invoke(command, priority);
    _posted.notify_one();
}

void CompletionExecutor::waitForCommand(std::chrono::milliseconds limit) {
    std::unique_lock lock(_mutex);
    _posted.wait_for(lock, limit, [this] {
        return std::ranges::any_of(_queues, [](const auto& queue) { return queue.size() > 0; });
    });
}

}  // namespace orvex::content

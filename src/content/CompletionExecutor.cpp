/*
 * Lets the frame thread sleep until a command is queued: `invoke` queues and signals under the
 * mutex that the wait checks with, so no signal falls between its check and its sleep.
 */
#include "content/CompletionExecutor.h"

#include <algorithm>

namespace orvex::content {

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

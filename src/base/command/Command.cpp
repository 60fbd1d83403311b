#include "base/command/Command.h"

#include <mutex>

namespace orvex::base::command {

bool CommandBase::cancel() {
    const std::lock_guard guard(_lock);
    _status = CommandStatus::Cancelled;
    return true;
}

bool CommandBase::isCancelled() const {
    return getStatus() == CommandStatus::Cancelled;
}

CommandStatus CommandBase::getStatus() const {
    const std::lock_guard guard(_lock);
    return _status;
}

void CommandBase::setTask(const std::shared_ptr<Task>& task) {
    // Declared before the guard, so that what the old task has captured dies outside the lock.
    std::shared_ptr<Task> previous;
    const std::lock_guard guard(_lock);
    previous = std::exchange(_task, task);
    _status = CommandStatus::Pending;
}

bool CommandBase::_run(CommandStatus started, Locking locking) {
    std::unique_lock guard(_lock);
    if (_status != CommandStatus::Pending) {
        return false;
    }
    _status = started;
    // A share of its own lets the task outlive its replacement by `setTask`.
    const std::shared_ptr<Task> task = _task;
    if (locking == Locking::ReleaseBeforeTask) {
        guard.unlock();
    }
    if (task) {
        (*task)();
    }
    return true;
}

bool Command::excute() {
    return _run(CommandStatus::Executed, Locking::ReleaseBeforeTask);
}

bool ImmediatelyCommand::excute() {
    return _run(CommandStatus::ExecutedImmediately, Locking::ReleaseBeforeTask);
}

bool WaitingCancelCommand::excute() {
    return _run(CommandStatus::Executed, Locking::HoldDuringTask);
}

}  // namespace orvex::base::command

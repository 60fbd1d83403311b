#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "base/object/IObject.h"

namespace orvex::base::command {

using Task = std::function<void()>;

enum class CommandStatus : std::uint32_t {
    Pending = 0,              ///< May run.
    Cancelled = 2,            ///< Will not start; it may have run already.
    ExecutedImmediately = 4,  ///< An `ImmediatelyCommand` has started its task.
    Executed = 5,             ///< Any other command has started its task.
};

/// A unit of deferred work: a task that runs at most once unless it is cancelled first. Any thread
/// may call any operation.
class ICommand : public object::IObject {
public:
    /// Runs the task if the command is pending, and returns whether it did. The task's exception
    /// reaches the caller.
    virtual bool excute() = 0;

    /// Marks the command as cancelled, whatever its status. Always returns true.
    virtual bool cancel() = 0;
    virtual bool isCancelled() const = 0;
    virtual CommandStatus getStatus() const = 0;

    /// Replaces the task and makes the command pending again, even a cancelled one. Null stands for
    /// a task that does nothing.
    virtual void setTask(const std::shared_ptr<Task>& task) = 0;
};

}  // namespace orvex::base::command

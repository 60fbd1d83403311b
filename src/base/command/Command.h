#pragma once

#include <memory>
#include <utility>

#include "base/command/ICommand.h"
#include "base/concurrency/Spinlock.h"
#include "base/object/ObjectBase.h"

namespace orvex::base::command {

/// The status and the task that all kinds of command share. A new command's task does nothing.
class CommandBase : public object::ObjectBase<ICommand> {
public:
    explicit CommandBase(CommandStatus status = CommandStatus::Pending) : _status(status) {}

    bool cancel() override;
    bool isCancelled() const override;
    CommandStatus getStatus() const override;
    void setTask(const std::shared_ptr<Task>& task) override;

protected:
    enum class Locking { ReleaseBeforeTask, HoldDuringTask };

    /// Moves a pending command to `started` and runs its task.
    bool _run(CommandStatus started, Locking locking);

private:
    /// Between the worker that runs the command and the thread that cancels it or waits for it.
    mutable concurrency::Spinlock _lock;
    CommandStatus _status;
    std::shared_ptr<Task> _task;
};

/// The general kind. A long task may poll `isCancelled` to stop early.
class Command : public CommandBase {
public:
    using CommandBase::CommandBase;
    bool excute() override;
};

/// Stands for work that was answered on the spot, such as a load from the memory cache.
class ImmediatelyCommand : public CommandBase {
public:
    using CommandBase::CommandBase;
    bool excute() override;
};

/// Runs its task under its lock: once `cancel` has returned, the task is not running and will not
/// start. The task must therefore not call its own command.
class WaitingCancelCommand : public CommandBase {
public:
    using CommandBase::CommandBase;
    bool excute() override;
};

/// Makes a pending command of the given kind.
template <class Kind = Command>
std::shared_ptr<Kind> MakeCommand(Task task) {
    auto command = std::make_shared<Kind>();
    command->setTask(std::make_shared<Task>(std::move(task)));
    return command;
}

}  // namespace orvex::base::command

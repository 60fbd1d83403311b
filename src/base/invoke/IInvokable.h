#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/command/ICommand.h"
#include "base/event/IEventDispatcher.h"

namespace orvex::base::invoke {

enum class Priority : std::uint32_t { High = 0, Normal = 1, Low = 2 };
inline constexpr std::size_t kPriorityCount = 3;

/// Queues commands and runs them later, highest priority first. A task's exception is logged, and
/// the next command runs. On a worker `clear` drops the queued commands and leaves the listeners.
///
/// `invoke` and `clear` are for any thread; the rest is for the one thread that controls the
/// worker.
class IInvokable : public event::IEventDispatcher {
public:
    virtual void invoke(const std::shared_ptr<command::ICommand>& command, Priority priority) = 0;

    /// Runs queued commands.
    virtual void excute() = 0;

    /// Sets the time after which one `excute` starts no further command.
    virtual void setExcutionTime(std::uint32_t milliseconds) = 0;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void release() = 0;
};

}  // namespace orvex::base::invoke

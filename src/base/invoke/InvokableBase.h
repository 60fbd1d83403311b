#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>

#include "base/concurrency/AtomicQueue.h"
#include "base/event/EventDispatcherBase.h"
#include "base/invoke/IInvokable.h"
#include "base/toolkit/Timer.h"

namespace orvex::base::invoke {

/// Runs a command and logs what it throws, so that one bad task cannot take its worker down.
void RunGuarded(command::ICommand& command);

/// The three queues and the time budget of a worker that implements interface `I`.
template <class I>
class InvokableBase : public event::EventDispatcherBase<I> {
public:
    static constexpr std::uint32_t kDefaultExcutionTime = 6;

    /// `runPendingOnStop` says whether commands still queued at a stop are run or dropped.
    explicit InvokableBase(bool runPendingOnStop = true) : _runPendingOnStop(runPendingOnStop) {}

    void invoke(const std::shared_ptr<command::ICommand>& command, Priority priority) override {
        if (command) {
            _queues.at(static_cast<std::size_t>(priority)).push(command);
        }
    }

    void clear() override {
        for (auto& queue : _queues) {
            queue.clear();
        }
    }

    /// Cancels and drops every queued command on the calling thread, so that what the commands
    /// hold is let go here and whoever holds one sees that it will not run.
    void cancelQueued() {
        for (auto& queue : _queues) {
            while (const auto command = queue.pop()) {
                command->cancel();
            }
        }
    }

    void setExcutionTime(std::uint32_t milliseconds) override { _excutionTime = milliseconds; }

    void excute() override {}
    void start() override {}
    void stop() override {}
    void release() override {}

protected:
    using CommandQueue = concurrency::AtomicQueue<std::shared_ptr<command::ICommand>>;

    /// Visits each queue once, highest first, until the budget is spent. Any budget above 0 lets
    /// the first command run.
    void _runWithinBudget() {
        if (_excutionTime == 0) {
            return;
        }
        _timer.start();
        for (auto& queue : _queues) {
            while (_runOldest(queue)) {
                if (_timer.getElapsedTime() >= _excutionTime) {
                    return;
                }
            }
        }
    }

    /// Runs or drops everything that is queued, as the worker was made to.
    void _settlePending() {
        if (!_runPendingOnStop) {
            InvokableBase::clear();
            return;
        }
        for (auto& queue : _queues) {
            while (_runOldest(queue)) {
            }
        }
    }

    /// Returns false if the queue was empty.
    static bool _runOldest(CommandQueue& queue) {
        const auto command = queue.pop();
        if (command) {
            RunGuarded(*command);
        }
        return command != nullptr;
    }

    /// Indexed by `Priority`.
    std::array<CommandQueue, kPriorityCount> _queues;
    toolkit::TimerT<std::chrono::milliseconds> _timer;
    std::uint32_t _excutionTime = kDefaultExcutionTime;
    const bool _runPendingOnStop;
};

}  // namespace orvex::base::invoke

#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "base/invoke/InvokableBase.h"

namespace orvex::content {

/// Brings finished work back to the frame thread. It is a frame-tick worker on which that thread
/// can also sleep, for the loads that block.
class CompletionExecutor final : public base::invoke::InvokableBase<base::invoke::IInvokable> {
public:
    void invoke(const std::shared_ptr<base::command::ICommand>& command,
                base::invoke::Priority priority) override;

    void excute() override { _runWithinBudget(); }

    /// Returns as soon as a command is queued, or after `limit`.
    void waitForCommand(std::chrono::milliseconds limit);

private:
    /// Against the reader and downloader workers, which post completions while the frame thread
    /// runs them or sleeps for them.
    std::mutex _mutex;
    std::condition_variable _posted;
};

}  // namespace orvex::content

#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "base/command/Command.h"
#include "base/concurrency/Spinlock.h"
#include "base/invoke/IInvokable.h"

namespace orvex::app {

/// A task for the processing worker that, having run, posts its completion to the frame thread.
///
/// The two functions capture objects of the frame thread, so they are never left for the worker to
/// destroy: they travel on with the completion, or are dropped by whoever cancels.
class ProcessingRequest final : public base::command::WaitingCancelCommand,
                                public std::enable_shared_from_this<ProcessingRequest> {
public:
    /// Counts the requests that have work or a completion still to come: one more from here on,
    /// and one fewer once the completion has run, or the work has been dropped or cancelled.
    using Tally = std::shared_ptr<std::atomic<std::size_t>>;

    /// `commandWorker` must outlive the worker to which the request is posted.
    ProcessingRequest(base::command::Task task, base::command::Task completion,
                      base::invoke::IInvokable& commandWorker, Tally unfinished);

    bool cancel() override;

private:
    /// Counted in the tally for as long as it lives.
    struct Work {
        Work(base::command::Task task, base::command::Task completion, Tally unfinished);
        Work(const Work&) = delete;
        Work& operator=(const Work&) = delete;
        ~Work();

        base::command::Task task;
        base::command::Task completion;
        const Tally unfinished;
    };

    void _process();
    std::shared_ptr<Work> _takeWork();

    base::invoke::IInvokable& _commandWorker;
    /// Against the processing worker, which takes the work to run it while the frame thread may
    /// take it to cancel.
    base::concurrency::Spinlock _workLock;
    std::shared_ptr<Work> _work;
};

}  // namespace orvex::app

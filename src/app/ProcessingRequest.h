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

    class LateCompletions;

    /// `commandWorker` must outlive the worker to which the request is posted.
    ProcessingRequest(base::command::Task task, base::command::Task completion,
                      base::invoke::IInvokable& commandWorker,
                      std::shared_ptr<LateCompletions> late, Tally unfinished);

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

    /// What the completion's command runs with: filled as the work ends, so that the command,
    /// made with the request, holds the request only once it is posted.
    struct Finish {
        std::shared_ptr<ProcessingRequest> request;
        std::shared_ptr<Work> work;
        /// The one after it among the late completions.
        std::shared_ptr<Finish> next;

        /// Frame thread.
        void run();
    };

    void _process();
    std::shared_ptr<Work> _takeWork();

    base::invoke::IInvokable& _commandWorker;
    /// Weakly: a late completion holds its request, and must not keep the engine's list.
    const std::weak_ptr<LateCompletions> _late;
    /// Made with the request, so that once the work has run nothing is left to allocate but the
    /// queue's room to post it: memory short on the processing thread then loses no completion.
    /// Both leave the request as it is posted: it does not hold itself.
    std::shared_ptr<Finish> _finish;
    std::shared_ptr<base::command::ICommand> _completionCommand;
    /// Against the processing worker, which takes the work to run it while the frame thread may
    /// take it to cancel.
    base::concurrency::Spinlock _workLock;
    std::shared_ptr<Work> _work;
};

/// The completions of requests whose work has run but that memory was too short to post to the
/// command worker (its queue needed room): the frame thread runs them at its next frame instead.
/// Each is a link of its own, so that keeping one allocates nothing. One for each engine.
class ProcessingRequest::LateCompletions {
public:
    LateCompletions() = default;
    LateCompletions(const LateCompletions&) = delete;
    LateCompletions& operator=(const LateCompletions&) = delete;

    /// Frame thread: runs those that there are now.
    void runAll();
    /// Drops them unrun, as a stop drops the completions that are due.
    void drop() noexcept;

private:
    friend class ProcessingRequest;

    /// Any thread.
    void _keep(std::shared_ptr<Finish> finish) noexcept;
    std::shared_ptr<Finish> _takeAll() noexcept;

    base::concurrency::Spinlock _lock;
    std::shared_ptr<Finish> _first;
};

}  // namespace orvex::app

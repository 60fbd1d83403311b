#include "app/ProcessingRequest.h"

#include <mutex>
#include <new>
#include <utility>

namespace orvex::app {

using base::command::Task;

ProcessingRequest::Work::Work(Task task, Task completion, Tally unfinished)
    : task(std::move(task)), completion(std::move(completion)), unfinished(std::move(unfinished)) {
    ++*this->unfinished;
}

ProcessingRequest::Work::~Work() {
    --*unfinished;
}

ProcessingRequest::ProcessingRequest(Task task, Task completion,
                                     base::invoke::IInvokable& commandWorker,
                                     std::shared_ptr<LateCompletions> late, Tally unfinished)
    : _commandWorker(commandWorker),
      _late(std::move(late)),
      _finish(std::make_shared<Finish>()),
      _completionCommand(base::command::MakeCommand([finish = _finish] { finish->run(); })),
      _work(std::make_shared<Work>(std::move(task), std::move(completion), std::move(unfinished))) {
    setTask(std::make_shared<Task>([this] { _process(); }));
}

void ProcessingRequest::Finish::run() {
    const auto request = std::move(this->request);
    const auto done = std::move(work);
    if (request && !request->isCancelled() && done && done->completion) {
        done->completion();
    }
}

bool ProcessingRequest::cancel() {
    WaitingCancelCommand::cancel();
    _takeWork();
    return true;
}

/// Runs under the command's lock. `cancel` and the completion's `isCancelled` both wait for that,
/// so by the time that either goes on, this thread holds nothing of the work.
void ProcessingRequest::_process() {
    if (_work->task) {
        _work->task();
    }
    const auto finish = std::exchange(_finish, nullptr);
    finish->work = _takeWork();
    finish->request = shared_from_this();
    try {
        _commandWorker.invoke(std::exchange(_completionCommand, nullptr),
                              base::invoke::Priority::Normal);
    } catch (const std::bad_alloc&) {
        // The queue had no room for it: the frame thread runs it at its next frame all the same.
        if (const auto late = _late.lock()) {
            late->_keep(finish);
        }
    }
}

std::shared_ptr<ProcessingRequest::Work> ProcessingRequest::_takeWork() {
    const std::lock_guard guard(_workLock);
    return std::move(_work);
}

void ProcessingRequest::LateCompletions::runAll() {
    // Each goes from the list before it runs, as a completion may stop the engine.
    for (auto finish = _takeAll(); finish;) {
        auto next = std::exchange(finish->next, nullptr);
        finish->run();
        finish = std::move(next);
    }
}

void ProcessingRequest::LateCompletions::drop() noexcept {
    for (auto finish = _takeAll(); finish;) {
        finish = std::exchange(finish->next, nullptr);
    }
}

void ProcessingRequest::LateCompletions::_keep(std::shared_ptr<Finish> finish) noexcept {
    const std::lock_guard guard(_lock);
    finish->next = std::move(_first);
    _first = std::move(finish);
}

std::shared_ptr<ProcessingRequest::Finish> ProcessingRequest::LateCompletions::_takeAll() noexcept {
    const std::lock_guard guard(_lock);
    return std::exchange(_first, nullptr);
}

}  // namespace orvex::app

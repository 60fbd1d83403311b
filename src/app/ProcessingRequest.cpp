#include "app/ProcessingRequest.h"

#include <mutex>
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
                                     base::invoke::IInvokable& commandWorker, Tally unfinished)
    : _commandWorker(commandWorker),
      _work(std::make_shared<Work>(std::move(task), std::move(completion), std::move(unfinished))) {
    setTask(std::make_shared<Task>([this] { _process(); }));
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
    auto complete = [request = shared_from_this(), work = _takeWork()] {
        if (!request->isCancelled() && work->completion) {
            work->completion();
        }
    };
    _commandWorker.invoke(base::command::MakeCommand(std::move(complete)),
                          base::invoke::Priority::Normal);
}

std::shared_ptr<ProcessingRequest::Work> ProcessingRequest::_takeWork() {
    const std::lock_guard guard(_workLock);
    return std::move(_work);
}

}  // namespace orvex::app

#include "base/invoke/AsyncInvokableWorker.h"

#include <algorithm>

namespace orvex::base::invoke {

AsyncInvokableWorker::AsyncInvokableWorker(bool runPendingOnStop)
    : InvokableBase(runPendingOnStop), _thread([this] { excute(); }) {}

AsyncInvokableWorker::~AsyncInvokableWorker() {
    release();
    _thread.join();
}

void AsyncInvokableWorker::invoke(const std::shared_ptr<command::ICommand>& command,
                                  Priority priority) {
    InvokableBase::invoke(command, priority);
    // Under the mutex, or the thread could find the queues empty, miss this and fall asleep.
    const std::lock_guard guard(_mutex);
    _changed.notify_all();
}

void AsyncInvokableWorker::excute() {
    for (Phase phase = _waitForWork(); phase != Phase::Terminated; phase = _waitForWork()) {
        if (phase == Phase::Running) {
            _runMostUrgent();
        } else {
            _finishStopping();
        }
    }
}

void AsyncInvokableWorker::start() {
    const std::lock_guard guard(_mutex);
    if (_phase == Phase::Idle) {
        _phase = Phase::Running;
        _changed.notify_all();
    }
}

void AsyncInvokableWorker::stop() {
    std::unique_lock guard(_mutex);
    if (_phase == Phase::Running) {
        _phase = Phase::Stopping;
        _changed.notify_all();
    }
    _changed.wait(guard, [this] { return _phase != Phase::Stopping; });
}

void AsyncInvokableWorker::release() {
    stop();
    const std::lock_guard guard(_mutex);
    _phase = Phase::Terminated;
    _changed.notify_all();
}

AsyncInvokableWorker::Phase AsyncInvokableWorker::_waitForWork() {
    std::unique_lock guard(_mutex);
    _changed.wait(guard, [this] {
        return _phase == Phase::Running ? _hasQueuedCommand() : _phase != Phase::Idle;
    });
    return _phase;
}

bool AsyncInvokableWorker::_hasQueuedCommand() const {
    return std::ranges::any_of(_queues, [](const CommandQueue& queue) { return queue.size() > 0; });
}

void AsyncInvokableWorker::_runMostUrgent() {
    for (CommandQueue& queue : _queues) {
        if (_runOldest(queue)) {
            return;
        }
    }
}

void AsyncInvokableWorker::_finishStopping() {
    _settlePending();
    const std::lock_guard guard(_mutex);
    _phase = Phase::Idle;
    _changed.notify_all();
}

}  // namespace orvex::base::invoke

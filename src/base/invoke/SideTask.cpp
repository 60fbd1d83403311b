#include "base/invoke/SideTask.h"

#include <utility>

namespace orvex::base::invoke {

SideTask::~SideTask() {
    if (!_thread.joinable()) {
        return;
    }
    {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [this] { return !_task; });
        _stopping = true;
    }
    _changed.notify_all();
    _thread.join();
}

void SideTask::start(Task task) {
    if (!task) {
        return;
    }
    wait();
    if (!_thread.joinable()) {
        _thread = std::thread([this] { _loop(); });
    }
    {
        const std::lock_guard guard(_mutex);
        _task = std::move(task);
    }
    _started = true;
    _changed.notify_all();
}

void SideTask::wait() {
    if (!std::exchange(_started, false)) {
        return;
    }
    std::exception_ptr failure;
    {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [this] { return !_task; });
        failure = std::exchange(_failure, nullptr);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void SideTask::_loop() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _changed.wait(lock, [this] { return _stopping || _task; });
        if (!_task) {
            return;
        }
        lock.unlock();
        std::exception_ptr failure;
        try {
            _task();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        // The task's own captures go here, on this thread, before the owner hears that it ended.
        _task = nullptr;
        _failure = failure;
        _changed.notify_all();
    }
}

}  // namespace orvex::base::invoke

#include "content/net/Strand.h"

#include <asio/post.hpp>
#include <exception>
#include <new>
#include <utility>

#include "common/Log.h"

namespace orvex::content::net {

void Strand::post(Handler handler) {
    // The run is posted under the lock, so that a failure to post takes back this handler alone:
    // none can have been added behind it meanwhile, sure of the run that failed.
    const std::lock_guard lock(_mutex);
    _handlers.push_back(std::move(handler));
    if (std::exchange(_isScheduled, true)) {
        return;
    }
    try {
        asio::post(_context, [this] { _run(); });
    } catch (...) {
        _handlers.pop_back();
        _isScheduled = false;
        throw;
    }
}

void Strand::_run() {
    for (;;) {
        std::size_t count = 0;
        {
            const std::lock_guard lock(_mutex);
            count = _handlers.size();
        }
        // Those posted meanwhile wait for the next run, so that other work of the context has
        // its turn between two runs.
        for (; count > 0; --count) {
            Handler handler;
            {
                const std::lock_guard lock(_mutex);
                handler = std::move(_handlers.front());
                _handlers.pop_front();
            }
            try {
                handler();
            } catch (const std::exception& error) {
                common::log2Error(common::kCoreTag, "a network task failed: %s", error.what());
            } catch (...) {
                common::log2Error(common::kCoreTag, "a network task failed");
            }
        }
        if (!_hasMore()) {
            return;
        }
        try {
            asio::post(_context, [this] { _run(); });
            return;
        } catch (const std::bad_alloc&) {
            // What is posted keeps this thread: nothing may wait for a run that never comes.
        }
    }
}

bool Strand::_hasMore() {
    const std::lock_guard lock(_mutex);
    _isScheduled = !_handlers.empty();
    return _isScheduled;
}

}  // namespace orvex::content::net

#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/Log.h"
#include "support/base/FailingAllocation.h"

namespace orvex::test {

/// While this lives, the thread that first logs a line with `text` in it has its allocations fail
/// from there on, the one after `allowed` more first, until it ends, which says whether one did.
class FailingAfterLine {
public:
    FailingAfterLine(std::string text, long allowed) : _text(std::move(text)), _allowed(allowed) {
        common::LogSink previous =
            common::setLogSink([this](common::LogType type, std::string_view line) {
                {
                    const std::lock_guard lock(_mutex);
                    if (_previous) {
                        _previous(type, line);
                    }
                }
                if (line.find(_text) != std::string_view::npos) {
                    _arm();
                }
            });
        const std::lock_guard lock(_mutex);
        _previous = std::move(previous);
    }

    ~FailingAfterLine() {
        common::LogSink previous;
        {
            const std::lock_guard lock(_mutex);
            previous = std::move(_previous);
        }
        common::setLogSink(std::move(previous));
    }

    /// Once the thread has ended.
    bool hasFailed() const { return _failed; }

private:
    /// Tells at the thread's end whether its allocation failed.
    struct Armed {
        Armed(long allowed, std::atomic<bool>& failed) : failing(allowed), failed(failed) {}
        ~Armed() { failed = FailingAllocation::hasFailed(); }
        FailingAllocation failing;
        std::atomic<bool>& failed;
    };

    void _arm() {
        thread_local std::optional<Armed> armed;
        if (!armed && !_isArmed.exchange(true)) {
            armed.emplace(_allowed, _failed);
        }
    }

    const std::string _text;
    const long _allowed;
    std::atomic<bool> _isArmed = false;
    std::atomic<bool> _failed = false;
    /// Against the lines of other threads while the sinks change.
    std::mutex _mutex;
    common::LogSink _previous;
};

}  // namespace orvex::test

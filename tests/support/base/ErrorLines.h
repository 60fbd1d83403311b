#pragma once

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <utility>

#include "common/Log.h"

namespace orvex::test {

/// Counts the error lines of every thread for as long as it lives, and those of them that hold
/// `marked`, allocating nothing, and passes each line on to where it would have gone.
class ErrorLines {
public:
    explicit ErrorLines(std::string_view marked) : _marked(marked) {
        common::LogSink previous =
            common::setLogSink([this](common::LogType type, std::string_view line) {
                if (line.starts_with("[E]")) {
                    ++_count;
                    _markedCount += line.find(_marked) != std::string_view::npos;
                }
                const std::lock_guard lock(_mutex);
                if (_previous) {
                    _previous(type, line);
                } else {
                    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
                }
            });
        const std::lock_guard lock(_mutex);
        _previous = std::move(previous);
    }

    ~ErrorLines() {
        common::LogSink previous;
        {
            const std::lock_guard lock(_mutex);
            previous = std::move(_previous);
        }
        common::setLogSink(std::move(previous));
    }

    ErrorLines(const ErrorLines&) = delete;
    ErrorLines& operator=(const ErrorLines&) = delete;

    long count() const { return _count; }
    long marked() const { return _markedCount; }

private:
    const std::string_view _marked;
    std::atomic<long> _count{0};
    std::atomic<long> _markedCount{0};
    std::mutex _mutex;
    common::LogSink _previous;
};

}  // namespace orvex::test

#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/Log.h"

namespace orvex::test {

/// Collects the log lines of all threads for as long as it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();

    /// Whole lines, such as "[E][ZelCore] unsupported image format.".
    std::vector<std::string> lines() const;

    /// How many lines contain `text`.
    std::size_t count(std::string_view text) const;
    bool contains(std::string_view text) const { return count(text) > 0; }

    void clear();

private:
    mutable std::mutex _mutex;
    std::vector<std::string> _lines;
    common::LogSink _previous;
};

}  // namespace orvex::test

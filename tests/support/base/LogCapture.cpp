/*
 * Puts a sink in place of the log's own that copies each line into a vector under a mutex, and
 * hands the former sink back at the end.
 */
#include "support/base/LogCapture.h"

#include <algorithm>
#include <utility>

namespace orvex::test {

LogCapture::LogCapture() {
    _previous = common::setLogSink([this](common::LogType, std::string_view line) {
        const std::lock_guard guard(_mutex);
        _lines.emplace_back(line);
    });
}

LogCapture::~LogCapture() {
    common::setLogSink(std::move(_previous));
}

std::vector<std::string> LogCapture::lines() const {
    const std::lock_guard guard(_mutex);
    return _lines;
}

std::size_t LogCapture::count(std::string_view text) const {
    // Searches a copy, so that the mutex is free while it counts.
    return std::ranges::count_if(
        lines(), [text](const std::string& line) { return line.find(text) != std::string::npos; });
}

void LogCapture::clear() {
    const std::lock_guard guard(_mutex);
    _lines.clear();
}

}  // namespace orvex::test

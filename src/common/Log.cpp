#include "common/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <utility>

namespace orvex::common {
namespace {

constexpr std::size_t kMessageBufferSize = 2000;
/// Room for a line's level and tag around its message.
constexpr std::size_t kFrameBufferSize = 128;

struct LogState {
    /// Every thread logs. Recursive, so that a sink may log.
    std::recursive_mutex mutex;
    LogSink sink;
    std::set<std::string, std::less<>> seenErrors;
};

/// Never destroyed: threads and static destructors may still log while the process exits. Made in
/// storage of its own, as the first line that the process logs may tell that memory ran out.
LogState& state() {
    alignas(LogState) static std::byte storage[sizeof(LogState)];
    static LogState& instance = *new (storage) LogState;
    return instance;
}

constinit std::atomic<bool> useDebugConsole{false};
constinit std::atomic<int> logLevel{LogUtils::kDefaultLevel};

void print(std::FILE* stream, const char* line) {
    std::fprintf(stream, "%s\n", line);
    std::fflush(stream);
}

/// Allocates nothing of its own and never throws, since a line often tells that memory ran out: a
/// sink that fails to take the line, memory short or not, leaves it to the standard error.
[[gnu::format(printf, 4, 0)]] void writeLine(LogType type, char letter, const char* tag,
                                             const char* format, std::va_list arguments) {
    char message[kMessageBufferSize] = "";
    std::vsnprintf(message, sizeof message, format, arguments);
    char line[kMessageBufferSize + kFrameBufferSize] = "";
    std::snprintf(line, sizeof line, "[%c][%s] %s", letter, tag, message);

    const std::lock_guard guard(state().mutex);
    if (useDebugConsole) {
        print(stdout, line);
    } else if (state().sink) {
        try {
            state().sink(type, line);
        } catch (...) {
            print(stderr, line);
        }
    } else {
        print(stderr, line);
    }
}

}  // namespace

void log2Info(const char* tag, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    writeLine(LogType::Default, 'I', tag, format, arguments);
    va_end(arguments);
}

void log2Warn(const char* tag, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    writeLine(LogType::Error, 'W', tag, format, arguments);
    va_end(arguments);
}

void log2Error(const char* tag, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    writeLine(LogType::Error, 'E', tag, format, arguments);
    va_end(arguments);
}

void logErrorOnce(std::string_view text) {
    const std::lock_guard guard(state().mutex);
    auto& seen = state().seenErrors;
    if (seen.contains(text)) {
        return;
    }
    const int length = static_cast<int>(std::min(text.size(), kMessageBufferSize));
    try {
        seen.emplace(text);
    } catch (...) {
        // Without room to remember it, the line is logged again the next time.
    }
    log2Error(kCoreTag, "%.*s", length, text.data());
}

void setUseDebugConsole(bool use) {
    useDebugConsole = use;
}

LogSink setLogSink(LogSink sink) {
    const std::lock_guard guard(state().mutex);
    return std::exchange(state().sink, std::move(sink));
}

void LogUtils::SetLogLevel(int level) {
    logLevel = level;
}

int LogUtils::GetLogLevel() {
    return logLevel;
}

bool LogUtils::IsEnabled(int level) {
    return level >= logLevel;
}

}  // namespace orvex::common

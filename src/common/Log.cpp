#include "common/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace orvex::common {
namespace {

constexpr std::size_t kMessageBufferSize = 2000;

struct LogState {
    /// Every thread logs. Recursive, so that a sink may log.
    std::recursive_mutex mutex;
    LogSink sink;
    std::set<std::string, std::less<>> seenErrors;
};

/// Never destroyed: threads and static destructors may still log while the process exits.
LogState& state() {
    static LogState& instance = *new LogState;
    return instance;
}

constinit std::atomic<bool> useDebugConsole{false};
constinit std::atomic<int> logLevel{LogUtils::kDefaultLevel};

void print(std::FILE* stream, const std::string& line) {
    std::fprintf(stream, "%s\n", line.c_str());
    std::fflush(stream);
}

[[gnu::format(printf, 4, 0)]] void writeLine(LogType type, char letter, const char* tag,
                                             const char* format, std::va_list arguments) {
    char message[kMessageBufferSize] = "";
    std::vsnprintf(message, sizeof message, format, arguments);

    // Logging never throws, since it is what a failure does last, memory short or not: a line
    // that cannot be made or handed to the sink goes to the standard error as it stands.
    const std::lock_guard guard(state().mutex);
    try {
        const std::string line = std::string{'[', letter, ']', '['} + tag + "] " + message;
        if (useDebugConsole) {
            print(stdout, line);
        } else if (state().sink) {
            state().sink(type, line);
        } else {
            print(stderr, line);
        }
    } catch (...) {
        std::fprintf(stderr, "[%c][%s] %s\n", letter, tag, message);
        std::fflush(stderr);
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
    if (!seen.contains(text)) {
        log2Error(kCoreTag, "%s", seen.emplace(text).first->c_str());
    }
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

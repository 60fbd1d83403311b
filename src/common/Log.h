#pragma once

#include <functional>
#include <string_view>

namespace orvex::common {

/// The tag of the engine's lines.
inline constexpr const char* kCoreTag = "ZelCore";
/// The tag of the bridge's lines.
inline constexpr const char* kApiTag = "API";

/// Each writes one line, "[I][tag] message", from any thread. The message is cut after 1999 bytes.
/// A text that is not itself a format goes through "%s".
[[gnu::format(printf, 2, 3)]] void log2Info(const char* tag, const char* format, ...);
[[gnu::format(printf, 2, 3)]] void log2Warn(const char* tag, const char* format, ...);
[[gnu::format(printf, 2, 3)]] void log2Error(const char* tag, const char* format, ...);

/// These levels are compiled out: the format is checked, and nothing is written.
[[gnu::format(printf, 2, 3)]] inline void log2Debug(const char*, const char*, ...) {}
[[gnu::format(printf, 2, 3)]] inline void log2Trace(const char*, const char*, ...) {}
[[gnu::format(printf, 2, 3)]] inline void log2Profile(const char*, const char*, ...) {}

/// Writes `text` as an error of the engine the first time that the process sees it. For errors that
/// would repeat every frame.
void logErrorOnce(std::string_view text);

/// Sends lines to standard output in place of the platform log.
void setUseDebugConsole(bool use);

/// Warnings and errors both have the type `Error`; only their letter tells them apart.
enum class LogType { Default, Error };

/// The platform log. It gets whole lines without their line feed, one at a time.
using LogSink = std::function<void(LogType type, std::string_view line)>;

/// Replaces the platform log and returns the previous one. An empty sink is standard error.
LogSink setLogSink(LogSink sink);

/// A process-wide threshold for callers that want one. The log functions do not consult it.
class LogUtils {
public:
    static constexpr int kDefaultLevel = 300;

    static void SetLogLevel(int level);
    static int GetLogLevel();
    static bool IsEnabled(int level);
};

}  // namespace orvex::common

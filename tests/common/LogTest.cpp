/*
 * Checks what the logging functions write, where their lines go and how they behave once memory
 * has run out. The tests read the lines through a sink of their own, through LogCapture or from
 * the captured standard streams. The sink, the threshold and the console switch outlast a test, so
 * a test that changes one sets it back before it ends.
 */
#include "common/Log.h"

#include <gmock/gmock.h>

#define ORVEX_REPLACES_OPERATOR_NEW
#include "support/base/FailingAllocation.h"
#include "support/base/LogCapture.h"

namespace orvex::common {
namespace {

using testing::ElementsAre;
using testing::Pair;

TEST(Log, WritesThreeLevelsWhateverTheThreshold) {
    std::vector<std::pair<LogType, std::string>> lines;
    const LogSink previous =
        setLogSink([&](LogType type, std::string_view line) { lines.emplace_back(type, line); });
    LogUtils::SetLogLevel(1000);
    EXPECT_FALSE(LogUtils::IsEnabled(999));
    EXPECT_TRUE(LogUtils::IsEnabled(1000));

    // A threshold of 1000 holds back none of the next three lines; only the debug line stays out.
    // A warning reaches the sink as LogType::Error, told from an error by its [W].
    log2Info(kCoreTag, "Engine{%ld} stopped.", 42L);
    log2Warn(kApiTag, "%s", "100%");
    // The 2500 characters are cut to 1999, and the prefix does not count towards them.
    log2Error("T", "%s", std::string(2500, 'x').c_str());
    log2Debug(kCoreTag, "unheard");
    LogUtils::SetLogLevel(LogUtils::kDefaultLevel);
    // The sink refers to the local lines, so it must not stay installed after they are gone.
    setLogSink(previous);

    EXPECT_THAT(lines, ElementsAre(Pair(LogType::Default, "[I][ZelCore] Engine{42} stopped."),
                                   Pair(LogType::Error, "[W][API] 100%"),
                                   Pair(LogType::Error, "[E][T] " + std::string(1999, 'x'))));
}

TEST(Log, GoesToStandardErrorUnlessTheDebugConsoleIsOn) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    log2Info("T", "plain");
    setUseDebugConsole(true);
    log2Error("T", "console");
    setUseDebugConsole(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[I][T] plain\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[E][T] console\n");
}

TEST(Log, WritesARepeatedErrorOnceAndLiterally) {
    const test::LogCapture log;
    // The last text repeats the first with another in between, so more than the latest text is
    // remembered.
    for (const char* text : {"no %s", "no %s", "no %n", "no %s"}) {
        logErrorOnce(text);
    }
    EXPECT_THAT(log.lines(), ElementsAre("[E][ZelCore] no %s", "[E][ZelCore] no %n"));
}

TEST(Log, WritesALineWhereMemoryHasRunOutAndThrowsNothing) {
    std::vector<std::string> lines;
    const LogSink previous =
        setLogSink([&](LogType, std::string_view line) { lines.emplace_back(line); });
    testing::internal::CaptureStderr();
    {
        // The sink has no room for the line, so it goes to the standard error.
        const test::FailingAllocation failing(0);
        EXPECT_NO_THROW(log2Error("T", "short of %s", "memory"));
    }
    setLogSink(previous);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[E][T] short of memory\n");
    EXPECT_THAT(lines, testing::IsEmpty());

    const test::LogCapture log;
    {
        // No room to remember the line: it is written, and written again the next time.
        const test::FailingAllocation failing(0);
        EXPECT_NO_THROW(logErrorOnce("unremembered"));
        EXPECT_TRUE(test::FailingAllocation::hasFailed());
    }
    // The first of these calls writes the line and remembers it, the second stays silent: two
    // lines with the one above.
    logErrorOnce("unremembered");
    logErrorOnce("unremembered");
    EXPECT_THAT(log.lines(), ElementsAre("[E][ZelCore] unremembered", "[E][ZelCore] unremembered"));
}

}  // namespace
}  // namespace orvex::common

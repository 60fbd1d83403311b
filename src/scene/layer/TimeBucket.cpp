/*
 * Finds the period of the day that a local time falls in, and returns a name for it with the
 * milliseconds until it is due for renewal. The text is cut at spaces into words and its clock at
 * colons; the name is built from those fields as text, the time left from their numbers.
 */
#include "scene/layer/TimeBucket.h"

#include <algorithm>
#include <vector>

#include "common/StringUtils.h"

namespace orvex::scene::layer {

namespace {

using common::StringUtils;

constexpr std::uint64_t kSecond = 1000;
constexpr std::uint64_t kMinute = 60 * kSecond;
constexpr std::uint64_t kHour = 60 * kMinute;
constexpr std::uint64_t kDay = 24 * kHour;

/// A bucket is renewed this fraction of its period late, so as never to be renewed early.
constexpr std::uint64_t kMarginDivisor = 500;

enum Word { Weekday, Month, DayOfMonth, TimeOfDay, WordCount };
enum ClockField { Hours, Minutes, Seconds, ClockFieldCount };

std::vector<std::string> split(std::string_view text, std::string_view separators) {
    std::vector<std::string> tokens;
    StringUtils::Tokenize(&tokens, text, separators);
    return tokens;
}

/// The padding follows the field and not the result, so 10 in steps of 4 is "8" but 9 is "08".
std::string roundDown(const std::string& field, std::uint64_t step) {
    constexpr unsigned kFirstWithTwoDigits = 10;
    const unsigned value = StringUtils::ToUint(field);
    // A period below one second comes as step 0, which would divide by zero, so it counts as 1.
    const std::uint64_t rounded = value - value % std::max<std::uint64_t>(step, 1);
    return (value < kFirstWithTwoDigits ? "0" : "") + std::to_string(rounded);
}

// Only the unit that the period is counted in is rounded: 15 minutes at 14:37 give "14:30".
std::string nameTimeOfDay(const std::vector<std::string>& clock, std::uint64_t period) {
    if (period < kMinute) {
        return clock[Hours] + ":" + clock[Minutes] + ":" +
               roundDown(clock[Seconds], period / kSecond);
    }
    if (period < kHour) {
        return clock[Hours] + ":" + roundDown(clock[Minutes], period / kMinute);
    }
    return period < kDay ? roundDown(clock[Hours], period / kHour) : std::string();
}

}  // namespace

TimeBucket findTimeBucket(std::string_view localTime, std::uint32_t periodMilliseconds) {
    const std::vector<std::string> words = split(localTime, " ");
    const std::vector<std::string> clock =
        split(words.size() < WordCount ? std::string_view() : words[TimeOfDay], ":");
    // Too few words end here too, as they leave no clock to split.
    if (clock.size() < ClockFieldCount) {
        return {"_unknown", std::nullopt};
    }

    const std::uint64_t period = periodMilliseconds;
    const std::uint64_t sinceMidnight = StringUtils::ToUint(clock[Hours]) * kHour +
                                        StringUtils::ToUint(clock[Minutes]) * kMinute +
                                        StringUtils::ToUint(clock[Seconds]) * kSecond;
    // With 5 minutes at 14:37:20, 140000 ms of the bucket have passed, so 300000 - 140000 + 600 =
    // 160600 remain. The cap at one period makes the narrowing below lossless.
    const std::uint64_t remaining = period - sinceMidnight % period + period / kMarginDivisor;
    return {"_" + words[Month] + words[DayOfMonth] + "_" + nameTimeOfDay(clock, period),
            static_cast<std::uint32_t>(std::min(period, remaining))};
}

}  // namespace orvex::scene::layer

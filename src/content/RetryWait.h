#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace orvex::content {

/// The shortest and the longest wait before a request that failed for a reason that passes is
/// asked for again.
inline constexpr std::chrono::milliseconds kShortestRetryWait = std::chrono::seconds(1);
inline constexpr std::chrono::milliseconds kLongestRetryWait = std::chrono::minutes(1);

/// The wait after `failures` (at least 1) such failures in a row: 1 s, doubling up to a minute, so
/// that a server that fails for long gets one request a minute for each thing that is wanted.
constexpr std::chrono::milliseconds RetryWait(std::size_t failures) {
    const std::size_t doublings = std::min<std::size_t>(std::max<std::size_t>(failures, 1) - 1, 6);
    return std::min(kShortestRetryWait * (std::int64_t{1} << doublings), kLongestRetryWait);
}

/// The same, where the server has said how long to wait (negative when it has not): no sooner than
/// it says, within those bounds. It cannot make the wait shorter, so that a server that always
/// fails and asks for a second each time still gets one request a minute in the end.
constexpr std::chrono::milliseconds RetryWait(std::size_t failures,
                                              std::int64_t retryAfterSeconds) {
    const std::chrono::milliseconds ours = RetryWait(failures);
    if (retryAfterSeconds < 0) {
        return ours;
    }
    const std::chrono::milliseconds asked =
        std::chrono::seconds(std::min<std::int64_t>(retryAfterSeconds, 3600));
    return std::min(std::max(ours, asked), kLongestRetryWait);
}

/// How long a request that memory was too short for waits before it is asked for again, for the
/// `times`-th time in a row: not at all the first time, since memory that ran short for a moment
/// is often back by the next frame; then from a quarter of a second, doubling, to half a minute.
constexpr std::chrono::milliseconds ShortOfMemoryWait(std::uint32_t times) {
    constexpr std::chrono::milliseconds kFirst{250};
    constexpr std::chrono::milliseconds kLongest{30'000};
    if (times == 0) {
        return std::chrono::milliseconds(0);
    }
    const std::uint32_t doublings = std::min<std::uint32_t>(times - 1, 7);
    return std::min(kLongest, kFirst * (1u << doublings));
}

}  // namespace orvex::content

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

/// The same, where the server has said how long to wait (negative when it has not): what it says,
/// within those bounds.
constexpr std::chrono::milliseconds RetryWait(std::size_t failures,
                                              std::int64_t retryAfterSeconds) {
    if (retryAfterSeconds < 0) {
        return RetryWait(failures);
    }
    return std::clamp<std::chrono::milliseconds>(
        std::chrono::seconds(std::min<std::int64_t>(retryAfterSeconds, 3600)), kShortestRetryWait,
        kLongestRetryWait);
}

}  // namespace orvex::content

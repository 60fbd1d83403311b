#pragma once

#include <chrono>
#include <thread>

namespace orvex::test {

/// Long enough for a sanitised build on a busy machine; only a failing test ever waits it out.
inline constexpr std::chrono::seconds kGenerousDeadline{60};

/// Polls `condition` until it holds, and returns false if it never did. The deadline is real time,
/// whatever the engine's clock says. The condition may do work, such as running a frame.
template <class Condition>
[[nodiscard]] bool waitUntil(Condition condition,
                             std::chrono::milliseconds deadline = kGenerousDeadline) {
    constexpr std::chrono::milliseconds kPollInterval{1};
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

}  // namespace orvex::test

#pragma once

#include <atomic>
#include <chrono>
#include <ctime>

#include "base/toolkit/Clock.h"

namespace orvex::test {

/// The engine's clock for as long as it lives; it moves only when told to. Declare it before
/// anything whose threads read the clock.
class ManualClock final : public base::toolkit::IClockSource {
public:
    /// 2024-01-01 00:00:00 UTC.
    static constexpr std::time_t kInitialWallTime = 1704067200;
    static constexpr std::chrono::hours kInitialUptime{1};

    ManualClock() {
        setWallTime(kInitialWallTime);
        _previous = base::toolkit::Clock::SetSource(this);
    }
    ~ManualClock() override { base::toolkit::Clock::SetSource(_previous); }

    /// Moves the steady and the wall clock on. For any thread.
    void advance(std::chrono::nanoseconds time) {
        _steady += time.count();
        _wall += time.count();
    }

    /// Sets the wall clock alone, in seconds since the Unix epoch.
    void setWallTime(std::time_t seconds) {
        _wall = std::chrono::nanoseconds(std::chrono::seconds(seconds)).count();
    }

    std::chrono::steady_clock::time_point steadyNow() const override {
        return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(_steady));
    }
    std::chrono::system_clock::time_point wallNow() const override {
        return std::chrono::system_clock::time_point(std::chrono::nanoseconds(_wall));
    }

private:
    using Nanoseconds = std::atomic<std::chrono::nanoseconds::rep>;

    Nanoseconds _steady{std::chrono::nanoseconds(kInitialUptime).count()};
    Nanoseconds _wall{0};
    const IClockSource* _previous = nullptr;
};

}  // namespace orvex::test

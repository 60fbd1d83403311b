#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

#include "base/toolkit/Clock.h"

namespace orvex::base::toolkit {

/// The calendar readings that timers of every unit share. For any thread.
class WallTime {
public:
    /// Local time in the form "Thu Jan  1 09:00:00 1970\n".
    static std::string GetCurrentTime();

    /// Seconds since the Unix epoch.
    static std::time_t GetCurrentTimeT();

    /// Whole days since the Unix epoch.
    static std::time_t GetCurrentDayT();
};

/// A stopwatch that counts whole units of the duration type `D`.
template <class D>
class TimerT : public WallTime {
public:
    /// Starts anew, and returns the moment as a count since the steady clock's epoch.
    std::int64_t start() {
        _start = Clock::SteadyNow();
        return std::chrono::duration_cast<D>(_start.time_since_epoch()).count();
    }

    /// The time since `start`, or since the steady clock's epoch if it was never called.
    std::int64_t getElapsedTime() const {
        return std::chrono::duration_cast<D>(Clock::SteadyNow() - _start).count();
    }

private:
    std::chrono::steady_clock::time_point _start;
};

using MillisecondTimer = TimerT<std::chrono::milliseconds>;
using MicrosecondTimer = TimerT<std::chrono::microseconds>;
using NanosecondTimer = TimerT<std::chrono::nanoseconds>;

}  // namespace orvex::base::toolkit

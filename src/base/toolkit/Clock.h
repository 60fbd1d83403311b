#pragma once

#include <chrono>

namespace orvex::base::toolkit {

/// Where `Clock` gets the time from. Called on any thread.
class IClockSource {
public:
    virtual ~IClockSource() = default;
    virtual std::chrono::steady_clock::time_point steadyNow() const = 0;
    virtual std::chrono::system_clock::time_point wallNow() const = 0;
};

/// The one clock that the whole engine reads, so that a test can put its own time in its place.
class Clock {
public:
    /// Monotonic time, for durations.
    static std::chrono::steady_clock::time_point SteadyNow();

    /// Calendar time.
    static std::chrono::system_clock::time_point WallNow();

    /// Replaces the source and returns the previous one; null is the operating system. The source
    /// must outlive every thread that reads the clock meanwhile.
    static const IClockSource* SetSource(const IClockSource* source);
};

}  // namespace orvex::base::toolkit

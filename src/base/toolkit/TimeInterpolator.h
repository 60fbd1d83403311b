#pragma once

#include <cstdint>

#include "base/toolkit/Timer.h"
#include "math/interpolation/Interpolator.h"

namespace orvex::base::toolkit {

enum class TimeInterpolatorState : std::uint32_t { Stopped = 0, Running = 1, Finished = 2 };

/// An eased animation of one number that follows the clock by itself: set an option, start it, and
/// ask for the value every frame. For one thread at a time.
template <class T>
class TimeInterpolatorT {
public:
    using State = TimeInterpolatorState;

    struct Option {
        /// Milliseconds.
        std::uint32_t duration = 0;
        T startValue = 0;
        T endValue = 1;
        math::interpolation::InterpolationMethod method =
            math::interpolation::InterpolationMethod::CubicOut;
    };

    struct Result {
        T value = 0;
        State state = State::Stopped;
        /// Once finished, the milliseconds that have passed beyond the duration.
        std::uint32_t overrun = 0;
    };

    TimeInterpolatorT() { setOption(_option); }

    void setOption(const Option& option) {
        _option = option;
        _interpolator.setMethod(option.method);
        _interpolator.setDuration(static_cast<T>(option.duration));
        _interpolator.setStartValue(option.startValue);
        _interpolator.setEndValue(option.endValue);
    }

    /// Changes the duration alone.
    void setDraution(std::uint32_t milliseconds) {
        _option.duration = milliseconds;
        _interpolator.setDuration(static_cast<T>(milliseconds));
    }

    /// Makes the animation begin part-way. It holds across `start`, until `stop`.
    void setElapsedTime(std::uint32_t milliseconds) { _elapsedOffset = milliseconds; }

    void start() {
        _timer.start();
        _result.state = State::Running;
    }

    void stop() {
        _result.state = State::Stopped;
        _elapsedOffset = 0;
    }

    /// The value for now, measured from the last `start` whatever the state. The curve is read at
    /// 1 ms at the earliest, and ends exactly on the end value.
    const Result& getValue() {
        const std::uint32_t elapsed =
            static_cast<std::uint32_t>(_timer.getElapsedTime()) + _elapsedOffset;
        if (_interpolator.interpolate(static_cast<T>(elapsed))) {
            const std::uint32_t overrun =
                elapsed > _option.duration ? elapsed - _option.duration : 0;
            _result = {_option.endValue, State::Finished, overrun};
        } else {
            _result.value = _interpolator.getCurrentValue();
            _result.state = State::Running;
        }
        return _result;
    }

    static const Result& GetNullResult() { return _NullResult; }

private:
    static constexpr Result _NullResult{0, State::Stopped, 0};

    MillisecondTimer _timer;
    math::interpolation::InterpolatorT<T, T> _interpolator;
    Result _result;
    Option _option;
    std::uint32_t _elapsedOffset = 0;
};

}  // namespace orvex::base::toolkit

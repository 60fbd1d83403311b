#pragma once

#include "math/interpolation/InterpolationMethod.h"

namespace orvex::math::interpolation {

/// One eased change of one value: a scalar, a vector or an angle triple over T. It has no clock;
/// its owner passes the time since the start, in milliseconds.
template <class T, class V = T>
class InterpolatorT {
public:
    using Method = V (*)(T time, const V& begin, const V& change, T duration);

    /// The easing function of that name; `Linear` for a number that names none.
    static Method GetMethod(InterpolationMethod method);

    void setMethod(InterpolationMethod method) { _method = GetMethod(method); }

    /// A duration is at least 1.
    void setDuration(T duration) { _duration = _atLeastOne(duration); }
    void setStartValue(const V& value) {
        _startValue = value;
        _calculateDelta();
    }
    void setEndValue(const V& value) {
        _endValue = value;
        _calculateDelta();
    }

    T getDuration() const { return _duration; }
    const V& getStartValue() const { return _startValue; }
    const V& getEndValue() const { return _endValue; }
    V getCurrentValue() const { return _currentValue; }

    /// Moves the current value to `time`, held between 1 and the duration, so that even the first
    /// frame shows some change. Returns whether the duration is over.
    bool interpolate(T time);

private:
    static T _atLeastOne(T time) { return time > 1 ? time : 1; }
    void _calculateDelta() { _delta = _endValue - _startValue; }

    T _duration = 1;
    V _startValue{};
    V _endValue{};
    V _delta{};
    V _currentValue{};
    Method _method = GetMethod(InterpolationMethod::Linear);
};

}  // namespace orvex::math::interpolation

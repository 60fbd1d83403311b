/*
 * Picks an easing function by number and drives it with a clamped time, since the functions
 * themselves do not clamp. Start, delta and duration are read afresh on each step, so a setter
 * called between two frames takes effect in the next one.
 */
#include "math/interpolation/Interpolator.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "math/algebra/EulerAngle.h"
#include "math/algebra/Vector.h"
#include "math/interpolation/Interpolation.h"

namespace orvex::math::interpolation {

template <class T, class V>
auto InterpolatorT<T, V>::GetMethod(InterpolationMethod method) -> Method {
    using Curves = InterpolationT<T, V>;
    // Indexed by the enumerator's number, so the order must match `InterpolationMethod`.
    static constexpr Method methods[] = {
        Curves::Linear,       Curves::QuadraticIn,  Curves::QuadraticOut, Curves::QuadraticInOut,
        Curves::CubicIn,      Curves::CubicOut,     Curves::CubicInOut,   Curves::QuarticIn,
        Curves::QuarticOut,   Curves::QuarticInOut, Curves::QuinticIn,    Curves::QuinticOut,
        Curves::QuinticInOut, Curves::SignIn,       Curves::SignOut,      Curves::SignInOut,
    };
    // A negative number wraps to a huge index and so fails the range check too.
    const auto index = static_cast<std::size_t>(method);
    return index < std::size(methods) ? methods[index] : Curves::Linear;
}

template <class T, class V>
bool InterpolatorT<T, V>::interpolate(T time) {
    // With a duration of 200, time 0 counts as 1, and time 250 gives the value at 200 and returns
    // true.
    const T elapsed = _atLeastOne(time);
    _currentValue = _method(std::min(elapsed, _duration), _startValue, _delta, _duration);
    return elapsed >= _duration;
}

// The bodies above are visible only here, so a further value type needs its own line.
template class InterpolatorT<double>;
template class InterpolatorT<float>;
template class InterpolatorT<double, Vector2d>;
template class InterpolatorT<float, Vector2f>;
template class InterpolatorT<double, Vector3d>;
template class InterpolatorT<float, Vector3f>;
template class InterpolatorT<double, Vector4d>;
template class InterpolatorT<float, Vector4f>;
template class InterpolatorT<double, EulerAngled>;
template class InterpolatorT<float, EulerAnglef>;

}  // namespace orvex::math::interpolation

/*
 * Derives a ray's reciprocals and sign flags from its direction, which the constructors do at once
 * and the fast box test relies on.
 */
#include "math/intersection/Ray.h"

#include <limits>

#include "math/Text.h"

namespace orvex::math::intersection {

template <class T, class F>
void RayT<T, F>::updateRayProperties() {
    constexpr int axisCount = 3;
    for (int axis = 0; axis < axisCount; ++axis) {
        const T component = direction[axis];
        inverseDirection[axis] = component == 0 ? std::numeric_limits<T>::max() : 1 / component;
        sign[axis] = component < 0;
        // A direction of (-2, 0, 4) gives the flags 1, 0, 0, 0, 1, 1.
        sign[axis + axisCount] = component >= 0;
    }
}

template <class T, class F>
std::string RayT<T, F>::toString() const {
    return detail::concatenate("(", origin, ",", direction, ")");
}

template struct RayT<double>;
template struct RayT<float>;

}  // namespace orvex::math::intersection

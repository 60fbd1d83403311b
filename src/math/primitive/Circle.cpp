/*
 * Prints a centre with its radius, for points of the plane and of space alike.
 */
#include "math/primitive/Circle.h"

#include "math/Text.h"
#include "math/algebra/Vector3.h"

namespace orvex::math::primitive {

template <class T, class Point>
std::string CircleT<T, Point>::toString() const {
    return detail::concatenate("(", center, ",", radius, ")");
}

// These need `Vector3.h`, as `Circle.h` itself includes only `Vector2.h`.
template struct CircleT<double, Vector3d>;
template struct CircleT<float, Vector3f>;

template struct CircleT<double>;
template struct CircleT<float>;

}  // namespace orvex::math::primitive

/*
 * Computes angles, perpendicular directions and text for the vector types, and compiles them for
 * floating and integer elements. Angles found through a cosine share one clamped helper.
 */
#include "math/algebra/Vector.h"

#include <algorithm>
#include <stdexcept>

#include "math/Text.h"

namespace orvex::math::algebra {
namespace {

/// Rounding can carry the cosine between two unit vectors just beyond 1.
template <class F>
F angleOfCosine(F cosine) {
    // Outside [-1, 1] `acos` would return NaN.
    return std::acos(std::clamp(cosine, F{-1}, F{1}));
}

}  // namespace

template <class T, class F>
F Vector2T<T, F>::getRadian() const {
    // The angle is measured from the y axis and takes its sign from x, so (1, 0) gives a quarter
    // turn and (-1, 0) the same negated. `y` serves directly as the cosine, which holds only for a
    // unit vector.
    const auto angle = static_cast<T>(angleOfCosine<F>(y));
    return static_cast<F>(x < 0 ? -angle : angle);
}

template <class T, class F>
F Vector2T<T, F>::getSignedAngle(const Vector2T& a, const Vector2T& b) {
    const Real from = a.normalizedCopy();
    const Real to = b.normalizedCopy();
    // The difference is not wrapped: it can lie anywhere between -2π and 2π.
    return std::atan2(to.y, to.x) - std::atan2(from.y, from.x);
}

template <class T, class F>
std::string Vector2T<T, F>::toString() const {
    return detail::concatenate("(", x, ",", y, ")");
}

template <class T, class F>
Vector3T<T, F> Vector3T<T, F>::prependicular() const {
    const Vector3T acrossX = cross(UnitX());
    // A vector along x has almost no cross product with the x axis, so y takes over: (1, 0, 0)
    // gives (0, 0, 1).
    const bool alongX = acrossX.lengthSquared() < std::numeric_limits<T>::epsilon();
    return (alongX ? cross(UnitY()) : acrossX).normalizedCopy();
}

template <class T, class F>
T Vector3T<T, F>::radianBetween(const Vector3T& v) const {
    // `epsilon()` is 0 for integers, which would not prevent a division by zero. With the floor in
    // place, a zero vector gives the cosine 0.
    constexpr T leastDivisor = std::is_integral_v<T> ? 1 : std::numeric_limits<T>::epsilon();
    const auto lengths = static_cast<T>(length() * v.length());
    const auto cosine = static_cast<T>(dot(v) / std::max(lengths, leastDivisor));
    return static_cast<T>(angleOfCosine<F>(cosine));
}

template <class T, class F>
void Vector3T<T, F>::MakeUpDirection(Vector3T& out, const Vector3T& a, const Vector3T& b,
                                     const Vector3T& up) {
    const Vector3T along = (a - b).normalizedCopy();
    // `up` need not be perpendicular to the line from `b` to `a`, but must not be parallel to it.
    // With that line along z, an `up` of (0, 1, 1) gives the side x and the result y.
    const Vector3T side = up.cross(along).normalizedCopy();
    out = along.cross(side).normalizedCopy();
}

template <class T, class F>
std::string Vector3T<T, F>::toString() const {
    return detail::concatenate("(", x, ", ", y, ", ", z, ")");
}

template <class T, class F>
void Vector3T<T, F>::_throwOutOfRange() {
    throw std::runtime_error("Out of range");
}

template <class T, class F>
std::string Vector4T<T, F>::toString() const {
    return detail::concatenate("(", x, ",", y, ", ", z, ", ", w, ")");
}

template struct Vector2T<double>;
template struct Vector2T<float>;
template struct Vector2T<short>;
template struct Vector2T<char>;
template struct Vector3T<double>;
template struct Vector3T<float>;
template struct Vector3T<short>;
template struct Vector3T<char>;
template struct Vector4T<double>;
template struct Vector4T<float>;
template struct Vector4T<short>;
template struct Vector4T<char>;

// Vertex buffers are filled with vectors and copied as bytes.
static_assert(std::is_trivially_copyable_v<Vector4f> && std::is_standard_layout_v<Vector4f>);
// These sizes leave no room for padding, a virtual table or an extra field.
static_assert(sizeof(Vector2s) == 4 && sizeof(Vector3c) == 3 && sizeof(Vector4f) == 16);

}  // namespace orvex::math::algebra

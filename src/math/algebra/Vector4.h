/*
 * Holds four components as one value and does arithmetic on them without giving any of them a
 * special role: w is added, scaled and compared just like x, y and z. Operators build a new vector
 * and leave their operands alone. A Vector3T enters together with an explicit w and leaves through
 * a plain cut, while the free functions at the end change the component type.
 */
#pragma once

#include <string>

#include "math/Fwd.h"
#include "math/Scalar.h"
#include "math/algebra/ComponentWise.h"
#include "math/algebra/Vector3.h"

namespace orvex::math::algebra {

/// A homogeneous point, a colour, or any four values that travel together to a shader.
template <class T, class F>
struct Vector4T : ComponentWise<Vector4T<T, F>, T> {
    T x = 0;
    T y = 0;
    T z = 0;
    // Starts at 0 like the others, so a default-constructed value is not a homogeneous point with
    // w = 1.
    T w = 0;

    constexpr Vector4T() = default;
    constexpr Vector4T(T x, T y, T z, T w) : x(x), y(y), z(z), w(w) {}
    constexpr Vector4T(const Vector3T<T, F>& xyz, T w) : x(xyz.x), y(xyz.y), z(xyz.z), w(w) {}

    static constexpr const Vector4T& Zero() { return _Zero; }
    static constexpr const Vector4T& UnitScale() { return _UnitScale; }

    // Drops w without dividing by it: (2, 4, 6, 2) gives (2, 4, 6), not (1, 2, 3).
    constexpr Vector3T<T, F> xyz() const { return {x, y, z}; }

    constexpr Vector4T operator+(const Vector4T& v) const {
        return Vector4T(x + v.x, y + v.y, z + v.z, w + v.w);
    }
    constexpr Vector4T operator-(const Vector4T& v) const {
        return Vector4T(x - v.x, y - v.y, z - v.z, w - v.w);
    }
    constexpr Vector4T operator*(const Vector4T& v) const {
        return Vector4T(x * v.x, y * v.y, z * v.z, w * v.w);
    }
    constexpr Vector4T operator/(const Vector4T& v) const {
        return Vector4T(x / v.x, y / v.y, z / v.z, w / v.w);
    }
    constexpr Vector4T operator+(T s) const { return Vector4T(x + s, y + s, z + s, w + s); }
    constexpr Vector4T operator-(T s) const { return Vector4T(x - s, y - s, z - s, w - s); }
    constexpr Vector4T operator*(T s) const { return Vector4T(x * s, y * s, z * s, w * s); }
    // For an integer T each quotient is truncated towards zero, and s must not be 0.
    constexpr Vector4T operator/(T s) const { return Vector4T(x / s, y / s, z / s, w / s); }
    constexpr Vector4T operator-() const { return Vector4T(-x, -y, -z, -w); }

    /// Equal within `EPSILON`, component by component.
    constexpr bool operator==(const Vector4T& v) const {
        // The tolerance makes equality non-transitive: a may equal b and b equal c while a and c
        // differ.
        return nearlyEqual(x, v.x) && nearlyEqual(y, v.y) && nearlyEqual(z, v.z) &&
               nearlyEqual(w, v.w);
    }

    /// True when every component is less. This is no ordering: never sort by it.
    constexpr bool operator<(const Vector4T& v) const {
        return x < v.x && y < v.y && z < v.z && w < v.w;
    }

    // Includes w, so two points that both have w = 1 get 1 more than their three-dimensional dot
    // product.
    constexpr T dot(const Vector4T& v) const {
        return static_cast<T>(x * v.x + y * v.y + z * v.z + w * v.w);
    }

    std::string toString() const;

private:
    // Only declared here, because the class is still incomplete inside its own body; the constexpr
    // definitions follow it.
    static const Vector4T _Zero;
    static const Vector4T _UnitScale;
};

template <class T, class F>
constexpr Vector4T<T, F> Vector4T<T, F>::_Zero{0, 0, 0, 0};
template <class T, class F>
constexpr Vector4T<T, F> Vector4T<T, F>::_UnitScale{1, 1, 1, 1};

template <class T, class F>
constexpr Vector4d ToVector4(const Vector4T<T, F>& v) {
    return Vector4d(v.x, v.y, v.z, v.w);
}

template <class T, class F>
constexpr Vector4f ToVector4f(const Vector4T<T, F>& v) {
    // Parentheses allow the narrowing from double to float that braces would reject.
    return Vector4f(v.x, v.y, v.z, v.w);
}

}  // namespace orvex::math::algebra

namespace orvex::math {
using algebra::ToVector4;
using algebra::ToVector4f;
}  // namespace orvex::math

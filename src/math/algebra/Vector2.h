#pragma once

#include <cmath>
#include <limits>
#include <string>

#include "math/Fwd.h"
#include "math/Scalar.h"
#include "math/algebra/ComponentWise.h"

namespace orvex::math::algebra {

/// A point or direction in the plane. Products and quotients of two vectors are component-wise.
template <class T, class F>
struct Vector2T : ComponentWise<Vector2T<T, F>, T> {
    using Real = Vector2T<F, F>;

    T x = 0;
    T y = 0;

    constexpr Vector2T() = default;
    constexpr Vector2T(T x, T y) : x(x), y(y) {}

    static constexpr const Vector2T& Zero() { return _Zero; }
    static constexpr const Vector2T& UnitX() { return _UnitX; }
    static constexpr const Vector2T& UnitY() { return _UnitY; }
    static constexpr const Vector2T& NegativeUnitX() { return _NegativeUnitX; }
    static constexpr const Vector2T& NegativeUnitY() { return _NegativeUnitY; }
    static constexpr const Vector2T& UnitScale() { return _UnitScale; }
    static constexpr const Vector2T& NegativeUnitScale() { return _NegativeUnitScale; }
    static constexpr const Vector2T& Largest() { return _Largest; }
    /// Every component is the most negative finite value.
    static constexpr const Vector2T& Smallest() { return _Smallest; }

    constexpr Vector2T operator+(const Vector2T& v) const { return Vector2T(x + v.x, y + v.y); }
    constexpr Vector2T operator-(const Vector2T& v) const { return Vector2T(x - v.x, y - v.y); }
    constexpr Vector2T operator*(const Vector2T& v) const { return Vector2T(x * v.x, y * v.y); }
    constexpr Vector2T operator/(const Vector2T& v) const { return Vector2T(x / v.x, y / v.y); }
    constexpr Vector2T operator+(T s) const { return Vector2T(x + s, y + s); }
    constexpr Vector2T operator-(T s) const { return Vector2T(x - s, y - s); }
    constexpr Vector2T operator*(T s) const { return Vector2T(x * s, y * s); }
    constexpr Vector2T operator/(T s) const { return Vector2T(x / s, y / s); }
    constexpr Vector2T operator-() const { return Vector2T(-x, -y); }

    /// Equal within `EPSILON`, component by component.
    constexpr bool operator==(const Vector2T& v) const {
        return nearlyEqual(x, v.x) && nearlyEqual(y, v.y);
    }

    /// True when every component is less. This is no ordering: never sort by it.
    constexpr bool operator<(const Vector2T& v) const { return x < v.x && y < v.y; }

    constexpr bool equal(const Vector2T& v, T tolerance) const {
        return nearlyEqual(x, v.x, tolerance) && nearlyEqual(y, v.y, tolerance);
    }

    constexpr F dot(const Vector2T& v) const { return static_cast<F>(x * v.x + y * v.y); }

    /// Positive when `v` points to the left of this vector (y up).
    constexpr T cross(const Vector2T& v) const { return static_cast<T>(x * v.y - v.x * y); }

    /// This vector turned a quarter turn clockwise (y up).
    constexpr Vector2T cross() const { return Vector2T(y, -x); }

    constexpr T lengthSquared() const { return static_cast<T>(x * x + y * y); }
    F length() const { return std::sqrt(static_cast<F>(lengthSquared())); }
    constexpr T distanceSquared(const Vector2T& v) const { return (v - *this).lengthSquared(); }
    F distance(const Vector2T& v) const { return (v - *this).length(); }

    /// Scales to unit length and returns the old length. A vector no longer than `EPSILON` stays as
    /// it is, and 0 is returned.
    F normalize() {
        const F oldLength = length();
        if (nearlyZero(oldLength)) {
            return 0;
        }
        const F scale = 1 / oldLength;
        x = static_cast<T>(x * scale);
        y = static_cast<T>(y * scale);
        return oldLength;
    }

    Real normalizedCopy() const {
        Real copy(x, y);
        copy.normalize();
        return copy;
    }

    /// Raises each component to at least that of `v`.
    constexpr Vector2T& ceil(const Vector2T& v) {
        x = v.x > x ? v.x : x;
        y = v.y > y ? v.y : y;
        return *this;
    }

    /// Lowers each component to at most that of `v`.
    constexpr Vector2T& floor(const Vector2T& v) {
        x = v.x < x ? v.x : x;
        y = v.y < y ? v.y : y;
        return *this;
    }

    /// This vector turned counter-clockwise (y up).
    Real rotate(T radians) const {
        const auto sine = static_cast<F>(std::sin(radians));
        const auto cosine = static_cast<F>(std::cos(radians));
        return Real(x * cosine - y * sine, x * sine + y * cosine);
    }

    /// The offset from this point to the middle of the way to `v`; not the middle itself.
    constexpr Real midPoint(const Vector2T& v) const { return Real(v.x - x, v.y - y) * F(0.5); }

    /// How far two unit vectors diverge: 0 when equal, pi when perpendicular, 2 pi when opposite.
    constexpr F getRadian(const Vector2T& v) const { return static_cast<F>((1 - dot(v)) * PI); }

    /// The heading of this unit vector: its angle from +y, positive towards +x.
    F getRadian() const;

    /// The angle from `a` to `b`, counter-clockwise and not wrapped: between -2 pi and 2 pi.
    static F getSignedAngle(const Vector2T& a, const Vector2T& b);

    std::string toString() const;

private:
    static constexpr T _highest = std::numeric_limits<T>::max();
    static constexpr T _lowest = std::numeric_limits<T>::lowest();

    static const Vector2T _Zero;
    static const Vector2T _UnitX;
    static const Vector2T _UnitY;
    static const Vector2T _NegativeUnitX;
    static const Vector2T _NegativeUnitY;
    static const Vector2T _UnitScale;
    static const Vector2T _NegativeUnitScale;
    static const Vector2T _Largest;
    static const Vector2T _Smallest;
};

template <class T, class F>
constexpr Vector2T<T, F> Vector2T<T, F>::_Zero{0, 0};
template <class T, class F>
constexpr Vector2T<T, F> Vector2T<T, F>::_UnitX{1, 0};
template <class T, class F>
constexpr Vector2T<T, F> Vector2T<T, F>::_UnitY{0, 1};
template <class T, class F>
constexpr Vector2T<T, F> Vector2T<T, F>::_NegativeUnitX{-1, 0};
template <class T, class F>
constexpr Vector2T<T, F> Vector2T<T, F>::_NegativeUnitY{0, -1};
template <class T, class F>
constexpr Vector2T<T, F> Vector2T<T, F>::_UnitScale{1, 1};
template <class T, class F>
constexpr Vector2T<T, F> Vector2T<T, F>::_NegativeUnitScale{-1, -1};
template <class T, class F>
constexpr Vector2T<T, F> Vector2T<T, F>::_Largest{_highest, _highest};
template <class T, class F>
constexpr Vector2T<T, F> Vector2T<T, F>::_Smallest{_lowest, _lowest};

template <class T, class F>
constexpr Vector2d ToVector2(const Vector2T<T, F>& v) {
    return Vector2d(v.x, v.y);
}

template <class T, class F>
constexpr Vector2f ToVector2f(const Vector2T<T, F>& v) {
    return Vector2f(v.x, v.y);
}

}  // namespace orvex::math::algebra

namespace orvex::math {
using algebra::ToVector2;
using algebra::ToVector2f;
}  // namespace orvex::math

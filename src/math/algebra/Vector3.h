#pragma once

#include <cmath>
#include <limits>
#include <string>

#include "math/Fwd.h"
#include "math/Scalar.h"
#include "math/algebra/ComponentWise.h"
#include "math/algebra/Vector2.h"

namespace orvex::math::algebra {

/// A point or direction in space. Products and quotients of two vectors are component-wise.
/// Lengths and angles are of type T, so the integer forms are good for storage only.
template <class T, class F>
struct Vector3T : ComponentWise<Vector3T<T, F>, T> {
    T x = 0;
    T y = 0;
    T z = 0;

    constexpr Vector3T() = default;
    constexpr Vector3T(T x, T y, T z) : x(x), y(y), z(z) {}
    constexpr Vector3T(const Vector2T<T, F>& xy, T z) : x(xy.x), y(xy.y), z(z) {}

    static constexpr const Vector3T& Zero() { return _Zero; }
    static constexpr const Vector3T& UnitX() { return _UnitX; }
    static constexpr const Vector3T& UnitY() { return _UnitY; }
    static constexpr const Vector3T& UnitZ() { return _UnitZ; }
    static constexpr const Vector3T& NegativeUnitX() { return _NegativeUnitX; }
    static constexpr const Vector3T& NegativeUnitY() { return _NegativeUnitY; }
    static constexpr const Vector3T& NegativeUnitZ() { return _NegativeUnitZ; }
    static constexpr const Vector3T& UnitScale() { return _UnitScale; }
    static constexpr const Vector3T& NegativeUnitScale() { return _NegativeUnitScale; }
    static constexpr const Vector3T& Largest() { return _Largest; }
    /// Every component is the most negative finite value.
    static constexpr const Vector3T& Smallest() { return _Smallest; }

    /// Throws `std::runtime_error` for an index other than 0, 1 or 2.
    constexpr T& operator[](int index) { return this->*_component(index); }
    constexpr const T& operator[](int index) const { return this->*_component(index); }

    constexpr Vector2T<T, F> xy() const { return {x, y}; }

    constexpr Vector3T operator+(const Vector3T& v) const {
        return Vector3T(x + v.x, y + v.y, z + v.z);
    }
    constexpr Vector3T operator-(const Vector3T& v) const {
        return Vector3T(x - v.x, y - v.y, z - v.z);
    }
    constexpr Vector3T operator*(const Vector3T& v) const {
        return Vector3T(x * v.x, y * v.y, z * v.z);
    }
    constexpr Vector3T operator/(const Vector3T& v) const {
        return Vector3T(x / v.x, y / v.y, z / v.z);
    }
    constexpr Vector3T operator+(T s) const { return Vector3T(x + s, y + s, z + s); }
    constexpr Vector3T operator-(T s) const { return Vector3T(x - s, y - s, z - s); }
    constexpr Vector3T operator*(T s) const { return Vector3T(x * s, y * s, z * s); }
    constexpr Vector3T operator/(T s) const { return Vector3T(x / s, y / s, z / s); }
    constexpr Vector3T operator-() const { return Vector3T(-x, -y, -z); }

    /// Equal within `EPSILON`, component by component.
    constexpr bool operator==(const Vector3T& v) const {
        return nearlyEqual(x, v.x) && nearlyEqual(y, v.y) && nearlyEqual(z, v.z);
    }

    /// True when every component is less. This is no ordering: never sort by it.
    constexpr bool operator<(const Vector3T& v) const { return x < v.x && y < v.y && z < v.z; }

    constexpr T dot(const Vector3T& v) const { return static_cast<T>(x * v.x + y * v.y + z * v.z); }
    constexpr Vector3T cross(const Vector3T& v) const {
        return Vector3T(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }

    constexpr T lengthSquared() const { return dot(*this); }
    T length() const { return static_cast<T>(std::sqrt(static_cast<F>(lengthSquared()))); }
    constexpr T distanceSquared(const Vector3T& v) const { return (v - *this).lengthSquared(); }
    T distance(const Vector3T& v) const { return (v - *this).length(); }

    /// Scales to unit length and returns the old length. A vector no longer than `EPSILON` stays as
    /// it is, and 0 is returned.
    T normalize() {
        const T oldLength = length();
        if (nearlyZero(oldLength)) {
            return 0;
        }
        *this *= static_cast<T>(1 / oldLength);
        return oldLength;
    }

    Vector3T normalizedCopy() const {
        Vector3T copy = *this;
        copy.normalize();
        return copy;
    }

    /// Raises each component to at least that of `v`.
    constexpr Vector3T& ceil(const Vector3T& v) {
        x = v.x > x ? v.x : x;
        y = v.y > y ? v.y : y;
        z = v.z > z ? v.z : z;
        return *this;
    }

    /// Lowers each component to at most that of `v`.
    constexpr Vector3T& floor(const Vector3T& v) {
        x = v.x < x ? v.x : x;
        y = v.y < y ? v.y : y;
        z = v.z < z ? v.z : z;
        return *this;
    }

    /// Some unit vector at a right angle to this one.
    Vector3T prependicular() const;

    /// The angle between the two directions, from 0 to pi; pi / 2 when either has no length.
    T radianBetween(const Vector3T& v) const;

    /// Writes the unit vector nearest to `up` that is at a right angle to the line through `a` and
    /// `b`.
    static void MakeUpDirection(Vector3T& out, const Vector3T& a, const Vector3T& b,
                                const Vector3T& up);

    std::string toString() const;

private:
    static constexpr T Vector3T::*_component(int index) {
        switch (index) {
            case 0:
                return &Vector3T::x;
            case 1:
                return &Vector3T::y;
            case 2:
                return &Vector3T::z;
            default:
                _throwOutOfRange();
        }
    }

    [[noreturn]] static void _throwOutOfRange();

    static constexpr T _highest = std::numeric_limits<T>::max();
    static constexpr T _lowest = std::numeric_limits<T>::lowest();

    static const Vector3T _Zero;
    static const Vector3T _UnitX;
    static const Vector3T _UnitY;
    static const Vector3T _UnitZ;
    static const Vector3T _NegativeUnitX;
    static const Vector3T _NegativeUnitY;
    static const Vector3T _NegativeUnitZ;
    static const Vector3T _UnitScale;
    static const Vector3T _NegativeUnitScale;
    static const Vector3T _Largest;
    static const Vector3T _Smallest;
};

template <class T, class F>
constexpr Vector3T<T, F> Vector3T<T, F>::_Zero{0, 0, 0};
template <class T, class F>
constexpr Vector3T<T, F> Vector3T<T, F>::_UnitX{1, 0, 0};
template <class T, class F>
constexpr Vector3T<T, F> Vector3T<T, F>::_UnitY{0, 1, 0};
template <class T, class F>
constexpr Vector3T<T, F> Vector3T<T, F>::_UnitZ{0, 0, 1};
template <class T, class F>
constexpr Vector3T<T, F> Vector3T<T, F>::_NegativeUnitX{-1, 0, 0};
template <class T, class F>
constexpr Vector3T<T, F> Vector3T<T, F>::_NegativeUnitY{0, -1, 0};
template <class T, class F>
constexpr Vector3T<T, F> Vector3T<T, F>::_NegativeUnitZ{0, 0, -1};
template <class T, class F>
constexpr Vector3T<T, F> Vector3T<T, F>::_UnitScale{1, 1, 1};
template <class T, class F>
constexpr Vector3T<T, F> Vector3T<T, F>::_NegativeUnitScale{-1, -1, -1};
template <class T, class F>
constexpr Vector3T<T, F> Vector3T<T, F>::_Largest{_highest, _highest, _highest};
template <class T, class F>
constexpr Vector3T<T, F> Vector3T<T, F>::_Smallest{_lowest, _lowest, _lowest};

template <class T, class F>
constexpr Vector3d ToVector3(const Vector3T<T, F>& v) {
    return Vector3d(v.x, v.y, v.z);
}

template <class T, class F>
constexpr Vector3f ToVector3f(const Vector3T<T, F>& v) {
    return Vector3f(v.x, v.y, v.z);
}

}  // namespace orvex::math::algebra

namespace orvex::math {
using algebra::ToVector3;
using algebra::ToVector3f;
}  // namespace orvex::math

#pragma once

#include <cmath>
#include <string>

#include "math/Fwd.h"
#include "math/Printable.h"
#include "math/algebra/Vector3.h"

namespace orvex::math::algebra {

/// An orientation, when it is of unit length. `a * b` is the rotation `b` followed by `a`.
template <class T, class F>
struct QuaternionT : Printable<QuaternionT<T, F>> {
    using Vector2 = Vector2T<T, F>;
    using Vector3 = Vector3T<T, F>;
    using Matrix3 = Matrix3T<T, F>;
    using EulerAngle = EulerAngleT<T, F>;

    T x = 0;
    T y = 0;
    T z = 0;
    T w = 1;

    /// The identity.
    constexpr QuaternionT() = default;
    constexpr QuaternionT(T x, T y, T z, T w) : x(x), y(y), z(z), w(w) {}
    explicit QuaternionT(const Matrix3& rotation);
    explicit QuaternionT(const EulerAngle& angles);

    /// Changes precision.
    template <class U>
    constexpr explicit QuaternionT(const QuaternionT<U>& q) : QuaternionT(q.x, q.y, q.z, q.w) {}

    static constexpr const QuaternionT& Identity() { return _Identity; }
    static constexpr const QuaternionT& Zero() { return _Zero; }

    constexpr T dot(const QuaternionT& q) const { return x * q.x + y * q.y + z * q.z + w * q.w; }
    constexpr T lengthSquared() const { return dot(*this); }
    T length() const { return std::sqrt(lengthSquared()); }

    /// The quaternion must not be zero.
    QuaternionT& normalize() { return *this = normalizeCopy(); }
    QuaternionT normalizeCopy() const { return *this * (1 / length()); }

    /// Works in place unless the quaternion is const.
    constexpr QuaternionT& conjugate() { return *this = {-x, -y, -z, w}; }
    constexpr QuaternionT conjugate() const { return {-x, -y, -z, w}; }

    /// The inverse of zero is the identity.
    constexpr QuaternionT& inverse() { return *this = inverseCopy(); }
    constexpr QuaternionT inverseCopy() const {
        const T norm = lengthSquared();
        return norm > 0 ? conjugate() * (1 / norm) : QuaternionT();
    }

    constexpr QuaternionT operator*(const QuaternionT& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }

    /// Rotates `v`.
    constexpr Vector3 operator*(const Vector3& v) const {
        const Vector3 axis(x, y, z);
        const Vector3 across = axis.cross(v);
        return v + across * (2 * w) + axis.cross(across) * 2;
    }

    /// Rotates `v` as a vector of the plane z = 0, and drops the z of the result.
    constexpr Vector2 operator*(const Vector2& v) const { return (*this * Vector3(v, 0)).xy(); }

    /// These work component by component, the quotient too.
    constexpr QuaternionT operator*(T s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr QuaternionT operator+(const QuaternionT& q) const {
        return {x + q.x, y + q.y, z + q.z, w + q.w};
    }
    constexpr QuaternionT operator-(const QuaternionT& q) const {
        return {x - q.x, y - q.y, z - q.z, w - q.w};
    }
    constexpr QuaternionT operator/(const QuaternionT& q) const {
        return {x / q.x, y / q.y, z / q.z, w / q.w};
    }
    constexpr QuaternionT operator-() const { return {-x, -y, -z, -w}; }

    constexpr QuaternionT& operator*=(const QuaternionT& q) { return *this = *this * q; }
    constexpr QuaternionT& operator+=(const QuaternionT& q) { return *this = *this + q; }
    constexpr QuaternionT& operator-=(const QuaternionT& q) { return *this = *this - q; }
    constexpr QuaternionT& operator/=(const QuaternionT& q) { return *this = *this / q; }

    /// Equal within `EPSILON`, component by component: `q` and `-q` differ.
    constexpr bool operator==(const QuaternionT& q) const {
        return nearlyEqual(x, q.x) && nearlyEqual(y, q.y) && nearlyEqual(z, q.z) &&
               nearlyEqual(w, q.w);
    }

    /// Where the rotation takes each unit vector.
    constexpr Vector3 getAxisX() const {
        return {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)};
    }
    constexpr Vector3 getAxisY() const {
        return {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)};
    }
    constexpr Vector3 getAxisZ() const {
        return {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)};
    }

    Matrix3 toMatrix3() const;
    EulerAngle toEulerAngle() const;
    std::string toString() const;

    static void ToQuaternion(QuaternionT& out, const Matrix3& rotation) {
        out = QuaternionT(rotation);
    }
    static void ToQuaternion(QuaternionT& out, const EulerAngle& angles) {
        out = QuaternionT(angles);
    }

    /// Writes the orientation of `Matrix3T::LookAt`.
    static void LookAt(QuaternionT& out, const Vector3& direction, const Vector3& up);

    /// Writes the shortest rotation from the unit vector `a` to the unit vector `b`.
    static void GetOrientationBetweenVectors(QuaternionT& out, const Vector3& a, const Vector3& b);

    /// Blends at a constant angular speed. A `t` outside [0, 1] goes on along the same arc.
    static void Slerp(QuaternionT& out, const QuaternionT& from, const QuaternionT& to, T t,
                      bool shortestPath);

private:
    static const QuaternionT _Identity;
    static const QuaternionT _Zero;
};

template <class T, class F>
constexpr QuaternionT<T, F> QuaternionT<T, F>::_Identity{};
template <class T, class F>
constexpr QuaternionT<T, F> QuaternionT<T, F>::_Zero{0, 0, 0, 0};

}  // namespace orvex::math::algebra

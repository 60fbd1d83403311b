#pragma once

#include <string>

#include "math/Fwd.h"
#include "math/Scalar.h"
#include "math/algebra/AxisOrder.h"
#include "math/algebra/ComponentWise.h"

namespace orvex::math::algebra {

/// Three angles in radians, right-handed and never wrapped. Unless an order is named, they stand
/// for Ry(yaw) Rx(pitch) Rz(roll).
///
/// In another order the fields go by position, not by name: `yaw` is the angle of the order's first
/// rotation and `roll` that of its last.
template <class T, class F>
struct EulerAngleT : ComponentWise<EulerAngleT<T, F>, T> {
    using Matrix3 = Matrix3T<T, F>;
    using Quaternion = QuaternionT<T, F>;

    T yaw = 0;
    T pitch = 0;
    T roll = 0;

    constexpr EulerAngleT() = default;
    constexpr EulerAngleT(T yaw, T pitch, T roll) : yaw(yaw), pitch(pitch), roll(roll) {}

    /// The angles of a rotation. The middle one lies in [-pi/2, pi/2]; at either end of that range
    /// the other two turn about the same axis, and the last is 0.
    explicit EulerAngleT(const Matrix3& rotation, AxisOrder order = AxisOrder::YawPitchRoll);
    explicit EulerAngleT(const Quaternion& rotation);

    static constexpr const EulerAngleT& Zero() { return _Zero; }

    constexpr EulerAngleT operator+(const EulerAngleT& e) const {
        return EulerAngleT(yaw + e.yaw, pitch + e.pitch, roll + e.roll);
    }
    constexpr EulerAngleT operator-(const EulerAngleT& e) const {
        return EulerAngleT(yaw - e.yaw, pitch - e.pitch, roll - e.roll);
    }
    constexpr EulerAngleT operator*(const EulerAngleT& e) const {
        return EulerAngleT(yaw * e.yaw, pitch * e.pitch, roll * e.roll);
    }
    constexpr EulerAngleT operator/(const EulerAngleT& e) const {
        return EulerAngleT(yaw / e.yaw, pitch / e.pitch, roll / e.roll);
    }
    constexpr EulerAngleT operator+(T s) const { return EulerAngleT(yaw + s, pitch + s, roll + s); }
    constexpr EulerAngleT operator-(T s) const { return EulerAngleT(yaw - s, pitch - s, roll - s); }
    constexpr EulerAngleT operator*(T s) const { return EulerAngleT(yaw * s, pitch * s, roll * s); }
    constexpr EulerAngleT operator/(T s) const { return EulerAngleT(yaw / s, pitch / s, roll / s); }
    constexpr EulerAngleT operator-() const { return EulerAngleT(-yaw, -pitch, -roll); }

    /// Equal within `EPSILON`, component by component.
    constexpr bool operator==(const EulerAngleT& e) const {
        return nearlyEqual(yaw, e.yaw) && nearlyEqual(pitch, e.pitch) && nearlyEqual(roll, e.roll);
    }

    Quaternion toQuaternion() const;
    Matrix3 toMatrix3() const;
    Matrix3 toMatrix3YawPitchRoll() const;
    Matrix3 toMatrix3PitchYawRoll() const;
    Matrix3 toMatrix3PitchRollYaw() const;
    Matrix3 toMatrix3YawRollPitch() const;
    Matrix3 toMatrix3RollPitchYaw() const;
    Matrix3 toMatrix3RollYawPitch() const;

    static void ToEulerAngle(EulerAngleT& out, const Quaternion& rotation);
    static void ToEulerAngle(EulerAngleT& out, const Matrix3& rotation);
    static void ToEulerAngleYawPitchRoll(EulerAngleT& out, const Matrix3& rotation);
    static void ToEulerAnglePitchYawRoll(EulerAngleT& out, const Matrix3& rotation);
    static void ToEulerAnglePitchRollYaw(EulerAngleT& out, const Matrix3& rotation);
    static void ToEulerAngleYawRollPitch(EulerAngleT& out, const Matrix3& rotation);
    static void ToEulerAngleRollPitchYaw(EulerAngleT& out, const Matrix3& rotation);
    static void ToEulerAngleRollYawPitch(EulerAngleT& out, const Matrix3& rotation);

    std::string toString() const;

private:
    static const EulerAngleT _Zero;
};

template <class T, class F>
constexpr EulerAngleT<T, F> EulerAngleT<T, F>::_Zero{};

template <class T>
constexpr EulerAngled ToEulerAngled(const EulerAngleT<T>& e) {
    return EulerAngled(e.yaw, e.pitch, e.roll);
}

template <class T>
constexpr EulerAnglef ToEulerAnglef(const EulerAngleT<T>& e) {
    return EulerAnglef(e.yaw, e.pitch, e.roll);
}

}  // namespace orvex::math::algebra

namespace orvex::math {
using algebra::ToEulerAngled;
using algebra::ToEulerAnglef;
}  // namespace orvex::math

#pragma once

#include "math/Fwd.h"
#include "math/algebra/AxisOrder.h"
#include "math/algebra/EulerAngle.h"
#include "math/algebra/SquareMatrix.h"
#include "math/algebra/Vector3.h"

namespace orvex::math::algebra {

/// A rotation, or any other linear map of space.
template <class T, class F>
class Matrix3T : public SquareMatrix<Matrix3T<T, F>, T, 3> {
    using Base = SquareMatrix<Matrix3T, T, 3>;

public:
    using Vector3 = Vector3T<T, F>;
    using Quaternion = QuaternionT<T, F>;
    using EulerAngle = EulerAngleT<T, F>;

    /// The identity.
    constexpr Matrix3T() = default;

    /// The elements as they are written: row by row.
    constexpr Matrix3T(T m00, T m01, T m02, T m10, T m11, T m12, T m20, T m21, T m22)
        : Base({m00, m10, m20, m01, m11, m21, m02, m12, m22}) {}

    /// The quaternion is taken as it is: only a unit one gives a rotation.
    explicit Matrix3T(const Quaternion& rotation);
    explicit Matrix3T(const EulerAngle& angles, AxisOrder order = AxisOrder::YawPitchRoll);

    using Base::operator*;
    constexpr Vector3 operator*(const Vector3& v) const {
        const T* m = this->data();
        return {m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
                m[2] * v.x + m[5] * v.y + m[8] * v.z};
    }

    T determinant() const;

    /// The inverse times the determinant.
    Matrix3T adjugate() const;

    /// A matrix whose determinant is within `EPSILON` of zero becomes the identity.
    Matrix3T& inverse();
    Matrix3T inverseCopy() const { return Matrix3T(*this).inverse(); }

    Quaternion toQuaternion() const;
    EulerAngle toEulerAngle() const { return EulerAngle(*this); }
    EulerAngle toEulerAngleYawPitchRoll() const {
        return EulerAngle(*this, AxisOrder::YawPitchRoll);
    }
    EulerAngle toEulerAnglePitchYawRoll() const {
        return EulerAngle(*this, AxisOrder::PitchYawRoll);
    }
    EulerAngle toEulerAnglePitchRollYaw() const {
        return EulerAngle(*this, AxisOrder::PitchRollYaw);
    }
    EulerAngle toEulerAngleYawRollPitch() const {
        return EulerAngle(*this, AxisOrder::YawRollPitch);
    }
    EulerAngle toEulerAngleRollPitchYaw() const {
        return EulerAngle(*this, AxisOrder::RollPitchYaw);
    }
    EulerAngle toEulerAngleRollYawPitch() const {
        return EulerAngle(*this, AxisOrder::RollYawPitch);
    }

    /// Writes the rotation whose z axis is the unit vector `direction` and whose y axis leans
    /// towards `up`. The two must not be parallel.
    static void LookAt(Matrix3T& out, const Vector3& direction, const Vector3& up);

    static void ToMatrix3(Matrix3T& out, const Quaternion& rotation) { out = Matrix3T(rotation); }
    static void ToMatrix3(Matrix3T& out, const EulerAngle& angles) { out = Matrix3T(angles); }
    static void ToMatrix3YawPitchRoll(Matrix3T& out, const EulerAngle& angles) {
        out = Matrix3T(angles, AxisOrder::YawPitchRoll);
    }
    static void ToMatrix3PitchYawRoll(Matrix3T& out, const EulerAngle& angles) {
        out = Matrix3T(angles, AxisOrder::PitchYawRoll);
    }
    static void ToMatrix3PitchRollYaw(Matrix3T& out, const EulerAngle& angles) {
        out = Matrix3T(angles, AxisOrder::PitchRollYaw);
    }
    static void ToMatrix3YawRollPitch(Matrix3T& out, const EulerAngle& angles) {
        out = Matrix3T(angles, AxisOrder::YawRollPitch);
    }
    static void ToMatrix3RollPitchYaw(Matrix3T& out, const EulerAngle& angles) {
        out = Matrix3T(angles, AxisOrder::RollPitchYaw);
    }
    static void ToMatrix3RollYawPitch(Matrix3T& out, const EulerAngle& angles) {
        out = Matrix3T(angles, AxisOrder::RollYawPitch);
    }
};

}  // namespace orvex::math::algebra

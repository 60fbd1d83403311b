/*
 * Converts between angle triples and rotations. One constructor does the work of taking a matrix
 * apart for all six axis orders; the named functions only fix the order, and a quaternion goes
 * through a matrix first. Building a matrix is left to the matrix class.
 */
#include "math/algebra/EulerAngle.h"

#include <cmath>
#include <limits>

#include "math/Text.h"
#include "math/algebra/Matrix3.h"
#include "math/algebra/Quaternion.h"

namespace orvex::math::algebra {

// Reads the angles off single entries of the product of three axis rotations, so the matrix must
// be a pure rotation: any scale would distort the middle sine.
template <class T, class F>
EulerAngleT<T, F>::EulerAngleT(const Matrix3& rotation, AxisOrder order) {
    const auto [i, j, k] = axesOf(order);
    // The sines change sign between cyclic orders such as x, y, z, which give 1, and the others,
    // such as the default y, x, z, which give -1.
    const T handedness = j == (i + 1) % 3 ? 1 : -1;
    const T middleSine = handedness * rotation(i, k);

    // The sine and cosine of the first angle, both scaled by the cosine of the middle one.
    const T scaledSine = -handedness * rotation(j, k);
    const T scaledCosine = rotation(k, k);

    // Rounding leaves a pole's sine a little to either side of 1, and only noise in the other two.
    const bool atPole =
        std::abs(middleSine) >= 1 ||
        scaledSine * scaledSine + scaledCosine * scaledCosine < std::numeric_limits<T>::epsilon();
    // With the middle angle at a quarter turn only a combination of the other two can be known,
    // and `yaw` takes it all while `roll` keeps its initial 0. In the default order, (0.5, pi/2,
    // 0.2) comes back as (0.3, pi/2, 0).
    if (atPole) {
        yaw = std::atan2(handedness * rotation(k, j), rotation(j, j));
        pitch = std::copysign(static_cast<T>(PI_OVER_2), middleSine);
    } else {
        yaw = std::atan2(scaledSine, scaledCosine);
        // The pole test has already taken every sine of magnitude 1 or more, so `asin` stays
        // within its domain.
        pitch = std::asin(middleSine);
        roll = std::atan2(-handedness * rotation(i, j), rotation(i, i));
    }
}

template <class T, class F>
EulerAngleT<T, F>::EulerAngleT(const Quaternion& rotation) : EulerAngleT(Matrix3(rotation)) {}

template <class T, class F>
QuaternionT<T, F> EulerAngleT<T, F>::toQuaternion() const {
    return Quaternion(*this);
}

template <class T, class F>
Matrix3T<T, F> EulerAngleT<T, F>::toMatrix3() const {
    return Matrix3(*this);
}

template <class T, class F>
Matrix3T<T, F> EulerAngleT<T, F>::toMatrix3YawPitchRoll() const {
    return Matrix3(*this, AxisOrder::YawPitchRoll);
}

template <class T, class F>
Matrix3T<T, F> EulerAngleT<T, F>::toMatrix3PitchYawRoll() const {
    return Matrix3(*this, AxisOrder::PitchYawRoll);
}

// Yields Rx(yaw) Rz(pitch) Ry(roll): the triple (0.1, 0.2, 0.3) turns 0.1 about x, 0.2 about z and
// 0.3 about y.
template <class T, class F>
Matrix3T<T, F> EulerAngleT<T, F>::toMatrix3PitchRollYaw() const {
    return Matrix3(*this, AxisOrder::PitchRollYaw);
}

template <class T, class F>
Matrix3T<T, F> EulerAngleT<T, F>::toMatrix3YawRollPitch() const {
    return Matrix3(*this, AxisOrder::YawRollPitch);
}

template <class T, class F>
Matrix3T<T, F> EulerAngleT<T, F>::toMatrix3RollPitchYaw() const {
    return Matrix3(*this, AxisOrder::RollPitchYaw);
}

template <class T, class F>
Matrix3T<T, F> EulerAngleT<T, F>::toMatrix3RollYawPitch() const {
    return Matrix3(*this, AxisOrder::RollYawPitch);
}

template <class T, class F>
void EulerAngleT<T, F>::ToEulerAngle(EulerAngleT& out, const Quaternion& rotation) {
    out = EulerAngleT(rotation);
}

template <class T, class F>
void EulerAngleT<T, F>::ToEulerAngle(EulerAngleT& out, const Matrix3& rotation) {
    out = EulerAngleT(rotation);
}

// A round trip keeps the rotation but not always the numbers: (0.1, 2, 0.3) comes back as about
// (-3.04, 1.14, -2.84), because the middle angle cannot exceed pi/2.
template <class T, class F>
void EulerAngleT<T, F>::ToEulerAngleYawPitchRoll(EulerAngleT& out, const Matrix3& rotation) {
    out = EulerAngleT(rotation, AxisOrder::YawPitchRoll);
}

template <class T, class F>
void EulerAngleT<T, F>::ToEulerAnglePitchYawRoll(EulerAngleT& out, const Matrix3& rotation) {
    out = EulerAngleT(rotation, AxisOrder::PitchYawRoll);
}

template <class T, class F>
void EulerAngleT<T, F>::ToEulerAnglePitchRollYaw(EulerAngleT& out, const Matrix3& rotation) {
    out = EulerAngleT(rotation, AxisOrder::PitchRollYaw);
}

template <class T, class F>
void EulerAngleT<T, F>::ToEulerAngleYawRollPitch(EulerAngleT& out, const Matrix3& rotation) {
    out = EulerAngleT(rotation, AxisOrder::YawRollPitch);
}

template <class T, class F>
void EulerAngleT<T, F>::ToEulerAngleRollPitchYaw(EulerAngleT& out, const Matrix3& rotation) {
    out = EulerAngleT(rotation, AxisOrder::RollPitchYaw);
}

template <class T, class F>
void EulerAngleT<T, F>::ToEulerAngleRollYawPitch(EulerAngleT& out, const Matrix3& rotation) {
    out = EulerAngleT(rotation, AxisOrder::RollYawPitch);
}

// Numbers have the stream's default six significant digits, so the text does not restore the exact
// angles.
template <class T, class F>
std::string EulerAngleT<T, F>::toString() const {
    return detail::concatenate("(", yaw, ",", pitch, ",", roll, ")");
}

// The members defined in this source exist for these two component types only.
template struct EulerAngleT<double>;
template struct EulerAngleT<float>;

}  // namespace orvex::math::algebra

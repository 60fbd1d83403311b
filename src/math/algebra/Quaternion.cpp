/*
 * Converts rotations to quaternions and interpolates between them. Euler angles and look-at
 * directions first become a matrix, so they all pass through the matrix constructor, which picks
 * one of two solvers by the trace. That constructor expects a pure rotation: scale in the matrix
 * would spoil the square roots.
 */
#include "math/algebra/Quaternion.h"

#include <limits>

#include "math/Text.h"
#include "math/algebra/EulerAngle.h"
#include "math/algebra/Matrix3.h"

namespace orvex::math::algebra {
namespace {

// A matrix gives one component by a square root and the others by dividing by it, so that one has
// to be large.

template <class T>
QuaternionT<T> solveFromScalarPart(const Matrix3T<T>& m, T trace) {
    // For a rotation the trace is 4w² - 1, so `root` is 2w and `scale` is 1 / (4w). The identity
    // has trace 3, root 2 and w = 1.
    const T root = std::sqrt(trace + 1);
    const T scale = T(0.5) / root;
    return {(m(2, 1) - m(1, 2)) * scale, (m(0, 2) - m(2, 0)) * scale, (m(1, 0) - m(0, 1)) * scale,
            root / 2};
}

template <class T>
QuaternionT<T> solveFromLargestAxis(const Matrix3T<T>& m) {
    // The cyclic order x, y, z keeps the sign of the scalar part right for each choice of `i`. A
    // half turn about x has the diagonal (1, -1, -1): `i` is 0, `root` is 2 and the result is (1,
    // 0, 0, 0).
    constexpr int s_iNext[] = {1, 2, 0};
    int i = m(1, 1) > m(0, 0) ? 1 : 0;
    if (m(2, 2) > m(i, i)) {
        i = 2;
    }
    const int j = s_iNext[i];
    const int k = s_iNext[j];

    const T root = std::sqrt(m(i, i) - m(j, j) - m(k, k) + 1);
    const T scale = T(0.5) / root;
    Vector3T<T> axis;
    axis[i] = root / 2;
    axis[j] = (m(j, i) + m(i, j)) * scale;
    axis[k] = (m(k, i) + m(i, k)) * scale;
    return {axis.x, axis.y, axis.z, (m(k, j) - m(j, k)) * scale};
}

}  // namespace

template <class T, class F>
QuaternionT<T, F>::QuaternionT(const Matrix3& rotation) {
    const T trace = rotation(0, 0) + rotation(1, 1) + rotation(2, 2);
    *this = trace > 0 ? solveFromScalarPart(rotation, trace) : solveFromLargestAxis(rotation);
}

template <class T, class F>
QuaternionT<T, F>::QuaternionT(const EulerAngle& angles) : QuaternionT(Matrix3(angles)) {}

template <class T, class F>
Matrix3T<T, F> QuaternionT<T, F>::toMatrix3() const {
    return Matrix3(*this);
}

template <class T, class F>
EulerAngleT<T, F> QuaternionT<T, F>::toEulerAngle() const {
    return EulerAngle(*this);
}

template <class T, class F>
std::string QuaternionT<T, F>::toString() const {
    return detail::concatenate("(", x, ",", y, ",", z, ",", w, ")");
}

template <class T, class F>
void QuaternionT<T, F>::LookAt(QuaternionT& out, const Vector3& direction, const Vector3& up) {
    Matrix3 rotation;
    Matrix3::LookAt(rotation, direction, up);
    out = QuaternionT(rotation);
}

template <class T, class F>
void QuaternionT<T, F>::GetOrientationBetweenVectors(QuaternionT& out, const Vector3& a,
                                                     const Vector3& b) {
    // `root` is twice the cosine of half the angle. For opposite vectors it is 0, or NaN if
    // rounding takes the dot product below -1; the negated test catches both, and a half turn
    // about any perpendicular axis serves.
    const T root = std::sqrt(2 * (1 + a.dot(b)));
    const bool opposite = !(root > 0);
    const Vector3 axis = opposite ? a.prependicular() : a.cross(b) / root;
    out = {axis.x, axis.y, axis.z, opposite ? 0 : root / 2};
}

template <class T, class F>
void QuaternionT<T, F>::Slerp(QuaternionT& out, const QuaternionT& from, const QuaternionT& to, T t,
                              bool shortestPath) {
    // `q` and `-q` are the same rotation, so flipping the sign picks the shorter arc without
    // changing the end.
    const QuaternionT target = shortestPath && from.dot(to) < 0 ? -to : to;
    const T cosine = from.dot(target);
    if (std::abs(cosine) < 1 - std::numeric_limits<T>::epsilon()) {
        const T sine = std::sqrt(1 - cosine * cosine);
        const T arc = std::atan2(sine, cosine);
        const T scale = 1 / sine;
        out = from * (std::sin((1 - t) * arc) * scale) + target * (std::sin(t * arc) * scale);
        return;
    }

    // Both ends are the same orientation, so there is no arc to follow.
    const QuaternionT blend = from * (1 - t) + target * t;
    // Without `shortestPath`, `to` may be `-from`; the blend then vanishes at t = 0.5 and cannot
    // be normalized.
    out = blend.lengthSquared() == 0 ? from : blend.normalizeCopy();
}

template struct QuaternionT<double>;
template struct QuaternionT<float>;

}  // namespace orvex::math::algebra

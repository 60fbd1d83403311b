/*
 * Builds rotation matrices from quaternions, angle triples or a viewing direction, and inverts
 * general matrices by way of the adjugate.
 */
#include "math/algebra/Matrix3.h"

#include <cmath>

#include "math/algebra/Quaternion.h"

namespace orvex::math::algebra {
namespace {

// Taking the next two axes cyclically gives the right sign for all three: about y, u is z and v is
// x, so the positive sine lands in row x, column z. The row and column of `axis` itself stay as
// default-constructed.
template <class T>
Matrix3T<T> rotationAbout(int axis, T angle) {
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    Matrix3T<T> rotation;
    rotation(u, u) = rotation(v, v) = std::cos(angle);
    rotation(v, u) = std::sin(angle);
    rotation(u, v) = -rotation(v, u);
    return rotation;
}

}  // namespace

template <class T, class F>
Matrix3T<T, F>::Matrix3T(const Quaternion& rotation) {
    this->setAxes(rotation.getAxisX(), rotation.getAxisY(), rotation.getAxisZ());
}

template <class T, class F>
Matrix3T<T, F>::Matrix3T(const EulerAngle& angles, AxisOrder order) {
    const auto [first, second, third] = axesOf(order);
    *this = rotationAbout(first, angles.yaw) * rotationAbout(second, angles.pitch) *
            rotationAbout(third, angles.roll);
}

template <class T, class F>
T Matrix3T<T, F>::determinant() const {
    const Matrix3T& m = *this;
    return m(0, 0) * (m(1, 1) * m(2, 2) - m(2, 1) * m(1, 2)) +
           m(0, 1) * (m(1, 2) * m(2, 0) - m(2, 2) * m(1, 0)) +
           m(0, 2) * (m(1, 0) * m(2, 1) - m(2, 0) * m(1, 1));
}

// Each cross product is perpendicular to two of the axes, and its dot product with the third is
// the determinant.
template <class T, class F>
Matrix3T<T, F> Matrix3T<T, F>::adjugate() const {
    const Vector3 x = this->getAxisX();
    const Vector3 y = this->getAxisY();
    const Vector3 z = this->getAxisZ();
    Matrix3T cofactors;
    cofactors.setAxes(y.cross(z), z.cross(x), x.cross(y));
    return cofactors.transpose();
}

template <class T, class F>
Matrix3T<T, F>& Matrix3T<T, F>::inverse() {
    const T det = determinant();
    // A determinant within `EPSILON` of 0 gives the identity, which includes a uniform scale of
    // 0.004 (6.4e-8). For the diagonal 2, 4, 5 the determinant is 40 and the adjugate 20, 10, 8,
    // giving 0.5, 0.25, 0.2.
    return *this = nearlyZero(det) ? Base::Identity() : adjugate() * (1 / det);
}

template <class T, class F>
QuaternionT<T, F> Matrix3T<T, F>::toQuaternion() const {
    return Quaternion(*this);
}

// `direction` becomes the z axis unchanged, so it must have unit length. `up` may have another
// length but must not be parallel to it, or their cross product is zero and fixes no x axis.
template <class T, class F>
void Matrix3T<T, F>::LookAt(Matrix3T& out, const Vector3& direction, const Vector3& up) {
    const Vector3 x = up.cross(direction).normalizedCopy();
    out.setAxes(x, direction.cross(x).normalizedCopy(), direction);
}

template class Matrix3T<double>;
template class Matrix3T<float>;

}  // namespace orvex::math::algebra

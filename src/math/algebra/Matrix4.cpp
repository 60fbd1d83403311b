/*
 * Inverts 4x4 matrices and builds transforms, views and projections. The determinant and the
 * general inverse share one set of 2x2 minors, while the affine inverse works on the 3x3 block
 * alone. Both perspective builders reduce their field of view to two scales for a common helper,
 * and both inverse builders end in `undoTransform`. The static builders overwrite every element of
 * `out`, whatever it held.
 */
#include "math/algebra/Matrix4.h"

#include <type_traits>

#include "math/algebra/Quaternion.h"

namespace orvex::math::algebra {
namespace {

/// The 2x2 minors of the two left and the two right columns, gathered into vectors. The determinant
/// and every cofactor are short sums of these.
template <class T>
struct Minors {
    explicit Minors(const Matrix4T<T>& m)
        : left(m.getAxisX().cross(m.getAxisY())),
          right(m.getAxisZ().cross(m.getTranslation())),
          leftWithLastRow(m.getAxisX() * m(3, 1) - m.getAxisY() * m(3, 0)),
          rightWithLastRow(m.getAxisZ() * m(3, 3) - m.getTranslation() * m(3, 2)) {}

    // Laplace expansion by column pairs: each minor of the left pair meets the right pair's minor
    // from the two other rows.
    T determinant() const { return left.dot(rightWithLastRow) + right.dot(leftWithLastRow); }

    Vector3T<T> left;
    Vector3T<T> right;
    Vector3T<T> leftWithLastRow;
    Vector3T<T> rightWithLastRow;
};

template <class T>
void setRow(Matrix4T<T>& m, int row, const Vector3T<T>& xyz, T w) {
    m(row, 0) = xyz.x;
    m(row, 1) = xyz.y;
    m(row, 2) = xyz.z;
    m(row, 3) = w;
}

/// Rotates, then translates, then divides by `scale`.
template <class T>
Matrix4T<T> undoTransform(const Matrix3T<T>& rotation, const Vector3T<T>& translation,
                          const Vector3T<T>& scale) {
    // Multiplying every axis by the same vector, component by component, scales rows rather than
    // columns, so the division comes last. A scale of (2, 1, 1) halves only the x of the result.
    const Vector3T<T> shrink = Vector3T<T>::UnitScale() / scale;
    Matrix4T<T> m;
    m.setAxes(rotation.getAxisX() * shrink, rotation.getAxisY() * shrink,
              rotation.getAxisZ() * shrink);
    m.setTranslation(translation * shrink);
    return m;
}

template <class T>
Matrix4T<T> perspective(T scaleX, T scaleY, T near, T far) {
    // Starts from zero because (3, 3) must be 0: with -1 at (3, 2), w becomes -z, the distance
    // ahead of the camera. For near 1 and far 3 the depth row holds -2 and -3, so z = -1 gives -1
    // / 1 = -1 and z = -3 gives 3 / 3 = 1.
    Matrix4T<T> m = Matrix4T<T>::Zero();
    m.setScale({scaleX, scaleY, -(near + far) / (far - near)});
    m(2, 3) = far * -2 * near / (far - near);
    m(3, 2) = -1;
    return m;
}

}  // namespace

template <class T, class F>
T Matrix4T<T, F>::determinant() const {
    return Minors<T>(*this).determinant();
}

template <class T, class F>
Matrix4T<T, F>& Matrix4T<T, F>::inverse() {
    const Matrix4T& m = *this;
    const Minors<T> minors(m);
    const auto& [left, right, leftWithLastRow, rightWithLastRow] = minors;
    const Vector3 a = m.getAxisX();
    const Vector3 b = m.getAxisY();
    const Vector3 c = m.getAxisZ();
    const Vector3 d = m.getTranslation();

    // Each row is orthogonal to three columns of the matrix, and its product with the remaining
    // one is the determinant. `m` refers to `*this`, so nothing may be written back before all
    // four rows are done.
    Matrix4T adjugate;
    setRow(adjugate, 0, b.cross(rightWithLastRow) + right * m(3, 1), -b.dot(right));
    setRow(adjugate, 1, rightWithLastRow.cross(a) - right * m(3, 0), a.dot(right));
    setRow(adjugate, 2, d.cross(leftWithLastRow) + left * m(3, 3), -d.dot(left));
    setRow(adjugate, 3, leftWithLastRow.cross(c) - left * m(3, 2), c.dot(left));
    return *this = adjugate * (1 / minors.determinant());
}

template <class T, class F>
Matrix4T<T, F>& Matrix4T<T, F>::inverseAffine() {
    const Matrix3 linear = getRotation();
    const Matrix3 inverseLinear = linear.adjugate() * (1 / linear.determinant());
    setRotation(inverseLinear);
    // `setRotation` left the fourth column alone, so the old translation is still there to read.
    // Doubling followed by a move of 4 along x inverts to 0.5 and -2.
    this->_setColumn(3, -(inverseLinear * getTranslation()), (*this)(3, 3));
    return *this;
}

template <class T, class F>
bool Matrix4T<T, F>::isAffine() const {
    const Matrix4T& m = *this;
    return m(3, 0) == 0 && m(3, 1) == 0 && m(3, 2) == 0 && m(3, 3) == 1;
}

template <class T, class F>
Vector3T<T, F> Matrix4T<T, F>::getScale() const {
    const Matrix4T& m = *this;
    return {m(0, 0), m(1, 1), m(2, 2)};
}

template <class T, class F>
void Matrix4T<T, F>::setScale(const Vector3& scale) {
    for (int i = 0; i < 3; ++i) {
        (*this)(i, i) = scale[i];
    }
}

template <class T, class F>
Matrix3T<T, F> Matrix4T<T, F>::getRotation() const {
    Matrix3 rotation;
    rotation.setAxes(this->getAxisX(), this->getAxisY(), this->getAxisZ());
    return rotation;
}

template <class T, class F>
void Matrix4T<T, F>::setRotation(const Matrix3& rotation) {
    // Goes element by element because `setAxes` would also zero the first three elements of the
    // last row.
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            (*this)(row, column) = rotation(row, column);
        }
    }
}

template <class T, class F>
void Matrix4T<T, F>::BuildTransform(Matrix4T& out, const Vector3& position, const Matrix3& rotation,
                                    const Vector3& scale) {
    out.setAxes(rotation.getAxisX() * scale.x, rotation.getAxisY() * scale.y,
                rotation.getAxisZ() * scale.z);
    out.setTranslation(position);
}

template <class T, class F>
void Matrix4T<T, F>::BuildTransform(Matrix4T& out, const Vector3& position,
                                    const Quaternion& orientation, const Vector3& scale) {
    BuildTransform(out, position, Matrix3(orientation), scale);
}

template <class T, class F>
void Matrix4T<T, F>::BuildInverseTransform(Matrix4T& out, const Vector3& position,
                                           const Matrix3& rotation, const Vector3& scale) {
    // With no rotation, position (4, 0, 0) and scale 2, x comes back as x / 2 - 2, so 6 returns to
    // 1.
    const Matrix3 back = rotation.inverseCopy();
    out = undoTransform(back, back * -position, scale);
}

template <class T, class F>
void Matrix4T<T, F>::BuildInverseTransform(Matrix4T& out, const Vector3& position,
                                           const Quaternion& orientation, const Vector3& scale) {
    const Quaternion back = orientation.inverseCopy();
    out = undoTransform(Matrix3(back), back * -position, scale);
}

template <class T, class F>
void Matrix4T<T, F>::BuildLookAt(Matrix4T& out, const Vector3& eye, const Vector3& target,
                                 const Vector3& up) {
    Matrix3 frame;
    // The z axis points from the target back to the eye. The axes are orthonormal, so the
    // transpose is the inverse, and `frame * -eye` brings the eye to the origin. Seen from (0, 0,
    // 5) with y up, a target at the origin lands at z = -5.
    Matrix3::LookAt(frame, (eye - target).normalizedCopy(), up);
    frame.transpose();
    BuildTransform(out, frame * -eye, frame, Vector3::UnitScale());
}

template <class T, class F>
void Matrix4T<T, F>::BuildPerspectiveProjection(Matrix4T& out, T fovY, T aspect, T near, T far) {
    const T halfHeight = std::tan(fovY / 2);
    out = perspective(1 / (aspect * halfHeight), 1 / halfHeight, near, far);
}

template <class T, class F>
void Matrix4T<T, F>::BuildPerspectiveProjectionUsingFovX(Matrix4T& out, T fovX, T aspect, T near,
                                                         T far) {
    // Here the width is fixed and the height follows: 90 degrees and an aspect of 2 give scales 1
    // and 2, against 0.5 and 1 for the same angle as `fovY`.
    const T halfWidth = std::tan(fovX / 2);
    out = perspective(1 / halfWidth, aspect / halfWidth, near, far);
}

template <class T, class F>
void Matrix4T<T, F>::BuildOrthogonalProjection(Matrix4T& out, T width, T height, T near, T far) {
    // The identity's last row keeps w at 1, so size does not change with distance.
    out = Matrix4T();
    out.setScale({2 / width, 2 / height, -2 / (far - near)});
    out(2, 3) = -(near + far) / (far - near);
}

template class Matrix4T<double>;
template class Matrix4T<float>;

// Uniform blocks take a matrix as its bytes.
static_assert(std::is_trivially_copyable_v<Matrix4f> && sizeof(Matrix4f) == 16 * sizeof(float));

}  // namespace orvex::math::algebra

#pragma once

#include <cmath>

#include "math/Fwd.h"
#include "math/algebra/Matrix3.h"
#include "math/algebra/SquareMatrix.h"
#include "math/algebra/Vector4.h"

namespace orvex::math::algebra {

/// A transform or a projection. The translation is in elements 12, 13 and 14.
template <class T, class F>
class Matrix4T : public SquareMatrix<Matrix4T<T, F>, T, 4> {
    using Base = SquareMatrix<Matrix4T, T, 4>;

public:
    using Vector3 = Vector3T<T, F>;
    using Vector4 = Vector4T<T, F>;
    using Matrix3 = Matrix3T<T, F>;
    using Quaternion = QuaternionT<T, F>;

    /// The identity.
    constexpr Matrix4T() = default;

    /// The elements as they are written: row by row.
    constexpr Matrix4T(T m00, T m01, T m02, T m03, T m10, T m11, T m12, T m13, T m20, T m21, T m22,
                       T m23, T m30, T m31, T m32, T m33)
        : Base({m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33}) {}

    /// Changes precision. Narrow only a finished product: floats cannot hold world positions.
    template <class U>
    constexpr explicit Matrix4T(const Matrix4T<U>& other) {
        for (int i = 0; i < Base::ElementCount; ++i) {
            (*this)[i] = static_cast<T>(other[i]);
        }
    }

    using Base::operator*;
    constexpr Vector4 operator*(const Vector4& v) const {
        const T* m = this->data();
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
                m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
    }

    /// Transforms a point and divides by |w|, so that a point behind a camera is not mirrored.
    Vector3 operator*(const Vector3& point) const {
        const Vector4 projected = *this * Vector4(point, 1);
        return projected.xyz() * std::abs(1 / projected.w);
    }

    T determinant() const;

    /// The matrix must not be singular.
    Matrix4T& inverse();
    Matrix4T inverseCopy() const { return Matrix4T(*this).inverse(); }

    /// A cheaper inverse for an affine matrix. Leaves the last row alone.
    Matrix4T& inverseAffine();
    Matrix4T inverseAffineCopy() const { return Matrix4T(*this).inverseAffine(); }

    /// Whether the last row is exactly (0, 0, 0, 1).
    bool isAffine() const;

    constexpr Vector3 getTranslation() const { return this->_getColumn(3); }
    constexpr void setTranslation(const Vector3& translation) {
        this->_setColumn(3, translation, 1);
    }

    /// The diagonal, which is the scale only of a matrix that does not rotate.
    Vector3 getScale() const;
    void setScale(const Vector3& scale);

    /// The upper left 3x3 block, scale included.
    Matrix3 getRotation() const;
    void setRotation(const Matrix3& rotation);
    void extractMatrix3(Matrix3& out) const { out = getRotation(); }
    void pullMatrix3(const Matrix3& rotation) { setRotation(rotation); }

    /// Writes the matrix that scales, then rotates, then translates.
    static void BuildTransform(Matrix4T& out, const Vector3& position, const Matrix3& rotation,
                               const Vector3& scale);
    static void BuildTransform(Matrix4T& out, const Vector3& position,
                               const Quaternion& orientation, const Vector3& scale);

    /// Writes the inverse of what `BuildTransform` makes of the same arguments.
    static void BuildInverseTransform(Matrix4T& out, const Vector3& position,
                                      const Matrix3& rotation, const Vector3& scale);
    static void BuildInverseTransform(Matrix4T& out, const Vector3& position,
                                      const Quaternion& orientation, const Vector3& scale);

    /// Writes the view matrix of a viewer at `eye`, who sees `target` along -z.
    static void BuildLookAt(Matrix4T& out, const Vector3& eye, const Vector3& target,
                            const Vector3& up);

    /// The projections look along -z and map depth from -1 (near) to 1 (far). Fields of view are in
    /// radians; `aspect` is width over height.
    static void BuildPerspectiveProjection(Matrix4T& out, T fovY, T aspect, T near, T far);
    static void BuildPerspectiveProjectionUsingFovX(Matrix4T& out, T fovX, T aspect, T near, T far);
    static void BuildOrthogonalProjection(Matrix4T& out, T width, T height, T near, T far);
};

}  // namespace orvex::math::algebra

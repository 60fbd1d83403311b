/*
 * Reads the six planes of a view straight from the rows of its matrix, as sums and differences
 * with the last row, then scales each to a unit normal.
 */
#include "math/primitive/Frustum.h"

#include "math/algebra/Matrix4.h"

namespace orvex::math::primitive {

namespace {

template <class T>
PlaneT<T> normalizedPlane(const algebra::Vector4T<T>& coefficients) {
    // Scaling `d` along with the normal leaves the plane in place: (0, 0, 2, 6) becomes (0, 0, 1,
    // 3), still at z = -3.
    const auto unit = coefficients * (1 / coefficients.xyz().length());
    return {unit.xyz(), unit.w};
}

}  // namespace

template <class T, class F>
void FrustumT<T, F>::makeFrustumPlane(const algebra::Matrix4T<T, F>& viewProjection) {
    const auto row = [&m = viewProjection](int r) {
        return algebra::Vector4T<T>(m(r, 0), m(r, 1), m(r, 2), m(r, 3));
    };
    const auto x = row(0);
    const auto y = row(1);
    const auto z = row(2);
    const auto w = row(3);
    // A visible point has y <= w in clip space, so w - y is positive inside.
    planes[Top] = normalizedPlane(w - y);
    planes[Bottom] = normalizedPlane(w + y);
    planes[Left] = normalizedPlane(w + x);
    planes[Right] = normalizedPlane(w - x);
    planes[Near] = normalizedPlane(w + z);
    planes[Far] = normalizedPlane(w - z);
}

template struct FrustumT<double>;
template struct FrustumT<float>;

}  // namespace orvex::math::primitive

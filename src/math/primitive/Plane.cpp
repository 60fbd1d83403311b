/*
 * Sorts points and boxes by side of a plane, by handing both to the inline tests as a centre and a
 * reach.
 */
#include "math/primitive/Plane.h"

#include <cmath>

#include "math/Text.h"
#include "math/primitive/AxisAlignedBox.h"

namespace orvex::math::primitive {

template <class T, class F>
PlaneSide PlaneT<T, F>::checkSide(const Vector3& point) const {
    // A point at distance 0 is neither below -0 nor above 0, so the sphere test reports both
    // sides.
    const PlaneSide side = checkSide(point, T{0});
    return side == PlaneSide::BothSides ? PlaneSide::NoSide : side;
}

template <class T, class F>
PlaneSide PlaneT<T, F>::checkSide(const AxisAlignedBoxT<T, F>& box) const {
    // Both extreme boxes are caught before the subtraction below, which would overflow to infinity
    // for them.
    if (box == AxisAlignedBoxT<T, F>::Largest()) {
        return PlaneSide::BothSides;
    }
    if (box == AxisAlignedBoxT<T, F>::Smallest()) {
        return PlaneSide::NoSide;
    }
    return checkSide(box.getCenter(), (box.max - box.min) * T(0.5));
}

template <class T, class F>
std::string PlaneT<T, F>::toString() const {
    return detail::concatenate("(", normal, ",", d, ")");
}

template struct PlaneT<double>;
template struct PlaneT<float>;

}  // namespace orvex::math::primitive

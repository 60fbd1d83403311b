/*
 * Lists a box's corners, prints it, and bounds a rotated box by rotating those corners and
 * expanding an empty box over them.
 */
#include "math/primitive/AxisAlignedBox.h"

#include "math/Text.h"
#include "math/algebra/Quaternion.h"

namespace orvex::math::primitive {

template <class T, class F>
auto AxisAlignedBoxT<T, F>::getCorners() const -> std::array<Vector3, 8> {
    std::array<Vector3, 8> corners;
    for (unsigned i = 0; i < corners.size(); ++i) {
        corners[i] = {(i & 0b001 ? max : min).x, (i & 0b010 ? max : min).y,
                      (i & 0b100 ? max : min).z};
    }
    return corners;
}

template <class T, class F>
std::string AxisAlignedBoxT<T, F>::toString() const {
    return detail::concatenate("(", min, ",", max, ")");
}

template <class T, class F>
AxisAlignedBoxT<T, F> operator*(const algebra::QuaternionT<T, F>& rotation,
                                const AxisAlignedBoxT<T, F>& box) {
    // The loop would turn the empty box into a huge full one, as its corners mix both limits, and
    // rotating the largest box's corners could overflow.
    if (box.isEmpty() || box == AxisAlignedBoxT<T, F>::Largest()) {
        return box;
    }
    AxisAlignedBoxT<T, F> bounds;
    for (const auto& corner : box.getCorners()) {
        // The result can outgrow the box: a unit cube turned 45 degrees about z becomes about 1.41
        // wide in x and y.
        bounds.expand(rotation * corner);
    }
    return bounds;
}

template Box3d operator*(const Quaterniond&, const Box3d&);
template Box3f operator*(const Quaternionf&, const Box3f&);

template struct AxisAlignedBoxT<double>;
template struct AxisAlignedBoxT<float>;

}  // namespace orvex::math::primitive

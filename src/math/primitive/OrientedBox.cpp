/*
 * Finds the corners of a turned box by picking signs for its extents.
 */
#include "math/primitive/OrientedBox.h"

namespace orvex::math::primitive {

template <class T, class F>
auto OrientedBoxT<T, F>::getCorners() const -> std::array<Vector3, 8> {
    std::array<Vector3, 8> corners;
    for (unsigned i = 0; i < corners.size(); ++i) {
        // Bit 2 picks -z when set, so corner 0 has the signs (-1, -1, 1) and corner 4 (-1, -1,
        // -1).
        const Vector3 side(i & 0b001 ? 1 : -1, i & 0b010 ? 1 : -1, i & 0b100 ? -1 : 1);
        corners[i] = position + orientation * (center + side * extents);
    }
    return corners;
}

template struct OrientedBoxT<double>;
template struct OrientedBoxT<float>;

}  // namespace orvex::math::primitive

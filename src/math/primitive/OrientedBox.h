#pragma once

#include <array>
#include <limits>

#include "math/Fwd.h"
#include "math/algebra/Quaternion.h"
#include "math/algebra/Vector3.h"

namespace orvex::math::primitive {

/// The box `center` +- `extents`, turned by `orientation` and then moved to `position`.
template <class T, class F>
struct OrientedBoxT {
    using Vector3 = algebra::Vector3T<T, F>;
    using Quaternion = algebra::QuaternionT<T, F>;

    Vector3 center;
    Vector3 position;
    Quaternion orientation;
    Vector3 extents{1, 1, 1};

    constexpr OrientedBoxT() = default;
    OrientedBoxT(const Vector3& center, const Vector3& position,
                 const algebra::Matrix3T<T, F>& rotation, const Vector3& extents)
        : center(center), position(position), orientation(rotation), extents(extents) {}

    // Built from literal values, so constant in every unit: see `AxisAlignedBoxT`.
    static const OrientedBoxT& Smallest() {
        static constexpr OrientedBoxT value(Vector3(_lowest, _lowest, _lowest));
        return value;
    }

    static const OrientedBoxT& Largest() {
        static constexpr OrientedBoxT value(Vector3(_highest, _highest, _highest));
        return value;
    }

    static const OrientedBoxT& Zero() {
        static constexpr OrientedBoxT value(Vector3(0, 0, 0));
        return value;
    }

    /// The four corners on the +z side, then those on the -z side; x alternates fastest.
    std::array<Vector3, 8> getCorners() const;

    /// Compares the shape and its orientation, wherever `position` puts it.
    constexpr bool operator==(const OrientedBoxT& box) const {
        return center == box.center && orientation == box.orientation && extents == box.extents;
    }

    /// No ordering, like that of the vectors.
    constexpr bool operator<(const OrientedBoxT& box) const {
        return center < box.center && extents < box.extents;
    }

private:
    static constexpr T _highest = std::numeric_limits<T>::max();
    static constexpr T _lowest = std::numeric_limits<T>::lowest();

    constexpr explicit OrientedBoxT(const Vector3& all)
        : center(all), position(all), extents(all) {}
};

}  // namespace orvex::math::primitive

#pragma once

#include <array>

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
    Vector3 extents = Vector3::UnitScale();

    constexpr OrientedBoxT() = default;
    OrientedBoxT(const Vector3& center, const Vector3& position,
                 const algebra::Matrix3T<T, F>& rotation, const Vector3& extents)
        : center(center), position(position), orientation(rotation), extents(extents) {}

    static const OrientedBoxT& Smallest() {
        static const OrientedBoxT value(Vector3::Smallest());
        return value;
    }

    static const OrientedBoxT& Largest() {
        static const OrientedBoxT value(Vector3::Largest());
        return value;
    }

    static const OrientedBoxT& Zero() {
        static const OrientedBoxT value(Vector3::Zero());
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
    constexpr explicit OrientedBoxT(const Vector3& all)
        : center(all), position(all), extents(all) {}
};

}  // namespace orvex::math::primitive

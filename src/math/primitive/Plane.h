#pragma once

#include <cmath>
#include <string>

#include "math/Fwd.h"
#include "math/Printable.h"
#include "math/algebra/Vector3.h"

namespace orvex::math::primitive {

enum class PlaneSide {
    NoSide = 0,
    PositiveSide = 1,
    NegativeSide = 2,
    BothSides = 3,
};

/// A plane, whose `d` is read in two ways. Distances, sides and frusta take the plane to be `normal
/// . p + d = 0`. Rays, and the constructor from a point, take it to be `normal . p = d`, so that a
/// ray meets a copy of `ZUpPlane()` at the height `d`.
template <class T, class F>
struct PlaneT : Printable<PlaneT<T, F>> {
    using Vector3 = algebra::Vector3T<T, F>;

    T d = 0;
    Vector3 normal;

    constexpr PlaneT() = default;
    constexpr PlaneT(const Vector3& normal, T d) : d(d), normal(normal) {}
    constexpr PlaneT(const Vector3& point, const Vector3& normal)
        : d(point.dot(normal)), normal(normal) {}

    // Built from literal values, so constant in every unit: see `AxisAlignedBoxT`.
    /// The ground.
    static const PlaneT& ZUpPlane() {
        static constexpr PlaneT value(Vector3(0, 0, 1), T{0});
        return value;
    }

    /// Signed, and in multiples of the normal's length.
    constexpr T getDistance(const Vector3& point) const { return normal.dot(point) + d; }

    /// A point on the plane is on no side.
    PlaneSide checkSide(const Vector3& point) const;

    /// A sphere or a box that touches the plane is on both sides; the empty box is on none. The
    /// first two are here, where frustum tests of many volumes a frame inline them.
    PlaneSide checkSide(const Vector3& center, T radius) const {
        const T distance = getDistance(center);
        if (distance < -radius) {
            return PlaneSide::NegativeSide;
        }
        return distance > radius ? PlaneSide::PositiveSide : PlaneSide::BothSides;
    }
    PlaneSide checkSide(const Vector3& center, const Vector3& halfSize) const {
        const Vector3 reach = normal * halfSize;
        return checkSide(center, std::abs(reach.x) + std::abs(reach.y) + std::abs(reach.z));
    }
    PlaneSide checkSide(const AxisAlignedBoxT<T, F>& box) const;

    constexpr bool operator==(const PlaneT& plane) const {
        return normal == plane.normal && d == plane.d;
    }
    std::string toString() const;
};

}  // namespace orvex::math::primitive

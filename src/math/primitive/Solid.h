/*
 * Gives cones and cylinders one shared layout with the kind as a template argument, which makes
 * them distinct types that cannot be compared with each other. Equality looks at all five fields,
 * whereas ordering reduces a solid to a single sum.
 */
#pragma once

#include <string>

#include "math/Fwd.h"
#include "math/Printable.h"
#include "math/algebra/Quaternion.h"
#include "math/algebra/Vector3.h"

namespace orvex::math::primitive {

enum class SolidKind { Cone, Cylinder };

/// A solid of revolution: three dimensions and a placement.
template <SolidKind Kind, class T, class F>
struct SolidT : Printable<SolidT<Kind, T, F>> {
    using Vector3 = algebra::Vector3T<T, F>;
    using Quaternion = algebra::QuaternionT<T, F>;

    T dimension0 = 1;
    T dimension1 = 1;
    T dimension2 = 1;
    Vector3 position;
    Quaternion orientation;

    constexpr SolidT() = default;
    constexpr SolidT(T dimension0, T dimension1, T dimension2, const Vector3& position = {},
                     const Quaternion& orientation = {})
        : dimension0(dimension0),
          dimension1(dimension1),
          dimension2(dimension2),
          position(position),
          orientation(orientation) {}

    constexpr bool operator==(const SolidT& other) const {
        return dimension0 == other.dimension0 && dimension1 == other.dimension1 &&
               dimension2 == other.dimension2 && position == other.position &&
               orientation == other.orientation;
    }

    /// Orders by size plus distance from the origin.
    bool operator<(const SolidT& other) const { return _reach() < other._reach(); }
    std::string toString() const;

private:
    // Unequal solids can tie: dimensions 1, 1, 1 at distance 2 and dimensions 2, 2, 1 at the
    // origin both give 5. Neither is then less than the other, so an ordered set would keep just
    // one of them.
    T _reach() const { return dimension0 + dimension1 + dimension2 + position.length(); }
};

template <class T, class F = T>
using ConeT = SolidT<SolidKind::Cone, T, F>;

template <class T, class F = T>
using CylinderT = SolidT<SolidKind::Cylinder, T, F>;

}  // namespace orvex::math::primitive

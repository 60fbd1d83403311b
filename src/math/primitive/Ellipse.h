/*
 * Holds an ellipse in space, which is equal to another only if all four fields match, but is
 * ordered by a single sum.
 */
#pragma once

#include <string>

#include "math/Fwd.h"
#include "math/Printable.h"
#include "math/algebra/Vector3.h"

namespace orvex::math::primitive {

/// An ellipse with the radii `a` and `b`.
template <class T, class F>
struct EllipseT : Printable<EllipseT<T, F>> {
    using Vector3 = algebra::Vector3T<T, F>;

    T a = 1;
    T b = 1;
    Vector3 axis = Vector3::UnitY();
    Vector3 center;

    constexpr EllipseT() = default;
    constexpr EllipseT(T a, T b, const Vector3& axis = Vector3::UnitY(), const Vector3& center = {})
        : a(a), b(b), axis(axis), center(center) {}

    constexpr bool operator==(const EllipseT& other) const {
        return a == other.a && b == other.b && axis == other.axis && center == other.center;
    }

    /// Orders by size plus distance from the origin.
    bool operator<(const EllipseT& other) const { return _reach() < other._reach(); }
    std::string toString() const;

private:
    // Different ellipses can tie: radii 3 and 1 at the origin reach 4, as do radii 1 and 1 at
    // distance 2, so neither is less.
    T _reach() const { return a + b + center.length(); }
};

}  // namespace orvex::math::primitive

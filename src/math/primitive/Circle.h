#pragma once

#include <limits>
#include <string>

#include "math/Fwd.h"
#include "math/Printable.h"
#include "math/algebra/Vector2.h"

namespace orvex::math::primitive {

/// Everything within `radius` of a point of the plane or of space.
template <class T, class Point>
struct CircleT : Printable<CircleT<T, Point>> {
    Point center;
    T radius = 0;

    constexpr CircleT() = default;
    constexpr CircleT(const Point& center, T radius) : center(center), radius(radius) {}

    // Built from literal values, so constant in every unit: see `AxisAlignedBoxT`.
    /// Holds nothing.
    static const CircleT& Smallest() {
        static constexpr CircleT value(Point(), std::numeric_limits<T>::lowest());
        return value;
    }

    /// Holds everything.
    static const CircleT& Largest() {
        static constexpr CircleT value(Point(), std::numeric_limits<T>::max());
        return value;
    }

    constexpr bool operator==(const CircleT& circle) const {
        return center == circle.center && radius == circle.radius;
    }
    std::string toString() const;
};

}  // namespace orvex::math::primitive

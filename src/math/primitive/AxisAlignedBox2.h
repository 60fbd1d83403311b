#pragma once

#include <array>
#include <limits>
#include <string>

#include "math/Fwd.h"
#include "math/Printable.h"
#include "math/algebra/Vector2.h"

namespace orvex::math::primitive {

/// A box in the plane. Its edges belong to it, so boxes that touch intersect.
template <class T, class F>
struct AxisAlignedBox2T : Printable<AxisAlignedBox2T<T, F>> {
    using Vector2 = algebra::Vector2T<T, F>;

    Vector2 min{_highest, _highest};
    Vector2 max{_lowest, _lowest};

    /// The empty box, which any point expands.
    constexpr AxisAlignedBox2T() = default;
    constexpr AxisAlignedBox2T(const Vector2& min, const Vector2& max) : min(min), max(max) {}
    constexpr AxisAlignedBox2T(T minX, T minY, T maxX, T maxY) : min(minX, minY), max(maxX, maxY) {}

    // The shared boxes are built from the limits, not from the vector constants, and are constant
    // in every unit: see `AxisAlignedBoxT`.

    /// The empty box.
    static const AxisAlignedBox2T& Smallest() {
        static constexpr AxisAlignedBox2T value;
        return value;
    }

    /// The box that holds everything.
    static const AxisAlignedBox2T& Largest() {
        static constexpr AxisAlignedBox2T value(_lowest, _lowest, _highest, _highest);
        return value;
    }

    static const AxisAlignedBox2T& Zero() {
        static constexpr AxisAlignedBox2T value(0, 0, 0, 0);
        return value;
    }

    constexpr bool isEmpty() const { return min.x > max.x || min.y > max.y; }
    constexpr Vector2 getCenter() const { return (min + max) * T(0.5); }

    /// How far the box reaches from the origin; not from its own centre.
    T getRadius() const { return Vector2(max).ceil(min).ceil(-max).ceil(-min).length(); }

    constexpr bool contains(const Vector2& point) const {
        return contains(AxisAlignedBox2T(point, point));
    }
    constexpr bool contains(const AxisAlignedBox2T& box) const {
        return box.min.x >= min.x && max.x >= box.max.x && box.min.y >= min.y && max.y >= box.max.y;
    }

    constexpr bool intersect(const AxisAlignedBox2T& box) const {
        return intersect(box.min, box.max);
    }

    /// Against the box from `low` to `high`, in the higher of the two precisions.
    template <class U>
    constexpr bool intersect(const algebra::Vector2T<U>& low,
                             const algebra::Vector2T<U>& high) const {
        return high.x >= min.x && high.y >= min.y && max.x >= low.x && max.y >= low.y;
    }

    /// Counter-clockwise (y up) from `min`.
    constexpr std::array<Vector2, 4> getCorners() const {
        return {min, Vector2(max.x, min.y), max, Vector2(min.x, max.y)};
    }

    constexpr void expand(const Vector2& point) {
        min.floor(point);
        max.ceil(point);
    }
    constexpr void expand(const AxisAlignedBox2T& box) {
        if (!box.isEmpty()) {
            expand(box.min);
            expand(box.max);
        }
    }

    constexpr bool operator==(const AxisAlignedBox2T& box) const {
        return min == box.min && max == box.max;
    }
    std::string toString() const;

private:
    static constexpr T _highest = std::numeric_limits<T>::max();
    static constexpr T _lowest = std::numeric_limits<T>::lowest();
};

}  // namespace orvex::math::primitive

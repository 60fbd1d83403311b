#pragma once

#include <array>
#include <limits>
#include <string>

#include "math/Fwd.h"
#include "math/Printable.h"
#include "math/algebra/Vector3.h"

namespace orvex::math::primitive {

/// A box in space. Its faces belong to it, so boxes that touch intersect.
template <class T, class F>
struct AxisAlignedBoxT : Printable<AxisAlignedBoxT<T, F>> {
    using Vector3 = algebra::Vector3T<T, F>;

    Vector3 min{_highest, _highest, _highest};
    Vector3 max{_lowest, _lowest, _lowest};

    /// The empty box, which any point expands.
    constexpr AxisAlignedBoxT() = default;
    constexpr AxisAlignedBoxT(const Vector3& min, const Vector3& max) : min(min), max(max) {}
    constexpr AxisAlignedBoxT(T minX, T minY, T minZ, T maxX, T maxY, T maxZ)
        : min(minX, minY, minZ), max(maxX, maxY, maxZ) {}

    // The shared boxes are built from the limits, not from the vector constants, and are constant
    // in every unit: a unit that instantiates them before the vector constants' definitions may
    // otherwise see those as unknown and build its copy at run time, over the one that another unit
    // placed in read-only memory.

    /// The empty box.
    static const AxisAlignedBoxT& Smallest() {
        static constexpr AxisAlignedBoxT value;
        return value;
    }

    /// The box that holds everything.
    static const AxisAlignedBoxT& Largest() {
        static constexpr AxisAlignedBoxT value(_lowest, _lowest, _lowest, _highest, _highest,
                                               _highest);
        return value;
    }

    static const AxisAlignedBoxT& Zero() {
        static constexpr AxisAlignedBoxT value(0, 0, 0, 0, 0, 0);
        return value;
    }

    constexpr bool isEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    constexpr Vector3 getCenter() const { return (min + max) * T(0.5); }

    /// How far the box reaches from the origin; not from its own centre.
    T getRadius() const { return Vector3(max).ceil(min).ceil(-max).ceil(-min).length(); }

    constexpr bool contains(const Vector3& point) const {
        return contains(AxisAlignedBoxT(point, point));
    }
    constexpr bool contains(const AxisAlignedBoxT& box) const {
        return box.min.x >= min.x && max.x >= box.max.x && box.min.y >= min.y &&
               max.y >= box.max.y && box.min.z >= min.z && max.z >= box.max.z;
    }

    constexpr bool intersect(const AxisAlignedBoxT& box) const {
        return box.max.x >= min.x && max.x >= box.min.x && box.max.y >= min.y &&
               max.y >= box.min.y && box.max.z >= min.z && max.z >= box.min.z;
    }

    /// Bits 0, 1 and 2 of a corner's index say whether its x, y and z come from `max`.
    std::array<Vector3, 8> getCorners() const;

    constexpr void expand(const Vector3& point) {
        min.floor(point);
        max.ceil(point);
    }
    constexpr void expand(const AxisAlignedBoxT& box) {
        if (!box.isEmpty()) {
            expand(box.min);
            expand(box.max);
        }
    }

    constexpr bool operator==(const AxisAlignedBoxT& box) const {
        return min == box.min && max == box.max;
    }
    std::string toString() const;

private:
    static constexpr T _highest = std::numeric_limits<T>::max();
    static constexpr T _lowest = std::numeric_limits<T>::lowest();
};

/// The bounds of the rotated box.
template <class T, class F>
AxisAlignedBoxT<T, F> operator*(const algebra::QuaternionT<T, F>& rotation,
                                const AxisAlignedBoxT<T, F>& box);

}  // namespace orvex::math::primitive

#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "math/Fwd.h"
#include "math/Printable.h"
#include "math/algebra/Vector3.h"

namespace orvex::math::intersection {

/// The points `origin + t * direction`. The direction may have any length but zero.
template <class T, class F>
struct RayT : Printable<RayT<T, F>> {
    using Vector2 = algebra::Vector2T<T, F>;
    using Vector3 = algebra::Vector3T<T, F>;

    Vector3 origin;
    Vector3 direction;

    /// Derived from `direction`; the largest finite value stands in for 1 / 0.
    Vector3 inverseDirection;

    /// For picking: the screen point that the ray was cast through, the area around it that counts
    /// as touched, and the far distance of the lens.
    Vector2 screenPoint;
    Vector2 screenAreaMin;
    Vector2 screenAreaMax;
    double farDistance = 0;

    /// Derived from `direction`: for x, y and z whether it is negative, then whether it is not.
    std::array<std::int32_t, 6> sign{};

    RayT() { updateRayProperties(); }
    RayT(const Vector3& origin, const Vector3& direction) : origin(origin), direction(direction) {
        updateRayProperties();
    }

    /// To be called after a change of `direction`.
    void updateRayProperties();

    constexpr Vector3 getPoint(T t) const { return origin + direction * t; }

    constexpr bool operator==(const RayT& ray) const {
        return origin == ray.origin && direction == ray.direction;
    }
    std::string toString() const;
};

}  // namespace orvex::math::intersection

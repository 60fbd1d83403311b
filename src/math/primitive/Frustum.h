#pragma once

#include <array>

#include "math/Fwd.h"
#include "math/primitive/Plane.h"

namespace orvex::math::primitive {

/// What a camera sees: six planes whose unit normals point inwards.
template <class T, class F>
struct FrustumT {
    enum PlaneIndex { Top, Bottom, Left, Right, Near, Far, PlaneCount };

    std::array<PlaneT<T, F>, PlaneCount> planes;

    /// Takes the planes of the volume that `viewProjection` maps into the clip cube.
    void makeFrustumPlane(const algebra::Matrix4T<T, F>& viewProjection);

    bool operator==(const FrustumT&) const = default;
};

}  // namespace orvex::math::primitive

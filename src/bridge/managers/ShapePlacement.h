#pragma once

#include <orvex/maps/Coordinates.h>

#include "math/algebra/EulerAngle.h"
#include "math/algebra/Quaternion.h"
#include "math/algebra/Vector3.h"
#include "public_api/values/OXCoordConverter.h"

namespace orvex::bridge {

/// Where a shape stands and how it is turned, between the host's terms and the engine's.
struct ShapePlacement {
    /// Web Mercator metres, at height 0.
    static math::Vector3d toPosition(const maps::MapPoint& place) {
        const math::Vector2d metres = OXCoordConverter::to3857(place);
        return {metres.x, metres.y, 0};
    }

    static maps::MapPoint toMapPoint(const math::Vector3d& position) {
        return OXCoordConverter::toMapPoint(position.x, position.y);
    }

    /// A turn by `angle` radians about the vertical.
    static math::Quaterniond toOrientation(double angle) {
        return math::EulerAngled(0, 0, angle).toQuaternion();
    }

    /// From -pi to pi.
    static double toAngle(const math::Quaterniond& orientation) {
        return orientation.toEulerAngle().roll;
    }
};

}  // namespace orvex::bridge

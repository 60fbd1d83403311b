#pragma once

#include <cstdint>

#include "math/algebra/Vector3.h"

namespace orvex::app::api {

/// A pin that a request asks for.
struct PanoramaMarkerData {
    enum Type : std::int32_t { PanTilt = 0, Position = 1 };

    std::int32_t markerType = PanTilt;  ///< `Position`, or any other value for `PanTilt`.
    double pan = 0;                     ///< Radians, clockwise from north.
    double tilt = 0;                    ///< Radians, positive below the horizon.
    math::Vector3d position;            ///< Web Mercator metres, for `Position`.
};

}  // namespace orvex::app::api

#pragma once

#include "math/algebra/Vector2.h"

namespace orvex::math::coords {

/// The semi-major axis of WGS 84, which is also the radius of the Web Mercator sphere, in metres.
inline constexpr double EARTH_RADIUS = 6378137.0;
inline constexpr double INVERSE_EARTH_RADIUS = 1 / EARTH_RADIUS;

/// A position on WGS 84, in radians, with its conversions to and from the two projections in use.
/// No conversion checks or clamps its input.
struct GeoCoords2 {
    double longitude = 0;
    double latitude = 0;

    constexpr GeoCoords2() = default;
    constexpr GeoCoords2(double longitude, double latitude)
        : longitude(longitude), latitude(latitude) {}

    /// Web Mercator (EPSG:3857) metres: the engine's world coordinates.
    Vector2d to3857() const;
    void from3857(const Vector2d& point);

    /// Easting and northing in metres on the Transverse Mercator grid EPSG:5181. Exact to well
    /// under a millimetre within a few degrees of its meridian, 127 degrees east.
    Vector2d to5181() const;
    void from5181(const Vector2d& point);

    constexpr Vector2d toDegreeLonLat() const { return Vector2d(longitude, latitude) * RadToDeg; }
};

}  // namespace orvex::math::coords

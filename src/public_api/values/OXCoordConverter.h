#pragma once

#include <orvex/maps/CoordConverter.h>

#include "math/algebra/Vector2.h"

namespace orvex::bridge {

/// The framework's own coordinate arithmetic. It checks nothing, and runs on any thread.
class OXCoordConverter : public maps::OXCoordConverterProtocol {
public:
    using CartesianCoordinate = maps::CartesianCoordinate;
    using GeoCoordinate = maps::GeoCoordinate;

    /// Degrees to the engine's Web Mercator metres.
    static math::Vector2d to3857(double longitude, double latitude);
    static math::Vector2d to3857(const maps::MapPoint& point);

    /// Web Mercator metres to (longitude, latitude) in degrees.
    static math::Vector2d to4326(double x, double y);
    static maps::MapPoint toMapPoint(double x, double y);

    /// Degrees to WTM metres.
    static math::Vector2d to5181(double longitude, double latitude);

    CartesianCoordinate fromWGS84ToWTM(GeoCoordinate wgs) const override;
    CartesianCoordinate fromWGS84ToWNubra(GeoCoordinate wgs) const override;
    CartesianCoordinate fromWGS84ToOrvex(GeoCoordinate wgs) const override;

    GeoCoordinate fromWTMToWGS84(CartesianCoordinate wtm) const override;
    CartesianCoordinate fromWTMToWNubra(CartesianCoordinate wtm) const override;
    CartesianCoordinate fromWTMToOrvex(CartesianCoordinate wtm) const override;

    GeoCoordinate fromWNubraToWGS84(CartesianCoordinate wnubra) const override;
    CartesianCoordinate fromWNubraToWTM(CartesianCoordinate wnubra) const override;
    CartesianCoordinate fromWNubraToOrvex(CartesianCoordinate wnubra) const override;

    GeoCoordinate fromOrvexToWGS84(CartesianCoordinate orvex) const override;
    CartesianCoordinate fromOrvexToWTM(CartesianCoordinate orvex) const override;
    CartesianCoordinate fromOrvexToWNubra(CartesianCoordinate orvex) const override;
};

}  // namespace orvex::bridge

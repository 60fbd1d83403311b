#pragma once

// Positions on the earth. These are plain values, for any thread. Nothing here checks its input.

#include <optional>
#include <vector>

namespace orvex::maps {

/// WGS 84, in degrees.
struct GeoCoordinate {
    double longitude = 0;
    double latitude = 0;

    bool operator==(const GeoCoordinate&) const = default;
};

/// A position in one of the planar systems of `MapCoordConverter`.
struct CartesianCoordinate {
    double x = 0;  ///< Easting.
    double y = 0;  ///< Northing.

    bool operator==(const CartesianCoordinate&) const = default;
};

/// A place on the map.
class MapPoint {
public:
    /// A point without a coordinate. It reads as (0, 0), but equals only others like it.
    MapPoint() = default;

    /// In degrees.
    MapPoint(double longitude, double latitude) : _coordinate({longitude, latitude}) {}

    /// In degrees.
    explicit MapPoint(const GeoCoordinate& coordinate) : _coordinate(coordinate) {}

    bool operator==(const MapPoint&) const = default;

    /// In degrees.
    GeoCoordinate wgsCoord() const { return _coordinate.value_or(GeoCoordinate()); }
    void setWgsCoord(const GeoCoordinate& coordinate) { _coordinate = coordinate; }

    /// The same as assignment.
    void setValueFrom(const MapPoint& other) { *this = other; }

private:
    std::optional<GeoCoordinate> _coordinate;
};

/// An area between two meridians and two parallels. Its corners are kept as given, even where they
/// are the wrong way round, and the 180th meridian gets no special treatment.
class AreaRect {
public:
    /// Keeps copies of the two corners.
    AreaRect(const MapPoint& southWest, const MapPoint& northEast)
        : _southWest(southWest), _northEast(northEast) {}

    /// The smallest area that holds all the points. That of no points is inside out.
    explicit AreaRect(const std::vector<MapPoint>& points);

    bool operator==(const AreaRect&) const = default;

    /// The smallest area that holds both.
    static AreaRect unionOf(const AreaRect& a, const AreaRect& b);

    /// Half-way between the corners, in degrees.
    MapPoint center() const;

    /// The corner of the least longitude and latitude.
    const MapPoint& southWest() const { return _southWest; }
    void setSouthWest(const MapPoint& corner) { _southWest = corner; }

    /// The corner of the greatest.
    const MapPoint& northEast() const { return _northEast; }
    void setNorthEast(const MapPoint& corner) { _northEast = corner; }

private:
    MapPoint _southWest;
    MapPoint _northEast;
};

/// Converts between the coordinate systems that the framework knows. It needs no engine.
///  - WGS84: longitude and latitude in degrees.
///  - WTM: the Transverse Mercator grid EPSG:5181, in metres.
///  - WNubra: WTM times 2.5.
///  - Orvex: Web Mercator, EPSG:3857, in metres. It is the plane in which maps are drawn.
///
/// Each function converts one coordinate with the converter that `CoordConverter` has registered at
/// the time of the call, and needs nothing else. Any thread.
class MapCoordConverter {
public:
    static CartesianCoordinate fromWGS84ToWTM(GeoCoordinate wgs);
    static CartesianCoordinate fromWGS84ToWNubra(GeoCoordinate wgs);
    static CartesianCoordinate fromWGS84ToOrvex(GeoCoordinate wgs);

    static GeoCoordinate fromWTMToWGS84(CartesianCoordinate wtm);
    static CartesianCoordinate fromWTMToWNubra(CartesianCoordinate wtm);
    static CartesianCoordinate fromWTMToOrvex(CartesianCoordinate wtm);

    static GeoCoordinate fromWNubraToWGS84(CartesianCoordinate wnubra);
    static CartesianCoordinate fromWNubraToWTM(CartesianCoordinate wnubra);
    static CartesianCoordinate fromWNubraToOrvex(CartesianCoordinate wnubra);

    static GeoCoordinate fromOrvexToWGS84(CartesianCoordinate orvex);
    static CartesianCoordinate fromOrvexToWTM(CartesianCoordinate orvex);
    static CartesianCoordinate fromOrvexToWNubra(CartesianCoordinate orvex);
};

}  // namespace orvex::maps

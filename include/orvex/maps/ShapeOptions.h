#pragma once

// What a shape is made from. Plain values: a layer copies them when it is given them.

#include <orvex/maps/Coordinates.h>
#include <orvex/maps/ShapeGeometry.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvex::maps {

namespace detail {

template <class Polygons>
bool AnyPolygonIsWhole(const Polygons& polygons) {
    return std::ranges::any_of(polygons,
                               [](const auto& p) { return p.exteriorRing().size() >= 3; });
}

template <class Polylines>
bool AnyPolylineIsWhole(const Polylines& polylines) {
    return std::ranges::any_of(polylines, [](const auto& p) { return p.line().size() >= 2; });
}

}  // namespace detail

/// Polygons drawn around a base position, which the shape can then be moved by.
struct PolygonShapeOptions {
    /// Without one, the layer makes one.
    std::optional<std::string> shapeID;
    /// The id of a registered `PolygonStyleSet`.
    std::string styleID;
    /// The order of drawing within the layer; higher is later.
    std::int64_t zOrder = 0;
    MapPoint basePosition;
    std::vector<Polygon> polygons;

    /// Whether one polygon at least has three points in its outer ring.
    bool isValid() const { return detail::AnyPolygonIsWhole(polygons); }
};

/// Polygons whose points are places.
struct MapPolygonShapeOptions {
    std::optional<std::string> shapeID;
    std::string styleID;
    std::int64_t zOrder = 0;
    std::vector<MapPolygon> polygons;

    bool isValid() const { return detail::AnyPolygonIsWhole(polygons); }
};

/// Polylines drawn around a base position.
struct PolylineShapeOptions {
    std::optional<std::string> shapeID;
    /// The id of a registered `PolylineStyleSet`.
    std::string styleID;
    std::int64_t zOrder = 0;
    MapPoint basePosition;
    std::vector<Polyline> polylines;

    /// Whether one line at least has two points.
    bool isValid() const { return detail::AnyPolylineIsWhole(polylines); }
};

/// Polylines whose points are places.
struct MapPolylineShapeOptions {
    std::optional<std::string> shapeID;
    std::string styleID;
    std::int64_t zOrder = 0;
    std::vector<MapPolyline> polylines;

    bool isValid() const { return detail::AnyPolylineIsWhole(polylines); }
};

}  // namespace orvex::maps

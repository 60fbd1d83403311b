#pragma once

// The outlines of the host's polygons and polylines, and helpers that make them. Plain values, for
// any thread. Nothing here checks its input: shape options decide what they accept. Where memory
// is too short, a constructor or a copy throws `std::bad_alloc`, having changed nothing;
// `Primitives` answers no points then.

#include <orvex/maps/Coordinates.h>
#include <orvex/maps/Types.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace orvex::maps {

/// One polygon of a shape: an outer ring and holes in it. The rings need not be closed.
///
/// With `Point`s (`Polygon`), each point is an offset from the shape's base position, written as a
/// place near longitude 0, latitude 0: x is degrees of longitude, y degrees of latitude.
/// `Primitives` makes offsets in this form. With `MapPoint`s (`MapPolygon`), points are places.
template <class PointType>
class BasicPolygon {
public:
    using Ring = std::vector<PointType>;

    /// `styleIndex` picks a style of the set that the shape names.
    BasicPolygon(Ring exteriorRing, std::optional<std::vector<Ring>> holes,
                 std::uint64_t styleIndex)
        : _exteriorRing(std::move(exteriorRing)),
          _holes(std::move(holes)),
          _styleIndex(styleIndex) {}

    /// With no hole, or with one.
    static BasicPolygon withHole(Ring exteriorRing, std::optional<Ring> hole,
                                 std::uint64_t styleIndex) {
        std::optional<std::vector<Ring>> holes;
        if (hole) {
            holes.emplace().push_back(std::move(*hole));
        }
        return BasicPolygon(std::move(exteriorRing), std::move(holes), styleIndex);
    }

    const Ring& exteriorRing() const { return _exteriorRing; }
    const std::optional<std::vector<Ring>>& holes() const { return _holes; }
    std::uint64_t styleIndex() const { return _styleIndex; }

private:
    Ring _exteriorRing;
    std::optional<std::vector<Ring>> _holes;
    std::uint64_t _styleIndex;
};

/// One line of a shape, in drawing order. Its points are read as a polygon's are.
template <class PointType>
class BasicPolyline {
public:
    BasicPolyline(std::vector<PointType> line, std::uint64_t styleIndex)
        : _line(std::move(line)), _styleIndex(styleIndex) {}

    const std::vector<PointType>& line() const { return _line; }
    std::uint64_t styleIndex() const { return _styleIndex; }

private:
    std::vector<PointType> _line;
    std::uint64_t _styleIndex;
};

using Polygon = BasicPolygon<Point>;
using MapPolygon = BasicPolygon<MapPoint>;
using Polyline = BasicPolyline<Point>;
using MapPolyline = BasicPolyline<MapPoint>;

/// Outlines of circles, rectangles and curves, and distances on the ground. Lengths are metres.
///
/// The forms without a centre give offsets for `Polygon` and `Polyline`, worked out as at the
/// equator. Those with a centre give places, and keep the size on the ground at the centre's
/// latitude. A point without a coordinate counts as (0, 0). Where memory is too short for the
/// points, a call answers none, with one error line.
class Primitives {
public:
    Primitives() = delete;

    /// Along a great circle of a sphere of 6378137 m.
    static double distance(const MapPoint& p1, const MapPoint& p2);

    /// `numPoints` points, the first due east of the centre, counter-clockwise unless `cw`; then
    /// the first again. Empty for fewer than one point.
    static std::vector<Point> getCirclePoints(double radius, std::int64_t numPoints, bool cw);
    static std::vector<MapPoint> getCirclePoints(double radius, std::int64_t numPoints, bool cw,
                                                 const MapPoint& center);

    /// The north-west corner, then clockwise or counter-clockwise round, then that corner again.
    static std::vector<Point> getRectanglePoints(double width, double height, bool cw);
    static std::vector<MapPoint> getRectanglePoints(double width, double height, bool cw,
                                                    const MapPoint& center);

    /// An arc from one place to the other, bulging by half their distance to the right, or to the
    /// left with `isLeft`, with a point about every 1200 m. Places 1200 m apart or closer are
    /// joined straight, as are places whose distance is not finite.
    static std::vector<MapPoint> getCurvePoints(const MapPoint& startPoint,
                                                const MapPoint& endPoint, bool isLeft);
};

}  // namespace orvex::maps

/*
 * Builds the point lists of circles, rectangles and curves, and measures the distance between two
 * places. Circles and rectangles are laid out in metres around a centre and turned into degrees by
 * one shared helper, then answered as plain offsets or as map places, depending on the overload.
 * Curves are worked out on projected coordinates and converted back point by point. The entry
 * points that build lists run inside `detail::AnswerOr` with an empty list as the fallback, and
 * nothing is kept between calls.
 */
#include <orvex/maps/ShapeGeometry.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "public_api/values/ShortOfMemory.h"

namespace orvex::maps {

namespace {

constexpr double kRadius = 6378137.0;
constexpr double kDeg = 0.017453292519943295;
constexpr double kRad = 57.29577951308232;
constexpr double kPi = 3.141592653589793;
constexpr double kFullCircle = 360.0;
/// A curve gets a point about every this many Web Mercator metres.
constexpr double kCurveStep = 1200.0;
/// How far a curve's middle lies from the straight line, as a share of its length.
constexpr double kBulge = 0.5;

/// The place `east` and `north` metres from `center`, which keeps its size on the ground there.
GeoCoordinate Offset(const GeoCoordinate& center, double east, double north) {
    // A degree of longitude shrinks with the cosine of the latitude, so the same metres span more
    // degrees away from the equator: 111319.49 m east is 1 degree at latitude 0, but 2 degrees at
    // latitude 60, where the cosine is 0.5.
    const double longitude = (east / kRadius * 180.0) / (std::cos(center.latitude * kDeg) * kPi);
    const double latitude = north / kRadius * kRad;
    return {center.longitude + longitude, center.latitude + latitude};
}

std::vector<GeoCoordinate> Circle(double radius, std::int64_t numPoints, bool cw,
                                  const GeoCoordinate& center) {
    // Keeps a zero count out of the division below, and makes sure that there is a first point to
    // close the ring with.
    if (numPoints <= 0) {
        return {};
    }
    double step = kFullCircle / static_cast<double>(numPoints);
    // Angles start due east and grow towards north, so 4 points run east, north, west, south and
    // east again; the negative step gives east, south, west, north, east.
    if (cw) {
        step = -step;
    }
    std::vector<GeoCoordinate> points;
    // More points than a vector can hold are as short of memory as those that it cannot find.
    if (static_cast<std::uint64_t>(numPoints) >= points.max_size()) {
        // `reserve` would throw `std::length_error` for such a count, which is another exception;
        // the `>=` above leaves room for the closing point.
        throw std::bad_alloc();
    }
    points.reserve(static_cast<std::size_t>(numPoints) + 1);
    for (std::int64_t i = 0; i < numPoints; ++i) {
        const double angle = static_cast<double>(i) * step * kDeg;
        points.push_back(Offset(center, std::cos(angle) * radius, std::sin(angle) * radius));
    }
    points.push_back(points.front());
    return points;
}

std::vector<GeoCoordinate> Rectangle(double width, double height, bool cw,
                                     const GeoCoordinate& center) {
    // One corner is converted and then mirrored, so opposite sides span the same degrees. A width
    // of 200 and a height of 100 put it 100 m east and 50 m north of the centre.
    const GeoCoordinate corner = Offset(center, width * 0.5, height * 0.5);
    const double halfLongitude = corner.longitude - center.longitude;
    const double halfLatitude = corner.latitude - center.latitude;
    const GeoCoordinate northWest{center.longitude - halfLongitude, center.latitude + halfLatitude};
    const GeoCoordinate northEast{center.longitude + halfLongitude, center.latitude + halfLatitude};
    const GeoCoordinate southEast{center.longitude + halfLongitude, center.latitude - halfLatitude};
    const GeoCoordinate southWest{center.longitude - halfLongitude, center.latitude - halfLatitude};
    // Both orders start and end at the north-west corner: five points for four corners.
    if (cw) {
        return {northWest, northEast, southEast, southWest, northWest};
    }
    return {northWest, southWest, southEast, northEast, northWest};
}

std::vector<Point> ToOffsets(const std::vector<GeoCoordinate>& places) {
    std::vector<Point> offsets;
    offsets.reserve(places.size());
    for (const auto& place : places) {
        // Longitude goes first and latitude second, in degrees and not in metres.
        offsets.push_back({place.longitude, place.latitude});
    }
    return offsets;
}

std::vector<MapPoint> ToPlaces(const std::vector<GeoCoordinate>& coordinates) {
    return {coordinates.begin(), coordinates.end()};
}

}  // namespace

double Primitives::distance(const MapPoint& p1, const MapPoint& p2) {
    const GeoCoordinate a = p1.wgsCoord();
    const GeoCoordinate b = p2.wgsCoord();
    // The haversine formula on a sphere: two places one degree of latitude apart on the same
    // meridian come out at 111319.49 m.
    const double halfLatitude = std::sin((b.latitude - a.latitude) * kDeg * 0.5);
    const double halfLongitude = std::sin((b.longitude - a.longitude) * kDeg * 0.5);
    // Rounding can take it just past 1 for places opposite each other.
    const double h = std::clamp(halfLatitude * halfLatitude + std::cos(a.latitude * kDeg) *
                                                                  std::cos(b.latitude * kDeg) *
                                                                  halfLongitude * halfLongitude,
                                0.0, 1.0);
    // This is half the angle between the places as seen from the sphere's centre, hence the
    // doubling below.
    const double c = std::atan2(std::sqrt(h), std::sqrt(1 - h));
    return (c + c) * kRadius;
}

std::vector<Point> Primitives::getCirclePoints(double radius, std::int64_t numPoints, bool cw) {
    return detail::AnswerOr(
        "getCirclePoints", [&] { return ToOffsets(Circle(radius, numPoints, cw, {})); },
        std::vector<Point>{});
}

std::vector<MapPoint> Primitives::getCirclePoints(double radius, std::int64_t numPoints, bool cw,
                                                  const MapPoint& center) {
    return detail::AnswerOr(
        "getCirclePoints",
        [&] { return ToPlaces(Circle(radius, numPoints, cw, center.wgsCoord())); },
        std::vector<MapPoint>{});
}

std::vector<Point> Primitives::getRectanglePoints(double width, double height, bool cw) {
    return detail::AnswerOr(
        "getRectanglePoints", [&] { return ToOffsets(Rectangle(width, height, cw, {})); },
        std::vector<Point>{});
}

std::vector<MapPoint> Primitives::getRectanglePoints(double width, double height, bool cw,
                                                     const MapPoint& center) {
    return detail::AnswerOr(
        "getRectanglePoints",
        [&] { return ToPlaces(Rectangle(width, height, cw, center.wgsCoord())); },
        std::vector<MapPoint>{});
}

namespace {

std::vector<MapPoint> Curve(const MapPoint& startPoint, const MapPoint& endPoint, bool isLeft) {
    const CartesianCoordinate p0 = MapCoordConverter::fromWGS84ToOrvex(startPoint.wgsCoord());
    const CartesianCoordinate p1 = MapCoordConverter::fromWGS84ToOrvex(endPoint.wgsCoord());
    const double dx = p1.x - p0.x;
    const double dy = p1.y - p0.y;
    const double d = std::sqrt(dy * dy + dx * dx);
    // Two ends at the same spot make this infinite, so they get the two-point answer below, as
    // does a distance of up to 1200.
    const double step = kCurveStep / d;
    // Not finite where an end lies at a pole: the points would never reach the other end.
    if (!std::isfinite(d) || step >= 1.0) {
        return {MapPoint(startPoint.wgsCoord()), MapPoint(endPoint.wgsCoord())};
    }
    const double nx = dx / d;
    const double ny = dy / d;
    // The control point of a quadratic Bezier curve lies this far off the middle of the straight
    // line, and the curve itself reaches half as far: for d = 4800 that is 2400 and 1200. Along
    // +x, `isLeft` puts it on the +y side.
    const double h = isLeft ? -kBulge * d : kBulge * d;
    const double qx = (p0.x + p1.x) * 0.5 + ny * h;
    const double qy = (p0.y + p1.y) * 0.5 - h * nx;

    std::vector<MapPoint> points;
    // With d = 4800 the step is 0.25, so t takes 0, 0.25, 0.5 and 0.75, and the end added after
    // the loop is the fifth point.
    for (double t = 0; t < 1.0; t += step) {
        const double u = 1 - t;
        const double b = 2 * t * u;
        const double x = u * u * p0.x + (b * qx + t * t * p1.x);
        const double y = p0.y * u * u + (qy * b + p1.y * t * t);
        points.emplace_back(MapCoordConverter::fromOrvexToWGS84({x, y}));
    }
    // Taken from the input rather than from t = 1, so that the curve ends exactly at the given
    // place.
    points.emplace_back(endPoint.wgsCoord());
    return points;
}

}  // namespace

std::vector<MapPoint> Primitives::getCurvePoints(const MapPoint& startPoint,
                                                 const MapPoint& endPoint, bool isLeft) {
    return detail::AnswerOr(
        "getCurvePoints", [&] { return Curve(startPoint, endPoint, isLeft); },
        std::vector<MapPoint>{});
}

}  // namespace orvex::maps

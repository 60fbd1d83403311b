/*
 * Computes map rectangles and their centres, and passes coordinate conversions on to the
 * registered CoordConverter. Building a rectangle from points depends on that converter, as the
 * extremes are found in Orvex coordinates and then turned back to WGS84. Joining two rectangles
 * and finding a centre work on the WGS84 values directly and need no conversion.
 */
#include <orvex/maps/Coordinates.h>

#include <orvex/maps/CoordConverter.h>

#include <algorithm>

namespace orvex::maps {

namespace {

/// Beyond every place on the map, in metres.
constexpr double kFarAway = 99999999.0;

}  // namespace

AreaRect::AreaRect(const std::vector<MapPoint>& points) {
    // The bounds start inverted, the least far too high and the most far too low, so the first
    // point replaces both. Points converted to (10, 40) and (30, 20) give least (10, 20) and most
    // (30, 40), corners that match neither point.
    CartesianCoordinate least{kFarAway, kFarAway};
    CartesianCoordinate most{-kFarAway, -kFarAway};
    for (const MapPoint& point : points) {
        const auto [x, y] = MapCoordConverter::fromWGS84ToOrvex(point.wgsCoord());
        least = {std::min(least.x, x), std::min(least.y, y)};
        most = {std::max(most.x, x), std::max(most.y, y)};
    }
    _southWest.setWgsCoord(MapCoordConverter::fromOrvexToWGS84(least));
    _northEast.setWgsCoord(MapCoordConverter::fromOrvexToWGS84(most));
}

// Smallest rectangle holding both, including any gap between them. Corners (126, 36)-(127, 37) and
// (126.5, 35)-(128, 36.5) give (126, 35)-(128, 37).
AreaRect AreaRect::unionOf(const AreaRect& a, const AreaRect& b) {
    const auto [westA, southA] = a.southWest().wgsCoord();
    const auto [eastA, northA] = a.northEast().wgsCoord();
    const auto [westB, southB] = b.southWest().wgsCoord();
    const auto [eastB, northB] = b.northEast().wgsCoord();
    return {MapPoint(std::min(westA, westB), std::min(southA, southB)),
            MapPoint(std::max(eastA, eastB), std::max(northA, northB))};
}

MapPoint AreaRect::center() const {
    const auto [west, south] = _southWest.wgsCoord();
    const auto [east, north] = _northEast.wgsCoord();
    // Half the span is added to the lower edge: west 126 and east 128 give 127.
    return {west + (east - west) / 2, south + (north - south) / 2};
}

// This and the conversions below fetch the registered converter on every call and keep no
// reference to it.
CartesianCoordinate MapCoordConverter::fromWGS84ToWTM(GeoCoordinate wgs) {
    return CoordConverter::registered().fromWGS84ToWTM(wgs);
}

CartesianCoordinate MapCoordConverter::fromWGS84ToWNubra(GeoCoordinate wgs) {
    return CoordConverter::registered().fromWGS84ToWNubra(wgs);
}

CartesianCoordinate MapCoordConverter::fromWGS84ToOrvex(GeoCoordinate wgs) {
    return CoordConverter::registered().fromWGS84ToOrvex(wgs);
}

GeoCoordinate MapCoordConverter::fromWTMToWGS84(CartesianCoordinate wtm) {
    return CoordConverter::registered().fromWTMToWGS84(wtm);
}

CartesianCoordinate MapCoordConverter::fromWTMToWNubra(CartesianCoordinate wtm) {
    return CoordConverter::registered().fromWTMToWNubra(wtm);
}

CartesianCoordinate MapCoordConverter::fromWTMToOrvex(CartesianCoordinate wtm) {
    return CoordConverter::registered().fromWTMToOrvex(wtm);
}

GeoCoordinate MapCoordConverter::fromWNubraToWGS84(CartesianCoordinate wnubra) {
    return CoordConverter::registered().fromWNubraToWGS84(wnubra);
}

CartesianCoordinate MapCoordConverter::fromWNubraToWTM(CartesianCoordinate wnubra) {
    return CoordConverter::registered().fromWNubraToWTM(wnubra);
}

CartesianCoordinate MapCoordConverter::fromWNubraToOrvex(CartesianCoordinate wnubra) {
    return CoordConverter::registered().fromWNubraToOrvex(wnubra);
}

GeoCoordinate MapCoordConverter::fromOrvexToWGS84(CartesianCoordinate orvex) {
    return CoordConverter::registered().fromOrvexToWGS84(orvex);
}

CartesianCoordinate MapCoordConverter::fromOrvexToWTM(CartesianCoordinate orvex) {
    return CoordConverter::registered().fromOrvexToWTM(orvex);
}

CartesianCoordinate MapCoordConverter::fromOrvexToWNubra(CartesianCoordinate orvex) {
    return CoordConverter::registered().fromOrvexToWNubra(orvex);
}

}  // namespace orvex::maps

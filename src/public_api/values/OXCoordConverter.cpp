/*
 * Converts points between degrees of longitude and latitude, Web Mercator metres, WTM and WNubra.
 * A change of projection passes through a `GeoCoords2`, which one of the `From` helpers fills and
 * which is then read back in the target system. WTM and WNubra differ by a scale alone, so WNubra
 * is reached, and left, by way of WTM. The overrides wrap the static functions and the helpers in
 * the public types, and keep no state between calls.
 */
#include "public_api/values/OXCoordConverter.h"

#include "math/coords/GeoCoords2.h"

namespace orvex::bridge {

using maps::CartesianCoordinate;
using maps::GeoCoordinate;
using math::Vector2d;
using math::coords::GeoCoords2;

namespace {

// WTM (198084, 451902) becomes WNubra (495210, 1129755), and `kWTMPerWNubra` takes it back: the
// factors are reciprocals, so neither can change without the other.
constexpr double kWNubraPerWTM = 2.5;
constexpr double kWTMPerWNubra = 0.4;

// Longitude comes first, as in the pairs that `to4326` answers; both are plain doubles, so swapped
// arguments would still compile. The product with `DegToRad` is needed because `GeoCoords2` is
// built from radians.
GeoCoords2 FromDegrees(double longitude, double latitude) {
    return {longitude * math::DegToRad, latitude * math::DegToRad};
}

GeoCoords2 FromOrvex(CartesianCoordinate orvex) {
    GeoCoords2 coords;
    coords.from3857({orvex.x, orvex.y});
    return coords;
}

GeoCoords2 FromWTM(CartesianCoordinate wtm) {
    GeoCoords2 coords;
    coords.from5181({wtm.x, wtm.y});
    return coords;
}

CartesianCoordinate AsCartesian(const Vector2d& metres) {
    return {metres.x, metres.y};
}

GeoCoordinate AsGeo(const Vector2d& degrees) {
    return {degrees.x, degrees.y};
}

}  // namespace

Vector2d OXCoordConverter::to3857(double longitude, double latitude) {
    return FromDegrees(longitude, latitude).to3857();
}

Vector2d OXCoordConverter::to3857(const maps::MapPoint& point) {
    const GeoCoordinate wgs = point.wgsCoord();
    return to3857(wgs.longitude, wgs.latitude);
}

Vector2d OXCoordConverter::to4326(double x, double y) {
    return FromOrvex({x, y}).toDegreeLonLat();
}

maps::MapPoint OXCoordConverter::toMapPoint(double x, double y) {
    return maps::MapPoint(AsGeo(to4326(x, y)));
}

Vector2d OXCoordConverter::to5181(double longitude, double latitude) {
    return FromDegrees(longitude, latitude).to5181();
}

CartesianCoordinate OXCoordConverter::fromWGS84ToWTM(GeoCoordinate wgs) const {
    return AsCartesian(to5181(wgs.longitude, wgs.latitude));
}

CartesianCoordinate OXCoordConverter::fromWGS84ToWNubra(GeoCoordinate wgs) const {
    return fromWTMToWNubra(fromWGS84ToWTM(wgs));
}

CartesianCoordinate OXCoordConverter::fromWGS84ToOrvex(GeoCoordinate wgs) const {
    return AsCartesian(to3857(wgs.longitude, wgs.latitude));
}

GeoCoordinate OXCoordConverter::fromWTMToWGS84(CartesianCoordinate wtm) const {
    return AsGeo(FromWTM(wtm).toDegreeLonLat());
}

CartesianCoordinate OXCoordConverter::fromWTMToWNubra(CartesianCoordinate wtm) const {
    return {wtm.x * kWNubraPerWTM, wtm.y * kWNubraPerWTM};
}

CartesianCoordinate OXCoordConverter::fromWTMToOrvex(CartesianCoordinate wtm) const {
    return AsCartesian(FromWTM(wtm).to3857());
}

GeoCoordinate OXCoordConverter::fromWNubraToWGS84(CartesianCoordinate wnubra) const {
    return fromWTMToWGS84(fromWNubraToWTM(wnubra));
}

CartesianCoordinate OXCoordConverter::fromWNubraToWTM(CartesianCoordinate wnubra) const {
    return {wnubra.x * kWTMPerWNubra, wnubra.y * kWTMPerWNubra};
}

CartesianCoordinate OXCoordConverter::fromWNubraToOrvex(CartesianCoordinate wnubra) const {
    return fromWTMToOrvex(fromWNubraToWTM(wnubra));
}

GeoCoordinate OXCoordConverter::fromOrvexToWGS84(CartesianCoordinate orvex) const {
    return AsGeo(to4326(orvex.x, orvex.y));
}

CartesianCoordinate OXCoordConverter::fromOrvexToWTM(CartesianCoordinate orvex) const {
    return AsCartesian(FromOrvex(orvex).to5181());
}

// Takes three steps: to degrees, from there to WTM, then the scale. `fromOrvexToWTM` instead reads
// WTM straight from one `GeoCoords2`, so the two may differ by rounding.
CartesianCoordinate OXCoordConverter::fromOrvexToWNubra(CartesianCoordinate orvex) const {
    return fromWGS84ToWNubra(fromOrvexToWGS84(orvex));
}

}  // namespace orvex::bridge

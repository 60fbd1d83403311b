/*
 * Converts between geographic radians and two planar grids. The Web Mercator pair is a closed
 * formula on a sphere, whereas the Transverse Mercator pair works on the ellipsoid with truncated
 * series. The latter starts from the length of the meridian: the forward direction computes it
 * from the latitude, and the inverse recovers a latitude from it by iteration. Both then evaluate
 * the radii of curvature at that latitude and add corrections for the distance from the central
 * meridian.
 */
#include "math/coords/GeoCoords2.h"

#include <cmath>

namespace orvex::math::coords {
namespace {

// The ellipsoid.
constexpr double kInverseFlattening = 298.257223563;
constexpr double a = EARTH_RADIUS;
// This is a(1 - f) with f = 1 / kInverseFlattening, about 6356752.314 m.
constexpr double b = a * (kInverseFlattening - 1) / kInverseFlattening;
constexpr double kEccentricitySquared = (a * a - b * b) / (a * a);
constexpr double kSecondEccentricitySquared = (a * a - b * b) / (b * b);
constexpr double kMeridianRadiusAtEquator = a * (1 - kEccentricitySquared);

// The grid: the latitude and the longitude of its origin, and the coordinates given to that.
constexpr double base1 = 38 * DegToRad;
constexpr double base2 = 127 * DegToRad;
// Added to every easting, so points up to 200 km west of the central meridian keep a positive
// coordinate.
constexpr double kFalseEasting = 200000;
constexpr double kFalseNorthing = 500000;

constexpr int kFootpointIterations = 5;

/// `c0 + c1 x + c2 x^2 + ...`
template <class... Higher>
constexpr double polynomial([[maybe_unused]] double x, double c0, Higher... higher) {
    // Horner's scheme by recursion: polynomial(2, 1, 3, 5) is 1 + 2 * (3 + 2 * 5) = 27. The branch
    // must be `if constexpr`, since a call with no coefficients left would not compile.
    if constexpr (sizeof...(higher) == 0) {
        return c0;
    } else {
        return c0 + x * polynomial(x, higher...);
    }
}

/// The length of a meridian from the equator to `latitude`.
double meridianArc(double latitude) {
    // The third flattening, about 0.00168. The series below stop at its fifth power, and leading
    // zeros in a coefficient list skip the lower powers.
    constexpr double n = (a - b) / (a + b);
    constexpr double a0 = a * polynomial(n, 1, -1, 5.0 / 4, -5.0 / 4, 81.0 / 64, -81.0 / 64);
    constexpr double a2 = -3 * a / 2 * polynomial(n, 0, 1, -1, 7.0 / 8, -7.0 / 8, 55.0 / 64);
    constexpr double a4 = 15 * a / 16 * polynomial(n, 0, 0, 1, -1, 3.0 / 4, -3.0 / 4);
    constexpr double a6 = -35 * a / 48 * polynomial(n, 0, 0, 0, 1, -1, 11.0 / 16);
    constexpr double a8 = 315 * a / 512 * polynomial(n, 0, 0, 0, 0, 1, -1);
    // Takes radians. At the equator every term is 0, and at a pole the sines vanish, which leaves
    // a0 * pi / 2.
    return a0 * latitude + a2 * std::sin(2 * latitude) + a4 * std::sin(4 * latitude) +
           a6 * std::sin(6 * latitude) + a8 * std::sin(8 * latitude);
}

/// The ellipsoid at one latitude, in the terms of the Transverse Mercator series.
struct Parallel {
    explicit Parallel(double latitude) : sine(std::sin(latitude)), cosine(std::cos(latitude)) {
        // At the equator w is 1, so the two radii become a and kMeridianRadiusAtEquator; towards
        // the poles w shrinks and both grow.
        const double w = std::sqrt(1 - kEccentricitySquared * sine * sine);
        // Grows without bound towards a pole, where the series cannot be used.
        tangent = sine / cosine;
        etaSquared = kSecondEccentricitySquared * cosine * cosine;
        primeVerticalRadius = a / w;
        meridianRadius = kMeridianRadiusAtEquator / (w * w * w);
    }

    double sine;
    double cosine;
    double tangent;
    double etaSquared;
    double primeVerticalRadius;
    double meridianRadius;
};

/// The latitude at which the meridian has the length `arc`, by Newton's method.
double footpointLatitude(double arc) {
    // The first guess treats the meridian as a circle with the equator's radius of curvature.
    double latitude = arc / kMeridianRadiusAtEquator;
    for (int i = 0; i < kFootpointIterations; ++i) {
        // The derivative of the arc length by latitude is the meridian radius, hence the divisor.
        // The number of steps is fixed, with no test for convergence.
        latitude += (arc - meridianArc(latitude)) / Parallel(latitude).meridianRadius;
    }
    return latitude;
}

}  // namespace

Vector2d GeoCoords2::to3857() const {
    // At the equator this is log(tan(pi / 4)) = 0. Towards the poles the logarithm diverges, so
    // the latitude must lie strictly between them.
    return Vector2d(longitude, std::log(std::tan(latitude / 2 + PI_OVER_4))) * EARTH_RADIUS;
}

void GeoCoords2::from3857(const Vector2d& point) {
    longitude = point.x * INVERSE_EARTH_RADIUS;
    // For y = 0, exp gives 1 and atan pi / 4, so the latitude is 0. Longitude is only scaled,
    // never wrapped.
    latitude = 2 * std::atan(std::exp(point.y * INVERSE_EARTH_RADIUS)) - PI_OVER_2;
}

// Both directions are power series in the distance from the central meridian. Each coefficient is a
// polynomial in eta^2 (`e`) whose own coefficients are polynomials in tan^2 (`t`).

Vector2d GeoCoords2::to5181() const {
    const Parallel at(latitude);
    const double t = at.tangent * at.tangent;
    const double e = at.etaSquared;

    const double n4 = polynomial(e, 5 - t, 9, 4);
    const double n6 = polynomial(e, polynomial(t, 61, -58, 1), 270 - 330 * t, 445 - 680 * t,
                                 324 - 600 * t, 88 - 192 * t);
    // The highest coefficients, here and in e7, leave out eta^2, which is at most about 0.0067.
    const double n8 = polynomial(t, 1385, -3111, 543, -1);
    const double e3 = 1 - t + e;
    const double e5 = polynomial(e, polynomial(t, 5, -18, 1), 14 - 58 * t, 13 - 64 * t, 4 - 25 * t);
    const double e7 = polynomial(t, 61, -479, 179, -1);

    // The longitude difference is not wrapped, so it must be given on the same turn as base2.
    const double u = (longitude - base2) * at.cosine;
    const double east = u * polynomial(u * u, 1, e3 / 6, e5 / 120, e7 / 5040);
    const double north = at.tangent * polynomial(u * u, 0, 0.5, n4 / 24, n6 / 720, n8 / 40320);
    // At the grid's origin the two arcs cancel and u is 0, so the result is exactly (200000,
    // 500000).
    const double northOnMeridian = meridianArc(latitude) - meridianArc(base1) + kFalseNorthing;
    return Vector2d(kFalseEasting, northOnMeridian) +
           Vector2d(east, north) * at.primeVerticalRadius;
}

void GeoCoords2::from5181(const Vector2d& point) {
    // Undoes the false northing to get an arc from the equator. The footpoint is the latitude on
    // the central meridian with this northing.
    const double footpoint = footpointLatitude(meridianArc(base1) + (point.y - kFalseNorthing));
    const Parallel at(footpoint);
    const double t = at.tangent * at.tangent;
    const double e = at.etaSquared;

    const double l4 = polynomial(e, 5 + 3 * t, 1 - 9 * t, -4);
    const double l6 = polynomial(e, polynomial(t, 61, 90, 45), polynomial(t, 46, -252, -90),
                                 polynomial(t, -3, -66, 225), 100 + 84 * t, 88 - 192 * t);
    const double l8 = polynomial(t, 1385, 3633, 4095, 1575);
    const double g3 = 1 + 2 * t + e;
    const double g5 = polynomial(e, polynomial(t, 5, 28, 24), 6 + 8 * t, -3 + 4 * t, -4 + 24 * t);
    const double g7 = polynomial(t, 61, 662, 1320, 720);

    const double u = (point.x - kFalseEasting) / at.primeVerticalRadius;
    // Off the central meridian the true latitude lies nearer the equator than the footpoint, so
    // this amount is subtracted below. The tangent gives it the right sign in the southern
    // hemisphere.
    const double south = at.tangent * polynomial(u * u, 0, 0.5, -l4 / 24, l6 / 720, -l8 / 40320);
    const double east = u * polynomial(u * u, 1, -g3 / 6, g5 / 120, -g7 / 5040);
    // `south` is in units of the prime vertical radius; the ratio of radii turns it into an angle
    // along the meridian.
    latitude = footpoint - south * at.primeVerticalRadius / at.meridianRadius;
    longitude = base2 + east / at.cosine;
}

}  // namespace orvex::math::coords

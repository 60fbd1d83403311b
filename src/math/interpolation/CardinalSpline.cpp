/*
 * Draws a smooth curve through given points by Hermite interpolation between neighbours. Tangents
 * are derived from the points and the tension in a separate step, which must run before the first
 * evaluation and again after either input changes.
 */
#include "math/interpolation/CardinalSpline.h"

#include <algorithm>
#include <stdexcept>

#include "math/interpolation/Hermite.h"

namespace orvex::math::interpolation {

namespace {

constexpr std::size_t kLeastPointCount = 4;

template <class T>
algebra::Vector2T<T> tangentAlong(const algebra::Vector2T<T>& chord, T tension) {
    // In the plane the tangent's length is the tension itself.
    return chord.normalizedCopy() * tension;
}

template <class T>
algebra::Vector3T<T> tangentAlong(const algebra::Vector3T<T>& chord, T tension) {
    // In space the length is inverse to the tension: 4 gives 0.5. A tension of 0 must not be used.
    return chord.normalizedCopy() * (2 / tension);
}

}  // namespace

template <class T, class Point>
void CardinalSplineT<T, Point>::build() {
    if (points.size() < kLeastPointCount) {
        throw std::logic_error("need four points or more..");
    }
    const std::size_t last = points.size() - 1;
    tangents.resize(points.size());
    for (std::size_t i = 0; i <= last; ++i) {
        // Inner points use the chord between their two neighbours; the first and last use their
        // only adjoining segment.
        const Point chord = points[std::min(i + 1, last)] - points[i == 0 ? 0 : i - 1];
        tangents[i] = tangentAlong(chord, tension);
    }
}

template <class T, class Point>
Point CardinalSplineT<T, Point>::getInterplatedPoint(std::uint32_t segment, T t) const {
    using Basis = HermiteT<T>;
    // Valid segments run from 0 to the point count minus 2; beyond that, or without built
    // tangents, `at` throws std::out_of_range.
    const std::size_t next = std::size_t{segment} + 1;
    return points.at(segment) * Basis::h1(t) + points.at(next) * Basis::h2(t) +
           tangents.at(segment) * Basis::h3(t) + tangents.at(next) * Basis::h4(t);
}

template struct CardinalSplineT<double, Vector2d>;
template struct CardinalSplineT<float, Vector2f>;
template struct CardinalSplineT<double, Vector3d>;
template struct CardinalSplineT<float, Vector3f>;

}  // namespace orvex::math::interpolation

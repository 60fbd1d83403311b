#pragma once

namespace orvex::math::interpolation {

/// The cubic Hermite basis: the weights of a segment's start point, end point, start tangent and
/// end tangent.
template <class T>
struct HermiteT {
    static constexpr T h1(T t) { return 2 * t * t * t - 3 * t * t + 1; }
    static constexpr T h2(T t) { return 3 * t * t - 2 * t * t * t; }
    static constexpr T h3(T t) { return t * t * t - 2 * t * t + t; }
    static constexpr T h4(T t) { return t * t * t - t * t; }
};

}  // namespace orvex::math::interpolation

#pragma once

#include <cstdint>
#include <span>

namespace orvex::math::interpolation {

/// The weights of a quadratic Bezier curve's three points at one parameter.
template <class T, class F = T>
struct BezierCoefficients2T {
    T b1 = 0;  ///< Of the end point.
    T b2 = 0;  ///< Of the control point.
    T b3 = 0;  ///< Of the start point.

    /// The weights at `parameter`, which runs from 0 at the start to 1 at the end.
    static constexpr BezierCoefficients2T C(double parameter) {
        const auto t = static_cast<T>(parameter);
        return {t * t, (t + t) * (1 - t), (1 - t) * (1 - t)};
    }

    static constexpr BezierCoefficients2T GetCoefficient(T t) { return C(t); }

    static const BezierCoefficients2T& ZeroCoefficient();
    static const BezierCoefficients2T& OneCoefficient();

    /// Ready-made weights for `count` evenly spread points between the ends; never more than 20.
    /// Throws `std::out_of_range` for a negative count.
    static std::span<const BezierCoefficients2T> GetCoefficients(std::int32_t count);

    bool operator==(const BezierCoefficients2T&) const = default;
};

}  // namespace orvex::math::interpolation

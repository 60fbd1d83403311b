/*
 * Blends a start, a control and an end point with weights that are either passed in, for instance
 * from the ready-made table, or computed from a parameter.
 */
#pragma once

#include "math/algebra/Vector2.h"
#include "math/interpolation/BezierCoefficients2.h"

namespace orvex::math::interpolation {

/// Points of a quadratic Bezier curve.
template <class T, class F = T>
struct BezierSpline2T {
    using Vector2 = algebra::Vector2T<T, F>;
    using Weights = BezierCoefficients2T<T, F>;

    // Numbered from the end point backwards: at t = 0, B1 is 0 and B3 is 1.
    static constexpr T B1(T t) { return Weights::C(t).b1; }
    static constexpr T B2(T t) { return Weights::C(t).b2; }
    static constexpr T B3(T t) { return Weights::C(t).b3; }

    static constexpr Vector2 GetPoint(const Vector2& start, const Vector2& control,
                                      const Vector2& end, const Weights& weights) {
        // At t = 0.5 the weights are 0.25, 0.5 and 0.25.
        return start * weights.b3 + control * weights.b2 + end * weights.b1;
    }

    static constexpr Vector2 GetPoint(const Vector2& start, const Vector2& control,
                                      const Vector2& end, T t) {
        return GetPoint(start, control, end, Weights::C(t));
    }
};

}  // namespace orvex::math::interpolation

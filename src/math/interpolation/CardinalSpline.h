#pragma once

#include <cstdint>
#include <vector>

#include "math/algebra/Vector2.h"
#include "math/algebra/Vector3.h"

namespace orvex::math::interpolation {

/// A smooth curve through points. Fill `points`, then `build`.
///
/// Each tangent runs along the chord between its point's neighbours. Its length is `tension` in the
/// plane, and `2 / tension` in space.
template <class T, class Point>
struct CardinalSplineT {
    std::vector<Point> points;
    std::vector<Point> tangents;
    T tension = 1;

    /// Computes the tangents anew. Throws `std::logic_error` for fewer than four points.
    void build();

    /// The point at `t`, from 0 to 1, on the way from point `segment` to the next. Throws
    /// `std::out_of_range` when there is no such segment.
    Point getInterplatedPoint(std::uint32_t segment, T t) const;
};

template <class T>
using CardinalSpline2T = CardinalSplineT<T, algebra::Vector2T<T>>;

template <class T, class F = T>
using CardinalSpline3T = CardinalSplineT<T, algebra::Vector3T<T, F>>;

}  // namespace orvex::math::interpolation

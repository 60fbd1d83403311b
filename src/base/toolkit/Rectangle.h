#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "base/toolkit/Point.h"

namespace orvex::base::toolkit {

/// An axis-aligned rectangle; (x, y) is the corner with the smallest coordinates. The default is
/// the unit square, not `Zero()`. Viewports and screens use this one; geometry uses the other
/// `RectangleT`, in `math/primitive/Rectangle.h`.
template <class T>
struct RectangleT {
    constexpr RectangleT() = default;
    constexpr RectangleT(T x, T y, T width, T height) : x(x), y(y), width(width), height(height) {}

    /// Compares bits: 0.0 and -0.0 differ.
    bool operator==(const RectangleT& other) const {
        return std::memcmp(this, &other, sizeof other) == 0;
    }

    constexpr T getMaxSideLength() const { return height > width ? height : width; }

    double getDiagonalLength() const {
        using Square = std::conditional_t<std::is_integral_v<T>, double, T>;
        return std::sqrt(static_cast<double>(Square(width) * width + Square(height) * height));
    }

    constexpr PointT<float> getCenterPoint() const {
        return {static_cast<float>(x) + static_cast<float>(width) * 0.5f,
                static_cast<float>(y) + static_cast<float>(height) * 0.5f};
    }

    /// Whether the point is strictly inside: all four edges are outside.
    constexpr bool containPoint(const PointT<T>& point) const {
        return _contains(Edge(point.x), Edge(point.y));
    }
    template <class Real>
    constexpr bool containPoint(const math::algebra::Vector2T<Real, Real>& point) const {
        return _contains(point.x, point.y);
    }

    static const RectangleT _Zero;
    static constexpr const RectangleT& Zero() { return _Zero; }

    T x = 0;
    T y = 0;
    T width = 1;
    T height = 1;

private:
    /// Wide enough for the far edge of any integer rectangle.
    using Edge = std::conditional_t<std::is_integral_v<T>, std::int64_t, T>;

    template <class Coordinate>
    constexpr bool _contains(Coordinate px, Coordinate py) const {
        return Coordinate(x) < px && px < Coordinate(Edge(x) + width) && Coordinate(y) < py &&
               py < Coordinate(Edge(y) + height);
    }
};

template <class T>
constexpr RectangleT<T> RectangleT<T>::_Zero{0, 0, 0, 0};

using RectangleI = RectangleT<int>;
using RectangleF = RectangleT<float>;

}  // namespace orvex::base::toolkit

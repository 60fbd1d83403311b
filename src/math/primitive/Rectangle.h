#pragma once

#include <string>

#include "math/Fwd.h"
#include "math/Printable.h"

namespace orvex::math::primitive {

/// A rectangle by its least corner and its size. Compares exactly. The rectangle of screens and
/// viewports is the other `RectangleT`, in `base/toolkit/Rectangle.h`.
template <class T, class F>
struct RectangleT : Printable<RectangleT<T, F>> {
    T x = 0;
    T y = 0;
    T width = 0;
    T height = 0;

    constexpr RectangleT() = default;
    constexpr RectangleT(T x, T y, T width, T height) : x(x), y(y), width(width), height(height) {}

    constexpr bool operator==(const RectangleT& other) const {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
    std::string toString() const;
};

}  // namespace orvex::math::primitive

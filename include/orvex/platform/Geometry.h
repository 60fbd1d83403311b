#pragma once

// Places and extents on the screen. All are in points, with y growing downwards; a point is
// `Screen::scale` pixels wide: one pixel on a screen of scale 1, two on a screen of scale 2. What
// maps draw by a style is sized in half-points instead, half a point each: half a pixel on a screen
// of scale 1, one pixel on a screen of scale 2.

namespace orvex::platform {

struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point&) const = default;

    constexpr Point operator+(const Point& other) const { return {x + other.x, y + other.y}; }
    constexpr Point operator-(const Point& other) const { return {x - other.x, y - other.y}; }
    constexpr Point operator*(double factor) const { return {x * factor, y * factor}; }
};

struct Size {
    double width = 0;
    double height = 0;

    bool operator==(const Size&) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const Rect&) const = default;

    /// The top left corner.
    constexpr Point origin() const { return {x, y}; }
    constexpr Size size() const { return {width, height}; }
    constexpr Point center() const { return {x + width / 2, y + height / 2}; }

    /// The left and top edges are inside; the right and bottom edges are not.
    constexpr bool contains(const Point& point) const {
        return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
    }
};

/// Distances inwards from the edges of a rectangle.
struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    bool operator==(const EdgeInsets&) const = default;
};

}  // namespace orvex::platform

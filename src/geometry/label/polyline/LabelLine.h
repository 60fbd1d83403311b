#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "math/algebra/Vector2.h"
#include "math/algebra/Vector4.h"

namespace orvex::geometry::label {

/// The line that a name follows, measured. Lengths are map metres.
class LabelLine {
public:
    struct PolylineInfo {
        math::Vector2d point;
        math::Vector2d direction;  ///< Of the segment that ends here; at first, of the next one.
        double length = 0.0;       ///< Of the segment that ends here.
    };

    /// Walks a line of at least two points, forwards only. What lies before its segment, or beyond
    /// the end of the line, is measured along that segment.
    class Cursor {
    public:
        Cursor() = default;
        explicit Cursor(const LabelLine& line)
            : _next(&line._points[1]), _last(&line._points.back()) {}

        /// The point at that distance from the start of the line.
        math::Vector2d moveTo(double distance);
        const math::Vector2d& getDirection() const { return _next->direction; }

    private:
        const PolylineInfo* _next = nullptr;  ///< Where the current segment ends.
        const PolylineInfo* _last = nullptr;
        double _start = 0.0;  ///< The distance at which it begins.
    };

    LabelLine() = default;

    /// Only x and y are used. Fewer than two points give a line without segments.
    explicit LabelLine(std::span<const math::Vector4d> points);

    /// Whether something of that length fits on the line.
    bool holds(double length) const { return !_points.empty() && length <= _length; }
    double getLength() const { return _length; }

    /// Halfway along; the origin for a line of no length.
    math::Vector2d getMidpoint() const;

    /// The mean of the segments' directions.
    const math::Vector2d& getDirection() const { return _direction; }

    /// Whether every bend is gentle.
    bool isStraight() const { return _straight; }

private:
    std::vector<PolylineInfo> _points;
    math::Vector2d _direction;
    double _length = 0.0;
    bool _straight = true;
};

}  // namespace orvex::geometry::label

/*
 * Flattens a polyline to the ground while summing up its length, direction and straightness, and
 * finds points along it by distance with a cursor that steps only forward.
 */
#include "geometry/label/polyline/LabelLine.h"

namespace orvex::geometry::label {

namespace {

/// The cosine of the sharpest bend in a straight line, about 26 degrees.
constexpr double kStraightCosine = 0.9;

math::Vector2d groundOf(const math::Vector4d& point) {
    return {point.x, point.y};
}

}  // namespace

math::Vector2d LabelLine::Cursor::moveTo(double distance) {
    while (_next != _last && distance > _start + _next->length) {
        _start += _next->length;
        ++_next;
    }
    // With segments of length 3 and 4, distance 5 lies 2 along the second. Distances should not
    // decrease between calls, as passed segments are not revisited.
    return std::prev(_next)->point + _next->direction * (distance - _start);
}

LabelLine::LabelLine(std::span<const math::Vector4d> points) {
    if (points.size() < 2) {
        return;
    }
    _points.reserve(points.size());
    _direction = (groundOf(points[1]) - groundOf(points[0])).normalizedCopy();
    // Serves as the previous segment in the loop's first comparison, which thus sets the first
    // segment against itself.
    _points.push_back({groundOf(points[0]), _direction, 0.0});

    for (const math::Vector4d& point : points.subspan(1)) {
        const PolylineInfo& previous = _points.back();
        math::Vector2d direction = groundOf(point) - previous.point;
        const double length = direction.normalize();
        _straight = _straight && previous.direction.dot(direction) >= kStraightCosine;
        _direction += direction;
        _length += length;
        _points.push_back({groundOf(point), direction, length});
    }
    _direction.normalize();
}

math::Vector2d LabelLine::getMidpoint() const {
    // Without any length there is no segment to walk, so the cursor is not made.
    return _length > 0.0 ? Cursor(*this).moveTo(_length / 2) : math::Vector2d();
}

}  // namespace orvex::geometry::label

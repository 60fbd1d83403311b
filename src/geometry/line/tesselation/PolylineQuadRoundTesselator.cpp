/*
 * Turns runs of map points into lines of camera-relative points, each with a direction, the
 * distance from the point before and a height. tesselate walks the pieces in order and _makeLine
 * walks the points, looking one point ahead so that _interpolationLine can decide whether a corner
 * is kept, rounded or split. The corner under way lives in members, not arguments: a piece that
 * goes on in the next leaves its last point there for the next _makeLine call to finish. Pieces
 * must therefore be handled in order, one directly after the other.
 */
#include "geometry/line/tesselation/PolylineQuadRoundTesselator.h"

#include <algorithm>

#include "geometry/style/IStyle.h"
#include "math/interpolation/BezierCoefficients2.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "view/IRenderView.h"

namespace orvex::geometry::line::tesselation {

namespace {

/// Corners straighter than this are kept as they are.
constexpr float kStraight = 0.999f;
/// How far from a corner its arc starts, in half widths, for each unit the cosine drops below 1.
constexpr float kArcReach = -1.5f;
constexpr float kLeastArcReach = 1.01f;
/// One more sample for each step of the cosine below 1.
constexpr float kSampleStep = -0.2f;
constexpr std::int32_t kLeastSamples = 2;

using Bezier = math::interpolation::BezierCoefficients2T<float>;

/// The unit vector and the length of `v`.
std::pair<math::Vector2f, float> Direction(math::Vector2f v) {
    const float length = v.normalize();
    return {v, length};
}

}  // namespace

TesselatedLineT<float>* PolylineTesselatorBase::_addTesselationResult(bool startCap, bool endCap,
                                                                      const style::IStyle* style) {
    // Lines of earlier calls are reused with the capacity of their points. When the vector has to
    // grow, its lines can move, so a pointer returned earlier must not be used after this call.
    if (_lineCount >= _lines.size()) {
        _lines.emplace_back();
    }
    TesselatedLineT<float>& line = _lines[_lineCount++];
    line.points.clear();
    line.startCap = startCap;
    line.endCap = endCap;
    line.style = style;
    return &line;
}

bool PolylineQuadRoundTesselator::tesselate(const view::IRenderView& view,
                                            const std::vector<PolylineData>& pieces,
                                            std::uint32_t count) {
    return tesselate(view.getSceneManager()->getCamera()->getAbsolutePosition(), pieces, count);
}

bool PolylineQuadRoundTesselator::tesselate(const math::Vector3d& camera,
                                            const std::vector<PolylineData>& pieces,
                                            std::uint32_t count) {
    _lineCount = 0;
    _pointCount = 0;
    if (count == 0 || pieces.empty()) {
        return false;
    }
    count = std::min<std::uint32_t>(count, static_cast<std::uint32_t>(pieces.size()));
    _cameraPosition = {camera.x, camera.y, 0.0};
    _currentLine = &_lines.front();
    for (std::uint32_t i = 0; i < count; ++i) {
        const PolylineData& piece = pieces[i];
        _halfWidth = piece.width * 0.5f;
        _pointCount += static_cast<std::uint32_t>(piece.points.size());
        const bool isLast = i + 1 == count;
        _makeLine(i == 0 ? _lastPiece : pieces[i - 1], piece, isLast ? piece : pieces[i + 1],
                  isLast);
    }
    return _pointCount != 0;
}

bool PolylineQuadRoundTesselator::_continues(const PolylineData& before,
                                             const PolylineData& after) {
    // For a per-level palette style the first component of the size counts its levels.
    return before.style && after.style && after.points.size() >= 2 && !before.points.empty() &&
           before.points.back() == after.points.front() &&
           before.style->getSize().x == after.style->getSize().x;
}

void PolylineQuadRoundTesselator::_makeLine(const PolylineData& previous,
                                            const PolylineData& current, const PolylineData& next,
                                            bool isLast) {
    const std::size_t n = current.points.size();
    if (n < 2) {
        return;
    }
    const auto& heights = current.heights;
    if (!_continues(previous, current)) {
        _currentLine = _addTesselationResult(true, false, current.style);
        _previous = _relative(current.points[0]);
        _current = _relative(current.points[1]);
        _heightValue = heights.at(0);
        std::tie(_directionIn, _lengthIn) = Direction(_current - _previous);
        _append(_previous, _directionIn, 0.0f);
    } else {
        _heightValue = heights.at(0);
        _next = _relative(current.points[1]);
        std::tie(_directionOut, _lengthOut) = Direction(_next - _current);
        // Each piece has a line of its own, for its own style.
        const bool goesOn = _interpolationLine();
        if (!goesOn) {
            _currentLine->endCap = true;
        }
        // After a rounded corner _directionIn is that of the arc's last stretch and _current is
        // the arc's end, so the new line starts where the arc stopped.
        const math::Vector2f direction = goesOn ? _directionIn : _directionOut;
        _currentLine = _addTesselationResult(false, false, current.style);
        _append(_current, direction, 0.0f);
        _previous = _current;
        _current = _next;
        _directionIn = _directionOut;
        _lengthIn = _lengthOut;
    }
    for (std::size_t k = 1; k + 1 < n; ++k) {
        _heightValue = heights.at(k);
        _next = _relative(current.points[k + 1]);
        std::tie(_directionOut, _lengthOut) = Direction(_next - _current);
        if (!_interpolationLine()) {
            _currentLine->endCap = true;
            _currentLine = _addTesselationResult(false, false, current.style);
            _append(_current, _directionOut, 0.0f);
        }
        _previous = _current;
        _current = _next;
        _directionIn = _directionOut;
        _lengthIn = _lengthOut;
    }
    // The shared point is left out here; the next piece adds it once the direction beyond it is
    // known.
    if (!isLast && _continues(current, next)) {
        return;
    }
    _heightValue = heights.at(n - 1);
    _append(_current, _directionIn, _lengthIn);
    _currentLine->endCap = true;
}

bool PolylineQuadRoundTesselator::_interpolationLine() {
    // Both directions are unit vectors, so the cosine is 1 straight on, 0 at a right angle and -1
    // when the line turns back.
    const float cosine = _directionIn.dot(_directionOut);
    if (cosine < kSharpTurnLimit) {
        _append(_current, _directionIn, _lengthIn);
        return false;
    }
    if (cosine > kStraight) {
        _append(_current, _directionIn, _lengthIn);
        return true;
    }
    // At a right angle with a half width of 4 the arc starts 6 from the corner; at a cosine of 0.5
    // the least reach gives 4.04. Half of the segment is the limit, so that arcs at its two ends
    // cannot overlap.
    const float reach = std::max((cosine - 1) * kArcReach, kLeastArcReach) * _halfWidth;
    const math::Vector2f start = _current - _directionIn * std::min(reach, _lengthIn * 0.5f);
    const math::Vector2f end = _current + _directionOut * std::min(reach, _lengthOut * 0.5f);
    // Short segments leave no room for an arc: with a half width of 4 and two segments of 3 at a
    // right angle, the ends are about 2.1 apart, and the line is split instead.
    if (_halfWidth * _halfWidth > start.distanceSquared(end)) {
        _append(_current, _directionIn, _lengthIn);
        return false;
    }

    _appendMeasured(start);
    // A cosine of -0.5 gives 7 steps and a request for 8 coefficients; 0.7 gives 1, which is
    // raised to 2, and a request for 3.
    const auto steps = static_cast<std::int32_t>((cosine - 1) / kSampleStep);
    for (const Bezier& c : Bezier::GetCoefficients(std::max(steps, kLeastSamples) + 1)) {
        _appendMeasured(end * c.b1 + _current * c.b2 + start * c.b3);
    }
    const math::Vector2f lastSample = _currentLine->points.back().position;
    _appendMeasured(end);

    // The callers take _directionOut and _lengthOut over for the next segment, so both are
    // measured again from the arc's end, not from the corner.
    _previous = lastSample;
    _current = end;
    std::tie(_directionIn, _lengthIn) = Direction(end - lastSample);
    std::tie(_directionOut, _lengthOut) = Direction(_next - end);
    return true;
}

// Subtracting as doubles first keeps fine detail: 12000000.25 less 12000000 is 0.25, while a float
// of that size holds whole numbers only.
math::Vector2f PolylineQuadRoundTesselator::_relative(const math::Vector2d& point) const {
    return {static_cast<float>(point.x - _cameraPosition.x),
            static_cast<float>(point.y - _cameraPosition.y)};
}

void PolylineQuadRoundTesselator::_append(const math::Vector2f& position,
                                          const math::Vector2f& direction, float distance) {
    _currentLine->points.push_back({position, direction, distance, _heightValue, 0.0f});
}

// The line must already hold a point to measure from, which is why a new line is given its first
// one as soon as it is added.
void PolylineQuadRoundTesselator::_appendMeasured(const math::Vector2f& position) {
    const math::Vector2f last = _currentLine->points.back().position;
    const auto [direction, length] = Direction(position - last);
    _append(position, direction, length);
}

}  // namespace orvex::geometry::line::tesselation

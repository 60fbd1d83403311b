/*
 * Cuts lines down to the stretches that show in a viewport. clip projects each point at its
 * terrain height, takes over points while both ends of a segment are inside, and leaves other
 * segments to the virtual _makeEdgePoints, which adds points on the viewport's edge. A stretch is
 * gathered in _current, a slot of _clipped, and counts once _clippedCount has moved past it. The
 * inside flags and heights of a segment's ends are fields, through which clip hands them to
 * _makeEdgePoints. The terrain variant finds the position and height of edge points in another
 * way.
 */
#include "geometry/line/clip/PolylineViewportClipper.h"

#include "math/intersection/Intersection.h"
#include "math/intersection/Ray.h"
#include "math/primitive/Plane.h"
#include "scene/ISceneManager.h"
#include "scene/terrain/ITerrain.h"
#include "view/IRenderView.h"

namespace orvex::geometry::line::clip {

namespace {

constexpr std::size_t kPassingThrough = 2;

}  // namespace

// viewport decides what is inside, and corners where a segment crosses the edge, so both must
// describe the same rectangle. A count above the number of lines ends in std::out_of_range.
bool PolylineViewportClipper::clip(const view::IRenderView& view,
                                   const std::vector<PolylineData>& lines, std::int32_t count,
                                   const base::toolkit::RectangleI& viewport,
                                   const Corners& corners) {
    _clippedCount = 0;
    if (count < 1) {
        return false;
    }
    const scene::ITerrain& terrain = *view.getSceneManager()->getTerrain();
    const auto screenOf = [&](const math::Vector2d& point, float height) {
        return view.project2d({point.x, point.y, height});
    };
    for (std::int32_t i = 0; i < count; ++i) {
        const PolylineData& line = lines.at(static_cast<std::size_t>(i));
        // If the line before ended with fewer than two points in its slot, that slot was not
        // counted and is reused here.
        _addClipLine();
        if (line.points.empty()) {
            continue;
        }
        const math::Vector2d& first = line.points[0];
        _currentHeight = static_cast<float>(terrain.getHeightAt(first.x, first.y));
        math::Vector2d previousScreen = screenOf(first, _currentHeight);
        _previousInside = viewport.containPoint(previousScreen);
        _previousHeight = _currentHeight;
        if (_previousInside) {
            _append(first, _currentHeight);
        }
        // For points that lie outside, inside, inside and outside, the first segment adds a
        // crossing and its end, the second its end, and the third a crossing that closes a stretch
        // of four points.
        for (std::size_t k = 1; k < line.points.size(); ++k) {
            const math::Vector2d& point = line.points[k];
            _currentHeight = static_cast<float>(terrain.getHeightAt(point.x, point.y));
            const math::Vector2d screen = screenOf(point, _currentHeight);
            _currentInside = viewport.containPoint(screen);
            if (_previousInside && _currentInside) {
                _append(point, _currentHeight);
            } else {
                _makeEdgePoints(view, line, previousScreen, screen, k, corners);
            }
            // Moved on only now, because _makeEdgePoints reads the previous values as the start of
            // the segment.
            _previousInside = _currentInside;
            previousScreen = screen;
            _previousHeight = _currentHeight;
        }
        // Counts a stretch that is still open at the line's end; a lone point is dropped.
        if (_current->points.size() >= 2) {
            _current->width = line.width;
            _current->style = line.style;
            ++_clippedCount;
        }
    }
    return _clippedCount >= 1;
}

// Heights are not interpolated here: where a segment enters or leaves, the crossing takes the
// height of the end that lies outside. The result tells whether clip has finished any stretch so
// far.
bool PolylineViewportClipper::_makeEdgePoints(const view::IRenderView& view,
                                              const PolylineData& line,
                                              const math::Vector2d& previousScreen,
                                              const math::Vector2d& currentScreen,
                                              std::size_t index, const Corners& corners) {
    _crossings.clear();
    _intersectViewportEdge(&_crossings, previousScreen, currentScreen, corners);
    const math::Vector2d& from = line.points[index - 1];
    const math::Vector2d& to = line.points[index];
    if (_crossings.size() == kPassingThrough) {
        const math::Vector2d a = view.getViewPosition(_crossings[0]).xy();
        const math::Vector2d b = view.getViewPosition(_crossings[1]).xy();
        // Rounding makes unit vectors differ a little, so only the sense of the two counts.
        const bool inOrder = (to - from).dot(b - a) > 0;
        // Crossings come in the order of the viewport's edges, not of the line. For a segment from
        // (0,0) to (10,0) with a at (8,0) and b at (2,0), the dot product is -60, so b goes first.
        _append(inOrder ? a : b, _previousHeight);
        _append(inOrder ? b : a, _currentHeight);
        _finishRun(line);
    } else if (_crossings.size() == 1) {
        const math::Vector2d crossing = view.getViewPosition(_crossings[0]).xy();
        if (_previousInside) {
            _append(crossing, _currentHeight);
            _finishRun(line);
        } else {
            _append(crossing, _previousHeight);
            _append(to, _currentHeight);
        }
    }
    return _clippedCount > 0;
}

bool PolylineOnTerrainHeightViewportClipper::_makeEdgePoints(
    const view::IRenderView& view, const PolylineData& line, const math::Vector2d& previousScreen,
    const math::Vector2d& currentScreen, std::size_t index, const Corners& corners) {
    _crossings.clear();
    _intersectViewportEdge(&_crossings, previousScreen, currentScreen, corners);
    if (_crossings.empty() || _crossings.size() > kPassingThrough) {
        return _clippedCount > 0;
    }
    const math::Vector2d& from = line.points[index - 1];
    const math::Vector2d& to = line.points[index];
    const math::Vector3d a(from.x, from.y, _previousHeight);
    const math::Vector3d b(to.x, to.y, _currentHeight);
    math::Vector3d normal;
    math::Vector3d::MakeUpDirection(normal, b, a, math::Vector3d::UnitZ());
    // The plane has offset 0, so meet shifts the ray by minus origin and shifts the hit back. That
    // keeps the numbers small where map coordinates are large.
    const math::Planed plane(normal, 0.0);
    // Where the ray through a crossing meets the plane, which is laid through `origin`.
    const auto meet = [&](const math::Vector2d& crossing, const math::Vector3d& origin) {
        math::Rayd ray;
        view.unproject(&ray, crossing);
        ray.origin -= origin;
        double t = 0.0;
        math::Intersectiond::Intersect(&t, ray, plane);
        return ray.direction * t + ray.origin + origin;
    };
    if (_crossings.size() == kPassingThrough) {
        const math::Vector3d p0 = meet(_crossings[0], a);
        const math::Vector3d p1 = meet(_crossings[1], b);
        // Each hit brings its own height, so the points are swapped whole, height included.
        const bool reversed =
            (to - from).normalizedCopy().dot((p1.xy() - p0.xy()).normalizedCopy()) <= 0;
        const math::Vector3d& first = reversed ? p1 : p0;
        const math::Vector3d& second = reversed ? p0 : p1;
        _append(first.xy(), static_cast<float>(first.z));
        _append(second.xy(), static_cast<float>(second.z));
        _finishRun(line);
    } else if (_previousInside) {
        const math::Vector3d p = meet(_crossings[0], b);
        _append(p.xy(), static_cast<float>(p.z));
        _finishRun(line);
    } else {
        const math::Vector3d p = meet(_crossings[0], a);
        _append(p.xy(), static_cast<float>(p.z));
        _append(to, _currentHeight);
    }
    return _clippedCount > 0;
}

void PolylineViewportClipper::_intersectViewportEdge(std::vector<math::Vector2d>* output,
                                                     const math::Vector2d& a,
                                                     const math::Vector2d& b,
                                                     const Corners& corners) {
    // The modulo closes the outline: with four corners, the last edge runs from corner 3 to corner
    // 0.
    for (std::size_t edge = 0; edge < corners.size(); ++edge) {
        math::Vector2d crossing;
        if (math::Intersectiond::IntersectSegmentAndSegment(&crossing, a, b, corners[edge],
                                                            corners[(edge + 1) % corners.size()])) {
            output->push_back(crossing);
        }
    }
}

// Adds a slot only if no earlier use has left one at this index, and empties it. _current is set
// after the growth, which can move the elements of a vector.
void PolylineViewportClipper::_addClipLine() {
    if (_clipped.size() <= _clippedCount) {
        _clipped.emplace_back();
    }
    _current = &_clipped[_clippedCount];
    _current->points.clear();
    _current->heights.clear();
}

// Opens the next slot at once, so that later points of the same line begin a new stretch.
void PolylineViewportClipper::_finishRun(const PolylineData& line) {
    _current->width = line.width;
    _current->style = line.style;
    ++_clippedCount;
    _addClipLine();
}

void PolylineViewportClipper::_append(const math::Vector2d& point, float height) {
    _current->points.push_back(point);
    _current->heights.push_back(height);
}

}  // namespace orvex::geometry::line::clip

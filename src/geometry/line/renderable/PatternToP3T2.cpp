/*
 * Lays copies of a pattern image along tesselated lines as textured quads, and puts one symbol in
 * the middle of a long enough run. makeVertices joins lines that continue each other into runs,
 * then walks each run segment by segment from start to end. The length left over after the last
 * pattern of a segment is carried into the next, so the spacing continues around corners. The
 * helpers share the current axis, heights, carry and visibility of the last point, so they depend
 * on being called in walking order. The quads collect in member vectors, from which fillVertices
 * writes them out.
 */
#include "geometry/line/renderable/PatternToP3T2.h"

#include <algorithm>
#include <cmath>

#include "base/container/ByteArray.h"
#include "geometry/line/PolylineData.h"
#include "geometry/line/renderable/PolylineToSDF.h"
#include "geometry/style/IStyle.h"
#include "graphics/buffer/VertexComponentPreset.h"
#include "graphics/device/IGraphicsDevice.h"
#include "image/ImageData.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "view/IRenderView.h"
#include "view/Viewport.h"

namespace orvex::geometry::line::renderable {

namespace {

/// How much of the pattern's length stays free at the end of a lone two-point line.
constexpr float kShortLineEnd = 0.85f;
/// Within a run, consecutive lines meet when their ends are this close, per component.
constexpr float kJoinTolerance = 1e-7f;
/// More patterns than fit on one segment of the earth at any level; counts stay within an int.
constexpr float kMostPatternsOnASegment = 1e9f;
/// A symbol goes on a run of at least this many patterns.
constexpr std::size_t kLeastPatternsForSymbol = 3;

// Null when the line has no style or its style has no pattern at this level; makeVertices takes
// either as a break between runs.
const style::pattern::IPattern* PatternOf(const TesselatedLineT<float>& line, std::int32_t level) {
    if (!line.style) {
        return nullptr;
    }
    return StyleDataAtLevel(*line.style, level).pattern.get();
}

}  // namespace

void PatternDistance::initialize(const style::pattern::IPattern& pattern, float pixelScale,
                                 float levelScale) {
    const style::pattern::PatternData& data = pattern.getPatternData();
    const auto imageWidth = data.pattern ? static_cast<float>(data.pattern->getWidth()) : 0.0f;
    const auto imageHeight = data.pattern ? static_cast<float>(data.pattern->getHeight()) : 0.0f;
    // The quads are sized by the view's present distance per pixel, whereas the period below uses
    // the units per pixel of the tile level. Within one level, zooming therefore resizes the
    // patterns without shifting them along the line.
    patternWidth = imageWidth * pixelScale;
    patternHeight = imageHeight * pixelScale;
    // Without a symbol these fields keep the values of an earlier run, so check for the symbol
    // before using them, as makeVertices does.
    if (data.symbol) {
        symbolWidth = static_cast<float>(data.symbol->getWidth()) * pixelScale;
        symbolHeight = static_cast<float>(data.symbol->getHeight()) * pixelScale;
        symbolLeftTopUv = pattern.getSymbolLeftTopUv();
        symbolRightBottomUv = pattern.getSymbolRightBottomUv();
    }
    spacing = data.distance * levelScale;
    // From one front to the next. An image 32 high with a distance of 16 and a level scale of 2
    // gives 64 + 32 = 96.
    period = imageHeight * levelScale + spacing;
    carry = 0.0f;
    patternLeftTopUv = pattern.getLeftTopUv();
    patternRightBottomUv = pattern.getRightBottomUv();
}

PatternToP3T2::PatternToP3T2(const view::IRenderView* view)
    : _view(view), _layout(graphics::buffer::VertexComponentPreset::GetPT()) {}

void PatternToP3T2::makeVertices(const std::vector<TesselatedLineT<float>>& lines,
                                 std::int32_t count, std::uint16_t baseVertex) {
    // Indices start here, so the quads can follow vertices that are already in the same buffer.
    // Indices have 16 bits: `baseVertex` plus four vertices per quad has to stay within 65,536.
    _baseVertex = baseVertex;
    _vertices.clear();
    _indices.clear();
    if (count < 1) {
        return;
    }
    const scene::ISceneManager& scene = *_view->getSceneManager();
    const scene::terrain::ITileSystem& tiles = *scene.getTerrain()->getTileSystem();
    const std::int32_t level = tiles.getCurrentLevel();
    const scene::terrain::TileInfoPerLevel* info = tiles.getTileInfoPerLevel(level);
    const float displayScale = _view->getGraphicsDevice()->getInfo().display.displayScale;
    const auto pixelScale = static_cast<float>(_view->getDistancePerPixel() * displayScale);
    const auto levelScale = static_cast<float>(displayScale * (info ? info->unitsPerPixel : 1.0));
    _frustum = scene.getCamera()->getFrustum();

    // Runs of lines that carry on one pattern, as (first, end).
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    // The pattern of the run that the next line may still join, or null after a line that broke
    // it.
    const style::pattern::IPattern* open = nullptr;
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        const Line& line = lines.at(i);
        const style::pattern::IPattern* pattern = PatternOf(line, level);
        // Lines with fewer than two points also stop here, since the code below reads the last two
        // points of a line.
        if (!pattern || line.points.size() < 2) {
            open = nullptr;
            continue;
        }
        const Line* before = open ? &lines[runs.back().second - 1] : nullptr;
        const bool continues =
            before && pattern == open && before->style->getSize().x == line.style->getSize().x &&
            before->points.back().position.equal(line.points.front().position, kJoinTolerance);
        if (continues) {
            runs.back().second = i + 1;
        } else {
            runs.emplace_back(i, i + 1);
            open = pattern;
        }
    }

    for (const auto& [first, end] : runs) {
        _pattern = PatternOf(lines[first], level);
        _patterns.clear();
        // Also clears the carry, so a run does not inherit leftover length from the one before.
        _distance.initialize(*_pattern, pixelScale, levelScale);
        // Patterns that take no room along the line would never end.
        if (!(_distance.period > 0) || !std::isfinite(_distance.period)) {
            continue;
        }
        const bool placedStart = _makeFirstPattern(lines[first]);
        // Index of the point that ends the next segment. _makeFirstPattern has already covered the
        // segment up to point 1, so the walk goes on at 2.
        const std::size_t firstSegment = placedStart ? 2 : 1;
        // The only segment is already done, so the walk below must not cover it again. What
        // remains is the pattern at the end, for which _makeFirstPattern kept room.
        if (placedStart && end - first == 1 && lines[first].points.size() == 2) {
            _fillPatternVertices(lines[first].points.back().position);
        } else {
            for (std::size_t i = first; i + 1 < end; ++i) {
                _makePattern(lines[i], i == first ? firstSegment : 1, lines[i].points.size());
            }
            const Line& last = lines[end - 1];
            // Stops one segment early, because _makeLastPattern handles the last one. For a lone
            // line of five points with a placed start, the segments ending at points 2 and 3 are
            // made here and the one ending at 4 there.
            _makePattern(last, end - 1 == first ? firstSegment : 1, last.points.size() - 1);
            _makeLastPattern(last);
        }
        // Patterns left out as invisible are not in `_patterns`, so the symbol sits in the middle
        // of those drawn: the second of three, the fourth of seven.
        if (_patterns.size() >= kLeastPatternsForSymbol && _pattern->getPatternData().symbol) {
            _fillSymbolVertices(_patterns[_patterns.size() / 2]);
        }
    }
}

void PatternToP3T2::fillVertices(base::container::ByteArray* vertices,
                                 base::container::ByteArray* indices) const {
    FillVertices(_vertices, _indices, vertices, indices);
}

bool PatternToP3T2::_makeFirstPattern(const Line& line) {
    if (!_pattern->getPatternData().pinStart) {
        return false;
    }
    const Point& start = line.points[0];
    _setAxis(start.direction);
    _backHeight = _frontHeight = _interpolateHeight(0.0f);
    // The front lies half a pattern past the start, which centres the pattern on it.
    _fillPatternVertices(start.position + _axis * 0.5f);

    // Works on copies, moved to where the pinned pattern ends. With a pattern height of 20, the
    // start moves 10 along and a segment of 100 counts as 90, so spacing is measured from the
    // pinned pattern's front.
    Point from = start;
    from.position += _axis * 0.5f;
    Point to = line.points[1];
    to.distance -= _distance.patternHeight * 0.5f;
    _lastVisible = _isInViewport(from.position);
    const float offset = line.points.size() == 2 ? kShortLineEnd * _distance.patternHeight : 0.0f;
    _makePatternRectangle(from, to, offset);
    return true;
}

// `from` and `to` are the indices of the points that end segments, `to` excluded. `from` has to be
// at least 1, as each segment begins at the point before.
void PatternToP3T2::_makePattern(const Line& line, std::size_t from, std::size_t to) {
    if (from >= to) {
        return;
    }
    // Only the first start point needs its own test; after that, _makePatternRectangle passes on
    // the result for its end point.
    _lastVisible = _isInViewport(line.points[from - 1].position);
    for (std::size_t j = from; j < to; ++j) {
        _makePatternRectangle(line.points[j - 1], line.points[j], 0.0f);
    }
}

void PatternToP3T2::_makeLastPattern(const Line& line) {
    const std::size_t n = line.points.size();
    const Point& from = line.points[n - 2];
    const Point& last = line.points[n - 1];
    if (_pattern->getPatternData().pinEnd) {
        // A line of two points is treated like a longer one, so that its axis is its own.
        if (!_makePatternRectangle(from, last, _distance.patternHeight * 0.5f)) {
            _setAxis(last.direction);
        }
        _backHeight = _frontHeight = _interpolateHeight(1.0f);
        // The front touches the last point, so this pattern lies wholly before the end, unlike the
        // one centred on the start.
        _fillPatternVertices(last.position);
    } else {
        _makePatternRectangle(from, last, 0.0f);
    }
    _distance.carry = 0.0f;
}

// Places the patterns whose fronts fall on one segment. Returns whether at least one period
// fitted, even if none of its patterns is in view; only then are the axis and the segment's
// heights set. `startOffset` shortens the room at the far end.
bool PatternToP3T2::_makePatternRectangle(const Point& from, const Point& to, float startOffset) {
    PatternDistance& d = _distance;
    const float available =
        static_cast<float>(static_cast<double>(to.distance) - startOffset) + d.carry;
    const float ratio = available / d.period;
    const bool toVisible = _isInViewport(to.position);
    // Too short for a pattern: the length is saved for the next segment. The negated test also
    // catches NaN, which must not enter the carry, or it would spoil the rest of the run.
    if (!(ratio >= 1.0f)) {
        d.carry = std::isfinite(available) ? available : 0.0f;
        _lastVisible = toVisible;
        return false;
    }
    // Part of the period was already covered before this segment. With period 96, carry 30 and
    // length 200, 230 is available and two patterns fit; their fronts lie at 66 and 162, and 38 is
    // carried on.
    const float first = d.period - d.carry;
    _setAxis(to.direction);
    const math::Vector2f start = from.position + to.direction * first;
    _fromHeight = from.height;
    _toHeight = to.height;

    // Capped before the cast, since a float beyond the integer's range has no defined result.
    const auto count = static_cast<std::int32_t>(std::min(ratio, kMostPatternsOnASegment));
    // The viewport is a rectangle, so when both ends project into it, the straight stretch between
    // them does too, and the test of each front can be skipped.
    const bool allVisible = toVisible && _lastVisible;
    const auto [low, high] =
        allVisible ? std::pair{0, count - 1} : _visibleRange(start, to.direction, d.period, count);
    for (std::int32_t i = low; i <= high; ++i) {
        const float along = first + static_cast<float>(i) * d.period;
        const math::Vector2f front = start + to.direction * (static_cast<float>(i) * d.period);
        if (!allVisible && !_isInViewport(front)) {
            continue;
        }
        _frontHeight = _interpolateHeight(along / to.distance);
        // The back of the first pattern can reach behind the start of the segment. Its share is
        // then negative and is held at 0, the height of the start.
        _backHeight =
            _interpolateHeight(std::max(along / to.distance - d.patternHeight / to.distance, 0.0f));
        _fillPatternVertices(front);
    }
    _lastVisible = toVisible;
    d.carry = (ratio - static_cast<float>(count)) * d.period;
    return true;
}

// Appends one quad whose leading edge is centred on `front`, using the axis and heights set
// beforehand, and records it as a candidate for the symbol.
void PatternToP3T2::_fillPatternVertices(const math::Vector2f& front) {
    _patterns.push_back({front, _axis, _backHeight, _frontHeight});
    const math::Vector2f halfAcross = _across * 0.5f;
    const math::Vector2f back = front - _axis;
    const math::Vector2f& lt = _distance.patternLeftTopUv;
    const math::Vector2f& rb = _distance.patternRightBottomUv;
    _vertices.emplace_back(back - halfAcross, _backHeight, lt.x, lt.y);
    _vertices.emplace_back(back + halfAcross, _backHeight, rb.x, lt.y);
    _vertices.emplace_back(front - halfAcross, _frontHeight, lt.x, rb.y);
    _vertices.emplace_back(front + halfAcross, _frontHeight, rb.x, rb.y);
    const std::uint16_t b = _baseVertex;
    // Two triangles with the same winding that share the edge between the second and third
    // vertices. From base 8 the indices are 8, 9, 10 and 10, 9, 11, and the next quad starts at
    // 12.
    _indices.insert(_indices.end(),
                    {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2),
                     static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 1),
                     static_cast<std::uint16_t>(b + 3)});
    _baseVertex = static_cast<std::uint16_t>(b + 4);
}

void PatternToP3T2::_fillSymbolVertices(const PatternInfo& info) {
    const PatternDistance& d = _distance;
    math::Vector2f along = info.axis;
    along.normalize();
    // Centres the symbol on the pattern, whatever their sizes. With a pattern height of 20 and a
    // symbol height of 30, the front moves 5 forward and the back lies 25 behind the pattern's
    // front, so both are centred 10 behind it.
    const math::Vector2f front = info.front + along * ((d.symbolHeight - d.patternHeight) * 0.5f);
    const math::Vector2f halfAcross = along.cross() * (d.symbolWidth * 0.5f);
    // A symbol that is not square is measured by its height along the line.
    const math::Vector2f back = front - along * d.symbolHeight;
    const math::Vector2f& lt = d.symbolLeftTopUv;
    const math::Vector2f& rb = d.symbolRightBottomUv;
    _vertices.emplace_back(back - halfAcross, info.backHeight, lt.x, lt.y);
    _vertices.emplace_back(back + halfAcross, info.backHeight, rb.x, lt.y);
    _vertices.emplace_back(front - halfAcross, info.frontHeight, lt.x, rb.y);
    _vertices.emplace_back(front + halfAcross, info.frontHeight, rb.x, rb.y);
    const std::uint16_t b = _baseVertex;
    _indices.insert(_indices.end(),
                    {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2),
                     static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 1),
                     static_cast<std::uint16_t>(b + 3)});
    _baseVertex = static_cast<std::uint16_t>(b + 4);
}

// Expects a unit direction; any other length would scale the quads. The results stay in force
// until the next call, so several patterns on a segment share them.
void PatternToP3T2::_setAxis(const math::Vector2f& direction) {
    _axis = direction * _distance.patternHeight;
    _across = direction.cross() * _distance.patternWidth;
}

bool PatternToP3T2::_isInViewport(const math::Vector2f& point) const {
    // Relative to the camera that the lines were made for, not to the view's present centre.
    const math::Vector3d world(_cameraPosition.x + point.x, _cameraPosition.y + point.y, 0.0);
    const base::toolkit::RectangleI& viewport = _view->getViewport().getRectangle();
    // The projected point is shifted by the viewport's corner so that it is in the same
    // coordinates as the rectangle. Heights are ignored: the point is tested on the ground.
    const math::Vector2d screen = _view->project2d(world) + math::Vector2d(viewport.x, viewport.y);
    return viewport.containPoint(screen);
}

// Narrows the patterns to test to an index range, so a long segment that is mostly out of view
// does not cost a projection for each one. An empty range is (0, -1), which the caller's loop
// skips.
std::pair<std::int32_t, std::int32_t> PatternToP3T2::_visibleRange(const math::Vector2f& start,
                                                                   const math::Vector2f& direction,
                                                                   float step,
                                                                   std::int32_t count) const {
    // Clips the line of fronts against the frustum's planes, which is exact on the ground, and
    // leaves a pattern of margin on each side for rounding.
    const math::Vector3d a(_cameraPosition.x + start.x, _cameraPosition.y + start.y, 0.0);
    // There is one step fewer than there are patterns, so `a` and `b` are the first and last
    // fronts.
    const double length = static_cast<double>(step) * (count - 1);
    const math::Vector3d b = a + math::Vector3d(direction.x, direction.y, 0.0) * length;
    double t0 = 0.0;
    double t1 = 1.0;
    for (const auto& plane : _frustum.planes) {
        const double da = plane.getDistance(a);
        const double db = plane.getDistance(b);
        if (da < 0 && db < 0) {
            return {0, -1};
        }
        // A negative distance is outside the plane. Crossing inwards raises the lower bound and
        // crossing outwards reduces the upper one: distances of -2 and 6 put the crossing at -2 /
        // -8 = 0.25.
        if (da < 0) {
            t0 = std::max(t0, da / (da - db));
        } else if (db < 0) {
            t1 = std::min(t1, da / (da - db));
        }
    }
    if (t0 > t1 || count < 1) {
        return {0, -1};
    }
    // Turns the shares back into indices. With nine patterns and bounds of 0.25 and 1, the range
    // is 1 to 8: 2 less the margin, and 9 held at the last index.
    const double last = count - 1;
    const auto low = static_cast<std::int32_t>(std::max(0.0, std::floor(t0 * last) - 1));
    const auto high = static_cast<std::int32_t>(std::min(last, std::ceil(t1 * last) + 1));
    return {low, high};
}

}  // namespace orvex::geometry::line::renderable

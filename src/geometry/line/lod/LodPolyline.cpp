/*
 * Builds a route's levels of detail from the finest down, each simplified from its finer
 * neighbour. `_buildCoarser` thins the pieces one by one and `_closeCoarser` then makes sure that
 * the level still reaches the end of the route, before its bound tree is built. Segment lengths
 * come last, when no point moves any more. The steps append to what a level holds, so `clear` has
 * to come before a second build.
 */
#include "geometry/line/lod/LodPolyline.h"

#include <algorithm>
#include <stdexcept>

#include "geometry/line/LineInfo.h"
#include "geometry/line/bound/PolylineBoundNode.h"
#include "geometry/line/processing/PolylineSimplifier.h"
#include "geometry/style/IStyles.h"
#include "graphics/device/IGraphicsDevice.h"
#include "scene/ISceneManager.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "view/IRenderView.h"

namespace orvex::geometry::line::lod {

namespace {

using processing::PolylineSimplifier;

/// More levels than any tile system has.
constexpr std::int32_t kLevelsRead = 32;

}  // namespace

LodPolyline::LodPolyline(const view::IRenderView& view) {
    const scene::terrain::ITerrain& terrain = *view.getSceneManager()->getTerrain();
    if (terrain.hasHeight()) {
        _terrainWithHeights = &terrain;
    }
    _displayScale = view.getGraphicsDevice()->getInfo().display.displayScale;
    const scene::terrain::ITileSystem& tiles = *terrain.getTileSystem();
    // Stops at the first level without tile data, so that an index into `_unitsPerPixels` is also
    // the level.
    for (std::int32_t level = 0; level < kLevelsRead; ++level) {
        const scene::terrain::TileInfoPerLevel* info = tiles.getTileInfoPerLevel(level);
        if (!info) {
            break;
        }
        _unitsPerPixels.push_back(info->unitsPerPixel);
    }
}

void LodPolyline::build(const LineInfo& lineInfo, std::int32_t level) {
    _minLevel = 0;
    _maxLevel = level;
    _levels.resize(level < 0 ? 0 : static_cast<std::size_t>(level) + 1);
    for (LodPolylineData& data : _levels) {
        data.bound = _makeBound();
    }
    const auto& styles = lineInfo.getStyles();
    if (styles) {
        _maxWidth = styles->getMaxWidth();
    }
    // A set without pieces or styles leaves every level empty, so that nothing is drawn.
    if (lineInfo.getLineCount() == 0 || !styles) {
        return;
    }
    // Half the widest line in pixels. At a display scale of 2 and a width of 40 this is 40, so a
    // level with 0.5 units per pixel gets a tolerance of 20 map units.
    const double factor = static_cast<double>(_displayScale * _maxWidth) * 0.5;

    LodPolylineData& finest = _levels.at(static_cast<std::size_t>(_maxLevel - _minLevel));
    _buildFinest(&finest, lineInfo);
    // Has to run downwards: each level reads the one above it, which must be closed by then.
    for (std::int32_t coarser = _maxLevel - 1; coarser >= _minLevel; --coarser) {
        const std::size_t index = static_cast<std::size_t>(coarser - _minLevel);
        const double tolerance = _unitsPerPixel(coarser) * factor;
        _buildCoarser(&_levels[index], _levels[index + 1], tolerance);
        _closeCoarser(&_levels[index], _levels[index + 1], tolerance);
    }
    for (LodPolylineData& data : _levels) {
        data.segmentLengths.resize(data.points.size());
        if (!data.points.empty()) {
            data.segmentLengths[0] = 0.0;
        }
        for (std::size_t i = 1; i < data.points.size(); ++i) {
            data.segmentLengths[i] = data.points[i - 1].distance(data.points[i]);
        }
    }
}

// Levels outside the range get the nearest end: with 0 to 18 built, 25 gives 18 and -3 gives 0.
// The reference holds until the next `build` or `clear`.
const LodPolylineData& LodPolyline::getLodData(std::int32_t level) const {
    if (_levels.empty()) {
        throw std::out_of_range("the route has no levels");
    }
    const std::int32_t last = static_cast<std::int32_t>(_levels.size()) - 1;
    return _levels[static_cast<std::size_t>(std::clamp(level - _minLevel, 0, last))];
}

std::shared_ptr<bound::IPolylineBoundNode> LodPolyline::_makeBound() const {
    if (_terrainWithHeights) {
        return std::make_shared<bound::PolylineBound3dNode>(*_terrainWithHeights);
    }
    return std::make_shared<bound::PolylineBoundNode>();
}

// Lines of 3 and 2 points become the ranges {0, 2} and {3, 4}. `ranges` and `types` grow together
// and share their index.
void LodPolyline::_buildFinest(LodPolylineData* level, const LineInfo& lineInfo) const {
    const auto& lines = lineInfo.getLines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto first = static_cast<std::int32_t>(level->points.size());
        level->points.insert(level->points.end(), lines[i].begin(), lines[i].end());
        level->ranges.emplace_back(first, static_cast<std::int32_t>(level->points.size()) - 1);
        level->types.push_back(lineInfo.getTypes()[i]);
    }
    level->bound->build(level->points, level->ranges, kLeafSize);
}

// A piece that simplifies to nothing loses its range and type, so the number of a piece means
// something only within its own level. The gap is closed by moving the end of the piece before: if
// the middle one of three vanishes, the first then ends where the middle one ended. A vanished
// last piece is left to `_closeCoarser`.
void LodPolyline::_buildCoarser(LodPolylineData* level, const LodPolylineData& source,
                                double tolerance) {
    std::int32_t first = 0;
    for (std::size_t j = 0; j < source.ranges.size(); ++j) {
        const auto [a, b] = source.ranges[j];
        const auto begin = source.points.begin() + a;
        const auto end = source.points.begin() + b + 1;
        const bool isFirstSurvivor = level->ranges.empty() && j > 0;
        if (PolylineSimplifier::SimplifyByChords(&level->points, begin, end, tolerance,
                                                 kKeyTolerance)) {
            if (isFirstSurvivor) {
                // The leading pieces that vanished are folded into this one.
                level->points.insert(level->points.begin(), source.points.front());
            }
            // Counted only now, because the insertion above may have added a point. That insertion
            // shifts no stored range, as there is none yet.
            const auto last = static_cast<std::int32_t>(level->points.size()) - 1;
            level->ranges.emplace_back(first, last);
            level->types.push_back(source.types[j]);
            first = last + 1;
        } else if (!level->points.empty() &&
                   static_cast<std::size_t>(b) + 1 != source.points.size()) {
            // The piece before stretches over the one that vanished.
            level->points.back() = source.points[static_cast<std::size_t>(b)];
        }
    }
}

// An end nearer than the tolerance moves onto the route's end; one farther off gets an extra
// point, and the last range grows with it. If no piece survived, a single segment stands for the
// whole route, in the style of its first piece.
void LodPolyline::_closeCoarser(LodPolylineData* level, const LodPolylineData& source,
                                double tolerance) {
    if (!level->points.empty()) {
        const math::Vector2d& end = source.points.back();
        if (!(level->points.back() == end)) {
            if (level->points.back().distance(end) < tolerance) {
                level->points.back() = end;
            } else {
                level->points.push_back(end);
                level->ranges.back().second += 1;
            }
        }
    } else if (!source.points.empty()) {
        const math::Vector2d& start = source.points.front();
        const math::Vector2d& second =
            source.points[std::min<std::size_t>(1, source.points.size() - 1)];
        const math::Vector2d& last = source.points.back();
        // On a closed route the last point equals the first and would give a segment without
        // length, so the second point is taken instead.
        const bool secondIsFarther = start.distanceSquared(second) > start.distanceSquared(last);
        level->points = {start, secondIsFarther ? second : last};
        level->ranges = {{0, 1}};
        level->types = {source.types.front()};
    }
    level->bound->build(level->points, level->ranges, kLeafSize);
}

// Without tile data one unit counts as one pixel; levels past the table use its nearest entry.
double LodPolyline::_unitsPerPixel(std::int32_t level) const {
    if (_unitsPerPixels.empty()) {
        return 1.0;
    }
    return _unitsPerPixels[static_cast<std::size_t>(
        std::clamp<std::int32_t>(level, 0, static_cast<std::int32_t>(_unitsPerPixels.size()) - 1))];
}

}  // namespace orvex::geometry::line::lod

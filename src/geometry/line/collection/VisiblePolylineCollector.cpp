/*
 * Turns the parts of a route that are in view into runs of points to draw. `collect` asks the
 * level's bound for the visible stretches of each piece, then walks the pieces, extending the open
 * run or emitting it and opening another. The open run is held in members as indices of points, so
 * that `_stitch` can emit and reopen it when a gap splits a piece.
 */
#include "geometry/line/collection/VisiblePolylineCollector.h"

#include <algorithm>

#include "geometry/line/LineInfo.h"
#include "geometry/line/lod/LodPolyline.h"
#include "geometry/style/IStyles.h"
#include "graphics/device/IGraphicsDevice.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "view/IRenderView.h"

namespace orvex::geometry::line::collection {

bool VisiblePolylineCollector::collect(const lod::LodPolylineData& levelData,
                                       const LineInfo& lineInfo, const view::IRenderView& view) {
    const scene::ISceneManager& scene = *view.getSceneManager();
    // Takes style sizes to map units: 0.25 units a pixel at a display scale of 2 gives 0.5 units a
    // point, so a size of 8 is 4 units wide.
    const double unitsPerPoint =
        view.getDistancePerPixel() * view.getGraphicsDevice()->getInfo().display.displayScale;
    return collect(levelData, lineInfo, scene.getCamera()->getFrustum(), unitsPerPoint,
                   scene.getTerrain()->getTileSystem()->getCurrentLevel());
}

bool VisiblePolylineCollector::collect(const lod::LodPolylineData& levelData,
                                       const LineInfo& lineInfo, const math::Frustumd& frustum,
                                       double unitsPerPoint, std::int32_t level) {
    _collectedCount = 0;
    // Emptied but not erased yet, so that a piece still in view keeps its vector's storage. Those
    // left empty go afterwards, since `front()` below needs a stretch.
    for (auto& [piece, stretches] : _visible) {
        stretches.clear();
    }
    if (levelData.bound) {
        levelData.bound->extractVisibleLines(&_visible, frustum);
    }
    std::erase_if(_visible, [](const auto& entry) { return entry.second.empty(); });
    const auto& styles = lineInfo.getStyles();
    if (_visible.empty() || !styles) {
        return false;
    }

    const auto styleOf = [&](std::uint32_t piece) {
        return styles->getStyle(levelData.types.at(piece)).get();
    };
    _rangeFirst = _rangeLast = _runStart = 0;
    _runEnd = -1;
    _runLength = _bestLength = 0.0;
    double runWidth = 0.0;
    const style::IStyle* runStyle = styleOf(_visible.begin()->first);
    std::uint32_t previous = _visible.begin()->first;
    double width = 0.0;
    const style::IStyle* style = runStyle;
    bool openedRun = false;

    for (auto& [piece, stretches] : _visible) {
        style = styleOf(piece);
        width =
            style ? static_cast<double>(StyleDataAtLevel(*style, level).size) * unitsPerPoint : 0.0;
        std::tie(_rangeFirst, _rangeLast) = levelData.ranges.at(piece);
        std::ranges::sort(stretches);
        const Stretch& first = stretches.front();
        openedRun = false;

        if (piece == previous + 1 && style == runStyle && _runEnd + 1 == first.first) {
            _runEnd = first.second;
            const double length = _stitch(levelData, stretches, width, style);
            if (length > _bestLength) {
                _bestLength = length;
                runWidth = width;
            }
            _runLength += length;
        } else if (piece == previous + 1 && width > _runLength) {
            // A run shorter than this piece is wide would be a blot: it joins this piece.
            _runEnd = first.second;
            const double length = _stitch(levelData, stretches, width, style);
            // The longest part decides the look: a run of 3 units before a piece 8 wide takes that
            // piece's style if 10 units of it are in view, but not if only 2 are.
            if (length > _bestLength) {
                _bestLength = length;
                runWidth = width;
                runStyle = style;
            }
            _runLength += length;
        } else {
            if (_runEnd >= 0) {
                _emit(levelData, runWidth, runStyle);
            }
            // A stretch's first index names the segment that ends there, so the run begins one
            // point earlier, unless that would leave the piece.
            _runStart = first.first == _rangeFirst ? first.first : first.first - 1;
            _runEnd = first.second;
            const double length = _stitch(levelData, stretches, width, style);
            _runLength = _bestLength = length;
            runWidth = width;
            runStyle = style;
            openedRun = true;
        }
        previous = piece;
    }
    // The last run is still open here. It is dropped if it came from joining pieces and is no
    // longer than the last piece is wide; a lone piece goes out however short.
    if (_runLength > width || openedRun || _visible.size() == 1) {
        _emit(levelData, width, style);
    }
    return true;
}

// Needs `_runEnd` set to the end of the first stretch. In a piece of points 0 to 20, stretches {3,
// 5} and {9, 12} emit points 2 to 6 and leave 8 to 12 open. What lies behind a gap is not in the
// returned length.
double VisiblePolylineCollector::_stitch(const lod::LodPolylineData& levelData,
                                         const std::vector<Stretch>& stretches, double width,
                                         const style::IStyle* style) {
    double length = _sum(levelData, stretches.front().first, stretches.front().second);
    for (std::size_t i = 1; i < stretches.size(); ++i) {
        const auto [c, d] = stretches[i];
        if (_runEnd + 1 == c) {
            length += _sum(levelData, _runStart == _runEnd ? _runEnd : _runEnd + 1, d);
            _runEnd = d;
        } else {
            // The run ends at the point after its last visible segment.
            if (_runEnd != _rangeLast) {
                _runEnd += 1;
            }
            _emit(levelData, width, style);
            _runEnd = d;
            _runStart = c - 1;
            _runLength = _bestLength = _sum(levelData, c - 1, d);
        }
    }
    return length;
}

// Copies the open run, both ends included. Slots and their storage are reused from frame to frame,
// so those past the count hold old runs.
void VisiblePolylineCollector::_emit(const lod::LodPolylineData& levelData, double width,
                                     const style::IStyle* style) {
    ++_collectedCount;
    if (_collected.size() < _collectedCount) {
        _collected.emplace_back();
    }
    PolylineData& run = _collected[_collectedCount - 1];
    run.width = static_cast<float>(width);
    run.style = style;
    const auto begin = levelData.points.begin() + _runStart;
    run.points.assign(begin, levelData.points.begin() + _runEnd + 1);
    run.heights.assign(run.points.size(), 0.0f);
}

// Entry i leads from point i - 1 to i, so the segment into `first` counts too: lengths 0, 3, 4, 5
// give 9 for 2 to 3.
double VisiblePolylineCollector::_sum(const lod::LodPolylineData& levelData, std::int32_t first,
                                      std::int32_t last) {
    double sum = 0.0;
    for (std::int32_t i = first; i <= last; ++i) {
        sum += levelData.segmentLengths.at(static_cast<std::size_t>(i));
    }
    return sum;
}

}  // namespace orvex::geometry::line::collection

#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/object/ObjectBase.h"
#include "base/toolkit/Rectangle.h"
#include "geometry/line/PolylineData.h"

namespace orvex::view {
class IRenderView;
}

namespace orvex::geometry::line::clip {

/// Cuts lines down to what projects into the viewport, each run starting and ending on its border.
class IPolylineClipper : public base::object::IObject {
public:
    using Corners = std::array<math::Vector2d, 4>;

    /// Of the first `count` of `lines`; `corners` go round `viewport`, in screen pixels. Returns
    /// whether any run came out.
    virtual bool clip(const view::IRenderView& view, const std::vector<PolylineData>& lines,
                      std::int32_t count, const base::toolkit::RectangleI& viewport,
                      const Corners& corners) = 0;
    /// Only the first `getClippedDataCount` are valid.
    virtual const std::vector<PolylineData>& getClippedData() const = 0;
    virtual std::uint32_t getClippedDataCount() const = 0;
};

/// Lifts each point onto the terrain and takes a crossing of the border back to the ground seen
/// there, with the height of the end that lies outside. Frame thread only.
class PolylineViewportClipper : public base::object::ObjectBase<IPolylineClipper> {
public:
    bool clip(const view::IRenderView& view, const std::vector<PolylineData>& lines,
              std::int32_t count, const base::toolkit::RectangleI& viewport,
              const Corners& corners) override;
    const std::vector<PolylineData>& getClippedData() const override { return _clipped; }
    std::uint32_t getClippedDataCount() const override { return _clippedCount; }

protected:
    /// For a segment that is not wholly inside; `index` is its end's place in `line`. Returns
    /// whether a run has been finished so far.
    virtual bool _makeEdgePoints(const view::IRenderView& view, const PolylineData& line,
                                 const math::Vector2d& previousScreen,
                                 const math::Vector2d& currentScreen, std::size_t index,
                                 const Corners& corners);

    /// Appends where the screen segment from `a` to `b` crosses the edges, edge by edge.
    static void _intersectViewportEdge(std::vector<math::Vector2d>* output, const math::Vector2d& a,
                                       const math::Vector2d& b, const Corners& corners);
    void _addClipLine();
    void _finishRun(const PolylineData& line);
    void _append(const math::Vector2d& point, float height);

    std::vector<PolylineData> _clipped;
    PolylineData* _current = nullptr;
    std::uint32_t _clippedCount = 0;
    float _currentHeight = 0.0f;
    float _previousHeight = 0.0f;
    bool _previousInside = false;
    bool _currentInside = false;
    std::vector<math::Vector2d> _crossings;
};

/// Gives each crossing its own height on a sloping line: the view's ray through it meets the
/// upright plane through the segment.
class PolylineOnTerrainHeightViewportClipper final : public PolylineViewportClipper {
protected:
    bool _makeEdgePoints(const view::IRenderView& view, const PolylineData& line,
                         const math::Vector2d& previousScreen, const math::Vector2d& currentScreen,
                         std::size_t index, const Corners& corners) override;
};

}  // namespace orvex::geometry::line::clip

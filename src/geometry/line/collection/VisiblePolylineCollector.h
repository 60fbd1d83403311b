#pragma once

#include <cstdint>
#include <vector>

#include "base/object/ObjectBase.h"
#include "geometry/line/PolylineData.h"
#include "geometry/line/bound/PolylineBoundNode.h"

namespace orvex::view {
class IRenderView;
}

namespace orvex::geometry::line {
class LineInfo;
namespace lod {
struct LodPolylineData;
}
}  // namespace orvex::geometry::line

namespace orvex::geometry::line::collection {

/// Picks out, each frame, the stretches of a route that are in view, as a few runs to draw.
class IPolylineCollector : public base::object::IObject {
public:
    /// Returns whether any of the line is in the camera's frustum, even if that gave no run.
    virtual bool collect(const lod::LodPolylineData& levelData, const LineInfo& lineInfo,
                         const view::IRenderView& view) = 0;
    /// Only the first `getCollectedDataCount` are valid.
    virtual const std::vector<PolylineData>& getCollectedData() const = 0;
    virtual std::uint32_t getCollectedDataCount() const = 0;
};

/// Stitches stretches that continue each other in one style into one run, and lets a run shorter
/// than the next piece is wide join that piece. Frame thread only.
class VisiblePolylineCollector final : public base::object::ObjectBase<IPolylineCollector> {
public:
    bool collect(const lod::LodPolylineData& levelData, const LineInfo& lineInfo,
                 const view::IRenderView& view) override;
    const std::vector<PolylineData>& getCollectedData() const override { return _collected; }
    std::uint32_t getCollectedDataCount() const override { return _collectedCount; }

    /// The same for a frustum and a scale that the caller gives: `unitsPerPoint` map units for
    /// each screen point, widths taken at `level`.
    bool collect(const lod::LodPolylineData& levelData, const LineInfo& lineInfo,
                 const math::Frustumd& frustum, double unitsPerPoint, std::int32_t level);

private:
    using Stretch = std::pair<std::int32_t, std::int32_t>;

    double _stitch(const lod::LodPolylineData& levelData, const std::vector<Stretch>& stretches,
                   double width, const style::IStyle* style);
    void _emit(const lod::LodPolylineData& levelData, double width, const style::IStyle* style);
    static double _sum(const lod::LodPolylineData& levelData, std::int32_t first,
                       std::int32_t last);

    std::vector<PolylineData> _collected;
    std::uint32_t _collectedCount = 0;
    bound::VisibleLines _visible;

    double _runLength = 0.0;
    double _bestLength = 0.0;
    std::int32_t _rangeFirst = 0;
    std::int32_t _rangeLast = 0;
    std::int32_t _runStart = 0;
    std::int32_t _runEnd = -1;
};

}  // namespace orvex::geometry::line::collection

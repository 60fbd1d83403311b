#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "base/object/ObjectBase.h"
#include "math/algebra/Vector2.h"

namespace orvex::view {
class IRenderView;
}
namespace orvex::scene::terrain {
class ITerrain;
}

namespace orvex::geometry::line {
class LineInfo;
namespace bound {
class IPolylineBoundNode;
}
}  // namespace orvex::geometry::line

namespace orvex::geometry::line::lod {

/// A route at one level of detail.
struct LodPolylineData {
    /// Every piece, one after the other, in map units.
    std::vector<math::Vector2d> points;
    /// The style id of each piece.
    std::vector<std::uint8_t> types;
    /// For each point, its distance from the one before; 0 for the first.
    std::vector<double> segmentLengths;
    /// The first and last point of each piece, inclusive; each starts after the one before.
    std::vector<std::pair<std::int32_t, std::int32_t>> ranges;
    std::shared_ptr<bound::IPolylineBoundNode> bound;
};

/// A route simplified once for every zoom level, so that each frame draws only as many points as
/// can be told apart.
class ILodPolyline : public base::object::IObject {
public:
    /// Builds the levels from 0 to `level`, each from the one above it. Any thread.
    virtual void build(const LineInfo& lineInfo, std::int32_t level) = 0;
    virtual void clear() = 0;
    /// The level that is nearest to `level`. Throws `std::out_of_range` before a build.
    virtual const LodPolylineData& getLodData(std::int32_t level) const = 0;
};

/// Takes what it needs of the view when it is made, on the frame thread, so that it can be built
/// on another. The view's terrain must outlive it.
class LodPolyline final : public base::object::ObjectBase<ILodPolyline> {
public:
    /// The widest line that is assumed when the styles do not tell.
    static constexpr float kDefaultMaxWidth = 40.0f;
    /// Leaves of the bound trees hold this many points.
    static constexpr std::int32_t kLeafSize = 6;
    /// Points of a coarse level that deviate this little from their chord, in map units, go.
    static constexpr double kKeyTolerance = 0.25;

    explicit LodPolyline(const view::IRenderView& view);

    void build(const LineInfo& lineInfo, std::int32_t level) override;
    void clear() override { _levels.clear(); }
    const LodPolylineData& getLodData(std::int32_t level) const override;

    std::int32_t getMinLevel() const { return _minLevel; }
    std::int32_t getMaxLevel() const { return _maxLevel; }
    float getMaxWidth() const { return _maxWidth; }

private:
    std::shared_ptr<bound::IPolylineBoundNode> _makeBound() const;
    void _buildFinest(LodPolylineData* level, const LineInfo& lineInfo) const;
    static void _buildCoarser(LodPolylineData* level, const LodPolylineData& source,
                              double tolerance);
    static void _closeCoarser(LodPolylineData* level, const LodPolylineData& source,
                              double tolerance);
    double _unitsPerPixel(std::int32_t level) const;

    /// Null on a flat terrain.
    const scene::terrain::ITerrain* _terrainWithHeights = nullptr;
    float _displayScale = 1.0f;
    /// Map units per pixel of each level, from 0.
    std::vector<double> _unitsPerPixels;

    std::int32_t _minLevel = 0;
    std::int32_t _maxLevel = 0;
    float _maxWidth = kDefaultMaxWidth;
    std::vector<LodPolylineData> _levels;
};

}  // namespace orvex::geometry::line::lod

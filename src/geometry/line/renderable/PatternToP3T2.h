#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/object/ObjectBase.h"
#include "geometry/buffer/P3T2Vertex.h"
#include "geometry/line/TesselatedLine.h"
#include "math/algebra/Vector3.h"
#include "math/primitive/Frustum.h"

namespace orvex::base::container {
class ByteArray;
}
namespace orvex::graphics::buffer {
class VertexComponent;
}
namespace orvex::geometry::style::pattern {
class IPattern;
}
namespace orvex::view {
class IRenderView;
}

namespace orvex::geometry::line::renderable {

/// Lays the pattern images of lines' styles along them, as textured quads.
class IPatternToVertices : public base::object::IObject {
public:
    /// From the first `count` of `lines`; indices count from `baseVertex`.
    virtual void makeVertices(const std::vector<TesselatedLineT<float>>& lines, std::int32_t count,
                              std::uint16_t baseVertex) = 0;
    /// Appends the vertices and the indices; nothing when there are none.
    virtual void fillVertices(base::container::ByteArray* vertices,
                              base::container::ByteArray* indices) const = 0;
    virtual const std::shared_ptr<graphics::buffer::VertexComponent>& getVertexComponent()
        const = 0;
    virtual std::uint32_t getVertexCount() const = 0;
    virtual std::uint32_t getIndexCount() const = 0;
    /// How many of the first indices use only the first `vertexLimit` vertices.
    virtual std::uint32_t getIndexCountWithin(std::uint32_t vertexLimit) const = 0;

protected:
    /// The height at fraction `t` of the segment that is being filled.
    virtual float _interpolateHeight(float t) const = 0;
};

/// How the patterns of one run are spaced, in map units of the moment.
struct PatternDistance {
    float patternWidth = 0.0f;
    /// Along the line.
    float patternHeight = 0.0f;
    float symbolWidth = 0.0f;
    float symbolHeight = 0.0f;
    float spacing = 0.0f;
    /// From one pattern to the next.
    float period = 0.0f;
    /// Travelled since the last pattern, carried from segment to segment.
    float carry = 0.0f;
    math::Vector2f patternRightBottomUv;
    math::Vector2f patternLeftTopUv;
    math::Vector2f symbolRightBottomUv;
    math::Vector2f symbolLeftTopUv;

    /// Images are measured with `pixelScale`, the spacing with `levelScale`, which changes only
    /// from level to level, so that patterns keep their places while zooming within one.
    void initialize(const style::pattern::IPattern& pattern, float pixelScale, float levelScale);
};

/// One pattern that was placed.
struct PatternInfo {
    math::Vector2f front;
    /// Along the line, as long as the pattern.
    math::Vector2f axis;
    float backHeight = 0.0f;
    float frontHeight = 0.0f;
};

/// Places the patterns of route lines: at a fixed spacing, optionally centred on the ends, and a
/// symbol half way along a run of at least three. Only what lies in the viewport is made. The
/// image's top points forward. Frame thread only.
class PatternToP3T2 final : public base::object::ObjectBase<IPatternToVertices> {
public:
    /// `view` must outlive this.
    explicit PatternToP3T2(const view::IRenderView* view);

    /// The point that the lines' positions are relative to: the tessellator's camera position.
    void setCameraPosition(const math::Vector3d& position) { _cameraPosition = position; }

    void makeVertices(const std::vector<TesselatedLineT<float>>& lines, std::int32_t count,
                      std::uint16_t baseVertex) override;
    void fillVertices(base::container::ByteArray* vertices,
                      base::container::ByteArray* indices) const override;
    const std::shared_ptr<graphics::buffer::VertexComponent>& getVertexComponent() const override {
        return _layout;
    }
    std::uint32_t getVertexCount() const override {
        return static_cast<std::uint32_t>(_vertices.size());
    }
    std::uint32_t getIndexCount() const override {
        return static_cast<std::uint32_t>(_indices.size());
    }
    std::uint32_t getIndexCountWithin(std::uint32_t vertexLimit) const override {
        return std::min(getIndexCount(), vertexLimit / kQuadVertices * kQuadIndices);
    }

    static constexpr std::uint32_t kQuadVertices = 4;
    static constexpr std::uint32_t kQuadIndices = 6;

    const std::vector<buffer::P3T2VertexT<float>>& getVertices() const { return _vertices; }
    const std::vector<std::uint16_t>& getIndices() const { return _indices; }

protected:
    float _interpolateHeight(float /*t*/) const override { return 0.0f; }

private:
    using Point = TesselatedPointT<float>;
    using Line = TesselatedLineT<float>;

    bool _makeFirstPattern(const Line& line);
    void _makePattern(const Line& line, std::size_t from, std::size_t to);
    void _makeLastPattern(const Line& line);
    /// Places the patterns that fit on the segment from `from` to `to`. Returns whether any fit.
    bool _makePatternRectangle(const Point& from, const Point& to, float startOffset);
    void _fillPatternVertices(const math::Vector2f& front);
    void _fillSymbolVertices(const PatternInfo& info);
    void _setAxis(const math::Vector2f& direction);
    bool _isInViewport(const math::Vector2f& point) const;
    /// The range of `first + i * step` along `direction` from `start`, for i from 0 to `count`,
    /// that may lie in the frustum.
    std::pair<std::int32_t, std::int32_t> _visibleRange(const math::Vector2f& start,
                                                        const math::Vector2f& direction, float step,
                                                        std::int32_t count) const;

    const view::IRenderView* _view;
    std::vector<buffer::P3T2VertexT<float>> _vertices;
    std::vector<std::uint16_t> _indices;
    std::uint16_t _baseVertex = 0;
    math::Vector2f _axis;
    math::Vector2f _across;
    float _backHeight = 0.0f;
    float _frontHeight = 0.0f;
    float _fromHeight = 0.0f;
    float _toHeight = 0.0f;
    PatternDistance _distance;
    std::shared_ptr<graphics::buffer::VertexComponent> _layout;
    std::vector<PatternInfo> _patterns;
    bool _lastVisible = false;

    const style::pattern::IPattern* _pattern = nullptr;
    math::Vector3d _cameraPosition;
    math::Frustumd _frustum;
};

}  // namespace orvex::geometry::line::renderable

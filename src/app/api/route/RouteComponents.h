#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/api/ApiObjectBase.h"
#include "app/api/route/RouteData.h"
#include "base/toolkit/Rectangle.h"
#include "math/algebra/Matrix4.h"
#include "scene/SceneFwd.h"

namespace orvex::graphics::buffer {
class IIndexBuffer;
class IVertexBuffer;
class VertexComponent;
}  // namespace orvex::graphics::buffer
namespace orvex::physics {
class IPhysicsModel;
}
namespace orvex::geometry::line {
class LineInfo;
namespace collection {
class VisiblePolylineCollector;
}
namespace lod {
class LodPolyline;
}
namespace renderable {
class PatternToP3T2;
class PolylineToSDF;
}  // namespace renderable
namespace tesselation {
class PolylineQuadRoundTesselator;
}
}  // namespace orvex::geometry::line

namespace orvex::app::api::route {

/// The geometry of one route: the line and its patterns, made again for the view before every
/// frame in which the route is shown.
class IRouteComponents : public IApiObject {
public:
    /// Null until enabled, and for a route whose build failed.
    virtual const std::shared_ptr<scene::IShape>& getShape() const = 0;
    virtual const std::shared_ptr<scene::IShape>& getPatternShape() const = 0;
    /// Remakes both meshes for the view as it is now.
    virtual void update() = 0;
    /// Changes what is kept, not what is drawn.
    virtual void setStyle(std::shared_ptr<style::IRouteStyle> style) = 0;
    /// New components of the same route, not yet initialized.
    virtual std::shared_ptr<IRouteComponents> createComponents(
        std::vector<RoutePointsData> segments, std::shared_ptr<style::IRouteStyle> style) = 0;
};

/// Simplifies the route once for every level when it is built, on the processing thread, and
/// then, each frame, picks out what is in view, rounds its corners and strokes it. Graphics
/// buffers grow in powers of two up to 65535 elements and never shrink. What the build needs of
/// the view is taken when the components are made, on the frame thread.
class RouteComponents final : public ApiObjectBase<IRouteComponents> {
public:
    /// The most vertices, and indices, that one mesh draws.
    static constexpr std::uint32_t MAX_COUNT = 65535;
    /// Routes are simplified down from this level at most.
    static constexpr std::int32_t kFinestLevel = 20;

    RouteComponents(IAppEngine* engine, view::IRenderView* view, const RouteData& data);
    ~RouteComponents() override;

    const std::shared_ptr<scene::IShape>& getShape() const override { return _line.shape; }
    const std::shared_ptr<scene::IShape>& getPatternShape() const override {
        return _pattern.shape;
    }
    void update() override;
    void setStyle(std::shared_ptr<style::IRouteStyle> style) override { _style = std::move(style); }
    std::shared_ptr<IRouteComponents> createComponents(
        std::vector<RoutePointsData> segments, std::shared_ptr<style::IRouteStyle> style) override;

    /// For tests: the vertex capacity of the line's buffer, and the vertices of its last build,
    /// which may be more than the buffer holds.
    std::uint32_t getLineVertexCapacity() const;
    std::uint32_t getLineStagedVertexCount() const;

private:
    /// One of the two meshes.
    struct Part {
        std::shared_ptr<scene::IShape> shape;
        std::shared_ptr<physics::IPhysicsModel> physicsModel;
        std::shared_ptr<graphics::buffer::IIndexBuffer> indexBuffer;
        std::shared_ptr<graphics::buffer::IVertexBuffer> vertexBuffer;
    };

    void _doInitialize() override;
    void _doEnable() override;
    void _doRelease() override;

    /// Whether anything of the route is in view; the makers then hold its vertices.
    bool _makePolylineInViewfrustum();
    void _makeShape(Part* part, bool withChunks);
    void _makeBuffers(Part* part, const std::shared_ptr<graphics::buffer::VertexComponent>& layout);
    /// Uploads what a maker made, straight from its arrays, and returns the number of indices that
    /// are drawn.
    template <class Maker>
    std::uint32_t _fill(Part* part, const Maker& maker);
    void _place(Part* part);
    static void _setVisible(Part& part, bool visible);
    /// Whether the view has changed since the last update in a way that moves the route.
    bool _viewChanged();

    std::shared_ptr<style::IRouteStyle> _style;
    std::vector<RoutePointsData> _segments;
    std::shared_ptr<geometry::line::LineInfo> _lineInfo;
    std::shared_ptr<geometry::line::lod::LodPolyline> _levels;
    std::int32_t _buildLevel = 0;
    std::shared_ptr<geometry::line::collection::VisiblePolylineCollector> _collector;
    std::shared_ptr<geometry::line::tesselation::PolylineQuadRoundTesselator> _tesselator;
    std::shared_ptr<geometry::line::renderable::PolylineToSDF> _lineMaker;
    std::shared_ptr<geometry::line::renderable::PatternToP3T2> _patternMaker;

    Part _line;
    Part _pattern;
    /// Set once the build has run to its end; a build that threw draws nothing.
    bool _built = false;

    // What the last update was made for.
    bool _fresh = true;
    math::Matrix4d _lastViewProjection;
    std::int32_t _lastLevel = -1;
    base::toolkit::RectangleI _lastViewport;
};

}  // namespace orvex::app::api::route

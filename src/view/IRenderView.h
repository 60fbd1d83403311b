#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/event/IEventDispatcher.h"
#include "math/Fwd.h"
#include "physics/IPickView.h"
#include "scene/SceneFwd.h"
#include "view/RenderViewEvent.h"
#include "view/Viewport.h"

namespace orvex::content {
class IContentManager;
}
namespace orvex::geometry {
class IGeometryManager;
namespace font {
class IFontManager;
}
}  // namespace orvex::geometry

namespace orvex::view {

class IRenderViewTouchManager;
class RenderTargetManager;

/// One map or panorama on the drawing surface: its scene, its styles and labels, its content
/// manager and the technique that draws it all. Owned by the engine. Frame thread only.
///
/// Screen points are pixels from the top left corner of the view's own viewport, y down. The
/// name, device, technique, asset manager and shader parameters are read through `IDrawableView`,
/// and the projection, viewport, scene and collectors that picking needs through `IPickView`.
class IRenderView : public base::event::IEventDispatcher, public physics::IPickView {
public:
    /// Makes everything that the view owns. The scene starts with a camera and a bare terrain.
    virtual void initialize() = 0;

    /// Tears it all down; the managers' getters then answer null. May be called again.
    virtual void release() = 0;
    virtual bool isReleasing() const = 0;

    /// Whether the view is visible and at least a pixel large. Others are not updated or drawn.
    virtual bool isValid() const = 0;

    /// The first step of a frame: moves the tile tree on and delivers finished loads. A view
    /// that is not valid still gets its loads.
    virtual void updateScene() = 0;

    /// The second step: collects shapes and labels and draws them. `first` is true for the first
    /// view that is drawn or cleared in a frame.
    virtual void draw(bool first) = 0;

    /// Instead of `draw`, for a view that is not valid: only clears its area.
    virtual void clearArea(bool first) = 0;

    /// `project`, without the depth.
    virtual math::Vector2d project2d(const math::Vector3d& position) const = 0;

    /// The ground under a screen point, and under the middle of the viewport.
    virtual math::Vector3d getViewPosition(const math::Vector2d& point) const = 0;
    virtual math::Vector3d getViewCenterPosition() const = 0;

    /// World units for each pixel, enlarged for tilt, as of the last `updateScene`.
    virtual double getDistancePerPixel() const = 0;

    /// Fits the lens and the tile levels to the new size, and resets the virtual viewport to all
    /// of it. An empty rectangle is stored and announced, but leaves lens and levels as they are.
    /// Where memory runs short for it, here or in a listener, it throws, and the view takes the
    /// rectangle again whole at its next `updateScene` or by the same call.
    virtual void setViewport(const base::toolkit::RectangleI& rectangle) = 0;

    /// The part of the viewport that the host's margins leave free, in the view's own pixels.
    /// Where memory runs short in a listener, it throws, and the view tells of the rectangle, which
    /// it keeps, again at its next `updateScene`; so does `setVisible` of the visibility, which the
    /// same call also tells again.
    virtual void setVirtualViewport(const base::toolkit::RectangleI& rectangle) = 0;
    virtual const Viewport& getVirtualViewport() const = 0;

    virtual scene::ShapeCollectorTable* getShapeCollectorTable() = 0;

    /// The technique's off-screen targets take the place of those that the view had.
    virtual void setEffectTechnique(
        const std::shared_ptr<graphics::effect::IEffectTechnique>& technique) = 0;
    virtual void setSceneManager(const std::shared_ptr<scene::ISceneManager>& manager) = 0;
    virtual const std::shared_ptr<geometry::IGeometryManager>& getGeometryManager() const = 0;
    virtual void setGeometryManager(const std::shared_ptr<geometry::IGeometryManager>& manager) = 0;
    virtual const std::shared_ptr<content::IContentManager>& getContentManager() const = 0;
    virtual const std::shared_ptr<geometry::font::IFontManager>& getFontManager() const = 0;
    virtual const std::shared_ptr<IRenderViewTouchManager>& getRenderViewTouchManager() const = 0;

    /// Null on devices other than OpenGL ES, which keep their off-screen targets themselves.
    virtual const std::shared_ptr<RenderTargetManager>& getRenderTargetManager() const = 0;

    /// The time since the previous frame. The engine sets it; animations advance by it.
    virtual std::uint32_t getTickMilliseconds() const = 0;
    virtual void setTickMilliseconds(std::uint32_t milliseconds) = 0;

    /// Camera moves and delivered content ask for a redraw by themselves; any other change that
    /// shows must call `needDrawingAtNextFrame`.
    virtual bool getNeedDrawingAtNextFrame() const = 0;
    virtual void needDrawingAtNextFrame() = 0;

    virtual void setVisible(bool visible) = 0;
    virtual bool getVisible() const = 0;
    virtual void setClearBufferElements(const ClearBufferElements& elements) = 0;
    virtual void setEffectParameter(graphics::effect::ViewEffectParameterType type,
                                    const math::Vector4f& value) = 0;
};

}  // namespace orvex::view

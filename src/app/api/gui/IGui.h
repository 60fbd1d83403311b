#pragma once

#include <string>

#include "app/api/gui/LayoutInfo.h"
#include "base/event/IEventDispatcher.h"
#include "base/toolkit/Size.h"
#include "math/algebra/Quaternion.h"
#include "math/algebra/Vector2.h"
#include "scene/SceneFwd.h"

namespace orvex::app::api::gui {

/// A GUI panel: widgets drawn as quads on the screen, or on a billboard in the world. It raises no
/// events of its own; its widgets do. Frame thread only.
class IGui : public base::event::IEventDispatcher {
public:
    /// Where a panel stands. Positions, anchors and offsets are in half-points: units of a screen
    /// of the reference scale, 2, which the panel turns into pixels by `getDisplayScale`.
    struct ViewTransform {
        /// The edge or centre of the viewport that the position counts from.
        LayoutInfo positionOrigin;
        math::Vector2f position{0.0f, 0.0f};
        /// Added on the screen after the turn and the scale.
        math::Vector2f anchor{0.0f, 0.0f};
        math::Quaternionf orientation;
        /// Kept and copied; the panel does not use it.
        math::Quaternionf positionRotation;
        math::Vector2f scale{1.0f, 1.0f};
    };

    virtual void initialize() = 0;
    virtual void release() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isShow() const = 0;
    virtual void setViewPositionOrigin(const LayoutInfo& origin) = 0;
    virtual void setViewPosition(const math::Vector2f& position) = 0;
    virtual const math::Vector2f& getViewPosition() const = 0;
    virtual void setViewAnchor(const math::Vector2f& anchor) = 0;
    virtual const math::Vector2f& getViewAnchor() const = 0;
    virtual void setViewScale(const math::Vector2f& scale) = 0;
    virtual const math::Vector2f& getViewScale() const = 0;
    virtual void setViewOrientation(const math::Quaternionf& orientation) = 0;
    virtual const math::Quaternionf& getViewOrientation() const = 0;
    virtual void setViewPositionRotation(const math::Quaternionf& rotation) = 0;
    virtual const math::Quaternionf& getViewPositionRotation() const = 0;
    virtual void setViewTransform(const ViewTransform& transform) = 0;
    virtual const ViewTransform& getViewTransform() const = 0;
    virtual void updateViewTransform() = 0;
    virtual void updateSpriteTransform() = 0;
    virtual void setZOrder(int zOrder) = 0;
    virtual int getZOrder() const = 0;
    virtual void setAlpha(float alpha) = 0;
    virtual const std::string& getName() const = 0;
    virtual const std::shared_ptr<scene::IShape>& getPanelShape() const = 0;
    virtual scene::ILayer* getLayer() const = 0;
    virtual void setLayer(scene::ILayer* layer) = 0;
    virtual void setClickable(bool clickable) = 0;
    virtual const base::toolkit::SizeU& getViewSize() const = 0;
    virtual void invalidate() = 0;
};

}  // namespace orvex::app::api::gui

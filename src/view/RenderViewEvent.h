#pragma once

#include <cstdint>

#include "base/event/Event.h"
#include "math/algebra/Vector2.h"

namespace orvex::view {

class IRenderView;

enum class RenderViewEventType : std::uint32_t {
    PreDraw = 0,          ///< Shapes and labels are collected; the technique is about to run.
    PostDraw = 1,         ///< The technique has run.
    SceneUpdated = 2,     ///< In every frame of a valid view, whether or not it is then drawn.
    ViewInfoChanged = 3,  ///< A configuration has been loaded and applied.
    ViewInfoFailed = 4,   ///< It could not be; the previous one stays.
    /// The event's `detail` is the tile level at the camera's height, before the change.
    ViewportChanged = 5,
    VirtualViewportChanged = 6,
    VisibilityChanged = 7,
    FocusChanged = 8,  ///< A `FocusChangedEvent`.
    Tap = 11,          ///< A `RenderViewInteractionEvent`.
};

/// A touch on a view, at a point in the view's pixels.
class RenderViewInteractionEvent : public base::event::Event {
public:
    /// Also makes `view` the sender.
    void setRenderView(IRenderView* view);
    IRenderView* getRenderView() const { return _renderView; }
    void setCenterPoint(const math::Vector2f& point) { _centerPoint = point; }
    const math::Vector2f& getCenterPoint() const { return _centerPoint; }

private:
    IRenderView* _renderView = nullptr;
    math::Vector2f _centerPoint;
};

/// The first finger has come down on a view, or the last has left it.
class FocusChangedEvent final : public RenderViewInteractionEvent {
public:
    FocusChangedEvent() { setType(RenderViewEventType::FocusChanged); }

    void setFocus(bool focused) { _focused = focused; }
    bool isFocused() const { return _focused; }

private:
    bool _focused = false;
};

}  // namespace orvex::view

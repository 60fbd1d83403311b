#pragma once

#include <memory>
#include <string>

#include "app/AppFwd.h"
#include "app/input/touch/TouchPoint.h"
#include "base/event/IEventDispatcher.h"

namespace orvex::app::input::touch {

/// The engine's one entry for raw touches. A touch belongs for its whole life to the view on which
/// it came down, and is offered to that view's listeners in turn until one consumes it. The first
/// finger gives its view the focus; the last to lift takes the focus from all.
///
/// Positions are pixels of the whole surface. Frame thread only: hosts post input commands.
class ITouchEventReceiver : public base::event::IEventDispatcher {
public:
    /// The factor from the host's stamps to milliseconds.
    virtual double getTimeStampToMS() const = 0;

    /// Notes a move. `moveEventOccured` then offers all of a batch at once, view by view.
    virtual void pointMoved(TouchId id, float x, float y, double stamp) = 0;
    virtual void moveEventOccured() = 0;

    /// A touch-down, a lift or a cancellation. Only a touch that was seen to begin can end.
    virtual void eventOccured(TouchEventPhase phase, TouchId id, float x, float y,
                              double stamp) = 0;

    /// In the pixels of the touch's view; `kNoPosition` if no view has it.
    virtual math::Vector2f getTouchPoint(TouchId id) const = 0;

    /// Where viewports overlap, the view that was added last is on top.
    virtual void addRenderView(const std::shared_ptr<view::IRenderView>& view) = 0;
    virtual void removeReceiverInfo(const std::string& viewName) = 0;

    /// `ui` is held weakly.
    virtual void addListeningUi(const std::string& viewName,
                                const std::shared_ptr<api::ITouchEventListeningUi>& ui) = 0;

    /// Forgets every touch, and has the listeners do the same.
    virtual void resetAll() = 0;
};

}  // namespace orvex::app::input::touch

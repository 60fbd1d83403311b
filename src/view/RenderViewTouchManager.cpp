/*
 * Turns taps and focus changes into events built on the stack and dispatched by the view.
 */
#include "view/RenderViewTouchManager.h"

#include <utility>

#include "view/IRenderView.h"

namespace orvex::view {

void RenderViewTouchManager::sendTapEvent(const math::Vector2f& point) {
    RenderViewInteractionEvent event;
    event.setType(RenderViewEventType::Tap);
    event.setRenderView(&_view);
    event.setCenterPoint(point);
    _view.dispatch(event);
}

void RenderViewTouchManager::setFocus(bool focused, const math::Vector2f& point) {
    // Stores the new state before the dispatch, so a handler that asks isFocused sees it; a
    // repeated state sends nothing.
    if (focused == std::exchange(_focused, focused)) {
        return;
    }
    FocusChangedEvent event;
    event.setRenderView(&_view);
    event.setCenterPoint(point);
    event.setFocus(focused);
    _view.dispatch(event);
}

}  // namespace orvex::view

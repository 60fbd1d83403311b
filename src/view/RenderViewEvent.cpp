/*
 * Keeps an event's view and its sender the same pointer.
 */
#include "view/RenderViewEvent.h"

#include "view/IRenderView.h"

namespace orvex::view {

void RenderViewInteractionEvent::setRenderView(IRenderView* view) {
    _renderView = view;
    sender = view;
}

}  // namespace orvex::view

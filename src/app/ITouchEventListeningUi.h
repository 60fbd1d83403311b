#pragma once

#include "app/IApiManager.h"
#include "app/input/touch/TouchPoint.h"

namespace orvex::app::api {

/// A manager that is offered the raw touches of its view, once it is registered with the engine's
/// touch event receiver.
class ITouchEventListeningUi : public IApiManager {
public:
    /// `points` holds every touch of the view, the one that is lifting included. Moves come in
    /// batches, under `kMoveBatchId`. Returns true to keep the event from later listeners.
    virtual bool onTouchEvent(input::touch::TouchEventPhase phase, input::touch::TouchId id,
                              const input::touch::TouchPoints& points) = 0;

    /// The touches in progress are void: no lift will be offered for them.
    virtual void resetTouchEvents() = 0;
};

}  // namespace orvex::app::api

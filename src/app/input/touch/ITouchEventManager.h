#pragma once

#include "app/input/touch/EventInfo.h"
#include "app/input/touch/GestureType.h"
#include "base/event/IEventDispatcher.h"

namespace orvex::app::input::touch {

/// A view's gestures, as the recognizers leave them at the start of a frame for the camera and the
/// selection to read in its update. Owned by the engine. A reader that is not on the frame thread
/// holds the lock.
class ITouchEventManager : public base::event::IEventDispatcher {
public:
    /// Whether the gesture has something for this frame. Not a pure query: a pan or a drag that has
    /// finished is reported one last time, to whoever asks first.
    virtual bool isProcessing(GestureType type) = 0;
    virtual const EventInfo& getEventInfo() const = 0;

    /// The kind of the last tap, however long ago.
    virtual GestureType getTapType() const = 0;

    /// Not re-entrant.
    virtual void getLock() = 0;
    virtual void releaseLock() = 0;

    /// Whether the first finger has come down, or has lifted, in this frame.
    virtual bool isFirstTouchStarted() const = 0;
    virtual bool isFirstTouchEnded() const = 0;

    /// Where that finger is, or where it lifted.
    virtual math::Vector2f getFirstTouchPoint() const = 0;

    /// Ends the recognizers' work on one touch event.
    virtual void finishWrite() = 0;

    /// The engine calls both after every frame, so that a tap, a first-touch mark and the end of a
    /// two-finger gesture are seen in exactly one.
    virtual void finishRead() = 0;
    virtual void clearSucceeded() = 0;

    /// Have no effect: a paused engine runs no touches.
    virtual void pause() = 0;
    virtual void resume() = 0;
};

}  // namespace orvex::app::input::touch

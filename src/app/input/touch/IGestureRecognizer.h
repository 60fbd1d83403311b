#pragma once

#include <cstdint>

#include "app/input/touch/GestureType.h"
#include "app/input/touch/TouchPoint.h"
#include "base/object/IObject.h"

namespace orvex::app::input::touch {

/// One touch event, as a recognizer gets it.
struct TouchEvent {
    /// The finger that has come down or lifted. Moves have none.
    const TouchPoint& getPoint() const { return *points.at(id); }

    TouchEventPhase phase;
    TouchId id;
    const TouchPoints& points;  ///< Never empty: a finger that lifts is still among them.
    std::int16_t touchCount;    ///< The fingers that are down after the event.
};

/// A state machine that watches a view's touches for one gesture, and publishes it through the
/// view's `TouchEventManager`. Owned by a `GestureRecognizerManager`. Frame thread only.
class IGestureRecognizer : public base::object::IObject {
public:
    virtual bool canRecognize() = 0;
    virtual int getRequiredTouchCount() const = 0;
    virtual int getRequiredTapcount() const = 0;
    virtual RecognizerState getState() const = 0;
    virtual GestureType getType() const = 0;

    /// Also publishes the state.
    virtual void setState(RecognizerState state) = 0;
    virtual void setType(GestureType type) = 0;

    virtual void reset() = 0;
    virtual void update(const TouchEvent& event) = 0;

    /// Called once a frame: time limits are polled.
    virtual void updateTimer() = 0;

    /// The time of the coming event, in the manager's milliseconds.
    virtual void setTime(double time) = 0;

    /// Gives up the gesture in progress, because one that excludes it has been recognized.
    virtual void cancel() = 0;

    /// Recognizes nothing before that time of the manager's.
    virtual void setSkipGestureTime(double until) = 0;

    virtual void enable() = 0;
    virtual void disable() = 0;
    virtual bool isEnabled() const = 0;
    virtual bool isRecognizing() const = 0;
};

}  // namespace orvex::app::input::touch

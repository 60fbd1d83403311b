#pragma once

#include <orvex/platform/Geometry.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace orvex::platform {

class View;

/// What a finger has just done.
enum class TouchPhase {
    Began,
    Moved,
    Stationary,  ///< The event is about other fingers.
    Ended,
    Cancelled,
};

/// A finger on the screen. It is one and the same object from touch-down to lift, which its window
/// keeps up to date. UI thread only.
struct Touch {
    /// The clock of time stamps, in seconds. It never goes back.
    static double Now();

    /// In points from the view's top left corner.
    Point locationInView(const View& view) const;

    TouchPhase phase = TouchPhase::Began;
    /// In points from the window's top left corner.
    Point location;
    /// When it last changed, in seconds of `Now`.
    double timestamp = 0;
};

using Touches = std::vector<std::shared_ptr<const Touch>>;

/// What a touch is part of.
struct TouchEvent {
    /// Every finger on the window, with those that are just lifting.
    Touches allTouches;
};

/// One reading of one finger, as a touch screen gives it.
struct Contact {
    /// Tells the finger from the others that are down.
    std::uint64_t id = 0;
    /// In points from the window's top left corner.
    Point location;
};

/// One step of a continuous scroll on a trackpad.
struct ScrollGesture {
    enum class State { Began, Changed, Ended, Cancelled };

    State state = State::Began;
    /// How far the content has been dragged since the scroll began, in points.
    Point translation;
    /// In points per second.
    Point velocity;
};

}  // namespace orvex::platform

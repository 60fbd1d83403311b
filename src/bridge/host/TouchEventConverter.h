#pragma once

#include <orvex/platform/Touch.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/input/touch/TouchPoint.h"

namespace orvex::app {
class IAppEngine;
}

namespace orvex::app::input::touch::ios {

/// One finger of one batch, ready for the engine.
struct TouchedPoint {
    TouchEventPhase type;
    std::uint32_t pointID;
    platform::Point point;  ///< In the pixels of the container.
    double timestamp;       ///< In seconds.
};

/// Turns the platform's touches into the engine's input commands, one for each batch. It numbers
/// the fingers, and never gives a number twice. UI thread only.
class TouchEventConverter {
public:
    /// `view` is the container that owns the converter.
    TouchEventConverter(const platform::View& view, std::shared_ptr<IAppEngine> engine);
    TouchEventConverter(const TouchEventConverter&) = delete;
    TouchEventConverter& operator=(const TouchEventConverter&) = delete;
    ~TouchEventConverter();

    /// `touches` are those that have changed; `allTouches` are all of the event's. Where a lift
    /// could not be posted (memory ran short), the engine is reset before the next touch, so that
    /// no finger stays down in it.
    void dispatchConvertEvent(const platform::Touches& touches, const platform::Touches& allTouches,
                              TouchEventPhase phase);

    /// Plays a scroll as one finger at `point`, in points. `pointID` is set as the scroll begins.
    /// Where memory is too short to post it, `std::bad_alloc` leaves; an end that was not posted
    /// resets the engine before the next touch.
    void dispatchPanRecognizerEvent(const platform::Point& point, std::uint32_t& pointID,
                                    TouchEventPhase phase);

private:
    using Batch = std::vector<TouchedPoint>;

    struct Finger {
        std::shared_ptr<const platform::Touch> touch;
        std::uint32_t pointID;
    };

    void _dropStaleFingers(const platform::Touches& allTouches);
    /// Posts the reset that the engine is owed, if any; it stays owed where it cannot be posted.
    void _resetIfOwed();
    void _dispatchOtherEvent(const platform::Touches& touches, TouchEventPhase phase);
    void _dispatchMoveEvent(const platform::Touches& touches);

    TouchedPoint _convert(const Finger& finger, TouchEventPhase phase) const;
    platform::Point _toPixels(const platform::Point& point) const;
    void _post(Batch batch, TouchEventPhase phase) const;

    const platform::View& _view;
    const std::shared_ptr<IAppEngine> _engine;
    std::uint32_t _nextPointID = 0;
    std::vector<Finger> _fingers;
    /// The engine may hold a finger that has lifted: it is reset before the next touch.
    bool _resetOwed = false;
};

}  // namespace orvex::app::input::touch::ios

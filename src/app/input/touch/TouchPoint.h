#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "math/algebra/Vector2.h"

namespace orvex::app::input::touch {

enum class TouchEventPhase : std::uint32_t {
    Began = 0,
    Moved = 1,
    Ended = 2,
    Cancelled = 3,  ///< The platform took the touch away. For gestures that is a lift too.
    None = 4,
    Timer = 5,  ///< No touch: a recognizer has decided by the passing of time.
};

constexpr bool isLift(TouchEventPhase phase) {
    return phase == TouchEventPhase::Ended || phase == TouchEventPhase::Cancelled;
}

/// The host's number for a finger, from its touch-down to its lift.
using TouchId = std::int32_t;

/// The id under which moves are offered: look at the points to see which have moved.
inline constexpr TouchId kMoveBatchId = -1;

/// Stands where there is no touch.
inline constexpr math::Vector2f kNoPosition(-1.0f, -1.0f);

/// One finger, as of its last event.
struct TouchPoint {
    math::Vector2f getPosition() const { return {x, y}; }
    bool isDown() const {
        return phase == TouchEventPhase::Began || phase == TouchEventPhase::Moved;
    }

    TouchEventPhase phase = TouchEventPhase::None;
    float x = kNoPosition.x;  ///< In the pixels of its view.
    float y = kNoPosition.y;
    TouchId id = -1;
    double time = 0.0;  ///< The host's stamps, in milliseconds.
    double beginTime = 0.0;
};

using TouchPoints = std::map<TouchId, std::shared_ptr<TouchPoint>>;

}  // namespace orvex::app::input::touch

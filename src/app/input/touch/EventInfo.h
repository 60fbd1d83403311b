#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include "app/input/touch/TouchPoint.h"

namespace orvex::app::input::touch {

/// When a gesture began and was read. Readings that come in a burst count as one, so that a speed
/// is never measured over a tiny interval.
template <class Duration>
struct GestureStamps {
    using Milliseconds = std::chrono::duration<double, std::milli>;

    void restart(Duration now) { start = previous = last = now; }

    /// `previous` follows only across a pause that is longer than `burst`.
    void advance(Duration now, std::chrono::milliseconds burst) {
        if (now - last > burst) {
            previous = last;
        }
        last = now;
    }

    double getDeltaTime() const { return Milliseconds(last - previous).count(); }
    double getSumTime() const { return Milliseconds(last - start).count(); }

    Duration start{};  ///< Changes with every new gesture.
    Duration previous{};
    Duration last{};
};

/// The values of a view's gestures. Those of a gesture stay until the next of its kind begins.
/// Positions and distances are in the view's pixels.
struct EventInfo {
    /// By the host's stamps on the touches, and by the engine's steady clock.
    using HostStamps = GestureStamps<std::chrono::duration<double, std::milli>>;
    using SteadyStamps = GestureStamps<std::chrono::nanoseconds>;
    using TapPositions = std::array<math::Vector2f, 17>;

    static constexpr TapPositions NoTaps() {
        TapPositions positions;
        positions.fill(kNoPosition);
        return positions;
    }

    /// Milliseconds between a gesture's last two readings.
    double getPanDeltaTime() const { return panTime.getDeltaTime(); }
    double getDragDeltaTime() const { return dragTime.getDeltaTime(); }
    double getRotateDeltaTime() const { return rotateTime.getDeltaTime(); }
    double getZoomDeltaTime() const { return zoomTime.getDeltaTime(); }
    double getTiltDeltaTime() const { return tiltTime.getDeltaTime(); }

    /// Milliseconds from its start to its last reading.
    double getPanDeltaSumTime() const { return panTime.getSumTime(); }
    double getDragDeltaSumTime() const { return dragTime.getSumTime(); }
    double getRotateDeltaSumTime() const { return rotateTime.getSumTime(); }
    double getZoomDeltaSumTime() const { return zoomTime.getSumTime(); }
    double getTiltDeltaSumTime() const { return tiltTime.getSumTime(); }

    std::uint32_t updateCount = 0;  ///< Of touch events.
    std::int16_t touchPointCount = 0;
    math::Vector2f touchCenter = kNoPosition;  ///< As of the last touch-down or lift.

    math::Vector2f panStart = kNoPosition;
    math::Vector2f panDelta = kNoPosition;  ///< Since the start.
    HostStamps panTime;

    /// The same for the drag that follows a long tap.
    math::Vector2f dragStart = kNoPosition;
    math::Vector2f dragDelta = kNoPosition;
    SteadyStamps dragTime;

    float rotation = 0.0f;  ///< Radians since the start, clockwise on the screen.
    math::Vector2f rotationCenter = kNoPosition;
    math::Vector2f rotationStartCenter = kNoPosition;
    float rotationDistance = 0.0f;  ///< Between the fingers.
    SteadyStamps rotateTime;

    /// Between the fingers; for the one-finger zoom, a multiple of the way dragged upwards.
    float zoomDistance = 0.0f;
    float zoomStartDistance = 0.0f;
    math::Vector2f zoomCenter = kNoPosition;
    math::Vector2f zoomStartCenter = kNoPosition;
    SteadyStamps zoomTime;

    float tilt = 0.0f;  ///< Since the start; grows as the fingers move up.
    math::Vector2f tiltStart;
    SteadyStamps tiltTime;

    /// One for each finger of the tap that was recognized in this frame.
    TapPositions tapPositions = NoTaps();
    std::uint32_t tapSequence = 0;
};

}  // namespace orvex::app::input::touch

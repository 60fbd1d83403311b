#pragma once

#include <cstdint>

namespace orvex::app::input::touch {

/// Events carry these numbers as their `detail`, and the public API uses them too.
enum class GestureType : std::int32_t {
    OneFingerSingleTap = 0,
    OneFingerDoubleTap = 1,
    TwoFingerSingleTap = 2,
    TwoFingerDoubleTap = 3,
    LongTap = 4,
    Pan = 5,
    Rotate = 6,
    Zoom = 7,
    Tilt = 8,
    LongTapAndDrag = 9,
    RotateZoom = 10,      ///< No recognizer reports it.
    TapAndPan = 11,       ///< The one-finger zoom: a tap, then a vertical drag.
    RotateZoomTilt = 12,  ///< The recognizer that reports `Rotate`, `Zoom` and `Tilt`.

    // What a finger does to an object of an interaction layer.
    Press = 13,
    End = 14,
    Cancel = 15,
    Drag = 16,

    None = 17,
};

/// The gestures that are taps, under the same numbers.
enum class TapType : std::int32_t {
    OneFingerSingleTap = 0,
    OneFingerDoubleTap = 1,
    TwoFingerSingleTap = 2,
    TwoFingerDoubleTap = 3,
    LongTap = 4,
};

enum class RecognizerState : std::uint32_t {
    Possible = 0,  ///< Watching.
    Started = 1,   ///< Recognized; for a tap, a candidate is under way.
    Changed = 2,   ///< Going on, with new values.
    Finished = 3,
    Cancelled = 4,
    Succeeded = 5,  ///< A two-finger gesture has ended, but is still read in this frame.
};

}  // namespace orvex::app::input::touch

namespace orvex::app {
using input::touch::GestureType;
}
